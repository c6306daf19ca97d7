/*
 * Finds out at start-up whether a newer program version is offered and hands over to a separate
 * updater program. CheckForUpdate writes the updater kit, then lets a worker thread fetch the
 * server's reply and post it; OnUpdateReply compares the numbers, asks the user and calls
 * StartUpdater. RunUpdater reaches StartUpdater without a request or a comparison. The kit belongs
 * to frame.updaterKit, which must have extracted it before the updater can start. A version of 0
 * stands for none.
 */
#include "core/update_check.h"

#include "core/http_client.h"
#include "core/main_frame.h"
#include "core/tool_process.h"
#include "output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>

namespace touchtool {

#ifndef PALMORA_UPDATE_SERVER
#error "PALMORA_UPDATE_SERVER (the update server's base address) is a build setting"
#endif

// Modes of the kit's files.
constexpr mode_t kKitProgramMode = 0700;
constexpr mode_t kKitFileMode = 0600;

std::string UpdateServerAddress() {
    // A variable that is set but empty counts as unset.
    const char *address = std::getenv("PALMORA_UPDATE_URL");
    return address && *address ? address : PALMORA_UPDATE_SERVER;
}

// The decimal number at the start of `text` (after blanks and a sign, as atoi reads it); false
// when its digits are more than nine.
static bool DecimalField(const std::string &text, int32_t &value) {
    size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    bool negative = pos < text.size() && text[pos] == '-';
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
    int64_t number = 0;
    size_t digits = 0;
    for (; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])); ++pos, ++digits) {
        // The tenth digit ends the parse before it is added, so number stays at or below 999999999
        // and fits int32_t with either sign. Leading zeros count too: "0000000012" is refused.
        // value is then left untouched.
        if (digits == kMaxVersionDigits) return false;
        number = number * 10 + (text[pos] - '0');
    }
    // Text without digits arrives here with number 0 and still succeeds; whatever follows the
    // digits is ignored, so "12b" gives 12.
    value = static_cast<int32_t>(negative ? -number : number);
    return true;
}

int32_t ParseVersionNumber(const std::string &text, const std::string &key) {
    size_t at = text.find(key);
    if (at == std::string::npos) return 0;
    size_t equals = text.find('=', at + key.size());
    if (equals == std::string::npos) return 0;
    // Everything up to the first digit is skipped, a sign included: "Current Version = v12.3"
    // gives 12.
    size_t first = equals + 1;
    while (first < text.size() && !std::isdigit(static_cast<unsigned char>(text[first]))) ++first;
    size_t end = first;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    int32_t value = 0;
    if (end - first > kMaxVersionDigits || !DecimalField(text.substr(first, end - first), value)) return 0;
    return value;
}

// The first line of a text file; false when it cannot be read.
static bool FirstLine(const std::string &path, std::string &line) {
    std::string text;
    if (!ReadTextFile(path, text)) return false;
    // Without a line break find returns npos and substr takes the whole text. A carriage return
    // before the break stays in the line.
    line = text.substr(0, text.find('\n'));
    return true;
}

int32_t ReadLocalVersion(const std::string &appFolder) {
    std::string line;
    // An unreadable file gives 0, so OnUpdateReply takes any positive number from the server as
    // newer.
    return FirstLine(JoinPath(appFolder, kAppCheckFile), line) ? ParseVersionNumber(line, kCurrentVersionKey) : 0;
}

std::string ReadVersionText(const std::string &appFolder) {
    std::string line;
    return FirstLine(JoinPath(appFolder, kVersionTextFile), line) ? line : std::string();
}

// With the key "K", the reply "K:1,K:0,12,9,note," first yields status "1", so the search resumes
// at the second K; that entry has status "0" and gives newest 12, lowest 9 and text "note".
int32_t ParseUpdateReply(const std::string &reply, const std::string &key, std::string &text, int32_t &lowest) {
    size_t pos = 0;
    while (true) {
        size_t at = reply.find(key, pos);
        // An empty key would match at every position, so it is treated as no entry.
        if (at == std::string::npos || key.empty()) return 0;
        size_t fieldStart = at + key.size() + 1; // behind the key and its separator
        if (fieldStart > reply.size()) return 0;
        std::string fields[4];
        size_t next = fieldStart;
        for (int f = 0; f < 4; ++f) {
            size_t comma = reply.find(',', next);
            // Each field needs its closing comma, the text included, so a reply that ends inside
            // an entry of status "0" gives 0.
            if (comma == std::string::npos) return 0;
            fields[f] = reply.substr(next, comma - next);
            next = comma + 1;
            if (f == 0 && fields[0] != "0") break;
        }
        if (fields[0] != "0") {
            // Only the status was consumed, so the search goes on right behind its comma and the
            // rest of a skipped entry need not be complete.
            pos = next;
            continue;
        }
        int32_t newest = 0, low = 0;
        // Both numbers are parsed into locals first, so text and lowest keep their former values
        // when either is refused.
        if (!DecimalField(fields[1], newest) || !DecimalField(fields[2], low)) return 0;
        lowest = low;
        text = fields[3];
        return newest;
    }
}

bool WriteResourceToFile(const ResourceList &resources, const char *type, int id, const std::string &path,
                         mode_t mode) {
    for (const EmbeddedResource &r : resources) {
        if (r.id != id || std::string(r.type) != type) continue;
        // The mode applies only when open creates the file, and the umask still narrows it.
        // O_NOFOLLOW makes open fail if the path itself is a symbolic link.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0) return false;
        bool ok = platform::WriteAll(fd, std::string_view(reinterpret_cast<const char *>(r.data), r.size)) == 0;
        // close stands first so that it runs even after a failed write; its own error counts
        // because some write errors are only reported there.
        ok = ::close(fd) == 0 && ok;
        return ok;
    }
    return false;
}

