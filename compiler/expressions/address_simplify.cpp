#include "expressions/address_simplify.h"

#include "base/diagnostics.h"
#include "expressions/expr_nodes.h"

namespace {

// An integer constant that may be part of an address offset.
bool IsOffsetConstant(const ExprNode *n) {
    if (!n || n->op != EO_CONST) return false;
    const uint8_t k = KindOf(n);
    return k >= TK_CHAR && k <= TK_ULONG;
}

bool IsWideKind(uint8_t k) { return k == TK_LONG || k == TK_ULONG; }

// The node that takes the place of a removed "+" or "-": it stands for the same address.
ExprNode *Replace(ExprNode *removed, ExprNode *kept) {
    if (removed->vspace == MS_EDATA || removed->vspace == MS_HDATA) kept->vspace = removed->vspace;
    const TypeRec *kt = kept->type;
    const bool structAddress = IsStructOrUnion(kt) || (kt && IsPointerKind(kt->kind) && IsStructOrUnion(kt->base));
    if (structAddress || IsAddressNode(kept) || IsRowAsElementAddress(kept, removed)) {
        // The address of a structure's member keeps the member's pointer type, the address of a
        // row's first element the element's.
        kept->type = removed->type;
        kept->vkind = removed->vkind;
    }
    return kept;
}

} // namespace

ExprNode *AddressNodeUnder(ExprNode *node) {
    while (node && node->op == EO_ADD) node = node->left;
    return IsAddressNode(node) ? node : nullptr;
}

bool FoldOffsetIntoAddress(ExprNode **slot) {
    ExprNode *node = *slot;
    if (ExprErrorFlag || !node || node->op != EO_ADD) return false;
    bool folded = FoldOffsetIntoAddress(&node->left);
    ExprNode *address = AddressNodeUnder(node->left);
    if (!address || !IsOffsetConstant(node->right)) return folded;
    const uint32_t c = static_cast<uint32_t>(ConstValueOf(node->right));
    if (IsWideKind(KindOf(node->right)) || address->vspace == MS_HDATA)
        address->value += c;
    else
        address->value = (address->value & 0xFFFF0000u) | ((address->value + c) & 0xFFFFu);
    *slot = Replace(node, node->left);
    return true;
}

ExprNode *RemoveZeroOffsets(ExprNode *node) {
    if (!node || (node->op != EO_ADD && node->op != EO_SUB)) return node;
    node->left = RemoveZeroOffsets(node->left);
    const ExprNode *r = node->right;
    if (!IsOffsetConstant(r) || IsWideKind(KindOf(r)) || !ConstIsZero(r)) return node;
    return Replace(node, node->left);
}

bool IsRowAsElementAddress(const ExprNode *kept, const ExprNode *sum) {
    return IsArrayType(kept->type) && sum->type && IsPointerKind(sum->type->kind) && !IsArrayType(sum->type);
}

ExprNode *StripConversion(ExprNode *node) { return node && node->op == EO_CONV ? node->left : node; }
