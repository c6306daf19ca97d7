// Object-output calls that are not built yet: sizing, debug items and code emission of the
// OMF-51 path, the extended path and the SRC file. The OMF-51 module writer is omf51_writer.cpp.
#include "objout/object_output.h"

uint32_t CodeAddress = 0;
bool AdvancedEncoding = false;

void SizeCodeOmf2() {}
void OpenObjectOmf2() {}
void EmitConstSegsOmf2() {}
void EmitCodeOmf2() {}
void EndObjectOmf2() {}
void SizeCode51() {}
void WriteDebugPublics51() {}
void WriteDebugSymbols51(Symbol *) {}
void EmitCode51() {}
void WriteSrcFile() {}
