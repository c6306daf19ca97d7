/*
 * Carries a burn file through to a filled order form. ReadBurnFileBack turns the records into
 * bytes, and CheckQtpImage compares that image with the chosen chip, loads its option bytes into
 * the chip and collects the checksum and option lines. The path functions only build names and do
 * not touch the disk. FillQtpForm writes the dialog's texts into a copy of the template, and
 * OpenWithDesktop hands a document to another program. Failures come back as false, with a text
 * except from CheckQtpImage.
 */
#include "dialogs/core/qtp_form.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>

#include "chipdb/file_utils.h"
#include "chipdb/ic_info.h"
#include "dialogs/core/docx_form.h"
#include "emulink/intel_hex.h"
#include "paths.h"
#include "whole_file.h"

// Passed to the started program so that it inherits this process's environment.
extern char **environ;

namespace {

// A burn-file character's value: a digit its digit, a capital letter its value less 0x37 ('A' is
// 10), any other character its own code.
unsigned CharValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 0x37);
    return static_cast<unsigned char>(c);
}

// The byte index the option line names: the digit just before its first ':' (0 for no digit).
unsigned LineByteIndex(const std::string &line) {
    size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return 0;
    char c = line[colon - 1];
    return c >= '0' && c <= '9' ? static_cast<unsigned>(c - '0') : 0;
}

std::string WithoutLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

} // namespace

bool ReadBurnFileBack(const std::string &path, std::vector<uint8_t> &image, std::string &error) {
    image.clear();
    std::string text, reason;
    if (!platform::ReadWholeFileUpTo(platform::ResolveCaseBlind(path), kReadFileMaxBytes, text, reason)) {
        error = path + ":0: " + reason;
        return false;
    }
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool ended = false;
    while (std::getline(in, line)) {
        ++lineNo;
        // The mark is a colon followed by a zero byte count, as in ":00000001FF"; a full data line
        // starts ":10" instead. Whatever follows this line is ignored.
        ended = line.find(kQtpEndRecordMark) != std::string::npos;
        if (ended) break;
        // getline removes the '\n' but leaves the '\r' of a CRLF file, which would otherwise count
        // as a data character.
        line = WithoutLineEnd(line);
        // Only data records carry image bytes: an address record's bytes would shift the chip ID
        // of a chip with more than 64 KB out of its place.
        if (line.size() <= kQtpRecordDataColumn || line.compare(kQtpRecordTypeColumn, 2, kQtpDataRecordType) != 0)
            continue;
        std::string data = line.substr(kQtpRecordDataColumn, kQtpRecordDataChars);
        // Characters are taken in pairs, so "3F" gives 0x3F; a single one left at the end is
        // dropped.
        for (size_t i = 0; i + 1 < data.size(); i += 2)
            image.push_back(static_cast<uint8_t>((CharValue(data[i]) << 4) + CharValue(data[i + 1])));
    }
    // Cut short, the file's last bytes would be taken for the identification block.
    if (!ended) {
        image.clear();
        error = path + ":" + std::to_string(lineNo + 1) + ": " + kHexEndRecordMissing;
        return false;
    }
    // With 16 bytes or fewer the image becomes empty and the result is still true. CheckQtpImage
    // then turns such an image down by its size.
    image.resize(image.size() > kQtpTrailerBytes ? image.size() - kQtpTrailerBytes : 0);
    return true;
}

// All checks come before byCfg is written, so a false result leaves the chip as it was.
// out.matchedName may already be set then and names the chip the image belongs to.
bool CheckQtpImage(const std::vector<uint8_t> &image, const std::vector<CHIP_ENTRY> &chipList,
                   const std::string &chipName, IC_INFO &chip, QTP_IMAGE &out) {
    out = QTP_IMAGE{};
    const size_t count = image.size();
    // Rounds down to the start of the last 4 KB. The trailer already cut off makes this work:
    // 0x4000 bytes read leave 0x3FF0, which gives 0x3000, whereas a full 0x4000 would give a base
    // past the end.
    const size_t base = count / kQtpIdBlockAlign * kQtpIdBlockAlign;
    // Every byte the form reads must lie inside the image: the ID, the checksum and the options.
    const size_t n = chip.unOptByteCount;
    // Must come before the ID is read; it covers offsets 0 to 6 from base, the ID and both
    // checksum bytes.
    if (base + kQtpChecksumOffset + 1 >= count) return false;
    if (n > 0 && (static_cast<size_t>(chip.unOPT_SADDR) + n > count || count < kQtpIapByteFromEnd)) return false;

    const uint32_t id = IdValue(&image[base]);
    // Several entries can share one chip ID, so the search goes on until the chosen name turns up.
    // If it does not, the last entry with that ID stays in matchedName and the comparison below
    // fails.
    for (const CHIP_ENTRY &entry : chipList) {
        if (entry.ChipId() != id) continue;
        out.matchedName = entry.strName;
        if (entry.strName == chipName) break;
    }
    // An empty chipName is refused explicitly, because it would equal the empty matchedName of an
    // unknown ID.
    if (out.matchedName != chipName || chipName.empty()) return false;
    out.checksum = static_cast<uint16_t>(image[base + kQtpChecksumOffset] << 8 | image[base + kQtpChecksumOffset + 1]);

    for (size_t i = 0; i < n && i < static_cast<size_t>(kConfigByteCount); ++i)
        chip.byCfg[i] = image[chip.unOPT_SADDR + i];
    // The IAP byte goes into the slot right after the option bytes, when byCfg has one left.
    if (n > 0 && n < static_cast<size_t>(kConfigByteCount)) chip.byCfg[n] = image[count - kQtpIapByteFromEnd];
    for (uint32_t r = 0; r < chip.GetOptionCount(); ++r) {
        std::string line;
        chip.FormatOptionLine(static_cast<int>(r), line);
        line = WithoutLineEnd(line);
        if (line.empty()) continue;
        // With n = 2, a line with "1:" is listed, but one with "2:" only if it contains "IAP". A
        // line without a digit before its colon counts as byte 0 and is listed whenever n is above
        // 0.
        if (LineByteIndex(line) < n || line.find("IAP") != std::string::npos) out.optionLines.push_back(line);
    }
    return true;
}

