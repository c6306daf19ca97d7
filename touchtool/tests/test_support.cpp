#include "test_support.h"

#include "paths.h"

#include <sys/stat.h>

#include <cstdio>

namespace touchtool::test {

void WriteFile(const std::string &path, const std::string &bytes) {
    std::string normal = platform::NormalizeSeparators(path);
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

} // namespace touchtool::test
