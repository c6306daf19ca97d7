/*
 * Walks an expression tree and records how its symbols are used. The use kind travels down: each
 * operator passes on its own kind or sets another, and the address nodes that hold a symbol record
 * what arrives. Calls branch off to record the callee and then walk the arguments, which re-enters
 * the same walk.
 */
#include "parser/statement_browse.h"

#include "base/browse.h"
#include "expressions/expr_nodes.h"
#include "symbols/open_function.h"
#include "symbols/types.h"
#include "triples/triple_store.h"

namespace {

uint32_t UseLine() { return Func.statementLine; }

bool IsPointerValue(const ExprNode *n) { return n && n->type && (IsPointerType(n->type) || IsArrayType(n->type)); }

void RecordArguments(const ExprNode *arg) {
    for (; arg && arg->op == EO_ARG; arg = arg->right)
        RecordExprUses(arg->left, IsPointerValue(arg->left) ? BU_ADDRESS : BU_READ);
}

void RecordCall(const ExprNode *call) {
    const ExprNode *target = call->left;
    // A direct call gives a caller-to-callee record; for other targets, such as a function
    // pointer, the target expression itself is read.
    if (call->op == EO_CALL && target && target->sym && IsFunctionSymbol(target->sym)) {
        if (Func.function) BrowseCall(Func.function, target->sym, UseLine());
    } else {
        RecordExprUses(target, BU_READ);
    }
    RecordArguments(call->right);
}

} // namespace

void RecordExprUses(const ExprNode *e, uint32_t kind) {
    if (!e) return;
    switch (e->op) {
    case EO_ABSADDR:
    case EO_AUTOADDR:
    case EO_STATICADDR:
        // Function symbols are skipped here, as direct calls to them are recorded in RecordCall.
        if (e->sym && !IsFunctionSymbol(e->sym)) BrowseSymbol(e->sym, UseLine(), false, kind);
        return;
    case EO_CALL:
    case EO_ICALL: RecordCall(e); return;
    case EO_ASSIGN:
    case EO_STRUCTCOPY:
        RecordExprUses(e->left, BU_ASSIGNED);
        RecordExprUses(e->right, BU_READ);
        return;
    case EO_ADDROF: RecordExprUses(e->left, BU_ADDRESS); return;
    // In an assignment through base + index, the base takes the assigned kind while the index is
    // only read.
    case EO_ADD:
    case EO_SUB:
        RecordExprUses(e->left, kind);
        RecordExprUses(e->right, BU_READ);
        return;
    default: break;
    }
    // The range test relies on the order of the operator codes.
    const bool update = (e->op >= EO_ORASN && e->op <= EO_MODASN) || e->op == EO_POSTINC || e->op == EO_POSTDEC ||
                        e->op == EO_PREINC || e->op == EO_PREDEC;
    if (update) {
        RecordExprUses(e->left, BU_UPDATED);
        RecordExprUses(e->right, BU_READ);
        return;
    }
    const int arity = NodeArity(e);
    if (arity == 1) {
        // Values, fields, conversions and the other one-operand operators pass the use on.
        RecordExprUses(e->left, kind);
    } else if (arity == 2) {
        RecordExprUses(e->left, BU_READ);
        RecordExprUses(e->right, BU_READ);
    }
}
