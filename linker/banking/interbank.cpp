/*
 * Builds the table of small code stubs through which functions in another code bank are called.
 * All steps share Interbank and depend on their order: references first hand out entry numbers,
 * the count then sizes the table segment, and once segments have their bases the table is indexed;
 * only after that can entry addresses, the listing and the bytes be produced. With IBANKING a stub
 * sets the bank register itself and jumps to the function; otherwise it loads DPTR with the
 * function's address and jumps to the switch routine of its bank.
 */
#include "banking/interbank.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/controls.h"
#include "base/listing.h"
#include "base/messages.h"
#include "base/run_info.h"
#include "tables/core_tables.h"

InterbankState Interbank;

namespace {

enum BankMessage : int {
    kWarnInterruptInBank = 17,
    kWarnTooFewBanks = 20,
    kWarnAddedCallWithoutPublic = 45,
    kErrBankSwitchModule = 124,
};

constexpr uint8_t kModeSwitchSegment = 4; // ?B_MODE whose table lies in ?BANK?SWITCH
constexpr uint8_t kModeIbanking = 8;      // ?B_MODE written for IBANKING
constexpr uint32_t kAjmpTableLimit = 0x7FF;
constexpr uint32_t kBlockShift = 11; // a 2 KB block
constexpr uint8_t kOpMovDptr = 0x90;
constexpr uint8_t kOpLjmp = 0x02;
constexpr uint8_t kOpAjmp = 0x01; // with address bits 8-10 in bits 5-7
constexpr uint8_t kOpMovDirect = 0x75;
// Index 0 means not banked, so bank k is kept at index k + 1 and there is one bank fewer than
// indexes.
constexpr int kBanks = kBankIndexCount - 1;
constexpr int kSmallBankCount = 16;
constexpr size_t kConfigHeaderSize = 24;

bool IsBanked(const SegmentRec *s) { return s->bank != 0; }
bool IsFunction(const SegmentRec *s) { return s->flags & kSegFunction; }

// A symbol keeps its first number, so all references to it share one entry. Numbers start at 1
// because 0 means no entry.
void Number(SymbolRec *p) {
    if (p->interbankNumber == 0) p->interbankNumber = ++Interbank.count;
}

SymbolRec *FirstPublicAtZero(SegmentRec *s) {
    for (SymbolRec *p = s->publics; p; p = p->next)
        if (p->Value() == 0 && p->type != kSymbolTypeIgnored) return p;
    return nullptr;
}

// A public without a name at offset 0 of the segment, at the head of its list.
SymbolRec *NamelessEntry(SegmentRec *s) {
    SymbolRec templ{};
    templ.state = kSymbolPublic;
    templ.type = kSpaceCode;
    templ.segment = s;
    templ.registerMask = kRegisterMaskUndetermined;
    auto *p = static_cast<SymbolRec *>(NewRecord(offsetof(SymbolRec, name), &templ, "", 0));
    p->next = s->publics;
    s->publics = p;
    return p;
}

SymbolRec *EntryPublic(SegmentRec *s) {
    SymbolRec *p = FirstPublicAtZero(s);
    return p ? p : NamelessEntry(s);
}

uint16_t BankPublic(const char *stem, int bank) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%d", stem, bank);
    return SymbolValue(name);
}

// Low byte first: 0x1234 becomes 34 12. The addresses inside the stubs go the other way, high byte
// first, as the 8051 instructions need them.
void PutWord(std::vector<uint8_t> &out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

} // namespace

// A symbol that is missing or not public gives 0, which callers cannot tell from a real value of
// 0.
uint16_t SymbolValue(const char *name) {
    SymbolRec *p = FindSymbol(name, std::strlen(name));
    return p && p->state == kSymbolPublic && p->type != kSymbolTypeIgnored ? p->Value() : 0;
}

// A function calling into its own bank needs no entry, and a reference from a segment that is no
// function counts only with Ctl.indirectCalls. A null referrer skips both tests. Without a symbol
// the entry belongs to the start of the target segment.
void NumberReference(const SegmentRec *referrer, SegmentRec *target, SymbolRec *symbol) {
    if (!Ctl.jumpTable || !IsBanked(target)) return;
    if (referrer && IsFunction(referrer) && referrer->bank == target->bank) return;
    if (referrer && !IsFunction(referrer) && !Ctl.indirectCalls) return;
    if (!IsFunction(target)) return;
    Number(symbol ? symbol : EntryPublic(target));
}

