// The production order form's window-free rules: a burn file read back into a byte image, the
// image checked against the chosen chip (chip ID, checksum, option bytes), the option lines the
// form lists, the names of the template and of the filled copy, and the filling of the copy.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "chipdb/chip_list.h"

struct IC_INFO;

constexpr const char *kQtpTemplateName = "QTP form1.docx";
constexpr const char *kQtpCopySuffix = "_QTP.docx";
constexpr const char *kQtpFolderName = "QTP_Form"; // beside the project: empty-chip burn files of other chips
constexpr const char *kQtpEmptySuffix = "_Empty";  // before the burn-file extension
constexpr size_t kQtpRecordTypeColumn = 7;         // a burn-file line's record type "TT"
constexpr const char *kQtpDataRecordType = "00";
constexpr size_t kQtpRecordDataColumn = 9;       // a burn-file line's data start after ":LLAAAATT"
constexpr size_t kQtpRecordDataChars = 32;       // at most 16 data bytes a line
constexpr size_t kQtpTrailerBytes = 16;          // the last bytes read are no part of the image
constexpr uint32_t kQtpIdBlockAlign = 0x1000;    // the chip ID starts the image's last 4 KB
constexpr uint32_t kQtpChecksumOffset = 5;       // checksum high byte, then low byte, after the ID
constexpr uint32_t kQtpIapByteFromEnd = 9;       // the IAP configuration byte, counted from the end
constexpr const char *kQtpEndRecordMark = ":00"; // the line of the end record

// Reads a burn file back: the data characters of every data record before the end record, two to
// a byte, less the last kQtpTrailerBytes bytes. False (image empty) with "PATH:LINE: what" in
// `error` when the file cannot be read or ends without its end record (a file cut short).
bool ReadBurnFileBack(const std::string &path, std::vector<uint8_t> &image, std::string &error);

// What the form shows of an image that belongs to the chosen chip.
struct QTP_IMAGE {
    std::string matchedName;              // the chip-list entry of the image's chip ID
    uint16_t checksum = 0;                // shown "%04X"
    std::vector<std::string> optionLines; // "caption:choice", the rows the form lists
};

// Checks the image against the chip chosen by name: its chip ID (the first three bytes of its last
// 4 KB) must be that of the named entry of the chip list, and the image must hold the ID, the
// checksum and the option bytes of `chip` (whose option file is loaded). On success the chip's
// configuration bytes are the image's and `out` is filled; false means "chip does not match".
bool CheckQtpImage(const std::vector<uint8_t> &image, const std::vector<CHIP_ENTRY> &chipList,
                   const std::string &chipName, IC_INFO &chip, QTP_IMAGE &out);

// The template: the folder above the host program's folder, the chip-data folder, "QTP form1.docx".
std::string QtpTemplatePath(const std::string &hostProgram, const std::string &chipDataFolder);
// The filled copy: the burn file's path up to its last '.', then "_QTP.docx".
std::string QtpCopyPath(const std::string &burnFile);
// The empty-chip burn file of another chip: "QTP_Form/<chip>_Empty<extension>" in the project folder.
std::string QtpEmptyBurnFile(const std::string &projectFolder, const std::string &chipName,
                             const std::string &extension);

// The texts the form takes from its dialog.
struct QTP_FORM_DATA {
    std::string chipName, customer, phone, codeNumber, dicePackage, trayLabel, burnFile;
    std::string voltage, frequency, application, rollNumber, checksum;
    bool protect = false;
    std::vector<std::string> optionLines;
    std::string tableVersion, apNoteVersion, others;
};

// Fills a copy of the template: the chip name and a blank at the start of its first paragraph and
// the cells of its first table; the copy is written under a temporary name and renamed to `copy`.
// False with the fault (naming the file) in `fault`; nothing is written then.
bool FillQtpForm(const std::string &templatePath, const std::string &copy, const QTP_FORM_DATA &data,
                 std::string &fault);

// The program that opens a document for the user: RQ36_OPEN_COMMAND when set, else xdg-open.
constexpr const char *kOpenCommandVariable = "RQ36_OPEN_COMMAND";
constexpr const char *kDesktopOpen = "xdg-open";
// Runs that program on the document (an argument vector, no shell) and waits for it to return;
// false with the fault in `fault` when it cannot be started or fails.
bool OpenWithDesktop(const std::string &document, std::string &fault);
