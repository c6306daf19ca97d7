/*
 * Turns calls, intrinsics, structure copies and bit-field accesses of the expression tree into
 * triples. GenNamedCall chooses between an intrinsic, a callee with a fixed argument layout and an
 * ordinary call; GenIndirectCall handles calls through a pointer. Ordinary arguments go through
 * GenParams, which fills the callee's parameter area and registers, or GenReentrantParams, which
 * uses the reentrant stack; both answer a chain of REGPARM triples that the call takes as its
 * operand. Structures travel as generic pointers and are copied by a memcpy or memmove intrinsic.
 * Triples are appended as they are made, so the order of the generating calls matters.
 */
#include "triples/call_gen.h"
#include "target/calling_convention.h"

#include <cstdio>
#include <string_view>

#include "base/arena.h"
#include "base/diagnostics.h"
#include "expressions/call_checks.h"
#include "expressions/expr_nodes.h"
#include "expressions/type_columns.h"
#include "symbols/intrinsics.h"
#include "symbols/symbol_table.h"
#include "target/codegen_props.h"
#include "target/registers.h"
#include "triples/function_entry.h"
#include "triples/triple_gen.h"
#include "triples/triple_store.h"

namespace {

// A call that returns a structure has an address as its value, so its column is that of a generic
// pointer; ArgColumn does the same for a structure argument.
uint8_t ColumnOfCall(const ExprNode *call) { return call->vkind == TC_STRU ? uint8_t{TC_PTR} : call->vkind; }

uint8_t ArgColumn(const ExprNode *arg) { return arg->vkind == TC_STRU ? uint8_t{TC_PTR} : arg->vkind; }

bool IsEepromWriteName(const char *name) {
    return name && (std::string_view(name) == "__EewriteX_" || std::string_view(name) == "__EwriteX_");
}

// Flags of the call from its node (attribute) and from the callee's type.
void MarkCallAttributes(Triple *t, const ExprNode *call, const TypeRec *ft) {
    if (call->callConv & 1) t->flags2 |= kFlags2CallAttribute;
    if (ft && (ft->extraFlags & kTypeGdParms)) t->flags3 |= kFlags3DebugHook;
    if (ft && ft->base && (ft->base->qual & kQualVolatile)) t->flags |= 0x02;
}

// Corrects the frame after a call to a reentrant function whose type size has bit 15 set; the low
// 15 bits are subtracted from the total. With total 6 and size 0x8002 the amount is 4. The callers
// want only the emitted adjustment and ignore the answer.
Triple *CallerFrameAdjust(const TypeRec *ft, uint8_t space, int total) {
    if (!ft || !(ft->protoFlags & 0x80) || !(ft->size & 0x8000)) return nullptr;
    EmitFrameAdjust(space, static_cast<int16_t>(total - (ft->size & 0x7FFF)));
    return nullptr;
}

// `n` counts from 0. A list that is too short gives nullptr, so an optional argument must be
// tested before use.
const ExprNode *NthArgument(const ExprNode *args, int n) {
    while (args && n-- > 0) args = args->right;
    return args;
}

// PARMn of an intrinsic: the value walked at raised depth in a column.
Triple *Parm(uint8_t n, Triple *value, Triple *previous, uint8_t column, uint16_t code) {
    Triple *t = AppendOp(static_cast<uint8_t>(TO_PARM1 + n - 1), column, value, previous);
    t->value = code;
    return t;
}

Triple *CopyFromTo(Triple *src, Triple *dst, uint16_t size, uint16_t routine = INTR_MEMCPY);
Triple *CopyAddress(Triple *address, uint8_t space);
Triple *CopyStructInto(Triple *destination, ExprNode *source, uint16_t size, uint16_t routine = INTR_MEMCPY);

bool IsSfrReference(const ExprNode *v) { return v->op == EO_VALUE && v->left && v->left->op == EO_ABSADDR; }

// An accepted intrinsic other than INTR_NOP becomes a chain of PARM triples, and the last one made
// is the left operand of the INTRINSIC. Rejected arguments are reported and give nullptr before a
// triple is made for them.
Triple *GenIntrinsic(ExprNode *call, Symbol *callee, int id) {
    const ExprNode *args = call->right;
    const ExprNode *a1 = NthArgument(args, 0), *a2 = NthArgument(args, 1), *a3 = NthArgument(args, 2);
    const uint16_t code = static_cast<uint16_t>(id);
    uint8_t column = ColumnOfCall(call);
    Triple *last = nullptr;
    RaisedDepth depth;
    auto walk = [](const ExprNode *arg, uint8_t flags) { return GenExpr(arg->left, flags); };
    switch (id) {
    case INTR_MEMCPY:
    case INTR_MEMMOVE:
    case INTR_MEMCMP:
    case INTR_MEMSET:
    case INTR_MEMCHR:
    case INTR_COPY_I2X:
    case INTR_COPY_S2X:
    case INTR_COPY_X2I:
    case INTR_COPY_X2S:
    case INTR_COPY_I2S:
    case INTR_COPY_S2I: {
        if ((id == INTR_MEMCPY || id == INTR_MEMMOVE || id == INTR_MEMCMP) && a3 && a3->vkind != TC_INT &&
            a3->vkind != TC_UINT) {
            IntrinsicError(WrittenName(callee));
            return nullptr;
        }
        if ((id == INTR_COPY_X2S && a1 && !IsSfrReference(a1->left)) ||
            (id == INTR_COPY_S2I && a2 && !IsSfrReference(a2->left))) {
            char text[64];
            std::snprintf(text, sizeof text, "parameter %d: %s", id == INTR_COPY_X2S ? 1 : 2, "not a sfr reference");
            ReportError(282, text);
            return nullptr;
        }
        uint8_t c1 = ArgColumn(a1), c2 = ArgColumn(a2), c3 = a3 ? ArgColumn(a3) : uint8_t{TC_VOID};
        if (id == INTR_MEMCPY || id == INTR_MEMMOVE || id == INTR_MEMCMP) c1 = c2 = TC_PTR;
        if ((id == INTR_MEMSET || id == INTR_MEMCHR) && c2 != TC_CHAR && c2 != TC_UCHAR) c2 = TC_CHAR;
        if (id == INTR_COPY_I2X || id == INTR_COPY_S2X) c1 = TC_OFFS2, c2 = TC_OFFS1;
        if (id == INTR_COPY_X2I || id == INTR_COPY_X2S) c1 = TC_OFFS1, c2 = TC_OFFS2;
        if (id == INTR_COPY_I2S || id == INTR_COPY_S2I) c1 = c2 = TC_OFFS1;
        if (id == INTR_COPY_X2S && a3 && a3->left->op == EO_CONST && a3->vkind == TC_UINT) c3 = TC_UCHAR;
        if (id == INTR_MEMCMP) column = TC_CHAR;
        // Within this case the ids from INTR_COPY_I2X upward are the copy intrinsics, which give
        // no value; the test relies on that order of the ids.
        if (id >= INTR_COPY_I2X) column = TC_VOID;
        // The arguments are evaluated last to first, while the PARM chain is built first to last.
        Triple *v3 = walk(a3, 0), *v2 = walk(a2, 0), *v1 = walk(a1, 0);
        Triple *p1 = Parm(1, v1, nullptr, c1, code);
        Triple *p2 = Parm(2, v2, p1, c2, code);
        last = Parm(3, v3, p2, c3, code);
        break;
    }
    case INTR_CROL:
    case INTR_IROL:
    case INTR_LROL:
    case INTR_CROR:
    case INTR_IROR:
    case INTR_LROR: {
        Triple *value = walk(a1, 0);
        // A constant count is used directly as a leaf. The chain here starts with PARM2, so that
        // PARM1, the value to rotate, is made last and heads it.
        Triple *count = a2->left->op == EO_CONST ? LeafOf(a2->left) : walk(a2, 0);
        Triple *p2 = Parm(2, count, nullptr, ArgColumn(a2), code);
        last = Parm(1, value, p2, ArgColumn(a1), code);
        break;
    }
    case INTR_NOP: break;
    case INTR_TESTBIT: last = Parm(1, LeafOf(a1->left->left), nullptr, TC_BIT, code); break;
    case INTR_STRCMP:
    case INTR_STRCPY: {
        Triple *v2 = walk(a2, 0), *v1 = walk(a1, 0);
        Triple *p1 = Parm(1, v1, nullptr, ArgColumn(a1), code);
        last = Parm(2, v2, p1, ArgColumn(a2), code);
        break;
    }
    case INTR_CHKFLOAT: last = Parm(1, walk(a1, 0), nullptr, TC_FLOAT, code); break;
    case INTR_SLEEPX:
        column = TC_VOID;
        last = Parm(1, walk(a1, kPropConstLeaf), nullptr, TC_UCHAR, code);
        break;
    case INTR_PUSH:
    case INTR_POP:
        column = TC_UCHAR;
        last = Parm(1, LeafOf(a1->left->left), nullptr, TC_UCHAR, code);
        break;
    default: ReportInternalError("INTRINSIC - BAD ID"); return nullptr;
    }
    Triple *t = AppendOp(TO_INTRINSIC, column, last, nullptr);
    t->value = code;
    const TypeRec *ft = callee->type;
    if (ft && ft->base && (ft->base->qual & kQualVolatile)) t->flags |= 0x02;
    if (id != INTR_NOP && id != INTR_TESTBIT && id != INTR_PUSH && id != INTR_POP && ft &&
        (ft->extraFlags & kTypeGdParms))
        t->flags3 |= kFlags3DebugHook;
    const bool fromNode = id == INTR_MEMCPY || id == INTR_MEMMOVE || id == INTR_MEMCMP || id == INTR_MEMSET ||
                          id == INTR_MEMCHR || id == INTR_STRCMP || id == INTR_STRCPY || id == INTR_SLEEPX ||
                          (id >= INTR_COPY_I2X && id <= INTR_COPY_S2I);
    if (fromNode && (call->callConv & 1)) t->flags2 |= kFlags2CallAttribute;
    return t;
}

// The arguments go through PARM triples instead of the parameter area. Layouts 1 and 3 take two
// arguments, the others three. The same code, 23 plus the layout, marks each PARM and the CALL:
// layout 2 gives 25.
Triple *GenAsmParmsCall(ExprNode *call, Symbol *callee) {
    const uint8_t layout = callee->callKind;
    const ExprNode *args = call->right;
    const ExprNode *a1 = NthArgument(args, 0), *a2 = NthArgument(args, 1), *a3 = NthArgument(args, 2);
    RaisedDepth depth;
    const uint16_t code = static_cast<uint16_t>(23 + layout);
    Triple *head;
    if (layout == 1 || layout == 3) {
        Triple *v1 = GenExpr(a1->left, 0), *v2 = GenExpr(a2->left, 0);
        Triple *p1 = Parm(1, v1, nullptr, ArgColumn(a1), code);
        head = Parm(2, v2, p1, ArgColumn(a2), code);
    } else {
        Triple *v3 = GenExpr(a3->left, 0), *v1 = GenExpr(a1->left, 0), *v2 = GenExpr(a2->left, 0);
        // The first two arguments change places in these layouts: PARM1 carries the second and
        // PARM2 the first. The evaluation order is third, first, second.
        Triple *p1 = Parm(1, v2, nullptr, ArgColumn(a2), code);
        Triple *p2 = Parm(2, v1, p1, ArgColumn(a1), code);
        head = Parm(3, v3, p2, ArgColumn(a3), code);
    }
    Triple *t = AppendOp(TO_CALL, ColumnOfCall(call), MakeSymbolLeaf(callee, LC_SYMADDR, 0), head);
    t->value = code;
    return t;
}

// The address of a copy of a structure argument (`position` from 1) that a call keeps in its
// caller's data until its later arguments' calls are made.
ExprNode *KeptCopyAddress(ExpressionObjects &objects, TypeRec *type, int position) {
    // A '?' cannot occur in a standard C identifier, so the name cannot clash with one from the
    // source; the position keeps the copies of one call apart.
    char name[16];
    std::snprintf(name, sizeof name, "?arg%d", position);
    Symbol *sym = objects.Declare(type, name);
    ExprNode *address = NewTempNode(EO_AUTOADDR);
    address->sym = sym;
    address->type = NewTempType(TK_PTR, 3, type);
    address->vkind = TC_PTR;
    address->vspace = sym->mspace;
    return address;
}

} // namespace

