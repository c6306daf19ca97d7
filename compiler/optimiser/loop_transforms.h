// Loop transformations on the loop records: at OPTIMIZE level 4 and above a one-block loop that
// stores one constant into consecutive array elements becomes one block-fill intrinsic; at level 6 and above the exit test of a
// counting loop whose first test is known to pass moves from the top to the bottom of the loop,
// and with a step of one its ordered test becomes an inequality test.
#pragma once

#include "optimiser/global_opt.h"

void TransformCountingLoops(BackEndFunction &fn, FlowGraph &g);
void InvertLoopTests(BackEndFunction &fn, FlowGraph &g);
