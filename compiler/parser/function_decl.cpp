/*
 * Turns parameter lists and attributes into function types, opens and closes function definitions,
 * and declares SFRs, sbits and tasks. PushParamList saves the enclosing state, the parameter
 * functions fill the pending member list, and MakeFunctionType consumes list, count and attributes
 * and brings the outer state back. For a definition, FunctionAttributes prepares the old-style
 * declarations, DefineFunction copies the parameters into scope level 0, and EndFunction records
 * the sizes of the locals and clears that level. Syscall and accumulator attributes wait in
 * variables here until the next MakeFunctionType, so they must be set before it.
 */
#include "parser/function_decl.h"

#include <cstdio>
#include <cstring>

#include "base/arena.h"
#include "base/browse.h"
#include "base/diagnostics.h"
#include "parser/declarations.h"
#include "parser/expression_actions.h"
#include "parser/lexer.h"
#include "parser/statements.h"
#include "symbols/intrinsics.h"
#include "symbols/open_function.h"
#include "symbols/symbol_table.h"
#include "symbols/types.h"
#include "target/core.h"
#include "triples/function_entry.h"

// Descriptor of the open list: the low five bits count parameters and kEllipsisFlag marks variable
// arguments. kVoidDescriptor as a whole stands for (void), and zero means that nothing was listed.
uint8_t ParamCount = 0;
namespace {

constexpr int kParamListDepth = kDeclaratorDepth;

struct ParamSave {
    // The declaration being parsed outside the list, put back by PopParamList.
    Symbol *decl;
    uint8_t count;
    // Tells MakeFunctionType whether there is a member list to pop.
    bool listSaved;
};
ParamSave ParamSaves[kParamListDepth];
int ParamTop = 0; // lists opened (also counts those refused at the limit)

// Attributes wait here until MakeFunctionType, which stores them on a named function and clears
// them in either case.
bool PendingSyscall = false;
int32_t PendingSyscallValue = 0;
bool PendingAcc = false;
int32_t PendingAccValue = 0;

const char *Decorate(const char *format, const char *name) {
    char buf[300];
    int n = std::snprintf(buf, sizeof buf, format, name);
    return InternName(buf, static_cast<size_t>(n < 0 ? 0 : n));
}

bool IsIntrinsicFunction(Symbol *fn) {
    if (!fn || !fn->plainName || fn->sclass == SC_ALIEN) return false;
    // EndFunction sets this mark, so a function whose body has been compiled here no longer counts
    // as an intrinsic.
    if (fn->IntrinsicMark() == kIntrinsicMarkBody) return false;
    int mark = MarkIntrinsic(fn);
    return mark != kNotIntrinsic && mark != kIntrinsicHasBody && mark != kIntrinsicMarkBody;
}

// An attribute the target does not support is reported and dropped. An accumulator value or system
// vector out of range is reported and cut to 8 bits, so 300 goes on as 44. On a core with Mx
// instructions a syscall number must lie in 0 to 31 and is dropped otherwise.
void CheckAttributes(const char *name) {
    char text[96];
    if (PendingAcc) {
        if (!TargetCore().HasMxInstructions()) {
            std::snprintf(text, sizeof text, "%s: invalid function attribute", name);
            ReportError(129, text);
            PendingAcc = false;
        } else if (PendingAccValue > 255 || PendingAccValue < 0) {
            std::snprintf(text, sizeof text, "%s: out of range accu value '0x%x'", name,
                          static_cast<unsigned>(PendingAccValue));
            ReportError(129, text);
            PendingAccValue &= 0xFF;
        }
    }
    if (PendingSyscall) {
        if (!TargetCore().HasMxInstructions()) {
            if (TargetCore().HasSystemVectors()) {
                if (PendingSyscallValue > 255 || PendingSyscallValue < 0) {
                    std::snprintf(text, sizeof text, "%s: invalid system vector '%d'", name, PendingSyscallValue);
                    ReportError(129, text);
                    PendingSyscallValue &= 0xFF;
                }
            } else {
                std::snprintf(text, sizeof text, "%s: invalid function attribute", name);
                ReportError(129, text);
                PendingSyscall = false;
            }
        } else if (PendingSyscallValue >= 32 || PendingSyscallValue < 0) {
            std::snprintf(text, sizeof text, "%s: invalid function attribute", name);
            ReportError(129, text);
            PendingSyscall = false;
        }
    }
}

// Claims the table entry for a syscall function. Declaring the same function again is accepted
// because the owner is compared; a second function gets an error and the first keeps the entry.
void RegisterSystemVector(Symbol *fn) {
    if (!fn->Has(SATTR_SYSCALL)) return;
    int32_t n = fn->sysVector;
    char text[64];
    if (TargetCore().HasSystemVectors()) {
        if (n < 0 || n >= 256) {
            std::snprintf(text, sizeof text, "invalid system vector '%d'", n);
            ReportError(129, text);
        } else if (SysVectors[n].used && SysVectors[n].function != fn) {
            std::snprintf(text, sizeof text, "system vector '%d' already used", n);
            ReportError(129, text);
        } else {
            SysVectors[n] = {fn, true};
        }
        return;
    }
    if (n < 0 || n > 32) {
        std::snprintf(text, sizeof text, "invalid syscall vector '%d'", n);
        ReportError(129, text);
    } else if (SysVectors[n].used && SysVectors[n].function != fn) {
        std::snprintf(text, sizeof text, "syscall vector '%d' already used", n);
        ReportError(129, text);
    } else {
        SysVectors[n] = {fn, true};
        // Replaces the model that MakeFunctionType stored in space; the type's model field still
        // has it.
        if (fn->type) fn->type->space = 1;
    }
}

bool CheckSfrAddress(uint32_t address) {
    // SFRs lie at 128 to 255. Their bits can be named only in registers at a multiple of 8, such
    // as 0x90, unless the core reaches the bits of any SFR.
    bool ok = address >= 128 && address <= 255 && (TargetCore().BitsOfAnySfr() || (address % 8) == 0);
    if (!ok) ReportNameError(142, "SFR", "invalid base address");
    return ok;
}

uint32_t CheckAbsoluteBit(uint32_t address) {
    if (address >= 128 && address <= 255) return address;
    ReportError(143, "invalid absolute bit address");
    // DeclareSbit goes on with this value after the error, so the name still gets declared.
    return 0xFFFF;
}

bool CheckBitPosition(int32_t pos, int32_t width) {
    if (pos >= 0 && pos < width) return true;
    ReportError(144, "base^pos: invalid bit position");
    return false;
}

// Highest bit number inside an object: 7 for a char, 15 for an int, and 63 for an int array of
// four elements (8 bytes). A missing type counts as one byte.
int32_t LastBitOf(const TypeRec *t) {
    if (!t) return 7;
    if (IsArrayType(t) || IsStructOrUnion(t)) return static_cast<int32_t>(SizeOfType(t) * 8) - 1;
    switch (t->kind) {
    case TK_CHAR:
    case TK_UCHAR: return 7;
    case TK_INT:
    case TK_UINT:
    case TK_SHORT:
    case TK_USHORT: return 15;
    case TK_LONG:
    case TK_ULONG:
    case TK_FLOAT:
    case TK_DOUBLE: return 31;
    default: return static_cast<int32_t>(t->size) * 8 - 1;
    }
}

} // namespace

