// The assembler source file (SRC control): written instead of the object module, for the tool
// chain's assembler. src_writer.cpp owns the file, the echo of the C source lines as comments,
// the SRC form of names and the code section; src_declarations.cpp the declarations and data
// sections, in the order WriteSrcFile calls them. The entry, WriteSrcFile, is declared in
// object_output.h.
#pragma once
#include <cstdint>
#include <string>

#include "base/records.h"

// Formats one piece of text (printf conversions checked by the compiler) and writes it; a write
// failure is the fatal error of the SRC file.
void WriteSrcText(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The SRC form of a name: "_" in front of a name that begins with a digit, "?" behind one that
// equals (ignoring case) a reserved word of the assembler, else the name unchanged.
std::string SrcNameOf(const char *name);
std::string SrcNameOf(const char *name, size_t length);

// The declarations and data sections (src_declarations.cpp), in the order of the file.
void WriteSrcControls();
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
