/*
 * Hands out the nodes of expression trees from one fixed-size pool and gives them operators, types
 * and conversions. MakeUnary and MakeBinary let a new node inherit from its operands; the
 * converters then compare a source and a target column, packed as one 16-bit code, and either put
 * an EO_CONV node on top or retype the node in place. Constants are not wrapped but rewritten,
 * their raw 32 bits being read through the type they carry. ExprErrorFlag is shared by all of
 * this: once it is set, the operator builders and tree converters return their input unchanged
 * until ResetExprPool clears it. That reset also reuses the pool, so no tree may be kept across
 * it.
 */
#include "expressions/expr_nodes.h"

#include <cstring>

#include "base/arena.h"
#include "base/diagnostics.h"
#include "base/source_position.h"
#include "expressions/target_arith.h"
#include "expressions/type_columns.h"
#include "symbols/symbol_table.h"
#include "symbols/types.h"
#include "target/core.h"

// While either flag is true, CheckModifiable accepts const targets, since an initialiser has to
// write the object it defines. ReadingInitialiser also silences the object-pointer warning of
// CheckPointerTargets.
bool ReadingInitialiser = false;
bool InitialisingTarget = false;

namespace {

// Allocated on first use and then kept from one expression to the next; NodesTaken is the index of
// the next free slot.
ExprNode *NodeStore = nullptr;
int NodesTaken = 0;
ExprNode ExhaustedNode; // handed out after error 225, so that no node is given twice

// Indexed by operator number minus 11, so the order must follow the operator enumeration exactly.
// Spellings repeat because unary and binary forms are separate operators: "&" is number 13 as
// address-of and number 33 as bitwise and.
const char *const OpNames[] = {"++", "--", "&",  "*",  "+",  "-",     "!",  "~",  "=", "|=", "^=", "&=", "<<=", ">>=",
                               "+=", "-=", "*=", "/=", "%=", "e?e:e", "&&", "||", "&", "|",  "^",  "==", "!=",  "<=",
                               ">=", ">",  "<",  "<<", ">>", "+",     "-",  "%",  "/", "*",  "++", "--"};

// Low 2 bits arity, bit 7 commutative.
uint8_t OperatorFlags(uint8_t op) {
    // The ranges follow the operator numbering, so inserting an operator shifts both this function
    // and OpNames. Increments and decrements count as binary: they carry a second operand that
    // tree walks must visit. Numbers 33 to 37 (& | ^ == !=) and 48 (*) have the commutative bit;
    // binary + (44) does not.
    if (op <= 5) return 0;
    if (op <= 10) return 1;
    if (op <= 12) return 2;
    if (op <= 18) return 1;
    if (op <= 32) return 2;
    if (op <= 37) return 0x82;
    if (op <= 47) return 2;
    if (op == 48) return 0x82;
    if (op <= 55) return 2;
    return 1;
}

// Returns true when it has reported an error, not when the operand is fine. The accepted kinds are
// the range lo to hi, which relies on the order of the TK_ values. A missing operand, or an error
// already reported, gives false.
bool ReportTypeFamily(uint8_t op, const ExprNode *n, uint8_t lo, uint8_t hi) {
    if (ExprErrorFlag || !n) return false;
    uint8_t kind = n->type ? n->type->kind : n->vkind;
    if (kind >= lo && kind <= hi) return false;
    OperandTypeError(op, kind == TK_VOID ? "illegal type conversion from/to 'void'" : "bad operand type");
    return true;
}

// The code holds the source column in its high byte and the target column in its low byte: 0x0C09
// converts from column 0x0C to column 9.
bool IsLegalPointerConversion(uint16_t code) {
    static const uint16_t legal[] = {0x020C, 0x020D, 0x030C, 0x030D, 0x040C, 0x040D, 0x050C, 0x050D,
                                     0x0609, 0x060D, 0x0709, 0x070D, 0x0909, 0x090C, 0x090D, 0x0A09,
                                     0x0A0C, 0x0A0D, 0x0C09, 0x0C0C, 0x0C0D, 0x0D09, 0x0D0C, 0x0D0D};
    for (uint16_t c : legal)
        if (c == code) return true;
    const uint8_t from = code >> 8, to = code & 0xFF;
    // On top of the table, pointers may become integers. A one-byte offset is accepted here up to
    // TC_UINT, while a two-byte offset or a generic pointer may go up to TC_ULONG.
    if (from == TC_PTR && to >= TC_CHAR && to <= TC_ULONG) return true;
    if (from == TC_OFFS1 && to >= TC_CHAR && to <= TC_UINT) return true;
    if (from == TC_OFFS2 && to >= TC_CHAR && to <= TC_ULONG) return true;
    return false;
}

bool IsPointerLikeColumn(uint8_t c) { return c == TC_PTR || c == TC_OFFS || c == TC_OFFS1 || c == TC_OFFS2; }

} // namespace

