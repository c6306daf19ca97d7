// Helpers of the touch-key tool's tests: a private temporary folder, files written into it, a
// user interface that answers from a table and records what it was shown, and a build output
// window that keeps its lines.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/files.h"
#include "core/user_interface.h"

namespace touchtool::test {

class TempFolder {
  public:
    TempFolder() : path_(MakePrivateFolder(GetTempFolder(), "tktest_")) {}
    ~TempFolder() { DeleteFolder(path_); }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    const std::string &path() const { return path_; }
    std::string operator/(const std::string &name) const { return JoinPath(path_, name); }

  private:
    std::string path_;
};

// Writes a file, making its folders.
void WriteFile(const std::string &path, const std::string &bytes);
std::string ReadFile(const std::string &path);

// One entry of a zip archive made by a test: its stored name, bytes and Unix mode (a link is a
// mode of S_IFLNK with the target as its bytes).
struct ZipEntrySpec {
    std::string name;
    std::string bytes;
    unsigned mode = 0100644;
};
// Writes a zip archive made on Unix with these entries.
void WriteZip(const std::string &path, const std::vector<ZipEntrySpec> &entries);

struct Notice {
    std::string id;
    std::string text;
    NoticeIcon icon;
};

class RecordingUi : public UserInterface {
  public:
    std::map<std::string, bool> answers; // question id -> answer (missing: the test fails)
    std::vector<std::string> questions;  // ids in the order asked
    std::vector<Notice> notices;
    std::vector<std::string> savePaths; // handed out in order
    bool AskYesNo(const std::string &id, const std::string &, const std::string &) override {
        questions.push_back(id);
        auto it = answers.find(id);
        EXPECT_NE(it, answers.end()) << "unexpected question " << id;
        return it != answers.end() && it->second;
    }
    void Notify(const std::string &id, const std::string &text, const std::string &, NoticeIcon icon) override {
        notices.push_back({id, text, icon});
    }
    std::string AskSavePath(const std::string &, const std::string &) override {
        if (savePaths.empty()) return std::string();
        std::string path = savePaths.front();
        savePaths.erase(savePaths.begin());
        return path;
    }
    std::vector<std::string> NoticeIds() const {
        std::vector<std::string> ids;
        for (const Notice &n : notices) ids.push_back(n.id);
        return ids;
    }
};

class RecordingOutput : public BuildOutput {
  public:
    std::vector<std::pair<int, std::string>> lines;
    void AppendLine(int level, const std::string &line) override { lines.emplace_back(level, line); }
    void Clear() override { lines.clear(); }
    std::string Text() const override {
        std::string all;
        for (const auto &[level, line] : lines) all += line + "\n";
        return all;
    }
    bool Has(int level, const std::string &line) const {
        for (const auto &[l, text] : lines)
            if (l == level && text == line) return true;
        return false;
    }
};

} // namespace touchtool::test
