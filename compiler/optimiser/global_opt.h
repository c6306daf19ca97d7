// The global optimiser of one function: the flow graph of basic blocks, value numbering, the
// missing-return check, the sweep of unused operations and the register assignment rounds
// before and after the stages of its OPTIMIZE level.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "optimiser/back_end.h"

// Memory of the optimiser for one function: zeroed 4096-byte blocks, freed together. A request
// that cannot be served clears the memory flag and returns nothing; every stage checks it.
class OptArena {
  public:
    ~OptArena() { FreeAll(); }
    void *Alloc(size_t size);
    void FreeAll();
    bool ok = true;

  private:
    struct Block;
    Block *first_ = nullptr;
    Block *tail_ = nullptr;
};

struct BlockRec;
struct EdgeRec {
    EdgeRec *next;
    BlockRec *block;
    uint16_t value;
};

constexpr int kBlockHeld = 8;

// A basic block, chained in triple order.
struct BlockRec {
    BlockRec *next;
    EdgeRec *successors;
    EdgeRec *predecessors;
    BlockRec *loopHead; // the block an ending backward edge jumps to
    Triple *first;
    Triple *last;
    Triple *endJump; // final jump, SWITCH or FEXIT (for a backward edge: the jump or CASE)
    uint16_t predecessorCount;
    uint16_t successorCount;
    uint16_t lowValue, highValue; // value numbers of its numbered operations
    uint16_t number;
    uint16_t heldCount;
    uint16_t held[kBlockHeld];
    uint16_t usedRegisters;
    uint16_t entryCount;
    uint16_t *entryOps;
    uint32_t flags; // bits 0 and 1: reached marks of the return check
    uint8_t hasBackEdge;
    uint8_t endsWith; // operator that ends the block, or the one before a label
    uint8_t isLoopHead;
    uint8_t noLoopTransform;
};

struct LoopRec;

// The flow graph of one function.
struct FlowGraph {
    OptArena arena;
    BlockRec *first = nullptr;
    BlockRec *last = nullptr;
    uint16_t blockCount = 0;
    std::vector<BlockRec *> byNumber; // filled by LinkBlocks
    LoopRec *loops = nullptr;         // level 4 and above: the loops, in block order
};

void OptimizeFunction(BackEndFunction &fn);

// The stages, also for tests.
bool BuildBlocks(BackEndFunction &fn, FlowGraph &g);
bool LinkBlocks(BackEndFunction &fn, FlowGraph &g);
BlockRec *FindBlock(const FlowGraph &g, uint16_t number);
void CheckMissingReturn(BackEndFunction &fn, FlowGraph &g);
// Value numbers from 1 upwards over the index range (stopping at FEXIT); false when the
// optimiser's memory ran out.
bool NumberValues(BackEndFunction &fn, OptArena &arena, uint32_t first, uint32_t last);
void MarkLiveOperations(BackEndFunction &fn, uint32_t first, uint32_t last, bool full);
// A new operation made from `model` at index `at`; the operations from there on move up by one,
// and the indices that name them follow (the range ends of the register variables, the blocks'
// held values). Null when the function has no room left.
Triple *InsertOperation(BackEndFunction &fn, FlowGraph &g, uint32_t at, const Triple &model);
bool RemoveRedundantValues(BackEndFunction &fn);

// The operation walkers of the optimiser: the index of the first operation from `index` that is
// FEXIT or is neither removed nor a LINE (also passing BLOCK for NextCodeOperation), or the
// operation count when there is none.
uint32_t NextLiveTriple(const BackEndFunction &fn, uint32_t index);
uint32_t NextCodeOperation(const BackEndFunction &fn, uint32_t index);
// The walker back: the nearest operation before `index` that is FENTRY or is neither removed nor a
// LINE; null when there is none.
Triple *PrevLiveTriple(const BackEndFunction &fn, uint32_t index);
