#include "expressions/type_columns.h"

#include <initializer_list>

#include "base/source_position.h"
#include "expressions/expr_nodes.h"
#include "symbols/types.h"
#include "target/core.h"

uint16_t SimplifyConversionCode(uint16_t code, bool final, uint8_t qual) {
    if (qual & kQualFixed) return code;
    const uint8_t from = code >> 8, to = code & 0xFF;
    if (from == to && (to != TC_PTR || final)) return 0;
    if (code == 0x0203 || code == 0x0302 || code == 0x0405 || code == 0x0504) return 0;
    return code;
}

uint8_t PointerSpaceOf(const ExprNode *node, bool flag) {
    switch (node->op) {
    case EO_VALUE:
    case EO_VALUE1:
    case EO_VALUE2: return flag || !node->left ? node->vspace : node->left->vspace;
    case EO_POSTINC:
    case EO_POSTDEC:
    case EO_ASSIGN:
    case EO_PREINC:
    case EO_PREDEC: return node->left ? node->left->vspace : node->vspace;
    case EO_ADD:
    case EO_SUB:
        if (node->vkind == TC_PTR) return 0;
        return node->vspace;
    default: return node->vspace;
    }
}

namespace {

const ExprNode *BelowConversions(const ExprNode *n) {
    while (n && n->op == EO_CONV) n = n->left;
    return n;
}

// A conversion of an already walked operand into a column, in a given space.
ExprNode *ConvertColumn(ExprNode *operand, uint8_t to, TypeRec *type, uint8_t space) {
    ExprNode *conv = NewExprNode(EO_CONV);
    conv->left = operand;
    conv->code = static_cast<uint16_t>(operand->vkind << 8 | to);
    conv->vkind = to;
    conv->vspace = space;
    conv->type = type;
    conv->cflags = operand->cflags & 3;
    return conv;
}

// A generic pointer constant whose tag (bits 16..23) names a space the offset form can reach.
bool TagNarrowable(uint8_t tag) {
    if (tag >= MS_IDATA && tag <= MS_CODE) return true;
    return tag == MS_EDATA && TargetCore().HasEdata();
}

ExprNode *NarrowAddressOperand(ExprNode *node, bool flag) {
    if (node->vspace == MS_EDATA || node->vspace == MS_HDATA) return node;
    switch (node->op) {
    case EO_CONST: {
        const uint8_t tag = static_cast<uint8_t>(node->value >> 16);
        if (node->vkind == TC_PTR && TagNarrowable(tag)) {
            node->vkind = TC_OFFS;
            node->vspace = tag;
            node->value &= 0xFFFF;
        }
        return node;
    }
    case EO_ABSADDR:
    case EO_AUTOADDR:
    case EO_STATICADDR:
    case EO_STRING: return node;
    case EO_CONV:
        if ((node->code & 0xFF) == TC_OFFS && node->left->op == EO_CONST) {
            node->left->vkind = TC_OFFS;
            return node->left;
        }
        if (node->left->op == EO_ADDROF) return node->left;
        if (flag && !(node->qual & kQualFixed) && IsIntegerColumn(node->vkind)) {
            node->code = static_cast<uint16_t>((node->code & 0xFF00) | TC_OFFS);
            node->vkind = TC_OFFS;
        }
        return node;
    case EO_ADDROF:
        node->left = NarrowAddressOperand(node->left, flag);
        node->vspace = node->left->vspace;
        // The address is its operand's, in the operand's narrowed column.
        if (IsAddressColumn(node->vkind) && IsAddressColumn(node->left->vkind)) node->vkind = node->left->vkind;
        return node;
    case EO_ADD:
        if (node->vkind == TC_PTR) {
            node->left = NarrowAddressOperand(node->left, flag);
            if (node->left->vkind == TC_OFFS || IsAddressNode(node->left)) {
                node->vkind = TC_OFFS;
                node->vspace = node->left->vspace;
                ExprNode *&index = node->right;
                // A signed char index reached through a 16-bit offset is sign-extended first;
                // an 8-bit offset (IDATA, DATA, PDATA) adds it as it is.
                const uint8_t space = node->vspace;
                if (IsValueNode(index) && index->vkind == TC_CHAR &&
                    (space == MS_GENERIC || space == MS_XDATA || space == MS_CODE))
                    index = ConvertColumn(index, TC_INT, IntType, index->vspace);
                else if (index->op == EO_MUL && IsIntegerColumn(index->vkind))
                    index->vkind = TC_OFFS;
            }
        }
        return node;
    case EO_MUL:
        if (flag && IsIntegerColumn(node->vkind)) node->vkind = TC_OFFS;
        return node;
    default: return node;
    }
}

// An address whose operand kept another address column than its pointer type gives (an element
// of a two-dimensional array, &a[i][j], summed as a generic pointer or as an offset) is made in
// the type's form, the form in which a return, a store, an argument or a compare reads a value
// of that type: a memory-specific pointer from the offset its sum narrows to, a generic one with
// the space of its offset. An object's own address is a constant that each of them reads in its
// own form.
ExprNode *AddressInTypeForm(ExprNode *node) {
    if (!node->type || !IsPointerType(node->type) || IsAddressNode(node->left)) return node;
    const uint8_t want = PointerColumn(node->type);
    if (node->vkind == want) return node;
    if (want != TC_PTR) {
        node->left = NarrowAddressOperand(node->left, true);
        node->vkind = node->left->vkind;
        node->vspace = node->left->vspace;
        if (node->vkind == want) return node;
    }
    return ConvertColumn(node, want, node->type, node->vspace);
}

// A 1- or 2-byte pointer value used as an address becomes an OFFS.
ExprNode *FixPointerWidthOperand(ExprNode *node) {
    if (node->op == EO_ADD) {
        node->right = FixPointerWidthOperand(node->right);
        node->left = FixPointerWidthOperand(node->left);
        return node;
    }
    if (node->vkind != TC_OFFS1 && node->vkind != TC_OFFS2) return node;
    if (node->op == EO_CONST) {
        node->vkind = TC_OFFS;
        return node;
    }
    return ConvertColumn(node, TC_OFFS, node->type,
                         node->type && IsPointerType(node->type) ? node->type->space : node->vspace);
}

ExprNode *ColumnsOfConversion(ExprNode *node) {
    ExprNode *operand = node->left;
    uint8_t to = node->vkind;
    if (to == TC_PTR) {
        // A conversion to a pointer: its operand is an address, narrowed unless it stays generic.
        to = PointerColumn(node->type);
        node->left = operand = NarrowAddressOperand(operand, to != TC_PTR);
    }
    if (operand->op == EO_SEQ && operand->right) {
        // The value of a sequence is its right operand: that is converted, and the sequence
        // delivers the converted value ((x, c) made an int).
        node->left = operand->right;
        operand->right = ColumnsOfConversion(node);
        operand->type = operand->right->type;
        operand->vkind = operand->right->vkind;
        operand->vspace = operand->right->vspace;
        return operand;
    }
    if (operand->op == EO_SEQ) {
        node->vkind = operand->vkind;
        node->vspace = operand->vspace;
        return node;
    }
    const uint8_t from = operand->vkind == TC_STRU ? uint8_t{TC_PTR} : operand->vkind;
    const uint16_t code = SimplifyConversionCode(static_cast<uint16_t>(from << 8 | to), true, node->qual);
    if (code == 0) {
        // A memory-specific address computed as a generic pointer already (a reentrant frame's
        // address sum) stands for the generic pointer the conversion made: it takes its type, by
        // which a compare chooses its column.
        if (to == TC_PTR && IsPointerType(operand->type) && PointerColumn(operand->type) != TC_PTR)
            operand->type = node->type;
        return operand;
    }
    node->code = code;
    node->vkind = to;
    // A 1- or 2-byte pointer widened to a generic one carries the space it points into.
    const bool fromShortPointer = from == TC_OFFS1 || from == TC_OFFS2;
    node->vspace = IsMspacePointer(node->type) ? node->type->space : PointerSpaceOf(operand, fromShortPointer);
    // A generic pointer made from a char or int carries no space of its own.
    if (to == TC_PTR && from >= TC_CHAR && from <= TC_UINT) node->vspace = 0;
    return node;
}

// A generic pointer widened from a 1- or 2-byte pointer value (codes 0x0C09, 0x0D09).
bool IsShortPointerWidening(const ExprNode *n) { return n->op == EO_CONV && (n->code == 0x0C09 || n->code == 0x0D09); }

// An address that is a pointer variable's value: read, stepped or just assigned.
bool IsPointerVariableValue(const ExprNode *n) {
    switch (n->op) {
    case EO_VALUE:
    case EO_POSTINC:
    case EO_PREINC:
    case EO_POSTDEC:
    case EO_PREDEC:
    case EO_ASSIGN:
    case EO_ADDASN:
    case EO_SUBASN: return true;
    default: return false;
    }
}

// Columns of a read at an address (op 6) and of a bit-field extraction (op 7).
ExprNode *ColumnsOfIndirection(ExprNode *node) {
    if (node->vspace == MS_EDATA || node->vspace == MS_HDATA) {
        // EDATA is reached through a 2-byte address; HDATA addresses stay generic.
        if (node->left->vkind != TC_PTR) node->left->vkind = TC_OFFS2;
        return node;
    }
    ExprNode *address = node->left;
    if (TargetCore().ExtendedAddressing() && IsShortPointerWidening(address) && IsValueNode(address->left)) {
        // Read through the 1- or 2-byte pointer itself, in the space it points into.
        node->left = address = address->left;
        node->vspace = address->vspace;
    } else if (address->op == EO_CONV && (address->code & 0xFF) == TC_PTR) {
        // A generic pointer made from a char or int: its space is only known at run time.
        const uint8_t from = address->code >> 8;
        if (from >= TC_CHAR && from <= TC_UINT) node->vspace = address->vspace = 0;
    }
    node->left = address = FixPointerWidthOperand(NarrowAddressOperand(address, true));
    node->vspace = address->vspace;
    if (IsShortPointerWidening(address)) {
        address->code = static_cast<uint16_t>((address->code & 0xFF00) | TC_OFFS);
        address->vkind = TC_OFFS;
    }
    // A generic pointer variable's value points where the value says; the space its address node
    // carries is the variable's own.
    if (address->vkind == TC_PTR && IsPointerVariableValue(address)) node->vspace = 0;
    return node;
}

ExprNode *ColumnsOfUnary(ExprNode *node) {
    if (node->op == EO_CONV && node->left->op == EO_MUL && !(node->left->qual & kQualFixed) &&
        (node->code == 0x0304 || node->code == 0x0305)) {
        // A byte product widened to int is computed as a 16-bit product.
        node->code = node->code == 0x0304 ? 0x0504 : 0x0505;
        node->left->type = UIntType;
        node->left->vkind = TK_UINT;
    }
    node->left = AssignColumns(node->left);
    switch (node->op) {
    case EO_VALUE:
    case EO_FIELD: return ColumnsOfIndirection(node);
    case EO_VALUE1:
    case EO_VALUE2:
        node->left = FixPointerWidthOperand(node->left);
        // A 2-byte function pointer keeps the space it is read from; data pointers the space
        // they point into.
        if (node->op == EO_VALUE2 && IsFunctionPointer(node->type))
            node->vspace = node->left->vspace;
        else if (node->type && IsPointerType(node->type))
            node->vspace = node->type->space;
        node->vkind = node->op == EO_VALUE1 ? TC_OFFS1 : TC_OFFS2;
        break;
    case EO_CONV: return ColumnsOfConversion(node);
    case EO_ADDROF: {
        const uint8_t c = node->left->vkind;
        const bool array = node->left->type && IsArrayType(node->left->type);
        // An address retyped to an integer in place (the operands of a pointer difference) is
        // made in its own column and converted to the integer, as a cast converts it: an address
        // operand of an integer operation would be read as the variable at that address.
        const uint8_t integer = node->type ? KindToColumn[node->type->kind] : uint8_t{TC_VOID};
        node->vkind = array || IsAddressColumn(c) ? c : PointerColumn(node->type);
        node->vspace = node->left->vspace;
        if (IsIntegerColumn(integer)) return ConvertColumn(node, integer, node->type, node->vspace);
        return array ? node : AddressInTypeForm(node);
    }
    default: break;
    }
    return node;
}

bool IsLongColumn(uint8_t column) { return column == TC_LONG || column == TC_ULONG; }

// The column of a relation's operands by their pointer size (the first pointer-typed one). An
// object's address balanced against a pointer keeps its object's pointer type (a DATA object's is
// one byte) while it is made in the other side's form: the other side decides then.
uint8_t OperandPointerColumn(const ExprNode *node) {
    auto isAddress = [](const ExprNode *n) { return IsAddressNode(n) || n->op == EO_ADDROF; };
    const ExprNode *l = node->left, *r = node->right;
    const ExprNode *operand = l && l->op != EO_CONST ? l : r;
    if (operand == l && isAddress(l) && r && r->op != EO_CONST && !isAddress(r)) operand = r;
    return PointerColumn(operand ? operand->type : nullptr);
}

// A "-" of long kind subtracts generic pointers converted to long directly, not through the
// narrower column they were converted to on the way.
void SubtractPointersAsLongs(ExprNode *node) {
    for (ExprNode *operand : {node->left, node->right}) {
        if (!operand || operand->op != EO_CONV || !operand->type ||
            (operand->type->kind != TK_LONG && operand->type->kind != TK_ULONG))
            continue;
        const ExprNode *inner = operand->left;
        if (inner->op == EO_CONV && inner->code >> 8 == TC_PTR) operand->left = inner->left;
    }
}

// "+" and "-" of an address in EDATA or HDATA: EDATA sums of an object's address or of a
// memory-specific pointer are 2-byte pointers, the rest stay generic; a byte product as index is
// needed in 16 bits.
void ColumnsOfFarAddressSum(ExprNode *node) {
    if (node->vspace == MS_EDATA && (IsAddressNode(node->left) || node->left->vkind != TC_PTR)) node->vkind = TC_OFFS2;
    ExprNode *index = node->right;
    if (index->op == EO_MUL && (index->vkind == TC_CHAR || index->vkind == TC_UCHAR)) {
        index->vkind = TC_UINT;
        index->type = UIntType;
    }
}

// Columns of a node whose value is a generic pointer (column 9).
void ColumnsOfPointerValue(ExprNode *node) {
    const uint8_t op = node->op;
    if (IsRelationOp(op)) {
        node->vspace = OperandPointerColumn(node);
        node->vkind = ColumnOfType(node->preNarrowType ? node->preNarrowType : node->type);
        return;
    }
    if (op == EO_SUBASN && node->right->op != EO_CONST) {
        // p -= n is done as p += -n.
        ExprNode *negated = MakeUnary(EO_NEG, node->right);
        negated->vspace = node->right->vspace;
        node->right = negated;
        node->op = EO_ADDASN;
    }
    switch (node->op) {
    case EO_ASSIGN:
    case EO_ADDASN:
    case EO_SUBASN:
        node->vkind = node->left->vkind;
        node->vspace = PointerSpaceOf(node->left, true);
        break;
    case EO_POSTINC:
    case EO_PREINC:
    case EO_POSTDEC:
    case EO_PREDEC:
        node->vspace = node->left->vspace;
        node->vkind = PointerColumn(node->type);
        break;
    case EO_COND: {
        const ExprNode *first = node->right->op == EO_SEQ ? node->right->left : node->right;
        node->vkind = first->vkind;
        node->vspace = first->vspace;
        break;
    }
    case EO_ADD:
    case EO_SUB:
        // A structure on the left is a call's result, which is the structure's address: a
        // generic pointer (getst().m).
        node->vkind = node->left->vkind == TC_STRU ? uint8_t{TC_PTR} : node->left->vkind;
        if (!(node->left->op == EO_VALUE && node->left->vkind == TC_PTR))
            node->vspace = PointerSpaceOf(node->left, true);
        break;
    case EO_ARG:
    case EO_CALL:
    case EO_ICALL: node->vkind = PointerColumn(node->type); break;
    default:
        if (IsAssignmentOp(node->op)) {
            node->vkind = node->right->vkind;
            node->vspace = node->left->vspace;
        }
        break;
    }
}

// A structure passed by value: its value is the structure itself, not an address of it.
void StructArgumentValue(ExprNode *node) {
    ExprNode **slot = &node->left;
    while ((*slot)->op == EO_CONV) {
        (*slot)->vkind = TC_STRU;
        slot = &(*slot)->left;
    }
    if ((*slot)->op == EO_ADDROF) *slot = (*slot)->left;
}

// Both arms of a conditional of pointer type deliver to one place, in the form of the node's
// pointer type. An object's own address (an address node) is made as a generic pointer whatever
// its type: an arm `&x` of a `char xdata *` conditional is converted to the 2-byte form the other
// arm (a null constant, another xdata pointer) is in.
void DeliverBranchesInPointerForm(ExprNode *node) {
    ExprNode *branches = node->right;
    if (!node->type || !IsPointerType(node->type) || !branches || branches->op != EO_SEQ) return;
    const uint8_t want = PointerColumn(node->type);
    for (ExprNode **arm : {&branches->left, &branches->right}) {
        ExprNode *b = *arm;
        const bool objectAddress = IsAddressNode(b) || (b->op == EO_ADDROF && IsAddressNode(b->left));
        if (b->vkind == want || !objectAddress) continue;
        *arm = ConvertColumn(b, want, node->type, IsMspacePointer(node->type) ? node->type->space : b->vspace);
    }
    branches->vkind = want;
}

ExprNode *ColumnsOfBinary(ExprNode *node) {
    const uint8_t op = node->op;
    // The value of an assignment or argument (the argument's left) is its right or left operand.
    ExprNode *value = op == EO_ARG ? node->left : op == EO_ASSIGN ? node->right : nullptr;
    if (value && value->op == EO_CONST && node->vkind == TC_PTR && IsPointerType(node->type)) {
        value->type = node->type;
        value->vkind = node->type->kind;
    }
    if (op == EO_SUB && IsLongColumn(node->vkind)) SubtractPointersAsLongs(node);
    node->left = AssignColumns(node->left);
    if (node->right) node->right = AssignColumns(node->right);
    if (TargetCore().HasMxInstructions() && op == EO_ADD && node->vkind == TC_PTR && node->left->vkind == TC_PTR &&
        IsLongColumn(node->right->vkind))
        node->right = ConvertColumn(node->right, TC_PTR, node->type, 0);
    if (op == EO_COND) DeliverBranchesInPointerForm(node);
    if (node->vkind == TC_STRU &&
        (node->left->vkind == TC_OFFS || node->left->vkind == TC_OFFS1 || node->left->vkind == TC_OFFS2))
        node->vkind = node->left->vkind;
    if ((op == EO_ADD || op == EO_SUB) && node->vkind == TC_PTR &&
        (node->vspace == MS_EDATA || node->vspace == MS_HDATA))
        ColumnsOfFarAddressSum(node);
    if (node->vkind == TC_PTR) {
        ColumnsOfPointerValue(node);
    } else if (IsRelationOp(op)) {
        // The operand kind recorded in vspace becomes the operand column.
        const uint8_t kind = node->OperandKind();
        node->SetOperandColumn(kind < 24 ? KindToColumn[kind] : uint8_t{TC_VOID});
        if (node->OperandColumn() == TC_PTR) node->SetOperandColumn(OperandPointerColumn(node));
    }
    // An assignment to a 2-byte pointer stores a generic constant as a 2-byte one.
    if (op == EO_ASSIGN && node->vkind == TC_OFFS2 && node->left->op == EO_VALUE2 && node->right->op == EO_CONST &&
        node->right->vkind == TC_PTR)
        node->right->vkind = TC_OFFS2;
    // A product in int with a multiplier beyond a byte cannot be a byte multiplication.
    if (op == EO_MUL && (node->vkind == TC_INT || node->vkind == TC_UINT) && node->right->op == EO_CONST &&
        (node->right->value & 0xFFFF) >= 256) {
        node->right->vkind = node->vkind;
        node->right->type = node->type;
        if (node->left->vkind == TC_CHAR || node->left->vkind == TC_UCHAR)
            node->left = ConvertColumn(node->left, node->vkind, node->type, node->left->vspace);
    }
    if (op == EO_ARG && node->vkind == TC_STRU) StructArgumentValue(node);
    return node;
}

} // namespace

