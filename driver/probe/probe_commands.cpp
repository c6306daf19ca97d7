/*
 * Runs the probe's commands that work on driver folders, settings and image files, and hands the
 * rest to RunBoardCommand. A chip command builds a Session, loads the driver folder and chip into
 * its context through LoadProbeChip, and prints the outcome on stdout, while errors and notices go
 * to stderr through StderrSink or directly. LoadProbeChip and CheckHexInput are shared with the
 * board commands, so both sides refuse bad names and files alike. Results separate input that
 * can't be used (kProbeBadInput) from a command that ran and came out negative (kProbeFailed), and
 * -1 means that the arguments fit no command.
 */
#include "probe/probe_commands.h"
#include "probe/probe_board.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "chipdb/ini_file.h"
#include "chipdb/numbers.h"
#include "context/jorv_info.h"
#include "emulink/burn_file.h"
#include "emulink/intel_hex.h"
#include "paths.h"
#include "whole_file.h"

void StderrSink::ShowMessage(const std::string &text) { std::fprintf(stderr, "notice: %s\n", text.c_str()); }

// Never waits for a user: the answer was fixed when the sink was built, and it is printed beside
// the question so that a log shows what was decided.
bool StderrSink::AskOkCancel(const std::string &text) {
    std::fprintf(stderr, "notice: %s [%s]\n", text.c_str(), answerYes_ ? "yes" : "no");
    return answerYes_;
}

// Trailing newlines are dropped because the print adds its own: "done\n\n" comes out as a single
// line.
void StderrSink::IdeText(const std::string &text) {
    std::string line = text;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    std::fprintf(stderr, "text: %s\n", line.c_str());
}

