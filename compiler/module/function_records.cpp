/*
 * Appends function records to a linked list in creation order, using the tail pointer to avoid
 * walking it; the records live in the instruction pool.
 */
#include "module/function_records.h"

#include "base/arena.h"

FuncRec *FuncRecHead = nullptr;
FuncRec *FuncRecTail = nullptr;

FuncRec *NewFuncRec(Symbol *function) {
    FuncRec *r = ArenaNew<FuncRec>(POOL_INSTRUCTIONS);
    r->function = function;
    if (FuncRecTail)
        FuncRecTail->next = r;
    else
        FuncRecHead = r;
    FuncRecTail = r;
    return r;
}

void ResetFuncRecs() { FuncRecHead = FuncRecTail = nullptr; }
