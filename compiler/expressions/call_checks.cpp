#include "expressions/call_checks.h"
#include "target/calling_convention.h"

#include <cstdio>
#include <cstring>

#include "base/arena.h"
#include "base/browse.h"
#include "base/diagnostics.h"
#include "base/source_position.h"
#include "expressions/expr_nodes.h"
#include "expressions/expr_semantics.h"
#include "symbols/intrinsics.h"
#include "symbols/open_function.h"
#include "symbols/symbol_table.h"
#include "symbols/types.h"
#include "target/registers.h"

namespace {

struct OpenCall {
    Symbol *callee;
    Symbol *params;     // the callee type's parameter list
    const char *name;   // used in messages
    TypeRec *paramType; // of the parameter being matched
    uint8_t info;       // declared count, 0x20 more allowed, 0xC0 void list
    uint16_t argNumber; // from 1
    uint16_t remaining; // declared parameters not yet matched
    bool reentrant;
    bool prototype;
    bool error267;
    uint16_t offset;        // running byte offset in the parameter area
    uint16_t variableBytes; // of the arguments that match no declared parameter
    uint16_t nextBit;       // next bit-parameter number, from 0x8000
    ExprNode *tail;         // last argument appended
};

OpenCall Calls[kMaxNestedCalls];
int Nesting = 0; // open calls, including refused ones beyond the stack

// The integer constant 0, which converts to a pointer of any memory space.
bool IsNullPointerConstant(const ExprNode *arg) {
    return arg->op == EO_CONST && arg->type && arg->type->kind >= TK_CHAR && arg->type->kind <= TK_ULONG &&
           arg->value == 0;
}

OpenCall *Current() { return Nesting >= 1 && Nesting <= kMaxNestedCalls ? &Calls[Nesting - 1] : nullptr; }

TypeRec *FunctionTypeOf(const ExprNode *fn) {
    const TypeRec *t = fn->type;
    if (t && IsFunctionKind(t->kind)) return const_cast<TypeRec *>(t);
    if (t && IsPointerKind(t->kind) && t->base && IsFunctionKind(t->base->kind)) return t->base;
    return nullptr;
}

uint16_t ParamSize(const TypeRec *t) { return IsArrayType(t) ? 3 : t->size; }

} // namespace

void ResetCallStack() { Nesting = 0; }

int IntrinsicIdOf(const Symbol *f) {
    const int mark = f ? f->IntrinsicMark() : 0;
    return mark >= 1 && mark < kIntrinsicMarkBody ? mark - 1 : -1;
}

void BeginCall(ExprNode *fn) {
    ++Nesting;
    if (Nesting > kMaxNestedCalls) {
        ExprError(210, "too many nested calls (10)");
        return;
    }
    OpenCall &c = Calls[Nesting - 1];
    c = OpenCall{};
    c.name = "function";
    c.nextBit = 0x8000;
    if (!fn) {
        ExprErrorFlag = true;
        return;
    }
    if (fn->type == UndefinedType && fn->sym) {
        fn->sym = DeclareImplicitFunction(fn->sym->name);
        fn->type = fn->sym->type;
        fn->vkind = fn->type->kind;
    }
    TypeRec *ft = FunctionTypeOf(fn);
    if (!ft) {
        ExprError(211, "call not to a function");
        return;
    }
    const ExprNode *named = fn->op == EO_VALUE || fn->op == EO_VALUE2 ? fn->left : fn;
    if (named && named->sym && fn->op != EO_CONV) c.callee = named->sym;
    c.reentrant = (ft->protoFlags & 0x80) != 0;
    if (IsFunctionKind(fn->type->kind) && c.callee) {
        c.name = WrittenName(c.callee);
        if (c.callee->intOrArgs != 0xFF) ExprError(205, "can't call an interrupt function");
    }
    c.params = ft->members;
    c.info = c.params ? c.params->intOrArgs : 0x20;
    c.remaining = (c.info & 0xC0) == 0xC0 ? 0 : (c.info & 0x1F);
    c.prototype = c.remaining != 0;
}

namespace {

// The function a call names (not a pointer variable called through): its local data and bit sizes
// are kept at 1 or more while arguments are passed to it, so that its parameter segments exist.
bool CalleeFunction(const OpenCall *c) { return c->callee && c->callee->type && IsFunctionKind(c->callee->type->kind); }

} // namespace

