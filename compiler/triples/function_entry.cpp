/*
 * Brackets the intermediate code of one function at a time. BeginFunctionTriples resets the
 * per-function state, writes a provisional header to the work file and appends the entry triples;
 * EndFunctionTriples gives locals their segments, appends the return label and exit triples, and
 * rewrites that header in place with the final sizes and counts. In between, AssignLocalHomes
 * records each list of symbols as a block, and the end step joins these blocks into one list that
 * becomes the function type's members. The two calls must pair up, since they share the header,
 * the block chain and the header's file position through file-level variables.
 */
#include "triples/function_entry.h"
#include "target/calling_convention.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "base/arena.h"
#include "base/diagnostics.h"
#include "base/source_position.h"
#include "base/work_files.h"
#include "expressions/expr_nodes.h"
#include "expressions/type_columns.h"
#include "module/segments.h"
#include "storage/allocation.h"
#include "symbols/open_function.h"
#include "symbols/symbol_table.h"
#include "symbols/types.h"
#include "target/codegen_props.h"
#include "target/registers.h"
#include "triples/triple_gen.h"
#include "triples/triple_sets.h"
#include "triples/triple_store.h"
#include "triples/work_records.h"

bool FunctionOpen = false;
FuncHeader CurFuncHeader{};
uint16_t FunctionCounter = 0;
uint16_t LocalDataRef = 0;
uint16_t LocalBitRef = 0;
uint16_t CodeSegmentRef = 0;

namespace {

// 0 means that no label has been made yet for the open function.
uint16_t ReturnLabel = 0;
BlockCell *Blocks = nullptr;
BlockCell *LastBlock = nullptr;
uint16_t KeptTypeSize = 0;
// Offset of the open function's header in the work file: the place to rewrite it on success, or to
// cut the file back to after errors.
long HeaderPosition = 0;
uint8_t StackSpace = 0;
bool ParamsRecorded = false; // the parameters are the first recorded block
uint16_t RenamedLocals = 0;  // running number of the locals renamed for assembler source

// Default data space of a memory model (0 SMALL, 1 COMPACT, 2 LARGE).
uint8_t ModelDataSpace(uint8_t model) { return model == 1 ? MS_PDATA : model == 2 ? MS_XDATA : MS_DATA; }

// Called twice per function. The image has a fixed size, so the second write covers the first
// exactly and leaves the triples behind it untouched.
void WriteFunctionHeader() {
    uint8_t image[kFuncHeaderSize];
    PackFuncHeader(CurFuncHeader, image);
    WriteWork(image, sizeof image);
}

// Bank in the low half, interrupt from bit 16 up: bank 1 with interrupt 4 gives 0x00040001.
uint32_t BankAndInterrupt(const FuncHeader &h) {
    return static_cast<uint32_t>(h.bank) | static_cast<uint32_t>(h.interrupt) << 16;
}

// Builds on the word already in CurFuncHeader, so the caller must put the kept flags back after
// clearing the header and before calling this.
uint32_t HeaderFlagWord(const Symbol *f) {
    const struct {
        bool on;
        uint32_t bit;
    } flags[] = {{Opt.modDa != 0, HeaderFlag::kModDa},     {Opt.modAb2 != 0, HeaderFlag::kModAb2},
                 {Opt.lines == 0, HeaderFlag::kNoLines},   {f->Has(SF_BROWSED), HeaderFlag::kBrowsed},
                 {Opt.modC2 != 0, HeaderFlag::kModC2},     {Opt.modH2 != 0, HeaderFlag::kModH2},
                 {Opt.mduF120 != 0, HeaderFlag::kMduF120}, {Opt.mduR515 != 0, HeaderFlag::kMduR515},
                 {Opt.stubs != 0, HeaderFlag::kStubs},     {Opt.bse != 0, HeaderFlag::kBse}};
    uint32_t w = CurFuncHeader.flagWord & ~HeaderFlag::kWritten;
    for (const auto &flag : flags)
        if (flag.on) w |= flag.bit;
    return w;
}

bool ReturnsChar(const TypeRec *ft) {
    return ft && ft->base && (ft->base->kind == TK_CHAR || ft->base->kind == TK_UCHAR);
}

// A pointer's column follows its size: 3 bytes gives TC_PTR, 1 gives TC_OFFS1, anything else
// TC_OFFS2. An array counts as TC_PTR whatever its size. Kinds from 24 up bypass the table and
// become TC_VOID.
uint8_t ParamColumn(const TypeRec *t) {
    if (IsPointerType(t) || IsArrayType(t))
        return t->isArray || t->size == 3 ? uint8_t{TC_PTR} : t->size == 1 ? uint8_t{TC_OFFS1} : uint8_t{TC_OFFS2};
    return t->kind < 24 ? KindToColumn[t->kind] : uint8_t{TC_VOID};
}

} // namespace

