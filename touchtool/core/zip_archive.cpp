/*
 * Unpacks zip archives through minizip, either a whole archive into an existing folder or the one
 * file of a single-entry archive to a given path. ZipReader owns the open archive and describes
 * the entry it is positioned on; ExtractCurrent writes that same entry, so both depend on the
 * preceding unzGoToFirstFile or unzGoToNextFile. ExtractZipArchive walks the archive twice,
 * checking every entry before it writes the first one. Failures come back as a result code or
 * false, with a message in error.
 */
#include "core/zip_archive.h"

#include "core/files.h"
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <minizip/unzip.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

namespace touchtool {

// The host code of archives made on Unix, whose external attributes carry the file mode.
constexpr unsigned kZipHostUnix = 3;
// Permission bits an unpacked entry keeps.
constexpr mode_t kKeptModeBits = 0777;
constexpr mode_t kDefaultFileMode = 0644;
constexpr mode_t kDefaultFolderMode = 0755;
// Longest entry name taken; a longer one makes the entry unreadable.
constexpr size_t kZipNameLimit = 4096;

namespace {

// One entry as ZipReader::Current describes it; the first pass of ExtractZipArchive collects these
// for the second.
struct ZipEntry {
    std::string name; // separators normalised to '/'
    bool isFolder = false;
    bool isLink = false;
    mode_t mode = 0;
    tm_unz time{};
};

class ZipReader {
  public:
    explicit ZipReader(const std::string &path) : zip_(unzOpen64(path.c_str())) {}
    ~ZipReader() {
        if (zip_) unzClose(zip_);
    }
    // A copy would close the same handle a second time.
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;
    bool ok() const { return zip_ != nullptr; }
    unzFile get() const { return zip_; }

    bool Current(ZipEntry &entry) {
        unz_file_info64 info;
        // The first call passes no buffers and only fetches the name's length, which sizes the
        // buffer for the second call.
        if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
        // The name is read with the length the entry gives; minizip does not terminate a name
        // that fills the buffer.
        if (info.size_filename > kZipNameLimit) return false;
        std::vector<char> name(info.size_filename + 1);
        if (unzGetCurrentFileInfo64(zip_, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr,
                                    0) != UNZ_OK)
            return false;
        // Assigned by length, so a zero byte inside the name is kept and UnsafeName can see it.
        entry.name.assign(name.data(), info.size_filename);
        for (char &c : entry.name)
            if (c == '\\') c = '/';
        // Tested after the backslashes are replaced, so "dir\" counts as a folder too.
        entry.isFolder = !entry.name.empty() && entry.name.back() == '/';
        // The high byte of version names the host, and on Unix the upper 16 bits of the attributes
        // are the file's st_mode: 0x81ED0000 gives 0100755, a regular file with mode 0755. For
        // other hosts unixMode is 0, so the entry is no link and gets a default mode.
        mode_t unixMode = (info.version >> 8) == kZipHostUnix ? static_cast<mode_t>(info.external_fa >> 16) : 0;
        entry.isLink = (unixMode & S_IFMT) == S_IFLNK;
        // The mask drops the set-user-ID, set-group-ID and sticky bits.
        entry.mode = unixMode & kKeptModeBits;
        if (entry.mode == 0) entry.mode = entry.isFolder ? kDefaultFolderMode : kDefaultFileMode;
        entry.time = info.tmu_date;
        return true;
    }

