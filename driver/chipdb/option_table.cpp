// The option table built from the option file's text sections, and the rules that move
// configuration bytes between the record, the option table and code images.
#include "chipdb/option_table.h"

#include <cstdio>
#include <cstring>

#include "chipdb/chip_families.h"
#include "chipdb/driver_folder.h"
#include "chipdb/ic_info.h"
#include "chipdb/numbers.h"
#include "chipdb/tin_text.h"

namespace {

// Empty pieces are dropped, so later choices move up and a choice's number is its position among
// the non-empty ones. An empty line gives no choices at all.
std::vector<std::string> SplitChoices(const std::string &line) {
    std::vector<std::string> out;
    size_t pos = 0;
    // The test is <= because a line ending in the separator leaves pos equal to the size. substr
    // then yields an empty piece and the loop ends through the break.
    while (pos <= line.size()) {
        size_t end = line.find(kOptionChoiceSeparator, pos);
        std::string piece = line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!piece.empty()) out.push_back(piece);
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return out;
}

// The 0-based choice a row's selection names (taken as 0 when no choice is selected).
int SelectedChoice(const IC_INFO &c, size_t row) {
    // nOptSel holds 1-based choice numbers and is itself shifted by one: entry r + 1 belongs to
    // optionTable[r].
    int k = c.nOptSel[row + 1] - 1;
    return k < 0 ? 0 : k;
}

// A number outside the row's choices gives an empty string, so callers can pass a selection the
// row does not have.
std::string ChoiceText(const OPTION_ROW &row, int k) {
    return k >= 0 && static_cast<size_t>(k) < row.choices.size() ? row.choices[static_cast<size_t>(k)] : std::string();
}

// The start and end texts of an IAP range choice ("Area 1 (3C00~3DFF)"); false when the choice
// states no range (no '(', '~' and ')').
bool RangeTexts(const std::string &choice, std::string &start, std::string &end) {
    const size_t open = choice.find('('), tilde = choice.find('~'), close = choice.find(')');
    if (open == std::string::npos || tilde == std::string::npos || close == std::string::npos) return false;
    // For "Area 1 (3C00~3DFF)" the marks are at 7, 12 and 17, so start takes 4 characters from 8
    // ("3C00") and end takes 4 from 13 ("3DFF").
    start = choice.substr(open + 1, tilde - open - 1);
    end = choice.substr(tilde + 1, close - tilde - 1);
    return true;
}

// The numbers the choices of the boot-vector and IAP-range rows state, each read whole when the
// file loads (a choice "0x00Q0" is refused at its [ITEM] line instead of shown and taken as 0).
void CheckChoiceNumbers(const OPTION_ROW &row, int line, CNumberFields &numbers) {
    // The parsed values are discarded here. ParseBootVector and ParseIapReserveRange read the same
    // texts again once a choice is selected.
    for (const std::string &choice : row.choices) {
        if (row.szCaption.find(kBootVectorCaption) != std::string::npos)
            numbers.Hex(choice, line, std::string("[ITEM] ") + kBootVectorCaption);
        std::string start, end;
        if (row.szCaption.find(kIapRangeCaption) != std::string::npos && RangeTexts(choice, start, end)) {
            numbers.Hex(start, line, std::string("[ITEM] ") + kIapRangeCaption);
            numbers.Hex(end, line, std::string("[ITEM] ") + kIapRangeCaption);
        }
    }
}

} // namespace

// Replaces every row with a default one. BuildOptionTable indexes the table without resizing it,
// so the rows must exist before it runs.
void IC_INFO::AllocOptionTable() { optionTable.assign(kOptionTableRows, OPTION_ROW()); }