void PushParamList() {
    if (ParamTop < kParamListDepth) {
        ParamSaves[ParamTop] = {CurDecl, ParamCount, PushMemberList()};
    } else {
        ReportDeclaratorTooComplex();
    }
    // A refused list is counted too, so that the decrement in MakeFunctionType stays paired with
    // this call and does not restore the entry of another list.
    ++ParamTop;
    ParamCount = 0;
    PushDeclLevel(DC_PARAM);
    SetStorageClass(SC_PARAM);
}

void PopParamList() {
    // Leaves only the parameter scope. ParamTop, the count and the pending list stay, because
    // MakeFunctionType still has to read them.
    LowerDeclLevel();
    if (ParamTop > 0 && ParamTop <= kParamListDepth) CurDecl = ParamSaves[ParamTop - 1].decl;
}

void AddPrototypeParameter(TypeRec *type) {
    if (ParamCount == kVoidDescriptor) {
        ReportNameError(159, "typelist", "type follows void");
        return;
    }
    if (type && type->kind == TK_VOID) {
        // void is valid only as the first entry; in (int, void) it is reported and the count stays
        // 1.
        if (ParamCount & 0x1F)
            ReportNameError(160, "typelist", "void invalid");
        else
            ParamCount = kVoidDescriptor;
        return;
    }
    // The count shares its byte with flags, so it must not grow out of the low five bits.
    if ((ParamCount & 0x1F) >= kMaxParams) {
        ReportNameError(137, "typelist", "too many function parameters");
        return;
    }
    // As C requires, a parameter of function type becomes a pointer to the function.
    if (type && IsFunctionKind(type->kind)) type = NewType(TK_PTR, 3, type);
    // The symbol starts without a name; CheckUnnamedParameters reports those that still have none
    // when FunctionAttributes runs.
    Symbol *p = MakeSymbol(SC_PARAM, nullptr, type);
    p->mspace = ModelDefaultSpace();
    AddPendingMember(p);
    ++ParamCount;
}

