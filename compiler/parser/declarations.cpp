/*
 * Builds the type and symbol of a declaration step by step as its parts are read. A level on
 * DeclLevels holds the storage class and memory space, a group on Groups holds a copy of the
 * specifier and the slot where the next pointer, array or parenthesised part is spliced in, and
 * CurDecl is the symbol being declared. DeclareDeclarator settles class and space through
 * FinishDeclarator and enters the symbol where the context wants it. With an initialiser the order
 * is BeginInitialiser, the values, EndInitialiser. Pushes and pops must pair, so refused groups
 * and parentheses are counted.
 */
#include "parser/declarations.h"

#include <cstdio>

#include "base/arena.h"
#include "base/browse.h"
#include "base/diagnostics.h"
#include "expressions/const_fold.h"
#include "parser/expression_actions.h"
#include "parser/function_decl.h"
#include "parser/statements.h"
#include "storage/allocation.h"
#include "storage/initialiser.h"
#include "symbols/symbol_table.h"
#include "symbols/types.h"

DeclLevel DeclLevels[kDeclLevels];
int DeclTop = 0;
// Null once a declaration has been entered, or when the type has no name; several actions then
// return at once, and messages say "<type>".
Symbol *CurDecl = nullptr;
// Qualifiers read but not yet attached; the next BeginDeclaratorGroup or AddPointerDeclarator
// takes them and clears this.
uint8_t PendingQual = 0;
bool OldStyleFlag = false;
uint8_t CurModel = 0;
uint16_t DeclInterrupt = 0xFFFF;
uint16_t DeclUsing = 0xFFFF;
bool Initialising = false;
bool MissingSemicolon = false;

namespace {

constexpr int kParenDepth = kDeclaratorDepth;
Symbol *InitEntered = nullptr; // module-level static entered when its initialiser began
Symbol *InitObject = nullptr;  // record whose values the initialiser reads
constexpr int kModelDepth = 20;

struct ParenSave {
    TypeRec *content;
    TypeRec **slot;
};

// The slot points either at head or at the base field of a type in the chain below it. Because it
// can point into the group itself, a group must not be copied while in use.
struct DeclaratorGroup {
    TypeRec *specifier;
    TypeRec *head;
    TypeRec **slot;
    int parenTop;
    int parenRefused;
    ParenSave parens[kParenDepth];
    Symbol *named; // the declarator's symbol once its name was read; null in an abstract declarator
};

DeclaratorGroup Groups[kDeclaratorDepth];
int GroupTop = 0;      // number of open groups
int GroupsRefused = 0; // pushes refused at the limit, balanced by their pops
DeclaratorGroup Spare; // used while no group is open, so that actions never write outside

uint8_t ModelStack[kModelDepth];
int ModelTop = 0;

// The pending member lists (symbols/symbol_table.h) saved by the struct bodies and parameter
// lists that nest around the one being read.
struct SavedList {
    Symbol *first;
    Symbol *last;
};
SavedList MemberSaves[kDeclaratorDepth];
int MemberSaveTop = 0;

// The innermost open declarator group, or the spare one.
DeclaratorGroup &CurrentGroup() { return GroupTop > 0 ? Groups[GroupTop - 1] : Spare; }

// Copies a function type's parameter list too, so that the declaration gets its own symbols. The
// two placeholder lists are recognised by address and must stay uncopied.
TypeRec *CopySpecifier(TypeRec *t) {
    TypeRec *c = CopyType(t);
    if (IsFunctionKind(t->kind) && t->members && t->members != NoProtoParams && t->members != VoidParams)
        c->members = CopySymbolList(t->members);
    return c;
}

} // namespace

uint8_t ModelDefaultSpace() {
    uint8_t model = InFunctionBody ? CurrentFunctionModel : Opt.memoryModel;
    return DefaultSpaceOfModel(model);
}

const char *DeclName() {
    if (CurDecl && CurDecl->plainName) return CurDecl->plainName;
    return "<type>";
}

void DeclError(int number, const char *text) { ReportNameError(number, DeclName(), text); }

