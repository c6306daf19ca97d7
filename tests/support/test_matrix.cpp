/*
 * Chooses the cells a matrix row runs from two environment variables, read anew on each call.
 */
#include "test_matrix.h"

#include <cstdlib>
#include <cstring>

namespace testsupport {

bool FullMatrix() {
    const char *full = std::getenv("TOOLCHAIN_TEST_FULL");
    return full && std::strcmp(full, "1") == 0;
}

std::vector<size_t> SampledCells(size_t row, size_t count) {
    std::vector<size_t> cells;
    if (FullMatrix()) {
        for (size_t i = 0; i < count; ++i) cells.push_back(i);
        return cells;
    }
    const char *rotation = std::getenv("TOOLCHAIN_TEST_ROTATION");
    const size_t turn = rotation ? std::strtoul(rotation, nullptr, 10) : 0;
    // Row 4 with turn 3 and count 5 takes cell 2; the check avoids a modulo by zero.
    if (count > 0) cells.push_back((row + turn) % count);
    return cells;
}

} // namespace testsupport
