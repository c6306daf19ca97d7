/*
 * Fits the kernel's segments and symbols to the tasks that pass 1 collected in P1.tasks.
 * SetupKernel runs four steps in a fixed order: the first two fill Kernel with the re-entrancy
 * flag, the extra sizes, the task count, the highest task number and the register banks in use,
 * and the segment step computes lengths and copies from them. The last step only queues messages.
 * Once segments have their final addresses, TaskTableWrites turns the same records into bytes for
 * the kernel's tables, so it depends on both SetupKernel and placement.
 */
#include "kernel/tasks.h"

#include <cstring>
#include <string>

#include "banking/interbank.h"
#include "base/controls.h"
#include "base/listing.h"
#include "base/messages.h"
#include "pass1/pass1.h"
#include "tables/core_tables.h"
#include "tables/symbol_dictionary.h"

KernelState Kernel;

namespace {

enum KernelMessage : int {
    kErrPriority3Bank0 = 126,
    kErrTaskNeedsBank0 = 127,
    kErrIllegalPriority = 131,
    kErrTinyTaskNumber = 132,
};

constexpr uint8_t kHighestPriority = 3;
constexpr int kTinyTaskLimit = 16;
constexpr char kContextPrefix[] = "?RDO?TASKCONTEXT?";
constexpr char kFloatContextPrefix[] = "?RDO?FTASKCONTEXT?";
constexpr char kKernelPrefix[] = "?RDO?";
constexpr size_t kTemplateMinLength = 8;

bool Begins(const SegmentRec *s, const char *prefix) {
    size_t n = std::strlen(prefix);
    return s->nameLength >= n && std::memcmp(s->name, prefix, n) == 0;
}

// Reads a size that is published as a symbol's value. A missing or still external symbol counts as
// 0, and only the low byte is used: 0x0112 gives 0x12.
uint8_t LowByteOf(const char *name) {
    SymbolRec *p = FindSymbol(name, std::strlen(name));
    return p && p->state == kSymbolPublic ? static_cast<uint8_t>(p->Value()) : 0;
}

void DefineKernelSymbols() {
    SymbolRec *pbp = FindSymbol("?C_PBP", 6);
    if (pbp && pbp->state == kSymbolPublic && pbp->segment) {
        Kernel.reentrant = true;
        ClearSegmentIndexTable();
        // Segment id 1 stands for the existing segment of ?C_PBP, so the public defined next joins
        // that segment's list and is relocated along with it.
        SegmentIndexTable[1] = SegmentIndexEntry{pbp->segment, pbp->segment->PublicTail(), 0};
        DefinePublic(1, PublicDefinition{kSpaceNumber, pbp->Value(), 1}, "?RDO_PBP", 8);
        EndModuleSegments();
    } else {
        // The name is known but is not a public in a segment: the run still counts as re-entrant,
        // with ?RDO_PBP set to 0.
        Kernel.reentrant = pbp != nullptr;
        DefineAbsolutePublic("?RDO_PBP", 0);
    }
    Kernel.extReentrantSize = LowByteOf("?RDO_EXTRENTSIZE");
    Kernel.extRegisterSize = LowByteOf("?RDO_EXTREGSIZE");
    Kernel.extStackSize = LowByteOf("?RDO_EXTSTKSIZE");
}

void CountTasks() {
    for (int t = 0; t < kTaskCount; ++t) {
        const TaskRecord &e = P1.tasks[t];
        if (!e.used) continue;
        // Count and highest number differ when task numbers have gaps: tasks 0, 2 and 5 give a
        // count of 3 and a highest number of 5.
        ++Kernel.count;
        Kernel.highest = t;
        Kernel.banksInUse[e.registerBank & 3] = true;
    }
    DefineAbsolutePublic("?RDO_CNTTASK", Kernel.count);
    DefineAbsolutePublic("?RDO_MAXTASKN", static_cast<uint16_t>(Kernel.highest < 0 ? 0 : Kernel.highest));
    DefineAbsolutePublic("?RDO_REENTRANT", Kernel.reentrant ? 1 : 0);
}

// Makes one numbered copy of a template: the rule letter at the end gives way to the number, and
// the public at its start has '_' for the second '?'. Number 2 of "?RDO?FTASKDATA?U" is the
// segment "?RDO?FTASKDATA?2" with the public "?RDO_FTASKDATA?2".
SegmentRec *CopyKernelSegment(const SegmentRec *templ, int number) {
    std::string name(templ->name, templ->nameLength - 1u);
    name += std::to_string(number);
    SegmentDefinition def{};
    def.type = templ->type;
    def.relocation = templ->relocation;
    def.length = templ->length;
    ClearSegmentIndexTable();
    SegmentRec *copy = DefineSegment(1, def, name.data(), name.size());
    std::string publicName = name;
    publicName[4] = '_';
    DefinePublic(1, PublicDefinition{kSpaceNumber, 0, 1}, publicName.data(), publicName.size());
    EndModuleSegments();
    return copy;
}

// A length field of 0 reads as 65536 unless the type says empty, so the mark has to be set or
// cleared together with the length.
void SetLength(SegmentRec *s, uint32_t length) {
    s->length = static_cast<uint16_t>(length);
    s->type = length == 0 ? (s->type | kTypeEmpty) : (s->type & ~kTypeEmpty);
}

void RemoveSegment(SegmentRec **link, SegmentRec *previous) {
    SegmentRec *s = *link;
    UnindexSegment(s);
    *link = s->next;
    // Otherwise the next segment appended would hang behind a record that is no longer in the
    // list.
    if (Core.lastSegment == s) Core.lastSegment = previous;
}

// A template name's rule letter: "?RDO?...?X"; 0 for a kernel segment without one.
char TemplateLetter(const SegmentRec *s) {
    if (s->nameLength < kTemplateMinLength || !Begins(s, kKernelPrefix) || s->name[s->nameLength - 2] != '?') return 0;
    return s->name[s->nameLength - 1];
}

// Sizes or copies each kernel segment in one walk over the list. The walk must stop at the segment
// that was last at the start: a copy whose name ends in "?1" would look like a template with the
// unknown letter '1'.
void AdjustKernelSegments() {
    SegmentRec *previous = nullptr;
    SegmentRec *last = Core.lastSegment; // copies are appended behind it and not walked again
    for (SegmentRec **link = &Core.segments; *link;) {
        SegmentRec *s = *link;
        bool defined = !s->IsPlaceholder();
        if (defined && Begins(s, kContextPrefix)) {
            // Set before the rule letter is applied, so that a multiplied or copied context starts
            // from this size. Sizes of 8 for registers, 4 for the stack and 6 for re-entrancy give
            // 18, or 12 without re-entrancy.
            SetLength(s,
                      Kernel.extRegisterSize + Kernel.extStackSize + (Kernel.reentrant ? Kernel.extReentrantSize : 0));
        } else if (defined && Begins(s, kFloatContextPrefix)) {
            if (!Kernel.reentrant) {
                // After a removal *link already holds the next segment, so the walk goes on
                // without advancing; behind the old last segment there are only copies.
                bool wasLast = s == last;
                RemoveSegment(link, previous);
                if (wasLast) break;
                continue;
            }
            SetLength(s, Kernel.extReentrantSize);
        }
        char letter = TemplateLetter(s);
        if (letter == 'L') {
            // 'L' makes one element per used task, 'S' one per number up to the highest: tasks 0,
            // 2 and 5 need 3 and 6 elements.
            SetLength(s, uint32_t(Kernel.count) * s->Length());
        } else if (letter == 'S') {
            SetLength(s, uint32_t(Kernel.highest + 1) * s->Length());
        } else if (letter == 'N') {
            // 'N' makes a copy for each task in register bank 0, while 'U' makes one for each of
            // the banks 1 to 3 in use. Context copies are remembered for the task table.
            for (int t = 0; t < kTaskCount; ++t)
                if (P1.tasks[t].used && P1.tasks[t].registerBank == 0) {
                    SegmentRec *copy = CopyKernelSegment(s, t);
                    if (Begins(s, kContextPrefix)) Kernel.contexts[t] = copy;
                }
        } else if (letter == 'U') {
            for (int b = 1; b <= 3; ++b)
                if (Kernel.banksInUse[b]) CopyKernelSegment(s, b);
        } else if (letter != 0 && !Begins(s, kContextPrefix) && !Begins(s, kFloatContextPrefix)) {
            // A template whose rule letter is none of L, S, N, U cannot be sized: stop here
            // rather than place it with the size of one element.
            MsgContext.currentName = std::string(s->name, s->nameLength) + " IN " +
                                     (s->definer ? std::string(s->definer->name) : std::string("?"));
            FatalError(kFatalInvalidModule);
        }
        // The copies replace the template, which must not be placed itself.
        if (letter == 'N' || letter == 'U') {
            bool wasLast = s == last;
            RemoveSegment(link, previous);
            if (wasLast) break;
            continue;
        }
        if (s == last) break;
        previous = s;
        link = &s->next;
    }
    // Banks without a copy still get their public name, as absolute 0, so that references to it
    // resolve.
    for (const char *stem : {"?RDO?FTASKCONTEXT?", "?RDO?FTASKDATA?"})
        for (char digit : {'1', '2', '3'}) {
            std::string segment = std::string(stem) + digit;
            if (FindSegment(segment.data(), segment.size())) continue;
            segment[4] = '_';
            DefineAbsolutePublic(segment.c_str(), 0);
        }
}

// One task can draw several messages: under the tiny kernel, priority 1 with bank 1 gives 131 and
// 127. Otherwise priority 3 needs a bank other than 0, and lower priorities need bank 0.
void CheckTasks() {
    for (int n = 0; n < kTaskCount; ++n) {
        const TaskRecord &e = P1.tasks[n];
        if (!e.used) continue;
        const char *name = e.segment->name;
        if (Ctl.rondoTiny) {
            if (e.priority != 0) QueueMessageOf(kErrIllegalPriority, name, n);
            if (n >= kTinyTaskLimit) QueueMessageOf(kErrTinyTaskNumber, name, n);
        } else {
            if (e.priority == kHighestPriority && e.registerBank == 0) QueueMessageOf(kErrPriority3Bank0, name, n);
            if (e.priority > kHighestPriority) QueueMessageOf(kErrIllegalPriority, name, n);
        }
        if (e.priority < kHighestPriority && e.registerBank != 0) QueueMessageOf(kErrTaskNeedsBank0, name, n);
    }
}

} // namespace