ExprNode *CheckArgument(ExprNode *arg) {
    OpenCall *c = Current();
    if (!c || ExprErrorFlag) return arg;
    ++c->argNumber;
    TypeRec *paramType = nullptr;
    if ((c->info & 0xC0) == 0xC0) {
        ExprNameError(207, c->name, "declared with 'void' parameter list");
        return arg;
    }
    if (c->remaining > 0) {
        Symbol *p = c->params;
        for (int i = 1; p && i < c->argNumber; ++i) p = p->next;
        paramType = p ? p->type : nullptr;
        --c->remaining;
    } else if (!(c->info & 0x20)) {
        ExprNameError(208, c->name, "too many actual parameters");
        return arg;
    }
    // A function named as an argument is passed as its address, a pointer, to a prototyped
    // parameter as well.
    if (arg->type && IsFunctionKind(arg->type->kind)) arg = FunctionToPointer(arg);
    // An argument of the ellipsis, which goes into the callee's room for variable arguments.
    const bool variable = !paramType;
    if (variable) {
        if (arg->op == EO_CONST && KindOf(arg) < TK_LONG && !(arg->qual & kQualFixed) && (arg->value & 0xFFFF) < 256)
            ConvertConstant(arg, UCharType);
        if (IsPointerType(arg->type) || IsArrayType(arg->type)) paramType = GenericPtrType;
        // The callee's bit parameters are its fixed ones: a bit goes among the variable
        // arguments as the unsigned char 0 or 1 it holds.
        if (KindOf(arg) == TK_BIT) paramType = UCharType;
    }
    if (!c->prototype && !c->error267 && ErrorCount == 0) {
        c->error267 = true;
        ReportNameError(267, c->name, "requires ANSI-style prototype");
    }
    if (KindOf(arg) == TK_VOID) {
        if (!ExprErrorFlag) ReportNameError(193, "parameter", "bad operand type");
        ExprErrorFlag = true;
        return arg;
    }
    arg = WrapBitFieldStore(DecayOperand(arg));
    if (IsStructOrUnion(arg->type) && paramType && !IsStructOrUnion(paramType)) {
        ExprError(181, "incompatible operand");
        return arg;
    }
    ExprNode *node = MakeUnary(EO_ARG, arg);
    node->right = nullptr;
    TypeRec *t = paramType ? paramType : arg->type;
    node->type = t;
    node->vkind = t ? t->kind : uint8_t{TK_VOID};
    node->paramType = paramType;
    if (paramType && IsForeignEnumConstant(paramType, arg)) {
        char text[48];
        std::snprintf(text, sizeof text, "parameter %d", c->argNumber);
        ReportNameWarning(259, text, "different enumeration types", 1);
    }
    if (t && t->kind == TK_BIT) {
        node->aux = c->nextBit++;
        if (c->reentrant) ExprError(261, "bit(s) in reentrant()");
        if (CalleeFunction(c) && c->callee->LocalBitsSize() == 0) c->callee->SetLocalBitsSize(1);
    } else {
        if (paramType && IsPointerType(paramType) && arg->op == EO_DEREF && IsStructOrUnion(arg->type)) {
            OperandTypeError(EO_ARG, "incompatible operand");
            return node;
        }
        if (paramType && IsMspacePointer(paramType) && !IsNullPointerConstant(arg))
            CheckPointerMspace(paramType, PointerClassOfAddress(arg).space, "parameter");
        if (paramType && IsPointerType(paramType) && (IsPointerType(arg->type) || IsArrayType(arg->type)))
            CheckPointerTargets(paramType, arg->type);
        if (paramType && IsStructOrUnion(paramType)) CheckStructOperands(arg, arg, EO_ARG);
        node->aux = c->offset;
        const uint16_t size = t ? ParamSize(t) : 0;
        c->offset = static_cast<uint16_t>(c->offset + size);
        if (variable) c->variableBytes = static_cast<uint16_t>(c->variableBytes + size);
        if (CalleeFunction(c) && c->callee->LocalsSize() == 0) c->callee->SetLocalsSize(1);
    }
    c->paramType = paramType;
    return node;
}

ExprNode *AppendArgument(ExprNode *list, ExprNode *argument) {
    ExprNode *node = CheckArgument(argument);
    OpenCall *c = Current();
    if (node->op != EO_ARG || !c) return list ? list : node;
    if (!list) {
        c->tail = node;
        return node;
    }
    ExprNode *tail = c->tail ? c->tail : list;
    while (tail->right) tail = tail->right;
    tail->right = node;
    c->tail = node;
    return list;
}

