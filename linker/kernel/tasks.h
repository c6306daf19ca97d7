// Real-time kernel tasks: pass 1 collects the task records; after pass 1 the tasks are checked and
// counted, the kernel's symbols defined and its template segments sized or copied per task; the map
// lists the task table.
#pragma once
#include <cstdint>

#include "fennic.h"

constexpr int kTaskCount = 256;

struct TaskEntry {
    bool used = false;
    uint8_t registerBank = 0;
    uint8_t priority = 0;
    uint16_t entryOffset = 0;
    SegmentRec *segment = nullptr; // the task function's code segment
    SegmentRec *context = nullptr; // its copy of the context template, or none
};

struct KernelState {
    TaskEntry tasks[kTaskCount];
    uint16_t count = 0;
    int highest = -1;
    bool banksInUse[4] = {};
    bool reentrant = false;
    uint8_t extReentrantSize = 0, extRegisterSize = 0, extStackSize = 0;
};
extern KernelState Kernel;

// Pass-1 handler of a task record; a record whose segment id names no segment of the module is
// fatal error 220 naming the module.
void Pass1TaskRecord(bool wide);
// After pass 1, when a task record was read: the kernel control is required (fatal error 234).
void SetupKernel();
// Whether the segment is the code segment of a task (a root of the call tree).
bool IsTaskSegment(const SegmentRec *s);
// The map listing's task table (with the kernel).
void PrintTaskTable();

void ResetKernel();