ExprNode *SplitChainedAssignment(ExprNode *node) {
    // Collect the chain from the outermost assignment inwards.
    ExprNode *chain[64];
    int n = 0;
    ExprNode *cur = node;
    while (cur && cur->op == EO_ASSIGN && n < 64) {
        chain[n++] = cur;
        const ExprNode *value = BelowConversions(cur->right);
        if (!value || value->op != EO_ASSIGN) break;
        cur = const_cast<ExprNode *>(value);
    }
    const ExprNode *last = n ? BelowConversions(chain[n - 1]->right) : nullptr;
    if (n < 2 || !last || last->op != EO_CONST) return node;
    // Innermost first: each assignment stores the value the previous one stored, converted
    // through its own target's type.
    ExprNode *value = CopyTree(last);
    ExprNode *result = nullptr;
    for (int i = n - 1; i >= 0; --i) {
        ExprNode *assign = chain[i];
        ExprNode *stored = CopyTree(value);
        ConvertConstant(stored, assign->left->type);
        assign->right = stored;
        value = stored;
        if (i > 0) assign->cflags = 1;
        if (!result) {
            result = assign;
        } else {
            ExprNode *seq = MakeBinary(EO_SEQ, result, assign);
            seq->type = assign->type;
            seq->vkind = assign->vkind;
            result = seq;
        }
    }
    return result;
}

