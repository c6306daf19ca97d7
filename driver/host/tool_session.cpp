// The tool exports without the board: the InitJorv forms and their binding, the image loaders,
// the binary and HEX writers, the burn file and the configuration words.
#include "host/tool_session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#include "chipdb/file_utils.h"
#include "chipdb/option_table.h"
#include "chipdb/text_format.h"
#include "emulink/burn_file.h"
#include "host/capability.h"
#include "paths.h"
#include "user_folders.h"

namespace {

// An Intel HEX end-of-file record: no data bytes, address 0000, type 01. Its checksum FF is the
// two's complement of the byte sum 1.
constexpr const char *kHexEndRecord = ":00000001FF\r\n";
constexpr const char *kToolStateFolder = "/Calvane/RQ36Dll"; // under the user's state folder
// Both limits belong to the range: GenerateHexFile compares with >= and <=, so eight bytes are
// kept at 0.
constexpr uint32_t kGenerateReservedStart = 0x33;            // bytes 51-58 stay 0 in a generated file
constexpr uint32_t kGenerateReservedEnd = 0x3A;

// A std::string must not be built from a null pointer, so an optional argument that is null
// becomes an empty text here.
std::string TextOf(const char *text) { return text ? std::string(text) : std::string(); }

// Copies a text into a caller buffer of `room` bytes, cut to fit.
void CopyOut(char *buffer, size_t room, const std::string &text) { std::snprintf(buffer, room, "%s", text.c_str()); }

} // namespace

// ---- Initialisation ----

int CToolSession::Bind() {
    CJorvInfo &ctx = s_.ctx;
    // Both flags drop before anything else, so an initialisation that fails leaves the session
    // unbound, with no image of an earlier chip for Jorv2Bin to write. The settings a caller
    // stored in the context must be in place by now, because Init runs below.
    bound_ = false;
    imageLoaded_ = false;
    s_.Bind();
    ctx.Work().toolMode = true;
    ctx.Init();
    // Init's outcome is read from the host record; bound_ is set after this test, and the loaders,
    // writers and configuration setters refuse to work without it.
    if (ctx.Host().initFailed) return RQ36_TOOL_FAILED;
    bound_ = true;
    return RQ36_TOOL_DONE;
}

// Fills the context from separate arguments, then binds. The chip name and both project paths are
// required and a null one fails before the context is touched; a null driver name is taken as
// empty.
int CToolSession::InitJorv(const char *chipName, const char *projectBase, const char *projectFolder,
                           const char *driverName, bool makePackage) {
    if (!chipName || !projectBase || !projectFolder) return RQ36_TOOL_FAILED;
    CJorvInfo &ctx = s_.ctx;
    ctx.Host().driverPath = moduleFolder_ + kToolDriverFile;
    ctx.Selection().name = chipName;
    ctx.Project().m_strProjectBase = platform::NormalizeSeparators(projectBase);
    ctx.Files().projectFolder = platform::NormalizeSeparators(projectFolder);
    ctx.Folder().name = TextOf(driverName);
    ctx.Host().settingsEntry = makePackage;
    // Forgets the block of an earlier block-form call, so MakeJorv neither reads that caller's
    // memory nor appends its project lines.
    block_ = nullptr;
    return Bind();
}

