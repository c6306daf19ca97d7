// Tapview, the touch-key monitor, as the tests stand it in: appends its argument vector (after
// the program's own name, one line) to the file named by RQ36_STANDIN_LOG and ends.
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    const char *log = std::getenv("RQ36_STANDIN_LOG");
    if (!log) return 0;
    FILE *f = std::fopen(log, "a");
    if (!f) return 1;
    std::fputs("Tapview", f);
    for (int i = 1; i < argc; ++i) std::fprintf(f, " %s", argv[i]);
    std::fputc('\n', f);
    return std::fclose(f) == 0 ? 0 : 1;
}
