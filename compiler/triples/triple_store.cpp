#include "triples/triple_store.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "base/arena.h"
#include "base/diagnostics.h"
#include "base/record_store.h"
#include "base/source_position.h"
#include "base/work_files.h"
#include "symbols/open_function.h"
#include "triples/work_records.h"

Triple *CurrentTriple = nullptr;
int ExprDepth = 0;
int HoldDepth = 0;
uint16_t TripleCount = 0;
uint16_t LeafCount = 0;

namespace {

Triple **HeldList = nullptr;
uint16_t HeldCount = 0;
Triple **LeafList = nullptr;
// Leaf lookup: the equality key of each leaf, so that the first equal leaf is found without a
// scan of all leaves.
std::unordered_map<std::string, Triple *> LeafIndex;
uint16_t LastLine = 0;
bool LastLineKnown = false;

// The key under which a leaf is equal to another: SFR and sbit leaves by symbol and offset,
// constants by column, value and (pointers and offsets) space, the others by their whole record
// without the index, and without the register-variable mark when they name a symbol.
std::string LeafKey(const Triple &leaf) {
    uint8_t image[kTripleRecordSize];
    switch (leaf.op) {
    case LC_SFR:
    case LC_SBIT: {
        uint8_t key[7] = {leaf.op};
        Put32(key + 1, RecordHandle(leaf.sym));
        Put16(key + 5, static_cast<uint16_t>(leaf.rdata));
        return std::string(reinterpret_cast<char *>(key), sizeof key);
    }
    case LC_CONST: {
        uint8_t key[7] = {leaf.op, leaf.column};
        key[2] = (leaf.column == TC_PTR || leaf.column == TC_OFFS) ? leaf.space : 0;
        Put32(key + 3, leaf.ldata);
        return std::string(reinterpret_cast<char *>(key), sizeof key);
    }
    default: {
        Triple copy = leaf;
        copy.index = 0;
        if (copy.sym) copy.flags &= static_cast<uint8_t>(~0x04);
        PackTriple(copy, image);
        return std::string(reinterpret_cast<char *>(image), sizeof image);
    }
    }
}

} // namespace

// Both lists are read below their counts only, where every entry has been written.
void OpenTripleLists() {
    HeldList = static_cast<Triple **>(AllocUnclearedOrFail(kMaxHeld * sizeof(Triple *)));
    LeafList = static_cast<Triple **>(AllocUnclearedOrFail(kMaxLeaves * sizeof(Triple *)));
    HeldCount = 0;
}

void CloseTripleLists() {
    FreeMem(HeldList);
    FreeMem(LeafList);
    HeldList = nullptr;
    LeafList = nullptr;
    HeldCount = 0;
}

bool TripleListsOpen() { return HeldList != nullptr; }

bool GeneratingTriples() { return HeldList && ErrorFreeSoFar(); }

namespace {

// Between expressions nothing points at the held operations any more: once more than the flush
// mark are held they are written out and their pool freed. Called before a record is taken, so
// the new record never lies in the freed pool; whoever still points at a held operation holds the
// store (HeldTriples).
void FlushHeldBetweenExpressions() {
    if (HeldList && ExprDepth == 0 && HoldDepth == 0 && HeldCount > kFlushHeld) {
        FlushHeldTriples();
        ArenaFree(POOL_TRIPLES);
    }
}

} // namespace

Triple *NewTriple() {
    FlushHeldBetweenExpressions();
    Triple *t = ArenaNew<Triple>(POOL_TRIPLES);
    t->kind = kTripleKindOp;
    CurrentTriple = t;
    return t;
}

void AppendTriple(Triple *t) {
    if (TripleCount >= kMaxTriples) ReportTooComplex();
    if (!HeldList) return;
    if (ExprDepth > 0 || HoldDepth > 0) {
        if (HeldCount >= kMaxHeld) {
            TripleCount = HeldCount;
            ReportTooComplex();
        }
    }
    t->index = TripleCount++;
    HeldList[HeldCount++] = t;
    CurrentTriple = t;
}

Triple *NewAppendedTriple() {
    Triple *t = NewTriple();
    AppendTriple(t);
    return t;
}

Triple *MakeOp(uint8_t op, uint8_t column, Triple *left, Triple *right) {
    Triple *t = NewTriple();
    t->op = op;
    t->column = column;
    t->left = left;
    t->right = right;
    return t;
}

Triple *AppendOp(uint8_t op, uint8_t column, Triple *left, Triple *right) {
    Triple *t = MakeOp(op, column, left, right);
    AppendTriple(t);
    return t;
}

uint8_t LastTripleOp() { return HeldCount > 0 ? HeldList[HeldCount - 1]->op : uint8_t{TO_NOP}; }

uint16_t LastLineNumber() { return LastLine; }