// The block form keeps the caller's pointer as well as reading the fields: MakeJorv reads the
// folder, project and HEX names from it again. The block must therefore stay valid until another
// form of initialisation replaces it. The texts are fetched with their field sizes as the limit.
int CToolSession::InitJorv(RQ36InitJorvBlock *block) {
    if (!block) return RQ36_TOOL_FAILED;
    CJorvInfo &ctx = s_.ctx;
    block_ = block;
    ctx.Folder().name = FieldText(block->driverName, sizeof block->driverName);
    ctx.Host().driverPath = platform::NormalizeSeparators(FieldText(block->driverPath, sizeof block->driverPath));
    ctx.Project().m_strProjectName = platform::NormalizeSeparators(FieldText(block->hexBase, sizeof block->hexBase));
    ctx.Project().m_strOutputDir =
        platform::NormalizeSeparators(FieldText(block->outputFolder, sizeof block->outputFolder));
    ctx.Project().m_strProjectBase =
        platform::NormalizeSeparators(FieldText(block->projectBase, sizeof block->projectBase));
    ctx.Files().projectFolder =
        platform::NormalizeSeparators(FieldText(block->projectFolder, sizeof block->projectFolder));
    ctx.Selection().name = FieldText(block->chipName, sizeof block->chipName);
    // One flag word drives two settings: any nonzero value turns on both the settings entry and
    // the HEX age check.
    ctx.Host().settingsEntry = ctx.Work().hexAgeCheck = block->flags != 0;
    const std::string ide =
        platform::NormalizeSeparators(FieldText(block->ideProjectFile, sizeof block->ideProjectFile));
    ctx.Project().m_strIdeProject = platform::DirName(ide) + GetFileTitleOfPath(ide, false);
    // A block without a driver path falls back to the driver file in the module's folder, the one
    // the argument form uses.
    if (ctx.Host().driverPath.empty()) ctx.Host().driverPath = moduleFolder_ + kToolDriverFile;
    return Bind();
}

int CToolSession::InitJorv2(const char *chipName) { return InitJorv3(chipName, kToolDriverFile); }

// Without a project the session's logs, settings and their backup go to the user's own folder:
// the driver's folder may be read-only, as installed, and is shared by every user.
int CToolSession::InitJorv3(const char *chipName, const char *driverFile) {
    if (!chipName || !driverFile) return RQ36_TOOL_FAILED;
    CJorvInfo &ctx = s_.ctx;
    ctx.Host().driverPath = moduleFolder_ + driverFile;
    const std::string own = platform::UserStateFolder() + kToolStateFolder;
    // The folder has to exist before Bind starts the context on it. On failure nothing has been
    // bound by this call, and a binding from an earlier call stays as it was.
    if (!platform::MakeFolders(own)) {
        ctx.ShowMessage(
            FormatChecked("The folder %s cannot be made: the tool session has no place for its files", {own}));
        return RQ36_TOOL_FAILED;
    }
    // The base ends in a slash and has no file name yet; a loader replaces it with a stamped one
    // through StampBase.
    ctx.Project().m_strProjectBase = own + "/";
    ctx.Files().projectFolder = own + "/";
    ctx.Selection().name = chipName;
    ctx.Host().quietInit = true;
    block_ = nullptr;
    return Bind();
}

// ---- Loaders ----

