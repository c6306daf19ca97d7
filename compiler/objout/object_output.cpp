// Object-output calls that are not built yet: sizing and code emission of the OMF-51 path and
// the extended path. The OMF-51 module writer is omf51_writer.cpp, the SRC file src_writer.cpp.
#include "objout/object_output.h"

uint32_t CodeAddress = 0;
bool AdvancedEncoding = false;

void SizeCodeOmf2() {}
void OpenObjectOmf2() {}
void EmitConstSegsOmf2() {}
void EmitCodeOmf2() {}
void EndObjectOmf2() {}
void SizeCode51() {}
void EmitCode51() {}
