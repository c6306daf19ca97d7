#include "optimiser/switch_forms.h"

#include <algorithm>
#include <vector>

#include "codegen/switch_dispatch.h"
#include "target/core.h"
#include "triples/triple_sets.h"

namespace {

// Neighbouring dispatch bytes further apart than this start a new run: a jump table covers one run.
constexpr int kRunGap = 10;
// A jump table needs more tests of a chain (cases, or runs of consecutive cases of one label) than this.
constexpr int kMinTableTests = 2;
// Fewer cases of one label are tested one by one: two single tests cost a range test's bytes.
constexpr int kMinRangeCases = 3;
// How many values a jump table may span per case: where speed counts or tables are cheap, and
// otherwise.
constexpr int kDenseSpreadFactor = 3, kSparseSpreadFactor = 10;

struct DispatchCase {
    Triple *node;
    int byte; // the dispatch byte of its value
};

// The label a CASE jumps to, as one number: its bound label triple's index, else its own label.
uint32_t CaseTarget(const Triple &c) {
    constexpr uint32_t kUnboundLabel = 0x10000;
    return c.left ? c.left->index : kUnboundLabel + c.value;
}

// The form of an int switch: its cases share the high byte (the low byte is dispatched), else the
// low byte; 0 when they share neither.
uint8_t SharedByteForm(const std::vector<Triple *> &nodes) {
    constexpr uint32_t kLowByte = 0x00FF, kHighByte = 0xFF00;
    bool sameHigh = true, sameLow = true;
    for (const Triple *c : nodes) {
        const uint32_t differs = c->CaseValue() ^ nodes.front()->CaseValue();
        sameHigh = sameHigh && (differs & kHighByte) == 0;
        sameLow = sameLow && (differs & kLowByte) == 0;
    }
    if (sameHigh) return kSwitchSharedHigh;
    return sameLow ? kSwitchSharedLow : 0;
}

// Within one block of consecutive values (cases[begin..end)), the cases of one label from its first
// to its last value form a range when there are kMinRangeCases of them; the cases of other labels
// between stay single (they are tested before the range). The labels with the most cases first;
// ranges never overlap.
void MarkRangesOfBlock(const std::vector<DispatchCase> &cases, size_t begin, size_t end) {
    struct Span {
        uint32_t target;
        size_t first, last;
        int count;
    };
    std::vector<Span> spans;
    for (size_t i = begin; i < end; ++i) {
        const uint32_t target = CaseTarget(*cases[i].node);
        auto s = std::find_if(spans.begin(), spans.end(), [&](const Span &x) { return x.target == target; });
        if (s == spans.end()) {
            spans.push_back({target, i, i, 1});
        } else {
            s->last = i;
            ++s->count;
        }
    }
    std::stable_sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) { return a.count > b.count; });
    std::vector<const Span *> taken;
    for (const Span &s : spans) {
        if (s.count < kMinRangeCases) break;
        const bool overlaps = std::any_of(taken.begin(), taken.end(),
                                          [&](const Span *t) { return s.first <= t->last && t->first <= s.last; });
        if (overlaps) continue;
        taken.push_back(&s);
        for (size_t i = s.first; i <= s.last; ++i) {
            if (CaseTarget(*cases[i].node) != s.target) continue;
            cases[i].node->flags2 |= kCaseInRange;
            cases[i].node->SetRangeLast(static_cast<uint32_t>(cases[s.last].byte));
        }
    }
}

void MarkRanges(const std::vector<DispatchCase> &cases) {
    for (size_t begin = 0, end = 0; begin < cases.size(); begin = end) {
        end = begin + 1;
        while (end < cases.size() && cases[end].byte == cases[end - 1].byte + 1) ++end;
        MarkRangesOfBlock(cases, begin, end);
    }
}

// A form's code bytes, and its cycles summed over the cases (each case costs the tests up to
// and with its own).
struct FormCost {
    int bytes = 0;
    long cycles = 0;
    // One test more: its bytes, and its cycles for the `cases` it takes and every case after it.
    long reached = 0;
    void Test(SwitchCost test, int cases) {
        bytes += test.bytes;
        reached += test.cycles;
        cycles += reached * cases;
    }
};

// The compare chain: a test per case, one per range.
FormCost ChainCost(const std::vector<DispatchCase> &cases) {
    FormCost cost;
    cost.bytes = kChainEndCost.bytes;
    int openRange = -1;
    for (const DispatchCase &c : cases) {
        if (!(c.node->flags2 & kCaseInRange)) {
            cost.Test(kCaseTestCost, 1);
        } else if (static_cast<int>(c.node->RangeLast()) != openRange) {
            openRange = static_cast<int>(c.node->RangeLast());
            cost.Test(kRangeTestCost, 1);
        } else {
            cost.Test({0, 0}, 1); // a further case of the range: the range's test
        }
    }
    return cost;
}

