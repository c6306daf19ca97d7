#include "parser/statements.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "base/arena.h"
#include "base/diagnostics.h"
#include "expressions/const_fold.h"
#include "expressions/expr_nodes.h"
#include "expressions/expr_semantics.h"
#include "expressions/narrowing.h"
#include "expressions/one_bit_fields.h"
#include "expressions/target_arith.h"
#include "expressions/type_columns.h"
#include "module/segments.h"
#include "parser/statement_browse.h"
#include "symbols/open_function.h"
#include "symbols/types.h"
#include "triples/function_entry.h"
#include "triples/triple_gen.h"
#include "triples/triple_store.h"

int16_t BreakLabel = 0;
int16_t ContinueLabel = 0;
bool ReturnValueSeen = false;

namespace {

StatementContext Stack[kStatementStackSize];
int Depth = 0; // entries in use above the base
TypeRec *ReturnType = nullptr;
// A return without a value has reported the missing return value: the end of the function does
// not report it again.
bool MissingReturnReported = false;

// A function of this return type owes its caller a value (an int function may return without one).
bool OwesReturnValue(uint8_t returnKind) { return returnKind != TK_VOID && returnKind != TK_INT; }

// The innermost open statement (the base when none is open).
StatementContext &CurrentStatement() { return Stack[Depth]; }

// The innermost open statement of one of the kinds, or nullptr.
StatementContext *Innermost(uint16_t kind1, uint16_t kind2 = 0, uint16_t kind3 = 0, uint16_t kind4 = 0) {
    for (int i = Depth; i > 0; --i) {
        const uint16_t k = Stack[i].kind;
        if (k == kind1 || k == kind2 || k == kind3 || k == kind4) return &Stack[i];
    }
    return nullptr;
}

Triple *AppendStatementTriple(uint8_t op) {
    Triple *t = NewAppendedTriple();
    t->op = op;
    return t;
}

bool IsVoidCall(const ExprNode *n) {
    return n && (n->op == EO_CALL || n->op == EO_ICALL) && (!n->type || n->type->kind == TK_VOID);
}

} // namespace

void ResetStatementStack() {
    Depth = 0;
    Stack[0] = StatementContext{};
    BreakLabel = ContinueLabel = 0;
}

int StatementDepth() { return Depth; }

void SetReturnType(TypeRec *functionType) {
    ReturnType = functionType ? functionType->base : nullptr;
    ReturnValueSeen = false;
    MissingReturnReported = false;
}

void CheckPrototypeStyle(const Symbol *function) {
    const TypeRec *ft = function->type;
    const Symbol *first = ft ? ft->members : nullptr;
    if (!first || !first->name || !first->Has(SU_IN_IDENTIFIER_LIST)) return; // not an old-style definition
    bool refused = (ft->protoFlags & 0x80) != 0;
    if (Opt.regparms) {
        const bool onlyBit = !first->next && first->type && first->type->kind == TK_BIT;
        bool noneInRegisters = (ft->protoFlags & 0x40) != 0;
        for (const Symbol *p = first; p && noneInRegisters; p = p->next)
            noneInRegisters = p->type && (p->type->kind == TK_BIT || IsStructOrUnion(p->type));
        refused = refused || onlyBit || noneInRegisters;
    }
    if (!refused) return;
    const char *name = function->name ? function->name : "";
    if (name[0] == '_' && name[1] == '?')
        name += 2;
    else if (name[0] == '_')
        ++name;
    ReportNameError(267, name, "requires ANSI-style prototype");
}