// Calling this again keeps the memory but rewinds the pool, so nodes taken earlier will be
// overwritten.
void AllocExprNodes() {
    if (!NodeStore) NodeStore = static_cast<ExprNode *>(AllocOrFail(sizeof(ExprNode) * kMaxExprNodes));
    NodesTaken = 0;
}

void FreeExprNodes() {
    FreeMem(NodeStore);
    NodeStore = nullptr;
    NodesTaken = 0;
}

ExprNode *NewExprNode(uint8_t op) {
    if (!NodeStore) AllocExprNodes();
    // The substitute node is returned instead of null because callers such as MakeUnary write to
    // the result without testing it. It is cleared on each request, so its earlier contents are
    // lost.
    if (NodesTaken >= kMaxExprNodes - 1) {
        ExprError(225, "expression too complex, simplify");
        ExhaustedNode = ExprNode{};
        ExhaustedNode.op = op;
        return &ExhaustedNode;
    }
    ExprNode *n = &NodeStore[NodesTaken++];
    *n = ExprNode{};
    n->op = op;
    return n;
}

// Rewinds without freeing or clearing anything; NewExprNode clears a slot when it is next taken.
// Pointers to older nodes still look valid but will soon refer to other nodes.
void ResetExprPool() {
    NodesTaken = 0;
    ExprErrorFlag = false;
}

int ExprNodesTaken() { return NodesTaken; }

// Null for operators outside 11 to 50, which have no spelling; OperandTypeError then reports
// without a name.
const char *ExprOpName(uint8_t op) { return op >= 11 && op <= 50 ? OpNames[op - 11] : nullptr; }

// Calls and arguments have a variable shape, so their arity comes from the right link instead of
// the flag table. They report at least 1 even if the left link is null, which is why CopyTree and
// HasSideEffects accept null.
int NodeArity(const ExprNode *node) {
    if (node->op == EO_ARG || node->op == EO_CALL || node->op == EO_ICALL) return node->right ? 2 : 1;
    return OperatorFlags(node->op) & 3;
}

bool IsCommutativeOp(uint8_t op) { return (OperatorFlags(op) & 0x80) != 0; }

// The result takes the operand's type, so a caller whose operator yields another type must set
// both type and vkind afterwards, as ToGenericPointer does. The memory space is not inherited.
ExprNode *MakeUnary(uint8_t op, ExprNode *operand) {
    if (ExprErrorFlag) return operand;
    ExprNode *n = NewExprNode(op);
    n->left = operand;
    n->cflags = operand->cflags & 3;
    n->type = operand->type;
    n->vkind = operand->vkind;
    return n;
}

ExprNode *MakeBinary(uint8_t op, ExprNode *left, ExprNode *right) {
    if (ExprErrorFlag) return left;
    ExprNode *n = NewExprNode(op);
    n->left = left;
    n->right = right;
    // A flag survives only if both operands have it: two constants (1 and 1) give 1, a constant
    // beside a node with 0 gives 0.
    n->cflags = left->cflags & right->cflags & 3;
    // The left operand decides the type; no common type is worked out here.
    n->type = left->type;
    n->vkind = left->vkind;
    return n;
}

// Child nodes are duplicated as far as NodeArity reaches, while types and symbols stay shared. The
// copy is needed wherever a subtree is used twice, because conversions edit nodes in place.
ExprNode *CopyTree(const ExprNode *node) {
    if (!node) return nullptr;
    ExprNode *copy = NewExprNode(node->op);
    *copy = *node;
    const int arity = NodeArity(node);
    if (arity >= 1) copy->left = CopyTree(node->left);
    if (arity == 2) copy->right = CopyTree(node->right);
    return copy;
}

// The value is stored as given, without cutting it to the type; ConstValueOf does that when it is
// read. The type must not be null.
ExprNode *MakeConstNode(uint32_t value, TypeRec *type) {
    ExprNode *n = NewExprNode(EO_CONST);
    n->cflags = 1;
    n->type = type;
    n->vkind = type->kind;
    n->value = value;
    return n;
}

// Turns a store to a bit-field into a sequence of the store and a value node, so that the
// expression yields what the field holds and not the wider right-hand side. Anything else is
// returned untouched.
ExprNode *WrapBitFieldStore(ExprNode *assignment) {
    if (ExprErrorFlag || !assignment || assignment->op < EO_ASSIGN || assignment->op > EO_MODASN || !assignment->left ||
        assignment->left->op != EO_FIELD)
        return assignment;
    ExprNode *field = assignment->left;
    ExprNode *value;
    const uint32_t width = field->code & 0x1F;
    if (assignment->right && assignment->right->op == EO_CONST) {
        value = CopyTree(assignment->right);
        // Assigning 13 to a field of width 3 gives 13 & 7 = 5, the value that fits the field.
        value->value &= width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
    } else {
        // The stored value is not known here, so the field is read back through its own copy of
        // the node.
        value = CopyTree(field);
    }
    ExprNode *seq = MakeBinary(EO_SEQ, assignment, value);
    seq->type = value->type;
    seq->vkind = value->vkind;
    return seq;
}

