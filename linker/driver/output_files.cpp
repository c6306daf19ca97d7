/*
 * Tracks the temporary file of each output kind in one slot of Pending. BeginOutput fills the
 * slot, and a successful commit or a discard empties it again. A non-empty tempName is the sole
 * mark of a pending output, so committing or discarding an empty slot does nothing.
 */
#include "output_files.h"

#include <cstring>
#include <unistd.h>

#include "output_file.h"

namespace {

// Names kept in fixed arrays so that the signal handler can remove the files without allocating.
constexpr size_t kPathRoom = 4096;
struct PendingOutput {
    char tempName[kPathRoom];
    std::string finalName;
};
PendingOutput Pending[kOutputKinds];

} // namespace

int BeginOutput(OutputKind kind, const std::string &finalName) {
    int fd = platform::CreateTemporaryBeside(finalName, Pending[kind].tempName, kPathRoom);
    if (fd < 0) return -1;
    Pending[kind].finalName = finalName;
    return fd;
}

bool CommitOutput(OutputKind kind) {
    PendingOutput &p = Pending[kind];
    if (!p.tempName[0]) return true;
    bool ok = platform::CommitTemporary(p.tempName, p.finalName);
    // After a failed rename the name stays set, so that a later discard can still remove the file.
    if (ok) p.tempName[0] = '\0';
    return ok;
}

void DiscardOutput(OutputKind kind) {
    PendingOutput &p = Pending[kind];
    if (!p.tempName[0]) return;
    ::unlink(p.tempName);
    p.tempName[0] = '\0';
}

void DiscardAllOutputs() {
    for (int k = 0; k < kOutputKinds; ++k)
        DiscardOutput(static_cast<OutputKind>(k));
}

void DiscardOutputsOnSignal() {
    for (PendingOutput &p : Pending)
        if (p.tempName[0]) ::unlink(p.tempName);
}