void CToolSession::StampBase(const std::string &path) {
    // The dot is searched in the last path component alone, so a dot in a folder name does not cut
    // the path. For /a.b/fw.hex the name has 6 characters with its dot at 2, so 4 characters go
    // and /a.b/fw remains. A name without a dot is kept whole.
    const std::string name = platform::BaseName(path);
    const size_t dot = name.rfind('.');
    const std::string base = dot == std::string::npos ? path : path.substr(0, path.size() - (name.size() - dot));
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    char stamp[32];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. The stamp resolves to one
    // second: loading the same file twice within a second gives the same base, and so the same
    // output names.
    std::snprintf(stamp, sizeof stamp, "_%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    s_.ctx.Project().m_strProjectBase = base + stamp;
}

void CToolSession::Show(const std::string &text) { s_.ctx.ReportDriverMessage(text); }

// Brings the selected choices in nOptSel into line with the configuration bytes in byCfg. Code
// that writes byCfg directly has to call this afterwards, or the two disagree. The decoder is
// handed a copy of the bytes.
void CToolSession::DecodeChoices() {
    IC_INFO &chip = *s_.ctx.Selection().chip;
    uint8_t bytes[kConfigByteCount];
    std::copy(std::begin(chip.byCfg), std::end(chip.byCfg), bytes);
    chip.DecodeOptionSelections(bytes, chip.nOptSel);
}

// Turns an image reader's code into the tool result, shows the reason for a failure, and records
// whether an image is loaded. The result starts as failed, so a code without a case of its own
// counts as a failure, with a message if the image has one.
int CToolSession::LoadResult(int code) {
    CJorvInfo &ctx = s_.ctx;
    const IC_INFO &chip = *ctx.Selection().chip;
    CCodeImage &image = ctx.CodeImage();
    int result = RQ36_TOOL_FAILED;
    switch (code) {
    case IMAGE_LOADED: result = RQ36_TOOL_DONE; break;
    case IMAGE_NOT_READ: // a missing or unreadable file loads nothing: the reader says why
        Show(image.ErrorText());
        break;
    case IMAGE_OVER_BUFFER:
        Show(FormatChecked(ctx.MessageText("CodeSizeOverRange"), {chip.unFlashSize, image.codeEnd}));
        break;
    case IMAGE_OVER_CODE_END:
        // With this project setting on, code beyond the chip's code end is accepted without a
        // message; the case for exceeding the buffer has no such exception.
        if (ctx.Project().settings.SKIP_CODEEND_CHECK) {
            result = RQ36_TOOL_DONE;
            break;
        }
        Show(FormatChecked(ctx.MessageText("CodeRangeError_OverEnd"), {chip.unCodeEndAddr}));
        break;
    default:
        if (!image.ErrorText().empty()) Show(image.ErrorText());
        break;
    }
    // A failed load also clears the flag left by an earlier good one, so Jorv2Bin cannot write a
    // half-loaded image.
    imageLoaded_ = result == RQ36_TOOL_DONE;
    return result;
}

// The configuration comes from the caller, since a plain binary carries none; config must point to
// at least RQ36_CONFIG_BLOCK_SIZE bytes.
int CToolSession::LoadBinFile(const char *path, const uint8_t *config) {
    if (!bound_ || !path || !config) return RQ36_TOOL_FAILED;
    CJorvInfo &ctx = s_.ctx;
    IC_INFO &chip = *ctx.Selection().chip;
    StampBase(path);
    // This loader does not go through LoadResult, so it clears the flag itself before the old
    // image is replaced; the early return below then leaves it false.
    imageLoaded_ = false;
    ctx.CodeImage().Allocate(chip.unFlashSize + 1);
    // unCodeEndAddr is the last code address, so the count is one more, limited to the flash. A
    // code end of 0x3FFF allows 0x4000 bytes; with a code end of 0xFFFF and a flash of 0x4000 the
    // limit is again 0x4000. The cast comes first so that the addition is done in size_t.
    const size_t codeBytes = std::min<size_t>(static_cast<size_t>(chip.unCodeEndAddr) + 1, chip.unFlashSize);
    if (ctx.CodeImage().LoadBinFile(path, codeBytes) != 0) {
        Show(FormatChecked("Failed to open %s", {std::string(path)}));
        return RQ36_TOOL_FAILED;
    }
    LoadConfigFromImage(config, RQ36_CONFIG_BLOCK_SIZE, chip, kConfigBufferMode);
    imageLoaded_ = true;
    return RQ36_TOOL_DONE;
}

int CToolSession::Jorv2Bin() {
    if (!bound_ || !imageLoaded_) return RQ36_TOOL_FAILED;
    CJorvInfo &ctx = s_.ctx;
    return ctx.CodeImage().SaveBinFile(ctx.Project().m_strProjectBase + ".bin", ctx.Selection().chip->unFlashSize);
}

// Takes code alone: the configuration bytes are not set here, unlike in LoadBinFile, and come from
// SetParam, SetConfigWord or SetConfig.
int CToolSession::LoadHexFile(const char *path) {
    if (!bound_ || !path) return RQ36_TOOL_FAILED;
    CJorvInfo &ctx = s_.ctx;
    StampBase(path);
    const size_t size = ctx.Selection().chip->unFlashSize + 1;
    ctx.CodeImage().Allocate(size);
    return LoadResult(ctx.CodeImage().LoadHexFile(path, size));
}

// Tests the file without loading it: the project base and the loaded flag stay as they are.
int CToolSession::CheckJorvFileId(const char *path) {
    if (!bound_ || !path) return RQ36_TOOL_FAILED;
    return s_.ctx.CodeImage().CheckBurnFileId(path) ? RQ36_TOOL_DONE : RQ36_TOOL_FAILED;
}

// Both output buffers are optional. image must have room for the flash plus the information area,
// and name for RQ36_NAME_TEXT_MIN bytes.
int CToolSession::LoadJorvFile(const char *path, uint8_t *image, char *name) {
    if (!bound_ || !path) return RQ36_TOOL_FAILED;
    CJorvInfo &ctx = s_.ctx;
    IC_INFO &chip = *ctx.Selection().chip;
    const size_t size = static_cast<size_t>(chip.unFlashSize) + chip.unINFO_SIZE;
    // The caller's buffer is only assumed to hold RQ36_IMAGE_BUFFER_MIN bytes, so a chip that
    // needs more is refused before the copy could overrun it. Without a buffer the size does not
    // matter.
    if (image && size > RQ36_IMAGE_BUFFER_MIN) return RQ36_TOOL_FAILED;
    StampBase(path);
    if (name) CopyOut(name, RQ36_NAME_TEXT_MIN, ctx.Project().m_strProjectBase + ".jorv");
    CCodeImage &code = ctx.CodeImage();
    code.Allocate(size);
    // The file's bytes as they are: no information-area byte copied into the flash image, the
    // reserved marker area kept.
    const uint32_t infoStart =
        chip.unAllocateEVMemorySize != 0 ? chip.unAllocateEVMemorySize : static_cast<uint32_t>(size);
    const int result = LoadResult(code.LoadBurnFile(path, infoStart, false, false));
    // On failure the caller's image and the chip's configuration stay untouched, though the name
    // has already been written.
    if (result != RQ36_TOOL_DONE) return result;
    if (image) std::memcpy(image, code.data.data(), size);
    LoadConfigFromImage(code.data.data(), code.data.size(), chip, kConfigImageMode);
    DecodeChoices();
    return result;
}

// Loads a burn file, carries its settings over into the chip's options, then lays an optional HEX
// file over the code. The order matters: the overlay comes last, so its bytes win over those of
// the burn file.
int CToolSession::LoadJorvHexFile(const char *burnPath, const char *hexPath) {
    if (!bound_ || !burnPath) return RQ36_TOOL_FAILED;
    CJorvInfo &ctx = s_.ctx;
    IC_INFO &chip = *ctx.Selection().chip;
    const size_t size = static_cast<size_t>(chip.unFlashSize) + chip.unINFO_SIZE;
    StampBase(burnPath);
    CCodeImage &code = ctx.CodeImage();
    code.Allocate(size);
    int result = LoadResult(code.LoadBurnFile(burnPath, chip.unFlashSize, false, false));
    if (result != RQ36_TOOL_DONE) return result;
    // Any mode other than 0 stores the two words given, here those the burn file reader left in
    // the image.
    SetConfigWord(1, code.configWord[0], code.configWord[1]);
    std::string iapChoice;
    chip.GetIapRangeText(code.infoByte, iapChoice);
    if (!iapChoice.empty()) SetConfig(kIapRangeCaption, iapChoice.c_str());
    const uint8_t blank = chip.BlankByte();
    const uint32_t hi = chip.unCrc16HiAddr, lo = chip.unCrc16LoAddr;
    // A byte that is not blank at either address is taken as a stored CRC. Both bytes go back to
    // blank and the on-chip CRC option is turned on instead, as the overlay may change the code
    // that the old value covered. With a blank value of 0xFF, the pair 0x12, 0xFF counts as stored
    // and 0xFF, 0xFF does not. The range test keeps both indexes inside the image.
    if (hi < size && lo < size && (code.data[hi] != blank || code.data[lo] != blank)) {
        code.data[hi] = code.data[lo] = blank;
        SetConfig(kOnChipCrcOption, kOnChipCrcEnable);
    }
    // An absent HEX file is no error: the result of the burn file stands. One that exists but
    // fails to load fails the whole call and clears the loaded flag.
    if (hexPath && platform::PathExists(platform::ResolveCaseBlind(hexPath)))
        result = LoadResult(code.OverlayHexFile(hexPath, size));
    return result;
}

// ---- Burn file and HEX writer ----

int CToolSession::MakeJorv(char *text) {
    // text needs room for RQ36_MESSAGE_TEXT_MIN bytes. It is left unwritten by the two early
    // failures, and filled after the maker has run, whether that succeeded or not.
    if (!bound_ || !text) return RQ36_TOOL_FAILED;
    CJorvInfo &ctx = s_.ctx;
    const std::string &base = ctx.Project().m_strProjectBase;
    const bool renamed = ctx.Folder().customization.enabled && ctx.Folder().customization.jorvNameChange;
    const std::string extension = renamed ? ctx.Folder().customization.jorvExtension : ".jorv";
    // Without a loaded image the burn image is fetched from the project base, so this can follow
    // initialisation directly.
    if (!imageLoaded_ && !ctx.FlashCtrl().LoadBurnImage(base, false)) return RQ36_TOOL_FAILED;
    imageLoaded_ = true;
    CBurnFileMaker &maker = ctx.BurnFileMaker();
    maker.useContextImage = true;
    maker.suppressSideFiles = true; // a tool's burn file comes alone, no trace files beside the user's
    // Summary and last message are emptied so that the text returned below belongs to this run and
    // not to an earlier one.
    maker.summary.clear();
    ctx.Host().lastMessage.clear();
    const int made = maker.MakeBurnFile(*ctx.Selection().chip, base + extension, base, kToolBurnFlags);
    std::string message = made == kBurnMade ? maker.summary : ctx.Host().lastMessage;
    if (block_) {
        const std::string folder = FieldText(block_->projectFolder, sizeof block_->projectFolder);
        const std::string ide = FieldText(block_->ideProjectFile, sizeof block_->ideProjectFile);
        const std::string hex = FieldText(block_->hexBase, sizeof block_->hexBase);
        message += renamed
                       ? FormatChecked("\n\n\n\n\nProjecFolder:%s\nPrjectFile:%s\nHexFile:%s.hex\nBurnedFile:%s%s\n",
                                       {folder, ide, hex, hex, extension})
                       : FormatChecked("\n\n\n\n\nProjecFolder:%s\nPrjectFile:%s\nHexFile:%s.hex\nJovrFile:%s.jorv\n",
                                       {folder, ide, hex, hex});
    }
    CopyOut(text, RQ36_MESSAGE_TEXT_MIN, message);
    return made == kBurnMade ? RQ36_TOOL_DONE : RQ36_TOOL_FAILED;
}

int CToolSession::GenerateHexFile(const char *path, int fill) {
    if (!bound_ || !path) return RQ36_TOOL_FAILED;
    const IC_INFO &chip = *s_.ctx.Selection().chip;
    // The code end is an address, so it must lie below the flash size; an equal value is already
    // one past the last byte.
    if (chip.unCodeEndAddr >= chip.unFlashSize) return RQ36_TOOL_FAILED;
    // Bytes 0 to the code end, written up to the code end rounded up to an even length.
    const size_t length = (static_cast<size_t>(chip.unCodeEndAddr) + 1) & ~size_t{1};
    std::vector<uint8_t> bytes(static_cast<size_t>(chip.unCodeEndAddr) + 1);
    // Seeded from the clock, so random files differ between runs. The generator serves any fill
    // value other than blank and zero.
    std::mt19937 random(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    for (size_t a = 0; a < bytes.size(); ++a) {
        // Tested before the fill mode, so the reserved bytes are 0 even in a blank or random file.
        if (a >= kGenerateReservedStart && a <= kGenerateReservedEnd)
            bytes[a] = 0;
        else if (fill == kGenerateFillBlank)
            bytes[a] = 0xFF;
        else if (fill == kGenerateFillZero)
            bytes[a] = 0;
        else
            bytes[a] = static_cast<uint8_t>(random());
    }
    std::string out;
    // A HEX record's own address has 16 bits. A length of exactly 0x10000 still ends at 0xFFFF, so
    // the last argument becomes true only above that.
    AppendHexRecords(out, bytes.data(), 0, length, length > 0x10000);
    out += kHexEndRecord;
    return WriteWholeFile(path, out) ? RQ36_TOOL_DONE : RQ36_TOOL_FAILED;
}

// ---- Configuration ----

void CToolSession::SetParam(const uint8_t *config, bool noMessageBox) {
    // There is no result to return, so an unbound call is ignored silently. A null config changes
    // the message box setting alone.
    if (!bound_) return;
    s_.ctx.Host().messageBoxesOff = noMessageBox;
    if (config) LoadConfigFromImage(config, RQ36_CONFIG_BLOCK_SIZE, *s_.ctx.Selection().chip, kConfigBufferMode);
}

// Needs no binding; it hands out what the burn file maker and the host record hold at the moment.
// text may be null.
void CToolSession::GetParam(int &checksum, char *text) {
    checksum = s_.ctx.BurnFileMaker().imageChecksum;
    if (text) CopyOut(text, RQ36_MESSAGE_TEXT_MIN, s_.ctx.Host().lastMessage);
}

int CToolSession::SetConfigWord(int mode, uint16_t word1, uint16_t word2) {
    if (!bound_) return RQ36_TOOL_FAILED;
    CJorvInfo &ctx = s_.ctx;
    IC_INFO &chip = *ctx.Selection().chip;
    // Mode 0 ignores both words and restores the chip's defaults, copying them to the selection's
    // system bytes too.
    if (mode == 0) {
        chip.LoadDefaultConfig();
        std::copy(std::begin(chip.byCfg), std::end(chip.byCfg), std::begin(ctx.Selection().sysCfgBytes));
        return RQ36_TOOL_DONE;
    }
    const uint8_t lo1 = word1 & 0xFF, hi1 = word1 >> 8, lo2 = word2 & 0xFF, hi2 = word2 >> 8;
    // With an option size of 1 the high byte of the first word is dropped and byte 3 keeps its
    // value. The words 0x12A5 and 0x34C3 give A5, C3, 34 here, and A5, 12, C3, 34 in the other
    // layout.
    if (chip.unOPT_SIZE == 1) {
        chip.byCfg[0] = lo1;
        chip.byCfg[1] = lo2;
        chip.byCfg[2] = hi2;
    } else {
        chip.byCfg[0] = lo1;
        chip.byCfg[1] = hi1;
        chip.byCfg[2] = lo2;
        chip.byCfg[3] = hi2;
    }
    DecodeChoices();
    return RQ36_TOOL_DONE;
}

// Matches by substring and case, and does not stop at the first hit: each row whose caption
// contains option is searched, and if several choices in a row match, the last decides the bits
// under the mask. Fails, with the bytes unchanged, when nothing matches.
int CToolSession::SetConfig(const char *option, const char *choice) {
    if (!bound_ || !option || !choice) return RQ36_TOOL_FAILED;
    IC_INFO &chip = *s_.ctx.Selection().chip;
    bool set = false;
    for (size_t r = 0; r < chip.unOptionCount && r < chip.optionTable.size(); ++r) {
        const OPTION_ROW &row = chip.optionTable[r];
        if (row.szCaption.find(option) == std::string::npos) continue;
        if (row.nByteIndex < 0 || row.nByteIndex >= kConfigByteCount) continue;
        // The second limit keeps j inside the row's value array, should the list of texts be
        // longer.
        for (size_t j = 0; j < row.choices.size() && j < static_cast<size_t>(kOptionValuesPerRow); ++j) {
            if (row.choices[j].find(choice) == std::string::npos) continue;
            uint8_t &byte = chip.byCfg[row.nByteIndex];
            // Replaces the row's own bits and keeps its neighbours: 0xFF with mask 0x0C and value
            // 0x04 becomes 0xF3, then 0xF7.
            byte = static_cast<uint8_t>((byte & ~row.nMask) | row.nValue[j]);
            set = true;
        }
    }
    DecodeChoices();
    return set ? RQ36_TOOL_DONE : RQ36_TOOL_FAILED;
}

// Computes nothing itself: it leaves the request and length with the burn file maker that MakeJorv
// uses, so it belongs before that call. A length equal to the flash size is still accepted.
int CToolSession::CalAppChecksum(uint32_t length) {
    if (!bound_ || length > s_.ctx.Selection().chip->unFlashSize) return RQ36_TOOL_FAILED;
    CBurnFileMaker &maker = s_.ctx.BurnFileMaker();
    maker.appChecksumRequest = true;
    maker.appChecksumLength = length;
    return RQ36_TOOL_DONE;
}