void AddIdentifierParameter(const char *name) {
    if (ScopeLevel > 0) {
        ReportNameError(161, name, "formal parameter ignored");
        return;
    }
    if (FindInList(name, PendingFirst)) {
        ReportNameError(131, name, "duplicate function-parameter");
        return;
    }
    if ((ParamCount & 0x1F) >= kMaxParams) {
        ReportNameError(137, name, "too many function parameters");
        return;
    }
    // The type is int until DeclareOldStyleParameter replaces it: in f(a, b) char a; the parameter
    // b remains int.
    Symbol *p = MakeSymbol(SC_PARAM, name, NewType(TK_INT, 2, nullptr));
    p->declLine = CurLine;
    p->Set(SU_IN_IDENTIFIER_LIST);
    p->mspace = ModelDefaultSpace();
    AddPendingMember(p);
    ++ParamCount;
}

void DeclareOldStyleParameter(Symbol *sym) {
    if (sym->sclass != SC_PARAM && sym->sclass != SC_AUTO) {
        InvalidStorageClass();
        return;
    }
    // The search starts at MemberCursor, which FunctionAttributes points at the function's
    // parameters, so that call has to come first.
    Symbol *p = FindInList(sym->plainName, MemberCursor);
    if (!p) {
        ReportNameError(132, sym->plainName, "not in formal parameter list");
        return;
    }
    // Bit 7 stays: it marks the definition as old-style for the prototype-style check.
    if (p->Has(SU_OLD_STYLE_TYPED)) {
        ReportNameError(131, sym->plainName, "duplicate function-parameter");
        return;
    }
    TypeRec *t = sym->type;
    if (t && IsFunctionKind(t->kind)) t = NewType(TK_PTR, 3, t);
    p->type = t;
    p->mspace = ModelDefaultSpace();
    p->declLine = sym->declLine;
    // Lets the test above catch a second declaration of the same parameter.
    p->Set(SU_OLD_STYLE_TYPED);
}

void SetSyscallAttribute(int32_t value) {
    PendingSyscall = true;
    PendingSyscallValue = value;
}

void SetAccAttribute(int32_t value) {
    PendingAcc = true;
    PendingAccValue = value;
}

// Apart from intrinsics, which answer true whatever the option says, the first parameter alone
// decides: void, bit, structure and union rule registers out, and later parameters are not looked
// at.
bool UsesRegisterParameters(Symbol *fn, Symbol *first) {
    if (IsIntrinsicFunction(fn)) return true;
    if (!Opt.regparms || !first || !first->type) return false;
    uint8_t k = first->type->kind;
    return k != TK_VOID && k != TK_BIT && !IsStructOrUnionKind(k);
}