// Reports just the first error of an expression: the flag set here silences later calls and stops
// further building on the bad tree.
void OperandTypeError(uint8_t op, const char *text) {
    if (ExprErrorFlag) return;
    ExprErrorFlag = true;
    if (const char *name = ExprOpName(op))
        ReportNameError(193, name, text);
    else
        ReportError(193, text);
}

bool IsAddressNode(const ExprNode *n) {
    return n && (n->op == EO_ABSADDR || n->op == EO_AUTOADDR || n->op == EO_STATICADDR);
}
// Signed and unsigned kinds of one width share a rank, so a caller comparing ranks has to settle
// signedness itself. Kinds not listed, such as pointers, rank above float.
int KindRank(uint8_t kind) {
    switch (kind) {
    case TK_BIT: return 0;
    case TK_CHAR:
    case TK_UCHAR: return 1;
    case TK_INT:
    case TK_UINT:
    case TK_SHORT:
    case TK_USHORT: return 2;
    case TK_LONG:
    case TK_ULONG: return 3;
    case TK_FLOAT:
    case TK_DOUBLE: return 4;
    default: return 5;
    }
}

// Comparisons, assignments and "!" are not in the list, so they give false even when their type is
// a char.
bool IsCharOperation(const ExprNode *n) {
    switch (n->op) {
    case EO_NEG:
    case EO_CPL:
    case EO_AND:
    case EO_OR:
    case EO_XOR:
    case EO_SHL:
    case EO_SHR:
    case EO_ADD:
    case EO_SUB:
    case EO_MOD:
    case EO_DIV:
    case EO_MUL: return KindOf(n) == TK_CHAR || KindOf(n) == TK_UCHAR;
    default: return false;
    }
}

bool BothConstants(const ExprNode *n) {
    return n->left && n->right && n->left->op == EO_CONST && n->right->op == EO_CONST;
}
bool IsBitTyped(const ExprNode *n) { return n && n->type && n->type->kind == TK_BIT; }
bool IsPointerConversionCode(uint16_t code) {
    return IsPointerLikeColumn(code >> 8) || IsPointerLikeColumn(code & 0xFF);
}

// Tells whether dropping or repeating the tree could change behaviour. A volatile read counts as
// an effect; a plain read does not, but its address is still searched, as in a[i++].
bool HasSideEffects(const ExprNode *n) {
    if (!n) return false;
    switch (n->op) {
    case EO_POSTINC:
    case EO_POSTDEC:
    case EO_PREINC:
    case EO_PREDEC:
    case EO_CALL:
    case EO_ICALL:
    case EO_STRUCTCOPY: return true;
    case EO_VALUE:
    case EO_FIELD:
    case EO_VALUE1:
    case EO_VALUE2:
        if (n->qual & kQualVolatile) return true;
        break;
    default:
        if (n->op >= EO_ASSIGN && n->op <= EO_MODASN) return true;
        break;
    }
    const int arity = NodeArity(n);
    return (arity >= 1 && HasSideEffects(n->left)) || (arity == 2 && HasSideEffects(n->right));
}

// These four return true after reporting error 193, so a caller has to stop on true. They differ
// in the accepted range: bits are let in by the last two, floats by the first and last.
bool RequireArithmetic(uint8_t op, const ExprNode *n) { return ReportTypeFamily(op, n, TK_CHAR, TK_FLOAT); }
bool RequireInteger(uint8_t op, const ExprNode *n) { return ReportTypeFamily(op, n, TK_CHAR, TK_ULONG); }
bool RequireBitOrInteger(uint8_t op, const ExprNode *n) { return ReportTypeFamily(op, n, TK_BIT, TK_ULONG); }
bool RequireScalarNumber(uint8_t op, const ExprNode *n) { return ReportTypeFamily(op, n, TK_BIT, TK_FLOAT); }

// True means that the target is const and error 183 has been reported; false means that the caller
// may go on.
bool CheckModifiable(const ExprNode *target) {
    if (ReadingInitialiser || InitialisingTarget || ExprErrorFlag) return false;
    if (target->qual & kQualConst) {
        ExprError(183, "unmodifiable lvalue");
        return true;
    }
    // An element of a const array may not carry the qualifier itself. For tab[i] the address is a
    // sum, so the left operands are followed down to the address node of tab, whose pointed-to
    // type holds the const.
    const ExprNode *a = target->left;
    while (a && a->op == EO_ADD) a = a->left;
    if (a && (a->op == EO_AUTOADDR || a->op == EO_STATICADDR) && a->type && a->type->base &&
        (a->type->base->qual & kQualConst)) {
        ExprError(183, "unmodifiable lvalue");
        return true;
    }
    return false;
}