// The callee's memory model decides where its parameter area lies, so the caller stores there
// whatever its own model is. An SC_ALIEN callee has its area in DATA regardless of model.
uint8_t ParamAreaSpace(const Symbol *callee) {
    if (callee->sclass == SC_ALIEN) return MS_DATA;
    const uint8_t model = callee->type ? callee->type->model & 7 : 0;
    return model == 1 ? MS_PDATA : model == 2 ? MS_XDATA : MS_DATA;
}

// First chooses registers and finds the arguments that contain calls, then generates the values
// with those arguments first, then appends the register transfers. Answers the transfer of the
// first register argument, or nullptr when none is in a register or there are too many arguments.
Triple *GenParams(ExprNode *args, Symbol *callee) {
    struct Arg {
        ExprNode *node;
        uint16_t reg;
        bool early;
        int regIndex;
    } list[kMaxCallArguments];
    int n = 0;
    for (ExprNode *a = args; a; a = a->right) {
        if (n == kMaxCallArguments) {
            ReportNameError(208, callee->name, "too many parameters");
            return nullptr;
        }
        list[n++] = Arg{a, 0, false, -1};
    }
    const TypeRec *ft = callee->type;
    const bool eeprom = IsEepromWriteName(callee->name);
    const int eepromKind = FindEepromWriteIntrinsic(callee); // its own register rule
    bool registers = ft && (ft->protoFlags & 0x40);
    const int regCount = ft ? ft->protoFlags & 0x1F : 0;
    ParamRegisterSets sets;
    int regArgs = 0;
    for (int i = 0; i < n; ++i) {
        Arg &a = list[i];
        // These flags are shared state that ExprCost sets as it walks, so they are cleared for
        // each argument; the cost it answers is not needed here.
        CostSawCall = CostSawRuntimeMulDiv = false;
        ExprCost(a.node->left, false);
        if (eeprom) CostSawCall = false;
        // Registers are handed out from left to right, and the first argument that gets none ends
        // it for the rest, so the register arguments are a prefix of the list. If the second of
        // three fails, the second and third go to the parameter area.
        if (registers && regArgs < regCount && i <= 2) {
            const uint16_t reg =
                eepromKind ? CheckEepromWriteArg(i, a.node->type, eepromKind) : RegisterForParam(i, a.node->type);
            if (!sets.Take(reg)) {
                registers = false;
            } else {
                a.reg = reg;
                a.regIndex = regArgs++;
            }
        } else {
            registers = false;
        }
        a.early = CostSawCall || (registers && CostSawRuntimeMulDiv);
    }
    // The arguments that contain a call go first, so that no call overwrites an argument already
    // in the callee's parameter area: the linker may overlay the data of every function this
    // function calls with that area. A structure among them is copied at once (its source may be
    // the data of the function that returned it, which the next call may overwrite), so the
    // structures come after the other early arguments, whose values wait for the last one. The
    // last early argument's structure goes straight into the area; an earlier one into a copy in
    // the caller's own data, which no function it calls overlays, and from there into the area
    // once every call is made.
    int order[kMaxCallArguments], k = 0;
    // Example: a structure from a call, an int from a call and a plain variable, as arguments 0, 1
    // and 2, give the order 1, 0, 2, and lastEarly is 0.
    for (const bool structures : {false, true})
        for (int i = 0; i < n; ++i)
            if (list[i].early && (list[i].node->vkind == TC_STRU) == structures) order[k++] = i;
    const int lastEarly = k > 0 ? order[k - 1] : -1;
    // With `early` cleared, the last early argument takes the direct path of the plain ones below;
    // lastEarly still marks it and keeps it from entering the order twice.
    if (lastEarly >= 0) list[lastEarly].early = false;
    for (int i = 0; i < n; ++i)
        if (!(list[i].early || i == lastEarly)) order[k++] = i;

    Triple *heldStores[kMaxCallArguments];
    // Indexed by argument position and filled only for register arguments, so an entry may be read
    // only where list[i].reg is set; heldStores is a stack instead.
    Triple *heldRegs[kMaxCallArguments];
    int storeCount = 0, regHeld = 0;
    struct KeptCopy {
        Triple *slot;
        ExprNode *copy;
        uint16_t size;
    } kept[kMaxCallArguments];
    int keptCount = 0;
    ExpressionObjects copies;
    const uint8_t areaSpace = ParamAreaSpace(callee);
    for (int j = 0; j < n; ++j) {
        Arg &a = list[order[j]];
        ExprNode *value = a.node->left;
        const uint8_t column = ArgColumn(a.node);
        const bool bit = a.node->vkind == TC_BIT;
        Triple *transfer;
        if (a.reg) {
            Triple *v = GenExpr(value, CodegenProps(TO_STORE, bit ? uint8_t{TC_BIT} : column));
            // MakeOp builds the transfer without appending it: the value is computed now, but its
            // register is loaded only after the other arguments are evaluated, so that their code
            // cannot overwrite it.
            transfer = MakeOp(TO_REGPARM, column, v, nullptr);
            transfer->value = static_cast<uint16_t>(1 + a.regIndex);
            transfer->reg = static_cast<uint8_t>(a.reg);
            transfer->flags = 0x10;
            if (eeprom) transfer->flags2 |= kFlags2EepromParam;
            heldRegs[order[j]] = transfer;
            ++regHeld;
            // This skips the flush at the end of the loop, which relies on register arguments
            // being a prefix and on structures getting no register: when a register argument is
            // the last early one, no store or copy is waiting.
            continue;
        }
        Triple leaf = LeafTemplateOf(LC_PARAMSLOT);
        leaf.sym = callee;
        leaf.lref = callee;
        leaf.column = bit ? uint8_t{TC_BIT} : uint8_t{TC_UCHAR};
        leaf.space = areaSpace;
        leaf.rdata = a.node->aux;
        leaf.value = a.node->aux;
        Triple *slot = FindOrAddLeaf(leaf);
        if (a.node->vkind == TC_STRU) {
            const uint16_t size = a.node->type ? a.node->type->size : 0;
            if (a.early) {
                ExprNode *copy = KeptCopyAddress(copies, a.node->type, 1 + order[j]);
                GenStructCopy(copy, value, size);
                kept[keptCount++] = KeptCopy{slot, copy, size};
            } else {
                // A structure that a call gives lies in the data of the function that returned
                // it, which the linker may place over the parameter area: copied as by memmove.
                CopyStructInto(slot, value, size, order[j] == lastEarly ? INTR_MEMMOVE : INTR_MEMCPY);
            }
        } else {
            Triple *v = GenExpr(value, CodegenProps(TO_STORE, bit ? uint8_t{TC_BIT} : column));
            transfer = MakeOp(bit ? TO_WRBIT : TO_STORE, column, slot, v);
            transfer->space = areaSpace;
            // Plain arguments follow lastEarly in the order, so no argument marked early is left
            // to evaluate and their stores can be appended at once.
            if (!(a.early || order[j] == lastEarly)) {
                AppendTriple(transfer);
                continue;
            }
            // Held until the last early argument is done, then appended last argument first.
            heldStores[storeCount++] = transfer;
        }
        if (order[j] != lastEarly) continue;
        // The last early argument has been evaluated by now, so the kept copies and held stores
        // can go into the parameter area. Without an early argument nothing was held and this
        // point is not reached.
        for (int i = 0; i < keptCount; ++i) CopyStructInto(kept[i].slot, kept[i].copy, kept[i].size);
        while (storeCount > 0) AppendTriple(heldStores[--storeCount]);
    }
    // Register transfers last, last argument first, each linked to the one appended before it.
    Triple *head = nullptr;
    // With three register arguments the transfers are appended as 3, 2, 1 and linked 1 to 2 to 3,
    // so `head` ends at argument 1.
    for (int i = n - 1; i >= 0 && regHeld > 0; --i) {
        if (!list[i].reg) continue;
        heldRegs[i]->right = head;
        AppendTriple(heldRegs[i]);
        head = heldRegs[i];
    }
    return head;
}

