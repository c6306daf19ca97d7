// tripkeep DUMP SOURCE [CONTROLS...]: compiles SOURCE in-process up to the end of the parse pass,
// then writes the intermediate work file, as tripdump prints it, to DUMP (a test tool). The
// compiler's console output goes to stdout as usual; the work files are removed afterwards. It runs
// the same start and front-end passes as tamsk.
#include <cstdio>
#include <vector>

#include "base/diagnostics.h"
#include "base/work_files.h"
#include "driver/passes.h"
#include "tripdump_format.h"

namespace {

std::vector<uint8_t> ReadWhole(const char *name) {
    std::vector<uint8_t> bytes;
    FILE *f = std::fopen(name, "rb");
    if (!f) return bytes;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fputs("usage: tripkeep DUMP SOURCE [CONTROLS...]\n", stderr);
        return 2;
    }
    const char *dumpName = argv[1];
    argv[1] = argv[0]; // the compiler sees "tripkeep SOURCE CONTROLS..."
    ++argv;
    --argc;
    StartRun(argc, argv);
    FrontEndPasses();
    if (IntermediateFile) std::fflush(IntermediateFile);
    std::string dump = FormatIntermediate(ReadWhole(WorkFileNames[WF_INTERMEDIATE]));
    RemoveWorkFiles();
    FILE *out = std::fopen(dumpName, "w");
    if (!out) {
        std::perror(dumpName);
        return 1;
    }
    std::fputs(dump.c_str(), out);
    std::fclose(out);
    std::fflush(stdout);
    return ErrorCount ? 2 : (WarningCount ? 1 : 0);
}