// Puts a function type into the declarator's slot. What the slot held becomes the return type, and
// the slot then moves to fn->base, so that later parts of the declarator build up the return type.
void MakeFunctionType(Symbol *sym) {
    // Attributes, local sizes and the decorated name belong to the declared function itself, so
    // they apply only while the slot is at the head of its type.
    bool named = sym && SlotIsHead() && sym->plainName;
    if (!MissingSemicolon) CheckAttributes(named ? sym->plainName : "function");
    if (sym) sym->sclass = CurLevel().sclass;
    TypeRec **slot = DeclaratorSlot();
    TypeRec *fn = NewType(TK_PROC, 0, *slot);
    fn->isArray = 1;
    fn->space = CurModel;
    fn->model = CurModel;
    fn->protoFlags = CurModel & kModelReentrant;
    fn->parm251 = Opt.parm251;
    fn->extraFlags = Opt.gdParms ? kTypeGdParms : 0;
    bool reentrant = (CurModel & kModelReentrant) != 0;
    const char *decoration = nullptr;
    uint16_t bytes = 0, bits = 0;
    uint8_t count = ParamCount;
    if (count != 0 && count != kVoidDescriptor && PendingFirst) {
        fn->members = PendingFirst;
        // The layout must come first: it turns arrays into pointers and resolves tags, and
        // UsesRegisterParameters then judges the final type of the first parameter.
        LayoutParameters(fn->members, CurModel, &bytes, &bits);
        // The full descriptor is kept on the first parameter, since protoFlags takes only its low
        // five bits.
        fn->members->intOrArgs = count;
        // Bit 0x40 records register parameters and the count is added below it: two parameters of
        // a non-reentrant function give 0x42.
        if (UsesRegisterParameters(named ? sym : nullptr, fn->members)) fn->protoFlags |= 0x40;
        fn->protoFlags |= count & 0x1F;
        if (sym && named) {
            sym->asmParms = Opt.asmParms;
            sym->SetLocalsSize(bytes);
            sym->SetLocalBitsSize(bits);
        }
        // The calling convention becomes part of the name. Reentrant goes before register
        // parameters, so f becomes _?f even when both apply.
        if (reentrant)
            decoration = "_?%s";
        else if ((fn->protoFlags & 0x40) && !Opt.parm251)
            decoration = "_%s";
    } else {
        // Empty and (void) lists use these two shared symbols, which other code here recognises by
        // address.
        fn->members = count == kVoidDescriptor ? VoidParams : NoProtoParams;
        if (reentrant)
            decoration = "_?%s";
        else if (named && IsIntrinsicFunction(sym) && !Opt.parm251)
            decoration = "_%s";
    }
    if (named) {
        if (PendingSyscall) {
            sym->Set(SATTR_SYSCALL);
            sym->sysVector = PendingSyscallValue;
        }
        if (PendingAcc) {
            sym->Set(SATTR_ACC);
            sym->accValue = PendingAccValue;
        }
        // Only name is decorated; plainName stays as written for messages and comparisons.
        if (decoration && CurLevel().context == DC_ORDINARY) sym->name = Decorate(decoration, sym->plainName);
    }
    // Cleared for unnamed functions too, or the attribute would pass to the next function type.
    PendingSyscall = PendingAcc = false;
    // The low 15 bits hold the parameter bytes and bit 15 marks variable arguments: 3 bytes and an
    // ellipsis give 0x8003.
    fn->size = static_cast<uint16_t>(bytes | ((count != kVoidDescriptor && (count & kEllipsisFlag)) ? 0x8000 : 0));
    *slot = fn;
    RetargetPointerAtSlot();
    SetDeclaratorSlot(&fn->base);
    // The parameter list is consumed: the enclosing list and model come back.
    if (ParamTop > 0) {
        --ParamTop;
        if (ParamTop < kParamListDepth) {
            // The outer list goes on at its old count. In f(int, int (*g)(char), long) it returns
            // to 1 after (char), so g becomes the second parameter and long the third.
            ParamCount = ParamSaves[ParamTop].count;
            if (ParamSaves[ParamTop].listSaved) PopMemberList();
        } else {
            ParamCount = 0;
        }
    } else {
        ParamCount = 0;
    }
    // One model is popped per call, even when no list was saved, so a push must have come before
    // each call.
    PopModel();
}