Triple *NewLeaf() {
    if (LeafCount + 1 >= kMaxLeaves) {
        ++LeafCount;
        ReportTooComplex();
    }
    Triple *leaf = ArenaNew<Triple>(POOL_LEAVES);
    leaf->kind = kTripleKindLeaf;
    leaf->index = static_cast<uint16_t>(LeafCount | 0x8000);
    if (LeafList) LeafList[LeafCount] = leaf;
    ++LeafCount;
    return leaf;
}

Triple LeafTemplateOf(uint8_t leafClass) {
    Triple t{};
    t.kind = kTripleKindLeaf;
    t.op = leafClass;
    return t;
}

Triple *FindOrAddLeaf(const Triple &wanted) {
    std::string key = LeafKey(wanted);
    auto found = LeafIndex.find(key);
    if (found != LeafIndex.end()) return found->second;
    Triple *leaf = NewLeaf();
    uint16_t index = leaf->index;
    *leaf = wanted;
    leaf->kind = kTripleKindLeaf;
    leaf->index = index;
    leaf->next = nullptr;
    LeafIndex.emplace(std::move(key), leaf);
    return leaf;
}

Triple *ConstLeaf(uint8_t column) {
    Triple leaf = LeafTemplateOf(LC_CONST);
    leaf.column = column;
    return FindOrAddLeaf(leaf);
}

Triple *ConstOneLeaf(uint8_t column) {
    Triple leaf = LeafTemplateOf(LC_CONST);
    leaf.column = column;
    leaf.SetConstBits(column == TC_FLOAT ? 0x3F800000u : 1u);
    return FindOrAddLeaf(leaf);
}

Triple *FrameBaseLeaf(uint8_t space) {
    Triple leaf = LeafTemplateOf(LC_FRAME);
    leaf.space = space;
    return FindOrAddLeaf(leaf);
}

void ForgetLastLine() { LastLineKnown = false; }

void EmitLineTriple() {
    if (!GeneratingTriples()) return;
    if (LastLineKnown && LastLine == Func.statementLine) {
        // Statements that share a line (a macro that expands to many) take no new LINE triple:
        // what they hold is written out between them all the same.
        FlushHeldBetweenExpressions();
        return;
    }
    Triple *t = NewAppendedTriple();
    t->op = TO_LINE;
    t->SetSourcePosition(Func.statementLine, Func.fileNumber);
    LastLine = Func.statementLine;
    LastLineKnown = true;
}

void EmitGoto(uint16_t label) {
    if (!ReportingOn) return;
    Triple *t = NewAppendedTriple();
    t->op = TO_GOTO;
    t->value = label;
}

void EmitLabelMaybe(uint16_t label, bool ordinary) {
    if (!ReportingOn) return;
    Triple *t = NewAppendedTriple();
    t->op = TO_LABEL;
    t->value = label;
    if (ordinary) t->flags2 |= kFlags2LabelOrdinary;
}

void EmitLabel(uint16_t label) { EmitLabelMaybe(label, true); }

void EmitSourceLabel(uint16_t label, const Symbol *symbol) {
    if (!ReportingOn) return;
    Triple *t = NewAppendedTriple();
    t->op = TO_ULABEL;
    t->value = label;
    t->lref = symbol;
}

void WriteWork(const void *bytes, size_t length) {
    if (!IntermediateFile || std::fwrite(bytes, 1, length, IntermediateFile) != length) FatalWorkWrite();
}

void WriteTriples(Triple *const *list, size_t count) {
    uint8_t image[kTripleRecordSize];
    for (size_t i = 0; i < count; ++i) {
        const Triple &t = *list[i];
        if (t.kind != kTripleKindOp && t.kind != kTripleKindLeaf) continue;
        PackTriple(t, image);
        WriteWork(image, sizeof image);
    }
    CurrentTriple = nullptr;
}

void FlushHeldTriples() {
    if (!HeldList) return;
    WriteTriples(HeldList, HeldCount);
    HeldCount = 0;
}

void WriteLeaves() {
    if (LeafList) WriteTriples(LeafList, LeafCount);
}

void ResetFunctionTriples() {
    ArenaFree(POOL_TRIPLES);
    ArenaFree(POOL_LEAVES);
    LeafCount = 0;
    TripleCount = 0;
    HeldCount = 0;
    HoldDepth = 0;
    LeafIndex.clear();
    CurrentTriple = nullptr;
    LastLineKnown = false;
}

void ReportTooComplex() {
    char text[256];
    std::snprintf(text, sizeof text, "FUNCTION '%s' (LINE %d, T=%d,L=%d,l=%d): TOO COMPLEX\n",
                  Func.function && Func.function->name ? Func.function->name : "", CurLine, TripleCount, LeafCount,
                  ExprDepth);
    ReportFatal(text, 0, FT_INTERMEDIATE);
}
