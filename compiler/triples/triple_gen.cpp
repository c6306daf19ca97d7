#include "triples/triple_gen.h"
#include "symbols/types.h"
#include "triples/call_gen.h"

#include <utility>

#include "base/diagnostics.h"
#include "expressions/expr_nodes.h"
#include "expressions/type_columns.h"
#include "module/segments.h"
#include "symbols/open_function.h"
#include "target/codegen_props.h"
#include "target/core.h"
#include "triples/triple_store.h"

uint8_t CharReturnMarker = 0;
bool CostSawCall = false;
bool CostSawRuntimeMulDiv = false;

namespace {

bool Volatile(const ExprNode *n) { return (n->qual & kQualVolatile) != 0; }

uint8_t BinaryTripleOp(uint8_t exprOp) {
    switch (exprOp) {
    case EO_AND:
    case EO_ANDASN: return TO_AND;
    case EO_OR:
    case EO_ORASN: return TO_OR;
    case EO_XOR:
    case EO_XORASN: return TO_XOR;
    case EO_SHL:
    case EO_SHLASN: return TO_SHL;
    case EO_SHR:
    case EO_SHRASN: return TO_SHR;
    case EO_ADD:
    case EO_ADDASN: return TO_ADD;
    case EO_SUB:
    case EO_SUBASN: return TO_SUB;
    case EO_MOD:
    case EO_MODASN: return TO_MOD;
    case EO_DIV:
    case EO_DIVASN: return TO_DIV;
    case EO_MUL:
    case EO_MULASN: return TO_MUL;
    default: ReportInternalError("TRIPLE-GEN - BINARY OPERATOR"); return TO_MUL;
    }
}

// The jump of a relation (EO_EQ .. EO_LT); any other operator is an internal error.
uint8_t RelationJump(uint8_t rel, const uint8_t (&jumps)[6]) {
    if (!IsRelationOp(rel)) {
        ReportInternalError("TRIPLE-GEN - RELATION");
        return jumps[0];
    }
    return jumps[rel - EO_EQ];
}

uint8_t JumpWhenTrue(uint8_t rel) {
    static const uint8_t jumps[] = {TO_JEQ, TO_JNE, TO_JLE, TO_JGE, TO_JGT, TO_JLT};
    return RelationJump(rel, jumps);
}
uint8_t JumpWhenFalse(uint8_t rel) {
    static const uint8_t jumps[] = {TO_JNE, TO_JEQ, TO_JGT, TO_JLT, TO_JLE, TO_JGE};
    return RelationJump(rel, jumps);
}

// x -= c is done as x += -c, negated in the width of the constant's column.
void NegateConstantInColumn(ExprNode *c) {
    const uint32_t v = c->value;
    if (c->vkind == TC_LONG || c->vkind == TC_ULONG)
        c->value = 0u - v;
    else
        c->value = (0u - v) & 0xFFFFu;
}

bool IsOffsetColumn(uint8_t c) { return c == TC_PTR || c == TC_OFFS || c == TC_OFFS1 || c == TC_OFFS2; }
bool IsOffsetOnly(uint8_t c) { return c == TC_OFFS || c == TC_OFFS1 || c == TC_OFFS2; }
bool IsOffsetProduct(const ExprNode *n) { return n->op == EO_MUL && IsOffsetOnly(n->vkind); }
bool IsFarPointer(const ExprNode *n) {
    return n->type && IsPointerType(n->type) && (n->type->space & 0x0F) == MS_HDATA;
}
// Bytes of a value of a column.
unsigned ColumnBytes(uint8_t c) {
    static const uint8_t bytes[TC_COUNT] = {0, 1, 1, 1, 2, 2, 4, 4, 4, 3, 2, 0, 1, 2};
    return c < TC_COUNT ? bytes[c] : 0;
}
bool IsDirectAddress(const ExprNode *n) {
    return n && (n->op == EO_ABSADDR || n->op == EO_AUTOADDR || n->op == EO_STATICADDR);
}

// The memory space a value node reads or writes: a one- or two-byte pointer value names by its own
// space the space it points into, by its address's the space it lies in. Any value reached
// through a generic pointer (whose value, a cast one too, may name the space the pointer lies in)
// has no space of its own; a far object keeps its space.
uint8_t AccessSpaceOf(const ExprNode *node) {
    const ExprNode *addr = node->left;
    if (!addr) return node->vspace;
    const bool objectAddress = addr->op >= EO_ABSADDR && addr->op <= EO_STATICADDR;
    if (addr->vkind == TC_PTR && !objectAddress && node->vspace != MS_HDATA) return MS_GENERIC;
    const bool narrowPointer = node->op == EO_VALUE1 || node->op == EO_VALUE2;
    return narrowPointer ? addr->vspace : node->vspace;
}

Triple *WithFrameAddr(Triple *leaf, const ExprNode *node) {
    if (!FunctionReentrant || node->op != EO_AUTOADDR) return leaf;
    Triple *t = AppendOp(TO_FRAMEADDR, TC_OFFS, leaf, nullptr);
    t->space = node->vspace;
    return t;
}

// An operand of an address sum that fixes the sum's memory space: an object address, a value of
// column OFFS, or a constant that names a space.
bool FixesAddressSpace(const ExprNode *n) {
    if (n->vspace == MS_GENERIC || n->vspace == MS_EDATA || n->vspace == MS_HDATA) return false;
    return n->op == EO_AUTOADDR || n->op == EO_STATICADDR || (IsValueNode(n) && n->vkind == TC_OFFS) ||
           n->op == EO_CONST;
}

// An address computed as a sum within one memory space of 16-bit addresses is summed in column
// OFFS with that space. Sums through a generic pointer value keep their 3-byte arithmetic.
void NormaliseAddress(ExprNode *addr) {
    if (addr->op != EO_ADD || addr->vspace == MS_EDATA || addr->vspace == MS_HDATA) return;
    const ExprNode *known = nullptr;
    for (const ExprNode *n = addr; n && n->op == EO_ADD; n = n->left)
        for (const ExprNode *operand : {n->left, n->right}) {
            if (IsValueNode(operand) && operand->vkind == TC_PTR) return;
            if (!known && FixesAddressSpace(operand)) known = operand;
        }
    if (!known) return;
    for (ExprNode *n = addr; n && n->op == EO_ADD; n = n->left) {
        n->vkind = TC_OFFS;
        n->vspace = known->vspace;
    }
}

} // namespace

