// The flash page of a page-rewrite chip (emulation type 1): the page copies between code memory and
// the external-RAM work area move 512-byte pages, and both boards take the page as address bits
// 9-15 of its code address. The chip check holds a chip's flash and work area to it.
#pragma once
#include <cstdint>

constexpr uint32_t kE2promPageShift = 9;
constexpr uint32_t kE2promPageBytes = 1u << kE2promPageShift;
constexpr uint8_t kE2promPageMask = 0x7F;
constexpr uint8_t E2promPage(uint32_t address) {
    return static_cast<uint8_t>((address >> kE2promPageShift) & kE2promPageMask);
}
