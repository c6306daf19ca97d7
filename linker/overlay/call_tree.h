// The call tree and data overlaying: pass 1 records every reference one segment makes to another in
// the work file; after pass 1 the references become a tree of code segments (edited by the OVERLAY
// control, recursions removed, roots found), and the overlayable local data of functions that can
// never be active together share the five overlay groups. After placement the group bases turn the
// members' offsets into addresses; the map listing prints the tree.
#pragma once
#include <cstdint>
#include <vector>

#include "fennic.h"

// The five spaces of local data, in the order a node's segments are allocated.
enum OverlaySpace : uint8_t {
    kOverlayData = 0,
    kOverlayXdata = 1,
    kOverlayPdata = 2,
    kOverlayBit = 3,
    kOverlayIdata = 4,
    kOverlaySpaceCount = 5,
};

constexpr uint16_t kVisitNone = 0xFFFF;

struct CallNode {
    SegmentRec *segment;
    std::vector<CallNode *> callees; // in the order the calls were found
    std::vector<CallNode *> shared;  // those of its callees that only the common code it calls reaches
    SegmentRec *locals[kOverlaySpaceCount] = {};
    uint32_t nextStart[kOverlaySpaceCount] = {}; // one more than the start last allocated with
    uint16_t callers = 0;                        // distinct nodes with an edge to this one
    uint16_t visit = kVisitNone;                 // walk number, then the index of the allocating root
    uint16_t group = 0;                          // OVERLAY item that cut it off (1-based), or 0
    int pathPosition = -1;                       // on the recursion walk's path stack, or -1
    SegmentRec *addressTaker = nullptr;          // the first segment that takes its address
    bool callerGiven = false;                    // an OVERLAY item adds a call to it
    bool printed = false;                        // the overlay map has shown it

    bool HasLocals() const;
};

// The whole analysis after pass 1 (with OVERLAY or banking in force).
void AnalyzeCallTree();
// After placement (OVERLAY): the overlaid segments' offsets become addresses.
void RelocateOverlayGroups();
// The map listing's overlay section (OVERLAY and MAP).
void PrintOverlayMap();

// What the map and the tests read.
struct OverlayState {
    std::vector<CallNode *> roots; // allocation order
    bool groupCreated[kOverlaySpaceCount] = {};
    uint32_t highestEnd[kOverlaySpaceCount] = {};
    uint32_t recursions = 0;
    uint32_t longestName = 0;
    bool analysed = false;
};
extern OverlayState Overlay;

// Forgets every node and reference (a new run).
void ResetCallTree();
