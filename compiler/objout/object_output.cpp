// Object-output calls of the back-end driver that live outside the module writers: the sizing
// and emission of each path's code (the encoder knows which path's forms it selects). The module
// writers are omf51_writer.cpp and omf2_writer.cpp, the SRC file src_writer.cpp.
#include "objout/object_output.h"

#include <cstddef>

#include "objout/code_intake.h"
#include "objout/omf51_writer.h"
#include "optimiser/func_rec.h"

namespace {

// The encoder's code into the module writer's content stream: each function's code segment by
// its object number, each relocatable field with its fixup.
class ContentSink51 : public ObjectSink51 {
  public:
    void StartContent(uint16_t segment, uint16_t location) override {
        CurrentSegment51 = segment ? SegmentId51(segment) : 0;
        CodeAddress = location;
        StartContent51();
    }
    void EmitByte(uint8_t byte) override { EmitByte51(byte); }
    void EmitFixed(uint16_t value, const CodeFixup51 &fixup) override {
        EmitCodeField51(value, fixup, (fixup.reference & kSegRefBit) ? SegmentId51(fixup.reference) : 0);
    }
    void FlushContent() override { FlushContent51(); }
    void ListInstruction(const AsmRec &, const uint8_t *, int, char) override {}
};

} // namespace

uint32_t CodeAddress = 0;
bool AdvancedEncoding = false;

// Every function's instructions get their final forms, sizes and addresses (the SRC file and the
// code emission read them), and its code segment its size.
void SizeCode51() {
    std::vector<CodeFunction51> &functions = ModuleCode51();
    for (size_t i = 0; i < functions.size(); ++i) {
        ModuleEncoder51().SizeFunction(functions[i], static_cast<int>(i));
        SetSegmentSize(functions[i].segment, static_cast<uint16_t>(functions[i].size));
    }
}
void EmitCode51() {
    ContentSink51 sink;
    std::vector<CodeFunction51> &functions = ModuleCode51();
    for (size_t i = 0; i < functions.size(); ++i)
        ModuleEncoder51().EmitFunction(functions[i], static_cast<int>(i), sink);
}

// The extended path sizes as the OMF-51 path does; its content records carry the number of the
// function whose code they hold (functions count from 1, data is 0).
void SizeCodeOmf2() { SizeCode51(); }
void EmitCodeOmf2() {
    ContentSink51 sink;
    std::vector<CodeFunction51> &functions = ModuleCode51();
    for (size_t i = 0; i < functions.size(); ++i) {
        CodeObjectNumber = static_cast<uint16_t>(i + 1);
        ModuleEncoder51().EmitFunction(functions[i], static_cast<int>(i), sink);
    }
    FlushContent51();
    CodeObjectNumber = 0;
}