namespace {

// The largest file crc16 reads: far more than any image.
constexpr size_t kCrcFileMaxBytes = 64u << 20;

// A driver context over a driver folder, with or without a selected chip.
struct Session {
    // ctx is constructed from global and sink, so they are declared before it and destroyed after
    // it. The chip record that the context loads is the one in global, which is why commands can
    // read s.global after LoadChip.
    StderrSink sink;
    IC_INFO global;
    CJorvInfo ctx;
    explicit Session(const ProbeOptions &o) : sink(o.answerYes), ctx(global, sink) {
        ctx.Project().settings = o.project;
    }
};

// Turns a load result into an exit code: malformed content is bad input, and whatever else is not
// Loaded is a failure. The error text is taken by reference for a reason, since callers pass the
// load call and its error string in the same argument list, and the text must be read after the
// load has filled it.
int Status(LoadStatus s, const std::string &error) {
    if (s == LoadStatus::Loaded) return kProbeDone;
    std::fprintf(stderr, "%s\n", error.c_str());
    return s == LoadStatus::Malformed ? kProbeBadInput : kProbeFailed;
}

// Whether the chip list names the chip.
bool Listed(CJorvInfo &ctx, const std::string &name) {
    std::vector<CHIP_ENTRY> list;
    ctx.Selection().chip->ReadChipList(ctx.Folder().chipDb, list);
    for (const CHIP_ENTRY &entry : list)
        if (entry.strName == name) return true;
    return false;
}

int LoadFolder(Session &s, const ProbeOptions &o) { return LoadProbeChip(s.ctx, o, ""); }

int LoadChip(Session &s, const ProbeOptions &o, const std::string &name) { return LoadProbeChip(s.ctx, o, name); }

// The chip ID the driver's road gives the project beside `file`: a touch-key chip's ID by the kind
// of project in that folder (CJorvInfo::CheckTouchProjectFolder), as for a download from there.
void TakeProjectChipId(Session &s, const std::string &file) {
    // Must follow LoadChip and precede the step that uses the ID, because the check works on the
    // loaded chip and on this folder. Separators are normalized first so that DirName can split
    // the path.
    s.ctx.Files().projectFolder = platform::DirName(platform::NormalizeSeparators(file));
    s.ctx.CheckTouchProjectFolder();
}

// The longest result, "0xFFFFFFFF", takes 11 bytes with its terminator and fits the buffer.
std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

// Joins the values with single spaces, so 1, 16 and 255 give "0x1 0x10 0xFF". With n at 0 the text
// is empty.
template <typename T> std::string Bytes(const T *bytes, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += (i ? " " : "") + Hex(static_cast<uint32_t>(bytes[i]));
    return out;
}

// The chip record's fields, one "name = value" line each.
void PrintChip(const IC_INFO &c) {
    using Field = std::pair<const char *, std::string>;
    // The values are formatted into strings while the table is built, so the loop below needs no
    // knowledge of field types. Signed fields are cast first, so -1 would print as 0xFFFFFFFF.
    const Field fields[] = {
        {"unCHIP_ID", Hex(c.unCHIP_ID)},
        {"unFlashSize", Hex(c.unFlashSize)},
        {"unUSER_FLASH_SIZE", Hex(c.unUSER_FLASH_SIZE)},
        {"unERASERSIZE", Hex(c.unERASERSIZE)},
        {"unCodeEndAddr", Hex(c.unCodeEndAddr)},
        {"unCODE_END_BOOTCRC16CAl", Hex(c.unCODE_END_BOOTCRC16CAl)},
        {"unCODE_END_BOOTCODECAl", Hex(c.unCODE_END_BOOTCODECAl)},
        {"unOPT_SADDR", Hex(c.unOPT_SADDR)},
        {"unOPT_SIZE", Hex(c.unOPT_SIZE)},
        {"unOPT_SIZE_FORCE", Hex(c.unOPT_SIZE_FORCE)},
        {"unIAPADDR", Hex(c.unIAPADDR)},
        {"unOptByteCount", Hex(c.unOptByteCount)},
        {"unSADDR_ICE", Hex(c.unSADDR_ICE)},
        {"unEADDR_ICE", Hex(c.unEADDR_ICE)},
        {"unEEPROM_ADDR", Hex(c.unEEPROM_ADDR)},
        {"unEEPROM_SIZE", Hex(c.unEEPROM_SIZE)},
        {"unINFO_SADDR", Hex(c.unINFO_SADDR)},
        {"unINFO_SADDR_HW", Hex(c.unINFO_SADDR_HW)},
        {"unINFO_SIZE", Hex(c.unINFO_SIZE)},
        {"unIAP_BASE_VALUE", Hex(c.unIAP_BASE_VALUE)},
        {"unIapAreaType", Hex(c.unIapAreaType)},
        {"unIapRomAddr", Hex(c.unIapRomAddr)},
        {"unVECTOR", Hex(c.unVECTOR)},
        {"unVECTOR_SIZE", Hex(c.unVECTOR_SIZE)},
        {"unISPVECTOR", Hex(c.unISPVECTOR)},
        {"unISPVECTOR_SIZE", Hex(c.unISPVECTOR_SIZE)},
        {"unIC_DPTR", Hex(c.unIC_DPTR)},
        {"szFILE_ID", c.szFILE_ID},
        {"szICE_NAME", c.szICE_NAME},
        {"byCfg", Bytes(c.byCfg, kConfigByteCount)},
        {"byOPT_ICE", Bytes(c.byOPT_ICE, kConfigByteCount)},
        {"byOPT_MASK_O", Bytes(c.byOPT_MASK_O, kConfigByteCount)},
        {"byOPT_MASK_A", Bytes(c.byOPT_MASK_A, kConfigByteCount)},
        {"byOPT_HEX_O", Bytes(c.byOPT_HEX_O, kConfigByteCount)},
        {"byOPT_HEX_A", Bytes(c.byOPT_HEX_A, kConfigByteCount)},
        {"byOPT_ICE_O", Bytes(c.byOPT_ICE_O, kConfigByteCount)},
        {"byOPT_ICE_A", Bytes(c.byOPT_ICE_A, kConfigByteCount)},
        {"byOPT_CKS_O", Bytes(c.byOPT_CKS_O, kConfigByteCount)},
        {"byOPT_CKS_A", Bytes(c.byOPT_CKS_A, kConfigByteCount)},
        {"byExtCfg", Bytes(c.byExtCfg, 2)},
        {"bDelayMode", Hex(c.bDelayMode)},
        {"bWriteWord", Hex(c.bWriteWord)},
        {"unWriteWordSize", Hex(c.unWriteWordSize)},
        {"unW_IRCF", Hex(c.unW_IRCF)},
        {"unW_LVR", Bytes(c.unW_LVR, 3)},
        {"unW_LKMOVC", Bytes(c.unW_LKMOVC, 3)},
        {"unICROM_TYPE", Hex(c.unICROM_TYPE)},
        {"EmulationType", Hex(c.EmulationType())},
        {"unICROM_DLTIME", Hex(c.unICROM_DLTIME)},
        {"unDlTimeRetry", Bytes(c.unDlTimeRetry, kDlTimeRetryCount)},
        {"unICROM_BUSY", Hex(c.unICROM_BUSY)},
        {"unICROM_IIC2", Hex(c.unICROM_IIC2)},
        {"unICWriteByteDelayTime", Hex(c.unICWriteByteDelayTime)},
        {"unAllocateEVMemorySize", Hex(c.unAllocateEVMemorySize)},
        {"unRomChecksumType", Hex(c.unRomChecksumType)},
        {"nRomInfoEnable", Hex(static_cast<uint32_t>(c.nRomInfoEnable))},
        {"nRomInfoType", Hex(static_cast<uint32_t>(c.nRomInfoType))},
        {"unMaiRomDefaultValue", Hex(c.unMaiRomDefaultValue)},
        {"unWrite1NeedErase", Hex(c.unWrite1NeedErase)},
        {"unMainRomPageSize", Hex(c.unMainRomPageSize)},
        {"unInfoRomPageSize", Hex(c.unInfoRomPageSize)},
        {"bChkSumSkip", Hex(c.bChkSumSkip)},
        {"unChkSum_SKIP", Hex(c.unChkSum_SKIP)},
        {"unChkSum_SKIP_NUM", Hex(c.unChkSum_SKIP_NUM)},
        {"unCrc16HiAddr", Hex(c.unCrc16HiAddr)},
        {"unCrc16LoAddr", Hex(c.unCrc16LoAddr)},
        {"bHasCrc16Addr", Hex(c.bHasCrc16Addr)},
        {"unCRC16StartAddr", Hex(c.unCRC16StartAddr)},
        {"unCRC16EndAddr", Hex(c.unCRC16EndAddr)},
        {"unCalType", Hex(c.unCalType)},
        {"unChecksumHiAddr", Hex(c.unChecksumHiAddr)},
        {"unChecksumLoAddr", Hex(c.unChecksumLoAddr)},
        {"unCodeEndHiAddr", Hex(c.unCodeEndHiAddr)},
        {"unCodeEndLoAddr", Hex(c.unCodeEndLoAddr)},
        {"byPageLockEnable", Hex(c.byPageLockEnable)},
        {"bHasIapReserveRange", Hex(c.bHasIapReserveRange)},
        {"unIapReserveStart", Hex(c.unIapReserveStart)},
        {"unIapReserveEnd", Hex(c.unIapReserveEnd)},
        {"bBootVector", Hex(c.bBootVector)},
        {"unBootVector", Hex(c.unBootVector)},
        {"bHasIAP_SIZE", Hex(c.bHasIAP_SIZE)},
        {"unIAP_SIZE", Bytes(c.unIAP_SIZE, c.unIAP_SIZE_COUNT)},
        {"unXRAM_SADDR", Hex(c.unXRAM_SADDR)},
        {"unXRAM_SIZE", Hex(c.unXRAM_SIZE)},
        {"bHasXram", Hex(c.bHasXram)},
        {"bHasXramPlus", Hex(c.bHasXramPlus)},
        {"unLCD_ADDR", Hex(c.unLCD_ADDR)},
        {"unLCD_SIZE", Hex(c.unLCD_SIZE)},
        {"byLCD_ON", Hex(c.byLCD_ON)},
        {"byLCD_TYPE", Hex(c.byLCD_TYPE)},
        {"byCantEditSfrCount", Hex(c.byCantEditSfrCount)},
        {"sfrGroups", Hex(static_cast<uint32_t>(c.sfrList.size()))},
        {"sysCfgNodes", Hex(static_cast<uint32_t>(c.sysCfg.nodes.size()))},
        {"forceBits", Hex(static_cast<uint32_t>(c.sysCfg.forceBits.size()))},
        {"unOptionCount", Hex(c.unOptionCount)},
    };
    for (const Field &f : fields) std::printf("%s = %s\n", f.first, f.second.c_str());
    for (uint32_t r = 0; r < c.unOptionCount; ++r) {
        std::string line;
        // The formatted line may bring its own line ending, which is stripped so that the options
        // print without blank lines between them.
        c.FormatOptionLine(static_cast<int>(r), line);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        std::printf("%s\n", line.c_str());
    }
}

// Reads hexadecimal with or without "0x"; the 8-character limit is just enough for the prefix and
// six digits. The highest byte goes first, so "123456" gives 0x12, 0x34, 0x56, and shorter text is
// padded on the left: "12" gives 0, 0, 0x12.
bool ParseId(const std::string &text, uint8_t id[3]) {
    if (text.empty() || text.size() > 8) return false;
    char *end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, 16);
    if (*end != '\0' || v > 0xFFFFFF) return false;
    id[0] = static_cast<uint8_t>(v >> 16);
    id[1] = static_cast<uint8_t>(v >> 8);
    id[2] = static_cast<uint8_t>(v);
    return true;
}