Triple **AddressMadeOnce(const ExprNode *valueNode, Triple **slot) {
    *slot = nullptr;
    return HasSideEffects(valueNode->left) ? slot : nullptr;
}

// LOAD or STORE (and their bit and sfr forms) of the object a value node reads.
Triple *GenLoadStore(ExprNode *node, Triple *storeValue, Triple **madeAddress) {
    ExprNode *addr = node->left;
    const bool store = storeValue != nullptr;
    Triple *t;
    if (addr->op == EO_ABSADDR) {
        const bool bit = node->vkind == TC_BIT;
        t = AppendOp(store ? (bit ? TO_WRBIT : TO_WRSFR) : (bit ? TO_RDBIT : TO_RDSFR), node->vkind, LeafOf(addr),
                     storeValue);
        t->flags |= 0x02;
        return t;
    }
    if (node->vkind == TC_BIT && IsDirectAddress(addr)) {
        t = AppendOp(store ? TO_WRBIT : TO_RDBIT, TC_BIT, LeafOf(addr), storeValue);
        return t;
    }
    if (addr->op == EO_AUTOADDR || addr->op == EO_STATICADDR) {
        Triple *leaf = LeafOf(addr);
        t = AppendOp(store ? TO_STORE : TO_LOAD, node->vkind, WithFrameAddr(leaf, addr), storeValue);
        t->space = leaf->space;
        return t;
    }
    Triple *a = madeAddress ? *madeAddress : nullptr;
    if (!a) {
        NormaliseAddress(addr);
        RaisedDepth depth;
        a = GenExpr(addr, 0);
        if (madeAddress) *madeAddress = a;
    }
    t = AppendOp(store ? TO_STORE : TO_LOAD, node->vkind, a, storeValue);
    t->space = AccessSpaceOf(node);
    return t;
}