void ResetDeclaration() {
    ModelTop = 0;
    GroupTop = 0;
    GroupsRefused = 0;
    Spare = DeclaratorGroup{};
    DeclTop = 0;
    DeclLevels[0] = DeclLevel{};
    OldStyleFlag = false;
    PendingQual = 0;
    DeclInterrupt = DeclUsing = 0xFFFF;
    CurModel = Opt.memoryModel;
    CurDecl = nullptr;
    Initialising = false;
    FoldSuppressed = false;
}

void PushDeclLevel(uint8_t context) {
    if (DeclTop < kDeclLevels - 1) ++DeclTop;
    DeclLevels[DeclTop] = DeclLevel{context, SC_NONE, 0};
}

// Closes the declarator group along with the level; LowerDeclLevel leaves the group alone.
void PopDeclLevel() {
    if (DeclTop > 0) --DeclTop;
    PopDeclaratorGroup();
}

void SetStorageClass(uint8_t sclass) { CurLevel().sclass = sclass; }

void SetDefaultStorageClass() {
    DeclLevel &lv = CurLevel();
    lv.sclass = OldStyleFlag ? SC_PARAM : (ScopeLevel > 0 ? SC_AUTO : SC_PUBLIC);
    lv.space = 0;
}

void SetDeclMspace(uint8_t space, const char *name) {
    if (!space) return;
    DeclLevel &lv = CurLevel();
    if (lv.context == DC_MEMBER) {
        ReportNameError(258, name ? name : "<type>", "mspace illegal in struct/union");
        return;
    }
    // A typedef that already has another space records the new one on its name without an error;
    // elsewhere the conflict is reported. Either way the later space is kept.
    if (lv.space && lv.space != space) {
        if (lv.sclass == SC_TYPEDEF) {
            if (CurDecl) CurDecl->mspace = space & 0x0F;
        } else {
            ReportNameError(185, name ? name : "<type>", "different memory space");
        }
    }
    lv.space = space;
}

// ModelTop keeps counting past kModelDepth, where nothing is saved, so that PopModel stays in
// step; popping such a level leaves CurModel as it is.
void PushModel(uint8_t model) {
    if (CurLevel().sclass == SC_ALIEN) {
        if (model & kModelReentrant) ReportNameError(257, DeclName(), "alien function can not be reentrant");
    }
    if (ModelTop < kModelDepth) ModelStack[ModelTop] = CurModel;
    ++ModelTop;
    CurModel = model;
}

void PopModel() {
    if (ModelTop == 0) return;
    --ModelTop;
    if (ModelTop < kModelDepth) CurModel = ModelStack[ModelTop];
}

void ReportDeclaratorTooComplex() {
    static_assert(kDeclaratorDepth == 20, "the message names the limit");
    ReportError(125, "declarator too complex (20)");
}

// Puts the outer list aside and starts an empty one. After false nothing was saved, so the caller
// must not call PopMemberList, which would restore a list belonging to an outer level.
bool PushMemberList() {
    if (MemberSaveTop >= kDeclaratorDepth) {
        ReportDeclaratorTooComplex();
        return false;
    }
    MemberSaves[MemberSaveTop++] = {PendingFirst, PendingLast};
    PendingFirst = PendingLast = nullptr;
    return true;
}

void PopMemberList() {
    if (MemberSaveTop == 0) return;
    --MemberSaveTop;
    PendingFirst = MemberSaves[MemberSaveTop].first;
    PendingLast = MemberSaves[MemberSaveTop].last;
}

// Opens a group on a private copy of the specifier, so that qualifiers and spaces set by this
// declaration do not reach the original type. Without a specifier the type is int.
void BeginDeclaratorGroup(TypeRec *specifier) {
    TypeRec *t = specifier ? specifier : IntType;
    if (t->kind == TK_ENUM && t->members) t = t->members->type;
    TypeRec *copy = CopySpecifier(t);
    copy->qual |= PendingQual;
    PendingQual = 0;
    // A refused group still counts, so that its PopDeclaratorGroup does not close the group around
    // it. PendingQual is already cleared by then.
    if (GroupTop >= kDeclaratorDepth - 1) {
        ReportDeclaratorTooComplex();
        ++GroupsRefused;
        return;
    }
    DeclaratorGroup &g = Groups[GroupTop++];
    g.specifier = copy;
    g.head = copy;
    g.slot = &g.head;
    g.parenTop = 0;
    g.parenRefused = 0;
    g.named = nullptr;
}

