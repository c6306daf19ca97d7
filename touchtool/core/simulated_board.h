// The simulated board: rq36sim from the program folder, on a private socket, for a download
// without hardware. While the object lives, RQ36_BOARD names that socket, so the driver the
// download loads talks to it; the board is ended when the object ends.
#pragma once
#include <string>

#include "core/files.h"

namespace touchtool {

class SimulatedBoard {
  public:
    // Starts rq36sim of `appFolder` for the chip `device` and waits until it writes "ready";
    // throws std::runtime_error when it cannot start or never becomes ready.
    SimulatedBoard(const std::string &appFolder, const std::string &device);
    ~SimulatedBoard();
    SimulatedBoard(const SimulatedBoard &) = delete;
    SimulatedBoard &operator=(const SimulatedBoard &) = delete;

  private:
    void WaitUntilReady(const std::string &output);
    void End();

    TemporaryFolder folder_;
    int pid_ = -1;
};

} // namespace touchtool
