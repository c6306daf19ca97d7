// The option table: one row per option of the chip's configuration bytes, each with a caption and
// named choices, each choice a value of some bits of one configuration byte.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kOptionTableRows = 64;       // rows of the table; the row after the last used one is empty
constexpr int kOptionRowsUsable = 63;      // at most this many options
constexpr int kOptionValuesPerRow = 65;    // choice values a row holds
constexpr size_t kOptionCaptionSize = 128; // caption buffer, terminator included
constexpr size_t kOptionItemLineSize = 1024;
constexpr char kOptionChoiceSeparator = '\x01';
constexpr int kConfigByteCount = 8; // configuration bytes of a chip record
constexpr int kNoOptionMask = -1;   // a row that "[DIPSWITCH]" has not described

struct OPTION_ROW {
    std::string szCaption;
    int nCaptionLen = 0;
    std::string szItemLine; // choice texts separated by kOptionChoiceSeparator
    int nItemLen = 0;
    int nChoiceCount = 0;
    int nMask = 0;
    int nByteIndex = 0;
    int32_t nValue[kOptionValuesPerRow] = {};
    std::vector<std::string> choices;
};

struct IC_INFO;

// The caption of the option row that selects the IAP data reserve range (rows are found by a
// caption that contains it).
constexpr const char *kIapRangeCaption = "IAP data reserve range";
// The caption of the option row whose choices are boot vectors, each a hexadecimal address.
constexpr const char *kBootVectorCaption = "BOOTV";

// Mask modes of ApplyConfigBytes and LoadConfigFromImage.
constexpr int kConfigBufferMode = 1; // a buffer of configuration bytes
constexpr int kConfigImageMode = 0;  // a code image, the bytes at unOPT_SADDR

// Writes the record's configuration bytes through the masks into `dest` (a buffer of 8 bytes in
// buffer mode, a code image of `destSize` bytes in image mode). Returns 0.
int ApplyConfigBytes(uint8_t *dest, size_t destSize, const IC_INFO &rec, const uint8_t *andMask, const uint8_t *orMask,
                     int mode);
// Copies configuration bytes from `src` (buffer or image of `srcSize` bytes) into the record.
void LoadConfigFromImage(const uint8_t *src, size_t srcSize, IC_INFO &rec, int mode);
