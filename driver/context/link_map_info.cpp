/*
 * Scans the linker's map listing once, top to bottom, for the row that places the ?STACK segment.
 * ParseMapFile reads the file into memory and walks a state machine in which each section's
 * landmark must turn up before the next is looked for, so a missing one keeps the walk from
 * reaching the memory maps. Rows of the DATA map go to TakeDataRow, which sets freeStackBytes and
 * stackStart together or, on an unreadable base, fills problem instead. Neither number is reset
 * when a parse starts, so those of an earlier listing stay until a new ?STACK row is read.
 */
#include "context/link_map_info.h"

#include <cctype>
#include <sstream>
#include <vector>

#include "chipdb/file_utils.h"

namespace {

// The listing's sections in the order the linker writes them; the reader only moves forward.
enum class MapState { Header, Banner, Invocation, Inputs, ModuleList, Module, MemoryMaps, Done };

constexpr const char *kBanner = "FENNIC BANKED LINKER/LOCATER";
constexpr const char *kInvokedBy = "INVOKED BY:";
constexpr const char *kInputModules = "INPUT MODULES INCLUDED:";
constexpr const char *kLinkMap = "LINK MAP OF MODULE:";
constexpr const char *kSymbolTable = "SYMBOL TABLE OF MODULE:";
// The trailing space matters: ParseMapFile compares trimmed lines, so this heading matches only
// when more text follows its last letter.
constexpr const char *kDataMap = "D A T A   M E M O R Y ";
constexpr const char *kXdataMap = "X D A T A";
constexpr const char *kCodeMap = "C O D E   M E M O R Y";
constexpr const char *kGapRow = "** GAP **";
constexpr const char *kRegisterBankRow = "\"REG BANK";
constexpr const char *kStackSegment = "?STACK";
constexpr size_t kRowColumns = 5;
constexpr size_t kBaseDigits = 4;
// An invocation line shorter than this ends the invocation block.
constexpr size_t kShortestInvocationLine = 2;

std::string TrimSpace(const std::string &line) {
    size_t first = 0, last = line.size();
    while (first < last && std::isspace(static_cast<unsigned char>(line[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(line[last - 1]))) --last;
    return line.substr(first, last - first);
}

bool Holds(const std::string &line, const char *text) { return line.find(text) != std::string::npos; }

// The base column's four upper-case hexadecimal digits; false when it does not start with them.
bool ReadBase(const std::string &column, int32_t &value) {
    if (column.size() < kBaseDigits) return false;
    value = 0;
    for (size_t i = 0; i < kBaseDigits; ++i) {
        char c = column[i];
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return false;
        // Four digits give at most FFFF, which fits; whatever follows them is ignored, so "0021H"
        // reads as 0x21, or 33.
        value = value * 16 + digit;
    }
    return true;
}

} // namespace

int CLinkMapInfo::ParseMapFile(const std::string &path) {
    problem.clear();
    std::string text, reason;
    if (!platform::ReadWholeFileUpTo(path, kReadFileMaxBytes, text, reason)) {
        if (reason != platform::kNotOpened) problem = path + ":0: " + reason;
        return 0;
    }
    std::istringstream in(text);
    MapState state = MapState::Header;
    bool inDataMap = false, inOtherMap = false;
    std::string raw;
    // The count is raised in the loop header, so the `continue` for invocation lines advances it
    // too and `problem` names the right line.
    for (size_t lineNumber = 1; state != MapState::Done && std::getline(in, raw); ++lineNumber) {
        if (state == MapState::Invocation) {
            // The untrimmed line is tested: one that holds just a carriage return has one
            // character and still ends the block.
            if (raw.size() < kShortestInvocationLine) state = MapState::Inputs;
            continue;
        }
        const std::string line = TrimSpace(raw);
        switch (state) {
        case MapState::Header:
            if (!line.empty()) state = MapState::Banner;
            break;
        case MapState::Banner:
            if (Holds(line, kBanner) && Holds(line, kInvokedBy)) state = MapState::Invocation;
            break;
        case MapState::Inputs:
            if (Holds(line, kInputModules)) state = MapState::ModuleList;
            break;
        case MapState::ModuleList:
            if (line.empty()) state = MapState::Module;
            break;
        case MapState::Module:
            if (Holds(line, kLinkMap)) state = MapState::MemoryMaps;
            break;
        case MapState::MemoryMaps:
            if (Holds(line, kSymbolTable)) {
                state = MapState::Done;
            } else if (inDataMap || inOtherMap) {
                // A blank line closes whichever map is open, and headings are recognised only
                // while none is open.
                if (line.empty()) {
                    inDataMap = inOtherMap = false;
                } else if (inDataMap && !Holds(line, kGapRow) && !Holds(line, kRegisterBankRow) &&
                           !Holds(line, kBanner)) {
                    TakeDataRow(line, path, lineNumber);
                }
            } else if (Holds(line, kDataMap) && !Holds(line, kXdataMap)) {
                // An XDATA heading can contain the DATA heading's letters as well, which is why
                // the condition also rules out kXdataMap.
                inDataMap = true;
            } else if (Holds(line, kXdataMap) || Holds(line, kCodeMap)) {
                inOtherMap = true;
            }
            break;
        case MapState::Invocation:
        case MapState::Done: break;
        }
    }
    return 0;
}

void CLinkMapInfo::TakeDataRow(const std::string &row, const std::string &path, size_t lineNumber) {
    std::istringstream columns(row);
    std::vector<std::string> column;
    std::string word;
    while (column.size() < kRowColumns && columns >> word) column.push_back(word);
    if (column.size() < kRowColumns || column[kRowColumns - 1] != kStackSegment) return;
    int32_t base = 0;
    if (!ReadBase(column[1], base)) {
        problem = path + ":" + std::to_string(lineNumber) + ": the ?STACK row's base \"" + column[1] +
                  "\" is not four hexadecimal digits";
        return;
    }
    // For the row "IDATA 0021H 0001H UNIT ?STACK" the base is 33, so 255 - 33 = 222 bytes are free
    // and the stack starts at 34.
    freeStackBytes = kLastIdataAddress - base;
    stackStart = base + 1;
}
