#include "overlay/call_tree.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>

#include "banking/interbank.h"
#include "base/controls.h"
#include "base/listing.h"
#include "base/messages.h"
#include "kernel/tasks.h"
#include "pass1/call_refs.h"
#include "tables/core_tables.h"

OverlayState Overlay;

namespace {

enum OverlayMessage : int {
    kWarnNoRoot = 10,
    kWarnNoSuchName = 11,
    kWarnNoReference = 12,
    kWarnRecursiveCall = 13,
    kWarnMultipleCall = 15,
    kWarnUncalledSegment = 16,
    kErrDoesNotFitOverlay = 114,
};

constexpr int kPathStackSize = 512;
constexpr size_t kRootTableSize = 511; // plus the end marker
constexpr uint16_t kFirstWalk = 0xFFFE;
constexpr uint16_t kLastWalk = 0x1000;
constexpr uint32_t kMinNameWidth = 22;

// Highest end of each space inside its group (bits for BIT).
constexpr uint32_t kOverlayLimit[kOverlaySpaceCount] = {1024, 0x10000, 256, 2048, 2048};
constexpr uint8_t kRelocatableClass[kOverlaySpaceCount] = {kClassData, kClassXdata, kClassPdata, kClassBit,
                                                           kClassIdata};
constexpr uint8_t kOverlaidClass[kOverlaySpaceCount] = {kClassOverlaidData, kClassOverlaidXdata, kClassOverlaidPdata,
                                                        kClassOverlaidBit, kClassOverlaidIdata};
constexpr uint8_t kMemorySpaceOf[kOverlaySpaceCount] = {kSpaceData, kSpaceXdata, kSpaceXdata, kSpaceBit, kSpaceIdata};
// The two letters that replace "PR" in a function segment's name to name its local segments.
constexpr const char *kLocalTag[kOverlaySpaceCount] = {"DT", "XD", "PD", "BI", "ID"};

struct GroupDef {
    const char *name;
    OverlaySpace space;
    uint8_t relocation;
};
// Creation order of the group segments.
constexpr GroupDef kGroups[kOverlaySpaceCount] = {
    {"_DATA_GROUP_", kOverlayData, kRelocUnit},     {"_IDATA_GROUP_", kOverlayIdata, kRelocUnit},
    {"_PDATA_GROUP_", kOverlayPdata, kRelocInpage}, {"_XDATA_GROUP_", kOverlayXdata, kRelocUnit},
    {"_BIT_GROUP_", kOverlayBit, kRelocUnit},
};

std::deque<CallNode> Nodes;

bool StartsWith(const SegmentRec *s, const char *prefix) {
    size_t n = std::strlen(prefix);
    return s->nameLength >= n && std::memcmp(s->name, prefix, n) == 0;
}
bool EndsWith(const SegmentRec *s, const char *suffix) {
    size_t n = std::strlen(suffix);
    return s->nameLength >= n && std::memcmp(s->name + s->nameLength - n, suffix, n) == 0;
}
bool IsCode(const SegmentRec *s) { return (s->type & kTypeSpaceMask) == kSpaceCode; }

// --- Step 1: nodes ---

enum NodeKind { kKindNone, kKindFunction, kKindMember };

NodeKind KindOf(const SegmentRec *s) {
    if (s->nameLength < 4 || s->name[0] != '?') return kKindNone;
    NodeKind kind = kKindNone;
    if (StartsWith(s, "?PR?")) kind = kKindFunction;
    if (StartsWith(s, "?CO?") && Ctl.overlaySpeed) kind = kKindMember;
    if (StartsWith(s, "?C_")) kind = kKindMember;
    if (s->nameLength == 15 && std::memcmp(s->name, "?C_TAMSKSTARTUP", 15) == 0) kind = kKindFunction;
    if (StartsWith(s, "?PI")) kind = kKindMember;
    if (EndsWith(s, "?PR")) kind = kKindFunction;
    return kind;
}

void BuildCallNodes() {
    for (SegmentRec *s = Core.segments; s; s = s->next) {
        s->SetCallTreeNode(nullptr);
        NodeKind kind = KindOf(s);
        uint8_t cls = s->ClassNumber();
        if (kind == kKindNone || (cls != kClassCodeControl && cls != kClassCode)) continue;
        CallNode &node = Nodes.emplace_back();
        node.segment = s;
        s->SetCallTreeNode(&node);
        if (kind == kKindFunction)
            s->flags |= kSegFunction;
        else
            s->flags &= ~kSegFunction;
    }
}

// --- Step 2: references ---

void AddEdge(SegmentRec *from, SegmentRec *to) {
    CallNode *caller = from->CallTreeNode(), *callee = to->CallTreeNode();
    if (!caller || !callee || (to->flags & kSegNoCallers)) return;
    if (std::find(caller->callees.begin(), caller->callees.end(), callee) != caller->callees.end()) return;
    ++callee->callers;
    caller->callees.push_back(callee);
}

// The references pass 1 recorded become the call tree's edges (and, with banking, interbank
// entries).
void TakeReference(const CallRef &ref) {
    SegmentRec *referrer = ref.referrer;
    SegmentRec *target;
    if (ref.kind == kCallRefSegment)
        target = static_cast<SegmentRec *>(const_cast<void *>(ref.target));
    else if (ref.kind == kCallRefExternal)
        target = static_cast<const SymbolRec *>(ref.target)->segment;
    else
        FatalError(kFatalInternal);
    if (!target) return;
    bool code = IsCode(target);
    if (!referrer && code) target->type |= kTypeRoot;
    if (referrer && referrer != target && code) {
        AddEdge(referrer, target);
        CallNode *node = target->CallTreeNode();
        if (ref.addressOnly && node && !node->addressTaker) node->addressTaker = referrer;
    }
    if (Ctl.banking)
        NumberReference(referrer, target,
                        ref.kind == kCallRefExternal ? static_cast<SymbolRec *>(const_cast<void *>(ref.target))
                                                     : nullptr);
}

// --- Step 3: local segments ---

SegmentRec *FirstOverlayableStartingWith(const std::string &prefix) {
    for (SegmentRec *s = Core.segments; s; s = s->next)
        if ((s->type & kTypeOverlayable) && s->nameLength >= prefix.size() &&
            std::memcmp(s->name, prefix.data(), prefix.size()) == 0)
            return s;
    return nullptr;
}

void FindLocalSegments() {
    Overlay.longestName = kMinNameWidth;
    for (SegmentRec *s = Core.segments; s; s = s->next) {
        CallNode *node = s->CallTreeNode();
        if (!node) continue;
        Overlay.longestName = std::max<uint32_t>(Overlay.longestName, s->nameLength);
        std::string name(s->name, s->nameLength);
        bool prefixForm = StartsWith(s, "?PR?");
        if (!prefixForm && !EndsWith(s, "?PR")) continue;
        for (int sp = 0; sp < kOverlaySpaceCount; ++sp) {
            SegmentRec *local;
            if (prefixForm) {
                name.replace(1, 2, kLocalTag[sp]);
                local = FindSegment(name.data(), name.size());
            } else {
                if (sp == kOverlayXdata || sp == kOverlayPdata) continue;
                name.replace(name.size() - 2, 2, kLocalTag[sp]);
                local = FirstOverlayableStartingWith(name);
            }
            if (local && (local->type & kTypeOverlayable) && local->ClassNumber() == kRelocatableClass[sp])
                node->locals[sp] = local;
        }
    }
}

// --- Step 4: the OVERLAY control ---

// A name of an OVERLAY item: not found, "*" (any segment) or a segment with a node.
struct OverlayName {
    bool found = false;
    SegmentRec *segment = nullptr; // none for "*"
};

SegmentRec *FirstFunctionNamed(const std::string &name) {
    for (SegmentRec *s = Core.segments; s; s = s->next)
        if (s->CallTreeNode() && s->nameLength >= name.size() && std::memcmp(s->name, name.data(), name.size()) == 0)
            return s;
    return nullptr;
}

OverlayName ResolveOverlayName(const char *text, size_t length) {
    if (length == 1 && text[0] == '*') return {true, nullptr};
    SegmentRec *seg = FindSegment(text, length);
    if (seg && seg->CallTreeNode()) return {true, seg};
    std::string name(text, length);
    std::string tail = !name.empty() && name.back() == '?' ? name : name + "?";
    for (const char *prefix : {"?PR?", "?PR?_", "?PR?_?"})
        if (SegmentRec *s = FirstFunctionNamed(prefix + tail)) return {true, s};
    QueueMessageOf(kWarnNoSuchName, text);
    return {};
}

void RemoveEdgeAt(CallNode *caller, size_t at, bool countCaller) {
    CallNode *callee = caller->callees[at];
    caller->callees.erase(caller->callees.begin() + static_cast<std::ptrdiff_t>(at));
    std::erase(caller->shared, callee);
    if (!countCaller) return;
    if (callee->callers > 0) --callee->callers;
    if (callee->callers == 0) callee->visit = kVisitNone;
}

bool RemoveEdges(CallNode *caller, CallNode *callee) {
    bool removed = false;
    for (size_t i = 0; i < caller->callees.size();) {
        if (caller->callees[i] == callee) {
            RemoveEdgeAt(caller, i, true);
            removed = true;
        } else {
            ++i;
        }
    }
    return removed;
}

// A caller or callee of none stands for "*".
void ApplyItem(SegmentRec *caller, uint8_t kind, SegmentRec *callee, uint16_t number) {
    if (!caller && !callee) return;
    if (!caller) {
        CallNode *node = callee->CallTreeNode();
        if (kind == kOverlayAdd) {
            callee->type |= kTypeRoot | kTypeCutByOverlay;
            node->callers = 0;
            node->visit = kVisitNone;
            node->group = number;
        } else {
            for (CallNode &other : Nodes)
                if (&other != node) RemoveEdges(&other, node);
        }
        return;
    }
    CallNode *from = caller->CallTreeNode();
    if (!callee) {
        if (kind == kOverlayAdd) std::fill(std::begin(from->locals), std::end(from->locals), nullptr);
        return;
    }
    if (kind == kOverlayAdd) {
        AddEdge(caller, callee);
        callee->CallTreeNode()->callerGiven = true;
    } else if (!RemoveEdges(from, callee->CallTreeNode())) {
        QueueMessageOf(kWarnNoReference, callee->name, caller->name);
    }
}

void ApplyOverlayControl() {
    uint16_t number = 0;
    for (OverlayItem *item = Core.overlayItems; item; item = item->next) {
        ++number;
        OverlayName caller = ResolveOverlayName(item->name, item->nameLength);
        if (!caller.found) continue;
        for (OverlayTarget *t = item->targets; t; t = t->next) {
            OverlayName callee = ResolveOverlayName(t->name, t->nameLength);
            if (!callee.found) continue;
            if (Ctl.banking && item->kind == kOverlayAdd && callee.segment && Ctl.indirectCalls)
                NumberAddedCall(callee.segment);
            ApplyItem(caller.segment, item->kind, callee.segment, number);
        }
    }
}

// A function whose address is taken can be called through a pointer from anywhere: the tree cannot
// see who calls it, so that caller's data might share its addresses. Unless an OVERLAY item names
// its caller, it becomes a root of its own, allocated above the data of every root before it, and
// its callees also reached from elsewhere get warning 15 there. The function itself gets warning 15
// only when it has local data to protect: one without (a reentrant function, whose frame lies on
// its stack) is separated silently.
void SeparateAddressTakenFunctions() {
    for (CallNode &node : Nodes) {
        SegmentRec *s = node.segment;
        if (!node.addressTaker || node.callerGiven || !(s->flags & kSegFunction) || (s->type & kTypeCutByOverlay) ||
            (s->flags & kSegNoCallers))
            continue;
        if (node.HasLocals()) QueueMessageOf(kWarnMultipleCall, s->name, node.addressTaker->name, s->name);
        s->type |= kTypeRoot | kTypeCutByOverlay;
        node.callers = 0;
        node.visit = kVisitNone;
    }
}

// --- Common code ---

bool Calls(const CallNode &caller, const CallNode *callee) {
    return std::find(caller.callees.begin(), caller.callees.end(), callee) != caller.callees.end();
}

// A C module's common code holds pieces taken out of several functions, and each function calls
// only its own pieces; the tree sees one segment whose references are those of all its pieces, and
// through it a function would call what the other functions' pieces call: a cycle where the source
// has none (a function in a table of function pointers whose piece lies beside the piece that reads
// the table). So every caller of the common code takes the common code's callees as its own
// (shared: what the common code may reach for it), and the common code becomes a leaf: what a
// piece calls still gets its data above the data of every function that calls the common code.
void ShareCommonCode() {
    std::unordered_map<CallNode *, std::vector<CallNode *>> reached; // by common code, its callees
    for (CallNode &node : Nodes)
        if (node.segment->flags & kSegCommonCode) reached[&node] = node.callees;
    std::vector<std::pair<CallNode *, CallNode *>> calls; // (caller, common code), in tree order
    for (CallNode &caller : Nodes)
        for (CallNode *callee : caller.callees)
            if (reached.contains(callee) && !reached.contains(&caller)) calls.emplace_back(&caller, callee);
    for (auto &entry : reached)
        while (!entry.first->callees.empty()) RemoveEdgeAt(entry.first, entry.first->callees.size() - 1, true);
    // A callee that is common code itself passes its own callees on as well.
    for (size_t i = 0; i < calls.size(); ++i) {
        auto [caller, common] = calls[i];
        for (CallNode *callee : reached[common]) {
            if (callee == caller || Calls(*caller, callee)) continue;
            AddEdge(caller->segment, callee->segment);
            if (!Calls(*caller, callee)) continue;
            caller->shared.push_back(callee);
            if (reached.contains(callee)) calls.emplace_back(caller, callee);
        }
    }
}

// --- Step 5: recursions ---

struct RecursionWalk {
    SegmentRec *path[kPathStackSize];
    int depth = 0;
    uint16_t walk = 0;
    bool tooMany = false;
};

void PrintRecursion(const RecursionWalk &w, int from) {
    if (Overlay.recursions == 0)
        ListOut("\n\n\nPROGRAM RECURSIONS REMOVED FROM CALL TREE\n=========================================\n");
    for (int i = from; i < w.depth; ++i) {
        const char *mark = i == from ? "+--> " : i == w.depth - 1 ? "<--+ " : "|  | ";
        ListPrint("%s%s\n", mark, w.path[i]->name);
    }
    ListOut("\n\n");
}

// A cycle from path position `from` back to `callee` that passes an edge the common code shared
// is made by the common code: that edge (the last such) is removed without a warning. False when
// every edge of the cycle is a call of the source.
bool RemoveSharedEdge(const RecursionWalk &w, int from, CallNode *callee) {
    for (int i = w.depth - 1; i >= from; --i) {
        CallNode *caller = w.path[i]->CallTreeNode();
        CallNode *next = i == w.depth - 1 ? callee : w.path[i + 1]->CallTreeNode();
        if (std::find(caller->shared.begin(), caller->shared.end(), next) == caller->shared.end()) continue;
        RemoveEdges(caller, next);
        return true;
    }
    return false;
}

// False when the walk ended early (an edge was removed).
bool Walk(RecursionWalk &w, CallNode *node) {
    if (w.depth >= kPathStackSize - 1) FatalError(kFatalNoMemory);
    node->pathPosition = w.depth;
    w.path[w.depth++] = node->segment;
    node->visit = w.walk;
    bool complete = true;
    for (size_t e = 0; e < node->callees.size() && complete; ++e) {
        CallNode *callee = node->callees[e];
        if (callee->pathPosition >= 0) {
            int from = callee->pathPosition;
            complete = false;
            if (RemoveSharedEdge(w, from, callee)) break;
            bool locals = false;
            for (int i = from; i < w.depth; ++i) locals = locals || w.path[i]->CallTreeNode()->HasLocals();
            if (locals) {
                QueueMessageOf(kWarnRecursiveCall, callee->segment->name, node->segment->name);
                PrintRecursion(w, from);
                ++Overlay.recursions;
                if (Ctl.recursionLimit != 0 && Overlay.recursions > Ctl.recursionLimit) w.tooMany = true;
            }
            RemoveEdgeAt(node, e, true);
        } else if (callee->segment->type & kTypeCutByOverlay) {
            RemoveEdgeAt(node, e, false);
            complete = false;
        } else if (callee->visit != w.walk) {
            complete = Walk(w, callee);
        }
    }
    node->pathPosition = -1;
    --w.depth;
    return complete;
}

bool RemoveRecursions() {
    RecursionWalk w;
    uint16_t next = kFirstWalk;
    for (SegmentRec *s = Core.segments; s;) {
        CallNode *node = s->CallTreeNode();
        if (node && node->callers == 0) {
            if (next < kLastWalk) FatalError(kFatalNoMemory);
            w.walk = next--;
            if (!Walk(w, node)) {
                if (w.tooMany) return false;
                s = Core.segments;
                continue;
            }
        }
        s = s->next;
    }
    return true;
}

// --- Step 6: roots ---

void CollectRoots() {
    auto &roots = Overlay.roots;
    roots.clear();
    for (SegmentRec *s = Core.segments; s; s = s->next) {
        CallNode *node = s->CallTreeNode();
        if (!node || node->callers != 0) continue;
        if (!(s->type & kTypeRoot) && !IsTaskSegment(s)) {
            QueueMessageOf(kWarnUncalledSegment, nullptr, nullptr, s->name);
            continue;
        }
        if (roots.size() >= kRootTableSize) FatalError(kFatalNoMemory);
        auto at = roots.end();
        if (node->group != 0)
            at = std::find_if(roots.begin(), roots.end(), [&](CallNode *r) { return r->group == node->group; });
        roots.insert(at, node);
    }
    for (CallNode &n : Nodes) n.callers = 0;
}

// --- Step 8: allocation ---

using Offsets = uint32_t[kOverlaySpaceCount];

struct Allocation {
    size_t current = 0;
};

void AllocateNode(Allocation &a, CallNode *node, const Offsets &starts);

void AllocateLocals(CallNode *node, const Offsets &starts, Offsets &ends) {
    for (int sp = 0; sp < kOverlaySpaceCount; ++sp) {
        ends[sp] = starts[sp];
        SegmentRec *seg = node->locals[sp];
        if (!seg) continue;
        uint8_t cls = seg->ClassNumber();
        if (sp != kOverlayBit && sp != kOverlayIdata && cls != kRelocatableClass[sp] && cls != kOverlaidClass[sp])
            continue;
        uint32_t offset = std::max<uint32_t>(starts[sp], seg->base);
        uint32_t length = seg->length;
        bool fits = true;
        if (length == 0 && !(seg->type & kTypeEmpty)) {
            if (sp == kOverlayXdata) length = kSegmentFullLength;
            if (sp == kOverlayData || sp == kOverlayPdata) fits = false;
        }
        fits = fits && offset + length <= kOverlayLimit[sp];
        if (!fits) {
            bool bytesOnBitScale = sp == kOverlayData || sp == kOverlayIdata;
            QueueMessage(kErrDoesNotFitOverlay, MessageNumber(bytesOnBitScale ? offset * 8 : offset),
                         MessageNumber(bytesOnBitScale ? seg->length * 8u : seg->length), MessageText(seg->name),
                         MessageNumber(kMemorySpaceOf[sp]));
            seg->memClass = kClassErroneous;
            Core.ignoredSegments = true;
            ends[sp] = offset;
            continue;
        }
        seg->base = static_cast<uint16_t>(offset);
        ends[sp] = offset + length;
        if (cls != kClassErroneous) seg->memClass = kOverlaidClass[sp];
    }
}

void AllocateNode(Allocation &a, CallNode *node, const Offsets &starts) {
    bool below = true;
    for (int sp = 0; sp < kOverlaySpaceCount; ++sp) below = below && starts[sp] < node->nextStart[sp];
    if (below) return;
    for (int sp = 0; sp < kOverlaySpaceCount; ++sp) node->nextStart[sp] = starts[sp] + 1;
    auto &roots = Overlay.roots;
    if (node->HasLocals() && node->visit < a.current)
        QueueMessageOf(kWarnMultipleCall, node->segment->name, roots[node->visit]->segment->name,
                       roots[a.current]->segment->name);
    node->visit = static_cast<uint16_t>(a.current);
    Offsets ends;
    AllocateLocals(node, starts, ends);
    for (CallNode *callee : node->callees) AllocateNode(a, callee, ends);
    while (roots[a.current]->group != 0 && a.current + 1 < roots.size() &&
           roots[a.current + 1]->group == roots[a.current]->group) {
        ++a.current;
        Offsets highest;
        std::copy(std::begin(Overlay.highestEnd), std::end(Overlay.highestEnd), highest);
        AllocateNode(a, roots[a.current], highest);
    }
    for (int sp = 0; sp < kOverlaySpaceCount; ++sp) Overlay.highestEnd[sp] = std::max(Overlay.highestEnd[sp], ends[sp]);
}

void CreateGroupSegments() {
    for (const GroupDef &g : kGroups) {
        uint32_t end = Overlay.highestEnd[g.space];
        if (end == 0) continue;
        SegmentDefinition def{};
        def.type = kMemorySpaceOf[g.space];
        def.relocation = g.relocation;
        def.length = static_cast<uint16_t>(end); // 65536 reads 0: a full space
        DefineSegment(1, def, g.name, std::strlen(g.name));
        ClearSegmentIndexTable();
        Overlay.groupCreated[g.space] = true;
    }
}

void AllocateOverlayGroups() {
    Allocation a;
    std::fill(std::begin(Overlay.highestEnd), std::end(Overlay.highestEnd), 0);
    auto &roots = Overlay.roots;
    for (a.current = 0; a.current < roots.size(); ++a.current) {
        Offsets highest;
        std::copy(std::begin(Overlay.highestEnd), std::end(Overlay.highestEnd), highest);
        AllocateNode(a, roots[a.current], highest);
    }
    CreateGroupSegments();
}

} // namespace