void FunctionAttributes(Symbol *fn) {
    if (!fn || !fn->type || !IsFunctionKind(fn->type->kind)) {
        char text[600];
        std::snprintf(text, sizeof text, "missing ';' before '%s'", TokenText);
        ReportError(129, text);
        // Something that is no function stands before a body, so follow-up errors are held back;
        // MissingSemicolon also makes MakeFunctionType skip its attribute checks.
        ReportingOn = false;
        MissingSemicolon = true;
        return;
    }
    // 0xFF stands for no interrupt number until a valid one replaces it.
    fn->intOrArgs = 0xFF;
    fn->usingOrIndex = 0xFF;
    RegisterSystemVector(fn);
    // 0xFFFF means that no bank was written, and the option's bank applies. A written bank is
    // marked by 0x10, so bank 2 is stored as 0x12.
    if (DeclUsing == 0xFFFF) {
        fn->usingOrIndex = Opt.registerBank;
    } else if (DeclUsing < 4) {
        fn->usingOrIndex = static_cast<uint8_t>(0x10 + DeclUsing);
        if (fn->type->base && fn->type->base->kind == TK_BIT)
            ReportNameError(262, fn->plainName, "'using/disable': can't return bit value");
    } else {
        ReportNameError(130, "using", "value out of range");
    }
    // One byte holds both settings, the bank in the low five bits and the dptr variant in the
    // upper three: 0x12 with variant 1 gives 0x32.
    fn->usingOrIndex = static_cast<uint8_t>((fn->usingOrIndex & 0x1F) | ((Opt.dptrVariant & 7) << 5));
    if (DeclInterrupt != 0xFFFF) {
        if (DeclInterrupt < 32) {
            fn->intOrArgs = static_cast<uint8_t>(DeclInterrupt);
            fn->Set(SATTR_INTERRUPT);
        } else {
            ReportNameError(130, "interrupt", "value out of range");
        }
    }
    OldStyleFlag = true;
    // Old-style parameter declarations may follow before the body, and DeclareOldStyleParameter
    // looks them up from here.
    MemberCursor = fn->type->members;
    CheckUnnamedParameters(fn);
}

void CheckInterruptSignature(Symbol *fn) {
    if (!fn || !fn->type || !IsFunctionKind(fn->type->kind) || !fn->Has(SATTR_INTERRUPT)) return;
    TypeRec *t = fn->type;
    // A function written without a return type has int, so for an interrupt function int is turned
    // into void instead of being reported.
    if (t->base && t->base->kind == TK_INT) {
        // The change goes into a copy, so other holders of the type keep int.
        t = CopyType(t);
        t->base = VoidType;
        fn->type = t;
    }
    // The mask removes the ellipsis mark and leaves the number of parameter bytes.
    if ((t->base && t->base->kind != TK_VOID) || (t->size & 0x7FFF))
        ReportNameError(138, fn->plainName, "interrupt() may not receive or return value(s)");
}

void CheckUnnamedParameters(Symbol *fn) {
    Symbol *list = fn->type ? fn->type->members : nullptr;
    if (!list || list == NoProtoParams || list == VoidParams) return;
    for (Symbol *p = list; p; p = p->next)
        if (!p->name) ReportNameError(158, fn->plainName, "function contains unnamed parameter");
}

void CheckAlien(Symbol *sym) {
    if (!sym->type || !IsFunctionKind(sym->type->kind)) {
        ReportNameError(156, sym->plainName, "alien permitted on functions only");
        return;
    }
    // Bit 15 is the variable-argument mark set by MakeFunctionType.
    if (sym->type->size & 0x8000) ReportNameError(157, sym->plainName, "Var_parms on alien function");
}

void FunctionTypeToPointer(Symbol *sym) { sym->type = NewType(TK_PTR, 3, sym->type); }

void AddTaskDefinition(Symbol *fn, uint16_t taskId, uint16_t priority, bool priorityWritten) {
    TaskRec *t = ArenaNew<TaskRec>(POOL_SYMBOLS);
    t->function = fn;
    t->taskId = taskId;
    t->priority = priorityWritten ? priority : 0;
    t->registerBank = Opt.registerBank;
    // A bad task id or priority is only reported; the record still joins the list. Each new record
    // goes to the front, so TaskList runs from the last definition to the first.
    if ((priorityWritten && priority > 7) || taskId >= 256) ReportError(268, "bad taskdef (taskid/tpriority/using)");
    t->next = TaskList;
    TaskList = t;
}