// This test can change the tree: a conversion above an indirection is merged into it. A false
// result may come with error 183 already reported by CheckModifiable. With bitFlag set, bit-typed
// values are refused.
bool IsLvalue(ExprNode *node, bool bitFlag) {
    if (CheckModifiable(node)) return false;
    switch (node->op) {
    case EO_CONV: {
        // Conversions between pointer forms change the representation of the value, so reading the
        // object as the target type would not give the same result; they are refused before the
        // merge below.
        static const uint16_t pointerLike[] = {0x090C, 0x090D, 0x0C09, 0x0C0D, 0x0D09, 0x0D0C};
        for (uint16_t c : pointerLike)
            if (node->code == c) return false;
        ExprNode *inner = node->left;
        if (inner && inner->op == EO_ADD) return true;
        if (inner && inner->op == EO_VALUE && inner->left && inner->left->op != EO_STRING) {
            // The conversion is folded into the indirection: it reads the object as the target type.
            inner->type = node->type;
            // The type has to reach the inner node before the copy, which overwrites the outer
            // node completely. Because the outer node is reused, links from its parent stay valid.
            inner->vkind = node->vkind;
            *node = *inner;
            return true;
        }
        return false;
    }
    case EO_VALUE:
    case EO_VALUE1:
    case EO_VALUE2: return !(bitFlag && IsBitTyped(node));
    case EO_FIELD:
    case EO_DEREF: return true;
    default: return false;
    }
}

// Space 0 stands for an unknown or generic space and gives no warning.
void CheckPointerMspace(const TypeRec *type, uint8_t space, const char *name) {
    if (space != 0 && IsMspacePointer(type) && type->space != space)
        ReportNameWarning(259, name, "pointer: different mspace", 1);
}

// For a pointer bound to a memory space the type decides; otherwise the space recorded in the node
// is used.
uint8_t ValueSpace(const ExprNode *value) { return IsMspacePointer(value->type) ? value->type->space : value->vspace; }

// The check is not symmetric: an MS_PDATA value assigned to an MS_XDATA pointer passes silently,
// while the reverse gives warning 259. MS_DATA and MS_IDATA accept each other. A value of space 0
// passes everywhere.
void CheckAssignedMspace(const TypeRec *target, uint8_t valueSpace) {
    if (!IsMspacePointer(target)) return;
    bool warn = false;
    switch (target->space) {
    case MS_IDATA:
    case MS_DATA: warn = valueSpace == MS_XDATA || valueSpace == MS_PDATA || valueSpace == MS_CODE; break;
    case MS_XDATA: warn = valueSpace == MS_DATA || valueSpace == MS_IDATA || valueSpace == MS_CODE; break;
    case MS_PDATA: warn = valueSpace == MS_XDATA || valueSpace == MS_IDATA || valueSpace == MS_CODE; break;
    default: break;
    }
    if (warn) ReportNameWarning(259, "=", "pointer: different mspace", 1);
}

namespace {
bool IsVoidPointer(const TypeRec *t) {
    return t && (t->kind == TK_VOIDPTR || (IsPointerKind(t->kind) && t->base && t->base->kind == TK_VOID));
}
} // namespace

// A null type or a void pointer on either side matches anything.
void CheckPointerTargets(const TypeRec *a, const TypeRec *b) {
    if (!a || !b || IsVoidPointer(a) || IsVoidPointer(b)) return;
    const bool fa = IsFunctionKind(a->kind), fb = IsFunctionKind(b->kind);
    const bool pa = IsPointerKind(a->kind), pb = IsPointerKind(b->kind);
    if ((pa && fb) || (fa && pb)) {
        // A pointer against a function: its target against the function type, always reported.
        if (!CompatibleTypes(pa ? a->base : const_cast<TypeRec *>(a), pb ? b->base : const_cast<TypeRec *>(b)))
            ReportWarning(182, "pointer to different objects", 2);
        return;
    }
    const TypeRec *x = a, *y = b;
    // An array beside a plain pointer, or types of different size, cannot match as wholes, so what
    // they point to is compared. A three-byte and a two-byte pointer to char both lead to char and
    // give no warning.
    if ((pa && pb && IsArrayType(a) != IsArrayType(b)) || a->size != b->size) {
        x = a->base;
        y = b->base;
    }
    if (!CompatibleTypes(const_cast<TypeRec *>(x), const_cast<TypeRec *>(y)) && !ReadingInitialiser)
        ReportWarning(182, "pointer to different objects", 2);
}

// Only constants can be judged; other values give false, as does a constant that already has this
// enum type.
bool IsForeignEnumConstant(const TypeRec *enumType, const ExprNode *value) {
    if (!(enumType->extraFlags & 2) || !enumType->base || value->op != EO_CONST || value->type == enumType)
        return false;
    const int64_t v = ConstValueOf(value);
    // Enumerator values are kept in the offset field as 16 bits and are compared signed: FFFFH
    // matches an int constant of -1, but not an unsigned constant of 65535.
    for (const Symbol *m = enumType->base->members; m; m = m->next)
        if (static_cast<int16_t>(m->offset) == v) return false;
    return true;
}

void MspaceMismatch(uint8_t space1, uint8_t space2, uint8_t op) {
    if (space1 && space2 && space1 != space2) ReportNameWarning(185, ExprOpName(op), "different memory space", 2);
}

