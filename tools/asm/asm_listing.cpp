// The listing file: written beside its final name and renamed into place when complete.
#include <cstdio>
#include <unistd.h>

#include "asm/assembler.h"
#include "output_file.h"
#include "paths.h"

namespace asm51 {

namespace {

constexpr size_t kBytesPerRow = 8; // object bytes shown beside a source line; more go on further rows

} // namespace

// The given name, or the source's base name (up to its first '.') with the extension, in the
// current folder.
std::string Assembler::OutputName(const std::string &given, const char *extension) const {
    if (!given.empty()) return given;
    std::string base = platform::BaseName(platform::NormalizeSeparators(diags_.File()));
    if (size_t dot = base.find('.'); dot != std::string::npos) base.resize(dot);
    return base + extension;
}

// Walks the source text again and counts lines from 1 as Run does, so that number indexes
// listing_. The object bytes were put there by WriteObject; when errors kept it from running, the
// LOC and OBJ columns stay blank.
void Assembler::WriteListing(const std::string &text) {
    const std::string target = ListingName();
    char temp[4096];
    const int fd = platform::CreateTemporaryBeside(target, temp, sizeof temp);
    FILE *out = fd < 0 ? nullptr : ::fdopen(fd, "w");
    if (!out) {
        // When fdopen fails the descriptor is still owned here, and the temporary file already
        // exists; both have to go.
        if (fd >= 0) {
            ::close(fd);
            std::remove(temp);
        }
        Diagnostics::Fatal("CREATING LISTING-FILE", target, "CAN'T CREATE FILE");
        return;
    }
    std::fprintf(out, "jvAsm ASSEMBLER  %s  MODULE %s\n\n", diags_.File().c_str(), moduleName_.c_str());
    std::fprintf(out, "%-4s %-17s %5s  %s\n\n", "LOC", "OBJ", "LINE", "SOURCE");
    const auto &printed = diags_.Printed();
    size_t nextDiag = 0;
    size_t start = 0;
    for (size_t number = 1; start < text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        const ListLine *info = number < listing_.size() ? &listing_[number] : nullptr;
        const std::string bytes = info ? info->bytes : std::string();
        char loc[8] = "    ";
        if (info && info->segment >= 0 && !bytes.empty()) {
            const SegmentInfo &seg = segments_[info->segment];
            std::snprintf(loc, sizeof loc, "%04X", (seg.absolute ? seg.base : 0) + info->location);
        }
        std::fprintf(out, "%s %-17s %5zu  %s\n", loc, bytes.substr(0, kBytesPerRow * 2).c_str(), number, line.c_str());
        // Two hex digits make a byte, so a DB of 20 bytes shows 8 beside its source and then rows
        // of 8 and 4.
        for (size_t at = kBytesPerRow * 2; at < bytes.size(); at += kBytesPerRow * 2)
            std::fprintf(out, "     %s\n", bytes.substr(at, kBytesPerRow * 2).c_str());
        // Second-pass reports can name lines already passed, hence "up to this line" and not
        // "equal to it", which would hold back the rest.
        for (; nextDiag < printed.size() && printed[nextDiag].first <= static_cast<int>(number); ++nextDiag)
            std::fprintf(out, "%s\n", printed[nextDiag].second.c_str());
    }
    // An empty source has no line to print below, yet its missing END is reported; such leftovers
    // come out here.
    for (; nextDiag < printed.size(); ++nextDiag) std::fprintf(out, "%s\n", printed[nextDiag].second.c_str());
    std::fprintf(out, "\n%s\n", diags_.SummaryText().c_str());
    const bool written = std::ferror(out) == 0;
    // Buffered output may fail only when it is flushed by fclose, so the file is closed before the
    // rename. Being the first test, fclose runs in any case.
    if (std::fclose(out) != 0 || !written || !platform::CommitTemporary(temp, target)) {
        std::remove(temp);
        Diagnostics::Fatal("WRITING TO FILE", target, "FILE WRITE-ERROR");
    }
}

} // namespace asm51