void DeclareSfr(bool sixteen, const char *name, uint16_t address) {
    // Extended SFRs add a second range, 384 to 511, on cores that have them.
    bool ok =
        (address >= 128 && address <= 255) || (TargetCore().HasExtendedSfrs() && address >= 384 && address <= 511);
    if (!ok) {
        ReportNameError(142, "SFR", "invalid base address");
        return;
    }
    Symbol *s = MakeSymbol(SC_SFR, name, sixteen ? UIntType : UCharType);
    s->mspace = MS_DATA;
    s->offset = address;
    s->declLine = CurLine;
    if (TargetCore().ExtendedAddressing()) s->Set(SU_REFERENCED);
    DeclareGlobal(s);
}

void DeclareSbit(const char *name, ExprNode *expr) {
    Symbol *old = LookupGlobalName(name);
    // The names are compared as pointers, so name has to be an interned string. An earlier extern
    // bit without a definition is the one case that may be defined here.
    if (old && old->plainName == name &&
        !(old->sclass == SC_EXTERN && old->type && old->type->kind == TK_BIT && !old->HasDefinition())) {
        ReportNameError(231, name, "redefinition");
        ResetExprPool();
        return;
    }
    BitBase b = DescribeBitBase(expr);
    // The reading in b holds no nodes, so the pool can be emptied here, but expr must not be used
    // from now on.
    ResetExprPool();
    if (b.kind == BB_ERROR) return;
    // A first limit for every kind of base; the cases below narrow it to the size of the actual
    // object.
    if (b.hasPos && (!b.posConstant || b.pos < 0 || b.pos >= 32)) {
        ReportError(144, "base^pos: invalid bit position");
        return;
    }
    Symbol *s = MakeSymbol(SC_ABSBIT, name, BitType);
    s->declLine = CurLine;
    uint32_t address = 0;
    int32_t pos = b.hasPos ? b.pos : 0;
    switch (b.kind) {
    case BB_CONSTANT:
        if (b.hasPos) {
            if (!CheckSfrAddress(b.value) || !CheckBitPosition(pos, 8)) return;
            address = b.value | static_cast<uint32_t>(pos);
            // With a base divisible by 8 the address is unique: 0x90^3 is 0x93. Otherwise the
            // position's bits overlap those of the base, so both are also stored apart.
            if (b.value % 8) {
                s->bitBase = static_cast<uint16_t>(b.value);
                s->bitPos = static_cast<uint16_t>(pos);
            }
        } else {
            address = CheckAbsoluteBit(b.value);
        }
        break;
    case BB_SFR: {
        Symbol *sfr = b.sym;
        uint32_t base = sfr->offset;
        if (!TargetCore().BitsOfAnySfr() && !TargetCore().HasExtendedSfrs() && base % 8) {
            ReportNameError(146, sfr->plainName, "invalid base address");
            return;
        }
        bool inRange = (base >= 128 && base <= 255) || (base >= 384 && base <= 511);
        if (!inRange || (TargetCore().HasExtendedSfrs() && base % 8)) {
            ReportNameError(142, sfr->plainName, "invalid base address");
            return;
        }
        // A position past the register's own bits would name a bit of another register.
        if (!CheckBitPosition(pos, sfr->type && sfr->type->size == 2 ? 16 : 8)) return;
        address = base + static_cast<uint32_t>(pos);
        // In these cases the sum alone does not tell the register, so base and position are kept
        // too: base 384 with position 2 gives 386 and bitBase 384.
        if (base >= 384 || base % 8) {
            s->bitBase = static_cast<uint16_t>(base);
            s->bitPos = static_cast<uint16_t>(pos);
        }
        break;
    }
    case BB_VARIABLE: {
        Symbol *v = b.sym;
        // The variable must lie in bit-addressable data memory, and an extern one is refused.
        if (v->mspace != MS_DATA || !v->Has(SK_BIT_ADDRESSABLE) || v->sclass == SC_EXTERN) {
            ReportNameError(142, v->plainName, "invalid base address");
            return;
        }
        // Bits are counted from the start of the variable: byte offset 2 with position 3 is bit
        // 19.
        int32_t bit = pos + 8 * static_cast<int32_t>(b.byteOffset);
        if (pos > LastBitOf(v->type) || bit > LastBitOf(v->type)) {
            ReportError(143, "invalid absolute bit address");
            return;
        }
        // A variable at a fixed address makes the bit absolute. The bit-addressable area starts at
        // byte 32, so one at 34 adds 16; with extended addressing bytes count from 0. Otherwise
        // the bit stays relative to the variable, which SetBitBase records.
        if (v->Has(SA_AT))
            bit += 8 * (v->absAddr - (TargetCore().ExtendedAddressing() ? 0 : 32));
        else
            s->SetBitBase(v);
        address = static_cast<uint32_t>(bit);
        s->Set(SATTR_BIT_IN_BDATA);
        s->kindFlags = kSbitKindMark;
        s->Set(SU_REFERENCED);
        break;
    }
    default: ReportNameError(144, name, "invalid sbit specifier"); return;
    }
    s->offset = static_cast<uint16_t>(address);
    s->bitOffset = static_cast<uint16_t>(pos);
    if (TargetCore().ExtendedAddressing()) s->Set(SU_REFERENCED);
    DeclareGlobal(s);
}

