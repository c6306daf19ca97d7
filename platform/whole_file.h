// Files read and written whole: a read that stops at the caller's bound (a device such as
// /dev/zero, or a file far larger than any the caller reads, is refused instead of read on), and a
// write that goes to a temporary file beside the final name and is renamed into place only when
// every byte is on disk.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The reason ReadWholeFileUpTo gives for a file it cannot open.
constexpr const char *kNotOpened = "cannot be opened";

// Reads the file named `path` (as given) into `out`. False when it cannot be opened or read, or
// when it holds more than `limit` bytes; `reason` then says why, in words that follow the file's
// name ("cannot be opened", "cannot be read: Is a directory", "holds more than 8388608 bytes"),
// and `out` is empty.
bool ReadWholeFileUpTo(const std::string &path, size_t limit, std::string &out, std::string &reason);

// Writes `bytes` as the whole content of `path`: into a new file beside it, which is renamed over
// `path` once it is complete. False when any step fails (a full disk, a file-size limit, a folder
// that cannot be written): `path` is then as it was, the temporary file is gone, and `*reason`
// (when given) says why. The file gets mode 0666 less the umask, or `keepMode` (the mode of the
// file it replaces).
bool WriteWholeFile(const std::string &path, std::string_view bytes, std::string *reason = nullptr,
                    std::optional<unsigned> keepMode = std::nullopt);

} // namespace platform
