// The browse records (BROWSE control): the front end's browse database as records 0x60 to 0x64
// after NumberBrowseRefs has numbered its nodes.
#include <cstring>

#include "base/browse.h"
#include "objout/omf51_writer.h"

using namespace omf51;

namespace {

constexpr uint16_t kBrowseVersion = 0x0200;
constexpr uint16_t kBrowseHeaderOne = 1;
// WriteNode derives both its record count and its slice bounds from this constant, so changing it
// here changes the split consistently.
constexpr uint32_t kRefsPerRecord = 100;
constexpr uint32_t kNoNode = 0xFFFFFFFF;
// Names of the memory spaces 0..7.
const char *const kSpaceNames[] = {"", "idata", "xdata", "pdata", "data", "code", "edata", "hdata"};

// One buffer serves every record in turn, so each record must be flushed before the next Begin.
RecordBuffer Browse;

void PutName(const char *text) { Browse.Name(text, std::strlen(text), false); }

void WriteBrowseHeader() {
    Browse.Begin(kBrowseHeader);
    Browse.Word(kBrowseVersion);
    Browse.Word(kBrowseHeaderOne);
    Browse.Dword(BrowseNodeCount);
    // The count comes from the array itself, 8 entries, so it stays in step with the loop that
    // writes the names.
    Browse.Word(sizeof kSpaceNames / sizeof kSpaceNames[0]);
    for (const char *space : kSpaceNames) PutName(space);
    FlushRecord51(Browse);
}

void WriteFiles() {
    for (const BrowseFile *f = BrowseFiles; f; f = f->next) {
        Browse.Begin(kBrowseFile);
        Browse.Dword(f->timeStamp);
        Browse.Word(f->kind);
        Browse.Name(f->name, f->nameLength, false);
        FlushRecord51(Browse);
    }
}

// A node and its references, at most 100 to a record; the last record may hold none.
void WriteNode(const BrowseNode *k) {
    // 250 references give 3 records of 100, 100 and 50; 100 give 2, the second empty; none give a
    // single empty one.
    const uint32_t records = k->count / kRefsPerRecord + 1;
    Browse.Begin(kBrowseNode);
    Browse.Word(k->kind);
    Browse.Word(k->mspace);
    Browse.Word(k->typeCode);
    Browse.Word(k->scope);
    Browse.Dword(records);
    FlushRecord51(Browse);
    for (uint32_t r = 0; r < records; ++r) {
        const uint32_t first = r * kRefsPerRecord;
        // Only the last record takes the remainder, which cannot wrap below zero because first is
        // at most k->count there.
        const uint32_t count = r + 1 < records ? kRefsPerRecord : k->count - first;
        Browse.Begin(kBrowseRefs);
        Browse.Dword(count);
        for (uint32_t i = first; i < first + count; ++i) {
            const BrowseRef &ref = k->refs[i];
            Browse.Word(ref.kind);
            Browse.Word(static_cast<uint16_t>(ref.fileId & 0xFFFF));
            Browse.Dword(ref.line);
            Browse.Dword(ref.flags);
            // A link is stored as the target node's number, so numbering has to be finished before
            // this runs.
            Browse.Dword(ref.linkNode ? ref.linkNode->number : kNoNode);
        }
        FlushRecord51(Browse);
    }
}

} // namespace

// Nesting is expressed by order and counts alone: a name record states how many nodes follow it,
// and a node record how many reference records.
void WriteBrowseRecords() {
    WriteBrowseHeader();
    WriteFiles();
    for (const BrowseName *bucket : BrowseTable)
        for (const BrowseName *n = bucket; n; n = n->next) {
            // The scope of the first node decides for the whole name.
            if (!n->nodes || n->nodes->scope == BS_NOT_WRITTEN) continue;
            uint32_t nodes = 0;
            for (const BrowseNode *k = n->nodes; k; k = k->next) ++nodes;
            Browse.Begin(kBrowseName);
            Browse.Dword(nodes);
            PutName(n->text);
            FlushRecord51(Browse);
            for (const BrowseNode *k = n->nodes; k; k = k->next) WriteNode(k);
        }
}
