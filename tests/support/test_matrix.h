// The large matrices of the end-to-end tests (every program in every model at several OPTIMIZE
// levels, the operator corpus in every model and level, every program in every extended mode):
// scripts/test-full.sh runs every cell (TOOLCHAIN_TEST_FULL=1), CI a sample that still runs every
// row (every program, every fixture), with the other axes rotating from row to row and from one day
// to the next (TOOLCHAIN_TEST_ROTATION, set by CMake from the day of the year). A row sampled over
// two axes takes one cell of their product, the faster axis as the cell modulo its size.
#pragma once
#include <cstddef>
#include <vector>

namespace testsupport {

// True when the whole matrix is to run.
bool FullMatrix();

// The cells of an axis of `count` cells that row `row` (a program's index times the models,
// plus the model's index, say) runs: every cell with the full matrix, else the one at
// (row + rotation) mod count.
std::vector<size_t> SampledCells(size_t row, size_t count);

} // namespace testsupport