void BeginStatement(uint16_t kind) {
    if (Depth + 1 >= kStatementStackSize) ReportFatal(nullptr, SE_PARSE_STACK, FT_SOURCE);
    ++Depth;
    StatementContext &s = CurrentStatement();
    s = StatementContext{};
    s.kind = kind;
    s.savedBreak = BreakLabel;
    s.savedContinue = ContinueLabel;
    switch (kind) {
    case SK_WHILE:
        ContinueLabel = static_cast<int16_t>(NewLabel());
        BreakLabel = static_cast<int16_t>(NewLabel());
        break;
    case SK_DO:
        ContinueLabel = static_cast<int16_t>(NewLabel());
        BreakLabel = static_cast<int16_t>(NewLabel());
        s.anchor = static_cast<int16_t>(NewLabel());
        if (ErrorFreeSoFar()) EmitLabelMaybe(static_cast<uint16_t>(s.anchor), false);
        break;
    case SK_FOR:
        s.anchor = static_cast<int16_t>(NewLabel());
        ContinueLabel = s.anchor;
        BreakLabel = static_cast<int16_t>(NewLabel());
        break;
    case SK_SWITCH: BreakLabel = static_cast<int16_t>(NewLabel()); break;
    case SK_BLOCK:
        // The function's own block opens the function, whose line its LINE triple is; every
        // block, the function's own included, is marked by BLOCK triples, which carry its
        // locals to the debug scopes.
        if (Depth == 1 && Func.function) {
            CheckPrototypeStyle(Func.function);
            BeginFunctionTriples(Func.function);
        }
        if (GeneratingTriples()) {
            if (Depth > 1) EmitLineTriple();
            s.anchor = static_cast<int16_t>(AppendStatementTriple(TO_BLOCK)->index);
        }
        break;
    default: break;
    }
}

void EndStatement(Symbol *blockSymbols, uint8_t blockLevel) {
    if (Depth == 0) return;
    StatementContext &s = CurrentStatement();
    const bool gen = ErrorFreeSoFar();
    switch (s.kind) {
    case SK_WHILE:
        if (gen) {
            EmitGoto(static_cast<uint16_t>(ContinueLabel));
            EmitLabel(static_cast<uint16_t>(BreakLabel));
        }
        break;
    case SK_DO:
        if (gen) EmitLabel(static_cast<uint16_t>(BreakLabel));
        break;
    case SK_FOR:
        if (gen) {
            if (s.step) {
                if (s.stepLine != s.defaultLabel) {
                    Func.statementLine = s.stepLine;
                    EmitLineTriple();
                }
                EmitLabel(static_cast<uint16_t>(ContinueLabel));
                GenExprStatement(s.step, 0);
            }
            EmitGoto(static_cast<uint16_t>(s.anchor));
            EmitLabel(static_cast<uint16_t>(BreakLabel));
        }
        break;
    case SK_SWITCH:
        if (gen) {
            uint16_t n = static_cast<uint16_t>(s.caseCount);
            const uint8_t column = ColumnOfType(s.selectorType);
            for (CaseEntry *c = s.cases; c; c = c->next) {
                Triple *t = AppendStatementTriple(TO_CASE);
                t->value = c->label;
                t->SetCaseValue(c->value);
                t->rdata = n--;
                t->SetCaseSwitchIndex(static_cast<uint16_t>(s.anchor));
                t->column = column;
            }
            Triple *last = AppendStatementTriple(TO_CASE);
            last->value = s.defaultFlag ? uint16_t{s.defaultLabel} : static_cast<uint16_t>(BreakLabel);
            last->SetCaseSwitchIndex(static_cast<uint16_t>(s.anchor));
            last->column = column;
            EmitLabel(static_cast<uint16_t>(BreakLabel));
        }
        break;
    case SK_BLOCK:
        if (GeneratingTriples()) {
            Func.statementLine = CurLine;
            EmitLineTriple();
            Triple *end = AppendStatementTriple(TO_BLOCK);
            end->SetBlockBeginIndex(static_cast<uint16_t>(s.anchor));
            end->lref = blockSymbols;
        }
        if (ErrorCount == 0) AssignLocalHomes(blockSymbols, false, blockLevel);
        break;
    default: break;
    }
    BreakLabel = s.savedBreak;
    ContinueLabel = s.savedContinue;
    --Depth;
}

ExprNode *PrepareExpression(ExprNode *e, RootUse use, bool controlling) {
    if (!e) return nullptr;
    FoldExpression(&e, controlling);
    if (ErrorCount > 0 || ExprErrorFlag) return nullptr;
    OneBitInfo info{};
    e = AssignColumns(RewriteOneBitFields(WidenByteIndexes(e), info, use));
    if (Opt.browse && ErrorCount == 0) RecordExprUses(e, BU_READ);
    return e;
}