bool CallNode::HasLocals() const {
    return std::any_of(std::begin(locals), std::end(locals), [](const SegmentRec *s) { return s != nullptr; });
}

void AnalyzeCallTree() {
    BuildCallNodes();
    ReadCallRefs(TakeReference);
    if (Ctl.overlay) FindLocalSegments();
    ApplyOverlayControl();
    if (!Ctl.overlay) return;
    Overlay.analysed = true;
    SeparateAddressTakenFunctions();
    ShareCommonCode();
    bool withinLimit = RemoveRecursions();
    CollectRoots();
    if (!withinLimit) {
        PrintOverlayMap();
        FatalError(kFatalTooManyRecursions);
    }
    if (Overlay.roots.empty()) {
        QueueMessageOf(kWarnNoRoot);
        return;
    }
    AllocateOverlayGroups();
}

void RelocateOverlayGroups() {
    for (const GroupDef &g : kGroups) {
        if (!Overlay.groupCreated[g.space]) continue;
        SegmentRec *group = FindSegment(g.name, std::strlen(g.name));
        if (!group || group->ClassNumber() == kClassErroneous) continue;
        for (SegmentRec *s = Core.segments; s; s = s->next)
            if (s->ClassNumber() == kOverlaidClass[g.space]) s->base = static_cast<uint16_t>(s->base + group->base);
    }
}

void ResetCallTree() {
    Overlay = OverlayState{};
    Nodes.clear();
}
