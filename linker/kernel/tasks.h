// Real-time kernel tasks: pass 1 collects the task records (Pass1State::tasks); after pass 1 the
// tasks are checked and counted, the kernel's symbols defined and its template segments sized or
// copied per task; the map lists the task table.
#pragma once
#include <cstdint>
#include <vector>

#include "fennic.h"
#include "pass1/pass1.h"

struct KernelState {
    SegmentRec *contexts[kTaskCount] = {}; // by task number: its copy of the context template, or none
    uint16_t count = 0;
    int highest = -1;
    bool banksInUse[4] = {};
    bool reentrant = false;
    uint8_t extReentrantSize = 0, extRegisterSize = 0, extStackSize = 0;
};
extern KernelState Kernel;

// After pass 1, when a task record was read: the kernel control is required (fatal error 234).
void SetupKernel();
// Whether the segment is the code segment of a task (a root of the call tree).
bool IsTaskSegment(const SegmentRec *s);
// The map listing's task table (with the kernel).
void PrintTaskTable();
// With banking and the interbank table: every task function in a bank gets its table entry.
void NumberTaskFunctions();

// What pass 2 writes before the modules, as content records of absolute segment id 0: one element
// per used task for each of the kernel's table symbols that exists, then the interrupt descriptor
// (one byte per vector, 1 when a program module owns it). A task in a bank without an interbank
// entry is fatal error 220.
struct TaskTableWrite {
    uint16_t address;
    std::vector<uint8_t> bytes; // two-byte values high byte first
};
std::vector<TaskTableWrite> TaskTableWrites();

void ResetKernel();