// Places the arguments on the reentrant stack from last to first and answers the REGPARM of the
// first. totalSize gets the bytes of all arguments, including those in registers; with too many
// arguments it stays as the caller set it.
Triple *GenReentrantParams(ExprNode *args, uint8_t stackSpace, int registerCount, int &totalSize) {
    ExprNode *list[kMaxCallArguments];
    int n = 0;
    for (ExprNode *a = args; a; a = a->right) {
        if (n == kMaxCallArguments) {
            ReportNameError(208, "reentrant function", "too many parameters");
            return nullptr;
        }
        list[n++] = a;
    }
    uint16_t reg[kMaxCallArguments] = {};
    ParamRegisterSets sets;
    bool registers = true;
    totalSize = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t c = ArgColumn(list[i]);
        if (registers && i < registerCount) {
            const uint16_t r = RegisterForParam(i, list[i]->type);
            if (!sets.Take(r))
                registers = false;
            else
                reg[i] = r;
        } else {
            registers = false;
        }
        // Bytes per column. It must agree with the table in the second loop: this one feeds the
        // total for the adjustment after the call, that one the room made for each argument.
        static const uint8_t sizes[TC_COUNT] = {0, 1, 1, 1, 2, 2, 4, 4, 4, 3, 2, 0, 1, 2};
        if (list[i]->vkind == TC_STRU) {
            totalSize += list[i]->type ? list[i]->type->size : 0;
            registers = false;
        } else {
            totalSize += sizes[c];
        }
    }
    Triple *next = nullptr;
    for (int i = n - 1; i >= 0; --i) {
        ExprNode *a = list[i];
        const uint8_t c = ArgColumn(a);
        Triple *value;
        uint16_t size = a->vkind == TC_STRU && a->type ? a->type->size : 0;
        if (a->vkind == TC_STRU) {
            // Room is made before the source is evaluated, by a negative amount: a 6-byte
            // structure gives -6. The copy then goes to the frame base.
            Triple *frame = AppendOp(TO_FRAME, TC_VOID, nullptr, nullptr);
            frame->space = stackSpace;
            frame->SetFrameAmount(static_cast<int16_t>(-static_cast<int>(size)));
            frame->flags4 |= kFlags4StructFrame;
            value = CopyStructInto(FrameBaseLeaf(stackSpace), a->left, size);
        } else if (!reg[i]) {
            static const uint8_t sizes[TC_COUNT] = {0, 1, 1, 1, 2, 2, 4, 4, 4, 3, 2, 0, 1, 2};
            // Unlike a structure, a scalar is evaluated before its room is made; the FRAME triple
            // is then the address that the STORE writes through.
            Triple *v = GenExpr(a->left, CodegenProps(TO_STORE, c));
            Triple *frame = AppendOp(TO_FRAME, TC_VOID, nullptr, nullptr);
            frame->space = stackSpace;
            frame->SetFrameAmount(static_cast<int16_t>(-static_cast<int>(sizes[c])));
            value = AppendOp(TO_STORE, c, frame, v);
            value->space = stackSpace;
        } else {
            value = GenExpr(a->left, CodegenProps(TO_REGPARM, c));
            // An object's address made by a VALUE is a generic pointer whatever the argument's
            // column; a one- or two-byte pointer parameter receives it converted to its column
            // (else the register would get the memory-type byte).
            if ((c == TC_OFFS1 || c == TC_OFFS2) && value->kind == kTripleKindOp && value->column == TC_PTR)
                value = ConvertColumn(value, TC_PTR, c, a->vspace);
        }
        // An argument on the stack gets a REGPARM too, with reg 0 and flags 0x30 instead of 0x10,
        // so the chain covers the whole argument list.
        Triple *rp = AppendOp(TO_REGPARM, c, value, next);
        rp->value = static_cast<uint16_t>(i + 1);
        rp->reg = static_cast<uint8_t>(reg[i]);
        rp->space = stackSpace;
        rp->flags = reg[i] ? 0x10 : 0x30;
        rp->size = size;
        next = rp;
    }
    return next;
}

