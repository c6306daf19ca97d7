// Minimal object-output stage: the passes call these in their order, and nothing is encoded or
// written until the encoder and the OMF writers replace them.
#include "objout/object_output.h"

uint32_t CodeAddress = 0;
bool AdvancedEncoding = false;

void SizeCodeOmf2() {}
void OpenObjectOmf2() {}
void EmitConstSegsOmf2() {}
void EmitCodeOmf2() {}
void EndObjectOmf2() {}
void SizeCode51() {}
void OpenObject51() {}
void WriteModuleDefs51() {}
void EmitConstSegs51() {}
void WriteDebugPublics51() {}
void WriteDebugSymbols51(Symbol *) {}
void EmitCode51() {}
void EndObject51() {}
void WriteSrcFile() {}
