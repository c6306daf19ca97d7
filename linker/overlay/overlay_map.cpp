// The map listing's overlay section: every root's tree with the addresses and lengths of the
// overlaid local data, one column per created group.
#include <algorithm>
#include <cstring>

#include "base/controls.h"
#include "base/listing.h"
#include "overlay/call_tree.h"
#include "placement/placement.h"

namespace {

// Widths in characters. With w = NameWidth(), START begins w - 1 characters into the line and
// START to LENGTH is 15 wide, so the first column ends at w + 14; each further one takes 5 spaces
// plus 15. With w = 30 and two groups the rule is 30 + 14 + 20 = 64 dashes.
constexpr int kNameWidthPad = 10;
constexpr int kNoGroupRule = 21;
constexpr int kFurtherGroupRule = 20;
constexpr int kFirstGroupRuleExtra = 14;

// Column order of the map.
constexpr OverlaySpace kColumns[kOverlaySpaceCount] = {kOverlayBit, kOverlayData, kOverlayIdata, kOverlayPdata,
                                                       kOverlayXdata};
constexpr const char *kColumnTitle[kOverlaySpaceCount] = {" BIT_GROUP ", "DATA_GROUP ", "IDATA_GROUP", "PDATA_GROUP",
                                                          "XDATA_GROUP"};
// Indexed by the OverlaySpace value, not by map column as kColumnTitle is.
constexpr uint8_t kOverlaidClassOf[kOverlaySpaceCount] = {kClassOverlaidData, kClassOverlaidXdata, kClassOverlaidPdata,
                                                          kClassOverlaidBit, kClassOverlaidIdata};

int NameWidth() { return static_cast<int>(std::min(Overlay.longestName, kTreeNameLimit)) + kNameWidthPad; }

// Prints a segment's block, then the blocks of its callees depth first. The printed flag is set
// before the recursion, so a segment reached from several callers appears once and a call cycle
// ends.
void PrintOverlayNode(CallNode *node) {
    if (node->printed) return;
    node->printed = true;
    // A leaf without locals gets no block of its own; its name still shows under its callers.
    if (!node->HasLocals() && node->callees.empty()) return;
    ListOut("\n");
    int n = ListTreeName(node->segment->name, node->segment->nameLength);
    bool first = true, afterBit = false;
    for (int c = 0; c < kOverlaySpaceCount; ++c) {
        OverlaySpace sp = kColumns[c];
        if (!Overlay.groupCreated[sp]) continue;
        ListSpaces(first ? NameWidth() - n - 1 : afterBit ? 4 : 6);
        first = false;
        const SegmentRec *local = node->locals[sp];
        afterBit = sp == kOverlayBit && local;
        if (!local || local->ClassNumber() != kOverlaidClassOf[sp]) {
            ListOut("-----    -----");
        } else if (sp == kOverlayBit) {
            // The base counts from the start of the bit area, so that start is added; the length
            // is a count and gets no offset.
            ListBitAddress(static_cast<uint16_t>(local->base + kBitAreaStart));
            ListSpaces(2);
            ListBitAddress(local->length);
        } else {
            ListPrint("%04XH    %04XH", local->base, local->length);
        }
    }
    for (CallNode *callee : node->callees) {
        ListOut("\n  +--> ");
        ListTreeName(callee->segment->name, callee->segment->nameLength);
    }
    ListOut("\n");
    // Runs after the whole callee list is out, so nested blocks do not split it.
    for (CallNode *callee : node->callees) PrintOverlayNode(callee);
}

} // namespace

void PrintOverlayMap() {
    if (!Overlay.analysed || !Ctl.map) return;
    int w = NameWidth();
    ListPrint("\n\n\nOVERLAY MAP OF MODULE:   %s (%s)\n\n\nSEGMENT", Ctl.outputName.c_str(),
              Ctl.outputModuleName.c_str());
    int groups = 0;
    for (int c = 0; c < kOverlaySpaceCount; ++c) {
        if (!Overlay.groupCreated[kColumns[c]]) continue;
        ListSpaces(groups == 0 ? w - 6 : 9);
        ListOut(kColumnTitle[c]);
        ++groups;
    }
    ListOut("\n  +--> CALLED SEGMENT");
    for (int g = 0; g < groups; ++g) {
        ListSpaces(g == 0 ? w - 22 : 5);
        ListOut("START    LENGTH");
    }
    ListOut("\n");
    ListDashes(groups == 0 ? kNoGroupRule : w + kFirstGroupRuleExtra + kFurtherGroupRule * (groups - 1));
    bool printedBefore = false;
    for (CallNode *root : Overlay.roots) {
        // Taken before PrintOverlayNode, which sets the flag. The separator thus comes only
        // between roots that print something.
        bool wasPrinted = root->printed;
        bool shows = !wasPrinted && (root->HasLocals() || !root->callees.empty());
        if (shows && printedBefore) ListOut("\n*** NEW ROOT ***************************************************\n");
        PrintOverlayNode(root);
        printedBefore = printedBefore || shows;
    }
}
