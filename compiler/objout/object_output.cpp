// Object-output calls of the back-end driver that live outside the module writers: the sizing
// and emission of each path's code (the encoder knows which path's forms it selects), on the
// OMF-51 path with each function's interrupt vector, scopes, debug items and line numbers, and the
// generated-code listing. The module writers are omf51_writer.cpp and omf2_writer.cpp, the SRC
// file src_writer.cpp.
#include "objout/object_output.h"

#include <cstddef>
#include <unordered_set>

#include "base/diagnostics.h"
#include "base/listing.h"
#include "base/shared_param_lists.h"
#include "module/segments.h"
#include "objout/code_intake.h"
#include "objout/code_listing.h"
#include "objout/omf2_debug.h"
#include "objout/omf2_records.h"
#include "objout/omf2_reloc.h"
#include "objout/omf51_debug.h"
#include "objout/omf51_writer.h"
#include "peephole/block_opt.h"
#include "target/core.h"

namespace {

bool DebugOutput() { return Opt.objectFile && Opt.debug; }

// The first symbols of the current function's blocks: the function's locals are one chain, in
// which a block's list ends where another block's begins.
std::unordered_set<const Symbol *> BlockStarts;

Symbol *BlockFirstSymbol(const AsmRec &rec) { return reinterpret_cast<Symbol *>(const_cast<char *>(rec.op[0].name)); }

void NoteBlockStarts(const CodeFunction51 &fn) {
    BlockStarts.clear();
    for (const AsmRec *rec = fn.first; rec; rec = rec->next)
        if (!IsDeleted(*rec) && rec->mnemonic == MN_BLOCK && rec->op[0].name)
            BlockStarts.insert(BlockFirstSymbol(*rec));
}

// Where the list of the block that begins with `first` ends: the next symbol of the chain that
// begins another block.
const Symbol *BlockEnd(const Symbol *first) {
    for (const Symbol *s = first->next; s; s = s->next)
        if (BlockStarts.count(s)) return s;
    return nullptr;
}

// The block scopes of the extended debug form: a BLOCK record that names the first symbol of
// its block opens the block, one without a symbol closes it.
void WriteBlockScope51(const ContentPlace51 &content, const AsmRec &rec) {
    FlushContent51(content);
    if (!DebugOutput()) return;
    if (Symbol *first = BlockFirstSymbol(rec)) {
        WriteScope51(content, nullptr, omf51::BT_BEGIN_BLOCK);
        WriteBlockSymbols51(content, first, BlockEnd(first));
    } else {
        WriteScope51(content, nullptr, omf51::BT_END_BLOCK);
    }
}

// The extended format's block scopes: a BLOCK record that names the first symbol of its block
// opens a scope at its address and writes the block's debug symbols, one without a symbol closes
// the scope.
void WriteBlockScopeOmf2(const ContentPlace51 &content, const AsmRec &rec) {
    FlushContent51(content);
    if (!DebugOutput()) return;
    if (Symbol *first = BlockFirstSymbol(rec)) {
        WriteScopeBeginOmf2(content, nullptr, nullptr, content.codeObject, content.segment, rec.address);
        WriteLocalSymbolsOmf2(content, first, BlockEnd(first));
    } else {
        WriteScopeEndOmf2(content, rec.address);
    }
}

// The encoder's code into the module writer's content stream: each function's code segment by
// its object number, each relocatable field with its fixup; every encoded record is listed, and
// a BLOCK record writes its scope in the module's format.
class ContentSink51 : public ObjectSink51 {
  public:
    ContentSink51(ObjectModule51 &module, bool extended) : module_(module), extended_(extended) {}
    void StartContent(uint16_t segment, uint16_t location) override {
        module_.content.segment = segment ? SegmentId51(segment) : 0;
        module_.content.address = location;
        StartContent51(module_.content);
    }
    void EmitByte(uint8_t byte) override { EmitByte51(module_.content, byte); }
    void EmitFixed(uint16_t value, const CodeFixup51 &fixup) override {
        const uint16_t segmentId = (fixup.reference & kSegRefBit) ? SegmentId51(fixup.reference) : 0;
        EmitCodeField51(module_.content, value, fixup, segmentId);
    }
    void FlushContent() override { FlushContent51(module_.content); }
    void ListInstruction(const AsmRec &rec, const uint8_t *bytes, int count, char mark) override {
        ListAsmRec(rec, rec.address, bytes, count, mark, module_.advancedEncoding);
        if (rec.mnemonic != MN_BLOCK) return;
        if (extended_)
            WriteBlockScopeOmf2(module_.content, rec);
        else if (!Opt.plainObject)
            WriteBlockScope51(module_.content, rec);
    }

