/*
 * Numbers record addresses and finds them again by number. The vector leads from handle to record
 * and the map from record to handle, so both must grow and be emptied together.
 */
#include "triples/work_refs.h"

#include <unordered_map>
#include <vector>

namespace {
std::vector<const void *> Records;
std::unordered_map<const void *, uint32_t> Handles;
} // namespace

uint32_t RefHandle(const void *record) {
    if (!record) return 0;
    auto [it, added] = Handles.try_emplace(record, 0u);
    if (added) {
        Records.push_back(record);
        // Taken after the push: the first record gets 1 and sits at Records[0], leaving 0 for
        // none.
        it->second = static_cast<uint32_t>(Records.size());
    }
    return it->second;
}

const void *RefRecord(uint32_t handle) {
    if (handle == 0 || handle > Records.size()) return nullptr;
    return Records[handle - 1];
}

void ResetRefHandles() {
    Records.clear();
    Handles.clear();
}
