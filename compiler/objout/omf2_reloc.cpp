/*
 * Turns a module's functions into relocation items, one item to a record. NumberCodeObjectsOmf2
 * has to run first: it gives the records that will become items their running numbers and fills
 * the label and function tables, so that a jump forward finds its target during emission. Emission
 * then makes a RelocItem from an AsmRec, through PseudoItem or else InstructionItem, and WriteItem
 * serialises it with AppendRelocItem. Both passes must select the same records in the same order,
 * since the numbers and the count of written items advance side by side; the shared test in
 * IsItemRecord keeps them together.
 */
#include "objout/omf2_reloc.h"

#include <cstdio>
#include <functional>
#include <unordered_map>
#include <vector>

#include "base/diagnostics.h"
#include "base/run_info.h"
#include "module/global_symbols.h"
#include "module/tasks.h"
#include "objout/code_intake.h"
#include "objout/object_output.h"
#include "objout/omf2_records.h"
#include "objout/omf51_writer.h"
#include "target/core.h"

using namespace omf2;

namespace {

constexpr size_t kRelocRecordLimit = 0xFE00; // a relocation record is closed at this content length
constexpr uint32_t kExprSubCodeShift = 8;    // the kind word: the operand's kind, its sub-code above
constexpr uint16_t kExtSfrBase = 0x180;      // extended SFRs of the 80C51MX lie from here
constexpr uint32_t kEnterFarMark = 1;        // ENTER's first expression: the function is far

// The position in this table is the name's index, so entries must not be reordered or removed;
// RelocNameIndex is the reverse lookup and does not hold the empty text.
std::vector<std::string> RelocNames;
std::unordered_map<std::string, uint16_t> RelocNameIndex;

// Code-object numbers: of each function symbol (that of its first record) and of each record
// written as an item.
std::unordered_map<const Symbol *, uint32_t> FunctionObjects;
std::unordered_map<const AsmRec *, uint32_t> RecordObjects;
// The label records of the module: numbered labels by number, named labels by symbol.
std::unordered_map<uint16_t, const AsmRec *> NumberedLabels;
std::unordered_map<const Symbol *, const AsmRec *> NamedLabels;

// Shared by the name table and the items. Type 0 marks it as idle, which is how both writers leave
// it.
omf51::RecordBuffer RelocRecord;
uint32_t ItemsBefore = 0; // items in the relocation records written before the current one
uint32_t ItemsHere = 0;

// Whether a record is written as an item (and so has a code-object number).
bool IsItemRecord(const AsmRec &rec, bool noLines) {
    // NumberCodeObjectsOmf2 and WriteFunctionItemsOmf2 both filter with this test. A record
    // excluded in one pass but not in the other would shift the numbers of the records behind it.
    if (IsDeleted(rec) || rec.mnemonic == MN_INT || rec.mnemonic == MN_XDJNZ) return false;
    return !(rec.mnemonic == MN_LINE && noLines);
}

std::string LabelName(uint16_t number) {
    // Number 7 in module MAIN gives "?C0007?MAIN"; snprintf cuts a longer result to the buffer.
    char name[omf51::kMaxNameLength];
    std::snprintf(name, sizeof name, "?C%04u?%s", number, ModuleName.c_str());
    return name;
}

// The name an operand refers to: a numbered label's built name, a function's name with the
// module's, else the operand's own name.
std::string OperandName(const AsmOperand &op) {
    switch (op.kind) {
    case OK_LABEL:
    case OK_LABEL_TRANSPARENT:
    case OK_LABEL_IMMEDIATE: return LabelName(op.value);
    default: break;
    }
    // A function's name takes the module suffix even if the operand has a name of its own, so this
    // test must come before the one on op.name.
    if (op.kind == OK_NAMED_LABEL && IsFunctionSymbol(op.symbol))
        return std::string(op.symbol->name) + "?" + ModuleName;
    if (op.name) return op.name;
    return op.symbol && op.symbol->name ? op.symbol->name : "";
}

// The bit operands of the bit instructions, which take the bit flag.
bool IsBitOperand(const AsmRec &rec, int i) {
    const uint8_t kind = rec.op[i].kind;
    if (kind == OK_NOT_BIT || kind == OK_NOT_BIT2) return true;
    if (kind != OK_ABS_DIRECT && kind != OK_SYM_DIRECT) return false;
    switch (rec.mnemonic) {
    case MN_SETB:
    case MN_CLR:
    case MN_CPL: return true;
    case MN_JB:
    case MN_JNB:
    case MN_JBC:
    case MN_XJB:
    case MN_XJNB:
    // The second operand of these jumps is the target, which must not take the bit flag.
    case MN_XJBC: return i == 0;
    case MN_MOV:
    case MN_ANL:
    // One operand is a bit if the other one is the carry: for MOV C,bit with i = 1, op[0] is OK_C,
    // and for MOV bit,C with i = 0, op[1] is. The limit on i is needed because i = 2 would also
    // look at op[1].
    case MN_ORL: return rec.op[1 - (i & 1)].kind == OK_C && i < 2;
    default: return false;
    }
}

bool IsCall(uint8_t mnemonic) {
    return mnemonic == MN_LCALL || mnemonic == MN_ACALL || mnemonic == MN_CALL || mnemonic == MN_ECALL;
}

// The first operand of such a kind ends the operand list in InstructionItem; these kinds carry no
// operand to be encoded.
bool IsAbsent(uint8_t kind) {
    return kind == OK_NONE || IsRegisterUseKind(kind) || kind == OK_REG_MASK || kind == OK_ASM_TEXT;
}

// Operands of the other kinds are described completely by the kind word, so OperandExpr returns
// for them before it looks at name, value or class.
bool IsSymbolicKind(uint8_t kind) {
    switch (kind) {
    case OK_SYM_IMMEDIATE:
    case OK_SYM_DIRECT:
    case OK_IMMEDIATE:
    case OK_ABS_DIRECT:
    case OK_HIGH:
    case OK_LOW:
    case OK_WORD0:
    case OK_WORD2:
    case OK_BYTE2:
    case OK_MBYTE:
    case OK_LABEL:
    case OK_LABEL_TRANSPARENT:
    case OK_LABEL_IMMEDIATE:
    case OK_NAMED_LABEL:
    case OK_RELATIVE: return true;
    default: return false;
    }
}

// The class is ORed into the kind word and an earlier one is not cleared, so call this at most
// once per expression. What the base means depends on the class: a code-object number, a segment
// number or an external's id.
void SetClass(RelocExpr &e, ExprClass c, uint32_t base) {
    e.kind |= static_cast<uint32_t>(c) << kExprClassShift;
    e.base = base;
}

// A label operand: the class code object of its label record (or of the function it names).
void LabelExpr(const AsmOperand &op, RelocExpr &e) {
    const AsmRec *label = nullptr;
    if (op.kind == OK_NAMED_LABEL) {
        if (IsFunctionSymbol(op.symbol)) {
            // FunctionObjects is keyed by the symbols of the compiled functions, so the global
            // symbol is tried in place of the operand's own. A function found here returns before
            // the value is set; its offset then travels only in the offset field beside the name.
            const Symbol *global = FindGlobalSymbol(op.symbol);
            const auto fn = FunctionObjects.find(global ? global : op.symbol);
            if (fn != FunctionObjects.end()) return SetClass(e, EC_CODE_OBJECT, fn->second);
        }
        const auto named = NamedLabels.find(op.symbol);
        if (named != NamedLabels.end()) label = named->second;
    } else {
        const auto numbered = NumberedLabels.find(op.value);
        if (numbered != NumberedLabels.end()) label = numbered->second;
    }
    // The cast through int32_t keeps the sign: an offset of -2 becomes 0xFFFFFFFE.
    e.value = static_cast<uint32_t>(static_cast<int32_t>(op.offset));
    // A label in either table has a number, because NumberCodeObjectsOmf2 stores the number before
    // it enters the label; at() relies on that.
    if (label) return SetClass(e, EC_CODE_OBJECT, RecordObjects.at(label));
    if (op.reference & kExtRefBit) return SetClass(e, EC_EXTERNAL, op.reference & omf51::kIdMask);
    if (op.kind != OK_NAMED_LABEL || !op.symbol) {
        char text[48];
        std::snprintf(text, sizeof text, "map target label L%d failed", op.value);
        ReportError(253, text);
    }
}

// One operand as its expression: a register or fixed operand as its register code, a constant,
// address or label with its class, base, value and name.
RelocExpr OperandExpr(const AsmRec &rec, int i) {
    const AsmOperand &op = rec.op[i];
    RelocExpr e;
    e.kind = op.kind | static_cast<uint32_t>(op.indexReg) << kExprSubCodeShift;
    if (!IsSymbolicKind(op.kind)) return e;
    const std::string name = OperandName(op);
    if (!name.empty()) {
        e.kind |= kExprHasName;
        e.offset = static_cast<uint32_t>(static_cast<int32_t>(op.offset));
        e.nameIndex = InternRelocName(name);
    }
    switch (op.kind) {
    case OK_RELATIVE: return e; // absolute 0
    case OK_LABEL:
    case OK_LABEL_TRANSPARENT:
    case OK_LABEL_IMMEDIATE:
    case OK_NAMED_LABEL: LabelExpr(op, e); return e;
    default: break;
    }
    // The sum is formed in at least 32 bits before the high word is added, so a carry moves up:
    // value 0xFFFF, offset 1 and high word 1 give 0x20000.
    e.value = static_cast<uint32_t>(op.value + op.offset) + (static_cast<uint32_t>(op.highWord) << 16);
    if (IsBitOperand(rec, i)) {
        e.bitFlag = omf2::BF_BITS;
        // The flag byte is written only together with a value. Without this bit, an operand at bit
        // address 0 would lose its bit flag.
        e.kind |= kExprHasValue;
    }
    // Only a fixed address can be judged by its number, so segment-relative and external operands
    // are left out, as are bits. 0x180 is marked, 0x17F is not.
    if (TargetCore().HasExtendedSfrs() && (op.kind == OK_ABS_DIRECT || op.kind == OK_SYM_DIRECT) && !e.bitFlag &&
        !(op.reference & (kSegRefBit | kExtRefBit)) && op.value >= kExtSfrBase)
        e.kind |= kExprExtSfr;
    // An operand with both reference bits set counts as external. With neither, the class stays 0
    // and the value is absolute.
    if (op.reference & kExtRefBit)
        SetClass(e, EC_EXTERNAL, op.reference & omf51::kIdMask);
    else if (op.reference & kSegRefBit)
        SetClass(e, EC_SEGMENT, SegmentId51(op.reference));
    return e;
}

// An expression holding a value that is written even when it is 0.
RelocExpr ValueExpr(uint32_t value) {
    RelocExpr e;
    // AppendRelocItem adds this bit by itself only for values other than 0. Set here, it keeps
    // USING 0 or a task priority of 0 in the item.
    e.kind = kExprHasValue;
    e.value = value;
    return e;
}

// Function code in ECODE: every function under the contiguous ROM modes, and the extended
// variant's under ROM(HUGE).
bool IsFarCode() { return Opt.contiguousRom != 0 || (TargetCore().HasMxInstructions() && Opt.romModel == ROM_HUGE); }

// There is no check against kMaxRelocExprs; callers must stay within it, as the loop in
// InstructionItem does.
void Add(RelocItem &item, const RelocExpr &e) { item.exprs[item.count++] = e; }

// The relocation record of the items that follow: the items before it, the code-object number of
// its first item, its segment.
void StartRelocRecord(uint32_t codeObject, uint16_t segment) {
    // The head takes 12 bytes, one double word and four words, which count towards the content
    // length.
    RelocRecord.Begin(kRelocItems);
    RelocRecord.Dword(ItemsBefore);
    RelocRecord.Word(static_cast<uint16_t>(codeObject));
    RelocRecord.Word(segment);
    RelocRecord.Word(0);
    RelocRecord.Word(0);
    ItemsHere = 0;
}

void FlushRelocRecord() {
    if (RelocRecord.Type() == kRelocItems && ItemsHere > 0) FlushRecord51(RelocRecord);
    // ItemsBefore grows only after the record is out, since the head states the items in front of
    // it: the first item's record says 0, the second's says 1.
    ItemsBefore += ItemsHere;
    ItemsHere = 0;
    RelocRecord.Begin(0);
}

// Writes one item in a relocation record of its own.
void WriteItem(const RelocItem &item, uint32_t codeObject, uint16_t segment) {
    StartRelocRecord(codeObject, segment);
    std::string bytes;
    AppendRelocItem(bytes, item);
    for (char c : bytes) RelocRecord.Byte(static_cast<uint8_t>(c));
    ++ItemsHere;
    // The item is already in the buffer and is not split over records, so exceeding the limit ends
    // in an internal error. One expression takes at most 21 bytes.
    if (RelocRecord.ContentLength() > kRelocRecordLimit) ReportInternalError("RELOCATION ITEM");
    FlushRelocRecord();
}

void WriteRelocNames() {
    RelocRecord.Begin(kRelocNames);
    // Names are written without their indexes, so their order alone identifies them. Index 0, the
    // empty text, is left out and the first name written is number 1.
    for (size_t i = 1; i < RelocNames.size(); ++i) {
        RelocRecord.Name(RelocNames[i].data(), RelocNames[i].size(), false);
        // The limit is tested after a whole name, so no name is divided between two records. A
        // record begun here that receives no further name is dropped by the length test below.
        if (RelocRecord.PastLimit()) {
            FlushRecord51(RelocRecord);
            RelocRecord.Begin(kRelocNames);
        }
    }
    if (RelocRecord.ContentLength() > 0) FlushRecord51(RelocRecord);
    RelocRecord.Begin(0);
}

// The instruction's item: its mnemonic, the run-time call marks, and its operands.
RelocItem InstructionItem(const AsmRec &rec) {
    RelocItem item;
    item.code = rec.mnemonic;
    // The call marks are meant only on calls (the same flag bits mean other things elsewhere).
    if (IsCall(rec.mnemonic)) {
        if (rec.flags & kAsmRuntimeCall) item.flags |= kRelocRuntimeCall;
        if (rec.flags & kAsmRuntimeFlag2) item.flags |= kRelocRuntimeFlag2;
    }
    // The scan stops at the first absent operand, even if a later slot is filled.
    for (int i = 0; i < kMaxRelocExprs && !IsAbsent(rec.op[i].kind); ++i) Add(item, OperandExpr(rec, i));
    return item;
}

// State carried from record to record within one function: a LINE record sets lastLine and LEAVE
// writes it. It stays 0 if the function has no line items.
struct FunctionContext {
    const CodeFunction51 *fn;
    uint16_t segment;
    uint16_t nameIndex;
    uint16_t lastLine;
};

// A pseudo-instruction's item; false for a record that writes none.
bool PseudoItem(const AsmRec &rec, FunctionContext &ctx, RelocItem &item) {
    switch (rec.mnemonic) {
    case MN_ENTER: {
        item.code = RC_ENTER;
        item.flags = ctx.fn->optimizeLevel & kRelocLevelMask;
        RelocExpr first;
        first.kind = kExprHasName;
        first.nameIndex = ctx.nameIndex;
        const int interrupt = InterruptOf(*ctx.fn);
        // The value bit is set explicitly so that interrupt 0 differs from a function without a
        // vector: the former writes a value of 0, the latter writes none.
        if (interrupt != kNoInterrupt && Opt.intVectors) {
            first.kind |= kExprHasValue;
            first.value = static_cast<uint32_t>(interrupt);
        }
        if (IsFarCode()) first.kind |= kEnterFarMark;
        Add(item, first);
        RelocExpr position = ValueExpr(ctx.fn->symbol ? ctx.fn->symbol->srcLine : 0);
        position.kind |= kExprHasName;
        position.offset = 0;
        // Here the name index field holds a source file number, not an index into the relocation
        // name table.
        position.nameIndex = PrimarySourceFileOmf2();
        Add(item, position);
        return true;
    }
    case MN_USING:
        item.code = RC_USING;
        // The mask keeps the register bank within 0 to 3.
        Add(item, ValueExpr(rec.op[0].value & 3));
        return true;
    case MN_BLOCK:
        item.code = RC_BLOCK;
        Add(item, ValueExpr(rec.op[0].name ? 1 : 0));
        return true;
    case MN_LINE:
        ctx.lastLine = rec.op[0].value;
        item.code = RC_LINE;
        Add(item, ValueExpr(rec.op[0].value));
        // In a LINE record sclass holds the source file's number; 0 stands for the module's
        // primary file.
        Add(item, ValueExpr(rec.op[0].sclass ? rec.op[0].sclass : PrimarySourceFileOmf2()));
        return true;
    case MN_LEAVE: {
        item.code = RC_LEAVE;
        RelocExpr name;
        name.kind = kExprHasName;
        name.nameIndex = ctx.nameIndex;
        Add(item, name);
        Add(item, ValueExpr(ctx.lastLine));
        return true;
    }
    case MN_LAB: {
        item.code = RC_LABEL;
        RelocExpr label;
        label.kind = rec.op[0].kind | kExprHasName;
        // The name is built by the same function as for operands, so a label and the jumps to it
        // share one index. The label's place is given by its item's code-object number, not by a
        // value.
        label.nameIndex = InternRelocName(OperandName(rec.op[0]));
        Add(item, label);
        return true;
    }
    case MN_RASN: {
        item.code = RC_REGISTER_VARIABLE;
        RelocExpr variable;
        variable.kind = rec.op[0].kind | kExprHasName;
        variable.nameIndex = InternRelocName(rec.op[0].name ? rec.op[0].name : "");
        Add(item, variable);
        return true;
    }
    default: return false;
    }
}

} // namespace

