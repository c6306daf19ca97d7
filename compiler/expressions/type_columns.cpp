#include "type_columns.h"

#include "expr_nodes.h"
#include "source_position.h"

const uint8_t KindToColumn[24] = {TC_VOID, TC_BIT,   TC_CHAR,  TC_UCHAR, TC_INT,   TC_UINT, TC_INT,  TC_UINT,
                                  TC_LONG, TC_ULONG, TC_FLOAT, TC_FLOAT, TC_VOID,  TC_VOID, TC_PTR,  TC_PTR,
                                  TC_PTR,  TC_STRU,  TC_STRU,  TC_OFFS1, TC_OFFS2, TC_VOID, TC_VOID, TC_VOID};

uint8_t ColumnOfType(const TypeRec *type) {
    if (!type) return TC_VOID;
    switch (type->kind) {
    case TK_BIT:
        return TC_BIT;
    case TK_CHAR:
        return TC_CHAR;
    case TK_UCHAR:
        return TC_UCHAR;
    case TK_INT:
    case TK_SHORT:
        return TC_INT;
    case TK_UINT:
    case TK_USHORT:
        return TC_UINT;
    case TK_LONG:
        return TC_LONG;
    case TK_ULONG:
        return TC_ULONG;
    case TK_FLOAT:
    case TK_DOUBLE:
        return TC_FLOAT;
    case TK_PROC:
    case TK_PROC2:
        return TC_PTR;
    case TK_STRUCT:
    case TK_UNION:
        return TC_STRU;
    case TK_PTR:
    case TK_VOIDPTR:
        if (type->isArray) return TC_PTR;
        return type->size == 1 ? TC_OFFS1 : type->size == 2 ? TC_OFFS2 : type->size == 3 ? TC_PTR : TC_VOID;
    default:
        return TC_VOID;
    }
}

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
    case EO_VALUE2:
        return flag || !node->left ? node->vspace : node->left->vspace;
    case EO_POSTINC:
    case EO_POSTDEC:
    case EO_ASSIGN:
    case EO_PREINC:
    case EO_PREDEC:
        return node->left ? node->left->vspace : node->vspace;
    case EO_ADD:
    case EO_SUB:
        if (node->vkind == TC_PTR) return 0;
        return node->vspace;
    default:
        return node->vspace;
    }
}

namespace {

const ExprNode *BelowConversions(const ExprNode *n) {
    while (n && n->op == EO_CONV)
        n = n->left;
    return n;
}

// A generic pointer constant whose tag (bits 16..23) names a space the offset form can reach.
bool TagNarrowable(uint8_t tag) {
    if (tag >= MS_IDATA && tag <= MS_CODE) return true;
    return tag == MS_EDATA && Opt.mode251;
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
    case EO_STRING:
        return node;
    case EO_CONV:
        if ((node->code & 0xFF) == TC_OFFS && node->left->op == EO_CONST) {
            node->left->vkind = TC_OFFS;
            return node->left;
        }
        if (node->left->op == EO_ADDROF) return node->left;
        if (flag && !(node->qual & kQualFixed) && node->vkind >= TC_CHAR && node->vkind <= TC_ULONG) {
            node->code = static_cast<uint16_t>((node->code & 0xFF00) | TC_OFFS);
            node->vkind = TC_OFFS;
        }
        return node;
    case EO_ADDROF:
        node->left = NarrowAddressOperand(node->left, flag);
        node->vspace = node->left->vspace;
        return node;
    case EO_ADD:
        if (node->vkind == TC_PTR) {
            node->left = NarrowAddressOperand(node->left, flag);
            if (node->left->vkind == TC_OFFS || IsAddressNode(node->left)) {
                node->vkind = TC_OFFS;
                node->vspace = node->left->vspace;
            }
        }
        return node;
    case EO_MUL:
        if (flag && node->vkind >= TC_CHAR && node->vkind <= TC_ULONG) node->vkind = TC_OFFS;
        return node;
    default:
        return node;
    }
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
    ExprNode *conv = NewExprNode(EO_CONV);
    conv->left = node;
    conv->code = static_cast<uint16_t>(node->vkind << 8 | TC_OFFS);
    conv->vkind = TC_OFFS;
    conv->vspace = node->type && IsPointerType(node->type) ? node->type->space : node->vspace;
    conv->type = node->type;
    return conv;
}

