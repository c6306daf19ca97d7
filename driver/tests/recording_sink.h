// A host sink for the driver's tests: it records every notice, question, IDE text and progress
// step instead of showing them, and answers every question with `answer`.
#pragma once
#include <string>
#include <vector>

#include "context/host_sink.h"

class RecordingSink : public HostSink {
  public:
    void ShowMessage(const std::string &text) override { messages.push_back(text); }
    bool AskOkCancel(const std::string &text) override {
        questions.push_back(text);
        return answer;
    }
    void IdeText(const std::string &text) override { ideTexts.push_back(text); }
    void Progress(ProgressEvent, int percent, const std::string &) override { progress.push_back(percent); }
    // True when a message contains the text.
    bool Shown(const std::string &text) const {
        for (const std::string &m : messages)
            if (m.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> messages, questions, ideTexts;
    std::vector<int> progress;
    bool answer = true;
};