// Needs the driver folder but no chip. Notices about the chip IDs come after the list and don't
// change the result.
int Chips(const ProbeOptions &o) {
    Session s(o);
    int rc = LoadFolder(s, o);
    if (rc != kProbeDone) return rc;
    std::vector<CHIP_ENTRY> list;
    s.global.ReadChipList(s.ctx.Folder().chipDb, list);
    for (const CHIP_ENTRY &e : list) std::printf("%s id=0x%06X\n", e.strName.c_str(), e.ChipId());
    s.ctx.ShowNotices(ChipIdNotices(s.ctx.Folder().chipDb, s.ctx.Folder()));
    return kProbeDone;
}

// Prints nothing on stdout when the load fails; the reason has then already gone to stderr.
int Chip(const ProbeOptions &o, const std::string &name) {
    Session s(o);
    int rc = LoadChip(s, o, name);
    if (rc == kProbeDone) PrintChip(s.global);
    return rc;
}

// Compares an ID given as text with the named chip, without a board. A wrong argument count gives
// -1, while an ID that does not parse gives kProbeBadInput with a message.
int Match(const ProbeOptions &o, const std::vector<std::string> &a) {
    if (a.size() < 3 || a.size() > 4 || (a.size() == 4 && a[3] != "--download")) return -1;
    uint8_t id[3];
    if (!ParseId(a[2], id)) {
        std::fprintf(stderr, "rq36probe: not a 24-bit hexadecimal ID: %s\n", a[2].c_str());
        return kProbeBadInput;
    }
    Session s(o);
    int rc = LoadChip(s, o, a[1]);
    if (rc != kProbeDone) return rc;
    std::string connected;
    CHIP_ENTRY entry;
    Notices notices;
    // The argument count stands in for the --download option, since a fourth argument with any
    // other text was refused above.
    const bool matched = s.global.MatchChipId(a[1], id, a.size() == 4, connected, entry, notices);
    s.ctx.ShowNotices(notices);
    if (matched) {
        std::printf("match\n");
        return kProbeDone;
    }
    // The result is kProbeFailed even when another chip was recognized; its name goes into the
    // line, or "none" if there isn't one.
    std::printf("mismatch connected=%s\n", connected.empty() ? "none" : connected.c_str());
    return kProbeFailed;
}

