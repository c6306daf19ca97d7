/*
 * Numbers records in order of first request; the vector and the map mirror each other and must
 * grow and be cleared together.
 */
#include "base/record_store.h"

#include <unordered_map>
#include <vector>

namespace {

std::vector<const void *> Records{nullptr};
std::unordered_map<const void *, uint32_t> Handles;

} // namespace

uint32_t RecordHandle(const void *record) {
    if (!record) return 0;
    auto [it, added] = Handles.try_emplace(record, static_cast<uint32_t>(Records.size()));
    if (added) Records.push_back(record);
    return it->second;
}

const void *RecordOfHandle(uint32_t handle) { return handle < Records.size() ? Records[handle] : nullptr; }

void ResetRecordStore() {
    // Slot 0 stays null, so the next record gets handle 1 again.
    Records.assign(1, nullptr);
    Handles.clear();
}