void SetupKernel() {
    if (!Ctl.rondo && !Ctl.rondoTiny) FatalError(kFatalUseRondo);
    DefineKernelSymbols();
    CountTasks();
    AdjustKernelSegments();
    CheckTasks();
}

bool IsTaskSegment(const SegmentRec *s) {
    if (!P1.taskFlag) return false;
    for (const TaskRecord &e : P1.tasks)
        if (e.used && e.segment == s) return true;
    return false;
}

void PrintTaskTable() {
    if (!P1.taskFlag) return;
    ListPrint("TASK TABLE OF MODULE:  %s (%s)\n\n", Ctl.outputName.c_str(), Ctl.outputModuleName.c_str());
    ListOut("TASKID   PRIORITY   REG-BANK   SEGMENT NAME\n-------------------------------------------\n");
    for (int t = 0; t < kTaskCount; ++t) {
        const TaskRecord &e = P1.tasks[t];
        if (e.used) ListPrint("%-4d     %-4d       %-4d       %s\n", t, e.priority, e.registerBank, e.segment->name);
    }
    ListOut("\n\n\n");
}

// Tasks in the common area are entered directly. A banked task needs an interbank number here,
// because BankedTaskEntry later looks for one.
void NumberTaskFunctions() {
    if (!Ctl.jumpTable) return;
    for (TaskRecord &e : P1.tasks)
        if (e.used && e.segment->bank != 0) NumberSegmentEntry(e.segment);
}