// Differs from ModelDataSpace in the SMALL model, where the reentrant stack is in IDATA and not in
// DATA.
uint8_t ReentrantStackSpace(uint8_t model) { return model == 1 ? MS_PDATA : model == 2 ? MS_XDATA : MS_IDATA; }

uint16_t FunctionReturnLabel() {
    if (ReturnLabel == 0) ReturnLabel = NewLabel();
    return ReturnLabel;
}

void EmitFrameEntryExit(uint16_t which) {
    Triple *t = NewAppendedTriple();
    t->op = TO_FRAME;
    t->space = StackSpace;
    t->value = which;
}

// Leaves the function open with its header written, its parameters recorded and its register
// parameters received. Does nothing while ReportingOn is false, and EndFunctionTriples makes the
// same test.
void BeginFunctionTriples(Symbol *f) {
    if (!ReportingOn) return;
    FunctionOpen = true;
    ReturnLabel = 0;
    Blocks = LastBlock = nullptr;
    Func.function = f;
    OpenTripleLists();
    TypeRec *ft = f->type;
    KeptTypeSize = ft ? static_cast<uint16_t>(ft->size & 0x7FFF) : 0;
    // A body is being opened, so a symbol declared extern so far is now defined here and becomes
    // public.
    if (f->sclass == SC_EXTERN) f->sclass = SC_PUBLIC;
    f->MarkBodyStarted();
    NewFunctionSegments(f, false);
    SetLongProps();

    FuncHeader &h = CurFuncHeader;
    // The flag word has to survive the clearing of the header, because HeaderFlagWord starts from
    // it.
    const uint32_t keptFlags = h.flagWord;
    h = FuncHeader{};
    h.flagWord = keptFlags;
    h.settings = FunctionSettingsInForce();
    h.floatFuzzy = Opt.floatFuzzy;
    h.modP2 = Opt.modP2;
    h.modA2 = Opt.modA2;
    h.gdParms = Opt.gdParms;
    h.returnStack = Opt.returnStack;
    if (Opt.gdJumpGiven) { // one function takes a GD_JUMP value
        h.gdJumpGiven = 1;
        h.gdJump = Opt.gdJump;
        Opt.gdJumpGiven = false;
    }
    h.flagWord = HeaderFlagWord(f);
    // Cleared only after HeaderFlagWord has read it, so the setting marks this one function.
    Opt.stubs = 0;
    h.function = f;
    h.symbolWord = static_cast<uint32_t>(f->sysVector);

    // These hold sizes for now; EndFunctionTriples replaces them with segment references before
    // homes are assigned.
    LocalDataRef = f->LocalsSize();
    LocalBitRef = f->LocalBitsSize();
    CodeSegmentRef = f->segRef;
    // The function's own copy of its parameters when the declaration code made one.
    Symbol *params = Scopes[0].first ? Scopes[0].first : ft ? ft->members : nullptr;
    FunctionReentrant = ft && (ft->protoFlags & 0x80);
    ParamsRecorded = params && params->name;
    // Recording the parameters before any block of the body makes them the head of the list that
    // CollectFunctionLocals joins.
    if (ParamsRecorded) AssignLocalHomes(params, false, 0);
    StackSpace = ReentrantStackSpace(ft ? ft->model & 7 : 0);
    CharReturnMarker = f->sclass == SC_ALIEN && ReturnsChar(ft) ? 1 : 0;
    // This test must come before Opt.disable is moved into the header and cleared below.
    if (ft && ft->base && ft->base->kind == TK_BIT && Opt.disable)
        ReportError(262, "'using/disable': can't return bit value");

    h.disable = Opt.disable;
    Opt.disable = 0;
    // One field holds two values: the low five bits are the bank, the bits above them the DPTR
    // mode. For example, 0x21 gives bank 1 and mode 1.
    h.bank = f->usingOrIndex & 0x1F;
    h.interrupt = f->intOrArgs;
    h.dptrMode = static_cast<uint8_t>(f->usingOrIndex >> 5);
    h.reentrant = FunctionReentrant ? 1 : 0;

    // Must be taken just before the header is written. The sizes and counts in this first copy are
    // not final.
    HeaderPosition = IntermediateFile ? std::ftell(IntermediateFile) : 0;
    WriteFunctionHeader();
    ExprDepth = 0;

    Triple *entry = NewAppendedTriple();
    entry->op = TO_FENTRY;
    entry->rdata = BankAndInterrupt(h);
    entry->value = h.dptrMode;
    entry->file = Func.fileNumber;

    ForgetLastLine();
    // The line triple must show where the function was declared, so the statement line is switched
    // for this one call and then put back.
    const uint16_t savedLine = Func.statementLine;
    Func.statementLine = f->srcLine;
    EmitLineTriple();
    Func.statementLine = savedLine;
    for (int i = 0; i < 8; ++i) NewAppendedTriple()->op = TO_NOP;

    // A reentrant function first pushes its register parameters, then gets its entry frame.
    // Otherwise the registers are stored to the parameters' fixed homes, but only with regparms
    // on, named parameters and a class other than SC_ALIEN.
    if (FunctionReentrant) {
        GenIncomingRegParams(params && params->name ? params : nullptr, true);
        EmitFrameEntryExit(kFrameEntry);
    } else if (Opt.regparms && params && params->name && f->sclass != SC_ALIEN) {
        GenIncomingRegParams(params, false);
    }
}