Triple *GenNamedCall(ExprNode *call) {
    ExprNode *target = call->left;
    Symbol *callee = target ? target->sym : nullptr;
    if (!callee) return nullptr;
    const int id = IntrinsicIdOf(callee);
    if (id >= 0) return GenIntrinsic(call, callee, id);
    if (callee->callKind >= 1 && callee->callKind <= 5) return GenAsmParmsCall(call, callee);
    const TypeRec *ft = callee->type;
    const bool reentrant = ft && (ft->protoFlags & 0x80);
    const uint8_t stackSpace = ReentrantStackSpace(ft ? ft->model & 7 : 0);
    Triple *params;
    int total = 0;
    {
        RaisedDepth depth;
        params = reentrant ? GenReentrantParams(call->right, stackSpace, ft->protoFlags & 0x1F, total)
                           : GenParams(call->right, callee);
    }
    Triple *t = AppendOp(TO_CALL, ColumnOfCall(call), MakeSymbolLeaf(callee, LC_SYMADDR, 0), params);
    // For an alien function returning a char, the CALL's space field carries the kind of the
    // return type, signed or unsigned, instead of a memory space.
    if (callee->sclass == SC_ALIEN && ft && ft->base && (ft->base->kind == TK_CHAR || ft->base->kind == TK_UCHAR))
        t->space = ft->base->kind;
    MarkCallAttributes(t, call, ft);
    if (reentrant) CallerFrameAdjust(ft, stackSpace, total);
    return t;
}