// Equal columns need no node, except for the generic pointer: a conversion to TC_PTR gets one even
// when the source is TC_PTR too.
bool ConversionNeeded(uint16_t code) { return (code & 0xFF) == TC_PTR || (code >> 8) != (code & 0xFF); }

bool CheckPointerConversion(uint16_t code) {
    if (IsLegalPointerConversion(code)) return true;
    ExprError(214, "illegal pointer conversion");
    return false;
}

// The caller supplies the columns because the node's type alone may not tell how a pointer is
// represented. After an illegal conversion the node comes back with its old type.
ExprNode *ConvertByColumns(ExprNode *node, TypeRec *type, uint8_t from, uint8_t to) {
    if (ExprErrorFlag) return node;
    // Signed char and int are moved to the next column, their unsigned partner, so signedness
    // makes no difference here: int to unsigned int ends with equal columns and only changes the
    // type. This depends on each unsigned column following its signed one.
    if (from == TC_CHAR || from == TC_INT) ++from;
    if (to == TC_CHAR || to == TC_INT) ++to;
    const uint16_t code = static_cast<uint16_t>(from << 8 | to);
    if (IsPointerConversionCode(code) && !CheckPointerConversion(code)) return node;
    if (ConversionNeeded(code)) {
        ExprNode *conv = MakeUnary(EO_CONV, node);
        conv->code = code;
        // MakeUnary leaves the space unset. A pointer bound to a space imposes it; otherwise the
        // operand's space is carried along.
        conv->vspace = IsMspacePointer(type) ? type->space : node->vspace;
        node = conv;
    }
    // Reached also without a new node, in which case the operand itself is retyped, visible to
    // everything that links to it.
    node->type = type;
    node->vkind = type->kind;
    return node;
}

// Unlike ConvertByColumns this keeps signed and unsigned columns apart, so int to unsigned int
// does get a conversion node, and the space is taken from the operand whatever the target is.
ExprNode *ConvertTo(ExprNode *node, TypeRec *type) {
    if (ExprErrorFlag) return node;
    const uint16_t code = static_cast<uint16_t>(ColumnOfType(node->type) << 8 | ColumnOfType(type));
    if (IsPointerConversionCode(code) && !CheckPointerConversion(code)) return node;
    if (ConversionNeeded(code)) {
        ExprNode *conv = MakeUnary(EO_CONV, node);
        conv->code = code;
        conv->vspace = node->vspace;
        node = conv;
    }
    node->type = type;
    node->vkind = type->kind;
    return node;
}

// When both conversions start from the same column, the outer code already describes the whole way
// from the innermost operand, so the inner node is bypassed. One level is removed per call.
ExprNode *MergeConversions(ExprNode *node) {
    if (node->op == EO_CONV && node->left && node->left->op == EO_CONV &&
        (node->left->code >> 8) == (node->code >> 8)) {
        node->left = node->left->left;
    }
    return node;
}

namespace {
uint8_t PointerColumnOfSize(const TypeRec *pointerType) {
    return pointerType->size == 1 ? TC_OFFS1 : pointerType->size == 2 ? TC_OFFS2 : TC_PTR;
}
} // namespace

// For pointers, aggregates, addresses and strings the source column comes from PointerClassOf,
// which looks at the node and not just at its type. Numbers use the column of their type.
ExprNode *ToPointerOfSize(ExprNode *node, TypeRec *pointerType) {
    if (ExprErrorFlag || !pointerType) return node;
    const uint8_t kind = node->type ? node->type->kind : uint8_t{TK_VOID};
    const uint8_t from = IsPointerKind(kind) || IsStructOrUnion(kind) || IsAddressNode(node) || node->op == EO_STRING
                             ? PointerClassOf(node).column
                             : ColumnOfType(node->type);
    return ConvertByColumns(node, pointerType, from, PointerColumnOfSize(pointerType));
}

// The pointer class is used only when it is a one- or two-byte offset. An integer constant is
// classed as TC_PTR, so it falls back to its type and converts as the integer it is.
ExprNode *ToPointerLike(ExprNode *node, TypeRec *pointerType) {
    if (ExprErrorFlag || !pointerType) return node;
    const uint8_t cls = PointerClassOf(node).column;
    const uint8_t from = cls == TC_OFFS1 || cls == TC_OFFS2 ? cls : ColumnOfType(node->type);
    return ConvertByColumns(node, pointerType, from, PointerColumnOfSize(pointerType));
}

ExprNode *ToPointerType(ExprNode *node, TypeRec *pointerType) {
    if (ExprErrorFlag || !pointerType) return node;
    // Arrays and structures are reached through a generic pointer.
    if (IsArrayType(pointerType) || IsStructOrUnion(pointerType)) pointerType = GenericPtrType;
    return ToPointerOfSize(node, pointerType);
}

