/*
 * Gives each expression test a clean set of compiler globals and a scratch work file, and builds
 * symbols and small trees by hand so that no source text has to be parsed. The builders take nodes
 * from the pool that SetUp prepares, so they can be used only after it has run.
 */
#include "tests/expr_test_support.h"

#include "base/arena.h"
#include "base/diagnostics.h"
#include "base/record_store.h"
#include "base/source_position.h"
#include "base/work_files.h"
#include "expressions/const_fold.h"
#include "expressions/expr_nodes.h"
#include "module/segments.h"
#include "target/codegen_props.h"
#include "triples/triple_store.h"

void ExprLayerTest::SetUp() {
    ResetDiagnostics();
    Opt = OptionSettings{};
    CurLine = 1;
    CurFileName = "test.c";
    InitPredefinedTypes();
    ResetFunctionTriples();
    ResetRecordStore();
    ResetCodegenProps();
    ExprDepth = 0;
    AllocExprNodes();
    NextLabelNumber() = 1;
    ResetExprPool();
    FoldSuppressed = false;
    ReadingInitialiser = false;
    ActiveLine = true;
    IntermediateFile = std::tmpfile();
    ASSERT_NE(IntermediateFile, nullptr);
}

void ExprLayerTest::TearDown() {
    // A test may leave its triple lists open, so they are closed before the triples are reset and
    // the work file goes away.
    if (TripleListsOpen()) CloseTripleLists();
    ResetFunctionTriples();
    if (IntermediateFile) std::fclose(IntermediateFile);
    IntermediateFile = nullptr;
}

std::vector<uint8_t> ExprLayerTest::WorkFileBytes() {
    std::fflush(IntermediateFile);
    // The position equals the file size only while it stands at the end, so the position is put
    // back there after reading; later output is then appended.
    long end = std::ftell(IntermediateFile);
    std::vector<uint8_t> bytes(static_cast<size_t>(end));
    std::rewind(IntermediateFile);
    size_t got = std::fread(bytes.data(), 1, bytes.size(), IntermediateFile);
    bytes.resize(got);
    std::fseek(IntermediateFile, 0, SEEK_END);
    return bytes;
}

void ExprLayerTest::StartCapture() { ::testing::internal::CaptureStdout(); }
std::string ExprLayerTest::EndCapture() { return ::testing::internal::GetCapturedStdout(); }

Symbol *MakeTestSymbol(const char *name, TypeRec *type, uint8_t sclass, uint8_t space) {
    Symbol *s = NewSymbol();
    s->name = InternName(name, std::char_traits<char>::length(name));
    s->plainName = s->name;
    s->type = type;
    s->sclass = sclass;
    s->mspace = space;
    s->intOrArgs = 0xFF;
    return s;
}

ExprNode *Const(uint32_t value, TypeRec *type) { return MakeConstNode(value, type); }

ExprNode *StaticVar(Symbol *s) {
    ExprNode *addr = NewExprNode(EO_STATICADDR);
    addr->sym = s;
    addr->type = NewType(TK_PTR, 3, s->type);
    addr->vkind = TK_PTR;
    addr->vspace = s->mspace;
    ExprNode *v = NewExprNode(EO_VALUE);
    v->left = addr;
    v->type = s->type;
    v->vkind = s->type->kind;
    v->vspace = s->mspace;
    // Only const and volatile pass from the type to the node; IsLvalue depends on this to refuse a
    // const variable.
    v->qual = s->type->qual & (kQualConst | kQualVolatile);
    return v;
}

ExprNode *Bin(uint8_t op, ExprNode *l, ExprNode *r, TypeRec *type) {
    // Needs ExprErrorFlag to be clear: otherwise MakeBinary returns an operand, and the lines
    // below would retype that.
    ExprNode *n = MakeBinary(op, l, r);
    n->type = type;
    n->vkind = type->kind;
    return n;
}

ExprNode *CallOf(TypeRec *type) {
    Symbol *f = MakeTestSymbol("g", NewType(TK_PROC, 0, type), SC_EXTERN, MS_CODE);
    ExprNode *addr = NewExprNode(EO_STATICADDR);
    addr->sym = f;
    addr->type = f->type;
    ExprNode *call = NewExprNode(EO_CALL);
    call->left = addr;
    call->type = type;
    call->vkind = type->kind;
    return call;
}