int Message(const ProbeOptions &o, const std::string &key) {
    Session s(o);
    int rc = LoadFolder(s, o);
    if (rc != kProbeDone) return rc;
    std::string text;
    // An unknown key is a failed lookup in a folder that loaded well, hence kProbeFailed and not
    // bad input.
    if (!s.ctx.Folder().messages.GetMessageText(key, text)) {
        std::fprintf(stderr, "rq36probe: no message %s\n", key.c_str());
        return kProbeFailed;
    }
    std::printf("%s\n", text.c_str());
    return kProbeDone;
}

// Works on the file named in the arguments and needs no session. The forms are "ini get file
// section key" with 5 arguments and "ini set file section key value" with 6; other shapes give -1.
int Ini(const std::vector<std::string> &a) {
    std::string error;
    if (a.size() == 5 && a[1] == "get") {
        std::string value;
        if (ReadIniValue(a[2], a[3], a[4], value, &error)) {
            std::printf("%s\n", value.c_str());
            return kProbeDone;
        }
        // A false result has two meanings, told apart by the error text: if there is some, the
        // file itself was the trouble, and if it is empty, the key was not found.
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return kProbeBadInput;
        }
        std::fprintf(stderr, "rq36probe: no key %s in [%s] of %s\n", a[4].c_str(), a[3].c_str(), a[2].c_str());
        return kProbeFailed;
    }
    if (a.size() == 6 && a[1] == "set") {
        if (WriteIniValue(a[2], a[3], a[4], a[5], &error)) return kProbeDone;
        // The same split as for get: an error text means bad input, and an empty one that the file
        // could not be rewritten.
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return kProbeBadInput;
        }
        std::fprintf(stderr, "rq36probe: %s cannot be rewritten (settings files are never created)\n", a[2].c_str());
        return kProbeFailed;
    }
    return -1;
}

