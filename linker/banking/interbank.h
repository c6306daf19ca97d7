// Code banking: the functions that a call from another bank, from the common area or through a
// pointer reaches get a number, and with it an entry of the interbank jump table, which loads the
// target address and jumps to the switch routine of the target's bank. The table lies in the bank
// switch module's segment ?BANK?SELECT (or ?BANK?SWITCH), or, with IBANKING, in a segment of its own.
#pragma once
#include <cstdint>
#include <vector>

#include "fennic.h"

constexpr uint8_t kEntrySizeAjmp = 5; // MOV DPTR,#f ; AJMP s
constexpr uint8_t kEntrySizeLjmp = 6; // MOV DPTR,#f ; LJMP s   (IBANKING: MOV sfr,#b ; LJMP f)
constexpr uint8_t kBankConfigRecord = 0x2E;

struct InterbankState {
    uint16_t count = 0;               // N: entries 1..N
    uint8_t entrySize = 0;            // 0 until the table is sized
    uint32_t tableAddress = 0;        // offset inside the table segment, absolute after placement
    SegmentRec *table = nullptr;      // the segment that holds it
    std::vector<SymbolRec *> entries; // after placement: the public of number n at [n]
};
extern InterbankState Interbank;

// A defined public's value, else 0 (the bank switch module's settings).
uint16_t SymbolValue(const char *name);

// Numbering, offered by the call-tree analysis: a reference found in pass 1 (`symbol`: the external
// it names, none for a reference to a segment), and a call an OVERLAY item adds.
void NumberReference(const SegmentRec *referrer, SegmentRec *target, SymbolRec *symbol);
void NumberAddedCall(SegmentRec *callee);
// A function segment reached from outside the tree (a kernel task): its public at offset 0, or a
// nameless one, gets a number.
void NumberSegmentEntry(SegmentRec *s);

// Before placement: gives the table segment its final length (error 124 when the bank switch
// module does not fit).
void SizeInterbankTable();
// After placement and the public relocation: the table's address and the index by number; warning
// 17 for an interrupt function in a bank.
void IndexInterbankTable();
// The map listing's interbank call table (banking, entries and MAP).
void PrintInterbankTable();

// What pass 2 writes. The address of the table entry a numbered public's callers are redirected to
// (0 for a public without a number).
uint16_t InterbankEntryAddress(const SymbolRec *p);
// The content of the table at `Interbank.tableAddress` (segment id 0), the DPTR or the IBANKING
// form by the controls; empty without entries. An AJMP that cannot reach its switch routine is fatal
// error 258.
std::vector<uint8_t> InterbankTableBytes();
// The payload of the bank configuration record (type 0x2E); queues warning 20 when the switch
// module names fewer banks than the program uses.
std::vector<uint8_t> BankConfigPayload();

// A new run.
void ResetInterbank();
