/*
 * Turns a chip's option table and the user's selections into list rows, option number texts and
 * two output files. BuildOptionRows walks the table once in order and ORs the chosen values into
 * chip.byCfg; OptionNumberTexts then formats whatever byCfg holds, so it has to run after it.
 * WriteOptionSummary takes the built rows and looks their captions up again in the same chip's
 * table through tableRow. WriteConfigXml needs neither rows nor selections: it describes the whole
 * table, reading names and bit positions out of the captions with DescribeCaption.
 */
#include "dialogs/core/option_list.h"

#include <cstdio>

#include "chipdb/file_utils.h"
#include "chipdb/option_table.h"
#include "chipdb/xml_reader.h"

namespace {

// The k-th choice text of a row, or null when the row has no such choice.
const std::string *ChoiceAt(const OPTION_ROW &row, int k) {
    // The sign is tested before the cast, and the returned pointer leads into row.choices, so it
    // holds only as long as that vector is unchanged.
    if (k < 0 || static_cast<size_t>(k) >= row.choices.size()) return nullptr;
    return &row.choices[static_cast<size_t>(k)];
}

// %04X is a minimum width, so 0x12345 prints all five digits. Two full 32-bit values need 25
// characters and the terminator, which the buffer holds.
std::string Hex4Range(uint32_t from, uint32_t to) {
    char text[32];
    std::snprintf(text, sizeof text, "(0x%04X ~ 0x%04X)", from, to);
    return text;
}

// The IAP area size of an IAP value: the option file's size table, else 2 << (value - 1) above 1.
uint32_t IapAreaSize(const IC_INFO &chip, uint32_t iapValue) {
    // The value is an index into the size table here; one past its end counts as no IAP area.
    if (chip.bHasIAP_SIZE) return iapValue < static_cast<uint32_t>(kIapSizeCount) ? chip.unIAP_SIZE[iapValue] : 0;
    // Value 2 gives 4 and value 3 gives 8, while 0 and 1 give no area.
    return iapValue > 1 ? 2u << (iapValue - 1) : 0;
}

// The range appended to the chosen "On Chip CRC16" text; the first condition that holds decides.
std::string Crc16RangeText(IC_INFO &chip, uint32_t start, uint32_t iapValue) {
    // The boot vector case comes before the unCalType test, so it gives a range whatever unCalType
    // is. The end is the last address before unCODE_END_BOOTCRC16CAl.
    if (chip.bBootVector && chip.unBOOTV_ISP_MODE == 0)
        return Hex4Range(chip.unBootVector, chip.unCODE_END_BOOTCRC16CAl - 1);
    if (chip.unCalType != 1) return "";
    // Without an IAP area nothing is cut out and the range runs to the end of the code.
    if (iapValue < 1) return Hex4Range(start, chip.unCodeEndAddr);
    switch (chip.unIapAreaType) {
    // The IAP area lies at the top of the flash: start 0, flash size 0x4000 and an area of 4 give
    // "(0x0000 ~ 0x3FFB)".
    case 0: return Hex4Range(start, chip.unUSER_FLASH_SIZE - IapAreaSize(chip, iapValue) - 1);
    case 1: {
        // Has to come before the reserve bounds are read below; this call is why the chip is not
        // const here.
        chip.ParseIapReserveRange();
        char text[64];
        // The reserve is left out of the middle: start 0, reserve 0x3000 to 0x33FF and code end
        // 0x3FFF give "(0x0000 ~ 0x2FFF,0x3400 ~ 0x3FFF)".
        std::snprintf(text, sizeof text, "(0x%04X ~ 0x%04X,0x%04X ~ 0x%04X)", start, chip.unIapReserveStart - 1,
                      chip.unIapReserveEnd + 1, chip.unCodeEndAddr);
        return text;
    }
    case 2: return Hex4Range(start, chip.unCodeEndAddr);
    default: return "";
    }
}

std::string TrimBlanks(const std::string &text) {
    size_t from = text.find_first_not_of(" \t");
    if (from == std::string::npos) return "";
    size_t to = text.find_last_not_of(" \t");
    return text.substr(from, to - from + 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

// An item with an empty name is passed over because an empty string is found in every caption and
// would hide all rows. The first match in list order is returned, as a pointer into
// chip.sysCfg.forceBits.
const FORCE_BIT *HidingForceBit(const IC_INFO &chip, const OPTION_ROW &row) {
    for (const FORCE_BIT &item : chip.sysCfg.forceBits)
        if (item.nVisible == 0 && !item.strName.empty() && row.szCaption.find(item.strName) != std::string::npos)
            return &item;
    return nullptr;
}

// OR only sets bits, so byCfg must hold its starting values before the call; bits left from an
// earlier selection would stay set.
std::vector<OPTION_LIST_ROW> BuildOptionRows(IC_INFO &chip) {
    std::vector<OPTION_LIST_ROW> rows;
    uint32_t crcStart = chip.unCRC16StartAddrCfg;
    // iapValue and movcOpen carry what earlier rows chose to later ones. The CRC16 row therefore
    // sees just the IAP and MVCLOCK rows above it in the table, and the row order matters.
    uint32_t iapValue = 0;
    bool movcOpen = false;
    for (size_t r = 0; r < chip.unOptionCount; ++r) {
        const OPTION_ROW &row = chip.optionTable[r];
        // Skipping here, before the value is used, means a hidden row adds no bits to byCfg and
        // does not affect the CRC16 range.
        if (HidingForceBit(chip, row)) continue;
        OPTION_LIST_ROW listed;
        listed.tableRow = static_cast<int>(r);
        listed.captionCell = row.szCaption + " : ";
        // nOptSel is shifted by one against the table, and selections count from 1: selection 3
        // gives k = 2, and 0 or less falls back to the first choice.
        int selection = chip.nOptSel[r + 1];
        int k = selection < 1 ? 0 : selection - 1;
        const std::string *choice = ChoiceAt(row, k);
        // The choice texts are a vector of free length, so k is also held below the number of
        // values. A row failing this test is still listed, with an empty choice cell and no bits
        // added.
        if (choice && k < kOptionValuesPerRow) {
            uint32_t value = static_cast<uint32_t>(row.nValue[k]);
            int b = row.nByteIndex;
            // Example: a byte of 0x10 with value 0x03 and mask 0x80 becomes 0x93.
            chip.byCfg[b] = static_cast<uint8_t>(chip.byCfg[b] | value | chip.byOPT_MASK_O[b]);
            listed.choiceCell = *choice;
            if (row.szCaption.find(kIapRangeCaption) != std::string::npos)
                iapValue = chip.unIAP_BASE_VALUE != 0 ? chip.unIAP_BASE_VALUE - value : value;
            if (row.szCaption.find("MVCLOCK") != std::string::npos && value < 1) movcOpen = true;
            if (row.szCaption.find("On Chip CRC16") != std::string::npos) {
                // The start moves to 0 even when no range is shown, because it is also stored in
                // the chip after the loop.
                if (chip.unUseMovecUnlock && movcOpen) crcStart = 0;
                if (value >= 1 && chip.unOptionShowRange) listed.choiceCell += Crc16RangeText(chip, crcStart, iapValue);
            }
        }
        rows.push_back(std::move(listed));
    }
    chip.unCRC16StartAddr = crcStart;
    return rows;
}

// The second box is cleared before the size is looked at, so it is empty for sizes that do not
// fill it.
void OptionNumberTexts(const IC_INFO &chip, std::string &first, std::string &second) {
    const uint8_t *b = chip.byCfg;
    second.clear();
    char text[8];
    switch (chip.unOPT_SIZE) {
    case 1:
        std::snprintf(text, sizeof text, "%02X", b[0]);
        first = text;
        return;
    case 2:
        // Byte 0 is padded to four digits and byte 1 gets the second box: 0x5A and 0x03 give
        // "005A" and "03".
        if (chip.unIAPADDR == 1) {
            std::snprintf(text, sizeof text, "00%02X", b[0]);
            first = text;
            std::snprintf(text, sizeof text, "%02X", b[1]);
            second = text;
        } else {
            std::snprintf(text, sizeof text, "%02X%02X", b[1], b[0]);
            first = text;
        }
        return;
    default:
        // Size 0 also ends up here. The upper bound keeps the loop below inside byCfg.
        if (chip.unOPT_SIZE < 3 || chip.unOPT_SIZE > static_cast<uint32_t>(kConfigByteCount)) return;
        std::snprintf(text, sizeof text, "%02X%02X", b[1], b[0]);
        first = text;
        // The first box shows byte 1 before byte 0, but the second runs in ascending order: bytes
        // 34 12 56 78 give "1234" and "5678".
        for (uint32_t i = 2; i < chip.unOPT_SIZE; ++i) {
            std::snprintf(text, sizeof text, "%02X", b[i]);
            second += text;
        }
    }
}

// The rows must come from this same chip, since tableRow indexes its table unchecked. The caption
// is taken from there because captionCell already carries the " : " ending.
bool WriteOptionSummary(const std::string &path, const IC_INFO &chip, const std::vector<OPTION_LIST_ROW> &rows,
                        std::string *reason) {
    std::string text;
    for (const OPTION_LIST_ROW &row : rows)
        if (!row.choiceCell.empty())
            text += chip.optionTable[static_cast<size_t>(row.tableRow)].szCaption + "\t" + row.choiceCell + "\r\n";
    return WriteWholeFile(path, text, reason);
}

// Example: "OPT0 Clock(Bit:5~3)" gives the name "Clock", start bit 3 and length 3. A missing '('
// or ')' lets the name or the bits run to the end of the caption.
CAPTION_BITS DescribeCaption(const std::string &caption) {
    CAPTION_BITS out;
    size_t blank = caption.find(' ');
    if (blank != std::string::npos) {
        size_t open = caption.find('(', blank + 1);
        out.name =
            TrimBlanks(caption.substr(blank + 1, open == std::string::npos ? std::string::npos : open - blank - 1));
    } else {
        out.name = TrimBlanks(caption);
    }
    size_t colon = caption.find(':');
    // Without a colon the start bit and length stay 0, and the same holds for bit texts that fit
    // neither form below.
    if (colon == std::string::npos) return out;
    size_t close = caption.find(')', colon + 1);
    std::string bits = caption.substr(colon + 1, close == std::string::npos ? std::string::npos : close - colon - 1);
    if (bits.size() == 1 && IsDigit(bits[0])) {
        out.startBit = bits[0] - '0';
        out.length = 1;
    } else if (bits.size() >= 3 && IsDigit(bits[0]) && IsDigit(bits[2])) {
        // The two ends may stand in either order, and the character between them is not examined.
        int a = bits[0] - '0', b = bits[2] - '0';
        out.startBit = a < b ? a : b;
        out.length = (a < b ? b - a : a - b) + 1;
    }
    return out;
}

bool WriteConfigXml(const std::string &path, const std::string &chipName, const IC_INFO &chip, std::string *reason) {
    std::string text = "IC:" + chipName + "\n";
    char line[64];
    for (size_t r = 0; r < chip.unOptionCount; ++r) {
        const OPTION_ROW &row = chip.optionTable[r];
        CAPTION_BITS bits = DescribeCaption(row.szCaption);
        text += "\t<Option>\n\t  <Name>" + XmlEscaped(bits.name) + "</Name>\n";
        // The mask keeps the low byte, so the location has two digits even for a negative nMask.
        std::snprintf(line, sizeof line, "\t  <Location>0x%02X</Location>\n", static_cast<unsigned>(row.nMask) & 0xFF);
        text += line;
        std::snprintf(line, sizeof line, "\t  <StartBit>%d</StartBit>\n\t  <Length>%d</Length>\n", bits.startBit,
                      bits.length);
        text += line;
        for (size_t j = 0; j < row.choices.size() && j < static_cast<size_t>(kOptionValuesPerRow); ++j) {
            // Values are stored in their place within the byte and written as field numbers: 0x18
            // with start bit 3 is written as 3.
            std::snprintf(line, sizeof line, "\t  <Option Value=\"%d\">", row.nValue[j] >> bits.startBit);
            text += line + XmlEscaped(row.choices[j]) + "</Option>\n";
        }
        text += "\t</Option>\n\n";
    }
    return WriteWholeFile(path, text, reason);
}