namespace {

// The properties an operand of the operation is generated with. In an address column a leaf
// stands for an object's address, so an integer added to an address is read as a value, never
// left as the leaf of its DATA variable.
uint8_t OperandProps(uint8_t op, uint8_t column) {
    const uint8_t props = CodegenProps(op, column);
    return IsOffsetOnly(column) ? static_cast<uint8_t>(props & ~kPropDataLeaf) : props;
}

Triple *GenValueOf(ExprNode *node, uint8_t flags, Triple **madeAddress = nullptr) {
    ExprNode *addr = node->left;
    // A reentrant function's automatic object lies in its frame whatever space its symbol names
    // (a pointer parameter keeps its declared DATA in SMALL): it is read through the frame, never
    // addressed directly.
    const bool frameObject = FunctionReentrant && addr && addr->op == EO_AUTOADDR;
    if ((flags & kPropDataLeaf) && !IsPointerKind(node->type ? node->type->kind : 0) && IsDirectAddress(addr) &&
        addr->op != EO_ABSADDR && !frameObject && AccessSpaceOf(node) == MS_DATA)
        return LeafOf(addr);
    if ((flags & kPropAddrLeaf) && node->vspace && node->vspace != MS_HDATA &&
        (addr->op == EO_STRING || addr->op == EO_AUTOADDR || addr->op == EO_STATICADDR))
        return WithFrameAddr(LeafOf(addr), addr);
    Triple *t = GenLoadStore(node, nullptr, madeAddress);
    if (Volatile(node)) t->flags |= 0x02;
    return t;
}

} // namespace

Triple *ConvertColumn(Triple *operand, uint8_t from, uint8_t to, uint8_t space) {
    Triple *t = AppendOp(TO_CONV, to, operand, nullptr);
    t->rdata = static_cast<uint32_t>(from << 8 | to);
    t->space = space;
    return t;
}