int CountArguments(const ExprNode *a) {
    int n = 0;
    for (; a; a = a->right) ++n;
    return n;
}

uint8_t AsmParmsLayout(const ExprNode *args) {
    const int n = CountArguments(args);
    if (n < 2 || n > 3) return 0;
    auto generic = [](const ExprNode *a) {
        return (IsPointerType(a->type) || IsArrayType(a->type)) && a->type->size == 3;
    };
    const ExprNode *a1 = args, *a2 = args->right, *a3 = n == 3 ? a2->right : nullptr;
    if (n == 2) {
        const uint8_t k1 = KindOf(a1), k2 = KindOf(a2);
        const bool wide1 = k1 == TK_LONG || k1 == TK_ULONG || k1 == TK_FLOAT;
        const bool wide2 = k2 == TK_LONG || k2 == TK_ULONG || k2 == TK_FLOAT;
        if (wide1 && wide2) return 1;
        return generic(a1) && generic(a2) ? 3 : 0;
    }
    if (!generic(a1) || !generic(a2)) return 0;
    if (generic(a3)) return 2;
    const uint8_t k3 = KindOf(a3);
    const bool ptr = IsPointerType(a3->type);
    if ((k3 >= TK_INT && k3 <= TK_USHORT) || (ptr && a3->type->size == 2)) return 4;
    if (k3 == TK_CHAR || k3 == TK_UCHAR || (ptr && a3->type->size == 1)) return 5;
    return 0;
}

bool ArgumentsFitRegisters(const ExprNode *args) {
    if (!Opt.regparms) return false;
    ParamRegisterSets sets;
    int position = 0;
    for (const ExprNode *a = args; a; a = a->right, ++position)
        if (!sets.Take(RegisterForParam(position, a->type))) return false;
    return true;
}

ExprNode *EndCall(ExprNode *fn, ExprNode *args, bool callFlag) {
    (void)callFlag;
    if (Nesting == 0) return fn;
    OpenCall rec = Nesting <= kMaxNestedCalls ? Calls[Nesting - 1] : OpenCall{};
    --Nesting;
    if (ExprErrorFlag || !fn) return fn;
    TypeRec *ft = FunctionTypeOf(fn);
    if (!ft) return fn;
    // A function designator reached through a pointer ((*fp)(...)) has a function type too, but
    // no symbol of its own: it is called through the pointer.
    const bool named = IsFunctionKind(fn->type->kind) && fn->sym;
    if (named && args && rec.callee && rec.callee->asmParms) {
        rec.callee->callKind = AsmParmsLayout(args);
        if (rec.callee->callKind == 0) ExprError(283, "asmparms: parameters do not fit within registers");
    }
    if ((named || !args) && rec.remaining > 0) ReportNameWarning(209, rec.name, "too few actual parameters", 1);
    // A variadic function that is not reentrant takes its variable arguments in a room of its
    // parameter block that MAXARGS sizes: a call that passes more is refused, as the bytes
    // beyond it would reach other data.
    const bool variadic = rec.prototype && (rec.info & kEllipsisFlag) && !rec.reentrant;
    if (variadic && rec.variableBytes > VariableArgumentRoom(ft->model)) {
        char text[96];
        std::snprintf(text, sizeof text, "variable arguments of %u bytes exceed MAXARGS(%u)",
                      unsigned{rec.variableBytes}, unsigned{VariableArgumentRoom(ft->model)});
        ExprNameError(208, rec.name, text);
        return fn;
    }
    if (!named && !(ft->protoFlags & 0x80) && args) {
        const bool fit = ArgumentsFitRegisters(args);
        const int declaredRegs = ft->protoFlags & 0x1F;
        if (!fit || (declaredRegs && CountArguments(args) > declaredRegs))
            ExprError(212, "indirect call: parameters do not fit within registers");
    }
    ExprNode *call;
    if (named) {
        call = MakeUnary(EO_CALL, fn);
    } else {
        ExprNode *designator = MakeUnary(EO_UPLUS, fn);
        designator->type = ft;
        designator->vkind = ft->kind;
        call = MakeUnary(EO_ICALL, designator);
    }
    call->right = args;
    call->callConv = ft->parm251 & 1;
    call->type = ft->base ? ft->base : IntType;
    call->vkind = call->type->kind;
    call->vspace = IsPointerType(call->type) ? call->type->space : uint8_t{0};
    call->cflags = 0;
    if (Opt.browse && named && rec.callee && Func.function) BrowseCall(Func.function, rec.callee, CurLine);
    return call;
}

