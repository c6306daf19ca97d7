// The assembler source file (SRC control): written instead of the object module, for the tool
// chain's assembler. src_writer.cpp owns the file, the echo of the C source lines as comments
// and the SRC form of names; src_declarations.cpp the declarations and data sections, in the
// order WriteSrcFile calls them; src_code.cpp the code section. The entry, WriteSrcFile, is
// declared in object_output.h.
#pragma once
#include <cstdint>
#include <string>

#include "base/records.h"
#include "target/asm_rec.h"

// Formats one piece of text (printf conversions checked by the compiler) and writes it; a write
// failure is the fatal error of the SRC file.
void WriteSrcText(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The SRC form of a name: "_" in front of a name that begins with a digit, "?" behind one that
// equals (ignoring case) a reserved word of the assembler or a register name the code prints
// (B, ACC, DPL, ...) unless an sfr or sbit of the module declares it, else the name unchanged.
std::string SrcNameOf(const char *name);
std::string SrcNameOf(const char *name, size_t length);

// Echoes the C source lines up to `line` as comments, each followed by the lines of an inline
// assembler block that begins on the next line, as assembler text.
void SyncSourceLines(uint32_t line);
// Echoes C source lines as comments, without the inline assembler blocks, up to `line`.
void EchoSourceLinesBelow(uint32_t line);

// The code section (src_code.cpp): every function's instructions, with the source lines
// echoed before the code they became.
void WriteSrcCode();
// The record as its SRC line shows it: each word register that the encoder wrote as its byte
// address (CMPW, CMPWX) becomes that address in register bank `bank`, as a direct address.
AsmRec SrcFormOfRecord(const AsmRec &rec, uint8_t bank);
// The PSOC vector table after the code (PSOC control).
void WriteSrcPsocTable();

// Whether the symbol is written among the SFR and bit declarations: an sfr, or an sbit that is
// not declared on a variable.
bool IsSfrDeclaration(const Symbol *s);

// The declarations and data sections (src_declarations.cpp), in the order of the file. The
// controls end, for the OMF-51 cores, with the module's memory model and floating-point use,
// "$MODEL(SMALL)" or "$MODEL(LARGE,FLOAT)": what the object module's header tells the linker (which
// run-time library to take, that the module is C whose local data it overlays), and what the
// assembler writes into the header of the module it makes of the file.
void WriteSrcControls(uint8_t modelFlags);
void WriteSrcSfrDecls();
void WriteSrcSegDecls();
void WriteSrcExterns();
void WriteSrcPublics();
void WriteSrcAbsVars();
void WriteSrcDataSegments();
void WriteSrcAbsBits();
void WriteSrcConstants();
// Storage units a DS or DBIT line reserves for a variable of the type.
uint16_t DsCount(const TypeRec *type);
