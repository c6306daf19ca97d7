// The tool exports that work on the board: a self-contained download of a HEX file and the read
// of the whole flash. Both size every buffer from the chip record.
#include <algorithm>
#include <vector>

#include "chipdb/text_format.h"
#include "emulink/driver_router.h"
#include "host/tool_session.h"
#include "paths.h"

int CToolSession::DownloadFailed(const std::string &text) {
    Show(text);
    s_.ctx.StopTarget();
    return RQ36_TOOL_FAILED;
}

int CToolSession::DownloadHex(const char *path, int erase) {
    CJorvInfo &ctx = s_.ctx;
    if (!bound_ || !path || !ctx.Router()) return RQ36_TOOL_FAILED;
    IC_INFO &chip = *ctx.Selection().chip;
    CJvDriverRouter &driver = *ctx.Router();
    CFlashCtrl &flash = ctx.FlashCtrl();
    CCodeImage &image = ctx.CodeImage();
    const uint32_t flashSize = chip.unFlashSize;
    // The image holds the flash and, for a chip whose configuration lies beyond it, that too.
    const size_t imageBytes =
        std::max<size_t>(flashSize, chip.unOPT_SADDR >= flashSize ? size_t{chip.unOPT_SADDR} + chip.unOPT_SIZE : 0);

    // Steps 1-2: the board (with the session's buffers), and the file's image (without a file the
    // image loaded before).
    if (ctx.InitTarget() != kTargetDone) return DownloadFailed("Download Failed!"); // no board: nothing more
    if (platform::PathExists(platform::ResolveCaseBlind(path))) {
        if (!flash.PrepareDownloadImage(path, imageBytes, true)) return DownloadFailed("Download Failed!");
        imageLoaded_ = true;
    }
    if (!imageLoaded_) return DownloadFailed("Download Failed!");            // nothing loaded
    if (image.data.size() < imageBytes) image.data.resize(imageBytes, 0xFF); // blank beyond the flash

    // Step 3: writer mode and the chip's parameters.
    driver.SetMode(eIceMode);
    driver.API_ICE_SetICEType(static_cast<uint8_t>(chip.unICROM_TYPE), static_cast<uint8_t>(chip.unICROM_DLTIME),
                              chip.unICROM_BUSY != 0, chip.unICROM_IIC2 != 0, chip.bLowVDDRead, chip.bDelayMode2,
                              chip.bWriteWord, static_cast<uint8_t>(chip.unICWriteByteDelayTime));
    driver.EnableWriterModeEntry(true);
    ctx.FlowControl().ApplyStep("InitialTarget_ReadID");

    // Step 4: the erase writes zeros over the whole flash.
    if (erase) {
        const std::vector<uint8_t> zeros(flashSize, 0);
        if (!driver.API_ICE_WriteCodeAnyLen(zeros.data(), 0, flashSize, flashSize, chip.unICROM_TYPE, kAreaMain,
                                            chip.bDelayMode))
            return DownloadFailed("Erase Failed!");
    }
    // Steps 5-7: the chip (its information area entered anew), the page erase, the markers.
    driver.SetMode(eIceMode);
    if (!flash.CheckChipId()) return DownloadFailed("Download Failed!");
    flash.ErasePageArea(kAreaMain, 0xFF, 3);
    chip.ParseBootVector();
    std::vector<uint32_t> markers = {kDownloadMarkerOffset};
    if (chip.bBootVector && chip.unBootVector != 0) markers.push_back(chip.unBootVector + kDownloadMarkerOffset);
    for (uint32_t at : markers) {
        // A boot vector whose markers would leave the flash is a chip-data fault: refused.
        if (at + sizeof kMarkerBytes > flashSize)
            return DownloadFailed(FormatChecked("The boot vector 0x%X of %s lies outside the flash.",
                                                {chip.unBootVector, ctx.Selection().name}));
        std::copy(std::begin(kMarkerBytes), std::end(kMarkerBytes), image.data.begin() + at);
    }

    // Steps 8-9: program the flash, read it back and compare.
    driver.SetMode(eIceMode);
    driver.EnableWriterModeEntry(true);
    if (!driver.API_ICE_WriteCodeAnyLen(image.data.data(), 0, flashSize, flashSize, chip.unICROM_TYPE, kAreaMain,
                                        chip.bDelayMode))
        return DownloadFailed("Download Failed!");
    std::vector<uint8_t> readBack(flashSize, 0);
    if (!driver.API_ICE_ReadCodeAnyLen(readBack.data(), 0, flashSize, chip.unICROM_TYPE, kAreaMain) ||
        !std::equal(readBack.begin(), readBack.end(), image.data.begin()))
        return DownloadFailed("Verify Failed!");

    // Step 10: a system configuration beyond the flash goes to its own page.
    if (chip.unOPT_SADDR >= flashSize) {
        flash.ErasePageArea(kAreaSecond, (chip.unOPT_SADDR % flashSize) >> 8, 2);
        if (!driver.API_ICE_WriteCodeAnyLen(image.data.data() + chip.unOPT_SADDR, chip.unOPT_SADDR, chip.unOPT_SIZE,
                                            flashSize, chip.unICROM_TYPE, kAreaMain, chip.bDelayMode))
            return DownloadFailed("Download Failed!");
    }

    // Step 11: run the chip and close the board; a chip that does not start is no success.
    if (!driver.Call(API_JV4410_EnterICEMode) || !driver.Call(API_JV4410_ResetNoBreak))
        return DownloadFailed(ctx.MessageText("ICEMsg_ChipResetFailed"));
    ctx.StopTarget();
    Show("Download + Verify Successful!");
    return RQ36_TOOL_DONE;
}

int CToolSession::ReadRom(uint8_t *buffer) {
    CJorvInfo &ctx = s_.ctx;
    if (!bound_ || !buffer) return RQ36_TOOL_FAILED;
    const IC_INFO &chip = *ctx.Selection().chip;
    if (chip.unFlashSize > RQ36_ROM_BUFFER_MIN) return RQ36_TOOL_FAILED;
    int result = RQ36_TOOL_FAILED;
    if (ctx.InitTarget() == kTargetDone && ctx.FlashCtrl().CheckChipId()) {
        CJvDriverRouter &driver = *ctx.Router();
        driver.SetMode(eIceMode);
        ctx.FlowControl().ApplyStep("Test_ReadRom");
        // The host's buffer gets the flash only when the board sent all of it.
        std::vector<uint8_t> flash(chip.unFlashSize, 0xFF);
        if (driver.API_ICE_ReadCodeAnyLen(flash.data(), 0, chip.unFlashSize, chip.unICROM_TYPE, kAreaMain)) {
            std::copy(flash.begin(), flash.end(), buffer);
            result = RQ36_TOOL_DONE;
        }
    }
    ctx.StopTarget();
    return result;
}
