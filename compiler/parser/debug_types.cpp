/*
 * Collects the types that symbols use, merges structurally equal ones and turns them into a
 * numbered list of type nodes. BuildDebugTypeTable first sends the symbols' types through
 * RegisterTypeTree, which swaps a type for an equal one registered earlier, and then has
 * EmitTypeNode create nodes for those marked kWanted. Emission must wait, since merging and
 * marking go on until the last symbol. typeIndex holds a registration number at first and the
 * node's number afterwards.
 */
#include "parser/debug_types.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "base/arena.h"
#include "base/diagnostics.h"

#include "symbols/symbol_table.h"
#include "symbols/types.h"
#include "target/core.h"

namespace {

std::vector<TypeRec *> Registry;
// Registered types by what equality needs to agree on (kind, array flag, size, tag name), each
// list in registration order, so that the first equal type is found without a full scan.
using RegistryKey = std::tuple<uint8_t, uint8_t, uint16_t, const char *, const TypeRec *>;
std::map<RegistryKey, std::vector<TypeRec *>> RegistryIndex;
TypeNode *LastNode = nullptr;

// The key may be coarser than StructurallyEqual, but must not separate two types it calls equal.
// So a struct's size stays out, because an incomplete struct matches its completed form, and a
// pointer's target is left to the full comparison. A function type carries its own address.
RegistryKey KeyOf(const TypeRec *t) {
    if (IsFunctionKind(t->kind)) return {t->kind, 0, 0, nullptr, t};
    if (t->kind == TK_PTR) return {t->kind, t->isArray, t->size, nullptr, nullptr};
    if (IsStructOrUnion(t)) return {t->kind, 0, 0, t->tagName, nullptr};
    return {t->kind, 0, 0, nullptr, nullptr};
}

bool SameMembers(TypeRec *a, TypeRec *b) {
    // An incomplete struct matches a complete one of the same tag; this must precede the size
    // test, which could separate them.
    if (!a->members != !b->members) return true;
    if (a->size != b->size) return false;
    Symbol *x = a->members, *y = b->members;
    for (; x && y; x = x->next, y = y->next) {
        if (!x->name != !y->name) return false;
        if (x->name && x->name != y->name) return false;
    }
    if (x || y) return false;
    // Both marked means this comparison is already running further up, as for struct n { struct n
    // *next; }. Assuming equality ends the recursion, and the outer call still decides.
    if ((a->walkFlags & kCompareMark) && (b->walkFlags & kCompareMark)) return true;
    a->walkFlags |= kCompareMark;
    b->walkFlags |= kCompareMark;
    bool equal = true;
    for (x = a->members, y = b->members; x && y && equal; x = x->next, y = y->next)
        equal = StructurallyEqual(x->type, y->type);
    a->walkFlags &= static_cast<uint8_t>(~kCompareMark);
    b->walkFlags &= static_cast<uint8_t>(~kCompareMark);
    if (equal) {
        if (a->typeIndex && !b->typeIndex) b->typeIndex = a->typeIndex;
        if (b->typeIndex && !a->typeIndex) a->typeIndex = b->typeIndex;
    }
    return equal;
}

TypeRec *RegisterType(TypeRec *t) {
    std::vector<TypeRec *> &candidates = RegistryIndex[KeyOf(t)];
    for (TypeRec *r : candidates)
        if (r == t || StructurallyEqual(r, t)) {
            r->walkFlags |= kWanted;
            // If the incomplete form was registered first, it is completed here, and types already
            // pointing to it see the members.
            if (IsStructOrUnion(r) && !r->members && t->members) {
                r->members = t->members;
                r->size = t->size;
            }
            return r;
        }
    // Provisional number: the first registered type gets 128, the next 129. EmitTypeNode replaces
    // it with the node's index.
    t->typeIndex = static_cast<int16_t>(128 + Registry.size());
    Registry.push_back(t);
    candidates.push_back(t);
    return t;
}

// Appends a node, numbered in creation order. With at most 32600 nodes the highest index is 128 +
// 32599 = 32727, which still fits the int16_t typeIndex.
TypeNode *NewTypeNode(uint8_t kind, void *pointer, uint16_t ref1 = 0, uint16_t ref2 = 0) {
    if (TypeNodeCount >= kMaxTypeNodes) ReportFatal(nullptr, SE_TYPE_TOO_COMPLEX, FT_SOURCE);
    TypeNode *n = ArenaNew<TypeNode>(POOL_MODULE);
    n->kind = kind;
    n->pointer = pointer;
    n->ref1 = ref1;
    n->ref2 = ref2;
    n->index = static_cast<uint16_t>(128 + TypeNodeCount++);
    if (LastNode)
        LastNode->next = n;
    else
        TypeNodes = n;
    LastNode = n;
    return n;
}

// An index list node: a 16-bit count (bit 15 for a list of lists), then the indexes. Longer lists
// become a list of lists of at most kMaxIndexList entries each.
uint16_t EmitIndexList(const std::vector<uint16_t> &indexes) {
    // For 40000 indexes the loop emits lists of 32765 and 7235 entries; the outer block then holds
    // count 2 with bit 15 set, followed by their two indexes.
    bool ofLists = indexes.size() > static_cast<size_t>(kMaxIndexList);
    std::vector<uint16_t> entries;
    if (ofLists) {
        for (size_t i = 0; i < indexes.size(); i += kMaxIndexList) {
            auto first = indexes.begin() + static_cast<std::ptrdiff_t>(i);
            auto last = indexes.begin() + static_cast<std::ptrdiff_t>(std::min(indexes.size(), i + kMaxIndexList));
            entries.push_back(EmitIndexList(std::vector<uint16_t>(first, last)));
        }
    }
    const std::vector<uint16_t> &items = ofLists ? entries : indexes;
    uint16_t *block = static_cast<uint16_t *>(
        ArenaAllocAligned((items.size() + 1) * sizeof(uint16_t), alignof(uint16_t), POOL_MODULE));
    block[0] = static_cast<uint16_t>(items.size() | (ofLists ? omf2::kListOfLists : 0u));
    std::copy(items.begin(), items.end(), block + 1);
    return NewTypeNode(TN_LIST, block)->index;
}

uint16_t MemberNode(Symbol *m) {
    EmitTypeNode(m->type);
    return NewTypeNode(TN_MEMBER, m)->index;
}

// The two placeholder lists are recognised by address and must not be walked as parameters.
bool SharedList(const Symbol *list) { return !list || list == NoProtoParams || list == VoidParams; }

void WantSymbolType(Symbol *s) {
    if (!s->type) return;
    s->type = RegisterTypeTree(s->type);
    // Scalars have fixed indexes and open arrays get 0, so neither is marked here.
    if (s->type->typeIndex >= 128) s->type->walkFlags |= kWanted;
    if (s->twin) s->twin->type = s->type;
}

} // namespace

