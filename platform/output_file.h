// Outputs that replace a file only when complete: written under a temporary name beside the final
// name, then renamed into place.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

// Creates a new file beside `finalName` (same folder, mode 0600) and opens it for writing, its name
// written into `dest` (`room` bytes) as MakeUniqueFile does (workfile.h). Returns the descriptor,
// or -1 with `dest` empty.
int CreateTemporaryBeside(const std::string &finalName, char *dest, size_t room);

// Writes every byte of `bytes` to the open file `fd`, writing again after a write that took only
// part of them (a file-size limit or a disk that fills takes what fits, and only the next write
// fails and says why): 0 when every byte is written, else the system's reason (errno; ENOSPC for
// a write that took nothing without one). A test of a single write's count, with errno read after
// a short one, named a reason left over from an earlier call.
int WriteAll(int fd, std::string_view bytes);

// Gives the finished temporary file the permissions a new file would get (0666 less the umask)
// and renames it to `finalName`. Returns false when that fails (the temporary file is left).
bool CommitTemporary(const std::string &tempName, const std::string &finalName);

// True when both names denote the same file: the same device and inode when both exist, else
// the same name once each has been looked up case-blind.
bool SameFile(const std::string &a, const std::string &b);

// A name looked up once, for comparing many names without looking each up again.
struct FileIdentity {
    std::string path; // the name as found case-blind
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
};
FileIdentity IdentifyFile(const std::string &name);
bool SameFile(const FileIdentity &a, const FileIdentity &b);

} // namespace platform
