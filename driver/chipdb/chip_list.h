// One chip of the chip database's ChipList, with the rules that decide whether a chip ID read from
// a chip belongs to it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kDefaultIdByte0And = 0xE0;   // lowest ID byte compared in its top three bits
constexpr uint32_t kDefaultFinalAnd = 0xFFFFFF; // whole 24-bit ID
constexpr uint32_t kIdWithoutTopNibble = 0x0FFFFF;
constexpr uint32_t kIdPrefixMask = 0xFFFF0; // prefix match: top nibble and lowest four bits dropped

struct CHIP_ENTRY {
    int nCustomIdEnable = 0;
    int nMapNum = 0;
    std::string strName;
    std::string strOriginalID;
    int nIsExist = 1;
    uint32_t unDefaultInsideId = 0;
    std::vector<uint32_t> debugIdList;
    std::vector<uint32_t> specialMsgIdList;
    std::vector<uint32_t> othersIdList;
    std::vector<uint32_t> bypassIdList;
    int nUseDefault = 1;
    int nForceCheckFullID = 0;
    uint32_t unIDByte0AndValue = kDefaultIdByte0And;
    uint32_t unFinalAnd = kDefaultFinalAnd;
    std::vector<std::string> debugModeKinds;
    std::vector<std::string> downloadModeKinds;
    std::string strUnmatchedMsgDebug;
    std::string strUnmatchedMsgDownload;
    int nUnmatchedMsgEnable = 0;
    int nIDErrSpecialMsgType = 0;
    std::string strEvBoard;
    std::string strTinFileName;
    std::string strChangeInto;
    std::vector<std::string> multiExternNames;

    // The chip ID a tool shows for the entry: its Default inside ID.
    uint32_t ChipId() const { return unDefaultInsideId; }
};

// The three ID bytes as one 24-bit number, first byte highest.
inline uint32_t IdValue(const uint8_t id[3]) {
    return (static_cast<uint32_t>(id[0]) << 16) | (static_cast<uint32_t>(id[1]) << 8) | id[2];
}