bool StructurallyEqual(TypeRec *a, TypeRec *b) {
    if (!a || !b) return false;
    if (a == b) return true;
    if (a->kind != b->kind) return false;
    if (IsFunctionKind(a->kind)) return false;
    if (a->kind == TK_PTR) {
        // Size is a pointer's width but an array's element count, so char[3] and char[4] differ.
        // The memory space counts for pointers alone.
        if (!a->isArray && !b->isArray && a->space != b->space) return false;
        if (a->isArray != b->isArray || a->size != b->size) return false;
        return StructurallyEqual(a->base, b->base);
    }
    if (a->kind == TK_VOIDPTR) return true;
    if (IsStructOrUnion(a)) return a->tagName && a->tagName == b->tagName && SameMembers(a, b);
    return true;
}

// Works from the inside out: component types are replaced by their registered equals before the
// type itself is looked up. The result may be another record, so callers store it back.
TypeRec *RegisterTypeTree(TypeRec *type) {
    if (!type) return nullptr;
    if (IsFunctionKind(type->kind)) {
        type->base = RegisterTypeTree(type->base);
        if (!SharedList(type->members))
            for (Symbol *p = type->members; p; p = p->next) p->type = RegisterTypeTree(p->type);
    } else if (type->kind == TK_PTR) {
        if (type->isArray && type->size == 0) {
            type->typeIndex = 0;
            return type;
        }
        if (type->isArray) {
            // An array's dimensions form one entry: for int a[2][3] the loop steps past the inner
            // array and registers int.
            TypeRec *inner = type;
            while (IsArrayType(inner->base)) inner = inner->base;
            inner->base = RegisterTypeTree(inner->base);
        } else {
            type->base = RegisterTypeTree(type->base);
        }
    } else if (type->kind == TK_VOIDPTR) {
        // Nothing below a void pointer.
    } else if (IsStructOrUnion(type)) {
        // The tag may have been completed after this record was made; the completed record then
        // takes its place.
        if (!type->members && type->tagName)
            if (Symbol *tag = LookupName(type->tagName, kFindTags); tag && tag->type && tag->type->members)
                type = tag->type;
        for (Symbol *m = type->members; m; m = m->next) {
            if (m->Has(SW_MEMBER_VISITED)) continue;
            m->Set(SW_MEMBER_VISITED);
            m->type = RegisterTypeTree(m->type);
        }
    } else if (type->kind < TK_PROC) {
        type->typeIndex = ScalarTypeIndex(type->kind);
        return type;
    }
    return RegisterType(type);
}

