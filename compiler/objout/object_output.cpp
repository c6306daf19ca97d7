// Object-output calls of the back-end driver that live outside the module writers: the sizing
// of the OMF-51 path's code; code emission of the OMF-51 path and the extended path are not built
// yet. The OMF-51 module writer is omf51_writer.cpp, the SRC file src_writer.cpp.
#include "objout/object_output.h"

#include <cstddef>

#include "objout/code_intake.h"
#include "optimiser/func_rec.h"

uint32_t CodeAddress = 0;
bool AdvancedEncoding = false;

void SizeCodeOmf2() {}
void OpenObjectOmf2() {}
void EmitConstSegsOmf2() {}
void EmitCodeOmf2() {}
void EndObjectOmf2() {}
// Every function's instructions get their final forms, sizes and addresses (the SRC file and the
// code emission read them), and its code segment its size.
void SizeCode51() {
    std::vector<CodeFunction51> &functions = ModuleCode51();
    for (size_t i = 0; i < functions.size(); ++i) {
        ModuleEncoder51().SizeFunction(functions[i], static_cast<int>(i));
        SetSegmentSize(functions[i].segment, static_cast<uint16_t>(functions[i].size));
    }
}
void EmitCode51() {}