  private:
    ObjectModule51 &module_;
    bool extended_;
};

// The function's parameters lead its list of locals at scope level 0 (its blocks' locals follow
// at their own levels); null for a function without parameters (nor locals: its list is the mark
// of a prototype without or with void parameters).
Symbol *ParametersOf(const CodeFunction51 &fn) {
    Symbol *list = fn.symbol && fn.symbol->type ? fn.symbol->type->members : nullptr;
    if (list == NoProtoParams || list == VoidParams) return nullptr;
    return list && list->level == 0 ? list : nullptr;
}

// The debug items of the function's C labels, each where its label record stands.
void WriteLabelItems51(const ContentPlace51 &content, const CodeFunction51 &fn) {
    for (const AsmRec *rec = fn.first; rec; rec = rec->next)
        if (!IsDeleted(*rec) && rec->mnemonic == MN_LAB && rec->op[0].kind == OK_NAMED_LABEL && rec->op[0].symbol &&
            rec->op[0].symbol->sclass == SC_LABEL)
            WriteLabelItem51(content, rec->op[0].symbol, SegmentId51(fn.segment), static_cast<uint16_t>(rec->address));
}

// What the function's code begins with: its kernel task record, its interrupt vector, and with
// debug output its label items, its scope and the items of its parameters (its own block's
// scope is opened by that block's BLOCK record, as any other block's).
void StartFunction51(ContentPlace51 &content, const CodeFunction51 &fn, ContentSink51 &sink) {
    const uint16_t segmentId = SegmentId51(fn.segment);
    if (fn.symbol) WriteTaskRecord51(content, fn.symbol, segmentId);
    const int interrupt = InterruptOf(fn);
    if (interrupt != kNoInterrupt && Opt.intVectors && !Opt.psoc)
        ModuleEncoder51().EmitVectorJump(fn, VectorAddress(interrupt), sink);
    if (!DebugOutput()) return;
    if (fn.sharedCode) WriteCommonCodeItem51(content, fn.name, segmentId);
    WriteLabelItems51(content, fn);
    WriteScope51(content, fn.name, omf51::BT_BEGIN_FUNCTION);
    if (Symbol *parameters = ParametersOf(fn)) WriteDebugSymbols51(content, parameters);
    if (Opt.plainObject) WriteScope51(content, fn.name, omf51::BT_END_FUNCTION);
}

bool HasNoLines(const CodeFunction51 &fn) { return FunctionHasNoLines(fn.symbol); }

// The first record after `rec` that stands for code or ends the function.
const AsmRec *NextRealRecord(const AsmRec *rec) {
    for (rec = rec->next; rec; rec = rec->next)
        if (!IsDeleted(*rec) && rec->mnemonic != MN_BLOCK && rec->mnemonic != MN_LINE && rec->mnemonic != MN_RASN)
            return rec;
    return nullptr;
}

// The function's line numbers: the address of every LINE record in its code segment, but for a
// last line that no code follows.
// The function's line records that give a line number: not those of a function without lines,
// nor the one just before LEAVE.
template <typename F> void ForEachLineItem(const CodeFunction51 &fn, F item) {
    if (HasNoLines(fn)) return;
    for (const AsmRec *rec = fn.first; rec; rec = rec->next) {
        if (IsDeleted(*rec) || rec->mnemonic != MN_LINE) continue;
        const AsmRec *next = NextRealRecord(rec);
        if (next && next->mnemonic == MN_LEAVE) continue;
        item(*rec);
    }
}

void WriteLineNumbers51(const ContentPlace51 &content, const CodeFunction51 &fn) {
    FlushContent51(content);
    bool started = false;
    ForEachLineItem(fn, [&](const AsmRec &rec) {
        if (!started) StartLineItems51(content);
        started = true;
        AddLineItem51(content, rec.op[0].value, static_cast<uint16_t>(rec.address));
    });
    if (started) FlushLineItems51(content);
    FlushContent51(content);
}

// The extended format's line numbers name each line's source file: the LINE record's source
// byte, where 0 stands for the compiled file.
void WriteLineNumbersOmf2(const ContentPlace51 &content, const CodeFunction51 &fn) {
    FlushContent51(content);
    const uint16_t segment = SegmentId51(fn.segment), primary = PrimarySourceFileOmf2();
    ForEachLineItem(fn, [&](const AsmRec &rec) {
        AddLineItemOmf2(rec.op[0].sclass ? rec.op[0].sclass : primary, segment, rec.op[0].value, rec.address);
    });
    FlushLineItemsOmf2();
}

} // namespace