// The sections are joined by position alone: line n of [MENU], [ITEM] and [DIPSWITCH] and
// character n of [FIRST] all describe row n. Only [MENU] is required. On failure error names the
// line, and rows already filled stay filled.
bool IC_INFO::BuildOptionTable(CTinText &t, std::string &error) {
    unOptionCount = 0;
    bHasIceModeOption = bHasIapRangeOption = 0;
    int at = t.FindSection("[MENU]");
    if (at < 0) {
        error = t.Where(1) + "no [MENU] section";
        return false;
    }
    std::vector<std::pair<std::string, int>> captions;
    for (const auto &line : t.ValueLines(at)) {
        // A line starting with a dot ends the menu, and value lines after it are not taken as
        // captions.
        if (line.first[0] == '.') break;
        captions.push_back(line);
    }
    // Exactly 63 captions pass. With more, the entry at index 63 is the first one too many, so its
    // line is the one reported.
    if (captions.size() > static_cast<size_t>(kOptionRowsUsable)) {
        error = t.Where(captions[kOptionRowsUsable].second) + "more than 63 options under [MENU]";
        return false;
    }
    for (size_t r = 0; r < captions.size(); ++r) {
        std::string caption = captions[r].first;
        // A lone option keeps its plain caption, while two or more get a prefix such as "01. ".
        // The length test below includes this prefix, so numbered captions have 4 characters less
        // to use.
        if (captions.size() >= 2) {
            char number[16];
            std::snprintf(number, sizeof number, "%02d. ", static_cast<int>(r + 1));
            caption = number + caption;
        }
        if (caption.size() >= kOptionCaptionSize) {
            error = t.Where(captions[r].second) + "option caption longer than 127 characters";
            return false;
        }
        OPTION_ROW &row = optionTable[r];
        row.szCaption = caption;
        row.nCaptionLen = static_cast<int>(caption.size());
        if (caption.find("ICE Mode") != std::string::npos)
            bHasIceModeOption = 1;
        else if (caption.find("Address range of IAP") != std::string::npos)
            bHasIapRangeOption = 1;
        // Counted only once the row is stored. The later loops over the options run to this count,
        // not to the size of the table.
        ++unOptionCount;
    }

    at = t.FindSection("[ITEM]");
    if (at >= 0) {
        // Rows are filled here even past the last caption. They stay outside unOptionCount, so the
        // decoding and formatting methods do not reach them.
        size_t r = 0;
        for (const auto &line : t.ValueLines(at)) {
            if (r >= static_cast<size_t>(kOptionRowsUsable)) {
                error = t.Where(line.second) + "more than 63 option rows under [ITEM]";
                return false;
            }
            if (line.first.size() >= kOptionItemLineSize) {
                error = t.Where(line.second) + "choice line longer than 1023 characters";
                return false;
            }
            OPTION_ROW &row = optionTable[r++];
            row.szItemLine = line.first;
            row.nItemLen = static_cast<int>(line.first.size());
            row.choices = SplitChoices(line.first);
            CheckChoiceNumbers(row, line.second, t.Numbers());
        }
    }

    at = t.FindSection("[FIRST]");
    if (at >= 0) {
        std::string first = t.LineAfter(at).first;
        // One character per option: '1' to '9' give 1 to 9, and letters of either case go on from
        // 10, so 'A' is 10 and 'Z' is 35. Any other character, '0' included, leaves that row's
        // selection as it was but still uses up its position.
        for (size_t r = 0; r < first.size() && r < unOptionCount; ++r) {
            char ch = first[r];
            if (ch >= '1' && ch <= '9')
                nOptSel[r + 1] = ch - '0';
            else if (ch >= 'A' && ch <= 'Z')
                nOptSel[r + 1] = ch - 'A' + 10;
            else if (ch >= 'a' && ch <= 'z')
                nOptSel[r + 1] = ch - 'a' + 10;
        }
    }

    // This has to come before [DIPSWITCH], which replaces the mask for the rows it describes. A
    // row it gives no mask keeps kNoOptionMask.
    for (size_t r = 0; r < unOptionCount; ++r) {
        OPTION_ROW &row = optionTable[r];
        row.nChoiceCount = static_cast<int>(SplitChoices(row.szItemLine).size());
        row.nMask = kNoOptionMask;
    }

    at = t.FindSection("[DIPSWITCH]");
    if (at >= 0) {
        size_t r = 0;
        for (const auto &line : t.ValueLines(at)) {
            std::vector<std::string> tokens = SplitTokens(line.first);
            if (r >= static_cast<size_t>(kOptionRowsUsable)) {
                error = t.Where(line.second) + "more than 63 option rows under [DIPSWITCH]";
                return false;
            }
            // The row is taken before the SW test, so an SW line uses up its position and the
            // lines after it still match their captions.
            OPTION_ROW &row = optionTable[r++];
            if (!tokens.empty() && (tokens[0] == "SW" || tokens[0] == "sw" || tokens[0] == "Sw" || tokens[0] == "sW"))
                continue;
            // The first two tokens are the byte index and the mask, and the rest go to nValue from
            // 0. The limit keeps the copy below inside that array.
            if (tokens.size() > 2 + static_cast<size_t>(kOptionValuesPerRow)) {
                error = t.Where(line.second) + "more than 65 values in an option row";
                return false;
            }
            CNumberFields &n = t.Numbers();
            if (!tokens.empty()) {
                uint32_t index = n.Hex(tokens[0], line.second, "[DIPSWITCH]");
                // DecodeOptionSelections and FormatOptionLine use nByteIndex as an array index
                // without testing it, so the bound is enforced here.
                if (index >= static_cast<uint32_t>(kConfigByteCount)) {
                    error = t.Where(line.second) + "configuration byte index " + tokens[0] + " is not below 8";
                    return false;
                }
                row.nByteIndex = static_cast<int>(index);
            }
            if (tokens.size() >= 2) row.nMask = static_cast<int>(n.Hex(tokens[1], line.second, "[DIPSWITCH]"));
            for (size_t j = 2; j < tokens.size(); ++j)
                row.nValue[j - 2] = static_cast<int32_t>(n.Hex(tokens[j], line.second, "[DIPSWITCH]"));
        }
    }
    return true;
}