ExprNode *ColumnsOfConversion(ExprNode *node) {
    ExprNode *operand = node->left;
    if (operand->op == EO_SEQ) {
        node->vkind = operand->vkind;
        node->vspace = operand->vspace;
        return node;
    }
    uint8_t to = node->vkind;
    if (to == TC_PTR) {
        // A conversion to a pointer: its operand is an address, narrowed unless it stays generic.
        to = PointerColumn(node->type);
        node->left = operand = NarrowAddressOperand(operand, to != TC_PTR);
    }
    const uint8_t from = operand->vkind == TC_STRU ? uint8_t{TC_PTR} : operand->vkind;
    const uint16_t code = SimplifyConversionCode(static_cast<uint16_t>(from << 8 | to), true, node->qual);
    if (code == 0) return operand;
    node->code = code;
    node->vkind = to;
    // A 1- or 2-byte pointer widened to a generic one carries the space it points into.
    const bool fromShortPointer = from == TC_OFFS1 || from == TC_OFFS2;
    node->vspace =
        IsMspacePointer(node->type) ? node->type->space : PointerSpaceOf(operand, fromShortPointer);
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
    case EO_FIELD:
        if (node->vspace == MS_EDATA || node->vspace == MS_HDATA) {
            if (node->left->vkind != TC_PTR) node->left->vkind = TC_OFFS2;
            break;
        }
        node->left = FixPointerWidthOperand(NarrowAddressOperand(node->left, true));
        if (node->left->op == EO_CONV && (node->left->code == 0x0C09 || node->left->code == 0x0D09)) {
            node->left->code = static_cast<uint16_t>((node->left->code & 0xFF00) | TC_OFFS);
            node->left->vkind = TC_OFFS;
        }
        if (node->left->op == EO_VALUE && node->left->vkind == TC_PTR) node->vspace = 0;
        break;
    case EO_VALUE1:
    case EO_VALUE2:
        node->left = FixPointerWidthOperand(node->left);
        if (node->type && IsPointerType(node->type)) node->vspace = node->type->space;
        node->vkind = node->op == EO_VALUE1 ? TC_OFFS1 : TC_OFFS2;
        break;
    case EO_CONV:
        return ColumnsOfConversion(node);
    case EO_ADDROF: {
        const uint8_t c = node->left->vkind;
        if (node->left->type && IsArrayType(node->left->type))
            node->vkind = c;
        else if (c == TC_PTR || c == TC_OFFS || c == TC_OFFS1 || c == TC_OFFS2)
            node->vkind = c;
        else
            node->vkind = PointerColumn(node->type);
        node->vspace = node->left->vspace;
        break;
    }
    default:
        break;
    }
    return node;
}

bool IsRelation(uint8_t op) {
    return op >= EO_EQ && op <= EO_LT;
}

ExprNode *ColumnsOfBinary(ExprNode *node) {
    if ((node->op == EO_ASSIGN || node->op == EO_ARG) && node->vkind == TC_PTR && node->type &&
        IsPointerType(node->type) && node->right && node->right->op == EO_CONST) {
        node->right->type = node->type;
    }
    if (IsRelation(node->op)) {
        // The operand kind recorded in vspace becomes the operand column.
        const uint8_t kind = node->vspace;
        node->vspace = kind < 24 ? KindToColumn[kind] : uint8_t{TC_VOID};
        if (node->vspace == TC_PTR && node->left) node->vspace = PointerColumn(node->left->type);
    }
    node->left = AssignColumns(node->left);
    if (node->right) node->right = AssignColumns(node->right);
    if (node->vkind == TC_STRU && node->left &&
        (node->left->vkind == TC_OFFS || node->left->vkind == TC_OFFS1 || node->left->vkind == TC_OFFS2))
        node->vkind = node->left->vkind;
    if (node->vkind == TC_PTR) {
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
        case EO_ADD:
        case EO_SUB:
            node->vkind = node->left->vkind;
            if (!(node->left->op == EO_VALUE && node->left->vkind == TC_PTR))
                node->vspace = PointerSpaceOf(node->left, true);
            break;
        case EO_ARG:
        case EO_CALL:
        case EO_ICALL:
            node->vkind = PointerColumn(node->type);
            break;
        default:
            break;
        }
    }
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
    const int arity = NodeArity(node);
    if (arity == 1) return ColumnsOfUnary(node);
    if (arity == 2) return ColumnsOfBinary(node);
    if ((node->op == EO_CONST || node->op == EO_STRING) && node->vkind == TC_PTR) {
        const uint8_t tag = static_cast<uint8_t>(node->value >> 16);
        if (node->type && !IsPointerType(node->type) && node->vspace && tag) {
            switch (node->vspace) {
            case MS_XDATA:
            case MS_CODE:
            case MS_EDATA:
                node->vkind = TC_OFFS2;
                break;
            case MS_HDATA:
                node->vkind = TC_PTR;
                break;
            default:
                node->vkind = TC_OFFS1;
                break;
            }
        } else if (node->type) {
            node->vkind = PointerColumn(node->type);
        }
    }
    if ((node->op == EO_CONST || node->op == EO_STRING) && node->vkind == TC_STRU) node->vkind = TC_INT;
    return node;
}
