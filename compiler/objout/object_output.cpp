// Object-output calls of the back-end driver that live outside the module writers: the sizing
// and emission of the OMF-51 path's code (the extended path's are not built yet). The module
// writers are omf51_writer.cpp and omf2_writer.cpp, the SRC file src_writer.cpp.
#include "objout/object_output.h"

#include <cstddef>

#include "objout/code_intake.h"
#include "objout/omf51_records.h"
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

constexpr uint8_t kOpcodeLjmp = 0x02;
constexpr uint8_t kOpcodeAjmp = 0x01;

// The jump at an interrupt function's vector: an absolute code segment holding LJMP (AJMP under
// ROM(SMALL)) to the function's code segment.
void EmitInterruptVector51(const CodeFunction51 &fn) {
    const int32_t vector = InterruptVectorOf(fn);
    if (vector < 0) return;
    FlushContent51();
    WriteVectorSegDef51(static_cast<uint16_t>(vector));
    CurrentSegment51 = 0;
    CodeAddress = static_cast<uint32_t>(vector);
    StartContent51();
    if (Opt.romModel == ROM_SMALL) {
        // The in-block field is the opcode byte (the linker adds the address bits 8..10) and the
        // low byte.
        Fixup51.type = omf51::FX_IN_BLOCK;
        Fixup51.refKind = omf51::RK_MODULE_SEGMENT;
        Fixup51.refId = SegmentId51(fn.segment);
        Fixup51.offset = 0;
        Fixup51.pending = true;
        EmitFixedByte51(static_cast<uint16_t>(kOpcodeAjmp << 8));
    } else {
        EmitByte51(kOpcodeLjmp);
        EmitReference51(omf51::FX_WORD, fn.segment, 0);
    }
    FlushContent51();
}

} // namespace

uint32_t CodeAddress = 0;
bool AdvancedEncoding = false;

int32_t InterruptVectorOf(const CodeFunction51 &fn) {
    constexpr uint16_t kFirstVector = 3; // address of interrupt vector 0 above the vector base
    if (!Opt.intVectors) return -1;
    // An interrupt function's second record is INT with its number.
    const AsmRec *second = fn.first ? fn.first->next : nullptr;
    while (second && IsDeleted(*second)) second = second->next;
    if (!second || second->mnemonic != MN_INT) return -1;
    return (Opt.interval * second->op[0].value + Opt.intVectorBase + kFirstVector) & 0xFFFF;
}

void SizeCodeOmf2() {}
void EmitCodeOmf2() {}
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
    for (const CodeFunction51 &fn : functions) EmitInterruptVector51(fn);
}
