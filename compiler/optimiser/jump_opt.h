// Jump optimisation of one function's operation triples: jumps and CASEs bound to their final
// target label, unreachable code removed, a conditional jump over a GOTO inverted, jumps to the
// next label and unused labels removed, and operations whose value nobody uses swept away.
#pragma once
#include <cstdint>

#include "optimiser/back_end.h"

void OptimizeJumps(BackEndFunction &fn);

// The stages of OptimizeJumps and the walkers they share with the optimiser.
void ResolveJumpTargets(BackEndFunction &fn);
void SimplifyJumps(BackEndFunction &fn);
void SweepUnusedTriples(BackEndFunction &fn);
void InvertJumpOverGoto(BackEndFunction &fn, Triple &jump);
// Points a jump at a label: its label number, which the code generator jumps to, follows (so a
// later binding finds the same label too).
void SetJumpTarget(Triple &jump, Triple *label);
// The first operation at or after the index that is not removed and not LINE or BLOCK.
Triple *NextCodeTriple(const BackEndFunction &fn, uint32_t index);
void ClearAllUseCounts(BackEndFunction &fn);