namespace {

// An object's, a string's or a register's address: its leaf where the operation reads a constant
// or a DATA leaf in the address's column, else the generic pointer (or the offset) a VALUE makes.
Triple *GenAddress(const ExprNode *node, uint8_t flags) {
    Triple *leaf = LeafOf(node);
    if (flags & (kPropConstLeaf | kPropDataLeaf)) return WithFrameAddr(leaf, node);
    const uint8_t column = node->vkind == TC_OFFS ? uint8_t{TC_OFFS} : uint8_t{TC_PTR};
    if (FunctionReentrant && node->op == EO_AUTOADDR) {
        // In place of the VALUE: the frame address in the VALUE's column (a generic pointer
        // unless an address register is wanted).
        Triple *t = WithFrameAddr(leaf, node);
        t->column = column;
        return t;
    }
    leaf->flags &= static_cast<uint8_t>(~0x04);
    Triple *v = AppendOp(TO_VALUE, column, leaf, nullptr);
    v->space = leaf->space & 0x0F;
    return v;
}

Triple *GenBinary(ExprNode *node, uint8_t op, uint8_t column) {
    ExprNode *l = node->left, *r = node->right;
    if (node->op == EO_ADD && l->op < r->op) std::swap(l, r);
    int lc = ExprCost(l, true), rc = ExprCost(r, true);
    if (node->op == EO_ADD && IsOffsetOnly(column)) {
        // A scaled index in address arithmetic is cheap: it is made when its sum needs it.
        if (IsOffsetProduct(l)) lc = 0;
        if (IsOffsetProduct(r)) rc = 0;
    }
    if (TargetCore().HasMode2() && (node->op == EO_EQ || node->op == EO_NE || node->op == EO_SUB) &&
        ColumnBytes(column) <= 2 && r->vspace == MS_XDATA)
        lc += 30;
    if ((op == TO_SUB || op == TO_MOD || op == TO_DIV || op == TO_CMP) &&
        (column == TC_LONG || column == TC_ULONG || column == TC_FLOAT) && l->vspace == MS_HDATA)
        lc = rc + 1;
    if (column == TC_PTR && (op == TO_MOD || op == TO_DIV)) lc = rc + 1;
    if (column == TC_PTR && (op == TO_SUB || (op == TO_CMP && node->op != EO_EQ && node->op != EO_NE))) rc = lc + 1;
    uint8_t lf = OperandProps(op, column), rf = lf;
    if (op == TO_SHL || op == TO_SHR) rf &= static_cast<uint8_t>(~kPropDataLeaf);
    if (column >= TC_LONG && column != TC_OFFS && column != TC_OFFS1 && column != TC_OFFS2) rf = 0;
    if (op == TO_SUB && column == TC_PTR) {
        if (IsDirectAddress(l)) lf = 0;
        if (IsDirectAddress(r)) rf = 0;
    }
    Triple *lt, *rt;
    RaisedDepth depth;
    if (lc > rc) {
        if (column == TC_BIT) lf = 0;
        lt = GenExpr(l, lf);
        rt = GenExpr(r, rf);
    } else {
        if (column == TC_BIT) rf = 0;
        rt = GenExpr(r, rf);
        lt = GenExpr(l, lf);
    }
    // A reentrant function's object reached as a constant operand is its frame address in the
    // address-register form of an access; generic-pointer arithmetic (&param + 1) and compares
    // take it as the generic pointer of its frame place.
    if (column == TC_PTR)
        for (Triple *operand : {lt, rt})
            if (operand->kind == kTripleKindOp && operand->op == TO_FRAMEADDR) operand->column = TC_PTR;
    Triple *t = AppendOp(op, column, lt, rt);
    if (IsOffsetColumn(column) && op != TO_CMP) t->space = node->vspace;
    if (op == TO_CMP && (IsFarPointer(l) || IsFarPointer(r))) t->flags4 |= kFlags4FarPointer;
    return t;
}

// A condition used as a value: 1 or 0 through two VALUE triples joined at one place.
Triple *GenConditionValue(ExprNode *node) {
    if (ExprDepth == 0) {
        // The value is not used (a statement, the left side of a comma, a branch of such a ?:),
        // but && and || still evaluate their right operand where the left one does not decide.
        if (node->op == EO_ANDAND || node->op == EO_OROR) {
            GenLogicalStatement(node);
            return ConstLeaf(node->vkind);
        }
        if (IsRelationOp(node->op)) return GenBinary(node, TO_CMP, node->OperandColumn());
        return GenExpr(node->left, 0);
    }
    const uint16_t f = NewLabel(), e = NewLabel();
    GenJumpIfFalse(node, f);
    Triple *one = EmitValue(ConstOneLeaf(node->vkind));
    EmitGoto(e);
    EmitLabel(f);
    Triple *zero = EmitValue(ConstLeaf(node->vkind));
    zero->right = one;
    EmitLabel(e);
    return zero;
}

Triple *GenConditional(ExprNode *node) {
    const uint16_t f = NewLabel(), e = NewLabel();
    GenJumpIfFalse(node->left, f);
    const bool used = ExprDepth > 0;
    Triple *first = GenExpr(node->right->left, 0);
    if (used) first = EmitValue(first);
    EmitGoto(e);
    EmitLabel(f);
    Triple *second = GenExpr(node->right->right, 0);
    if (used) {
        second = EmitValue(second);
        second->right = first;
    }
    EmitLabel(e);
    return second;
}

Triple *GenIncDec(ExprNode *node) {
    ExprNode *target = node->left;
    if (target->op == EO_FIELD) return GenBitFieldIncrement(node);
    const uint8_t column = node->vkind;
    Triple *amount = LeafOf(node->right);
    if (ExprDepth == 0) {
        if (column <= TC_UINT || column == TC_PTR || column == TC_OFFS1 || column == TC_OFFS2) {
            const bool value = target->op == EO_VALUE || target->op == EO_VALUE1 || target->op == EO_VALUE2;
            Triple *addr = value && IsDirectAddress(target->left) ? LeafOf(target->left) : GenExpr(target->left, 0);
            Triple *t = AppendOp(TO_ADDTO, column, addr, amount);
            t->space = AccessSpaceOf(target);
            return t;
        }
        Triple *address;
        Triple **once = AddressMadeOnce(target, &address);
        Triple *old = GenLoadStore(target, nullptr, once);
        Triple *sum = AppendOp(TO_ADD, column, old, EmitValue(amount));
        return GenLoadStore(target, sum, once);
    }
    Triple *t = GenLoadStore(target, nullptr);
    t->right = amount;
    t->space |= (node->op == EO_POSTINC || node->op == EO_POSTDEC) ? kSpacePostAdd : kSpacePreAdd;
    return t;
}

Triple *GenAssign(ExprNode *node) {
    if (node->left->op == EO_FIELD) return GenBitFieldStore(node);
    const bool wasUsed = ExprDepth > 0;
    Triple *value;
    {
        RaisedDepth depth;
        value = GenExpr(node->right, wasUsed ? 0 : CodegenProps(TO_STORE, node->vkind));
    }
    return GenLoadStore(node->left, value);
}

Triple *GenCompoundAssign(ExprNode *node) {
    const uint8_t op = BinaryTripleOp(node->op);
    const uint8_t column = node->vkind;
    ExprNode *target = node->left;
    if (target->op == EO_FIELD) return GenBitFieldUpdate(node, op);
    const bool addLike = op == TO_ADD || (op == TO_SUB && node->right->op == EO_CONST);
    const bool narrow = column <= TC_UINT || column == TC_OFFS1 || column == TC_OFFS2 ||
                        (column == TC_PTR && node->right->vkind != TC_LONG && node->right->vkind != TC_ULONG);
    if (narrow && addLike && (node->right->op == EO_CONST || !TargetCore().HasWordRegisters())) {
        if (op == TO_SUB) NegateConstantInColumn(node->right);
        RaisedDepth depth;
        if (ExprDepth == 1) {
            Triple *value = GenExpr(node->right, OperandProps(TO_ADDTO, column));
            Triple *addr = IsDirectAddress(target->left) ? LeafOf(target->left) : GenExpr(target->left, 0);
            Triple *t = AppendOp(TO_ADDTO, column, addr, value);
            t->space = AccessSpaceOf(target);
            return t;
        }
        Triple *value = GenExpr(node->right, OperandProps(TO_LOAD, column));
        Triple *t = GenLoadStore(target, nullptr);
        t->right = value;
        t->space |= kSpacePreAdd;
        return t;
    }
    RaisedDepth depth;
    uint8_t rf = CodegenProps(op, column);
    if (op == TO_SHL || op == TO_SHR) rf &= static_cast<uint8_t>(~kPropDataLeaf);
    Triple *value = GenExpr(node->right, rf);
    Triple *address;
    Triple **once = AddressMadeOnce(target, &address);
    // A byte divided by a byte of the other signedness: the value comes as an int, and the
    // division is done in int (see the narrowing of compound assignments).
    const uint8_t valueColumn = node->right->vkind;
    if ((op == TO_DIV || op == TO_MOD) && (column == TC_CHAR || column == TC_UCHAR) && valueColumn == TC_INT) {
        Triple *old = ConvertColumn(GenValueOf(target, 0, once), column, valueColumn, node->vspace);
        Triple *result = AppendOp(op, valueColumn, old, value);
        return GenLoadStore(target, ConvertColumn(result, valueColumn, column, node->vspace), once);
    }
    Triple *old = GenValueOf(target, column >= TC_LONG ? 0 : CodegenProps(op, column), once);
    Triple *result = AppendOp(op, column, old, value);
    return GenLoadStore(target, result, once);
}

} // namespace