namespace {

enum TableValue { kValueEntry, kValueBank, kValuePriority, kValueNumber, kValueContext };
struct TableSymbol {
    const char *name;
    uint8_t size;
    TableValue value;
};
constexpr TableSymbol kTableSymbols[] = {
    {"?RDO_TASKENTRY", 2, kValueEntry},   {"?RDO_REGBANK", 1, kValueBank},        {"?RDO_PRIORITY", 1, kValuePriority},
    {"?RDO_TASKNUMBER", 1, kValueNumber}, {"?RDO_TASKCONTEXT", 2, kValueContext},
};
constexpr int kVectorFlags = 32;

// Publics hold final addresses by now, so the task's entry is the numbered public whose value
// equals the segment's base.
uint16_t BankedTaskEntry(const SegmentRec *s) {
    for (const SymbolRec *p = s->publics; p; p = p->next)
        if (p->Value() == s->base && p->interbankNumber != 0) return InterbankEntryAddress(p);
    MsgContext.currentName.assign(s->name, s->nameLength);
    FatalError(kFatalInvalidModule);
}

uint16_t ElementValue(TableValue v, int t) {
    const TaskRecord &e = P1.tasks[t];
    switch (v) {
    case kValueEntry: return e.segment->bank != 0 ? BankedTaskEntry(e.segment) : e.segment->base;
    case kValueBank: return e.registerBank;
    case kValuePriority: return e.priority;
    case kValueNumber: return static_cast<uint16_t>(t);
    case kValueContext: return Kernel.contexts[t] ? Kernel.contexts[t]->base : 0;
    }
    FatalError(kFatalInternal);
}

} // namespace

