// tripdump FILE: prints the intermediate work file FILE (a test tool).
#include <cstdio>
#include <vector>

#include "tripdump_format.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fputs("usage: tripdump FILE\n", stderr);
        return 2;
    }
    FILE *f = std::fopen(argv[1], "rb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    // An empty FILE prints nothing and still ends with status 0; leftover bytes too few for
    // another function header show up as a TRAILING line, not as a failure.
    std::fputs(FormatIntermediate(bytes).c_str(), stdout);
    return 0;
}
