// Target arithmetic on constant bits: 8-, 16- and 32-bit two's complement values held in
// unsigned host words, and IEEE single-precision floats held as their bit patterns. Nothing here
// relies on the host's signed overflow or byte order.
#pragma once
#include <bit>
#include <cstdint>

inline int32_t AsSigned32(uint32_t v) {
    return (v & 0x80000000u) ? -static_cast<int32_t>(~v) - 1 : static_cast<int32_t>(v);
}
inline int32_t Sext8(uint32_t v) {
    v &= 0xFFu;
    return (v & 0x80u) ? static_cast<int32_t>(v) - 0x100 : static_cast<int32_t>(v);
}
inline int32_t Sext16(uint32_t v) {
    v &= 0xFFFFu;
    return (v & 0x8000u) ? static_cast<int32_t>(v) - 0x10000 : static_cast<int32_t>(v);
}
inline uint32_t ToBits(int64_t v) { return static_cast<uint32_t>(static_cast<uint64_t>(v)); }
inline float BitsToFloat(uint32_t v) { return std::bit_cast<float>(v); }
inline uint32_t FloatToBits(float f) { return std::bit_cast<uint32_t>(f); }

// Float to integer truncation; a value outside the target range raises the invalid-operation
// condition (reported by CheckFloatStatus) instead of being undefined.
uint32_t FloatToSigned32(float f);
uint32_t FloatToUnsigned32(float f);
