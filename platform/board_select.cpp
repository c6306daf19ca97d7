/*
 * Turns the selection text into a pair of transports, either for the system's devices or for one
 * simulated board.
 */
#include "board_select.h"

#include <cstring>

namespace platform {

bool OpenBoardTransports(const char *selection, BoardTransports &out, std::string &error) {
    std::string value = selection ? selection : "";
    if (value.empty()) {
        out.hid = MakeHidapiTransport();
        out.scsi = MakeSgioTransport();
        return true;
    }
    size_t n = std::strlen(kSimBoardPrefix);
    if (value.compare(0, n, kSimBoardPrefix) != 0) {
        error = std::string(kBoardVariable) + " must be empty or \"sim:SOCKET\", not \"" + value + "\"";
        return false;
    }
    // Both transports get a reference to this channel, so it must outlive them; BoardTransports
    // declares it first and therefore destroys it last.
    out.channel = ConnectSimChannel(value.substr(n), error);
    if (!out.channel) return false;
    out.hid = MakeSimHidTransport(*out.channel);
    out.scsi = MakeSimScsiTransport(*out.channel);
    return true;
}

} // namespace platform
