// The board firmware update of the SCSI-class board.
#include <cstring>

#include "chipdb/text_format.h"
#include "emulink/driver_records.h"
#include "emulink/firmware_file.h"
#include "emulink/scsi_control.h"

bool CJV4410ICE_Control::ReadFirmwareImage(platform::ScsiDevice *board, std::vector<uint8_t> &image) {
    // Sized before the read so that the transfer has its whole buffer; the contents count only
    // when the result is true.
    image.assign(kFirmwareImageBytes, 0);
    ScsiCdb cdb = MakeScsiCdb(kScsiInBlock, kScsiFirmwareRead);
    return CScsiDeviceTable::ScsiRead(board, cdb.data(), UnitsFor(kFirmwareImageBytes), image.data()) != 0;
}

// Handles the boards one after another, and a failure on one moves on to the next. The result is 0
// for a bad file or no board, and 1 otherwise, even when the user cancelled or no board was
// updated.
int CJV4410ICE_Control::UpdateFirmware(const std::string &path) {
    // The whole file is read and checked before any board is touched.
    std::vector<uint8_t> file;
    std::string error;
    if (!ReadFirmwareFile(path, file, error)) {
        Show(error.find(":0: ") != std::string::npos ? "Fail to open file." : error);
        return 0;
    }
    table_.ScsiInit();
    int boards = table_.ScsiFindDevices(kWriterInquiryName);
    if (boards == 0) {
        table_.ScsiCloseDevice(kScsiAllEntries);
        table_.ScsiRelease();
        Show(Text("DlgPageUpdate_ConnectVardoWriter", "Vardo Writer is not connected!!"));
        return 0;
    }
    const ScsiCdb writer = MakeScsiCdb(kScsiOutBlock, kScsiEnterWriterMode);
    int updated = 0;
    for (int i = 0; i < boards && i < kMaxUpdateBoards; ++i) {
        platform::ScsiDevice *board = table_.ScsiGetHandle(i);
        if (!CScsiDeviceTable::ScsiExecute(board, writer.data(), nullptr, 0, kScsiDataOut)) {
            Show("Enter Write Mode Fail!!");
            continue;
        }
        uint8_t check[kDataUnitBytes];
        ScsiCdb readPc = MakeScsiCdb(kScsiInBlock, kScsiReadPc);
        // Only the success of this read matters, as a test that the board answers; the bytes are
        // not used.
        if (!CScsiDeviceTable::ScsiRead(board, readPc.data(), 1, check)) {
            Show(records_->MessageText("DlgPageUpdate_ConnectCorvel"));
            continue;
        }
        std::vector<uint8_t> current;
        if (!CScsiDeviceTable::ScsiExecute(board, writer.data(), nullptr, 0, kScsiDataOut)) {
            Show("UpdateFW Enter Writer Mode Error!!");
            continue;
        }
        if (!ReadFirmwareImage(board, current)) {
            Show("UpdateFW Read ROM Error!!");
            continue;
        }
        std::string caption =
            FormatChecked(records_->MessageText("DlgPageUpdate_UpdateNote"), {records_->files.projectFileName});
        std::string question =
            FormatChecked(records_->MessageText("DlgPageUpdate_UpdateCheck"),
                          {FirmwareMajor(current), FirmwareMinor(current), FirmwareMajor(file), FirmwareMinor(file)});
        // Cancel ends the loop for the remaining boards too, but the success message for boards
        // already done and the closing below still follow.
        if (!records_->sink.AskOkCancel(caption + "\n\n" + question)) break;
        // The byte comparison decides, since equal images also carry equal versions. A file of the
        // same version with other bytes, or an older one, is still programmed once the user
        // agrees.
        if (FirmwareMajor(current) == FirmwareMajor(file) && FirmwareMinor(file) <= FirmwareMinor(current) &&
            current == file) {
            Show(records_->MessageText("DlgPageUpdate_UpdateLatest"));
            continue;
        }
        if (!CScsiDeviceTable::ScsiExecute(board, writer.data(), nullptr, 0, kScsiDataOut)) {
            Show("Enter Writer Mode Error!!");
            continue;
        }
        ScsiCdb program = MakeScsiCdb(kScsiOutBlock, kScsiFirmwareProgram);
        if (!CScsiDeviceTable::ScsiWrite(board, program.data(), UnitsFor(kFirmwareImageBytes), file.data())) {
            Show(records_->MessageText("ICEMsg_WriteRomError"));
            continue;
        }
        std::vector<uint8_t> back;
        // Both reads must succeed, but each refills the buffer, so the comparison sees only the
        // second.
        if (!ReadFirmwareImage(board, back) || !ReadFirmwareImage(board, back)) {
            Show(records_->MessageText("ICEMsg_ReadRomError"));
            continue;
        }
        if (back != file) {
            Show(records_->MessageText("ICEMsg_CompareError"));
            continue;
        }
        // Reached only after the read-back matched, so the count holds verified boards.
        ++updated;
    }
    // Shown once for the whole run, even if another board failed with its own message.
    if (updated > 0) Show(records_->MessageText("DlgPageUpdate_UpdateSuccess"));
    table_.ScsiCloseDevice(kScsiAllEntries);
    table_.ScsiRelease();
    // The table's handles are closed by now, so the session state must not keep one.
    State().g_hDev = nullptr;
    return 1;
}