// Leaves, calls, assignments and structure copies are returned as they are and stand for the
// address themselves.
ExprNode *ToGenericPointer(ExprNode *node) {
    if (ExprErrorFlag || !node) return node;
    const uint8_t op = node->op;
    if (NodeArity(node) == 0 || op == EO_CALL || op == EO_ICALL || (op >= EO_ASSIGN && op <= EO_MODASN) ||
        op == EO_STRUCTCOPY)
        return node;
    // Anything else is an object: its address is taken, in the space the object lies in.
    ExprNode *address = MakeUnary(EO_ADDROF, node);
    address->type = GenericPtrType;
    address->vkind = GenericPtrType->kind;
    address->vspace = node->vspace;
    return address;
}

// Reuses the assignment node: both sides become addresses first, then the operator changes, so the
// parent's link stays valid.
ExprNode *MakeStructCopy(ExprNode *node) {
    if (ExprErrorFlag) return node;
    node->left = ToGenericPointer(node->left);
    node->right = ToGenericPointer(node->right);
    node->op = EO_STRUCTCOPY;
    return node;
}

// Finds how a pointer value is represented (one byte, two bytes or generic) and which space it
// addresses. The node is asked first and the type only when the node does not settle it.
PointerClass PointerClassOf(const ExprNode *node) {
    switch (node->op) {
    case EO_CONST: {
        // A constant of a one- or two-byte pointer type is such a pointer: (char xdata *)0x300
        // made generic addresses XDATA.
        const TypeRec *t = node->type;
        if (IsPointerType(t) && (t->size == 1 || t->size == 2) && t->space >= MS_IDATA && t->space <= MS_CODE)
            return {t->size == 1 ? uint8_t{TC_OFFS1} : uint8_t{TC_OFFS2}, t->space};
        uint8_t space = 0;
        if (node->value >= 1 && node->value <= 5)
            space = static_cast<uint8_t>(node->value);
        else if (TargetCore().HasFarPointers() && node->type)
            space = node->type->space;
        return {TC_PTR, space};
    }
    case EO_ABSADDR: return {TC_PTR, MS_DATA};
    case EO_STRING: return {TC_PTR, node->vspace};
    case EO_AUTOADDR:
    case EO_STATICADDR: return {TC_PTR, node->sym ? node->sym->mspace : node->vspace};
    case EO_VALUE1: return {TC_OFFS1, node->vspace};
    case EO_VALUE2: return {TC_OFFS2, node->vspace};
    case EO_CONV:
        // A conversion answers with its target column. If that is no pointer column, the type
        // below decides.
        if ((node->code & 0xFF) >= TC_PTR && (node->code & 0xFF) <= TC_OFFS2)
            return {static_cast<uint8_t>(node->code & 0xFF), node->vspace};
        break;
    case EO_POSTINC:
    case EO_POSTDEC:
    case EO_PREINC:
    case EO_PREDEC:
    case EO_ADD:
    case EO_SUB:
    case EO_ADDASN:
    // Pointer arithmetic keeps the class of its left operand, so the pointer has to stand on the
    // left of a sum.
    case EO_SUBASN: return PointerClassOf(node->left);
    default: break;
    }
    const TypeRec *t = node->type;
    if (!t || IsStructOrUnion(t) || IsArrayType(t)) return {TC_PTR, t ? t->space : uint8_t{0}};
    // The space fixes the width of an address: one byte for MS_IDATA, MS_PDATA and MS_DATA, two
    // for MS_XDATA, MS_CODE and MS_EDATA. Others need the generic form.
    switch (t->space) {
    case MS_IDATA:
    case MS_PDATA:
    case MS_DATA: return {TC_OFFS1, t->space};
    case MS_XDATA:
    case MS_CODE:
    case MS_EDATA: return {TC_OFFS2, t->space};
    default: return {TC_PTR, t->space};
    }
}

// Unlisted kinds, short among them, give IntType, so pointers and aggregates have to be handled
// before calling this.
TypeRec *PredefinedTypeOfKind(uint8_t kind) {
    switch (kind) {
    case TK_BIT: return BitType;
    case TK_CHAR: return CharType;
    case TK_UCHAR: return UCharType;
    case TK_UINT:
    case TK_USHORT: return UIntType;
    case TK_LONG: return LongType;
    case TK_ULONG: return ULongType;
    case TK_FLOAT:
    case TK_DOUBLE: return FloatType;
    default: return IntType;
    }
}

// The upper bits of a stored value may be left over from a wider type, so they are cut or
// sign-extended by kind: FFH is -1 as char and 255 as unsigned char. Floats come back as their raw
// bits, not as a number.
int64_t ConstValueOf(const ExprNode *n) {
    const uint8_t kind = n->type ? n->type->kind : n->vkind;
    switch (kind) {
    case TK_BIT: return n->value & 1;
    case TK_CHAR: return Sext8(n->value);
    case TK_UCHAR: return n->value & 0xFF;
    case TK_INT:
    case TK_SHORT: return Sext16(n->value);
    case TK_UINT:
    case TK_USHORT: return n->value & 0xFFFF;
    case TK_LONG: return AsSigned32(n->value);
    default: return n->value;
    }
}