// Example: "/opt/rq/bin/host" with "/ChipData/" gives "/opt/rq/ChipData/QTP form1.docx".
std::string QtpTemplatePath(const std::string &hostProgram, const std::string &chipDataFolder) {
    auto withoutLastSeparator = [](std::string folder) {
        while (!folder.empty() && platform::IsPathSeparator(folder.back())) folder.pop_back();
        return folder;
    };
    std::string above = platform::DirName(withoutLastSeparator(platform::DirName(hostProgram)));
    // Separators are normalized first because the loop below strips only '/' from the front. The
    // folder must lose its leading separators to be joined under the one above.
    std::string data = platform::NormalizeSeparators(chipDataFolder);
    while (!data.empty() && data.front() == '/') data.erase(0, 1);
    data = withoutLastSeparator(data);
    // Nothing is put between above and data, so above has to end in a separator.
    return above + (data.empty() ? "" : data + "/") + kQtpTemplateName;
}

std::string QtpCopyPath(const std::string &burnFile) {
    size_t dot = burnFile.rfind('.');
    return (dot == std::string::npos ? std::string() : burnFile.substr(0, dot)) + kQtpCopySuffix;
}

std::string QtpEmptyBurnFile(const std::string &projectFolder, const std::string &chipName,
                             const std::string &extension) {
    std::string folder = projectFolder;
    // An empty project folder gets no '/', so the result stays a relative path instead of starting
    // at the root.
    if (!folder.empty() && !platform::IsPathSeparator(folder.back())) folder += '/';
    return folder + kQtpFolderName + "/" + chipName + kQtpEmptySuffix + extension;
}

// Works on the opened form until SaveAs, so a cell that cannot be written ends the call before the
// copy exists.
bool FillQtpForm(const std::string &templatePath, const std::string &copy, const QTP_FORM_DATA &data,
                 std::string &fault) {
    CDocxForm form;
    if (!form.Open(templatePath)) {
        fault = form.FaultText();
        return false;
    }
    form.TypeAtStart(data.chipName + " ");
    std::string options;
    // All option lines share one cell, one below the other, with no line break after the last.
    for (const std::string &line : data.optionLines) options += (options.empty() ? "" : "\n") + line;
    struct CELL {
        int row, column;
        std::string text;
    };
    // Rows and columns are tied to the template's table, so a change of its layout has to be
    // followed here. The tray label and the other remarks bring their heading with them as part of
    // the cell text.
    const CELL cells[] = {
        {2, 2, data.customer},
        {2, 4, data.phone},
        {3, 2, data.codeNumber},
        {3, 4, data.dicePackage},
        {4, 1, "Label on dice tray:\n" + data.trayLabel},
        {5, 2, data.burnFile},
        {6, 2, data.voltage},
        {6, 4, data.frequency},
        {6, 6, data.application},
        {7, 2, data.rollNumber},
        {7, 4, data.checksum},
        {7, 5, data.protect ? "V" : ""},
        {9, 1, options},
        {10, 2, data.tableVersion},
        {10, 4, data.apNoteVersion},
        {11, 1, "Other:\n" + data.others},
    };
    for (const CELL &cell : cells)
        if (!form.WriteCell(cell.row, cell.column, cell.text)) {
            fault = form.FaultText();
            return false;
        }
    if (!form.SaveAs(copy)) {
        fault = form.FaultText();
        return false;
    }
    return true;
}

bool OpenWithDesktop(const std::string &document, std::string &fault) {
    const char *chosen = std::getenv(kOpenCommandVariable);
    // A variable that is set but empty counts as not set.
    const std::string program = chosen && *chosen ? chosen : kDesktopOpen;
    // The pointers lead into program and document, which must stay unchanged until the program is
    // started. The closing null ends the list, and a blank in the path needs no quoting because
    // each argument is passed whole.
    std::vector<char *> argv = {const_cast<char *>(program.c_str()), const_cast<char *>(document.c_str()), nullptr};
    pid_t child;
    int status = 0;
    // posix_spawnp returns an error number, not -1, and waitpid runs only if a child was started.
    // A program ended by a signal counts as failed, just like one with a nonzero exit code.
    if (::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0 ||
        ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fault = "Can't open the document with " + program + ":\n" + document;
        return false;
    }
    return true;
}