// Each byte becomes (configuration AND andMask) OR orMask, so a bit set in orMask always ends up
// 1. kConfigBufferMode writes from dest[0]; other modes write into an image at unOPT_SADDR. Bytes
// that would fall beyond destSize are skipped one by one, and the result is always 0.
int ApplyConfigBytes(uint8_t *dest, size_t destSize, const IC_INFO &rec, const uint8_t *andMask, const uint8_t *orMask,
                     int mode) {
    for (uint32_t i = 0; i < rec.unOPT_SIZE && i < static_cast<uint32_t>(kConfigByteCount); ++i) {
        if (mode == kConfigBufferMode) {
            if (rec.unOptByteCount <= static_cast<uint32_t>(kConfigByteCount) && i < destSize)
                dest[i] = static_cast<uint8_t>((rec.byCfg[i] & andMask[i]) | orMask[i]);
            continue;
        }
        // Nothing here depends on i, so when it holds, no byte of the image is changed.
        if (rec.unOptByteCount > static_cast<uint32_t>(kConfigByteCount) && rec.unOPT_SADDR <= rec.unFlashSize)
            continue;
        size_t at = static_cast<size_t>(rec.unOPT_SADDR) + i;
        if (at >= destSize) continue;
        // The AND mask works on the inverted byte, so bits it drops become 1 instead of 0. With
        // byte 35, AND mask 0F and OR mask 80 (hex), this gives F5, where the plain form gives 85.
        if (rec.nRomInfoEnable == 1 && rec.unConfigWordChecksumInvert == 1)
            dest[at] = static_cast<uint8_t>(~(~rec.byCfg[i] & andMask[i]) | orMask[i]);
        else
            dest[at] = static_cast<uint8_t>((rec.byCfg[i] & andMask[i]) | orMask[i]);
    }
    return 0;
}

// The bytes are stored as read, with no masks applied. Those whose position lies beyond srcSize
// keep their former value, and a record with more than 8 option bytes is left untouched in either
// mode.
void LoadConfigFromImage(const uint8_t *src, size_t srcSize, IC_INFO &rec, int mode) {
    if (rec.unOptByteCount > static_cast<uint32_t>(kConfigByteCount)) return;
    for (uint32_t i = 0; i < rec.unOPT_SIZE && i < static_cast<uint32_t>(kConfigByteCount); ++i) {
        size_t at = mode == kConfigBufferMode ? i : static_cast<size_t>(rec.unOPT_SADDR) + i;
        if (at < srcSize) rec.byCfg[i] = src[at];
    }
}