Triple *MakeSymbolLeaf(Symbol *sym, uint8_t leafClass, uint16_t extraOffset) {
    Triple t = LeafTemplateOf(leafClass);
    t.sym = sym;
    t.lref = sym;
    t.space = sym->mspace;
    const TypeRec *type = sym->type;
    const uint8_t kind = type ? type->kind : uint8_t{TK_VOID};
    t.column = kind < 24 ? KindToColumn[kind] : uint8_t{TC_VOID};
    if (t.column == TC_PTR) t.column = TC_VOID;
    const bool function = type && IsFunctionKind(kind);
    const uint16_t offset = function ? 0 : sym->offset;
    t.rdata = static_cast<uint32_t>(static_cast<uint16_t>(offset + (leafClass == LC_FRAME ? extraOffset : 0))) |
              static_cast<uint32_t>(sym->segRef) << 16;
    t.value = extraOffset;
    const uint32_t size = type ? (IsArrayType(type) && type->base ? type->size * type->base->size : type->size) : 0;
    if ((size >= 1 && size <= 256 && extraOffset <= 256) || (extraOffset > 0xFF00 && size - extraOffset <= 256))
        t.flags |= 0x01;
    if ((type && (type->qual & kQualVolatile)) || kind == TK_UNION) t.flags |= 0x02;
    if (sym->sclass == SC_AUTO && type && !(type->qual & kQualVolatile) && !IsArrayType(type) &&
        !IsStructOrUnion(type) && !function)
        t.flags |= 0x04;
    if (IsArrayType(type) && type->base && !IsStructOrUnion(type->base)) t.flags |= 0x08;
    if (function) t.flags3 |= kFlags3FunctionLeaf;
    return FindOrAddLeaf(t);
}