ExprNode *AssignColumns(ExprNode *node) {
    if (!node || !ActiveLine) return node;
    if (node->op == EO_DEREF) return AssignColumns(node->left);
    if (node->op == EO_ASSIGN) {
        ExprNode *split = SplitChainedAssignment(node);
        if (split != node) return AssignColumns(split);
    }
    node->vkind = node->vkind < 24 ? KindToColumn[node->vkind] : uint8_t{TC_VOID};
    // Arguments and calls are binary here even when their right operand is absent.
    const bool listNode = node->op == EO_ARG || node->op == EO_CALL || node->op == EO_ICALL;
    const int arity = listNode ? 2 : NodeArity(node);
    if (arity == 1) return ColumnsOfUnary(node);
    if (arity == 2) return ColumnsOfBinary(node);
    if ((node->op == EO_CONST || node->op == EO_STRING) && node->vkind == TC_PTR) {
        const uint8_t tag = static_cast<uint8_t>(node->value >> 16);
        if (node->type && !IsPointerType(node->type) && node->vspace && tag) {
            switch (node->vspace) {
            case MS_XDATA:
            case MS_CODE:
            case MS_EDATA: node->vkind = TC_OFFS2; break;
            case MS_HDATA: node->vkind = TC_PTR; break;
            default: node->vkind = TC_OFFS1; break;
            }
        } else if (node->type && IsPointerKind(node->type->kind)) {
            node->vkind = PointerColumn(node->type);
        }
    }
    if ((node->op == EO_CONST || node->op == EO_STRING) && node->vkind == TC_STRU) node->vkind = TC_INT;
    return node;
}
