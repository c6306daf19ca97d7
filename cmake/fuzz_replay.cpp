// The test build's stand-in for libFuzzer's driver: runs a fuzz target once on every file of the
// seed folders (and files) it is given, so that CI replays each target's seeds with the sanitizers
// of the test build; fuzzing itself needs clang's libFuzzer (scripts/fuzz.sh). Exit code 0 when
// every input was taken, 1 when a folder cannot be read; a crash or sanitizer report ends the run.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);
// Without clang's coverage instrumentation nobody registers counters; a target that wraps the
// registration finds this one.
extern "C" __attribute__((weak)) void __sanitizer_cov_8bit_counters_init(uint8_t *, uint8_t *) {}

namespace {

void RunOn(const std::filesystem::path &file, size_t &count) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // libFuzzer passes a valid pointer even for an empty input; an empty vector's data() is null.
    static const uint8_t kNoByte = 0;
    LLVMFuzzerTestOneInput(bytes.empty() ? &kNoByte : bytes.data(), bytes.size());
    ++count;
}

} // namespace

int main(int argc, char **argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_regular_file(path, error)) {
            RunOn(path, count);
            continue;
        }
        for (auto it = std::filesystem::recursive_directory_iterator(path, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (it->is_regular_file()) RunOn(it->path(), count);
        if (error) {
            std::fprintf(stderr, "%s: %s\n", argv[i], error.message().c_str());
            return 1;
        }
    }
    std::printf("%zu inputs replayed\n", count);
    return 0;
}