namespace {

bool IsUnconditionalJump(uint8_t mnemonic) {
    return mnemonic == MN_SJMP || mnemonic == MN_AJMP || mnemonic == MN_LJMP || mnemonic == MN_JMP ||
           mnemonic == MN_XJMP || mnemonic == MN_EJMP;
}

bool IsReturn(uint8_t mnemonic) { return mnemonic == MN_RET || mnemonic == MN_RETI || mnemonic == MN_ERET; }

// The LINE records behind the function's final unconditional jump (the last real instruction
// before LEAVE, a trailing return stepped over) mark code that is never reached, such as the
// closing brace after an endless loop: they are deleted, so that no line number points there.
void DropLinesAfterJump(CodeFunction51 &fn) {
    AsmRec *leave = fn.last;
    while (leave && (IsDeleted(*leave) || leave->mnemonic != MN_LEAVE)) leave = leave->prev;
    if (!leave) return;
    bool returnPassed = false;
    AsmRec *rec = leave->prev;
    for (; rec; rec = rec->prev) {
        if (IsDeleted(*rec) || IsBookkeepingMnemonic(rec->mnemonic)) continue;
        if (returnPassed || !IsReturn(rec->mnemonic)) break;
        returnPassed = true;
    }
    if (!rec || !IsUnconditionalJump(rec->mnemonic)) return;
    for (AsmRec *after = rec->next; after != leave; after = after->next)
        if (!IsDeleted(*after) && after->mnemonic == MN_LINE) MarkDeleted(*after);
}

} // namespace

// Every function's instructions get their final forms, sizes and addresses (the SRC file and the
// code emission read them), its unreachable line records are dropped, and its code segment gets
// its size. An interrupt function's vector takes
// an absolute code segment of its own, defined ahead of the module's segments.
void SizeCode51(ObjectModule51 &module) {
    std::vector<CodeFunction51> &functions = ModuleCode51();
    for (size_t i = 0; i < functions.size(); ++i) {
        if (Opt.fixXc800) CheckMovDirDir(functions[i].first, functions[i].name);
        ModuleEncoder51().SizeFunction(functions[i], static_cast<int>(i));
        DropLinesAfterJump(functions[i]);
        SetSegmentSize(functions[i].segment, static_cast<uint16_t>(functions[i].size));
        const int interrupt = InterruptOf(functions[i]);
        if (interrupt != kNoInterrupt && Opt.intVectors && !Opt.psoc && !Opt.src &&
            !TargetCore().WritesExtendedObject())
            WriteVectorSegDef51(module.content, VectorAddress(interrupt));
    }
    module.bankMask |= ModuleEncoder51().BankMask();
}

namespace {

// The PSOC vector table's rows: the low and the high byte of the start of each function's code.
void EmitPsocTable51(ContentPlace51 &content) {
    if (ErrorCount > 0) return;
    for (const PsocRow &row : PsocTable()) {
        content.segment = 0;
        content.address = PsocRowAddress(row.number);
        StartContent51(content);
        EmitReference51(content, omf51::kFixupLow, row.function->segment, 0);
        EmitReference51(content, omf51::kFixupHigh, row.function->segment, 0);
        FlushContent51(content);
    }
}

} // namespace

void EmitCode51(ObjectModule51 &module) {
    ContentPlace51 &content = module.content;
    ContentSink51 sink(module, false);
    if (Opt.codeListing) StartCodeListing();
    std::vector<CodeFunction51> &functions = ModuleCode51();
    for (size_t i = 0; i < functions.size(); ++i) {
        const CodeFunction51 &fn = functions[i];
        NoteBlockStarts(fn);
        StartFunction51(content, fn, sink);
        ModuleEncoder51().EmitFunction(fn, static_cast<int>(i), sink);
        if (!DebugOutput()) continue;
        WriteLineNumbers51(content, fn);
        if (Opt.plainObject) continue;
        WriteScope51(content, fn.name, omf51::BT_END_FUNCTION);
    }
    EmitPsocTable51(content);
}

