/*
 * Makes the three shared blocks and keeps the state block's fields. CreateMappings comes first:
 * while the state block has no view, SetState does nothing and HoldByte gives 0.
 */
#include "chipdb/shared_state.h"

#include <cstring>

bool CSharedMapping::Create(const std::string &name, size_t size) {
    name_ = name;
    return block_.Create(name, size);
}

// Writes a path into its field of the state block, cut to fit with its terminator.
static void PutPath(uint8_t *block, size_t at, const std::string &path) {
    size_t n = path.size() < kStatePathSize - 1 ? path.size() : kStatePathSize - 1;
    // Clearing the whole field first supplies the terminator, as at most 1023 bytes are copied,
    // and wipes the tail of a longer path already in the block.
    std::memset(block + at, 0, kStatePathSize);
    std::memcpy(block + at, path.data(), n);
}

bool CTargetSharedState::CreateMappings(const std::string &driverPath, const std::string &hostPath) {
    refusals_.clear();
    auto create = [this](CSharedMapping &block, const std::string &name, size_t size) {
        const bool made = block.Create(name + suffix_, size);
        if (!made && !block.Refusal().empty()) refusals_ += (refusals_.empty() ? "" : "\n") + block.Refusal();
        return made;
    };
    create(path_, kQuellinPathBlock, kQuellinPathSize);
    create(orlesk_, kOrleskStateBlock, kOrleskStateSize);
    // Only the state block decides the result; a refusal of the other two is just gathered in
    // refusals_.
    if (!create(state_, kQuellinStateBlock, kQuellinStateSize)) return false;
    PutPath(state_.View(), kDriverPathAt, driverPath);
    PutPath(state_.View(), kHostPathAt, hostPath);
    return true;
}

void CTargetSharedState::SetState(QuellinState state) {
    if (state_.View()) state_.View()[kStateByte] = state;
}

uint8_t CTargetSharedState::HoldByte() const { return state_.View() ? state_.View()[kHoldByte] : 0; }