bool ConstIsZero(const ExprNode *n) {
    const uint8_t kind = n->type ? n->type->kind : n->vkind;
    // The sign bit is ignored, because -0.0 (80000000H) also compares equal to zero.
    if (kind == TK_FLOAT || kind == TK_DOUBLE) return (n->value & 0x7FFFFFFFu) == 0;
    return ConstValueOf(n) == 0;
}

// Works in two steps: the first switch brings the value to the target's number format, the second
// cuts it to the target's width. The node is changed in place, so a shared constant needs a copy
// first.
void ConvertConstant(ExprNode *node, TypeRec *type) {
    if (node->op != EO_CONST || !type) return;
    uint8_t from = node->type ? node->type->kind : node->vkind;
    uint32_t v = node->value;
    // A negative char becomes the int of the same value: 80H turns into FF80H, which widens to
    // -128 for a long or float target.
    if (from == TK_CHAR && (v & 0x80)) {
        v = ToBits(Sext8(v)) & 0xFFFF;
        from = TK_INT;
    } else if (from == TK_UCHAR && (v & 0xFFFF) >= 128) {
        // An unsigned char constant of 128 or more is taken as the int it holds: a constant
        // subtracted from an unsigned char, added as its negation, keeps its 16 bits (x - 'A' is
        // x + 0FFBFH, which converted to int is -65).
        v &= 0xFFFF;
        from = TK_INT;
    }
    const bool fromFloat = from == TK_FLOAT || from == TK_DOUBLE;
    const bool fromPointer = IsPointerKind(from) || from == TK_STRING;
    auto widened = [&]() -> uint32_t { // the value as a 32-bit integer
        if (fromFloat) return FloatToSigned32(BitsToFloat(v));
        if (fromPointer) return v & 0xFFFFFF;
        switch (from) {
        case TK_BIT:
        case TK_UCHAR: return v & 0xFF;
        case TK_UINT:
        case TK_USHORT: return v & 0xFFFF;
        case TK_CHAR: return ToBits(Sext8(v));
        case TK_INT:
        case TK_SHORT: return ToBits(Sext16(v));
        default: return v;
        }
    };
    switch (type->kind) {
    case TK_LONG: v = widened(); break;
    // Floats need their own unsigned conversion, since 3000000000.0 fits unsigned long but not
    // long.
    case TK_ULONG: v = fromFloat ? FloatToUnsigned32(BitsToFloat(v)) : widened(); break;
    case TK_FLOAT:
    case TK_DOUBLE:
        if (!fromFloat) {
            const uint32_t w = widened();
            // An int of -5 widens to FFFFFFFBH and must be read as signed to give -5.0; read as
            // unsigned it would become about 4.29e9.
            const bool isUnsigned = IsUnsignedKind(from) || fromPointer;
            v = FloatToBits(isUnsigned ? static_cast<float>(w) : static_cast<float>(AsSigned32(w)));
        }
        break;
    case TK_BIT:
        // A bit is 1 for every value that does not compare equal to 0: 0.5 too.
        if (fromFloat) v = BitsToFloat(v) != 0.0f;
        break;
    default:
        if (fromFloat)
            v = FloatToSigned32(BitsToFloat(v));
        else if (from == TK_CHAR)
            v = ToBits(Sext8(v)) & 0xFFFF;
        break;
    }
    switch (type->kind) {
    // The whole value is tested, not its lowest bit, so 256 becomes 1.
    case TK_BIT: v = v != 0; break;
    case TK_CHAR:
    case TK_UCHAR: v &= 0xFF; break;
    case TK_INT:
    case TK_UINT:
    case TK_SHORT:
    case TK_USHORT: v &= 0xFFFF; break;
    default: break;
    }
    node->value = v;
    node->type = type;
    node->vkind = type->kind;
}