void IC_INFO::SetConfigBytes(const uint8_t bytes[kConfigByteCount]) {
    // The copy lets a caller pass byCfg itself, since memcpy must not be given overlapping
    // buffers.
    uint8_t copy[kConfigByteCount];
    std::memcpy(copy, bytes, kConfigByteCount);
    std::memcpy(byCfg, copy, kConfigByteCount);
    // Source and destination are both byCfg here. That works because each byte is computed only
    // from the byte at the same index.
    ApplyConfigBytes(byCfg, kConfigByteCount, *this, byOPT_MASK_A, byOPT_MASK_O, kConfigBufferMode);
}

// Changes the caller's bytes as well as the selections: bits that no row's mask covers are
// cleared. Returns -1 with nothing changed on a null pointer or an empty table, otherwise 1.
int IC_INFO::DecodeOptionSelections(uint8_t bytes[kConfigByteCount], int32_t *selections) const {
    if (!bytes || !selections || unOptionCount == 0) return -1;
    uint8_t used[kConfigByteCount] = {};
    // The masks of all rows sharing a byte are merged first, so that clearing the unused bits does
    // not remove another row's field.
    for (size_t r = 0; r < unOptionCount; ++r)
        used[optionTable[r].nByteIndex] |= static_cast<uint8_t>(optionTable[r].nMask);
    for (int b = 0; b < kConfigByteCount; ++b) {
        bytes[b] &= used[b];
        DecodeByteSelections(b, bytes[b], selections);
    }
    return 1;
}

// A row's entry becomes the 1-based number of its first choice whose value equals the byte's bits
// under the row's mask, and stays as it was when no choice does.
void IC_INFO::DecodeByteSelections(int index, uint8_t byte, int32_t *selections) const {
    for (size_t r = 0; r < unOptionCount; ++r) {
        const OPTION_ROW &row = optionTable[r];
        if (row.nByteIndex != index) continue;
        // The field is not shifted down, so the values must be stated in place. With mask 30 and
        // values 00, 10, 20, 30 (hex), byte 2F gives 20, the third value, and the selection
        // becomes 3.
        int field = byte & row.nMask;
        for (int j = 0; j < row.nChoiceCount && j < kOptionValuesPerRow; ++j)
            if (field == row.nValue[j]) {
                selections[r + 1] = j + 1;
                break;
            }
    }
}

// Shows the choice found from the configuration bytes, not from nOptSel. An unknown row or one
// without a caption leaves out empty.
void IC_INFO::FormatOptionLine(int r, std::string &out) const {
    out.clear();
    if (r < 0 || static_cast<uint32_t>(r) >= unOptionCount) return;
    const OPTION_ROW &row = optionTable[static_cast<size_t>(r)];
    if (row.szCaption.empty()) return;
    int b = row.nByteIndex;
    // The same masking as in ApplyConfigBytes, done on the fly, so the text is right even when
    // byCfg holds unmasked bytes.
    int v = row.nMask & ((byCfg[b] & byOPT_MASK_A[b]) | byOPT_MASK_O[b]);
    if (row.choices.empty()) {
        out = row.szCaption + "\r\n"; // a row without choices: its caption alone
        return;
    }
    std::string choice = row.choices.back(); // a value no choice lists shows the last choice
    for (size_t j = 0; j < row.choices.size() && j < static_cast<size_t>(kOptionValuesPerRow); ++j)
        if (row.nValue[j] == v) {
            choice = row.choices[j];
            break;
        }
    out = row.szCaption + ":" + choice + "\r\n";
}

// The byte goes directly after the option bytes: with unOptByteCount 5 it is byCfg[5]. Without an
// IAP range option, or with no room left among the 8 bytes, nothing is stored. Only the low 8 bits
// are kept.
void IC_INFO::SetIapConfigByte(uint32_t value) {
    if (bHasIapRangeOption && unOptByteCount < static_cast<uint32_t>(kConfigByteCount))
        byCfg[unOptByteCount] = static_cast<uint8_t>(value);
}