Triple *GenIndirectCall(ExprNode *call) {
    ExprNode *designator = call->left;
    const TypeRec *ft = designator->type;
    const bool reentrant = ft && (ft->protoFlags & 0x80);
    const uint8_t stackSpace = ReentrantStackSpace(ft ? ft->model & 7 : 0);
    Triple *params;
    int total = 0;
    {
        RaisedDepth depth;
        if (reentrant) {
            params = GenReentrantParams(call->right, stackSpace, ft->protoFlags & 0x1F, total);
        } else {
            // Static because the slot leaves made by GenParams keep a pointer to it after this
            // method returns. It is refilled for each indirect call; GenParams reads its fields
            // before it generates an argument, so a nested indirect call in an argument does not
            // change the outer call's choices.
            static Symbol placeholder;
            placeholder = Symbol{};
            placeholder.name = "_Mercury_";
            placeholder.sclass = SC_EXTERN;
            placeholder.type = const_cast<TypeRec *>(ft);
            params = GenParams(call->right, &placeholder);
        }
    }
    ExprNode *pointer = designator->op == EO_UPLUS ? designator->left : designator;
    Triple *target;
    {
        RaisedDepth depth;
        target = GenExpr(pointer, CodegenProps(TO_ICALL, pointer->vkind));
    }
    // A pointer that comes out as a constant or a symbol's address needs no indirect call, so a
    // plain CALL takes that leaf as its target.
    const bool direct = target->kind == kTripleKindLeaf && (target->op == LC_CONST || target->op == LC_SYMADDR);
    Triple *t = AppendOp(direct ? TO_CALL : TO_ICALL, ColumnOfCall(call), target, params);
    MarkCallAttributes(t, call, ft);
    if (reentrant && (ft->protoFlags & 0x1F)) t->value = 1;
    if (reentrant) CallerFrameAdjust(ft, stackSpace, total);
    return t;
}