// Gives a constant a pointer type and settles its memory space. In a generic pointer the space is
// also encoded in the value above the offset; one- and two-byte pointers keep the value unchanged
// and take the space of their type.
void ConstantToPointer(ExprNode *node, TypeRec *pointerType) {
    if (node->op != EO_CONST) return;
    uint32_t v = node->value;
    uint8_t space = pointerType->space;
    // A constant of a one- or two-byte pointer type addresses that pointer's space, also as a
    // generic pointer: (char *)(char xdata *)0x300 is XDATA 0300H.
    const uint8_t ownSpace =
        IsPointerType(node->type) && node->type->size < 3 && node->type->space <= MS_CODE ? node->type->space : 0;
    // A one-byte pointer keeps the value; the truncation is reported when a wider value first
    // becomes one, not again when a later conversion meets the pointer constant.
    const bool alreadyOneByte = IsPointerType(node->type) && node->type->size == 1;
    if (pointerType->size == 1 && v >= 256 && !alreadyOneByte) ReportWarning(260, "pointer truncation", 1);
    if (pointerType->size == 3) {
        // The null pointer has no space: value and space both stay 0, whatever space the pointer
        // type names. MS_HDATA is exempt and goes on to the branches below.
        if (v == 0 && space != MS_HDATA) {
            space = 0;
        } else if (TargetCore().HasFarPointers()) {
            if (v > 0xFFFFFF) v &= 0xFFFFFF;
            // With this combination the space is chosen again: the constant's own pointer space if
            // it has one, else MS_HDATA.
            if (TargetCore().HasMxInstructions() && node->vspace == MS_XDATA && space == MS_HDATA) space = 0;
            if (space == 0) space = ownSpace;
            if (space == 0) {
                if (!TargetCore().Mx51p()) ReportWarning(196, "mspace probably invalid", 1);
                space = MS_HDATA;
            }
            // Far offsets fill 24 bits, so the mark sits in bit 24, above them: 012345H becomes
            // 1012345H.
            if (space == MS_HDATA) v |= 1u << 24;
        } else if (ownSpace != MS_GENERIC) {
            v = (v & 0xFFFF) | static_cast<uint32_t>(ownSpace) << 16;
            space = ownSpace;
        } else if (v >= 0x10000 && v <= 0x5FFFF) {
            space = static_cast<uint8_t>(v >> 16);
        } else {
            if (v > 0xFFFF) ReportWarning(196, "mspace probably invalid", 1);
            // A plain number names no space and is taken as MS_DATA. Above 5FFFFH the upper part
            // is no valid space; it is dropped after a warning.
            v = (v & 0xFFFF) | static_cast<uint32_t>(MS_DATA) << 16;
            space = MS_DATA;
        }
    }
    node->value = v;
    node->vspace = space;
    node->type = pointerType;
    node->vkind = pointerType->kind;
}

// Signedness is kept while the width shrinks: an unsigned 200 gives UCharType, but a signed 200
// gives IntType because char ends at 127. Values beyond 16 bits, floats and pointers keep their
// type.
TypeRec *SmallestTypeForConstant(const ExprNode *node) {
    const uint8_t kind = node->type ? node->type->kind : node->vkind;
    if (kind == TK_FLOAT || kind == TK_DOUBLE || IsPointerKind(kind)) return node->type;
    const int64_t v = ConstValueOf(node);
    if (IsUnsignedKind(kind)) {
        if (v < 256) return UCharType;
        if (v <= 0xFFFF) return UIntType;
    } else {
        if (v >= -128 && v <= 127) return CharType;
        if (v >= -32768 && v <= 32767) return IntType;
    }
    return node->type;
}

// Chooses the type for an operation between a constant and an operand of type other. Null means
// that no such type was found and the caller has to decide; constants needing more than 16 bits
// end that way unless kQualFixed holds their type.
TypeRec *FitConstantToType(const ExprNode *c, const TypeRec *other) {
    const uint8_t kind = c->type ? c->type->kind : c->vkind;
    if (kind == TK_FLOAT || kind == TK_DOUBLE || IsPointerKind(kind)) return nullptr;
    if (c->qual & kQualFixed) return c->type;
    int64_t v = ConstValueOf(c);
    if (kind == TK_LONG && !(v >= -32768 && v <= 32767)) return nullptr;
    if (kind == TK_ULONG && v > 0xFFFF) return nullptr;
    const bool signedConst = IsSignedKind(kind);
    // Both range checks above have passed, so cutting to 16 bits loses nothing.
    v = signedConst ? Sext16(static_cast<uint32_t>(v)) : (v & 0xFFFF);
    if (!other || other->kind < TK_CHAR || other->kind > TK_ULONG) return nullptr;
    // A char beside an unsigned int constant is C's unsigned int: u - 5U is 65531 for u = 0 and
    // s + 5U is 65531 for s = -10, widened to long or compared.
    if ((kind == TK_UINT || kind == TK_USHORT) && (other->kind == TK_CHAR || other->kind == TK_UCHAR)) return UIntType;
    TypeRec *t = const_cast<TypeRec *>(other);
    if (IsUnsignedKind(other->kind)) {
        if (v >= 0 && v < 256) return t;
        if (other->kind == TK_UCHAR) {
            // From -256 to -1 the high byte is FFH, so the low byte carries the information: -65
            // is FFBFH and the operation can stay in unsigned char.
            if (kind == TK_INT && v < 0 && v >= -256) return t; // high byte 0xFF
            // An unsigned char promotes to int: beside a signed constant beyond a byte the
            // operation is C's int (v - 300 is negative), beside an unsigned long one that
            // 16 bits hold unsigned int.
            if (v < 0) return nullptr;
            return signedConst ? IntType : UIntType;
        }
        // A negative constant beside an unsigned int or unsigned long gives null, because the
        // unsigned type cannot hold it.
        return v >= 0 && v <= 0xFFFF ? t : nullptr;
    }
    if (v >= -128 && v <= 127) return t;
    // 300 beside a char needs IntType, while beside an int or long the other operand's type is
    // wide enough.
    if (v >= -32768 && v <= 32767) return other->kind == TK_CHAR ? IntType : t;
    // Reached by unsigned constants above 32767 beside a signed operand, such as 40000U beside an
    // int.
    return nullptr;
}
