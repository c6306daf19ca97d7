/*
 * Turns the bodies of struct, union and enum declarations into finished type records. BeginTagBody
 * sets the enclosing pending member list aside; members then gather in the pending list until
 * EndStructOrUnion or EndEnum takes it over and brings the enclosing list back, so begins and ends
 * must pair and nest. A bit-field carries a packed code in its type's size, with position 0 until
 * a struct's layout places it. A named struct or union of size 0 without members is a reference
 * still to be looked up.
 */
#include "parser/struct_enum.h"

#include "base/arena.h"
#include "base/browse.h"
#include "base/diagnostics.h"
#include "parser/declarations.h"
#include "symbols/symbol_table.h"
#include "symbols/types.h"

uint16_t EnumCounter = 0;

namespace {

constexpr int kTagDepth = 64;
bool TagSaved[kTagDepth]; // whether each open body could save the enclosing member list
int TagTop = 0;

// TagTop goes on counting past 64 open bodies so that opens and closes stay paired; the flag of a
// deeper body is not kept and reads as false when it closes.
void OpenTagBody() {
    bool saved = PushMemberList();
    if (TagTop < kTagDepth) TagSaved[TagTop] = saved;
    ++TagTop;
}

Symbol *CloseTagBody() {
    Symbol *members = PendingFirst;
    if (TagTop > 0) --TagTop;
    bool saved = TagTop < kTagDepth ? TagSaved[TagTop] : false;
    // The list head was read above, before the enclosing list replaces it. With nothing saved the
    // list is emptied, so the closed body's members cannot pass into another body.
    if (saved)
        PopMemberList();
    else
        PendingFirst = PendingLast = nullptr;
    return members;
}

const char *MemberName(const Symbol *m) { return m->name ? m->name : "<unnamed>"; }

// Lays out a run of consecutive bit-fields of a struct starting at `m`; answers the member after
// the run and advances `offset` past the units used.
Symbol *LayoutBitFields(Symbol *m, uint32_t &offset) {
    // `used` counts the bits taken in the open unit, which starts at `offset`. With unsigned int
    // fields of 3, 5 and 10 bits, the first two get positions 0 and 3; the third does not fit (8 +
    // 10 > 16) and opens a new unit 2 bytes on, so the run takes 4 bytes.
    unsigned prevUnit = 0, used = 0;
    for (; m && m->type && m->type->kind == TK_FIELD; m = m->next) {
        uint16_t code = m->type->size;
        unsigned unit = FieldUnitBytes(code), width = FieldWidth(code), bits = unit * 8, pos = 0;
        if (unit != prevUnit && used > 0) {
            offset += prevUnit;
            used = 0;
        }
        prevUnit = unit;
        if (width > 0) {
            if (used + width > bits) {
                offset += unit;
                used = width;
            } else {
                pos = used;
                used += width;
            }
            m->offset = static_cast<uint16_t>(offset);
        } else {
            m->offset = static_cast<uint16_t>(offset);
            // A zero-width field closes the open unit: after 3 bits of a char unit it becomes
            // position 3, width 5, and the next field starts one byte on. With no bits used it
            // takes no room.
            if (used > 0) {
                pos = used;
                width = bits - used;
                offset += unit;
                used = 0;
            }
        }
        m->type->size = FieldCode(unit, pos, width);
        m->type->isArray = 0;
    }
    // A unit that is exactly full is still open here, so its bytes are added too.
    if (used > 0) offset += prevUnit;
    return m;
}

} // namespace

Symbol *BeginTagBody(const char *tag, uint8_t kind) {
    EnumCounter = 0;
    OpenTagBody();
    TypeRec *t = NewType(kind, 0, nullptr);
    t->isArray = 1;
    t->tagName = tag;
    Symbol *s = MakeSymbol(SC_TAG, tag, t);
    s->mspace = CurLevel().space & 0x0F;
    return s;
}

TypeRec *EndStructOrUnion(Symbol *tag) {
    TypeRec *t = tag->type;
    t->members = CloseTagBody();
    for (Symbol *m = t->members; m; m = m->next) m->mspace = tag->mspace;
    // Layout runs before DeclareTag, so the tag is declared with its size already set.
    LayoutMembers(t);
    tag->offset = t->size;
    if (tag->name) DeclareTag(tag);
    if (Opt.browse) BrowseStruct(t);
    return t;
}

TypeRec *MakeTagReference(const char *name, uint8_t kind) {
    TypeRec *t = NewType(kind, 0, nullptr);
    t->isArray = 1;
    t->tagName = name;
    if (Opt.browse) BrowseTag(name, CurLine, false);
    return t;
}