// Finishes the function, or after any error removes it from the work file. The function pool is
// freed on both paths, so nodes and cells from NewTempNode and NewTempCell must not be used
// afterwards.
void EndFunctionTriples(Symbol *f) {
    if (!ReportingOn) return;
    if (ErrorCount > 0) {
        // Nothing of the function stays in the work file, not even its first header.
        if (IntermediateFile) {
            // Buffered output has to reach the file before the cut; flushed later, it would bring
            // back part of the dropped function. The seek then moves the stream to the new end.
            std::fflush(IntermediateFile);
            if (ftruncate(fileno(IntermediateFile), HeaderPosition) != 0) FatalWorkWrite();
            std::fseek(IntermediateFile, HeaderPosition, SEEK_SET);
        }
        CloseTripleLists();
        ResetFunctionTriples();
        ArenaFree(POOL_FUNCTION);
        Blocks = LastBlock = nullptr;
        FunctionOpen = false;
        return;
    }
    FuncHeader &h = CurFuncHeader;
    h.function = f;
    h.typeSize = KeptTypeSize;
    h.localSize = f->LocalsSize();
    h.bitSize = f->LocalBitsSize();
    NewFunctionSegments(f, true);

    // Joining also warns about unreferenced names, so it must precede RenameLocalsForSrc for the
    // warnings to show the source names.
    Symbol *locals = CollectFunctionLocals();
    // The function's locals, parameters first, become its type's list for the back end and the
    // symbol listing. Calls after the definition read the parameter descriptor from the list's
    // first symbol: without named parameters, the first local carries the declared one.
    if (f->type && locals) {
        if (!ParamsRecorded) locals->intOrArgs = ParamDescriptor(f->type);
        f->type->members = locals;
    }
    if (!FunctionReentrant && Opt.src) RenameLocalsForSrc(locals);
    LocalDataRef = f->LocalsSegRef();
    LocalBitRef = f->LocalBitsSegRef();
    // Second pass, over the joined list: non-reentrant autos and parameters get their segments now
    // that the references are known. The level is not used at the end.
    AssignLocalHomes(locals, true, 0);

    // Read before the label is appended, because after that the last triple is no longer a line.
    // The exit triple carries 0 if the body did not end with a line triple.
    const uint16_t line = LastTripleOp() == TO_LINE ? LastLineNumber() : 0;
    Triple *label = NewAppendedTriple();
    label->op = TO_LABEL;
    label->value = FunctionReturnLabel();
    label->SetReturnLabelCopy();
    if (FunctionReentrant) EmitFrameEntryExit(kFrameExit);
    Triple *exit = NewAppendedTriple();
    exit->op = TO_FEXIT;
    exit->rdata = BankAndInterrupt(h);
    exit->value = line;

    // Held triples and leaves must be written out before the counts and the end position are
    // taken.
    FlushHeldTriples();
    WriteLeaves();
    h.tripleCount = TripleCount;
    h.leafCount = LeafCount;
    const long end = std::ftell(IntermediateFile);
    std::fseek(IntermediateFile, HeaderPosition, SEEK_SET);
    WriteFunctionHeader();
    // Back to the end, so that the next output follows this function instead of overwriting its
    // triples.
    std::fseek(IntermediateFile, end, SEEK_SET);

    CloseTripleLists();
    ResetFunctionTriples();
    ArenaFree(POOL_FUNCTION);
    ++FunctionCounter;
    FunctionOpen = false;
    FunctionReentrant = false;
}

