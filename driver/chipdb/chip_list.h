// One chip of the chip database's ChipList, with the rules that decide whether a chip ID read from
// a chip belongs to it, and the check that the chip list and the chip's option file, the chip ID's
// two homes, state the same one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CTinText;
class CXmlReader;
struct DRIVER_FOLDER;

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
    int idLine = 0; // the chip database's line of InsideID/Default (of the chip's element without one)

    // The chip ID a tool shows for the entry: its Default inside ID.
    uint32_t ChipId() const { return unDefaultInsideId; }
    // The base name of the chip's option file: its TinFileName, else the chip's own name.
    const std::string &OptionFileName() const { return strTinFileName.empty() ? strName : strTinFileName; }
};

// The three ID bytes as one 24-bit number, first byte highest.
inline uint32_t IdValue(const uint8_t id[3]) {
    return (static_cast<uint32_t>(id[0]) << 16) | (static_cast<uint32_t>(id[1]) << 8) | id[2];
}

// The first number field of the chip database's ChipList that is not a whole number, as
// "FILE:LINE: FIELD "TEXT" is not a hexadecimal number" (or decimal, or too large; CNumberFields,
// chipdb/numbers.h, with FIELD its path, "<ChipList><CHIP><InsideID><Default>"); "" when there is
// none. The driver folder's load and the tool export that lists chips refuse a database with one,
// so the chip list's readers (ReadChipList, LoadChipList, ChipIdNotices) meet only whole numbers.
std::string ChipListNumberError(CXmlReader &db);

// The chip ID an option file states: the last value line of its [CHIP_ID] section, and that line.
// False, both untouched, when the file has no such section.
bool StatedChipId(CTinText &text, uint32_t &id, int &line);

// Whether the chip list (the entry's InsideID Default, in the chip database `db`) and the chip's
// option file state the same chip ID: "" when they do, when the chip has no inside ID (IsExist 0)
// or when the option file cannot be read (its load reports that), else "DB:LINE: the chip ID of
// NAME is X here (InsideID Default) but Y at FILE:LINE ([CHIP_ID])". A chip that differs fails every
// download with an ID mismatch.
std::string ChipIdDisagreement(const std::string &db, const CHIP_ENTRY &entry, const std::string &optionFile);

// The disagreement of each chip of the chip database `db` whose two chip IDs differ, in list order;
// the option files are those of `folder`. Wherever chips are listed, these are told.
std::vector<std::string> ChipIdNotices(CXmlReader &db, const DRIVER_FOLDER &folder);