namespace {

// The declared types an intrinsic's code can take: a rotate returns an integer; a copy
// intrinsic's block addresses are one- or two-byte pointers of the size its code moves.
bool IntrinsicTypesFit(const ExprNode *call, int id, const TypeRec *ft) {
    const TypeRec *result = ft ? ft->base : nullptr;
    switch (id) {
    case INTR_CROL:
    case INTR_IROL:
    case INTR_LROL:
    case INTR_CROR:
    case INTR_IROR:
    case INTR_LROR: return result && IsIntegerKind(result->kind);
    default: break;
    }
    if (id < INTR_COPY_I2X || id > INTR_COPY_S2I) return true;
    // The size each argument's pointer must have (0: not a pointer here).
    static const uint8_t sizes[6][2] = {{2, 1}, {2, 0}, {1, 2}, {0, 2}, {0, 1}, {1, 0}};
    const ExprNode *arg = call->right;
    for (int n = 0; n < 2 && arg; ++n, arg = arg->right) {
        const uint8_t want = sizes[id - INTR_COPY_I2X][n];
        const TypeRec *t = arg->paramType ? arg->paramType : arg->type;
        if (want && IsPointerType(t) && t->size != want) return false;
    }
    return true;
}

// A library routine declared with the standard C types: the value memset and memchr look for is
// the byte of an int argument, and memcmp and strcmp answer a char (0, 1 or -1) that the
// declared result type widens.
void AdoptIntrinsicTypes(ExprNode *call, int id) {
    if ((id == INTR_MEMSET || id == INTR_MEMCHR) && call->right && call->right->right) {
        ExprNode *value = call->right->right;
        if (!IsCharKind(value->paramType ? value->paramType : value->type)) {
            value->paramType = CharType;
            value->type = CharType;
            value->vkind = TK_CHAR;
        }
    }
    if ((id == INTR_MEMCMP || id == INTR_STRCMP) && call->type && IsIntegerKind(call->type->kind) &&
        !IsCharKind(call->type)) {
        call->type = CharType;
        call->vkind = TK_CHAR;
    }
}

} // namespace

void CheckIntrinsicCall(ExprNode *call) {
    if (ErrorCount > 0 || call->op != EO_CALL) return;
    const ExprNode *target = call->left;
    Symbol *f = target ? target->sym : nullptr;
    if (!f) return;
    const TypeRec *ft = f->type;
    if (f == Func.function && ft && !(ft->protoFlags & 0x80))
        ReportNameWarning(265, WrittenName(f), "recursive call to non-reentrant function", 1);
    const int id = IntrinsicIdOf(f);
    if (id < 0) return;
    f->Clear(SU_REFERENCED);
    const int n = CountArguments(call->right);
    const int wanted = IntrinsicArgumentCount(id);
    const Symbol *first = ft ? ft->members : nullptr;
    const bool moreAllowed = first ? (first->intOrArgs & 0x20) != 0 && (first->intOrArgs & 0xC0) != 0xC0 : true;
    bool bad = moreAllowed || n != wanted;
    if (id == INTR_NOP) bad = n != 0 || !first || (first->intOrArgs & 0xC0) != 0xC0;
    if (id == INTR_TESTBIT && !bad) {
        const ExprNode *v = call->right->left;
        bad = !(v->type && v->type->kind == TK_BIT && (v->op == EO_VALUE && IsAddressNode(v->left)));
    }
    if ((id == INTR_PUSH || id == INTR_POP) && !bad) {
        const ExprNode *v = call->right->left;
        bad = !(v->op == EO_VALUE && v->left && v->left->op == EO_ABSADDR);
    }
    if (id == INTR_MEMCPY && !bad && ft && ft->base && (ft->base->kind == TK_BIT || ft->base->kind == TK_FLOAT))
        bad = true;
    if (!bad) bad = !IntrinsicTypesFit(call, id, ft);
    if (bad) {
        IntrinsicError(WrittenName(f));
        ExprErrorFlag = true; // the rest of the expression stays silent
        return;
    }
    AdoptIntrinsicTypes(call, id);
}