// The jump table over cases[first..last] with the other cases tested before it.
FormCost TableCost(const std::vector<DispatchCase> &cases, size_t first, size_t last) {
    FormCost cost;
    for (size_t i = 0; i < cases.size(); ++i)
        if (i < first || i > last) cost.Test(kCaseTestCost, 1);
    const bool testedBefore = last - first + 1 < cases.size();
    cost.Test(JumpTableCost(cases[last].byte - cases[first].byte + 1, testedBefore || cases[first].byte != 0),
              static_cast<int>(last - first + 1));
    return cost;
}

// The tests a jump table over cases[first..last] saves: one per case, but one for consecutive
// values of one label, which a chain tests as a range.
int DistinctTests(const std::vector<DispatchCase> &cases, size_t first, size_t last) {
    int tests = 1;
    for (size_t i = first + 1; i <= last; ++i)
        if (cases[i].byte != cases[i - 1].byte + 1 || CaseTarget(*cases[i].node) != CaseTarget(*cases[i - 1].node))
            ++tests;
    return tests;
}

// The run with the most cases: neighbours at most kRunGap apart.
void DensestRun(const std::vector<DispatchCase> &cases, size_t &first, size_t &last) {
    first = last = 0;
    for (size_t begin = 0, end = 0; begin < cases.size(); begin = end) {
        end = begin + 1;
        while (end < cases.size() && cases[end].byte - cases[end - 1].byte <= kRunGap) ++end;
        if (end - begin > last - first + 1) {
            first = begin;
            last = end - 1;
        }
    }
}

} // namespace

void ChooseSwitchForm(Triple &sw) {
    sw.space &= static_cast<uint8_t>(~kSwitchFormBits);
    std::vector<Triple *> nodes;
    for (Triple *c = sw.right; c && c->right; c = c->right) { // the last CASE is the default
        c->flags2 &= static_cast<uint8_t>(~(kCaseInRange | kCaseTestedBefore));
        nodes.push_back(c);
    }
    if (nodes.empty()) return;
    uint8_t form = 0;
    if (sw.column == TC_INT || sw.column == TC_UINT) {
        form = SharedByteForm(nodes);
        if (!form) return;
    } else if (sw.column != TC_CHAR && sw.column != TC_UCHAR) {
        return;
    }
    std::vector<DispatchCase> cases;
    for (Triple *c : nodes) cases.push_back({c, DispatchByte(c->CaseValue(), form)});
    std::sort(cases.begin(), cases.end(), [](const DispatchCase &a, const DispatchCase &b) { return a.byte < b.byte; });

    // A jump table over the run with the most cases, when its values are dense enough: with SPEED
    // (and where tables are cheap: the 80C51MX, MODE2, ROM(COMPACT) and ROM(SMALL) with their
    // two-byte entries) at most kDenseSpreadFactor values per case, otherwise kSparseSpreadFactor.
    // Under SIZE the table must take fewer bytes than the chain; with SPEED a table that leaves
    // cases to be tested before it must take fewer cycles on the average case.
    MarkRanges(cases);
    size_t first = 0, last = 0;
    DensestRun(cases, first, last);
    const bool dense = Opt.optimizeSpeed || TargetCore().HasMxInstructions() || TargetCore().HasMode2() ||
                       Opt.romModel == ROM_COMPACT || Opt.romModel == ROM_SMALL;
    const int count = static_cast<int>(last - first + 1);
    const int spread = cases[last].byte - cases[first].byte + 1;
    bool table = DistinctTests(cases, first, last) > kMinTableTests &&
                 spread <= (dense ? kDenseSpreadFactor : kSparseSpreadFactor) * count;
    if (table) {
        const FormCost jump = TableCost(cases, first, last), chain = ChainCost(cases);
        if (!Opt.optimizeSpeed)
            table = jump.bytes < chain.bytes;
        else if (count < static_cast<int>(cases.size()))
            table = jump.cycles < chain.cycles;
    }
    if (!table) {
        sw.space |= static_cast<uint8_t>(form | kSwitchCompareChain);
        return;
    }
    sw.space |= static_cast<uint8_t>(form | kSwitchJumpTable);
    for (size_t i = 0; i < cases.size(); ++i) {
        cases[i].node->flags2 &= static_cast<uint8_t>(~kCaseInRange);
        if (i < first || i > last) cases[i].node->flags2 |= kCaseTestedBefore;
    }
}