// Takes parameters in order, three at most, and stops at the first whose register cannot be taken;
// later ones are then not tried. A null list yields 0. Each accepted parameter gets a REGPARM
// triple, numbered from 1.
int GenIncomingRegParams(Symbol *first, bool reentrant) {
    HeldTriples held; // each REGPARM points at the one before it
    Triple *regparms[3];
    Symbol *params[3];
    ParamRegisterSets sets;
    int count = 0;
    // Only declared parameters arrive in registers: a variadic function's list ends in the area
    // of its variable arguments, which the caller fills in the parameter block.
    const int declared = first ? first->intOrArgs & kParamCountMask : 0;
    for (Symbol *p = first; p && count < 3 && count < declared; p = p->next) {
        const uint16_t reg = RegisterForParam(count, p->type);
        if (!sets.Take(reg)) break;
        p->Set(SF2_ARRIVES_IN_REGISTER);
        Triple *t = NewAppendedTriple();
        t->op = TO_REGPARM;
        t->flags = 0x20;
        t->column = ParamColumn(p->type);
        t->reg = static_cast<uint8_t>(reg);
        t->space = reentrant ? StackSpace : p->mspace;
        t->value = static_cast<uint16_t>(count + 1);
        // A fixed home: REGPARM is followed at once by a store to the parameter's own address. The
        // right operand links back, so the second REGPARM points at the first and the first at
        // nothing.
        if (!reentrant) {
            Triple *home = MakeSymbolLeaf(p, LC_SYMADDR, 0);
            t->left = home;
            t->right = count ? regparms[count - 1] : nullptr;
            Triple *store = NewAppendedTriple();
            store->op = TO_STORE;
            store->column = t->column;
            store->space = p->mspace;
            store->reg = t->reg;
            store->left = home;
            store->right = t;
        }
        regparms[count] = t;
        params[count] = p;
        ++count;
    }
    if (reentrant) {
        // Works from the last register parameter to the first, with one FRAME and one store for
        // each. An array counts as a 3-byte pointer. A 2-byte int gives the amount -2, which reads
        // as 0xFFFE in the unsigned value field.
        for (int i = count - 1; i >= 0; --i) {
            const TypeRec *type = params[i]->type;
            const int16_t size = static_cast<int16_t>(type ? (IsArrayType(type) ? 3 : type->size) : 0);
            Triple *frame = NewAppendedTriple();
            frame->op = TO_FRAME;
            frame->space = StackSpace;
            frame->SetFrameAmount(static_cast<int16_t>(-size));
            frame->value = static_cast<uint16_t>(-size);
            Triple *store = NewAppendedTriple();
            store->op = TO_STORE;
            store->column = regparms[i]->column;
            store->space = StackSpace;
            store->left = frame;
            store->right = regparms[i];
        }
    }
    return count;
}

