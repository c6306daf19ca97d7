// Named shared-memory blocks that programs of the same user open by name: POSIX shared memory,
// named after the block and the user id, mode 0600, never another user's. Every holder keeps a
// shared lock on its block while it is open, so that the last one to close it can tell and remove
// the name: a block outlives its users no more than a named mapping does where the partners come
// from, also when its creator was killed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class SharedBlock {
  public:
    SharedBlock() = default;
    ~SharedBlock();
    SharedBlock(const SharedBlock &) = delete;
    SharedBlock &operator=(const SharedBlock &) = delete;

    // Creates the block (mode 0600), or opens it when a block of that name exists, and maps `size`
    // bytes of it for reading and writing (a new block reads as zeros; a shorter existing one is
    // grown first). An existing block of another user, or of a mode other than 0600, is refused.
    // False when the block is refused or cannot be mapped (Refusal() says why).
    bool Create(const std::string &name, size_t size);
    // Creates a new block of this name, mode 0600, mapped for reading and writing. False when the
    // name is taken (NameTaken(): a block of that name exists, whoever holds it, and stays as it
    // is) or the block cannot be made.
    bool CreateNew(const std::string &name, size_t size);
    // Whether the last CreateNew failed because its name was taken.
    bool NameTaken() const { return nameTaken_; }
    // Why the last Create or CreateNew failed, naming the block ("" after a success).
    const std::string &Refusal() const { return refusal_; }
    // Unmaps the view; the block's name is removed when this object created it or no other holder
    // has the block open (a block left by a process that was killed goes with its last user).
    void Close();
    bool IsOpen() const { return view_ != nullptr; }
    uint8_t *Data() const { return view_; }
    size_t Size() const { return size_; }
    // The system name of a block: "/" + name + "." + user id.
    static std::string SystemName(const std::string &name);

  private:
    bool MapNew(int fd, const std::string &sysName, size_t size);
    bool Refuse(const std::string &sysName, const std::string &why);
    bool OpenExisting(const std::string &sysName, size_t size, int attempts);
    int fd_ = -1; // open while mapped: it carries the holder's lock
    uint8_t *view_ = nullptr;
    size_t size_ = 0;
    bool created_ = false;
    bool nameTaken_ = false;
    std::string systemName_;
    std::string refusal_;
};

} // namespace platform