void QualifyGroupSpecifier(uint8_t qualifiers) {
    DeclaratorGroup &g = CurrentGroup();
    if (g.specifier) g.specifier->qual |= qualifiers & (kQualConst | kQualVolatile);
}

// Returns to the bare specifier: in int *p, n the pointer made for p is not part of n's type. Both
// still share the one specifier record.
void NextDeclarator() {
    DeclaratorGroup &g = CurrentGroup();
    g.head = g.specifier;
    g.slot = &g.head;
    g.parenTop = 0;
    g.parenRefused = 0;
    g.named = nullptr;
}

void PopDeclaratorGroup() {
    if (GroupsRefused > 0) {
        --GroupsRefused;
        return;
    }
    if (GroupTop == 0) {
        ReportError(126, "type-stack underflow");
        return;
    }
    --GroupTop;
}

TypeRec *DeclaratorHead() { return CurrentGroup().head; }
TypeRec **DeclaratorSlot() { return CurrentGroup().slot; }
TypeRec *GroupSpecifier() { return CurrentGroup().specifier; }

Symbol *NewDeclaratorName(const char *name) {
    Symbol *s = NewSymbol();
    s->name = name;
    s->plainName = name;
    s->declLine = CurLine;
    CurDecl = s;
    CurrentGroup().named = s;
    return s;
}

// The pointer takes the slot and points to what was there, and the slot stays put: in int **p the
// second star wraps the first. An array suffix instead moves the slot below itself.
void AddPointerDeclarator(uint8_t spaceByte) {
    DeclaratorGroup &g = CurrentGroup();
    uint8_t space = spaceByte & 0x0F;
    TypeRec *target = *g.slot;
    // A typedef that carries a memory space hands it to a pointer declared without one; a
    // different written space wins, with a warning.
    if (target && target->fromTypedef && target->space && !IsPointerKind(target->kind) &&
        !IsFunctionKind(target->kind)) {
        if (!space)
            space = target->space & 0x0F;
        else if (space != (target->space & 0x0F))
            ReportWarning(277, "different mspaces to pointer", 0);
    }
    // The width follows from the written or typedef space; the target's own space, taken on the
    // next line, does not change it.
    uint8_t size = PointerSizeForSpace(space);
    if (!space && target && !IsPointerKind(target->kind) && !IsFunctionKind(target->kind)) space = target->space & 7;
    uint8_t kind = target && target->kind == TK_VOID ? TK_VOIDPTR : TK_PTR;
    TypeRec *p = NewType(kind, size, target);
    p->qual = PendingQual & 3;
    p->space = space;
    PendingQual = 0;
    *g.slot = p;
}

// A missing dimension leaves count 0, which stands for an unknown size until CheckArraySizes or an
// initialiser settles it. A refused dimension becomes 1, so that the declaration can go on.
void AddArrayDeclarator(ExprNode *dimension) {
    DeclaratorGroup &g = CurrentGroup();
    uint16_t count = 0;
    if (dimension) {
        FoldExpression(&dimension, false);
        // A negative dimension is refused like a zero one, not taken as a huge unsigned size.
        if (ConstantIsNegative(dimension)) {
            ReportError(136, "invalid dimension size: [<0]");
            count = 1;
        } else if (ConstantBeyond16Bits(dimension)) {
            // A dimension of 64 KB or more is refused whole, never cut to its low 16 bits.
            ReportNameError(147, g.named ? g.named->plainName : "<type>", "object too large");
            count = 1;
        } else {
            count = ConstantValue16(dimension);
            if (count == 0) {
                if (!ExprErrorFlag) ReportError(136, "invalid dimension size: [0]");
                count = 1;
            }
        }
    }
    // Suffixes bind from left to right: the array takes the slot, and what follows describes
    // its elements (so a[2][3] is an array of 2 arrays of 3).
    TypeRec *cur = *g.slot;
    TypeRec *arr = NewType(TK_PTR, count, cur);
    arr->isArray = 1;
    arr->qual = cur ? static_cast<uint8_t>(cur->qual & 0x7F) : 0;
    *g.slot = arr;
    g.slot = &arr->base;
}