namespace omf2 {

uint16_t InternRelocName(const std::string &text) {
    // Index 0 must be taken before any real name is added, because 0 is the answer for an empty
    // text.
    if (RelocNames.empty()) RelocNames.emplace_back();
    if (text.empty()) return 0;
    const auto found = RelocNameIndex.find(text);
    if (found != RelocNameIndex.end()) return found->second;
    // With 0xFFFF entries the new index is 0xFFFF and still fits in 16 bits; one entry more would
    // wrap to 0.
    if (RelocNames.size() > 0xFFFF) ReportInternalError("RELOCATION NAMES");
    const uint16_t index = static_cast<uint16_t>(RelocNames.size());
    RelocNames.push_back(text);
    RelocNameIndex.emplace(text, index);
    return index;
}

void AppendRelocItem(std::string &bytes, const RelocItem &item) {
    // Lowest byte first: 0x1234 in two bytes becomes 34 12.
    auto put = [&](uint32_t value, int width) {
        for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    put(item.code, 2);
    put(item.flags, 2);
    put(item.count, 1);
    for (int i = 0; i < item.count; ++i) {
        const RelocExpr &e = item.exprs[i];
        // The fields that follow are present only if their bits are set in this word, so it must
        // be final before it is written. USING 0 takes 5 bytes of head, 4 of kind, 1 of bit flag
        // and 4 of value, 14 in all.
        const uint32_t kind = e.kind | (e.value != 0 ? kExprHasValue : 0);
        put(kind, 4);
        if (kind & kExprClassMask) put(e.base, 4);
        if (kind & kExprHasValue) {
            put(e.bitFlag, 1);
            put(e.value, 4);
        }
        if (kind & kExprHasName) {
            put(e.offset, 4);
            put(e.nameIndex, 4);
        }
    }
}

} // namespace omf2

void NumberCodeObjectsOmf2() {
    // The tables are keyed by pointers and label numbers of one module, so entries left from
    // another module could match wrongly.
    FunctionObjects.clear();
    RecordObjects.clear();
    NumberedLabels.clear();
    NamedLabels.clear();
    RelocNames.clear();
    RelocNameIndex.clear();
    InternRelocName("");
    uint32_t counter = 0;
    for (const CodeFunction51 &fn : ModuleCode51()) {
        InternRelocName(fn.name);
        // A task function has one item more, written by WriteTaskItemOmf2, so a number is skipped
        // for it. If a plain function's records take 0 to 2, a task function behind it and its
        // first record get 4.
        if (fn.symbol && TaskOf(fn.symbol)) ++counter;
        if (fn.symbol) FunctionObjects[fn.symbol] = counter;
        const bool noLines = FunctionHasNoLines(fn.symbol);
        for (const AsmRec *rec = fn.first; rec; rec = rec->next) {
            if (!IsItemRecord(*rec, noLines)) continue;
            RecordObjects[rec] = counter++;
            // Labels are entered only after the filter, so a deleted label is not found as a
            // target.
            if (rec->mnemonic != MN_LAB) continue;
            if (rec->op[0].kind == OK_NAMED_LABEL)
                NamedLabels[rec->op[0].symbol] = rec;
            else
                NumberedLabels[rec->op[0].value] = rec;
        }
    }
}

void BeginItemsOmf2() {
    // The count of written items restarts with the emission, as the numbering did at 0.
    ItemsBefore = 0;
    WriteRelocNames();
}

// An unknown function yields 0, which is also the number of the module's first object, so the
// result does not tell whether it was found.
uint32_t FunctionObjectOmf2(const Symbol *function) {
    const auto found = FunctionObjects.find(function);
    return found == FunctionObjects.end() ? 0 : found->second;
}

uint32_t RecordObjectOmf2(const AsmRec &rec) {
    // The key is the record's address; a copy of a numbered record is not found.
    const auto found = RecordObjects.find(&rec);
    return found == RecordObjects.end() ? 0 : found->second;
}

// Must be called before the function's own items, so that the extra item falls on the number
// skipped for it.
void WriteTaskItemOmf2(const CodeFunction51 &fn) {
    const TaskRec *task = fn.symbol ? TaskOf(fn.symbol) : nullptr;
    if (!task) return;
    RelocItem item;
    item.code = RC_TASK;
    Add(item, ValueExpr(task->taskId));
    Add(item, ValueExpr(task->priority));
    Add(item, ValueExpr(task->registerBank));
    WriteItem(item, FunctionObjectOmf2(fn.symbol), SegmentId51(fn.segment));
}

void WriteFunctionItemsOmf2(const CodeFunction51 &fn, const std::function<void(const AsmRec &)> &afterBlock) {
    FunctionContext ctx{&fn, SegmentId51(fn.segment), InternRelocName(fn.name), 0};
    const bool noLines = FunctionHasNoLines(fn.symbol);
    for (const AsmRec *rec = fn.first; rec; rec = rec->next) {
        if (!IsItemRecord(*rec, noLines)) continue;
        if (rec->mnemonic >= kMnemonicCount) {
            ReportError(253, "INTERNAL ERROR (bad instruction)");
            continue;
        }
        RelocItem item;
        // PseudoItem leaves the item untouched when it returns false, and InstructionItem then
        // builds it whole.
        if (!PseudoItem(*rec, ctx, item)) item = InstructionItem(*rec);
        WriteItem(item, RecordObjects[rec], ctx.segment);
        // WriteItem has already flushed its record, so the callback can write records of its own
        // directly behind the block's item.
        if (rec->mnemonic == MN_BLOCK) afterBlock(*rec);
    }
}

void WriteVectorItemsOmf2() {
    const uint16_t code =
        TargetCore().HasMxInstructions() && Opt.romModel == ROM_HUGE ? RC_FAR_VECTOR_JUMP : RC_VECTOR_JUMP;
    for (const CodeFunction51 &fn : ModuleCode51())
        for (const uint16_t segment : {VectorSegmentOmf2(InterruptOf(fn)), SystemVectorSegmentOmf2(fn.symbol)}) {
            // Segment numbers count from 1, so 0 means the function has no such vector. A function
            // with both an interrupt and a system vector gets two items.
            if (!segment) continue;
            RelocItem item;
            item.code = code;
            RelocExpr target;
            // The jump's target is the function's first record, which must therefore be one that
            // is written as an item; the segment passed to WriteItem is the vector's, not the
            // function's.
            SetClass(target, EC_CODE_OBJECT, RecordObjectOmf2(*fn.first));
            Add(item, target);
            WriteItem(item, RecordObjectOmf2(*fn.first), segment);
        }
}