Triple *GenStructCopy(ExprNode *destination, ExprNode *source, uint16_t size) {
    RaisedDepth depth;
    Triple *src = CopyAddress(GenExpr(source, 0), source->vspace);
    return CopyFromTo(src, CopyAddress(GenExpr(destination, 0), destination->vspace), size);
}

namespace {

// An address that a copy reads or writes, as the generic pointer the copy routine takes: a one-
// or two-byte pointer (an object reached through a pointer of its space) is converted; a parameter
// slot or the frame base of a reentrant stack is addressed in its space.
Triple *CopyAddress(Triple *address, uint8_t space) {
    if (address->kind == kTripleKindLeaf) {
        if (address->op == LC_FRAME) {
            Triple *t = AppendOp(TO_FRAMEADDR, TC_PTR, address, nullptr);
            t->space = address->space;
            return t;
        }
        // Works on a copy because leaves are shared through FindOrAddLeaf; changing the column in
        // place would change it for the leaf's other users.
        Triple slot = *address;
        slot.column = TC_PTR;
        Triple *v = AppendOp(TO_VALUE, TC_PTR, FindOrAddLeaf(slot), nullptr);
        v->space = address->space & 0x0F;
        return v;
    }
    const uint8_t from = address->column;
    if (from != TC_OFFS1 && from != TC_OFFS2 && from != TC_OFFS) return address;
    Triple *t = AppendOp(TO_CONV, TC_PTR, address, nullptr);
    t->rdata = static_cast<uint32_t>(from << 8 | TC_PTR);
    t->space = space;
    return t;
}

// The copy INTRINSIC (memcpy's, or memmove's for blocks that may overlap) from an evaluated
// source to a destination address.
Triple *CopyFromTo(Triple *src, Triple *dst, uint16_t size, uint16_t routine) {
    Triple leaf = LeafTemplateOf(LC_CONST);
    leaf.column = TC_UINT;
    leaf.SetConstBits(size);
    Triple *len = FindOrAddLeaf(leaf);
    Triple *p1 = Parm(1, dst, nullptr, TC_PTR, routine);
    Triple *p2 = Parm(2, src, p1, TC_PTR, routine);
    Triple *p3 = Parm(3, len, p2, TC_UINT, routine);
    Triple *t = AppendOp(TO_INTRINSIC, TC_PTR, p3, nullptr);
    t->value = routine;
    return t;
}

Triple *CopyStructInto(Triple *destination, ExprNode *source, uint16_t size, uint16_t routine) {
    RaisedDepth depth;
    Triple *src = CopyAddress(GenExpr(source, 0), source->vspace);
    return CopyFromTo(src, CopyAddress(destination, destination->space), size, routine);
}

} // namespace

