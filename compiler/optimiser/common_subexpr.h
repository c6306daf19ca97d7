// Common subexpressions and copy propagation inside a basic block (OPTIMIZE level 5 and
// above): a repeated computation whose operands did not change in between uses the first
// result, when a register can hold that result over the whole stretch; a read of a variable
// just stored in the block uses the stored value (a constant directly).
#pragma once
#include <cstdint>
#include <vector>

#include "optimiser/global_opt.h"

constexpr int kMaxCseCandidates = 64;
constexpr int kMaxLeafOperands = 20;

void LocalCommonSubexpressions(BackEndFunction &fn, FlowGraph &g);
// Values that every predecessor of a block hands on (the same computation in its held list) are
// reused in the block, unless it is a loop head; so are values that the two arms of an if/else
// compute apart (the same value number and operator), which VALUEs join at the block's label as
// a conditional's arms are joined.
void BlockValueForwarding(BackEndFunction &fn, FlowGraph &g);

// Operations in the expression tree (a leaf counts one).
uint32_t TreeSize(const Triple &t);
// The leaves (not constants) and the reads of the tree, at most kMaxLeafOperands; false when
// there were more.
bool CollectLeafOperands(const Triple &t, std::vector<const Triple *> &list);
// Whether E's value may change between the two operation indices.
bool IsValueKilled(const BackEndFunction &fn, const Triple &e, uint32_t from, uint32_t to);