// Sets the outer type aside and empties the slot, so the inner declarator is built on nothing. For
// int (*p)[5], int is saved and the star makes a pointer with a null base, which
// CloseParenDeclarator fills in.
void OpenParenDeclarator() {
    DeclaratorGroup &g = CurrentGroup();
    if (g.parenTop >= kParenDepth) {
        ReportDeclaratorTooComplex();
        ++g.parenRefused;
        return;
    }
    g.parens[g.parenTop++] = ParenSave{*g.slot, g.slot};
    *g.slot = nullptr;
}

// Hangs the saved type at the open end of the inner chain and leaves the slot there, so that later
// suffixes go between the two. In int (*p)[5] the slot ends at the pointer's base, and [5] makes p
// a pointer to an array of 5 int. For int (x) the slot is unchanged.
void CloseParenDeclarator() {
    DeclaratorGroup &g = CurrentGroup();
    if (g.parenRefused > 0) {
        --g.parenRefused;
        return;
    }
    if (g.parenTop == 0) return;
    ParenSave saved = g.parens[--g.parenTop];
    TypeRec **p = saved.slot;
    while (*p) p = &(*p)->base;
    *p = saved.content;
    // A pointer that now points at void is a void pointer.
    if (p != saved.slot) {
        TypeRec **q = saved.slot;
        while ((*q)->base && &(*q)->base != p) q = &(*q)->base;
        if ((*q)->kind == TK_PTR && !(*q)->isArray && saved.content && saved.content->kind == TK_VOID)
            (*q)->kind = TK_VOIDPTR;
    }
    g.slot = p;
}

// Undoes the void pointer kind when a suffix came between: in void (*f)(int) the closing
// parenthesis saw a pointer to void, but once the function type fills the slot it is an ordinary
// pointer.
void RetargetPointerAtSlot() {
    DeclaratorGroup &g = CurrentGroup();
    for (TypeRec *t = g.head; t; t = t->base) {
        if (&t->base != g.slot) continue;
        if (t->kind == TK_VOIDPTR && t->base && t->base->kind != TK_VOID) t->kind = TK_PTR;
        return;
    }
}

// An unknown outer dimension is accepted where a typedef, an initialiser or another declaration
// can leave it open. Sizes refused here become 1, which keeps later size computations going.
void CheckArraySizes(TypeRec *type) {
    Symbol *s = CurDecl;
    uint8_t sclass = s ? s->sclass : uint8_t{SC_NONE};
    bool member = CurLevel().context == DC_MEMBER;
    if (type->size == 0 && sclass != SC_TYPEDEF) {
        // At module level int a[]; without an initialiser counts as a declaration of an array
        // defined elsewhere, so it turns extern.
        if (sclass == SC_PUBLIC && !Initialising) {
            if (s) s->sclass = SC_EXTERN;
        } else if (member || ((sclass == SC_STATIC || sclass == SC_AUTO || sclass == SC_PUBLIC) && !Initialising)) {
            DeclError(163, "unknown array size");
            type->size = 1;
        } else if (s && sclass != SC_EXTERN && sclass != SC_PARAM && !Initialising) {
            s->sclass = SC_EXTERN;
        }
    }
    // Inner dimensions must be known, since they give the element size: a[][3] passes, a[3][] does
    // not.
    for (TypeRec *inner = type->base; IsArrayType(inner); inner = inner->base)
        if (inner->size == 0) {
            DeclError(163, "unknown array size");
            inner->size = 1;
        }
    if (SizeOfType(type) >= kObjectSizeLimit) {
        DeclError(147, "object too large");
        // The declarator's own dimensions become 1 (an array typedef's stay its own), so that the
        // second check of an initialised declaration stays silent.
        type->size = 1;
        for (TypeRec *dim = type->base; IsArrayType(dim) && !(dim->qual & kArrayTypedefMark); dim = dim->base)
            dim->size = 1;
    }
}