Triple *LeafOf(const ExprNode *node) {
    switch (node->op) {
    case EO_CONST: {
        Triple leaf = LeafTemplateOf(LC_CONST);
        uint8_t column = node->vkind == TC_VOID ? uint8_t{TC_INT} : uint8_t{node->vkind};
        leaf.column = column;
        leaf.space = node->vspace;
        uint32_t v = node->value;
        if (column == TC_BIT || column == TC_OFFS1)
            v &= 0xFF;
        else if ((column >= TC_CHAR && column <= TC_UINT) || column == TC_OFFS || column == TC_OFFS2)
            v &= 0xFFFF;
        else if (column == TC_PTR && !TargetCore().HasFarPointers())
            // A generic pointer constant names its memory space above the address; the code reads
            // the memory-type byte there, as the static initialisers hold it.
            v = (v & 0xFFFF) | static_cast<uint32_t>(MspacePtrTag(static_cast<uint8_t>(v >> 16))) << 16;
        leaf.SetConstBits(v);
        return FindOrAddLeaf(leaf);
    }
    case EO_ABSADDR: {
        const bool bit = node->sym && node->sym->type && node->sym->type->kind == TK_BIT;
        Triple *leaf = MakeSymbolLeaf(node->sym, bit ? LC_SBIT : LC_SFR, 0);
        leaf->flags |= 0x02;
        return leaf;
    }
    case EO_STRING: {
        Triple leaf = LeafTemplateOf(LC_STRING);
        leaf.column = TC_PTR;
        leaf.space = MS_CODE;
        leaf.lref = node->str;
        return FindOrAddLeaf(leaf);
    }
    case EO_AUTOADDR:
        if (FunctionReentrant) return MakeSymbolLeaf(node->sym, LC_FRAME, static_cast<uint16_t>(node->value));
        [[fallthrough]];
    default: {
        const bool bit = node->sym && node->sym->type && node->sym->type->kind == TK_BIT;
        return MakeSymbolLeaf(node->sym, bit ? LC_BITADDR : LC_SYMADDR, static_cast<uint16_t>(node->value));
    }
    }
}

Triple *EmitValue(Triple *t) {
    Triple *v = AppendOp(TO_VALUE, t->column, t, nullptr);
    v->space = t->space;
    return v;
}

void EmitFrameAdjust(uint8_t space, int16_t amount) {
    if (amount == 0) return;
    Triple *t = AppendOp(TO_FRAME, TC_VOID, nullptr, nullptr);
    t->space = space;
    // The value stays 0: kFrameEntry and kFrameExit there mark the function's own frame, whose
    // amount the back end replaces, and a caller's release of 1 or 2 bytes is neither.
    t->SetFrameAmount(amount);
}

int ExprCost(const ExprNode *node, bool bitFlag) {
    if (!node) return 0;
    const uint8_t c = node->vkind;
    int own = 0;
    switch (node->op) {
    case EO_CONST: own = (c == TC_LONG || c == TC_ULONG || c == TC_FLOAT || c == TC_PTR) ? 4 : 0; break;
    case EO_VALUE:
    case EO_VALUE1:
    case EO_VALUE2:
    case EO_FIELD:
        own = c <= TC_UCHAR || c == TC_OFFS1 ? 1 : (c <= TC_UINT || c == TC_OFFS2 || c == TC_OFFS) ? 2 : 4;
        break;
    case EO_ADD:
    case EO_SUB:
        own = c == TC_FLOAT ? 10 : c == TC_PTR ? 12 : (c == TC_LONG || c == TC_ULONG) ? 4 : (c <= TC_UCHAR ? 1 : 2);
        break;
    case EO_MUL:
        own = c == TC_FLOAT ? 10 : (c == TC_LONG || c == TC_ULONG) ? 8 : (c <= TC_UCHAR ? 1 : 4);
        if (c == TC_INT || c == TC_UINT || c == TC_OFFS) CostSawRuntimeMulDiv = true;
        break;
    case EO_DIV:
    case EO_MOD:
        own = c == TC_FLOAT ? 10 : (c == TC_LONG || c == TC_ULONG) ? 8 : (c <= TC_UCHAR ? 1 : 5);
        if (c == TC_INT || c == TC_UINT || c == TC_OFFS) CostSawRuntimeMulDiv = true;
        break;
    case EO_CALL:
    case EO_ICALL:
        own = (c <= TC_UCHAR || c == TC_OFFS1) ? 101 : (c <= TC_UINT) ? 150 : c == TC_PTR ? 170 : 200;
        CostSawCall = true;
        break;
    case EO_ABSADDR:
    case EO_STRING:
    case EO_AUTOADDR:
    case EO_STATICADDR:
    case EO_ADDROF:
    case EO_ANDAND:
    case EO_OROR: own = 0; break;
    default: own = c <= TC_UCHAR ? 1 : 2; break;
    }
    if ((node->op == EO_NOT || node->op == EO_CPL) && c == TC_BIT && bitFlag) own += 30;
    const int arity = NodeArity(node);
    if (arity >= 1) own += ExprCost(node->left, bitFlag);
    if (arity == 2 && (node->op != EO_ARG || node->right)) own += ExprCost(node->right, bitFlag);
    return own;
}

