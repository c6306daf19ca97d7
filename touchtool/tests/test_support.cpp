/*
 * Creates and reads the files and zip archives that tests work on, reporting failures through
 * GoogleTest. A failed ASSERT leaves only the helper, so the calling test runs on unless it
 * checks.
 */
#include "tests/test_support.h"

#include "paths.h"

#include <minizip/zip.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>

namespace touchtool::test {

void WriteFile(const std::string &path, const std::string &bytes) {
    std::string normal = platform::NormalizeSeparators(path);
    // Makes each parent in turn: "/a/b/c.txt" needs "/a", then "/a/b". Results are ignored because
    // a folder may exist already; a real failure shows when the file is opened.
    for (size_t pos = normal.find('/', 1); pos != std::string::npos; pos = normal.find('/', pos + 1))
        ::mkdir(normal.substr(0, pos).c_str(), 0755);
    FILE *f = std::fopen(normal.c_str(), "wb");
    ASSERT_NE(f, nullptr) << normal;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string ReadFile(const std::string &path) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return bytes;
}

void WriteZip(const std::string &path, const std::vector<ZipEntrySpec> &entries) {
    // Archives made on Unix (host 3, version 2.0) keep the mode in the high half of the external
    // attributes.
    constexpr uLong kMadeByUnix = (3u << 8) | 20u;
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr) << path;
    for (const ZipEntrySpec &e : entries) {
        zip_fileinfo info{};
        info.tmz_date = {0, 0, 12, 1, 0, 2026};
        // The default mode 0100644 is 0x81A4 and becomes 0x81A40000.
        info.external_fa = static_cast<uLong>(e.mode) << 16;
        ASSERT_EQ(zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                          Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                          nullptr, 0, kMadeByUnix, 0, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, e.bytes.data(), static_cast<unsigned>(e.bytes.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    // Closing writes the central directory, without which readers can't list the entries.
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

} // namespace touchtool::test
