#include "optimiser/later_stages.h"

void BuildLoops(BackEndFunction &, FlowGraph &) {}
void AssignRegisterVariables(BackEndFunction &, FlowGraph &) {}
void LocalCommonSubexpressions(BackEndFunction &, FlowGraph &) {}
void BlockValueForwarding(BackEndFunction &, FlowGraph &) {}
void TransformCountingLoops(BackEndFunction &, FlowGraph &) {}
void InvertLoopTests(BackEndFunction &, FlowGraph &) {}