Triple *GenExpr(ExprNode *node, uint8_t flags) {
    // Operations made here are operands of the ones made after them, also at ExprDepth 0 (a
    // statement's own value, the left side of a comma).
    HeldTriples held;
    switch (node->op) {
    case EO_CONST: {
        Triple *leaf = LeafOf(node);
        return (flags & kPropConstLeaf) ? leaf : EmitValue(leaf);
    }
    case EO_ABSADDR:
    case EO_STRING:
    case EO_AUTOADDR:
    case EO_STATICADDR:
        // An address retyped to an integer (the operands of a pointer difference, an address
        // converted without a cast) is the number its generic pointer converts to, as a cast
        // makes it: its bare leaf in an integer column would be the DATA variable at the address.
        if (IsIntegerColumn(node->vkind)) return ConvertColumn(GenAddress(node, 0), TC_PTR, node->vkind, node->vspace);
        return GenAddress(node, flags);
    case EO_VALUE:
    case EO_VALUE1:
    case EO_VALUE2: return GenValueOf(node, flags);
    case EO_FIELD: return GenBitFieldRead(node);
    case EO_CALL: return GenNamedCall(node);
    case EO_ICALL: return GenIndirectCall(node);
    case EO_STRUCTCOPY: return GenStructCopy(node->left, node->right, static_cast<uint16_t>(node->aux));
    case EO_CONV: {
        uint8_t to = node->code & 0xFF, from = node->code >> 8;
        if (to > 13) to = node->vkind;
        // A DATA variable may be converted as a leaf. A number made a pointer into DATA has the
        // pointer's space, not its own: the number is read first (the leaf would stand for the
        // variable's address).
        const bool numberToPointer = IsIntegerColumn(from) && IsAddressColumn(to);
        const uint8_t castFlags = node->vspace == MS_DATA && !numberToPointer ? CastProps(to, from) : 0;
        Triple *operand = GenExpr(node->left, castFlags);
        // An object's or a function's address made by a VALUE (or, in a reentrant function, by
        // a FRAMEADDR) is the generic pointer of that operation's column, whatever column the
        // address node had (VOID for a function, OFFS1 for a DATA object or a SMALL frame): it is
        // converted from there.
        if (operand->kind == kTripleKindOp && (operand->op == TO_VALUE || operand->op == TO_FRAMEADDR) &&
            operand->column == TC_PTR)
            from = TC_PTR;
        if ((castFlags & kPropOwnConv) || from == to) return operand;
        Triple *t = ConvertColumn(operand, from, to, node->vspace);
        // A structure goes by its address: a conversion of a structure passed by value converts
        // that address (a memory-specific pointer to the generic pointer the copy reads).
        t->column = node->vkind == TC_STRU ? to : node->vkind;
        return t;
    }
    case EO_POSTINC:
    case EO_PREINC:
    case EO_POSTDEC:
    case EO_PREDEC: return GenIncDec(node);
    case EO_ADDROF: return GenExpr(node->left, flags);
    case EO_UPLUS: {
        RaisedDepth depth;
        return GenExpr(node->left, flags);
    }
    case EO_NEG:
    case EO_CPL: {
        const uint8_t op = node->op == EO_NEG ? TO_NEG : TO_CPL;
        Triple *operand = GenExpr(node->left, CodegenProps(op, node->vkind));
        return AppendOp(op, node->vkind, operand, nullptr);
    }
    case EO_NOT:
        if (node->vkind == TC_BIT && node->left->vkind == TC_BIT)
            return AppendOp(TO_CPL, TC_BIT, GenExpr(node->left, CodegenProps(TO_CPL, TC_BIT)), nullptr);
        return GenConditionValue(node);
    case EO_ANDAND:
    case EO_OROR: return GenConditionValue(node);
    case EO_ASSIGN: return GenAssign(node);
    case EO_COND: return GenConditional(node);
    case EO_SEQ:
        if (node->right) {
            const int saved = ExprDepth;
            ExprDepth = 0;
            GenExpr(node->left, 0);
            ExprDepth = saved;
            return GenExpr(node->right, flags);
        }
        return GenExpr(node->left, flags);
    default:
        if (node->op >= EO_ORASN && node->op <= EO_MODASN) return GenCompoundAssign(node);
        if (IsRelationOp(node->op)) return GenConditionValue(node);
        if ((node->op >= EO_AND && node->op <= EO_XOR) || (node->op >= EO_SHL && node->op <= EO_MUL))
            return GenBinary(node, BinaryTripleOp(node->op), node->vkind);
        return nullptr;
    }
}

