// The code generator on hand-made triples: every released instruction is captured as its dump
// line, and the option settings and generator state are restored around each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asmdump_format.h"
#include "codegen/asm_builder.h"
#include "codegen/asm_gen.h"
#include "codegen/runtime_helpers.h"
#include "objout/code_intake.h"
#include "optimiser/func_rec.h"
#include "peephole/peephole_release.h"
#include "triples/triple_sets.h"

namespace codegen_harness {

// The instructions released since the test began, as dump lines without their newline, and as
// the records themselves.
inline std::vector<std::string> Released;
inline std::vector<AsmRec> ReleasedRecs;
// The code the builder's records go to: a function without an instruction list, whose
// register-modification mask the peephole keeps up; and the builder's work on it.
inline FunctionCode Code;
inline CodegenWork Work;

inline void Capture(const AsmRec &rec) {
    ReleasedRecs.push_back(rec);
    std::string line = FormatAsmRec(rec);
    line.pop_back();
    Released.push_back(line);
}

inline Triple Operation(uint8_t op, uint8_t column, uint8_t loc) {
    Triple t{};
    t.kind = kTripleKindOp;
    t.op = op;
    t.column = column;
    t.loc = loc;
    t.uses = 1;
    return t;
}

inline Triple Constant(uint8_t column, uint32_t value) {
    Triple t{};
    t.kind = kTripleKindLeaf;
    t.op = LC_CONST;
    t.column = column;
    t.SetConstBits(value);
    return t;
}

inline Triple Variable(const char *name, uint8_t column, uint8_t space) {
    Triple t{};
    t.kind = kTripleKindLeaf;
    t.op = LC_SYMADDR;
    t.column = column;
    t.space = space;
    t.lref = name;
    t.flags3 = kLeafNamedByText;
    return t;
}

class CodegenHarness : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = Opt;
        Released.clear();
        ReleasedRecs.clear();
        ObserveRelease = Capture;
        ResetRuntimeHelpers();
        Code = FunctionCode{};
        Work = CodegenWork{&Code};
        BuildInto(&Work);
        Opt.optimizeLevel = 2;
    }
    void TearDown() override {
        ObserveRelease = nullptr;
        BuildInto(nullptr);
        SetCodegenFunction(nullptr, 0);
        Opt = saved_;
    }
    // Closes the record under construction, so that it is released.
    static std::vector<std::string> Flush() {
        StartOp(kMnemonicNone);
        return Released;
    }
    // From level 3 every instruction passes the peephole window: a function opened by ENTER
    // starts it with nothing known about any register, LEAVE releases what it holds.
    static void OpenFunction() {
        StartOp(MN_ENTER);
        StartOp(kMnemonicNone);
    }
    static std::vector<std::string> CloseFunction() {
        StartOp(MN_LEAVE);
        return Flush();
    }
    OptionSettings saved_; // the settings before the test, restored after it
};

} // namespace codegen_harness
