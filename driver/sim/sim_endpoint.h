// The simulated board at the end of the board link: it answers the link's frames (board_link.h)
// with its USB or SCSI face, over rq36sim's socket or, for unit tests, in the same process.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "emulink/board_link.h"
#include "sim/sim_board.h"
#include "sim/sim_fronts.h"
#include "sim_transport.h"

// The simulated USB board's USB device, shared by both of its collections.
constexpr const char *kSimHidParent = "sim-usb-board";

class SimEndpoint {
  public:
    SimEndpoint(SimBoard &board, const std::string &inquiryName)
        : board_(board), hid_(board), scsi_(board, inquiryName) {}
    // Answers one request; false when the board gives no reply.
    bool Handle(const platform::boardlink::FrameHeader &request, const std::vector<uint8_t> &payload,
                platform::boardlink::FrameHeader &reply, std::vector<uint8_t> &replyPayload);
    SimBoard &Board() { return board_; }

  private:
    SimBoard &board_;
    HidFront hid_;
    ScsiFront scsi_;
};

// The board in the same process: an exchange without a reply counts as a time-out at once.
class InProcessChannel : public platform::SimChannel {
  public:
    explicit InProcessChannel(SimEndpoint &endpoint) : endpoint_(endpoint) {}
    platform::ExchangeResult Exchange(platform::boardlink::FrameHeader &request, const std::vector<uint8_t> &payload,
                                      platform::boardlink::FrameHeader &reply, std::vector<uint8_t> &replyPayload,
                                      int timeoutMs) override;

  private:
    SimEndpoint &endpoint_;
    uint32_t sequence_ = 0;
};