// Walks from the outermost type inwards, looking at a type together with its base. Where a
// forbidden base is replaced, the record changes in place, and a walk that continues goes on from
// the replacement.
void CheckTypeValidity(TypeRec *type) {
    if (!type) return;
    if (IsArrayType(type)) CheckArraySizes(type);
    for (TypeRec *t = type; t; t = t->base) {
        TypeRec *b = t->base;
        if (IsFunctionKind(t->kind)) {
            if (b && IsFunctionKind(b->kind)) {
                DeclError(169, "function returns function");
                t->base = IntType;
            } else if (IsArrayType(b)) {
                DeclError(170, "function returns array");
                TypeRec *p = NewType(TK_PTR, 3, b);
                t->base = p;
                return;
            }
        } else if (IsArrayType(t)) {
            if (!b || b->kind == TK_VOID) {
                DeclError(160, "void invalid");
                t->base = IntType;
            } else if (b->kind == TK_BIT) {
                DeclError(168, "array of bit");
                t->base = IntType;
            } else if (IsFunctionKind(b->kind)) {
                DeclError(166, "array of functions");
                t->base = NewType(TK_PTR, 3, b);
                return;
            } else if (b->kind == TK_FIELD) {
                DeclError(167, "array of fields");
                t->base = NewType(TK_INT, 2, nullptr);
            }
        } else if (t->kind == TK_PTR) {
            if (!b) {
                DeclError(164, "ptr to 'nul'");
                t->base = IntType;
                return;
            }
            if (b->kind == TK_BIT) {
                DeclError(165, "ptr to bit");
                t->base = IntType;
                return;
            }
            if (IsFunctionKind(b->kind) && t->space != MS_GENERIC && t->space != MS_CODE && t->space != MS_HDATA)
                DeclError(259, "pointer: different mspace");
        } else {
            break;
        }
    }
}

void CheckAbstractTypeValidity(TypeRec *type) {
    Symbol *const named = CurDecl;
    CurDecl = nullptr; // the type of a cast, a sizeof or an unnamed parameter has no name of its own
    CheckTypeValidity(type);
    CurDecl = named;
}