void ExpressionStatement(ExprNode *e, int depth) {
    e = PrepareExpression(e, RootUse::Dropped, false);
    EmitLineTriple();
    if (e && ErrorFreeSoFar()) {
        if (e->op == EO_ANDAND || e->op == EO_OROR)
            GenLogicalStatement(e);
        else
            GenExprStatement(e, depth);
    }
    ResetExprPool();
}

namespace {

// Operators whose evaluation changes something: assignments, increments, &&, ||, comma, calls and
// structure copies.
bool HasEffect(const ExprNode *e) {
    switch (e->op) {
    case EO_POSTINC:
    case EO_POSTDEC:
    case EO_PREINC:
    case EO_PREDEC:
    case EO_ANDAND:
    case EO_OROR:
    case EO_SEQ:
    case EO_CALL:
    case EO_ICALL:
    case EO_STRUCTCOPY: return true;
    default: return e->op >= EO_ASSIGN && e->op <= EO_MODASN;
    }
}

} // namespace

void CheckNoEffect(const ExprNode *e) {
    while (e && !HasEffect(e)) {
        if ((e->op == EO_VALUE || e->op == EO_FIELD || e->op == EO_VALUE1 || e->op == EO_VALUE2) &&
            (e->qual & kQualVolatile))
            return;
        if (e->op == EO_COND && e->right && e->right->op == EO_SEQ) {
            // A conditional whose second operand has an effect is used for it; otherwise its third
            // operand decides.
            const ExprNode *second = e->right->left;
            if (second && HasEffect(second)) return;
            e = e->right->right;
            continue;
        }
        ReportWarning(275, "expression with possibly no effect", 1);
        return;
    }
}

void GenCondJump(ExprNode *condition, uint16_t label, bool jumpIfTrue) {
    EmitLineTriple();
    if (condition && condition->op == EO_COND && condition->right && condition->right->op == EO_SEQ &&
        (IsVoidCall(condition->right->left) || IsVoidCall(condition->right->right))) {
        ReportError(30, "illegal type conversion from/to 'void'");
        ResetExprPool();
        return;
    }
    ExprNode *e = PrepareExpression(condition, RootUse::Tested, true);
    if (e) {
        CheckCondition(e);
        if (ErrorFreeSoFar()) {
            if (jumpIfTrue)
                GenJumpIfTrue(e, label);
            else
                GenJumpIfFalse(e, label);
        }
    }
    ResetExprPool();
}

uint16_t IfCondition(ExprNode *condition) {
    const uint16_t f = NewLabel();
    GenCondJump(condition, f, false);
    return f;
}

uint16_t ElsePart(uint16_t falseLabel) {
    const uint16_t e = NewLabel();
    if (ErrorFreeSoFar()) {
        EmitGoto(e);
        EmitLabel(falseLabel);
    }
    return e;
}

void EndIf(uint16_t label) {
    if (ErrorFreeSoFar()) EmitLabel(label);
}

void WhileCondition(ExprNode *condition) {
    if (ErrorFreeSoFar()) EmitLabel(static_cast<uint16_t>(ContinueLabel));
    GenCondJump(condition, static_cast<uint16_t>(BreakLabel), false);
}

void DoWhileCondition(ExprNode *condition) {
    if (ErrorFreeSoFar()) EmitLabel(static_cast<uint16_t>(ContinueLabel));
    GenCondJump(condition, static_cast<uint16_t>(CurrentStatement().anchor), true);
}

void ForStatement(ExprNode *first, ExprNode *second, ExprNode *third) {
    const uint16_t firstLine = Func.statementLine;
    BeginStatement(SK_FOR);
    StatementContext &s = CurrentStatement();
    // All three expressions were built in the node store, which the first and the second reset
    // when they are done: the later ones are moved out first, so that preparing one part cannot
    // take the nodes of the next.
    second = CopyExprTree(second);
    third = CopyExprTree(third);
    if (first) ExpressionStatement(first, 0);
    if (third) ContinueLabel = static_cast<int16_t>(NewLabel());
    if (ErrorFreeSoFar()) EmitLabelMaybe(static_cast<uint16_t>(s.anchor), second != nullptr);
    if (second) GenCondJump(second, static_cast<uint16_t>(BreakLabel), false);
    s.defaultFlag = firstLine;
    s.defaultLabel = Func.statementLine;
    s.stepLine = Func.statementLine;
    if (third) {
        ExprNode *prepared = PrepareExpression(third, RootUse::Dropped, false);
        // The copy lives until the loop ends, beyond this expression's node store.
        s.step = prepared ? CopyExprTree(prepared) : nullptr;
        ResetExprPool();
    }
}

