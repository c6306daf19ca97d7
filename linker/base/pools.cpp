/*
 * Hands out zeroed memory by advancing an offset in the newest chunk of a pool. A request that
 * does not fit starts another chunk, and the links between chunks let ResetPools free them all.
 */
#include "base/pools.h"

#include <cstdlib>
#include <cstring>

#include "base/messages.h"

namespace {

struct Pool {
    unsigned char *chunk = nullptr;
    size_t used = 0;
};
Pool Pools[kPoolCount];
constexpr size_t kChunkLink = sizeof(unsigned char *);

} // namespace

void *PoolAlloc(size_t size, PoolId pool) {
    if (size >= kPoolRequestLimit) FatalError(kFatalInternal);
    // Pieces stay pointer-aligned.
    size = (size + alignof(void *) - 1) & ~(alignof(void *) - 1);
    Pool &p = Pools[pool];
    // With 8-byte pointers a request of 4090 rounds up to 4096 and exactly fills a fresh chunk;
    // the next request then takes a new one.
    if (!p.chunk || p.used + size >= kPoolRequestLimit) {
        // A link to the chunk before precedes the 4096 bytes, so that every chunk stays reachable.
        auto *chunk = static_cast<unsigned char *>(std::calloc(1, kChunkLink + kPoolChunkSize));
        if (!chunk) FatalError(kFatalNoMemory);
        std::memcpy(chunk, &p.chunk, kChunkLink);
        p.chunk = chunk;
        p.used = 0;
    }
    void *piece = p.chunk + kChunkLink + p.used;
    p.used += size;
    return piece;
}

void ResetPools() {
    for (Pool &p : Pools) {
        while (p.chunk) {
            unsigned char *previous;
            std::memcpy(&previous, p.chunk, kChunkLink);
            std::free(p.chunk);
            p.chunk = previous;
        }
        p.used = 0;
    }
}