namespace {

// The width is in the low 5 bits of the code and the position in the 7 bits above: 0x00A3 is 3
// bits wide at bit 5, with mask 7.
uint32_t FieldMask(uint16_t code) {
    const uint32_t width = code & 0x1F;
    return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
}
uint32_t FieldPosition(uint16_t code) { return (code >> 5) & 0x7F; }

Triple *ConstOf(uint8_t column, uint32_t value) {
    Triple leaf = LeafTemplateOf(LC_CONST);
    leaf.column = column;
    // Only the long columns keep 32 bits: ~(7 << 5) is 0xFFFFFF1F and becomes 0xFF1F for the
    // others.
    leaf.SetConstBits(column == TC_LONG || column == TC_ULONG ? value : (value & 0xFFFF));
    return FindOrAddLeaf(leaf);
}

// The containing word of a bit-field, as a value node of the field's container column.
ExprNode WordOf(ExprNode *field) {
    ExprNode word = *field;
    word.op = EO_VALUE;
    return word;
}

} // namespace

// With 3 bits at bit 5, the word 0xB6 gives 0xB6 >> 5 = 5, and 5 & 7 = 5. Nothing extends a sign,
// so a field with all three bits set reads as 7.
Triple *GenBitFieldRead(ExprNode *field) {
    const uint8_t column = field->vkind;
    ExprNode word = WordOf(field);
    Triple *t = GenLoadStore(&word, nullptr);
    const uint32_t p = FieldPosition(field->code);
    if (p > 0) t = AppendOp(TO_SHR, column, t, ConstOf(TC_UCHAR, p));
    return AppendOp(TO_AND, column, t, ConstOf(column, FieldMask(field->code)));
}