void BeginSwitch(ExprNode *selector) {
    BeginStatement(SK_SWITCH);
    StatementContext &s = CurrentStatement();
    if (ErrorCount > 0 || !selector) {
        ResetExprPool();
        return;
    }
    // The selector is promoted as C says: a char sum is the int it is (a + b of 256 matches no
    // case 0, and case 300 is not case 44); a plain char keeps its byte.
    if (Opt.intPromote && IsCharArith(selector))
        selector = Cast(selector, KindOf(selector) == TK_UCHAR ? UIntType : IntType, false);
    TypeRec *selectorType = selector->type;
    EmitLineTriple();
    ExprNode *e = PrepareExpression(selector, RootUse::Value, true);
    if (!e) {
        ResetExprPool();
        return;
    }
    if (e->vkind < TC_CHAR || e->vkind > TC_ULONG) {
        ReportErrorAtLine(255, "switch expression has illegal type", Func.statementLine);
        ResetExprPool();
        return;
    }
    // Only a legal selector gives the case labels its type; after error 255 they are read as int.
    s.selectorType = selectorType;
    HeldTriples held; // the selector's value until SWITCH takes it
    Triple *value = GenExprStatement(e, 1);
    Triple *sw = AppendStatementTriple(TO_SWITCH);
    sw->left = value;
    sw->column = e->vkind;
    s.anchor = static_cast<int16_t>(sw->index);
    ResetExprPool();
}

// A new entry for value at its sorted place in list, or null after error 175 when the list
// holds the value already.
static CaseEntry *NewCaseEntry(CaseEntry **list, uint32_t value) {
    CaseEntry **slot = list;
    while (*slot && (*slot)->value < value) slot = &(*slot)->next;
    if (*slot && (*slot)->value == value) {
        char text[64];
        std::snprintf(text, sizeof text, "0x%X: %s", value, "duplicate case value");
        ReportErrorAtLine(175, text, Func.statementLine);
        return nullptr;
    }
    CaseEntry *entry = ArenaNew<CaseEntry>(POOL_FUNCTION);
    entry->value = value;
    entry->label = NewLabel();
    entry->next = *slot;
    *slot = entry;
    return entry;
}

// Whether a label, converted to int, is a value of the char type selectorKind.
static bool CharHolds(uint8_t selectorKind, uint32_t label) {
    const int32_t value = Sext16(label);
    return selectorKind == TK_CHAR ? value >= INT8_MIN && value <= INT8_MAX : value >= 0 && value <= UINT8_MAX;
}

// A long label of a switch on a narrower selector keeps its low 16 bits: "long constant
// truncated" when its value does not survive that, as for the other 16-bit constants (a signed
// selector takes -1L as -1 without a word).
static void WarnTruncatedLabel(const ExprNode *label, const TypeRec *target) {
    if (label->op != EO_CONST || !label->type || !IsLongKind(label->type->kind) || IsLongKind(target->kind)) return;
    const bool signedTarget = target->kind == TK_CHAR || target->kind == TK_INT || target->kind == TK_SHORT;
    const uint32_t v = label->value;
    const bool survives = signedTarget ? Sext16(v) == static_cast<int32_t>(v) : v <= UINT16_MAX;
    if (!survives) ReportWarning(219, "long constant truncated", 1);
}

