// The module's real-time kernel tasks and system vectors, which the parser's function declarators
// enter (_task_, _syscall_) and the object output writes.
#pragma once
#include <cstdint>

#include "base/records.h"

struct TaskRec {
    TaskRec *next;
    Symbol *function;
    uint16_t taskId;
    uint16_t priority;
    uint16_t registerBank;
};

struct SysVectorEntry {
    Symbol *function;
    bool used;
};

extern TaskRec *TaskList;
extern SysVectorEntry SysVectors[256];

// The task definition of a real-time kernel task function; null for any other function.
const TaskRec *TaskOf(const Symbol *fn);