void NumberAddedCall(SegmentRec *callee) {
    if (!Ctl.jumpTable || !IsBanked(callee)) return;
    if (!callee->publics) {
        QueueMessageOf(kWarnAddedCallWithoutPublic, callee->name);
        return;
    }
    // Unlike EntryPublic, this makes no nameless public: a callee with publics but none at offset
    // 0 gets no entry.
    if (SymbolRec *p = FirstPublicAtZero(callee)) Number(p);
}

void NumberSegmentEntry(SegmentRec *s) { Number(EntryPublic(s)); }

void SizeInterbankTable() {
    if (!Ctl.jumpTable) return;
    const uint16_t n = Interbank.count;
    if (Ctl.ibanking) {
        static const char kSelect[] = "?BANK?SELECT";
        if (FindSegment(kSelect, std::strlen(kSelect))) return QueueMessageOf(kErrBankSwitchModule);
        // Set even when there are no entries, because BankConfigPayload writes it. MOV direct and
        // LJMP take 3 + 3 bytes, as many as MOV DPTR and LJMP, so both kinds share this size.
        Interbank.entrySize = kEntrySizeLjmp;
        if (n == 0) return;
        SegmentDefinition def{};
        def.type = kSpaceCode;
        def.relocation = kRelocUnit;
        def.length = static_cast<uint16_t>(n * kEntrySizeLjmp);
        Interbank.table = DefineSegment(1, def, kSelect, std::strlen(kSelect));
        ClearSegmentIndexTable();
        return;
    }
    bool switchSegment = SymbolValue("?B_MODE") == kModeSwitchSegment && !Ctl.noAjmp;
    const char *name = switchSegment ? "?BANK?SWITCH" : "?BANK?SELECT";
    SegmentRec *s = FindSegment(name, std::strlen(name));
    if (!s || s->type != kSpaceCode) return QueueMessageOf(kErrBankSwitchModule);
    Interbank.table = s;
    // Only an offset for now: the table goes behind the code already in the segment, and
    // IndexInterbankTable adds the base.
    Interbank.tableAddress = s->Length();
    // A short entry takes 5 bytes. With 0x200 bytes of code, 100 entries give 500 + 512 = 1012 and
    // fit; 400 give 2512, above 2047, and get the long form.
    if (!Ctl.noAjmp && n * kEntrySizeAjmp + s->Length() <= kAjmpTableLimit && s->ClassNumber() == kClassCode) {
        Interbank.entrySize = kEntrySizeAjmp;
        s->relocation = kRelocInblock; // every entry's AJMP reaches the switch routines
        // The extra byte is the zero that InterbankTableBytes puts at the end; with it the largest
        // segment allowed fills exactly one 2 KB block.
        if (n != 0) s->length = static_cast<uint16_t>(s->Length() + n * kEntrySizeAjmp + 1);
    } else {
        Interbank.entrySize = kEntrySizeLjmp;
        s->length = static_cast<uint16_t>(s->Length() + n * kEntrySizeLjmp);
    }
}

void IndexInterbankTable() {
    if (Interbank.count == 0 || !Interbank.table) return;
    // Turns the offset into an address, so this must run once only, after the segment has its
    // base.
    Interbank.tableAddress += Interbank.table->base;
    Interbank.entries.assign(Interbank.count + 1u, nullptr);
    for (SegmentRec *s = Core.segments; s; s = s->next) {
        for (SymbolRec *p = s->publics; p; p = p->next) {
            if (p->interbankNumber != 0 && p->interbankNumber <= Interbank.count)
                Interbank.entries[p->interbankNumber] = p;
            if (!Ctl.ibanking && IsFunction(s) && (s->type & kTypeRoot) && !(s->type & kTypeCutByOverlay) &&
                IsBanked(s))
                QueueMessageOf(kWarnInterruptInBank, p->nameLength ? p->name : s->name, s->bank);
        }
    }
}

uint16_t InterbankEntryAddress(const SymbolRec *p) {
    if (p->interbankNumber == 0) return 0;
    // With the table at 0x100 and 5-byte entries, number 3 lies at 0x100 + 2 * 5 = 0x10A.
    return static_cast<uint16_t>(Interbank.tableAddress + (p->interbankNumber - 1u) * Interbank.entrySize);
}

void PrintInterbankTable() {
    if (!Ctl.banking || Interbank.entries.empty() || !Ctl.map) return;
    ListPrint("\n\n\nINTERBANK CALL TABLE OF MODULE:  %s (%s)\n\nADDRESS    FUNCTION NAME\n------------------------",
              Ctl.outputName.c_str(), Ctl.outputModuleName.c_str());
    for (uint16_t n = 1; n <= Interbank.count; ++n) {
        const SymbolRec *p = Interbank.entries[n];
        if (!p) continue;
        ListPrint("\n %04XH     ", InterbankEntryAddress(p));
        if (p->nameLength == 0)
            ListPrint("SEGMENT (%s)", p->segment->name);
        else
            ListPrint("%s%s", p->name, std::strcmp(p->name, "?C_START") == 0 ? " (= MAIN)" : "");
    }
    ListOut("\n");
}