void IC_INFO::BytesToHexText(std::string &out, const uint8_t *bytes) const {
    // A null pointer leaves the caller's text as it was instead of emptying it.
    if (!bytes) return;
    out.clear();
    for (uint32_t i = 0; i < unOPT_SIZE && i < static_cast<uint32_t>(kConfigByteCount); ++i) {
        // Two digits, a space and the terminator fill the 4 characters exactly. Every byte, the
        // last one too, is followed by a space.
        char text[4];
        std::snprintf(text, sizeof text, "%02X ", bytes[i]);
        out += text;
    }
}

// Bytes without a token keep their value, so a short text changes only the first ones. Tokens
// after the eighth are ignored.
void IC_INFO::HexTextToBytes(const std::string &text, uint8_t bytes[kConfigByteCount]) const {
    if (text.size() < 2) return;
    std::vector<std::string> tokens = SplitTokens(text);
    for (size_t i = 0; i < tokens.size() && i < static_cast<size_t>(kConfigByteCount); ++i)
        bytes[i] = static_cast<uint8_t>(ParseHexText(tokens[i]));
}

// Finds the choice by its value, not by its position as ParseIapReserveRange does. out is left
// alone when nothing matches, though bHasIapReserveRange is set as soon as an IAP range row
// exists.
void IC_INFO::GetIapRangeText(uint32_t selection, std::string &out) {
    for (size_t r = 0; r < unOptionCount; ++r) {
        const OPTION_ROW &row = optionTable[r];
        if (row.szCaption.find(kIapRangeCaption) == std::string::npos) continue;
        bHasIapReserveRange = 1;
        for (int j = 0; j < row.nChoiceCount && j < kOptionValuesPerRow; ++j)
            if (row.nValue[j] == static_cast<int32_t>(selection & 0x0F)) {
                out = ChoiceText(row, j);
                break;
            }
    }
}

// Works from nOptSel, so the selections must be in place first. If several rows carry the caption,
// the last one decides the result.
void IC_INFO::ParseIapReserveRange() {
    for (size_t r = 0; r < unOptionCount; ++r) {
        const OPTION_ROW &row = optionTable[r];
        if (row.szCaption.find(kIapRangeCaption) == std::string::npos) continue;
        bHasIapReserveRange = 1;
        int k = SelectedChoice(*this, r);
        unIapReserveChoice = static_cast<uint32_t>(k);
        std::string start, end;
        if (!RangeTexts(ChoiceText(row, k), start, end)) {
            // A choice that states no range clears both limits, so those of an earlier selection
            // do not linger.
            unIapReserveStart = unIapReserveEnd = 0;
            continue;
        }
        unIapReserveStart = ParseHexText(start);
        unIapReserveEnd = ParseHexText(end);
    }
}

void IC_INFO::ParseBootVector() {
    for (size_t r = 0; r < unOptionCount; ++r) {
        const OPTION_ROW &row = optionTable[r];
        if (row.szCaption.find(kBootVectorCaption) == std::string::npos) continue;
        strBootVector = ChoiceText(row, SelectedChoice(*this, r));
        unBootVector = ParseHexText(strBootVector);
        // A vector of 0 counts as having none. When no row has the caption, all three fields keep
        // their earlier values.
        bBootVector = unBootVector != 0 ? 1 : 0;
    }
}

// Returns false only when a notice was added, which takes all three conditions. Without a folder
// the notice is still added, but with empty text.
bool IC_INFO::CheckFrequencySuggestion(bool warnShown, Notices &notices) const {
    bool chip = HasRole(ChipRole::DelayMode) || HasRole(ChipRole::FrequencySuggestion);
    if (unW_IRCF < unOptByteCount && chip && warnShown) {
        notices.push_back(folder ? folder->MessageText("FrequencySuggestion_6M") : "");
        return false;
    }
    return true;
}

// Both bytes must match exactly as stored in byCfg; no option masks are applied before the
// comparison.
bool IC_INFO::CheckPromsgNote(Notices &notices) const {
    if (HasRole(ChipRole::ProgramMemorySelect) && byCfg[0] == 0xF0 && byCfg[1] == 0xE0) {
        notices.push_back("Important note : \nPlease change select to \"PROMSG : 16K/8K 1st\". ");
        return false;
    }
    return true;
}