int HexImage(const ProbeOptions &o, const std::string &name, const std::string &file) {
    Session s(o);
    int rc = LoadChip(s, o, name);
    if (rc != kProbeDone) return rc;
    CCodeImage &image = s.ctx.CodeImage();
    // The buffer must be allocated before the load, and both calls get the same flash size, so the
    // limit given to the loader matches the space it has.
    image.Allocate(s.global.unFlashSize);
    int result = image.LoadHexFile(file, s.global.unFlashSize);
    // Handled apart from the other results because there is no image to describe. The others print
    // their code and ranges even when the load was not a full success.
    if (result == IMAGE_NOT_READ) {
        std::fprintf(stderr, "%s\n", image.ErrorText().c_str());
        return kProbeBadInput;
    }
    std::printf("result=%d\ncodeend=0x%X\n", result, image.codeEnd);
    for (const AddressRange &r : image.ranges) std::printf("range 0x%X 0x%X\n", r.start, r.length);
    return result == IMAGE_LOADED ? kProbeDone : kProbeFailed;
}

// Accepts the options in any order but just one data source, so a second --text or --file ends in
// -1, as does having none.
int Crc16(const std::vector<std::string> &a) {
    bool word = false;
    std::string data;
    bool have = false;
    for (size_t i = 1; i < a.size(); ++i) {
        if (a[i] == "--word") {
            word = true;
        } else if (a[i] == "--text" && i + 1 < a.size() && !have) {
            // Takes the next argument as it stands, so "--text --word" computes the checksum of
            // the characters "--word".
            data = a[++i];
            have = true;
        } else if (a[i] == "--file" && i + 1 < a.size() && !have) {
            std::string reason;
            // The index is advanced inside the call, so a[i] in the message below already names
            // the file.
            if (!platform::ReadWholeFileUpTo(a[++i], kCrcFileMaxBytes, data, reason)) {
                std::fprintf(stderr, "%s:0: %s\n", a[i].c_str(), reason.c_str());
                return kProbeBadInput;
            }
            have = true;
        } else {
            return -1;
        }
    }
    if (!have) return -1;
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(data.data());
    uint16_t crc;
    if (word) {
        // Words need an even length: 5 bytes become 6 with a zero at the end and are counted as 3
        // words.
        if (data.size() % 2) data.push_back('\0');
        // Taken again because push_back may have moved the string's storage, which would leave the
        // earlier pointer dangling.
        bytes = reinterpret_cast<const uint8_t *>(data.data());
        crc = CBurnFileMaker::CalcWordCrc16(bytes, data.size() / 2, "");
    } else {
        crc = CalcByteCrc16(bytes, data.size(), "");
    }
    std::printf("0x%04X\n", crc);
    return kProbeDone;
}

