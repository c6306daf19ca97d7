// Stages of the global optimiser that only OPTIMIZE levels 4 and above run: register variables
// and loop records, common subexpressions and copy propagation, loop transformations. They come
// with the optimiser's next step; until then each is a named call that changes nothing, and
// levels above 3 optimise like level 3.
#pragma once

#include "optimiser/global_opt.h"

void BuildLoops(BackEndFunction &fn, FlowGraph &g);
void AssignRegisterVariables(BackEndFunction &fn, FlowGraph &g);
void LocalCommonSubexpressions(BackEndFunction &fn, FlowGraph &g);
void BlockValueForwarding(BackEndFunction &fn, FlowGraph &g);
void TransformCountingLoops(BackEndFunction &fn, FlowGraph &g);
void InvertLoopTests(BackEndFunction &fn, FlowGraph &g);
