// The test build's stand-in for libFuzzer's driver: runs a fuzz target once on every file of the
// seed folders (and files) it is given, so that CI replays each target's seeds with the sanitizers
// of the test build; fuzzing itself needs clang's libFuzzer (scripts/fuzz.sh). With
// FUZZ_REPLAY_TOTAL_SHARDS=n and FUZZ_REPLAY_SHARD_INDEX=i it replays only every n-th input of the
// sorted list, from the i-th on, so that n processes share a long replay. Exit code 0 when every
// input was taken, 1 when a folder cannot be read or the shard variables are wrong; a crash or
// sanitizer report ends the run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);
// Without clang's coverage instrumentation nobody registers counters; a target that wraps the
// registration finds this one.
extern "C" __attribute__((weak)) void __sanitizer_cov_8bit_counters_init(uint8_t *, uint8_t *) {}

namespace {

void RunOn(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // libFuzzer passes a valid pointer even for an empty input; an empty vector's data() is null.
    static const uint8_t kNoByte = 0;
    LLVMFuzzerTestOneInput(bytes.empty() ? &kNoByte : bytes.data(), bytes.size());
}

// Reads a shard variable: its value, the fallback when it is unset, or -1 when it is no number.
long ShardVariable(const char *name, long fallback) {
    const char *text = std::getenv(name);
    if (text == nullptr) return fallback;
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return *text != '\0' && *end == '\0' ? value : -1;
}

} // namespace

int main(int argc, char **argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    const long shards = ShardVariable("FUZZ_REPLAY_TOTAL_SHARDS", 1);
    const long shard = ShardVariable("FUZZ_REPLAY_SHARD_INDEX", 0);
    if (shards < 1 || shard < 0 || shard >= shards) {
        std::fprintf(stderr, "FUZZ_REPLAY_SHARD_INDEX must be below FUZZ_REPLAY_TOTAL_SHARDS\n");
        return 1;
    }
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_regular_file(path, error)) {
            inputs.push_back(path);
            continue;
        }
        for (auto it = std::filesystem::recursive_directory_iterator(path, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (it->is_regular_file()) inputs.push_back(it->path());
        if (error) {
            std::fprintf(stderr, "%s: %s\n", argv[i], error.message().c_str());
            return 1;
        }
    }
    // Sorted, so that every shard sees the same order whatever order the folders list their files.
    std::sort(inputs.begin(), inputs.end());
    size_t count = 0;
    for (size_t i = static_cast<size_t>(shard); i < inputs.size(); i += static_cast<size_t>(shards)) {
        RunOn(inputs[i]);
        ++count;
    }
    std::printf("%zu of %zu inputs replayed\n", count, inputs.size());
    return 0;
}
