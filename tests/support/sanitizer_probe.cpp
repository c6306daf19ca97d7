// A program that makes the sanitizers report on request: "heap" writes past a heap block,
// "overflow" overflows a signed addition. Without an argument it ends cleanly.
#include <climits>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv) {
    if (argc > 1 && std::strcmp(argv[1], "heap") == 0) {
        char *block = static_cast<char *>(std::malloc(4));
        volatile int past = 4;
        block[past] = 1;
        std::free(block);
    }
    if (argc > 1 && std::strcmp(argv[1], "overflow") == 0) {
        volatile int big = INT_MAX;
        return big + argc;
    }
    return 0;
}