namespace {

// && and || chains whose value is not used: jumps to LABEL, with the last operand compiled as a
// statement.
void GenLogicalChain(ExprNode *e, uint16_t label) {
    if (e->op == EO_ANDAND)
        GenJumpIfFalse(e->left, label);
    else
        GenJumpIfTrue(e->left, label);
    ExprNode *right = e->right;
    if (right->op == EO_ANDAND || right->op == EO_OROR)
        GenLogicalChain(right, label);
    else
        GenExprStatement(right, 0);
}

} // namespace

void GenLogicalStatement(ExprNode *node) {
    const uint16_t label = NewLabel();
    GenLogicalChain(node, label);
    EmitLabel(label);
}

Triple *GenExprStatement(ExprNode *node, int depth) {
    const int saved = ExprDepth;
    ExprDepth = depth;
    if (depth == 0 && node->op == EO_NOT) node = node->left;
    Triple *t = GenExpr(node, 0);
    ExprDepth = saved;
    return t;
}

namespace {

// A condition made only of constant zeros joined by && or comma.
bool AllConstantZeros(const ExprNode *n) {
    if (n->op == EO_CONST) return ConstIsZero(n);
    if (n->op == EO_ANDAND || n->op == EO_SEQ) return AllConstantZeros(n->left) && AllConstantZeros(n->right);
    return false;
}

void GenJump(ExprNode *node, uint16_t label, bool whenTrue) {
    RaisedDepth depth;
    if (node->op == EO_CONST) {
        if (ConstIsZero(node) != whenTrue) EmitGoto(label);
        return;
    }
    if (!whenTrue && AllConstantZeros(node)) {
        EmitGoto(label);
        return;
    }
    switch (node->op) {
    case EO_NOT: GenJump(node->left, label, !whenTrue); return;
    case EO_ANDAND:
        if (!whenTrue) {
            GenJump(node->left, label, false);
            GenJump(node->right, label, false);
        } else {
            const uint16_t b = NewLabel();
            GenJump(node->left, b, false);
            GenJump(node->right, label, true);
            EmitLabel(b);
        }
        return;
    case EO_OROR:
        if (whenTrue) {
            GenJump(node->left, label, true);
            GenJump(node->right, label, true);
        } else {
            const uint16_t b = NewLabel();
            GenJump(node->left, b, true);
            GenJump(node->right, label, false);
            EmitLabel(b);
        }
        return;
    default: break;
    }
    if (IsRelationOp(node->op)) {
        Triple *cmp = GenBinary(node, TO_CMP, node->OperandColumn());
        (void)cmp;
        Triple *j = NewAppendedTriple();
        j->op = whenTrue ? JumpWhenTrue(node->op) : JumpWhenFalse(node->op);
        j->value = label;
        return;
    }
    if (node->op == EO_ASSIGN && node->right->op == EO_CONST) {
        GenExpr(node, 0);
        GenJump(node->right, label, whenTrue);
        return;
    }
    Triple *value = GenExpr(node, node->op < EO_CONV ? CodegenProps(TO_CMP, node->vkind) : 0);
    AppendOp(TO_CMP, node->vkind, value, ConstLeaf(node->vkind));
    Triple *j = NewAppendedTriple();
    j->op = whenTrue ? TO_JNE : TO_JEQ;
    j->value = label;
}

} // namespace

void GenJumpIfTrue(ExprNode *node, uint16_t label) {
    HeldTriples held;
    GenJump(node, label, true);
}

void GenJumpIfFalse(ExprNode *node, uint16_t label) {
    HeldTriples held;
    GenJump(node, label, false);
}

Triple *GenReturnValue(ExprNode *node, uint8_t returnColumn) {
    HeldTriples held; // the value until RETV takes it
    if (returnColumn == TC_STRU) returnColumn = TC_PTR;
    ExprNode *inner = node;
    while (inner->op == EO_CONV) inner = inner->left;
    Triple *value;
    if (inner->op == EO_ASSIGN && inner->right->op == EO_CONST) {
        GenExprStatement(inner, 0);
        ExprNode *c = CopyTree(inner->right);
        c->vkind = returnColumn;
        value = LeafOf(c);
    } else {
        value = GenExprStatement(node, 1);
    }
    Triple *t = AppendOp(TO_RETV, returnColumn, value, nullptr);
    t->space = CharReturnMarker;
    return t;
}