// Emits what a type refers to before creating its own node, and kEmitted keeps it from getting a
// second one.
void EmitTypeNode(TypeRec *type) {
    if (!type || (type->kind < TK_PROC && type->kind != TK_FIELD) || (type->walkFlags & kEmitted)) return;
    if (IsFunctionKind(type->kind)) {
        EmitTypeNode(type->base);
        uint16_t list = static_cast<uint16_t>(kVoidTypeIndex);
        if (!SharedList(type->members)) {
            std::vector<uint16_t> params;
            // The list can hold more than parameters: the walk ends at the first entry whose level
            // is not 0.
            for (Symbol *p = type->members; p && p->level == 0; p = p->next) params.push_back(MemberNode(p));
            if (!params.empty()) list = EmitIndexList(params);
        }
        type->walkFlags |= kEmitted;
        type->typeIndex = static_cast<int16_t>(NewTypeNode(TN_FUNCTION, type, DebugTypeIndex(type->base), list)->index);
    } else if (IsArrayType(type)) {
        TypeRec *inner = type;
        while (IsArrayType(inner->base)) inner = inner->base;
        EmitTypeNode(inner->base);
        type->walkFlags |= kEmitted;
        type->typeIndex = static_cast<int16_t>(NewTypeNode(TN_ARRAY, type)->index);
    } else if (IsPointerKind(type->kind)) {
        uint16_t target = static_cast<uint16_t>(kVoidTypeIndex);
        if (type->kind == TK_PTR) {
            EmitTypeNode(type->base);
            target = DebugTypeIndex(type->base);
        }
        type->walkFlags |= kEmitted;
        type->typeIndex = static_cast<int16_t>(NewTypeNode(TN_POINTER, type, target)->index);
    } else if (IsStructOrUnion(type)) {
        // Marked before the members are visited, because a member pointing back to this struct
        // would otherwise recurse without end.
        type->walkFlags |= kEmitted;
        std::vector<uint16_t> members;
        for (Symbol *m = type->members; m; m = m->next) {
            if (members.size() >= static_cast<size_t>(kMaxStructMembers))
                ReportFatal(nullptr, SE_TYPE_TOO_COMPLEX, FT_SOURCE);
            members.push_back(MemberNode(m));
        }
        uint16_t list = EmitIndexList(members);
        type->typeIndex = static_cast<int16_t>(NewTypeNode(TN_STRUCT, type, list)->index);
    } else if (type->kind == TK_FIELD) {
        type->walkFlags |= kEmitted;
        type->typeIndex = static_cast<int16_t>(NewTypeNode(TN_FIELD, type)->index);
    }
}

void BuildDebugTypeTable() {
    if (ErrorCount != 0 || !TargetCore().WritesExtendedObject()) return;
    for (Symbol *s = GlobalSymbols; s; s = s->next) {
        if (s->sclass == SC_TYPEDEF || s->sclass == SC_TAG) continue;
        if ((s->sclass == SC_EXTERN || s->sclass == SC_ALIEN) && !s->Has(SU_REFERENCED) && !s->HasDefinition())
            continue;
        WantSymbolType(s);
        if (Opt.debug && s->type && IsFunctionKind(s->type->kind) && !SharedList(s->type->members))
            for (Symbol *p = s->type->members; p; p = p->next)
                if (p->sclass != SC_LABEL && p->sclass != SC_LABELREF) WantSymbolType(p);
    }
    TypeNodes = LastNode = nullptr;
    TypeNodeCount = 0;
    for (TypeRec *t : Registry)
        if (t->walkFlags & kWanted) EmitTypeNode(t);
    Registry.clear();
    RegistryIndex.clear();
}

// Also drops the finished node list, which BuildDebugTypeTable leaves in place.
void ResetDebugTypes() {
    Registry.clear();
    RegistryIndex.clear();
    TypeNodes = LastNode = nullptr;
    TypeNodeCount = 0;
}
