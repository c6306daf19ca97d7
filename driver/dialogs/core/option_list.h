// The general page's option list without its window: which option rows are listed, their choice
// texts, the configuration bytes they give, the option numbers, the option summary file and the
// option description file ("NAME_CFG.xml").
#pragma once
#include <string>
#include <vector>

#include "chipdb/ic_info.h"

// One listed row: the caption cell ("caption : ") and the choice cell ("" when the row has no
// choice for its selection).
struct OPTION_LIST_ROW {
    int tableRow = 0;
    std::string captionCell;
    std::string choiceCell;
};

// Where the option files of a project go: "<folder><name>_CFGWText.txt" and "<folder><name>_CFG.xml".
struct OPTION_FILES {
    std::string folder; // with its trailing '/'
    std::string name;   // the IDE project's name without extension
    std::string SummaryPath() const { return folder + name + "_CFGWText.txt"; }
    std::string DescriptionPath() const { return folder + name + "_CFG.xml"; }
};

// A row is hidden when its caption holds the name of a ForceBit item that is not visible; the
// item is returned (null when the row is shown).
const FORCE_BIT *HidingForceBit(const IC_INFO &chip, const OPTION_ROW &row);

// The rows of the list in table order, hidden ones left out. The chosen values (and their bytes'
// OR masks) are OR-ed into chip.byCfg, and chip.unCRC16StartAddr gets the CRC16 range start.
std::vector<OPTION_LIST_ROW> BuildOptionRows(IC_INFO &chip);

// The two option-number boxes for chip.byCfg and [OPT_SIZE]; `first` stays as it was for sizes
// outside 1 to 8.
void OptionNumberTexts(const IC_INFO &chip, std::string &first, std::string &second);

// The summary file: "caption\tchoice\r\n" per listed row that has a choice. False when the file
// cannot be written whole (`reason`, when given, says why; the file is as it was).
bool WriteOptionSummary(const std::string &path, const IC_INFO &chip, const std::vector<OPTION_LIST_ROW> &rows,
                        std::string *reason = nullptr);

// The description of a caption as the description file gives it: the name between the first blank
// and the following '(' (trimmed), and the bits between the first ':' and the following ')'.
struct CAPTION_BITS {
    std::string name;
    int startBit = 0;
    int length = 0;
};
CAPTION_BITS DescribeCaption(const std::string &caption);

// Writes the option description file of every option row, hidden ones included; caption and choice
// texts are escaped for XML. False when the file cannot be written whole (`reason`, when given,
// says why; the file is as it was).
bool WriteConfigXml(const std::string &path, const std::string &chipName, const IC_INFO &chip,
                    std::string *reason = nullptr);