  private:
    unzFile zip_;
};

// An entry name that would land outside the target folder.
bool UnsafeName(const std::string &name) {
    // A zero byte would end the path early in the system calls, so the name checked would differ
    // from the name opened. A colon in second place marks a drive, as in "C:/x".
    if (name.empty() || name.find('\0') != std::string::npos || name[0] == '/' || (name.size() > 1 && name[1] == ':'))
        return true;
    size_t start = 0;
    while (start < name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        // Only a whole component counts: "a/../b" is refused although it stays inside the folder,
        // while "..a/b" passes. Backslashes are already slashes here.
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

// Makes the folders of a relative path below `root`; no existing component may be a link.
bool MakeFolders(const std::string &root, const std::string &relative) {
    std::string path = WithSlash(root);
    size_t start = 0;
    while (start < relative.size()) {
        size_t end = relative.find('/', start);
        // What follows the last slash is a file name and is not created. For "a/b/c.txt" the loop
        // makes a and a/b; a folder entry "a/b/" ends in a slash and so is made whole.
        if (end == std::string::npos) break;
        path += relative.substr(start, end - start + 1);
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return false;
        } else if (::mkdir(path.c_str(), kDefaultFolderMode) != 0) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

void SetTimes(const std::string &path, const tm_unz &t) {
    std::tm local{};
    // tm_year counts from 1900 while minizip gives the full year, so 2024 becomes 124; months
    // start at 0 in both.
    local.tm_year = static_cast<int>(t.tm_year) - 1900;
    local.tm_mon = static_cast<int>(t.tm_mon);
    local.tm_mday = static_cast<int>(t.tm_mday);
    local.tm_hour = static_cast<int>(t.tm_hour);
    local.tm_min = static_cast<int>(t.tm_min);
    local.tm_sec = static_cast<int>(t.tm_sec);
    // Zip times are local and carry no daylight-saving flag; -1 lets mktime work it out.
    local.tm_isdst = -1;
    std::time_t when = std::mktime(&local);
    // A date that mktime cannot convert leaves the file with its time of writing.
    if (when == static_cast<std::time_t>(-1)) return;
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Writes the current entry's bytes to `target`, beside it first and renamed into place; an entry
// that inflates to more than `limit` bytes is not written.
bool ExtractCurrent(unzFile zip, const std::string &target, mode_t mode, const char *password, uint64_t limit,
                    int &writeError) {
    // Stays 0 when the archive is at fault (damaged data, a wrong checksum, the limit passed);
    // otherwise it holds the system's error number, by which ExtractZipArchive recognises a full
    // disk.
    writeError = 0;
    int opened = password ? unzOpenCurrentFilePassword(zip, password) : unzOpenCurrentFile(zip);
    if (opened != UNZ_OK) return false;
    FileBeside file(target);
    if (file.fd() < 0) writeError = errno;
    bool ok = file.fd() >= 0;
    std::vector<char> buffer(65536);
    uint64_t written = 0;
    while (ok) {
        int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) ok = false;
        if (n <= 0) break;
        // Counts the bytes actually inflated, not the size the entry states, and compares before
        // writing. With a limit of 100000, a first read of 65536 is written; a second full one
        // makes 131072 and is dropped.
        written += static_cast<uint64_t>(n);
        if (written > limit)
            ok = false;
        else
            writeError = platform::WriteAll(file.fd(), std::string_view(buffer.data(), static_cast<size_t>(n)));
        ok = ok && writeError == 0;
    }
    // The close comes first in the expression so that it also runs after a failure; Commit is
    // reached only when both the data and the checksum were good.
    ok = unzCloseCurrentFile(zip) == UNZ_OK && ok; // also checks the CRC
    if (ok && !file.Commit(mode)) {
        writeError = errno;
        ok = false;
    }
    return ok;
}

} // namespace

int ExtractZipArchive(const std::string &archive, const std::string &folder, const char *password, std::string &error) {
    error.clear();
    // The target folder must already exist; only folders below it are made.
    if (!IsFolder(folder)) {
        error = folder + ": the folder does not exist";
        return kZipCannotOpen;
    }
    ZipReader zip(archive);
    unz_global_info64 global;
    if (!zip.ok() || unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK) {
        error = archive + ": the archive cannot be read";
        return kZipCannotOpen;
    }
    std::vector<ZipEntry> entries;
    for (int rc = unzGoToFirstFile(zip.get()); rc == UNZ_OK; rc = unzGoToNextFile(zip.get())) {
        ZipEntry entry;
        if (!zip.Current(entry)) {
            error = archive + ": an entry cannot be read";
            return kZipEntryFailed;
        }
        // One bad entry refuses the whole archive while nothing has been written yet. Links are
        // refused because a later entry could be written through them.
        if (UnsafeName(entry.name) || entry.isLink) {
            error = archive + ": " + entry.name + ": " + (entry.isLink ? "a link" : "a name outside the folder") +
                    "; nothing was unpacked";
            return kZipEntryFailed;
        }
        entries.push_back(entry);
    }
    size_t index = 0;
    for (int rc = unzGoToFirstFile(zip.get()); rc == UNZ_OK; rc = unzGoToNextFile(zip.get()), ++index) {
        // Both passes visit the entries in the same order and the first stored every one, so index
        // matches the reader's position.
        const ZipEntry &entry = entries[index];
        std::string target = WithSlash(folder) + entry.name;
        bool ok = MakeFolders(folder, entry.name);
        int writeError = 0;
        // A folder entry is finished once MakeFolders has run; it has no data to extract.
        if (ok && !entry.isFolder)
            ok = ExtractCurrent(zip.get(), target, entry.mode, password, kZipNoSizeLimit, writeError);
        else if (!ok)
            writeError = errno;
        if (!ok) {
            // No room: the disk, the user's quota or the file-size limit.
            const bool full = writeError == ENOSPC || writeError == EDQUOT || writeError == EFBIG;
            error = archive + ": " + entry.name + ": the entry cannot be unpacked" +
                    (writeError ? std::string(": ") + std::strerror(writeError) : std::string());
            // Entries unpacked before the failing one stay in the folder.
            return full ? kZipDiskFull : kZipEntryFailed;
        }
        // Set once the file is complete, since later writing would change its modification time
        // again.
        if (!entry.isFolder) SetTimes(target, entry.time);
    }
    return kZipDone;
}

bool ExtractSingleFile(const std::string &archive, const std::string &target, uint64_t limit, std::string &error) {
    ZipReader zip(archive);
    unz_global_info64 global;
    // The order matters: the handle is tested before minizip uses it, and moving to the first file
    // positions the reader for Current and ExtractCurrent.
    if (!zip.ok() || unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK || global.number_entry != 1 ||
        unzGoToFirstFile(zip.get()) != UNZ_OK) {
        error = archive + ": not an archive of one file";
        return false;
    }
    ZipEntry entry;
    if (!zip.Current(entry) || entry.isFolder || entry.isLink) {
        error = archive + ": not an archive of one file";
        return false;
    }
    int writeError = 0;
    // The caller's target replaces the entry's own name, which therefore needs no UnsafeName
    // check; the entry's mode and time are not applied either.
    if (!ExtractCurrent(zip.get(), target, kDefaultFileMode, nullptr, limit, writeError)) {
        error = archive + ": " + entry.name + ": the entry cannot be unpacked (or holds more than " +
                std::to_string(limit) + " bytes)";
        return false;
    }
    return true;
}

} // namespace touchtool
