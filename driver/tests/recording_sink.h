// A host sink for the driver's tests: it records every notice, question, IDE text, progress
// percentage and connection-lost message instead of showing them, and answers every question with
// `answer`.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "chipdb/host_sink.h"
#include "rq36_host_abi.h"

class RecordingSink : public HostSink {
  public:
    void ShowMessage(const std::string &text) override { messages.push_back(text); }
    bool AskOkCancel(const std::string &text) override {
        questions.push_back(text);
        return answer;
    }
    void IdeText(const std::string &text) override {
        ideTexts.push_back(text);
        if (onText) onText(text);
    }
    void Progress(ProgressEvent event, int percent, const std::string &) override {
        if (event == ProgressEvent::Percent) percents.push_back(percent);
    }
    void Notify(unsigned code, int, bool) override {
        if (code == RQ36_MSG_CONNECTION_LOST) ++lost;
    }
    // True when a text line for the host's window contains the text.
    bool Said(const std::string &text) const { return AnyContains(ideTexts, text); }
    // True when a message contains the text.
    bool Shown(const std::string &text) const { return AnyContains(messages, text); }

    std::vector<std::string> messages, questions, ideTexts;
    std::vector<int> percents;
    int lost = 0;
    bool answer = true;
    std::function<void(const std::string &)> onText; // the host's handling of a text line

  private:
    static bool AnyContains(const std::vector<std::string> &lines, const std::string &text) {
        for (const std::string &line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};