// Settles the storage class and memory space of CurDecl from its level, type and model. An
// initialised object can come here twice, before its values and again from DeclareDeclarator, so
// the steps must bear repeating.
void FinishDeclarator(int validate) {
    Symbol *s = CurDecl;
    if (!s) return;
    DeclaratorGroup &g = CurrentGroup();
    if (!g.head) g.head = IntType;
    TypeRec *t = g.head;
    DeclLevel &lv = CurLevel();
    uint8_t sclass = lv.sclass;
    uint8_t space = lv.space & 0x0F;
    bool bdata = (lv.space & kBdataBit) != 0;
    // Remembers that the declaration itself named a space, because space is filled in from other
    // sources below.
    bool written = space != 0;
    if (bdata) s->Set(SK_BIT_ADDRESSABLE);
    bool isFunction = IsFunctionKind(t->kind);
    bool isPointer = IsPointerType(t);
    // Step 2: a type named through a typedef keeps the typedef's memory space.
    if (t->typedefSym && !isFunction) {
        uint8_t tdSpace = t->typedefSym->mspace;
        if (!tdSpace && !IsPointerKind(t->kind)) tdSpace = t->space & 0x0F;
        if (tdSpace) {
            if (space && space != tdSpace) ReportNameWarning(185, DeclName(), "different memory space", 0);
            space = tdSpace;
        }
    } else if (!space && !(isPointer && (sclass == SC_PARAM || sclass == SC_AUTO))) {
        space = MspaceOfType(t);
    }
    s->type = t;
    if ((sclass == SC_STATIC || sclass == SC_PUBLIC || sclass == SC_EXTERN) && !space && !isFunction)
        space = MspaceOfType(t);
    if (sclass == SC_TYPEDEF && space) t->fromTypedef = 1;
    if (sclass == SC_STATIC || sclass == SC_PUBLIC || sclass == SC_EXTERN) s->declSpace = space;
    s->declSpace = s->declSpace ? s->declSpace : (written ? space : 0);
    bool isBit = t->kind == TK_BIT;
    if (sclass == SC_PARAM) {
        bool typedefSpace = t->typedefSym != nullptr;
        if (written && space != MS_DATA && space != MS_IDATA && !typedefSpace)
            ReportNameWarning(258, DeclName(), "mspace on parameter ignored", 0);
        // A bit parameter lies in the bit segment, in no model's space: DATA in every model.
        space = isBit ? uint8_t{MS_DATA} : ModelDefaultSpace();
    } else if (sclass == SC_AUTO && written && !isFunction) {
        // An automatic variable with a written space other than the model's becomes static: where
        // the default is DATA, xdata int n; in a function body does.
        if (space != ModelDefaultSpace() && !(isBit && space == MS_DATA)) {
            sclass = SC_STATIC;
            s->Set(SK_MADE_STATIC);
        }
    }
    if (isFunction) {
        // A static function keeps its class at module level but turns extern inside a block, where
        // C allows no function definition.
        if ((sclass == SC_STATIC && ScopeLevel > 0) || sclass == SC_AUTO || sclass == SC_PUBLIC) sclass = SC_EXTERN;
        if (sclass == SC_ALIEN) t->space = 0;
        if (written && space != MS_CODE) DeclError(134, "mspace on function not permitted");
        space = MS_CODE;
        s->intOrArgs = 0xFF;
        s->usingOrIndex = 0xFF;
    } else if (isBit) {
        if (lv.context == DC_PARAM) {
            if (sclass != SC_PARAM && sclass != SC_AUTO) DeclError(135, "bad storage class for bit");
            sclass = SC_PARAM;
        }
        if (sclass == SC_ALIEN) {
            DeclError(135, "bad storage class for bit");
            sclass = SC_EXTERN;
        }
        if (space == MS_GENERIC || space == MS_IDATA || space == MS_DATA)
            space = MS_DATA;
        else
            DeclError(140, "bit in illegal memory-space");
    } else if (sclass != SC_TYPEDEF && !space && lv.context != DC_MEMBER) {
        // Typedefs and members are left without a space here, because the object later declared
        // with them brings its own.
        space = ModelDefaultSpace();
    }
    if (!isFunction && sclass != SC_TYPEDEF && t->kind == TK_VOID) DeclError(136, "'void' on variable");
    if (sclass == SC_TYPEDEF) {
        // A pointer type's space field describes its target, so a pointer typedef keeps its own
        // space in the symbol's mspace, while other typedefs keep it in the type. The typedef step
        // above reads it back from either place.
        if (!IsPointerKind(t->kind) && space) t->space = space;
        t->typedefSym = s;
    }
    s->sclass = sclass;
    if (sclass == SC_EXTERN && s->Has(SA_AT)) {
        ReportNameWarning(293, DeclName(), "external '_at_' - specifier ignored", 0);
        s->Clear(SA_AT);
        s->offset = 0;
        s->absAddr = 0;
    }
    if (sclass == SC_TYPEDEF && !IsPointerKind(t->kind))
        s->mspace = 0;
    else
        s->mspace = space;
    // The check comes last because CheckArraySizes reads the storage class stored above and may
    // change it to extern.
    if (validate) CheckTypeValidity(s->type);
}

void InvalidStorageClass() { DeclError(127, "invalid storage class"); }