uint8_t SetParamSpace(uint8_t model) {
    // Parameters of a reentrant SMALL function live on the idata stack.
    if ((model & 7) == 0 && (model & kModelReentrant)) return MS_IDATA;
    return DefaultSpaceOfModel(model);
}

// Numbers the parameters from 1 and places them one after another, with bits counted apart from
// bytes: for (char a, bit b, int c) a is at byte 0, b is bit 0 and c is at byte 1, which makes 3
// bytes and 1 bit.
void LayoutParameters(Symbol *list, uint8_t model, uint16_t *bytes, uint16_t *bits) {
    uint8_t space = SetParamSpace(model);
    uint32_t total = 0;
    uint16_t bitTotal = 0;
    uint8_t position = 1;
    for (Symbol *p = list; p; p = p->next) {
        // SC_AUTO must pass as well, since the next line changes the class and DefineFunction lays
        // out a copy of a list already handled.
        if (p->sclass != SC_PARAM && p->sclass != SC_AUTO) break;
        p->sclass = SC_AUTO;
        p->usingOrIndex = position++;
        p->type = ResolveIncompleteTags(p->type, true);
        if (p->type && p->type->kind == TK_BIT) {
            p->offset = bitTotal++;
            p->mspace = MS_DATA;
            continue;
        }
        // The change to a pointer must come before the size is added: char s[10] takes the
        // pointer's 3 bytes, not 10.
        if (IsArrayType(p->type)) {
            TypeRec *ptr = NewType(TK_PTR, 3, p->type->base);
            p->type = ptr;
        }
        // Every parameter lies in the space of the function's own model, which the model in
        // force where the parameter was declared need not be (`large` after the list).
        p->mspace = space;
        p->offset = static_cast<uint16_t>(total);
        total += p->type ? p->type->size : 0;
    }
    if (Opt.browse)
        for (Symbol *p = list; p && IsParameter(p); p = p->next)
            if (p->name) BrowseSymbol(p, p->declLine, true, 0);
    if (bytes) *bytes = static_cast<uint16_t>(total);
    if (bits) *bits = bitTotal;
    // Parameter lists nested in other declarators must not change the sizes of scope level 0.
    if (DeclTop <= 1) {
        Scopes[0].autoSize = total;
        Scopes[0].bitCount = bitTotal;
    }
}

// Reserves room for variable arguments as a char array after the named parameters, so scope level
// 0 must already hold their list and total size. The counter gives each array a name of its own.
void AddEllipsisParameter(uint8_t model) {
    static int counter = 0;
    char name[32];
    std::snprintf(name, sizeof name, "ellipsis_%d", counter++);
    const uint16_t len = VariableArgumentRoom(model);
    TypeRec *arr = NewType(TK_PTR, len, CharType);
    arr->isArray = 1;
    Symbol *s = MakeSymbol(SC_AUTO, InternName(name, std::strlen(name)), arr);
    s->Set(SU_REFERENCED);
    s->mspace = SetParamSpace(model);
    int saved = ScopeLevel;
    ScopeLevel = 0;
    s->offset = static_cast<uint16_t>(Scopes[0].autoSize);
    Scopes[0].autoSize += len;
    // Appended to the parameter list so that the body sees it.
    Symbol **p = &Scopes[0].first;
    while (*p) p = &(*p)->next;
    *p = s;
    ScopeLevel = saved;
}

