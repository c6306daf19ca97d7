// Browse references of the names a statement uses (BROWSE control): reads, writes, updates,
// addresses taken, calls, and the definitions and uses of labels.
#pragma once
#include <cstdint>

#include "base/records.h"

enum BrowseUseKind : uint32_t { BU_READ = 1, BU_ASSIGNED = 2, BU_UPDATED = 3, BU_ADDRESS = 4 };

// Records every symbol of an expression tree with its use kind; calls give caller-to-callee records.
void RecordExprUses(const ExprNode *expression, uint32_t useKind);