Triple *GenBitFieldStore(ExprNode *assignment) {
    ExprNode *field = assignment->left;
    const uint8_t column = field->vkind;
    const uint32_t mask = FieldMask(field->code), p = FieldPosition(field->code);
    RaisedDepth depth;
    ExprNode word = WordOf(field);
    Triple *newBits;
    Triple *result;
    bool whole = false;
    uint32_t constantBits = 0;
    const bool constant = assignment->right->op == EO_CONST;
    if (constant) {
        // A constant's bits are placed here without triples: with mask 7 at bit 5, 9 becomes 1 and
        // then 0x20, while 7 becomes 0xE0 and sets `whole`.
        constantBits = (assignment->right->value & mask) << p;
        whole = (assignment->right->value & mask) == mask;
        newBits = ConstOf(column, constantBits);
        result = newBits;
    } else {
        // The right side is evaluated before the word is read, so a store it makes to another
        // field of the same word is not undone by the write back.
        Triple *v = GenExpr(assignment->right, 0);
        result = AppendOp(TO_AND, column, v, ConstOf(column, mask));
        newBits = p > 0 ? AppendOp(TO_SHL, column, result, ConstOf(TC_UCHAR, p)) : result;
    }
    Triple *address;
    // The read and the write back share `once`, so that the address is worked out a single time,
    // even if its expression has a side effect such as p++.
    Triple **once = AddressMadeOnce(&word, &address);
    Triple *old = GenLoadStore(&word, nullptr, once);
    // Clearing is left out when all bits of the field become 1, since the OR sets them anyway. For
    // a zero constant the OR is left out, since the cleared bits already hold the value.
    Triple *cleared = whole ? old : AppendOp(TO_AND, column, old, ConstOf(column, ~(mask << p)));
    Triple *merged = constant && constantBits == 0 ? cleared : AppendOp(TO_OR, column, cleared, newBits);
    Triple *store = GenLoadStore(&word, merged, once);
    return constant && constantBits == 0 ? store : result;
}

namespace {

// The field's old value from its word, the operator with the amount, and the new value merged
// back into the word; answers the new field value, or the old one for a postfix form.
Triple *UpdateBitField(ExprNode *field, uint8_t op, ExprNode *amount, bool postfix) {
    const uint8_t column = field->vkind;
    const uint32_t mask = FieldMask(field->code), p = FieldPosition(field->code);
    RaisedDepth depth;
    Triple *value = GenExpr(amount, CodegenProps(op, column) & static_cast<uint8_t>(~kPropDataLeaf));
    ExprNode word = WordOf(field);
    Triple *address;
    Triple **once = AddressMadeOnce(&word, &address);
    Triple *oldWord = GenLoadStore(&word, nullptr, once);
    Triple *shifted = p > 0 ? AppendOp(TO_SHR, column, oldWord, ConstOf(TC_UCHAR, p)) : oldWord;
    Triple *oldValue = AppendOp(TO_AND, column, shifted, ConstOf(column, mask));
    Triple *result = AppendOp(op, column, oldValue, value);
    // The mask wraps the result to the field's width and keeps a carry out of the bits above. With
    // 3 bits at bit 5 and the word 0xE1, an increment takes 7 to 8, masked to 0, and the word
    // becomes 0x01; the postfix form answers 7, the prefix form 0.
    Triple *newValue = AppendOp(TO_AND, column, result, ConstOf(column, mask));
    Triple *newBits = p > 0 ? AppendOp(TO_SHL, column, newValue, ConstOf(TC_UCHAR, p)) : newValue;
    // Starts from the word as loaded, not the shifted one, so the neighbouring fields are written
    // back unchanged.
    Triple *cleared = AppendOp(TO_AND, column, oldWord, ConstOf(column, ~(mask << p)));
    GenLoadStore(&word, AppendOp(TO_OR, column, cleared, newBits), once);
    return postfix ? oldValue : newValue;
}

} // namespace

Triple *GenBitFieldUpdate(ExprNode *node, uint8_t op) { return UpdateBitField(node->left, op, node->right, false); }

// The four forms differ only in direction and in which value they answer; the step comes from the
// node's right operand.
Triple *GenBitFieldIncrement(ExprNode *node) {
    const bool down = node->op == EO_POSTDEC || node->op == EO_PREDEC;
    const bool postfix = node->op == EO_POSTINC || node->op == EO_POSTDEC;
    return UpdateBitField(node->left, down ? TO_SUB : TO_ADD, node->right, postfix);
}
