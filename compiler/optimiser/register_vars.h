// Register variables (OPTIMIZE level 4 and above): the loops of the flow graph are recorded, the
// variables stepped right before a loop test gain weight, and the most used automatic scalars
// that a register can hold over their whole live range move into one. The variable's first
// STORE becomes the register variable (a REGPARM marked as such, or an entry slot after FENTRY
// when the variable may be read before it is assigned), its later reads refer to that triple,
// and the variable leaves the function's frame. From level 7 a second pass gives the remaining
// candidates another chance by their live bits (a data flow over the flow graph).
#pragma once
#include <cstdint>

#include "optimiser/global_opt.h"

// One loop of the flow graph: a block with a backward edge and the block it jumps back to.
struct LoopRec {
    LoopRec *next;
    BlockRec *head;
    BlockRec *latch;
    Triple *control; // the variable the loop steps: its leaf, or its register variable
    Triple *bound, *start;
    Triple *initStore, *initLoad, *compare, *jump;
    uint8_t movedCount;
    uint8_t enabled;
};

constexpr int kMaxRegisterCandidates = 20;
constexpr uint16_t kLoopControlWeight = 10;

void BuildLoops(BackEndFunction &fn, FlowGraph &g);
void AssignRegisterVariables(BackEndFunction &fn, FlowGraph &g);

// The registers an operation needs while it runs: those its code destroys, and the registers
// some operations take for their operands.
uint16_t RegisterNeeds(const Triple &t);
// Every left or right operand in the index range that refers to `from` refers to `to` instead,
// counting one use of `to` each time.
void RedirectUses(BackEndFunction &fn, const Triple *from, Triple *to, uint32_t first, uint32_t last);
