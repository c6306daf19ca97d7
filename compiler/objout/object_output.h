// Calls of the compiler into its assembly and object-output stage, in the order the back-end
// driver makes them. On the OMF-51 path the module writer (omf51_writer.h) writes the object
// module's records and omf51_debug.h its debug information; SizeCode51 and EmitCode51 size and
// emit the functions' code; src_writer.h writes the SRC file instead; omf2_writer.cpp writes the
// extended format's module, whose code sizing and emission write nothing yet.
#pragma once
#include <cstdint>

#include "base/records.h"

// Encoder state that the listing reads.
extern uint32_t CodeAddress;
extern bool AdvancedEncoding;

// Extended (OMF2) path.
void SizeCodeOmf2();
void OpenObjectOmf2();
void EmitConstSegsOmf2();
void EmitCodeOmf2();
void EndObjectOmf2();

struct CodeFunction51;
// The interrupt vector of an interrupt function when INTVECTOR places one (its address: the
// interval times the interrupt number plus the vector base plus 3), else -1. SRC writes it as
// CSEG AT with a jump, the object module as an absolute code segment with the jump.
int32_t InterruptVectorOf(const CodeFunction51 &fn);

// OMF-51 path.
void SizeCode51();
void OpenObject51();
void WriteModuleDefs51();
void EmitConstSegs51();
void WriteDebugPublics51();
void WriteDebugSymbols51(Symbol *listHead);
void EmitCode51();
void EndObject51();

// Assembler source (SRC control).
void WriteSrcFile();
