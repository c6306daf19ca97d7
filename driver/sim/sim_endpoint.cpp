/*
 * Turns one request frame of the board link into a call on the simulated board's USB or SCSI front
 * and packs the outcome into a reply frame. List requests are answered here from the board's kind,
 * while transfers go to the front, whose result becomes the reply's status. When Handle returns
 * false, the in-process channel reports a time-out.
 */
#include "sim/sim_endpoint.h"

#include "emulink/board_constants.h"

using platform::boardlink::FrameHeader;

bool SimEndpoint::Handle(const FrameHeader &request, const std::vector<uint8_t> &payload, FrameHeader &reply,
                         std::vector<uint8_t> &replyPayload) {
    namespace link = platform::boardlink;
    reply = FrameHeader();
    reply.sequence = request.sequence;
    reply.type = request.type;
    reply.target = request.target;
    replyPayload.clear();
    int status = 1;
    switch (request.type) {
    case link::kFrameHidList:
        // A board of the other kind still answers with status 1 and an empty list, whereas a
        // transfer meant for the other kind gets no reply at all.
        if (board_.Kind() == SimKind::Hid) {
            std::string lines;
            const struct {
                int index;
                uint16_t page, usage;
            } collections[] = {{kSimCommandCollection, kCommandUsagePage, kCommandUsage},
                               {kSimDataCollection, kDataUsagePage, kDataUsage}};
            for (const auto &c : collections)
                lines += link::SimCollectionLine(platform::kSimHidPathPrefix + std::to_string(c.index), kBoardVendorId,
                                                 kBoardProductId, c.page, c.usage, kSimHidParent);
            replyPayload.assign(lines.begin(), lines.end());
        }
        break;
    case link::kFrameScsiList:
        if (board_.Kind() == SimKind::Scsi) {
            std::string line = std::string(platform::kSimScsiNamePrefix) + "0\n";
            replyPayload.assign(line.begin(), line.end());
        }
        break;
    case link::kFrameHidWrite:
        if (board_.Kind() != SimKind::Hid) return false;
        status = hid_.OnWrite(request.target, payload.data(), payload.size());
        break;
    case link::kFrameHidRead:
        if (board_.Kind() != SimKind::Hid) return false;
        replyPayload.assign(request.wantedBytes, 0);
        status = hid_.OnRead(request.target, replyPayload.data(), replyPayload.size());
        // Without a completed transfer the zero-filled buffer must go, or payloadBytes would
        // announce data the board never sent.
        if (status != platform::kHidTransferDone) replyPayload.clear();
        break;
    case link::kFrameScsiExecute: {
        if (board_.Kind() != SimKind::Scsi) return false;
        const auto direction = static_cast<platform::ScsiDataDirection>(request.direction);
        // An In command gets a zeroed buffer to fill; otherwise the front works on a copy, since
        // the payload is const.
        std::vector<uint8_t> data =
            direction == platform::ScsiDataDirection::In ? std::vector<uint8_t>(request.wantedBytes, 0) : payload;
        status = scsi_.Execute(request.cdb, direction, data.data(), data.size());
        if (direction == platform::ScsiDataDirection::In && status == 1) replyPayload = data;
        break;
    }
    default: return false;
    }
    // kNoReply is a marker between front and endpoint and never reaches reply.status.
    if (status == kNoReply) return false;
    reply.status = status;
    reply.payloadBytes = static_cast<uint32_t>(replyPayload.size());
    return true;
}

platform::ExchangeResult InProcessChannel::Exchange(FrameHeader &request, const std::vector<uint8_t> &payload,
                                                    FrameHeader &reply, std::vector<uint8_t> &replyPayload, int) {
    // Numbering starts at 1, and the caller's header is changed in place.
    request.sequence = ++sequence_;
    request.payloadBytes = static_cast<uint32_t>(payload.size());
    if (!endpoint_.Handle(request, payload, reply, replyPayload)) return platform::ExchangeResult::TimedOut;
    return platform::ExchangeResult::Reply;
}