std::vector<TaskTableWrite> TaskTableWrites() {
    std::vector<TaskTableWrite> writes;
    for (const TableSymbol &ts : kTableSymbols) {
        SymbolRec *sym = FindSymbol(ts.name, std::strlen(ts.name));
        if (!sym || sym->state != kSymbolPublic) continue;
        const SegmentRec *seg = sym->segment;
        // The last letter of the table's segment tells how it was sized, and so how it is indexed.
        // With tasks 0, 2 and 5, an 'S' table of 12 bytes has a stride of 2 and puts task 5 at
        // offset 10; an 'L' table of 6 bytes has the same stride and puts it at offset 4.
        bool byNumber = seg && seg->nameLength > 0 && seg->name[seg->nameLength - 1] == 'S';
        uint32_t stride = 0;
        if (seg) stride = byNumber ? seg->Length() / uint32_t(Kernel.highest + 1) : seg->Length() / Kernel.count;
        uint32_t k = 0;
        for (int t = 0; t < kTaskCount; ++t) {
            if (!P1.tasks[t].used) continue;
            uint16_t value = ElementValue(ts.value, t);
            uint32_t index = byNumber ? uint32_t(t) : k;
            TaskTableWrite w{static_cast<uint16_t>(sym->Value() + stride * index), {}};
            // Words are stored high byte first: 0x1234 is written as 12, 34.
            if (ts.size == 2) w.bytes.push_back(static_cast<uint8_t>(value >> 8));
            w.bytes.push_back(static_cast<uint8_t>(value));
            writes.push_back(w);
            ++k;
        }
    }
    if (SegmentRec *d = FindSegment("?RDO?ISRDESCR", 13); d && d->length != 0)
        for (uint32_t i = 0; i < d->length; ++i) {
            // The range test comes before the shift, so entries from 32 on are written as 0.
            bool owned = i < kVectorFlags && (P1.vectorFlags >> i & 1);
            writes.push_back({static_cast<uint16_t>(d->base + i), {uint8_t(owned ? 1 : 0)}});
        }
    return writes;
}

void ResetKernel() { Kernel = KernelState{}; }