int Burn(const ProbeOptions &o, const std::vector<std::string> &a) {
    unsigned flags = kBurnCheckRanges;
    if (a.size() == 5 && a[3] == "--flags") {
        char *end = nullptr;
        // The number replaces the default flags and is not added to them, so the range check stays
        // on just when its bit is included. Base 0 accepts decimal, 0x and octal forms.
        flags = static_cast<unsigned>(std::strtoul(a[4].c_str(), &end, 0));
        // An empty text leaves end at the terminator as a good number does, so it is tested
        // separately.
        if (*end != '\0' || a[4].empty()) return -1;
    } else if (a.size() != 3) {
        return -1;
    }
    Session s(o);
    int rc = LoadChip(s, o, a[1]);
    // A blank image is made without a hex file, so with that flag none has to exist.
    if (rc == kProbeDone && !(flags & kBurnBlankImage)) rc = CheckHexInput(a[2] + ".hex");
    if (rc != kProbeDone) return rc;
    // Has to run before MakeBurnFile, which receives the chip record that this may have changed.
    TakeProjectChipId(s, a[2]);
    const std::string burnFile = a[2] + s.ctx.Folder().customization.jorvExtension;
    int result = s.ctx.BurnFileMaker().MakeBurnFile(s.global, burnFile, a[2], flags);
    // Printed before the success test, so the maker's own result code is visible for a failure
    // too.
    std::printf("result=%d\n", result);
    if (result != kBurnMade) return kProbeFailed;
    std::printf("file=%s\nchecksum=0x%04X\nidcrc=0x%04X\n", burnFile.c_str(), s.ctx.BurnFileMaker().imageChecksum,
                s.ctx.BurnFileMaker().idBlockCrc);
    return kProbeDone;
}

int CheckBurn(const ProbeOptions &o, const std::string &name, const std::string &file) {
    Session s(o);
    int rc = LoadChip(s, o, name);
    if (rc != kProbeDone) return rc;
    // The ID is settled by the folder of the burn file, so the same file can be judged differently
    // when it lies beside another kind of project.
    TakeProjectChipId(s, file);
    if (s.ctx.CodeImage().CheckBurnFileId(file)) {
        std::printf("match\n");
        return kProbeDone;
    }
    // A file that does not read is bad input, not a burn file of another chip.
    if (!s.ctx.CodeImage().ErrorText().empty()) {
        std::fprintf(stderr, "%s\n", s.ctx.CodeImage().ErrorText().c_str());
        return kProbeBadInput;
    }
    std::printf("mismatch\n");
    return kProbeFailed;
}

