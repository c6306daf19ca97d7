// The commands of rq36probe, each over a driver context loaded from a driver folder.
#pragma once
#include <string>
#include <vector>

#include "chipdb/host_sink.h"
#include "context/project_settings.h"

// Exit codes of rq36probe.
constexpr int kProbeDone = 0;
constexpr int kProbeFailed = 1;
constexpr int kProbeBadInput = 2;

// Notices on stderr ("notice: TEXT"); questions answered by `answerYes`.
class StderrSink : public HostSink {
  public:
    explicit StderrSink(bool answerYes) : answerYes_(answerYes) {}
    void ShowMessage(const std::string &text) override;
    bool AskOkCancel(const std::string &text) override;
    void IdeText(const std::string &text) override;
    void Progress(ProgressEvent, int, const std::string &) override {}

  private:
    bool answerYes_;
};

struct ProbeOptions {
    std::string driverDir; // --driver-dir, else the folder rq36probe lies in (links resolved)
    PROJECT_SETTINGS project;
    bool answerYes = false;
};

class CJorvInfo;

// Loads the driver folder of the options into the context, and the chip when `chip` is not empty.
// kProbeDone, or the exit code with the reason on stderr: a folder or chip file that is malformed,
// or a chip the chip list does not name, is bad input.
int LoadProbeChip(CJorvInfo &ctx, const ProbeOptions &options, const std::string &chip);
// kProbeDone when the file reads as Intel HEX, else kProbeBadInput with "FILE:LINE: what" on stderr:
// the input of a download, a verify or a burn file is checked before the board or the maker sees it.
int CheckHexInput(const std::string &file);

// Runs one command (its name first in `args`); prints its results on stdout.
int RunProbeCommand(const ProbeOptions &options, const std::vector<std::string> &args);