// The extended path sizes as the OMF-51 path does; its content records carry the number of the
// function whose code they hold (functions count from 1, data is 0). In object-advanced mode the
// functions and records are numbered as code objects instead.
void SizeCodeOmf2(ObjectModule51 &module) {
    SizeCode51(module);
    if (Opt.objectAdvanced) NumberCodeObjectsOmf2();
}
namespace {

// A jump to the start of the function's code, alone in the content of a vector's absolute segment.
void EmitVectorJumpOmf2(ContentPlace51 &content, const CodeFunction51 &fn, uint16_t segment, ContentSink51 &sink) {
    FlushContent51(content);
    content.segment = segment;
    content.address = 0;
    StartContent51(content);
    ModuleEncoder51().EmitAlone(ModuleEncoder51().VectorJump(fn), sink);
    FlushContent51(content);
}

// The PSOC vector table's rows, each alone in its absolute segment: the low and the high byte of
// the start of the function's code.
void EmitPsocTableOmf2(ContentPlace51 &content) {
    for (const PsocRow &row : PsocTable()) {
        FlushContent51(content);
        content.segment = PsocSegmentOmf2(row.number);
        content.address = 0;
        StartContent51(content);
        EmitReference51(content, omf2::FT_LOW_BYTE, row.function->segment, 0);
        EmitReference51(content, omf2::FT_HIGH_BYTE, row.function->segment, 0);
        FlushContent51(content);
    }
}

} // namespace

namespace {

// Object-advanced mode: each function as relocation items, with DEBUG between its scope records
// with its parameters' and blocks' debug symbols.
void EmitCodeAdvancedOmf2(ContentPlace51 &content) {
    BeginItemsOmf2();
    for (const CodeFunction51 &fn : ModuleCode51()) {
        content.codeObject = static_cast<uint16_t>(FunctionObjectOmf2(fn.symbol));
        content.segment = SegmentId51(fn.segment);
        WriteTaskItemOmf2(fn);
        if (DebugOutput()) {
            NoteBlockStarts(fn);
            if (fn.sharedCode) WriteCommonCodeSymbolOmf2(content, fn.name, content.segment);
            WriteScopeBeginOmf2(content, fn.symbol, fn.name, content.codeObject, content.segment, 0);
            if (Symbol *parameters = ParametersOf(fn)) WriteLocalSymbolsOmf2(content, parameters, nullptr);
        }
        WriteFunctionItemsOmf2(fn, [&content](const AsmRec &block) {
            content.codeObject = static_cast<uint16_t>(RecordObjectOmf2(block));
            WriteBlockScopeOmf2(content, block);
        });
        if (DebugOutput()) WriteScopeEndOmf2(content, fn.size ? fn.size - 1 : 0);
    }
    WriteVectorItemsOmf2();
    content.codeObject = 0;
    content.segment = 0;
}

} // namespace

void EmitCodeOmf2(ObjectModule51 &module) {
    ContentPlace51 &content = module.content;
    if (Opt.objectAdvanced) {
        EmitCodeAdvancedOmf2(content);
        EmitPsocTableOmf2(content);
        return;
    }
    ContentSink51 sink(module, true);
    if (Opt.codeListing) StartCodeListing();
    std::vector<CodeFunction51> &functions = ModuleCode51();
    for (size_t i = 0; i < functions.size(); ++i) {
        const CodeFunction51 &fn = functions[i];
        content.codeObject = static_cast<uint16_t>(i + 1);
        if (fn.symbol) WriteTaskRecordOmf2(content, fn.symbol, SegmentId51(fn.segment));
        // An interrupt function's vector jump and a system-vector function's jump, each in the
        // vector's own absolute segment.
        if (const uint16_t vector = VectorSegmentOmf2(InterruptOf(fn))) EmitVectorJumpOmf2(content, fn, vector, sink);
        if (const uint16_t vector = SystemVectorSegmentOmf2(fn.symbol)) EmitVectorJumpOmf2(content, fn, vector, sink);
        if (DebugOutput()) {
            NoteBlockStarts(fn);
            if (fn.sharedCode) WriteCommonCodeSymbolOmf2(content, fn.name, SegmentId51(fn.segment));
            WriteScopeBeginOmf2(content, fn.symbol, fn.name, content.codeObject, SegmentId51(fn.segment), 0);
            if (Symbol *parameters = ParametersOf(fn)) WriteLocalSymbolsOmf2(content, parameters, nullptr);
        }
        ModuleEncoder51().EmitFunction(fn, static_cast<int>(i), sink);
        if (!DebugOutput()) continue;
        WriteLineNumbersOmf2(content, fn);
        WriteScopeEndOmf2(content, fn.size ? fn.size - 1 : 0);
    }
    FlushContent51(content);
    content.codeObject = 0;
    EmitPsocTableOmf2(content);
}