ExprNode *NewTempNode(uint8_t op) {
    ExprNode *n = ArenaNew<ExprNode>(POOL_FUNCTION);
    n->op = op;
    return n;
}

// Copies operands only as far as the node's arity. The whole node is copied first, so any other
// pointer in it, such as the right one of a unary node, is still shared with the original.
ExprNode *CopyExprTree(const ExprNode *node) {
    if (!node) return nullptr;
    ExprNode *copy = NewTempNode(node->op);
    *copy = *node;
    const int arity = NodeArity(node);
    if (arity >= 1) copy->left = CopyExprTree(node->left);
    if (arity == 2) copy->right = CopyExprTree(node->right);
    return copy;
}

void *NewTempCell(size_t size) { return ArenaAllocAligned(size, alignof(void *), POOL_FUNCTION); }

// Notes the list's last symbol now, so the list must be complete: symbols linked on later would be
// cut off when the blocks are joined.
void RecordBlockSymbols(Symbol *list, uint8_t level) {
    if (!list) return;
    BlockCell *cell = static_cast<BlockCell *>(NewTempCell(sizeof(BlockCell)));
    cell->first = list;
    for (Symbol *s = list; s; s = s->next) {
        s->level = level;
        cell->last = s;
    }
    if (LastBlock)
        LastBlock->next = cell;
    else
        Blocks = cell;
    LastBlock = cell;
}

// Joins in place by linking each block's last symbol to the next block's first, so the separate
// block lists no longer exist afterwards. The chain is emptied, and a second call returns null.
Symbol *CollectFunctionLocals() {
    Symbol *head = nullptr, *tail = nullptr;
    for (BlockCell *c = Blocks; c; c = c->next) {
        if (tail)
            tail->next = c->first;
        else
            head = c->first;
        tail = c->last;
    }
    if (tail) tail->next = nullptr;
    Blocks = LastBlock = nullptr;
    WarnUnreferencedLocals(head);
    return head;
}

// Type definitions, enum constants, label references and tags are skipped without a warning.
void WarnUnreferencedLocals(Symbol *list) {
    for (Symbol *s = list; s; s = s->next) {
        if (s->Has(SU_REFERENCED)) continue;
        switch (s->sclass) {
        case SC_TYPEDEF:
        case SC_ECONST:
        case SC_LABELREF:
        case SC_TAG: continue;
        case SC_LABEL: WarnUnreferenced(s->declLine, s->name, "label"); break;
        default: WarnUnreferenced(s->declLine, s->name, IsParameter(s) ? "parameter" : "local variable"); break;
        }
    }
}

void CheckCondition(const ExprNode *condition) {
    if (!condition) return;
    if (IsStructOrUnion(condition->type)) {
        ReportError(178, "struct/union comparison illegal");
        return;
    }
    // The address of a static object or function, also written with '&', is never 0.
    const ExprNode *address = condition->op == EO_ADDROF ? condition->left : condition;
    // Also catches an assigned constant, as in 'if (x = 5)'. A bare constant, as in 'while (1)',
    // passes without a warning here. Nothing is warned once an error has been counted.
    if (ErrorCount == 0 && (address->op == EO_STATICADDR ||
                            (condition->op == EO_ASSIGN && condition->right && condition->right->op == EO_CONST)))
        ReportWarning(276, "constant in condition expression", 1);
}

void ReportErrorAtLine(int number, const char *text, uint16_t line) {
    const uint16_t saved = CurLine;
    CurLine = line;
    ReportError(number, text);
    CurLine = saved;
}