void CaseStatement(ExprNode *expression) {
    StatementContext *s = Innermost(SK_SWITCH);
    if (!s) {
        ReportNameError(172, "case", "missing enclosing switch");
        ResetExprPool();
        return;
    }
    FoldExpression(&expression, false);
    TypeRec *selectorType = s->selectorType ? s->selectorType : IntType;
    // C converts a label to the promoted selector type, for a char selector to int: a label
    // beyond the char's range (256, or -1 for an unsigned char) matches no value of it and is no
    // duplicate of the label with its low byte. Such a label is placed for the statements that
    // fall into it, without a case of the switch.
    const bool promotedChar = Opt.intPromote && IsCharKind(selectorType);
    WarnTruncatedLabel(expression, promotedChar ? IntType : selectorType);
    ConvertConstant(expression, promotedChar ? IntType : selectorType);
    uint32_t value = ConstantValue32(expression);
    const bool matchable = !promotedChar || CharHolds(selectorType->kind, value);
    if (promotedChar && matchable) {
        ConvertConstant(expression, selectorType);
        value = ConstantValue32(expression);
    }
    ResetExprPool();
    CaseEntry *entry = NewCaseEntry(matchable ? &s->cases : &s->unmatched, value);
    if (!entry) return;
    if (matchable) ++s->caseCount;
    if (ErrorFreeSoFar()) EmitLabel(entry->label);
}

void DefaultStatement() {
    StatementContext *s = Innermost(SK_SWITCH);
    if (!s) {
        ReportNameError(172, "default", "missing enclosing switch");
        return;
    }
    if (s->defaultFlag) {
        ReportErrorAtLine(176, "more than one 'default'", Func.statementLine);
        return;
    }
    s->defaultFlag = 1;
    EmitLineTriple();
    s->defaultLabel = NewLabel();
    if (ErrorFreeSoFar()) EmitLabel(s->defaultLabel);
}

void BreakStatement() {
    EmitLineTriple();
    if (!Innermost(SK_FOR, SK_WHILE, SK_DO, SK_SWITCH)) {
        ReportNameError(171, "break", "missing enclosing loop");
        return;
    }
    if (ErrorFreeSoFar()) EmitGoto(static_cast<uint16_t>(BreakLabel));
}

void ContinueStatement() {
    EmitLineTriple();
    if (!Innermost(SK_FOR, SK_WHILE, SK_DO)) {
        ReportNameError(171, "continue", "missing enclosing loop");
        return;
    }
    if (ErrorFreeSoFar()) EmitGoto(static_cast<uint16_t>(ContinueLabel));
}

void ReturnStatement(ExprNode *expression) {
    // A body whose head was lost to a syntax error has no return type: it returns int.
    TypeRec *returnType = ReturnType ? ReturnType : IntType;
    const uint8_t returnKind = returnType->kind;
    if (expression) {
        ReturnValueSeen = true;
        if (returnKind == TK_VOID) {
            ReportError(174, "return-expression on void-function");
        } else {
            // A structure returned from a function of a scalar type is refused as an argument is.
            if (!IsStructOrUnion(returnType) && IsStructOrUnion(expression->type))
                ExprError(181, "incompatible operand");
            ExprNode *e = IsStructOrUnion(returnType) ? StructReturnValue(expression, returnType)
                                                      : Cast(expression, returnType, false);
            e = PrepareExpression(e, RootUse::Value, false);
            EmitLineTriple();
            if (e && ErrorFreeSoFar()) GenReturnValue(e, ColumnOfType(returnType));
        }
        ResetExprPool();
    } else if (OwesReturnValue(returnKind)) {
        ReportWarning(173, "missing return-expression", 1);
        MissingReturnReported = true;
    }
    // A return without a value is code of its line as well (its jump to the exit).
    if (ErrorFreeSoFar()) {
        EmitLineTriple();
        EmitGoto(FunctionReturnLabel());
    }
}

void WarnMissingReturn() {
    const uint8_t returnKind = ReturnType ? ReturnType->kind : uint8_t{TK_INT};
    if (!ReturnValueSeen && !MissingReturnReported && OwesReturnValue(returnKind))
        ReportWarning(173, "missing return-expression", 1);
}

void AsmStatement(const char *text) {
    if (!ErrorFreeSoFar()) return;
    size_t n = std::strlen(text);
    if (n > 2048) n = 2048;
    if (n > 0 && text[n - 1] == '\n') --n;
    char *copy = static_cast<char *>(ArenaAlloc(n + 1, POOL_MODULE));
    std::memcpy(copy, text, n);
    copy[n] = '\0';
    Triple *t = AppendStatementTriple(TO_ASM);
    t->lref = copy;
    t->MarkAsmText();
    t->value = Func.statementLine;
}

void InitialiserStatement(ExprNode *expression, uint16_t line) {
    Func.statementLine = line;
    ExpressionStatement(expression, 0);
}
