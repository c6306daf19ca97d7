#include "expr_test_support.h"

#include "arena.h"
#include "diagnostics.h"
#include "source_position.h"
#include "triple_store.h"
#include "work_files.h"
#include "work_refs.h"
#include "codegen_props.h"

void ExprLayerTest::SetUp() {
    ResetDiagnostics();
    Opt = OptionSettings{};
    CurLine = 1;
    CurFileName = "test.c";
    InitPredefinedTypes();
    ResetFunctionTriples();
    ResetRefHandles();
    ResetCodegenProps();
    ExprDepth = 0;
    IntermediateFile = std::tmpfile();
    ASSERT_NE(IntermediateFile, nullptr);
}

void ExprLayerTest::TearDown() {
    if (TripleListsOpen()) CloseTripleLists();
    ResetFunctionTriples();
    if (IntermediateFile) std::fclose(IntermediateFile);
    IntermediateFile = nullptr;
}

std::vector<uint8_t> ExprLayerTest::WorkFileBytes() {
    std::fflush(IntermediateFile);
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
