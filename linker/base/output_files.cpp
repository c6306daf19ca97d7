/*
 * Keeps one slot per output kind, holding the temporary name being written and the final name it
 * is to take. BeginOutput fills a slot, and a non-empty temporary name is what marks it as pending
 * for the other functions here. A slot leaves that state through CommitAllOutputs, which moves the
 * pending files into place as a group, or through DiscardOutput. The signal cleanup reads the same
 * slots, so CommitAllOutputs blocks interrupts while it moves files.
 */
#include "base/output_files.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "output_file.h"
#include "paths.h"

namespace {

// Names kept in fixed arrays so that the signal handler can remove the files without allocating.
using platform::kPathRoom;
struct PendingOutput {
    char tempName[kPathRoom];
    std::string finalName;
};
PendingOutput Pending[kOutputKinds];

PendingOutput &PendingOf(OutputKind kind) { return Pending[static_cast<int>(kind)]; }

} // namespace

int BeginOutput(OutputKind kind, const std::string &finalName) {
    PendingOutput &p = PendingOf(kind);
    int fd = platform::CreateTemporaryBeside(finalName, p.tempName, kPathRoom);
    if (fd < 0) return -1;
    p.finalName = finalName;
    return fd;
}

int ReopenOutput(OutputKind kind) {
    const PendingOutput &p = PendingOf(kind);
    if (!p.tempName[0]) return -1;
    // Without O_TRUNC what was written so far is kept, and the new descriptor starts at offset 0.
    return ::open(p.tempName, O_RDWR);
}

std::optional<OutputKind> FirstBlockedOutput() {
    for (int k = 0; k < kOutputKinds; ++k) {
        struct stat st;
        if (Pending[k].tempName[0] && ::stat(Pending[k].finalName.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return static_cast<OutputKind>(k);
    }
    return std::nullopt;
}

std::optional<OutputKind> CommitAllOutputs() {
    sigset_t interrupts, before;
    sigemptyset(&interrupts);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interrupts, s);
    sigprocmask(SIG_BLOCK, &interrupts, &before);
    // The files the outputs replace, set aside; a name that has no file keeps an empty one.
    char setAside[kOutputKinds][kPathRoom] = {};
    std::optional<OutputKind> failed;
    int placed = 0;
    for (int k = 0; k < kOutputKinds && !failed; ++k) {
        PendingOutput &p = Pending[k];
        if (!p.tempName[0] || ::access(p.finalName.c_str(), F_OK) != 0) continue;
        // The empty file created here only reserves a unique name; the rename below replaces it
        // with the old output.
        const int fd = platform::CreateTemporaryBeside(p.finalName, setAside[k], kPathRoom);
        if (fd >= 0) ::close(fd);
        if (fd < 0 || ::rename(p.finalName.c_str(), setAside[k]) != 0) {
            if (fd >= 0) ::unlink(setAside[k]);
            // An empty name tells the restoring loop that nothing was moved for this kind.
            setAside[k][0] = '\0';
            failed = static_cast<OutputKind>(k);
        }
    }
    // A failing step still runs ++placed: a failure at index 2 leaves placed at 3, and the loop
    // below takes back k < 2, that is 0 and 1. A failure while setting aside leaves placed at 0,
    // so nothing is taken back.
    for (; placed < kOutputKinds && !failed; ++placed) {
        PendingOutput &p = Pending[placed];
        if (p.tempName[0] && !platform::CommitTemporary(p.tempName, p.finalName))
            failed = static_cast<OutputKind>(placed);
    }
    for (int k = 0; k < kOutputKinds; ++k) {
        PendingOutput &p = Pending[k];
        if (!failed) {
            p.tempName[0] = '\0';
            if (setAside[k][0]) ::unlink(setAside[k]);
            continue;
        }
        // Taken back: the new file returns to its temporary name, the old one to its place.
        if (k < placed - 1 && p.tempName[0]) ::rename(p.finalName.c_str(), p.tempName);
        if (setAside[k][0]) ::rename(setAside[k], p.finalName.c_str());
    }
    // Done before the mask is restored: an interrupt that came in meanwhile is still pending, and
    // ignoring the signal drops it.
    if (!failed)
        for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_IGN);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return failed;
}

const std::string &OutputName(OutputKind kind) { return PendingOf(kind).finalName; }

void DiscardOutput(OutputKind kind) {
    PendingOutput &p = PendingOf(kind);
    if (!p.tempName[0]) return;
    ::unlink(p.tempName);
    // Ends the pending state; finalName stays, so OutputName still answers.
    p.tempName[0] = '\0';
}

void DiscardAllOutputs() {
    for (int k = 0; k < kOutputKinds; ++k) DiscardOutput(static_cast<OutputKind>(k));
}

void DiscardOutputsOnSignal() {
    for (PendingOutput &p : Pending)
        if (p.tempName[0]) ::unlink(p.tempName);
}

bool IsConsoleName(const std::string &name) { return strcasecmp(name.c_str(), "CON") == 0; }
bool IsNullName(const std::string &name) { return strcasecmp(name.c_str(), "NUL") == 0; }