void DefineFunction(Symbol *fn) {
    Func.function = fn;
    Scopes[0] = ScopeRecord{};
    Scopes[1] = ScopeRecord{};
    FunctionAutoMax = 0;
    FunctionBitMax = 0;
    TypeRec *t = fn->type;
    CurrentFunctionModel = t ? t->model : 0;
    Symbol *params = t ? t->members : nullptr;
    uint8_t desc = ParamDescriptor(t);
    if (params && desc != kNoProtoDescriptor && desc != kVoidDescriptor) {
        uint16_t bytes = 0, bits = 0;
        // The function's own copy of its parameters becomes level 0's list.
        Symbol *copy = CopySymbolList(params);
        LayoutParameters(copy, CurrentFunctionModel, &bytes, &bits);
        Scopes[0].first = copy;
        Scopes[0].autoSize = bytes;
        Scopes[0].bitCount = bits;
        // Fixed room for variable arguments is made for functions that are not reentrant only.
        if ((desc & kEllipsisFlag) && !(CurrentFunctionModel & kModelReentrant))
            AddEllipsisParameter(CurrentFunctionModel);
    }
    // The parameters count as part of the function's local space, so the maxima start from their
    // totals.
    FunctionAutoMax = Scopes[0].autoSize;
    FunctionBitMax = Scopes[0].bitCount;
    fn->Set(SATTR_HAS_BODY);
    uint8_t sclass = fn->sclass;
    // DeclareGlobal sees the function as extern; the real class is then put back on fn and on the
    // symbol it returns, which may be a different one.
    fn->sclass = SC_EXTERN;
    fn->Set(SF_DEFINING);
    Symbol *entered = DeclareGlobal(fn);
    fn->sclass = sclass;
    entered->sclass = sclass;
    entered->Set(SATTR_HAS_BODY);
    entered->Set(SF_DEFINING);
    // From here on the entered symbol stands for the function, not the one passed in.
    Func.function = entered;
    SetReturnType(entered->type);
    InFunctionBody = true;
}

void EndFunction(Symbol *fn) {
    if (!fn) return;
    WarnMissingReturn();
    // The sizes must be stored before the maxima are cleared below.
    fn->SetLocalsSize(static_cast<uint16_t>(FunctionAutoMax));
    fn->SetLocalBitsSize(FunctionBitMax);
    const char *name = NameOf(fn);
    uint8_t model = fn->type ? fn->type->model : 0;
    if ((model & kModelReentrant) && FunctionBitMax) ReportNameError(261, name, "bit(s) in reentrant()");
    if (FunctionBitMax > 128) ReportNameError(240, name, "more than 128 local bit's");
    // Byte limits by the model number in the low three bits: 128 for 0, 256 for 1 and 65536 for
    // the rest.
    static const uint32_t limits[3] = {128, 256, 65536};
    if (FunctionAutoMax > limits[(model & 7) < 3 ? (model & 7) : 2])
        ReportNameError(241, name, "auto segment too large");
    Scopes[0] = ScopeRecord{};
    FunctionAutoMax = 0;
    FunctionBitMax = 0;
    fn->MarkBodyStarted();
    fn->SetIntrinsicMark(kIntrinsicMarkBody);
    // The finished function is entered once more with the parameter comparison off; it has to be
    // on again for the declarations that follow.
    ParamCompareOn = false;
    DeclareGlobal(fn);
    ParamCompareOn = true;
    fn->Clear(SF_DEFINING);
    if (Opt.browse) BrowseFunction(fn, fn->declLine, true);
    EndFunctionTriples(fn);
    Func.function = nullptr;
    InFunctionBody = false;
}

void ResetFunctionDecl() {
    ParamCount = 0;
    ParamTop = 0;
    TaskList = nullptr;
    for (SysVectorEntry &e : SysVectors) e = SysVectorEntry{};
    // The pending values can stay, because they are read only while their flag is set.
    PendingSyscall = PendingAcc = false;
}