std::vector<uint8_t> InterbankTableBytes() {
    std::vector<uint8_t> out;
    if (Interbank.entries.empty()) return out;
    for (uint16_t n = 1; n <= Interbank.count; ++n) {
        const SymbolRec *p = Interbank.entries[n];
        // A number without a public still writes a full entry, with address 0, so that the entries
        // after it stay where InterbankEntryAddress puts them.
        uint16_t f = p ? p->Value() : 0;
        int bank = p && p->segment && IsBanked(p->segment) ? p->segment->bank - 1 : -1;
        if (Ctl.ibanking) {
            uint8_t b = static_cast<uint8_t>(bank < 0 ? 0 : bank);
            out.insert(out.end(), {kOpMovDirect, Ctl.bankRegister, b, kOpLjmp, uint8_t(f >> 8), uint8_t(f)});
            continue;
        }
        uint16_t s = p && bank >= 0 ? BankPublic("?B_BANK", bank) : 0;
        out.insert(out.end(), {kOpMovDptr, uint8_t(f >> 8), uint8_t(f)});
        if (Interbank.entrySize == kEntrySizeLjmp) {
            out.insert(out.end(), {kOpLjmp, uint8_t(s >> 8), uint8_t(s)});
            continue;
        }
        // AJMP replaces only the low 11 address bits, so the switch routine must share the table's
        // 2 KB block: 0x0F00 is in block 1 and a table at 0x1000 in block 2, which ends the link.
        if ((s >> kBlockShift) != (Interbank.tableAddress >> kBlockShift)) {
            MsgContext.bankTableStart = s;
            MsgContext.bankTableJumps = static_cast<uint16_t>(Interbank.tableAddress);
            FatalError(kFatalBankTableAjmp);
        }
        // For a routine at 0x0345 bits 8-10 are 3, which gives 0x61, followed by 0x45.
        out.insert(out.end(), {uint8_t(((s >> 8) & 7) << 5 | kOpAjmp), uint8_t(s)});
    }
    if (Interbank.entrySize == kEntrySizeAjmp && !Ctl.ibanking) out.push_back(0);
    return out;
}

std::vector<uint8_t> BankConfigPayload() {
    std::vector<uint8_t> out;
    uint8_t banks = static_cast<uint8_t>(SymbolValue("?B_NBANKS"));
    out.push_back(Ctl.ibanking ? kModeIbanking : static_cast<uint8_t>(SymbolValue("?B_MODE")));
    out.push_back(banks);
    out.push_back(static_cast<uint8_t>(SymbolValue("?B_MASK")));
    out.push_back(static_cast<uint8_t>(SymbolValue("?B_CURRENTBANK")));
    PutWord(out, SymbolValue("?B_XDATAPORT"));
    PutWord(out, Ctl.bankAreaLow);
    PutWord(out, Ctl.bankAreaHigh);
    PutWord(out, static_cast<uint16_t>(Interbank.tableAddress));
    PutWord(out, Interbank.count);
    out.push_back(Interbank.entrySize);
    out.push_back(static_cast<uint8_t>(SymbolValue("?B_FACTOR")));
    // The fields above take 16 bytes; zeros fill the header up to 24, where the bank records of 6
    // bytes each begin.
    out.resize(kConfigHeaderSize, 0);
    int written = banks < kSmallBankCount ? kSmallBankCount : kBanks;
    int highest = -1;
    // Runs over all banks, even those not written, so that highest is right for the warning: 4
    // banks declared and bank 5 in use reports 4 and 6.
    for (int k = 0; k < kBanks; ++k) {
        bool used = BankFlags[k + 1] != 0;
        if (used) highest = k;
        if (k >= written) continue;
        out.push_back(used ? 1 : 0);
        out.push_back(static_cast<uint8_t>(BankPublic("?B_SWITCH", k)));
        PutWord(out, BankPublic("?B_BANK", k));
        PutWord(out, Ctl.bankStartGiven[k + 1] ? Ctl.bankStart[k + 1] : Ctl.bankAreaLow);
    }
    if (Ctl.jumpTable && !Ctl.ibanking && banks <= highest) {
        QueueMessage(kWarnTooFewBanks, MessageNumber(banks), MessageNumber(static_cast<uint32_t>(highest + 1)));
    }
    return out;
}

void ResetInterbank() { Interbank = InterbankState{}; }