// Runs twice over a function's symbols. At the start it allocates statics, ties labels to the code
// segment and records the list as a block; at the end it places the autos and parameters of a
// non-reentrant function. Does nothing when no function is open.
void AssignLocalHomes(Symbol *list, bool atEnd, uint8_t level) {
    if (!FunctionOpen) return;
    for (Symbol *s = list; s; s = s->next) {
        switch (s->sclass) {
        case SC_STATIC:
            // A local that was made static and fits an overlayable segment is placed there, and
            // must not be allocated as a static too.
            if (s->Has(SK_MADE_STATIC) && CheckOverlayedLocal(s)) break;
            if (!atEnd) AllocateStaticLocal(s);
            break;
        case SC_AUTO:
        case SC_PARAM:
            if (FunctionReentrant || !atEnd) break;
            SetSymbolSegment(s, IsBitObject(s) ? LocalBitRef : LocalDataRef);
            // Comes after the default segment is set, so that a block's local in another memory
            // space can replace it. Parameters stay in the function's data segment.
            if (s->sclass == SC_AUTO && s->level > 0) CheckOverlayedLocal(s);
            break;
        case SC_LABEL:
            if (!atEnd) SetSymbolSegment(s, CodeSegmentRef);
            break;
        default: break;
        }
    }
    if (!atEnd) RecordBlockSymbols(list, level);
}

// Returns true if the local has its place in an overlayable segment, now or from an earlier call.
// False leaves the placing to the caller, as with optimize levels up to 1, locals with SA_AT and
// those in the model's own space.
bool CheckOverlayedLocal(Symbol *s) {
    if (Opt.optimizeLevel <= 1 || !FunctionOpen || !Func.function || s->Has(SA_AT)) return false;
    // Bit objects live in the function's bit segment whatever the model's data space.
    if (IsBitObject(s)) return false;
    const TypeRec *ft = Func.function->type;
    if (s->mspace == ModelDataSpace(ft ? ft->model & 7 : 0)) return false;
    // Keeps the second pass from placing the symbol, or giving warning 284, again.
    if (s->Has(SATTR_ALLOCATED)) return true; // placed when its block closed
    // Only the RAM spaces that the linker overlays have a local segment; a local in CODE is a
    // constant whose values the constant segment holds, and stays a static local there.
    if (!IsOverlayableSpace(s->mspace)) return false;
    PlaceInClassSegment(s, FunctionSegmentName(Func.function));
    s->Set(SATTR_ALLOCATED);
    if (FunctionReentrant) ReportNameWarning(284, s->name, "in overlayable space, function no longer reentrant", 1);
    return true;
}

void RenameLocalsForSrc(Symbol *list) {
    for (Symbol *s = list; s; s = s->next) {
        if (s->sclass != SC_STATIC && s->sclass != SC_AUTO && s->sclass != SC_PARAM) continue;
        char text[300];
        // With function counter 3 and running number 12, 'i' becomes 'i?312'. The running number
        // goes on from one function to the next.
        const int n = std::snprintf(text, sizeof text, "%s?%u%u", s->name ? s->name : "", unsigned{FunctionCounter},
                                    unsigned{RenamedLocals});
        ++RenamedLocals;
        // snprintf returns the length the full text would need, so the count is capped at what the
        // buffer really holds.
        const size_t length = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof text - 1);
        // The module pool is used because the names must outlive the function pool, which is freed
        // when the function ends.
        char *copy = static_cast<char *>(ArenaAlloc(length + 1, POOL_MODULE));
        std::memcpy(copy, text, length);
        copy[length] = 0;
        s->name = copy;
    }
}

// Also clears the header's flag word, which BeginFunctionTriples carries over from one function to
// the next.
void ResetFunctionEntry() {
    FunctionOpen = false;
    CurFuncHeader = FuncHeader{};
    FunctionCounter = 0;
    LocalDataRef = LocalBitRef = CodeSegmentRef = 0;
    ReturnLabel = 0;
    Blocks = LastBlock = nullptr;
    RenamedLocals = 0;
}