// Enters the finished declarator in the place its context calls for, then resets the group for the
// next one after a comma and clears CurDecl.
void DeclareDeclarator() {
    Symbol *s = CurDecl;
    if (!s) return;
    FinishDeclarator(1);
    bool isFunction = s->type && IsFunctionKind(s->type->kind);
    if (s->mspace == MS_DATA && s->Has(SK_BIT_ADDRESSABLE) && s->sclass == SC_EXTERN) {
        s->Set(SF2_EXTERN_BDATA);
        s->Clear(SK_BIT_ADDRESSABLE);
    }
    if (s->type && s->type->kind == TK_BIT) s->Clear(SK_BIT_ADDRESSABLE);
    switch (CurLevel().context) {
    case DC_TYPEDEF:
        if (OldStyleFlag)
            InvalidStorageClass();
        else
            DeclareName(s);
        if (Opt.browse) BrowseTypedef(s, s->declLine, true);
        break;
    case DC_MEMBER:
        s->sclass = SC_MEMBER;
        AddPendingMember(s);
        break;
    case DC_ALIEN:
        if (OldStyleFlag) {
            InvalidStorageClass();
        } else {
            CheckAlien(s);
            DeclareGlobal(s);
        }
        break;
    case DC_PARAM:
        if (isFunction) FunctionTypeToPointer(s);
        if ((ParamCount & 0x1F) >= kMaxParams) {
            DeclError(137, "too many function parameters");
        } else {
            AddPendingMember(s);
            ++ParamCount;
        }
        break;
    default:
        if (OldStyleFlag) {
            DeclareOldStyleParameter(s);
        } else if (ScopeLevel > 0) {
            if (isFunction || s->sclass == SC_STATIC || s->sclass == SC_PUBLIC || s->sclass == SC_EXTERN ||
                s->sclass == SC_ALIEN)
                DeclareGlobal(s);
            else
                DeclareLocal(s, true);
        } else if (s->sclass == SC_AUTO) {
            InvalidStorageClass();
        } else {
            DeclareGlobal(s);
        }
        break;
    }
    NextDeclarator();
    CurDecl = nullptr;
}

// Declares the object before its values are read, so that they can name it, as in void *p = &p;.
// Allocating an automatic object waits for EndInitialiser.
void BeginInitialiser() {
    Symbol *s = CurDecl;
    if (!s) return;
    // Must precede FinishDeclarator: it lets int a[] = {1, 2}; pass the array size check.
    Initialising = true;
    FinishDeclarator(1);
    s->Set(SF_DEFINING);
    if (ScopeLevel == 0) {
        Symbol *namesake = LookupGlobalName(s->plainName);
        if (namesake && namesake != s && namesake->HasDefinition()) DeclError(279, "multiple initialization");
    }
    InitEntered = nullptr;
    switch (s->sclass) {
    case SC_STATIC:
        if (ScopeLevel > 0)
            DeclareLocal(s, false);
        else
            InitEntered = DeclareGlobal(s);
        break;
    case SC_AUTO:
        if (ScopeLevel > 0) DeclareLocal(s, false);
        break;
    case SC_PUBLIC:
    case SC_EXTERN: {
        uint8_t sclass = s->sclass;
        // Entered as extern for now, with the class put back afterwards; the full declaration
        // follows when EndInitialiser calls DeclareDeclarator.
        s->sclass = SC_EXTERN;
        DeclareGlobal(s);
        s->sclass = sclass;
        break;
    }
    default: break;
    }
    // The values are read into the object's module-level record when it has one.
    Symbol *object = s;
    if (ScopeLevel == 0 || s->sclass == SC_PUBLIC || s->sclass == SC_EXTERN)
        if (Symbol *entered = FindGlobalSymbol(s)) object = entered;
    if (InitEntered) object = InitEntered;
    InitObject = object;
    InitMode mode = StartInitialiser(object);
    ReadingInitialiser = true;
    InStaticInitialiser = mode == IM_STATIC;
    if (mode == IM_AUTO_AGGREGATE) {
        // ScopeLevel is 0 just for this insertion, so the hidden image is entered at module level
        // rather than in the block.
        int saved = ScopeLevel;
        ScopeLevel = 0;
        InsertSymbol(InitHiddenObject());
        ScopeLevel = saved;
    }
}

void AssignInitialiser(ExprNode *value) {
    Symbol *s = CurDecl;
    if (!s || !value) return;
    // The assignment gets the checks of one (types, conversions), but its target is being
    // defined: a const automatic object takes its initial value.
    ReadingInitialiser = false;
    InitialisingTarget = true;
    ExprNode *assign = BinaryOp(EO_ASSIGN, NameReference(s->name, false), value);
    InitialisingTarget = false;
    InitialiserStatement(assign, s->declLine);
    ReadingInitialiser = true;
}

