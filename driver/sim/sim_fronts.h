// The simulated board's two faces: the USB board (a command collection taking "USBC" blocks and a
// data collection carrying the data phases) and the SCSI-class board (vendor command blocks with
// a data phase, and the INQUIRY that names the board). Both drive one SimBoard.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "emulink/jv_ice_usb.h"
#include "scsi_transport.h"
#include "sim/sim_board.h"

// Results of a front end's handling: a reply status, or no reply at all.
constexpr int kNoReply = -100;

// Indexes of the USB board's collections.
constexpr int kSimCommandCollection = 0;
constexpr int kSimDataCollection = 1;

class HidFront {
  public:
    explicit HidFront(SimBoard &board) : board_(board) {}
    // One report written to a collection (report ID byte first); the transfer's result.
    int OnWrite(int collection, const uint8_t *report, size_t length);
    // One report read from a collection; kHidTransferTimeout when the board has nothing to send.
    int OnRead(int collection, uint8_t *report, size_t length);

  private:
    void Execute(const UsbBlock &block, const std::vector<uint8_t> &data);
    // A written report's result: done, or no reply from a board lost as it carried the command out.
    int Reply() const;

    SimBoard &board_;
    UsbBlock pendingBlock_{};
    size_t pendingBytes_ = 0; // data still expected for the pending block
    std::vector<uint8_t> pendingData_;
    bool pending_ = false;
    std::deque<uint8_t> replies_; // data-in bytes, whole reports
};

class ScsiFront {
  public:
    explicit ScsiFront(SimBoard &board, const std::string &inquiryName) : board_(board), name_(inquiryName) {}
    // One command block with its data phase; 1 good status, 0 failed, kNoReply.
    int Execute(const uint8_t cdb[platform::kScsiCdbBytes], platform::ScsiDataDirection direction, uint8_t *data,
                size_t length);

  private:
    // Execute without the last check: the reply of a board lost as it carried the command out.
    int CarryOut(const uint8_t cdb[platform::kScsiCdbBytes], platform::ScsiDataDirection direction, uint8_t *data,
                 size_t length);

    SimBoard &board_;
    std::string name_;
};
