// Named shared-memory blocks (CSharedMapping) and the driver context's set of three
// (CTargetSharedState).
#pragma once
#include <cstdint>
#include <string>

#include "chipdb/shared_blocks.h"
#include "shared_memory.h"

class CSharedMapping {
  public:
    // Creates the block, or opens it when one of that name exists, mapped for reading and writing
    // (platform::SharedBlock::Create: another user's block, or one others may open, is refused).
    bool Create(const std::string &name, size_t size);
    const std::string &Refusal() const { return block_.Refusal(); }
    void Close() { block_.Close(); }
    // The host reporter hands each progress and error text here; nothing is kept.
    void PutText(const std::string &) {}
    uint8_t *View() const { return block_.Data(); }
    size_t Size() const { return block_.Size(); }
    const std::string &Name() const { return name_; }

  private:
    platform::SharedBlock block_;
    std::string name_;
};

class CTargetSharedState {
  public:
    // `nameSuffix` is appended to every block name (tests keep their blocks apart with it).
    explicit CTargetSharedState(std::string nameSuffix = "") : suffix_(std::move(nameSuffix)) {}
    // The suffix of the blocks that the next CreateMappings makes (a test's blocks of the driver
    // context's state).
    void SetNameSuffix(std::string nameSuffix) { suffix_ = std::move(nameSuffix); }
    // Creates the three blocks and writes the two paths into the state block; false when the state
    // block cannot be made (the driver works on without it). Refusals() says why each block that
    // could not be made was refused, a line each ("" when all were made).
    bool CreateMappings(const std::string &driverPath, const std::string &hostPath);
    const std::string &Refusals() const { return refusals_; }
    void SetState(QuellinState state);
    uint8_t HoldByte() const;
    uint8_t *StateBlock() const { return state_.View(); }

  private:
    std::string suffix_;
    CSharedMapping state_, path_, orlesk_;
    std::string refusals_;
};
