// Type-column assignment: columns of types and nodes, address forms and conversions that
// disappear, and chained assignments of constants.
#include "expressions/expr_nodes.h"
#include "expressions/type_columns.h"
#include "symbols/types.h"
#include "tests/expr_test_support.h"

namespace {

using ColumnsTest = ExprLayerTest;

TypeRec *PointerTo(TypeRec *base, uint16_t size, uint8_t space) {
    TypeRec *t = NewType(TK_PTR, size, base);
    t->space = space;
    return t;
}

// The value of a 1- or 2-byte pointer variable kept in DATA (op 8 or 9), as the semantics read it.
ExprNode *ShortPointerVar(const char *name, TypeRec *pointerType) {
    ExprNode *v = StaticVar(MakeTestSymbol(name, pointerType, SC_STATIC, MS_DATA));
    v->op = pointerType->size == 1 ? EO_VALUE1 : EO_VALUE2;
    v->vspace = pointerType->space;
    return v;
}

// A read of a value of a type at an address.
ExprNode *ValueAt(ExprNode *address, TypeRec *type, uint8_t space) {
    ExprNode *v = MakeUnary(EO_VALUE, address);
    v->type = type;
    v->vkind = type->kind;
    v->vspace = space;
    return v;
}

// An implicit conversion node as the semantics build it: code by type columns, kind of the target.
ExprNode *Conv(ExprNode *operand, TypeRec *to, uint8_t space) {
    ExprNode *c = MakeUnary(EO_CONV, operand);
    c->code = static_cast<uint16_t>(ColumnOfType(operand->type) << 8 | ColumnOfType(to));
    c->type = to;
    c->vkind = to->kind;
    c->vspace = space;
    return c;
}

// A static object's address with a type and the symbol's space.
ExprNode *AddressOf(Symbol *s, TypeRec *type) {
    ExprNode *a = NewExprNode(EO_STATICADDR);
    a->sym = s;
    a->type = type;
    a->vkind = type->kind;
    a->vspace = s->mspace;
    return a;
}

TEST_F(ColumnsTest, TypeColumnsOfTypes) {
    TypeRec *p1 = NewType(TK_PTR, 1, CharType), *p2 = NewType(TK_PTR, 2, CharType);
    TypeRec *arr = NewType(TK_PTR, 10, CharType);
    arr->isArray = 1;
    TypeRec *st = NewType(TK_STRUCT, 6, nullptr);
    struct Case {
        TypeRec *t;
        uint8_t column;
    };
    const Case cases[] = {{BitType, TC_BIT},   {CharType, TC_CHAR}, {UCharType, TC_UCHAR}, {ShortType, TC_INT},
                          {UIntType, TC_UINT}, {LongType, TC_LONG}, {FloatType, TC_FLOAT}, {GenericPtrType, TC_PTR},
                          {p1, TC_OFFS1},      {p2, TC_OFFS2},      {arr, TC_PTR},         {st, TC_STRU},
                          {VoidType, TC_VOID}, {nullptr, TC_VOID}};
    for (const Case &c : cases) EXPECT_EQ(ColumnOfType(c.t), c.column) << (c.t ? c.t->kind : -1);
    EXPECT_EQ(KindToColumn[TK_USHORT], TC_UINT);
    EXPECT_EQ(KindToColumn[TK_DOUBLE], TC_FLOAT);
}

TEST_F(ColumnsTest, ConversionCodesThatChangeNothing) {
    EXPECT_EQ(SimplifyConversionCode(0x0405, false, 0), 0);
    EXPECT_EQ(SimplifyConversionCode(0x0203, false, 0), 0);
    EXPECT_EQ(SimplifyConversionCode(0x0909, false, 0), 0x0909);
    EXPECT_EQ(SimplifyConversionCode(0x0909, true, 0), 0);
    EXPECT_EQ(SimplifyConversionCode(0x0504, false, kQualFixed), 0x0504);
    EXPECT_EQ(SimplifyConversionCode(0x0204, false, 0), 0x0204);
}

TEST_F(ColumnsTest, ReadingPointerVariables) {
    TypeRec *xptr = NewType(TK_PTR, 2, CharType);
    xptr->space = MS_XDATA;
    Symbol *p = MakeTestSymbol("p", xptr, SC_STATIC, MS_DATA);
    ExprNode *v = StaticVar(p);
    v->op = EO_VALUE2;
    v = AssignColumns(v);
    EXPECT_EQ(v->vkind, TC_OFFS2);
    EXPECT_EQ(v->vspace, MS_XDATA);

    ResetExprPool();
    Symbol *g = MakeTestSymbol("g", NewType(TK_PTR, 3, CharType), SC_STATIC, MS_DATA);
    ExprNode *w = AssignColumns(StaticVar(g));
    EXPECT_EQ(w->op, EO_VALUE);
    EXPECT_EQ(w->vkind, TC_PTR);
}

TEST_F(ColumnsTest, ImplicitSameWidthConversionsAreDropped) {
    Symbol *u = MakeTestSymbol("u", UIntType, SC_STATIC, MS_DATA);
    ExprNode *conv = ConvertTo(StaticVar(u), IntType);
    ASSERT_EQ(conv->op, EO_CONV);
    ExprNode *r = AssignColumns(conv);
    EXPECT_EQ(r->op, EO_VALUE);

    ResetExprPool();
    ExprNode *cast = ConvertTo(StaticVar(u), IntType);
    cast->qual |= kQualFixed;
    r = AssignColumns(cast);
    EXPECT_EQ(r->op, EO_CONV);
    EXPECT_EQ(r->code, 0x0504);
}

TEST_F(ColumnsTest, ByteProductWidenedToIntIsA16BitProduct) {
    Symbol *a = MakeTestSymbol("a", UCharType, SC_STATIC, MS_DATA);
    Symbol *b = MakeTestSymbol("b", UCharType, SC_STATIC, MS_DATA);
    ExprNode *mul = Bin(EO_MUL, StaticVar(a), StaticVar(b), UCharType);
    ExprNode *conv = ConvertTo(mul, IntType);
    ASSERT_EQ(conv->code, 0x0304);
    conv->qual |= kQualFixed; // a cast, so that the conversion itself stays
    ExprNode *r = AssignColumns(conv);
    ASSERT_EQ(r->op, EO_CONV);
    EXPECT_EQ(r->code, 0x0504);
    EXPECT_EQ(r->left->vkind, TC_UINT);
    // An implicit one changes nothing on the target and goes: the product itself is the value.
    ResetExprPool();
    ExprNode *implicit = ConvertTo(Bin(EO_MUL, StaticVar(a), StaticVar(b), UCharType), IntType);
    r = AssignColumns(implicit);
    EXPECT_EQ(r->op, EO_MUL);
    EXPECT_EQ(r->vkind, TC_UINT);
}

TEST_F(ColumnsTest, TaggedGenericConstantUsedAsAddressBecomesAnOffset) {
    ExprNode *addr = Const(0x21234, GenericPtrType); // XDATA 0x1234
    addr->vkind = TK_VOIDPTR;
    ExprNode *v = MakeUnary(EO_VALUE, addr);
    v->type = CharType;
    v->vkind = TK_CHAR;
    v = AssignColumns(v);
    EXPECT_EQ(v->left->vkind, TC_OFFS);
    EXPECT_EQ(v->left->vspace, MS_XDATA);
    EXPECT_EQ(v->left->value, 0x1234u);
}

TEST_F(ColumnsTest, ChainedAssignmentStoresWhatTheInnerTargetHolds) {
    // y = x = 300 with a char x and an int y: x gets 44 and y the value stored in x, 44.
    Symbol *x = MakeTestSymbol("x", CharType, SC_STATIC, MS_DATA);
    Symbol *y = MakeTestSymbol("y", IntType, SC_STATIC, MS_DATA);
    ExprNode *inner = Bin(EO_ASSIGN, StaticVar(x), Const(300, IntType), CharType);
    ExprNode *outer = Bin(EO_ASSIGN, StaticVar(y), ConvertTo(inner, IntType), IntType);
    ExprNode *r = AssignColumns(outer);
    ASSERT_EQ(r->op, EO_SEQ);
    ExprNode *first = r->left, *second = r->right;
    ASSERT_EQ(first->op, EO_ASSIGN);
    ASSERT_EQ(second->op, EO_ASSIGN);
    EXPECT_EQ(first->left->left->sym, x);
    EXPECT_EQ(first->right->value, 44u);
    EXPECT_EQ(first->right->vkind, TC_CHAR);
    EXPECT_EQ(first->cflags, 1);
    EXPECT_EQ(second->left->left->sym, y);
    EXPECT_EQ(second->right->value, 44u);
    EXPECT_EQ(second->right->vkind, TC_INT);
}

TEST_F(ColumnsTest, ComparisonsRecordTheOperandColumn) {
    Symbol *x = MakeTestSymbol("x", UIntType, SC_STATIC, MS_DATA);
    ExprNode *cmp = Bin(EO_LT, StaticVar(x), Const(3, UIntType), CharType);
    cmp->SetOperandKind(TK_USHORT);
    cmp = AssignColumns(cmp);
    EXPECT_EQ(cmp->vkind, TC_CHAR);
    EXPECT_EQ(cmp->OperandColumn(), TC_UINT);
}

TEST_F(ColumnsTest, ReadsThroughConvertedAddresses) {
    TypeRec *genericChar = PointerTo(CharType, 3, 0);
    TypeRec *xptr = PointerTo(CharType, 2, MS_XDATA);
    struct Case {
        const char *name;
        bool extObject;
        bool fromInt; // address: an int converted to a generic pointer, else a widened xdata pointer
        uint8_t valueSpace, addressColumn, addressSpace;
        uint16_t addressCode;
    };
    const Case cases[] = {
        // An int made into a generic pointer has no space: the read is decided at run time.
        {"int as pointer", false, true, 0, TC_PTR, 0, 0x0409},
        // A 2-byte pointer widened to generic is read through as a 16-bit offset in its space.
        {"widened xdata pointer", false, false, MS_XDATA, TC_OFFS, MS_XDATA, 0x0D0A},
        {"widened xdata pointer, extended format", true, false, MS_XDATA, TC_OFFS, MS_XDATA, 0x0D0A},
    };
    for (const Case &c : cases) {
        ResetExprPool();
        Opt.extObject = c.extObject;
        ExprNode *address;
        if (c.fromInt)
            address = Conv(StaticVar(MakeTestSymbol("i", IntType, SC_STATIC, MS_DATA)), genericChar, MS_DATA);
        else
            address = Conv(ShortPointerVar("xp", xptr), genericChar, MS_XDATA);
        ExprNode *v = AssignColumns(ValueAt(address, CharType, MS_DATA));
        ASSERT_EQ(v->op, EO_VALUE) << c.name;
        EXPECT_EQ(v->vkind, TC_CHAR) << c.name;
        EXPECT_EQ(v->vspace, c.valueSpace) << c.name;
        ASSERT_EQ(v->left->op, EO_CONV) << c.name;
        EXPECT_EQ(v->left->code, c.addressCode) << c.name;
        EXPECT_EQ(v->left->vkind, c.addressColumn) << c.name;
        EXPECT_EQ(v->left->vspace, c.addressSpace) << c.name;
        if (!c.fromInt) {
            EXPECT_EQ(v->left->left->op, EO_VALUE2) << c.name;
        }
    }
}

TEST_F(ColumnsTest, TaggedConstantAddressesByTagAndMode) {
    struct Case {
        uint32_t value;
        uint8_t mode251;
        uint8_t column, space;
    };
    const Case cases[] = {
        {0x21234, 0, TC_OFFS, MS_XDATA}, {0x10012, 0, TC_OFFS, MS_IDATA}, {0x51234, 0, TC_OFFS, MS_CODE},
        {0x61234, 0, TC_PTR, 0},         {0x61234, 1, TC_OFFS, MS_EDATA}, {0x71234, 1, TC_PTR, 0},
    };
    for (const Case &c : cases) {
        ResetExprPool();
        Opt.mode251 = c.mode251;
        ExprNode *addr = Const(c.value, GenericPtrType);
        ExprNode *v = AssignColumns(ValueAt(addr, CharType, 0));
        EXPECT_EQ(v->left->vkind, c.column) << std::hex << c.value;
        EXPECT_EQ(v->left->vspace, c.space) << std::hex << c.value;
        // The read goes to the space of its address.
        EXPECT_EQ(v->vspace, c.space) << std::hex << c.value;
    }
}

TEST_F(ColumnsTest, FarSpaceReadsKeepTheirAddressForm) {
    // EDATA and HDATA reads are not narrowed: EDATA addresses are 2-byte, generic ones stay.
    struct Case {
        uint8_t space;
        bool genericAddress;
        uint8_t addressColumn;
    };
    const Case cases[] = {
        {MS_EDATA, false, TC_OFFS2}, {MS_EDATA, true, TC_PTR}, {MS_HDATA, false, TC_OFFS2}, {MS_HDATA, true, TC_PTR}};
    for (const Case &c : cases) {
        ResetExprPool();
        Symbol *p = MakeTestSymbol("p", c.genericAddress ? GenericPtrType : UIntType, SC_STATIC, MS_DATA);
        ExprNode *v = AssignColumns(ValueAt(StaticVar(p), CharType, c.space));
        EXPECT_EQ(v->vspace, c.space);
        EXPECT_EQ(v->left->op, EO_VALUE) << int(c.space);
        EXPECT_EQ(v->left->vkind, c.addressColumn) << int(c.space);
    }
}

TEST_F(ColumnsTest, ShortPointerValuesTakeTheSpaceTheyPointInto) {
    TypeRec *proc = NewType(TK_PROC, 0, VoidType);
    struct Case {
        TypeRec *type;
        uint8_t op, column, space;
    };
    const Case cases[] = {
        {PointerTo(CharType, 2, MS_XDATA), EO_VALUE2, TC_OFFS2, MS_XDATA},
        {PointerTo(CharType, 1, MS_IDATA), EO_VALUE1, TC_OFFS1, MS_IDATA},
        // A 2-byte function pointer is read in the space it is kept in.
        {PointerTo(proc, 2, MS_CODE), EO_VALUE2, TC_OFFS2, MS_DATA},
    };
    for (const Case &c : cases) {
        ResetExprPool();
        ExprNode *v = AssignColumns(ShortPointerVar("p", c.type));
        EXPECT_EQ(v->op, c.op);
        EXPECT_EQ(v->vkind, c.column);
        EXPECT_EQ(v->vspace, c.space);
    }
}

TEST_F(ColumnsTest, ConversionsToGenericPointers) {
    TypeRec *genericChar = PointerTo(CharType, 3, 0);
    // From an int: no space; from a 2-byte pointer: the space it points into.
    ExprNode *fromInt = Conv(StaticVar(MakeTestSymbol("i", IntType, SC_STATIC, MS_DATA)), genericChar, MS_DATA);
    fromInt = AssignColumns(fromInt);
    EXPECT_EQ(fromInt->code, 0x0409);
    EXPECT_EQ(fromInt->vspace, 0);

    ResetExprPool();
    ExprNode *fromShort = AssignColumns(Conv(ShortPointerVar("xp", PointerTo(CharType, 2, MS_XDATA)), genericChar, 0));
    EXPECT_EQ(fromShort->code, 0x0D09);
    EXPECT_EQ(fromShort->vspace, MS_XDATA);

    // A conversion over a sequence converts the sequence's value: (c, x) made a long is the
    // sequence of c and x made a long.
    ResetExprPool();
    Symbol *c = MakeTestSymbol("c", CharType, SC_STATIC, MS_DATA);
    Symbol *x = MakeTestSymbol("x", IntType, SC_STATIC, MS_IDATA);
    ExprNode *seq = Bin(EO_SEQ, StaticVar(c), StaticVar(x), IntType);
    ExprNode *overSeq = AssignColumns(Conv(seq, LongType, 0));
    ASSERT_EQ(overSeq->op, EO_SEQ);
    EXPECT_EQ(overSeq->vkind, TC_LONG);
    ASSERT_EQ(overSeq->right->op, EO_CONV);
    EXPECT_EQ(overSeq->right->code, TC_INT << 8 | TC_LONG);
    EXPECT_EQ(overSeq->right->vkind, TC_LONG);
    EXPECT_EQ(overSeq->right->vspace, MS_IDATA);
}

TEST_F(ColumnsTest, IndexOfA16BitOffsetSum) {
    // arr[c] with a char c: in XDATA (16-bit offsets) c is sign-extended to int; in IDATA the
    // byte is added as it is. A scaled index is an offset product.
    struct Case {
        uint8_t space;
        bool scaled;
        uint8_t op;
        uint16_t code;
        uint8_t column;
    };
    const Case cases[] = {
        {MS_XDATA, false, EO_CONV, 0x0204, TC_INT},
        {MS_CODE, false, EO_CONV, 0x0204, TC_INT},
        {MS_IDATA, false, EO_VALUE, 0, TC_CHAR},
        {MS_XDATA, true, EO_MUL, 0, TC_OFFS},
    };
    for (const Case &c : cases) {
        ResetExprPool();
        TypeRec *arrType = NewType(TK_PTR, 10, IntType);
        arrType->isArray = 1;
        Symbol *arr = MakeTestSymbol("arr", arrType, SC_STATIC, c.space);
        Symbol *ch = MakeTestSymbol("c", CharType, SC_STATIC, MS_DATA);
        ExprNode *index = StaticVar(ch);
        if (c.scaled)
            index =
                Bin(EO_MUL, StaticVar(MakeTestSymbol("i", IntType, SC_STATIC, MS_DATA)), Const(2, IntType), IntType);
        ExprNode *sum = Bin(EO_ADD, AddressOf(arr, arrType), index, PointerTo(IntType, 3, 0));
        sum->vspace = c.space;
        ExprNode *v = AssignColumns(ValueAt(sum, IntType, c.space));
        ASSERT_EQ(v->left->op, EO_ADD) << int(c.space);
        EXPECT_EQ(v->left->vkind, TC_OFFS) << int(c.space);
        EXPECT_EQ(v->left->vspace, c.space);
        EXPECT_EQ(v->left->right->op, c.op) << int(c.space);
        EXPECT_EQ(v->left->right->vkind, c.column) << int(c.space);
        if (c.code) {
            EXPECT_EQ(v->left->right->code, c.code);
        }
    }
}

TEST_F(ColumnsTest, PointerSubtractAssignmentAddsTheNegation) {
    Symbol *p = MakeTestSymbol("p", PointerTo(CharType, 3, 0), SC_STATIC, MS_DATA);
    Symbol *i = MakeTestSymbol("i", IntType, SC_STATIC, MS_DATA);
    ExprNode *r = AssignColumns(Bin(EO_SUBASN, StaticVar(p), StaticVar(i), p->type));
    EXPECT_EQ(r->op, EO_ADDASN);
    EXPECT_EQ(r->vkind, TC_PTR);
    EXPECT_EQ(r->vspace, MS_DATA);
    ASSERT_EQ(r->right->op, EO_NEG);
    EXPECT_EQ(r->right->vkind, TC_INT);
    EXPECT_EQ(r->right->left->op, EO_VALUE);
    // A constant step is subtracted as it is.
    ResetExprPool();
    r = AssignColumns(Bin(EO_SUBASN, StaticVar(p), Const(3, IntType), p->type));
    EXPECT_EQ(r->op, EO_SUBASN);
    EXPECT_EQ(r->right->op, EO_CONST);
}

TEST_F(ColumnsTest, GenericPointerPlusLong) {
    // Under TamskX a long added to a generic pointer is a generic pointer itself.
    for (uint8_t tamskX : {0, 1}) {
        ResetExprPool();
        Opt.tamskX = tamskX;
        Symbol *p = MakeTestSymbol("p", PointerTo(CharType, 3, 0), SC_STATIC, MS_DATA);
        Symbol *l = MakeTestSymbol("l", LongType, SC_STATIC, MS_DATA);
        ExprNode *r = AssignColumns(Bin(EO_ADD, StaticVar(p), StaticVar(l), p->type));
        EXPECT_EQ(r->vkind, TC_PTR);
        if (tamskX) {
            ASSERT_EQ(r->right->op, EO_CONV);
            EXPECT_EQ(r->right->code, 0x0609);
            EXPECT_EQ(r->right->vkind, TC_PTR);
        } else {
            EXPECT_EQ(r->right->op, EO_VALUE);
            EXPECT_EQ(r->right->vkind, TC_LONG);
        }
    }
}

TEST_F(ColumnsTest, AddressSumsInFarSpaces) {
    struct Case {
        uint8_t space;
        bool addressBase; // base: an object's address, else a generic pointer variable's value
        uint8_t column;
    };
    const Case cases[] = {
        {MS_EDATA, true, TC_OFFS2}, {MS_EDATA, false, TC_PTR}, {MS_HDATA, true, TC_PTR}, {MS_HDATA, false, TC_PTR}};
    for (const Case &c : cases) {
        ResetExprPool();
        TypeRec *pt = PointerTo(CharType, 3, c.space);
        Symbol *obj = MakeTestSymbol("a", CharType, SC_STATIC, c.space);
        Symbol *gp = MakeTestSymbol("p", GenericPtrType, SC_STATIC, MS_DATA);
        ExprNode *base = c.addressBase ? AddressOf(obj, pt) : StaticVar(gp);
        Symbol *b1 = MakeTestSymbol("b", UCharType, SC_STATIC, MS_DATA);
        ExprNode *index = Bin(EO_MUL, StaticVar(b1), Const(3, UCharType), UCharType);
        ExprNode *sum = Bin(EO_ADD, base, index, pt);
        sum->vspace = c.space;
        sum = AssignColumns(sum);
        EXPECT_EQ(sum->vkind, c.column) << int(c.space) << c.addressBase;
        // The byte product of the index is needed in 16 bits.
        EXPECT_EQ(sum->right->vkind, TC_UINT) << int(c.space) << c.addressBase;
    }
}

TEST_F(ColumnsTest, GenericPointerNodesTakeTheirOperandsForms) {
    TypeRec *xptr = PointerTo(CharType, 2, MS_XDATA);
    // ?: of pointers: the first branch's column and space.
    ExprNode *branches = Bin(EO_SEQ, ShortPointerVar("a", xptr), ShortPointerVar("b", xptr), GenericPtrType);
    ExprNode *cond =
        Bin(EO_COND, StaticVar(MakeTestSymbol("f", CharType, SC_STATIC, MS_DATA)), branches, GenericPtrType);
    cond = AssignColumns(cond);
    EXPECT_EQ(cond->vkind, TC_OFFS2);
    EXPECT_EQ(cond->vspace, MS_XDATA);

    // An assignment to a 2-byte pointer stores a generic constant as a 2-byte one.
    ResetExprPool();
    ExprNode *asn = Bin(EO_ASSIGN, ShortPointerVar("xp", xptr), Const(0x1234, GenericPtrType), GenericPtrType);
    asn = AssignColumns(asn);
    EXPECT_EQ(asn->vkind, TC_OFFS2);
    EXPECT_EQ(asn->vspace, MS_XDATA);
    EXPECT_EQ(asn->right->vkind, TC_OFFS2);

    // A compound assignment other than += and -=: the right's column, the left's space.
    ResetExprPool();
    Symbol *p = MakeTestSymbol("p", GenericPtrType, SC_STATIC, MS_IDATA);
    ExprNode *orAsn = AssignColumns(Bin(EO_ORASN, StaticVar(p), Const(1, IntType), GenericPtrType));
    EXPECT_EQ(orAsn->vkind, TC_INT);
    EXPECT_EQ(orAsn->vspace, MS_IDATA);

    // A relation computed on generic pointers: its result column from the type before narrowing,
    // the operand column by pointer size.
    ResetExprPool();
    Symbol *q = MakeTestSymbol("q", xptr, SC_STATIC, MS_DATA);
    ExprNode *rel = Bin(EO_LT, ShortPointerVar("q", q->type), Const(0, xptr), GenericPtrType);
    rel->preNarrowType = CharType;
    rel = AssignColumns(rel);
    EXPECT_EQ(rel->vkind, TC_CHAR);
    EXPECT_EQ(rel->OperandColumn(), TC_OFFS2);
}

TEST_F(ColumnsTest, ConditionalArmOfAnObjectsAddressTakesTheNodesPointerForm) {
    // k ? &x : 0 of an XDATA object x, typed char xdata *: the address is made as a generic
    // pointer and converted to the 2-byte form of the null arm and of the node.
    TypeRec *xptr = PointerTo(CharType, 2, MS_XDATA);
    Symbol *x = MakeTestSymbol("x", CharType, SC_STATIC, MS_XDATA);
    ExprNode *address = MakeUnary(EO_ADDROF, AddressOf(x, PointerTo(CharType, 3, MS_XDATA)));
    address->type = xptr;
    address->vkind = xptr->kind;
    address->vspace = MS_XDATA;
    ExprNode *branches = Bin(EO_SEQ, address, Const(0, xptr), xptr);
    ExprNode *cond = Bin(EO_COND, StaticVar(MakeTestSymbol("k", CharType, SC_STATIC, MS_DATA)), branches, xptr);
    cond = AssignColumns(cond);
    EXPECT_EQ(cond->vkind, TC_OFFS2);
    ASSERT_EQ(cond->right->left->op, EO_CONV);
    EXPECT_EQ(cond->right->left->code, TC_PTR << 8 | TC_OFFS2);
    EXPECT_EQ(cond->right->left->left, address);
    EXPECT_EQ(cond->right->right->vkind, TC_OFFS2);
}

TEST_F(ColumnsTest, CallsAndArgumentsTakeThePointerSizeColumn) {
    TypeRec *xptr = PointerTo(CharType, 2, MS_XDATA);
    // A call without arguments is still a call: a 2-byte pointer result is OFFS2.
    ExprNode *call = AssignColumns(CallOf(xptr));
    EXPECT_EQ(call->vkind, TC_OFFS2);

    // A constant argument for a pointer parameter takes the parameter's pointer type.
    ResetExprPool();
    ExprNode *arg = MakeUnary(EO_ARG, Const(0, IntType));
    arg->type = GenericPtrType;
    arg->vkind = TK_VOIDPTR;
    arg = AssignColumns(arg);
    EXPECT_EQ(arg->vkind, TC_PTR);
    EXPECT_EQ(arg->left->type, GenericPtrType);
    EXPECT_EQ(arg->left->vkind, TC_PTR);
}

TEST_F(ColumnsTest, StructureArgumentIsTheStructureItself) {
    TypeRec *st = NewType(TK_STRUCT, 6, nullptr);
    Symbol *s = MakeTestSymbol("s", st, SC_STATIC, MS_DATA);
    for (bool throughConversion : {false, true}) {
        ResetExprPool();
        TypeRec *sp = PointerTo(st, 3, 0);
        ExprNode *addr = MakeUnary(EO_ADDROF, AddressOf(s, st));
        addr->type = sp;
        addr->vkind = TK_PTR;
        ExprNode *value = throughConversion ? Conv(addr, PointerTo(st, 3, 0), 0) : addr;
        if (throughConversion) value->qual |= kQualFixed;
        ExprNode *arg = MakeUnary(EO_ARG, value);
        arg->type = st;
        arg->vkind = TK_STRUCT;
        arg = AssignColumns(arg);
        EXPECT_EQ(arg->vkind, TC_STRU);
        ExprNode *v = arg->left;
        if (throughConversion) {
            ASSERT_EQ(v->op, EO_CONV);
            EXPECT_EQ(v->vkind, TC_STRU);
            v = v->left;
        }
        EXPECT_EQ(v->op, EO_STATICADDR) << throughConversion;
        EXPECT_EQ(v->sym, s);
    }
}

TEST_F(ColumnsTest, IntProductWithAWideConstant) {
    // c * 300 in int: the constant is an int and the char is widened first; c * 200 stays.
    struct Case {
        uint32_t constant;
        uint8_t leftOp, constColumn;
    };
    const Case cases[] = {{300, EO_CONV, TC_INT}, {200, EO_VALUE, TC_UCHAR}};
    for (const Case &c : cases) {
        ResetExprPool();
        Symbol *ch = MakeTestSymbol("c", CharType, SC_STATIC, MS_DATA);
        ExprNode *mul = Bin(EO_MUL, StaticVar(ch), Const(c.constant, c.constant < 256 ? UCharType : UIntType), IntType);
        mul->right->vkind = c.constant < 256 ? TK_UCHAR : TK_UINT;
        mul = AssignColumns(mul);
        EXPECT_EQ(mul->vkind, TC_INT);
        EXPECT_EQ(mul->left->op, c.leftOp) << c.constant;
        EXPECT_EQ(mul->right->vkind, c.constColumn) << c.constant;
        if (c.leftOp == EO_CONV) {
            EXPECT_EQ(mul->left->code, 0x0204);
        }
    }
}

TEST_F(ColumnsTest, LongDifferenceOfGenericPointers) {
    // (long)(int)p - (long)(int)q: each pointer goes to long directly.
    Symbol *p = MakeTestSymbol("p", GenericPtrType, SC_STATIC, MS_DATA);
    Symbol *q = MakeTestSymbol("q", GenericPtrType, SC_STATIC, MS_DATA);
    ExprNode *lp = Conv(Conv(StaticVar(p), UIntType, 0), LongType, 0);
    ExprNode *lq = Conv(Conv(StaticVar(q), UIntType, 0), LongType, 0);
    ExprNode *d = AssignColumns(Bin(EO_SUB, lp, lq, LongType));
    for (ExprNode *side : {d->left, d->right}) {
        ASSERT_EQ(side->op, EO_CONV);
        EXPECT_EQ(side->code, 0x0906);
        EXPECT_EQ(side->left->op, EO_VALUE);
        EXPECT_EQ(side->left->vkind, TC_PTR);
    }
}

TEST_F(ColumnsTest, ConstantLeavesInPointerColumns) {
    TypeRec *xptr = PointerTo(CharType, 2, MS_XDATA);
    TypeRec *st = NewType(TK_STRUCT, 4, nullptr);
    struct Case {
        const char *name;
        uint32_t value;
        TypeRec *type;
        uint8_t kind, space, column;
    };
    const Case cases[] = {
        // A constant carrying a memory tag: the column of a pointer into that space.
        {"xdata tag", 0x21234, IntType, TK_PTR, MS_XDATA, TC_OFFS2},
        {"idata tag", 0x10012, IntType, TK_PTR, MS_IDATA, TC_OFFS1},
        {"hdata tag", 0x71234, IntType, TK_PTR, MS_HDATA, TC_PTR},
        // Otherwise the pointer type's own size; a non-pointer type stays generic.
        {"2-byte pointer", 0x1234, xptr, TK_PTR, MS_XDATA, TC_OFFS2},
        {"generic pointer", 0x1234, GenericPtrType, TK_VOIDPTR, 0, TC_PTR},
        {"no tag, no pointer type", 0x1234, IntType, TK_PTR, MS_XDATA, TC_PTR},
        {"structure", 0, st, TK_STRUCT, 0, TC_INT},
    };
    for (const Case &c : cases) {
        ResetExprPool();
        ExprNode *k = Const(c.value, c.type);
        k->vkind = c.kind;
        k->vspace = c.space;
        EXPECT_EQ(AssignColumns(k)->vkind, c.column) << c.name;
    }
}

} // namespace