void LayoutMembers(TypeRec *type) {
    bool isUnion = type->kind == TK_UNION;
    uint32_t offset = 0, largest = 0;
    for (Symbol *m = type->members; m;) {
        TypeRec *mt = m->type;
        TypeRec *elem = mt;
        while (IsArrayType(elem)) elem = elem->base;
        // Arrays are stripped first, so an array of the struct itself is caught, while a pointer
        // to it has another kind and passes. Tag names are compared as pointers: equal names must
        // share one string.
        if (elem && elem->kind == type->kind && !IsPointerType(elem) && elem->tagName &&
            elem->tagName == type->tagName) {
            ReportNameError(151, type->tagName, "self relative struct/union");
            type->size = 0;
            return;
        }
        if (IsArrayType(mt)) m->type = mt = ResolveIncompleteTags(mt, false);
        if (IsStructOrUnion(mt) && mt->tagName && mt->size == 0 && !mt->members) {
            TypeRec *found = LookupTag(mt->tagName, mt->kind);
            // IntType as the answer means there is no struct to lay out; the size stays 0 and the
            // remaining members get no offsets.
            if (found == IntType) {
                type->size = 0;
                return;
            }
            m->type = mt = found;
        }
        if (mt && IsFunctionKind(mt->kind)) ReportNameError(149, MemberName(m), "function member in struct/union");
        if (elem && elem->kind == TK_BIT) ReportNameError(150, MemberName(m), "bit member in struct/union");
        if (mt && mt->kind == TK_FIELD) {
            if (isUnion) {
                unsigned unit = FieldUnitBytes(mt->size);
                if (unit > largest) largest = unit;
                m->offset = 0;
                mt->isArray = 0;
                m = m->next;
            } else {
                // The whole run is consumed here, which is why the loop header does not advance
                // `m`.
                m = LayoutBitFields(m, offset);
            }
            continue;
        }
        // An array's own size field holds its element count, so its bytes must come from
        // SizeOfType.
        uint32_t size = IsArrayType(mt) ? SizeOfType(mt) : (mt ? mt->size : 0);
        if (isUnion) {
            m->offset = 0;
            if (size > largest) largest = size;
        } else {
            m->offset = static_cast<uint16_t>(offset);
            offset += size;
        }
        m = m->next;
    }
    uint32_t total = isUnion ? largest : offset;
    // Tested in 32 bits, because a total of 65536 would become 0 in the 16-bit size field.
    if (total >= 65536) ReportNameError(147, "declaration", "object too large");
    type->size = static_cast<uint16_t>(total);
}

void DeclareEnumerator(const char *name) {
    Symbol *s = MakeSymbol(SC_ECONST, name, EnumeratorType);
    // The 16-bit counter wraps, so an enumerator of -1 (65535) is followed by 0.
    s->offset = EnumCounter++;
    if (ScopeLevel > 0 || CurLevel().context == DC_PARAM) {
        int saved = ScopeLevel;
        // An enum inside a parameter list at level 0 is declared as if at level 1, which keeps its
        // constants out of DeclareGlobal.
        if (ScopeLevel == 0) ScopeLevel = 1;
        DeclareLocal(s, true);
        ScopeLevel = saved;
    } else {
        DeclareGlobal(s);
    }
    // This second symbol goes into the enum's member list and points to the declared constant,
    // through which EndEnum later gives both the chosen type.
    Symbol *entry = MakeSymbol(SC_ECONST, name, EnumeratorType);
    entry->SetEnumConstant(s);
    entry->offset = s->offset;
    AddPendingMember(entry);
}

// Values are read back as signed: 0 and 200 give unsigned char, -1 and 100 char, -1 and 200 int.
// An empty list gives unsigned char.
TypeRec *ChooseEnumType(Symbol *members) {
    if (Opt.enumInt) return IntType;
    bool fitsUChar = true, fitsChar = true;
    for (Symbol *m = members; m; m = m->next) {
        int value = static_cast<int16_t>(m->offset);
        if (value < 0 || value > 255) fitsUChar = false;
        if (value < -128 || value > 127) fitsChar = false;
    }
    if (fitsUChar) return UCharType;
    return fitsChar ? CharType : IntType;
}

TypeRec *EndEnum(Symbol *tag) {
    TypeRec *t = tag->type;
    t->members = CloseTagBody();
    // A copy, because the flag and the link back to the enum set below would otherwise mark the
    // shared predefined type.
    TypeRec *chosen = CopyType(ChooseEnumType(t->members));
    chosen->extraFlags |= 2;
    chosen->base = t;
    for (Symbol *m = t->members; m; m = m->next) {
        Symbol *constant = m->EnumConstant();
        if (constant) {
            m->offset = constant->offset;
            constant->type = chosen;
        }
        m->type = chosen;
    }
    t->size = chosen->size;
    if (tag->name) DeclareTag(tag);
    return t;
}

void DeclareBitField(Symbol *member, uint16_t width, TypeRec *specifier) {
    if (!member) {
        unsigned unit = specifier && specifier->size >= 1 && specifier->size <= 4 ? specifier->size : 2;
        if (width > unit * 8) {
            ReportError(152, "bit-field type too small for number of bits");
            return;
        }
        TypeRec *field = NewType(TK_FIELD, FieldCode(unit, 0, width), specifier);
        Symbol *s = MakeSymbol(SC_MEMBER, nullptr, field);
        AddPendingMember(s);
        return;
    }
    const char *name = MemberName(member);
    if (width == 0) ReportNameError(153, name, "named bit-field cannot have zero width");
    TypeRec *t = member->type;
    if (IsPointerType(t)) {
        ReportNameError(154, name, "ptr to field");
        return;
    }
    if (!t || !(t->kind == TK_CHAR || t->kind == TK_UCHAR || t->kind == TK_INT || t->kind == TK_UINT)) {
        ReportNameError(155, name, "char/int required for fields");
        // After the error the field is treated as unsigned int, so the unit is 2 bytes.
        t = UIntType;
    }
    unsigned unit = t->size;
    if (width > unit * 8) {
        ReportNameError(152, name, "bit-field type too small for number of bits");
        return;
    }
    // An int field of 5 bits gets code 0x1005: unit size less one in the top bits, position 0,
    // width 5.
    member->type = NewType(TK_FIELD, FieldCode(unit, 0, width), t);
}

void ResetStructEnum() {
    EnumCounter = 0;
    TagTop = 0;
}