// Finishes what BeginInitialiser put off: copying an aggregate's image, taking over the size of an
// open array, allocating an automatic object and declaring a public one in full.
void EndInitialiser() {
    Symbol *s = CurDecl;
    if (!s) return;
    // An automatic aggregate is copied from its hidden constant image at the declaration's line.
    if (Symbol *hidden = FinishInitialiser()) {
        ReadingInitialiser = InStaticInitialiser = false;
        ExprNode *copy = MakeBinary(EO_STRUCTCOPY, NameReference(s->name, false), NameReference(hidden->name, false));
        copy->aux = static_cast<uint16_t>(SizeOfType(s->type));
        copy->type = VoidType;
        copy->vkind = TK_VOID;
        InitialiserStatement(copy, s->declLine);
    }
    ReadingInitialiser = InStaticInitialiser = false;
    // The object now has its definition; a separate declarator record takes it over.
    if (InitObject && InitObject != s) {
        if (!s->HasDefinition()) s->CopyDefinition(InitObject);
        s->initSize = InitObject->initSize;
        if (IsArrayType(s->type) && s->type->size == 0) s->type = InitObject->type;
    }
    InitObject = nullptr;
    // An array sized by its initialiser keeps that size when the declarator is finished again.
    CurrentGroup().head = s->type;
    s->Clear(SF_DEFINING);
    if (s->sclass == SC_AUTO || (s->sclass == SC_STATIC && ScopeLevel > 0)) {
        // Allocation waited until now because the initialiser can fix the size: char s[] = "ab";
        // needs 3 bytes.
        if (s->sclass == SC_AUTO) AllocateAuto(s);
        NextDeclarator();
        CurDecl = nullptr;
    } else if (s->sclass == SC_STATIC && InitEntered) {
        // Already entered when the initialiser began; a namesake it merged into takes the data.
        if (InitEntered != s && !InitEntered->HasDefinition()) {
            InitEntered->CopyDefinition(s);
            InitEntered->initSize = s->initSize;
        }
        NextDeclarator();
        CurDecl = nullptr;
    } else {
        DeclareDeclarator();
    }
    // Cleared last, since DeclareDeclarator runs the array size check once more.
    Initialising = false;
}

// Enters a block-level object and returns its record. On a redefinition the earlier symbol is
// returned, and sym is neither placed nor inserted.
Symbol *DeclareLocal(Symbol *sym, bool allocate) {
    sym->type = ResolveIncompleteTags(sym->type, true);
    MarkConstPlacement(sym);
    HashName(sym->name);
    Symbol *old = LookupAtLevel(ScopeLevel, sym->name, kFindOrdinary);
    // In the outermost block the names in Scopes[0] clash as well.
    if (!old && ScopeLevel == 1) old = FindInChain(Scopes[0].first, sym->name, kFindOrdinary);
    if (old) {
        ReportNameError(231, NameOf(sym), "redefinition");
        return old;
    }
    if (sym->Has(SA_AT)) ReportNameError(274, NameOf(sym), "absolute specifier illegal");
    // With allocate false the object is placed without AllocateAuto, which EndInitialiser calls
    // for automatic ones once the size is known.
    if (sym->Has(SF_PLACED_CONST))
        PlaceConstObject(sym);
    else if (allocate)
        AllocateAuto(sym);
    else
        PlaceAuto(sym);
    InsertSymbol(sym);
    if (Opt.browse) BrowseSymbol(sym, sym->declLine, true, 0);
    return sym;
}

void ResetDeclarations() {
    ResetDeclaration();
    MissingSemicolon = false;
    MemberSaveTop = 0;
}

void LowerDeclLevel() {
    if (DeclTop > 0) --DeclTop;
}

// Pointers leave the slot at head; an array suffix or a parenthesis with a derived type inside
// moves it away.
bool SlotIsHead() { return CurrentGroup().slot == &CurrentGroup().head; }

// The slot must be head or a base field in the current group's chain, because
// RetargetPointerAtSlot finds its owner by that link.
void SetDeclaratorSlot(TypeRec **slot) { CurrentGroup().slot = slot; }