// Sets the context's project and output names from one project path, then has the maker write the
// package. Output goes under the project's title into the project's own folder.
int Package(const ProbeOptions &o, const std::string &name, const std::string &project) {
    Session s(o);
    int rc = LoadChip(s, o, name);
    if (rc != kProbeDone) return rc;
    std::string path = platform::NormalizeSeparators(project);
    s.ctx.Files().projectFileName = platform::BaseName(path);
    s.ctx.Files().projectFolder = platform::DirName(path);
    // Cuts at the last dot, so "demo.v2.prj" gives "demo.v2". Without a dot, rfind returns npos
    // and substr keeps the whole name.
    std::string title = s.ctx.Files().projectFileName.substr(0, s.ctx.Files().projectFileName.rfind('.'));
    s.ctx.Files().outFileName = title;
    s.ctx.Files().outFolderName = s.ctx.Files().projectFolder;
    int result = s.ctx.BurnFileMaker().WriteMakePackage();
    // This one result has a text of its own to show; the others are told by the number printed
    // below.
    if (result == kPackageNotWritten) s.ctx.ShowMessage(s.ctx.BurnFileMaker().PackageFaultText());
    std::printf("result=%d\nbatch=%s\n", result, s.ctx.BurnFileMaker().packageBatchPath.c_str());
    // A package that is already up to date counts as success, so repeating the command does not
    // fail.
    return result == kPackageWritten || result == kPackageUpToDate ? kProbeDone : kProbeFailed;
}

} // namespace

// Loads the driver folder, then the chip if one is named; an empty name stops after the folder
// with kProbeDone. The folder has to come first, since the chip list and the chip's data are found
// through it.
int LoadProbeChip(CJorvInfo &ctx, const ProbeOptions &o, const std::string &chip) {
    std::string error;
    int rc = Status(ctx.LoadDriverFolder(o.driverDir, error), error);
    if (rc != kProbeDone || chip.empty()) return rc;
    // An unknown name is a bad argument, said in the terms of this program.
    if (!Listed(ctx, chip)) {
        // Names the chip list file that was searched, so a wrong driver folder is easy to spot.
        std::fprintf(stderr, "rq36probe: no chip %s in %s (rq36probe chips lists them)\n", chip.c_str(),
                     ctx.Folder().chipDb.FileName().c_str());
        return kProbeBadInput;
    }
    return Status(ctx.LoadChip(chip, error), error);
}

// Parses the whole file for its errors and drops the records; the command that follows loads the
// file again by its own route. Calling it first gives a malformed file kProbeBadInput before other
// work starts.
int CheckHexInput(const std::string &file) {
    std::vector<HexRecord> records;
    std::string error;
    if (ReadIntelHexFile(file, records, error)) return kProbeDone;
    std::fprintf(stderr, "%s\n", error.c_str());
    return kProbeBadInput;
}

// The list must not be empty, as a[0] is read at once. The commands match, ini and crc16 are
// passed on whatever their argument count and check it themselves.
int RunProbeCommand(const ProbeOptions &o, const std::vector<std::string> &a) {
    const std::string &cmd = a[0];
    if (cmd == "chips" && a.size() == 1) return Chips(o);
    if (cmd == "chip" && a.size() == 2) return Chip(o, a[1]);
    if (cmd == "match") return Match(o, a);
    if (cmd == "msg" && a.size() == 2) return Message(o, a[1]);
    if (cmd == "ini") return Ini(a);
    if (cmd == "hex" && a.size() == 3) return HexImage(o, a[1], a[2]);
    if (cmd == "crc16") return Crc16(a);
    if (cmd == "burn" && a.size() >= 3) return Burn(o, a);
    if (cmd == "check-burn" && a.size() == 3) return CheckBurn(o, a[1], a[2]);
    if (cmd == "package" && a.size() == 3) return Package(o, a[1], a[2]);
    // Reached by board commands, unknown names and commands above with a wrong argument count; the
    // last two come back as -1.
    return RunBoardCommand(o, a);
}