bool UpdaterKit::Extract(const ResourceList &resources, const std::string &tempFolder) {
    // A kit from an earlier call goes first, and program_ stays empty unless all three files get
    // written.
    folder_.Remove();
    program_.clear();
    std::string folder = MakePrivateFolder(tempFolder, "JVUpdater_");
    if (folder.empty()) return false;
    // Owns the new folder while the files are written, so an early return removes a half-written
    // kit.
    TemporaryFolder made(folder);
    struct KitFile {
        int id;
        const char *name;
        mode_t mode;
    } const files[] = {{kUpdaterLanguageFileId, kUpdaterLanguageFileName, kKitFileMode},
                       {kUpdaterLibraryId, kUpdaterLibraryName, kKitFileMode},
                       {kUpdaterProgramId, kUpdaterProgramName, kKitProgramMode}};
    for (const KitFile &f : files)
        if (!WriteResourceToFile(resources, kUpdaterResourceType, f.id, JoinPath(folder, f.name), f.mode)) return false;
    made.Release();
    folder_.Reset(folder);
    program_ = JoinPath(folder, kUpdaterProgramName);
    return true;
}

void UpdaterKit::Keep() { folder_.Release(); }

void CUpdateCheck::Join() {
    if (worker_.joinable()) worker_.join();
}

bool CheckForUpdate(CMainFrame &frame, CUpdateCheck &check, const ResourceList &resources,
                    const std::string &serverAddress, const std::string &programPath) {
    UpdateReply base;
    base.installed = ReadLocalVersion(frame.appFolder);
    if (!frame.updaterKit.Extract(resources, GetTempFolder())) {
        frame.ui.Notify("T_FILEERROR", frame.Text("T_FILEERROR"), frame.Text("ID_WIN_TITLE"), NoticeIcon::Warning);
        return false;
    }
    base.updater = frame.updaterKit.Program();
    base.productKey = frame.Text("T_UPDATE_APURL");
    base.entryUrl = serverAddress + frame.Text("T_UPDATE_ENTRY");
    base.programPath = programPath;
    // Assigning to a std::thread that is still joinable ends the program, so the previous worker
    // is joined first. Only then are the flags reset, as that worker could still set them.
    check.Join();
    check.finished_ = false;
    check.answered_ = false;
    // The worker gets base by value, with the texts already looked up on the calling thread. It
    // holds references to the message queue and the two flags, so these must outlive it.
    check.worker_ =
        std::thread([&messages = frame.messages, &finished = check.finished_, &answered = check.answered_, base] {
            UpdateReply found = base;
            CHttpGetter http;
            std::string reply = http.GetUrl(found.entryUrl);
            answered = reply != kHttpFileError;
            found.newest = ParseUpdateReply(reply, found.productKey, found.text, found.lowest);
            messages.PostUpdate(found);
            // Set after the post, so whoever sees Finished() return true knows the reply was
            // already posted.
            finished = true;
        });
    return true;
}

bool CMainFrame::StartUpdater(const std::string &updater, const std::string &productKey, const std::string &entryUrl,
                              const std::string &programPath) {
    int spawnError = 0;
    if (StartProcess({updater, productKey, entryUrl, programPath}, {}, spawnError) < 0) {
        ui.Notify("T_FILEERROR", Text("T_FILEERROR"), Text("ID_WIN_TITLE"), NoticeIcon::Warning);
        return false;
    }
    // Kept only after a successful start; on failure the kit still owns its folder and removes it
    // later.
    updaterKit.Keep();
    closeRequest = CloseRequest::kSaveOffered;
    return true;
}

void CMainFrame::OnUpdateReply(const UpdateReply &reply) {
    // Covers a failed request or unusable reply (0) as well as an installed version that is up to
    // date.
    if (reply.newest == 0 || reply.newest <= reply.installed) return;
    std::string question = FormatLangText(texts, "T_UPDATETEXT", {reply.text});
    if (ui.AskYesNo("T_UPDATETEXT", question, Text("T_UPDATETITLE"))) {
        PromptSaveSolution();
        StartUpdater(reply.updater, reply.productKey, reply.entryUrl, reply.programPath);
    } else if (reply.lowest > reply.installed) {
        ui.Notify("T_VERSION_DEPRECATED", Text("T_VERSION_DEPRECATED"), Text("ID_WIN_TITLE"), NoticeIcon::Information);
        closeRequest = CloseRequest::kClose;
    }
}

bool RunUpdater(CMainFrame &frame, const ResourceList &resources, const std::string &serverAddress,
                const std::string &programPath) {
    // Blocks the calling thread for the whole wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(kRunUpdaterDelayMs));
    if (!frame.updaterKit.Extract(resources, GetTempFolder())) {
        frame.ui.Notify("T_FILEERROR", frame.Text("T_FILEERROR"), frame.Text("ID_WIN_TITLE"), NoticeIcon::Warning);
        frame.closeRequest = CloseRequest::kClose;
        return false;
    }
    // Saving is offered before the start because StartUpdater sets kSaveOffered as soon as the
    // updater runs.
    frame.PromptSaveSolution();
    return frame.StartUpdater(frame.updaterKit.Program(), frame.Text("T_UPDATE_APURL"),
                              serverAddress + frame.Text("T_UPDATE_ENTRY"), programPath);
}

} // namespace touchtool
