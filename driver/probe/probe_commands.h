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

// Runs one command (its name first in `args`); prints its results on stdout.
int RunProbeCommand(const ProbeOptions &options, const std::vector<std::string> &args);
