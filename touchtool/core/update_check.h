// The update check at start-up and the updater start: the installed version (appCheck) against
// the one the update server announces, the embedded updater kit written into a private folder,
// and the updater started once a modified project was offered for saving.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/files.h"

namespace touchtool {

class CMainFrame;

// The version files in the program folder.
constexpr const char *kAppCheckFile = "appCheck";
constexpr const char *kVersionTextFile = "curVer.txt";
constexpr const char *kCurrentVersionKey = "Current Version";
// Version numbers have at most this many digits; a longer number is no version.
constexpr size_t kMaxVersionDigits = 9;

// The updater kit among the program's embedded resources.
constexpr const char *kUpdaterResourceType = "RES_UPDATER";
constexpr int kUpdaterLanguageFileId = 171;
constexpr int kUpdaterLibraryId = 106;
constexpr int kUpdaterProgramId = 170;
constexpr const char *kUpdaterLanguageFileName = "JVUpdaterUI.xml";
constexpr const char *kUpdaterLibraryName = "gundra.so";
constexpr const char *kUpdaterProgramName = "JVUpdater";
// The update navigation item waits this long before it writes the kit.
constexpr int kRunUpdaterDelayMs = 500;

// A file embedded in the program by type and id.
struct EmbeddedResource {
    const char *type;
    int id;
    const unsigned char *data;
    size_t size;
};
using ResourceList = std::vector<EmbeddedResource>;

// The update server's base address: PALMORA_UPDATE_URL when set, else the built-in one.
std::string UpdateServerAddress();

// The first run of at most nine decimal digits after the "=" that follows `key`; 0 when the key,
// the "=" or the digits are missing, or the run is longer.
int32_t ParseVersionNumber(const std::string &text, const std::string &key);
// The installed version: the number of appCheck's first line; 0 when there is none.
int32_t ReadLocalVersion(const std::string &appFolder);
// The first line of curVer.txt, empty when it cannot be read.
std::string ReadVersionText(const std::string &appFolder);
// The newest version of the first entry with status "0" behind the product key (key, one
// separator, then "status,newest,lowest,text,"); 0 when there is none or a version number has
// more than nine digits.
int32_t ParseUpdateReply(const std::string &reply, const std::string &key, std::string &text, int32_t &lowest);

// Writes the resource of that type and id to a new file at `path` with `mode`; false when it is
// missing or cannot be written.
bool WriteResourceToFile(const ResourceList &resources, const char *type, int id, const std::string &path, mode_t mode);

// The updater kit (language file, compression library, updater program) written into a new
// private folder, removed again unless the updater was started from it.
class UpdaterKit {
  public:
    // False when a file is missing or cannot be written; nothing then stays behind.
    bool Extract(const ResourceList &resources, const std::string &tempFolder);
    const std::string &Program() const { return program_; }
    // The updater was started from the kit: its folder stays for it.
    void Keep();

  private:
    TemporaryFolder folder_;
    std::string program_;
};

// The update check's worker, which fetches the server's reply and posts what it found to the
// main thread (CMainFrame::OnUpdateReply acts on it).
class CUpdateCheck {
  public:
    ~CUpdateCheck() { Join(); }
    bool Finished() const { return finished_; }
    // The server gave a reply (a whole 200 answer); false while the check runs or when it found
    // no server or no reply.
    bool Answered() const { return answered_; }
    void Join();

  private:
    friend bool CheckForUpdate(CMainFrame &, CUpdateCheck &, const ResourceList &, const std::string &,
                               const std::string &);
    std::thread worker_;
    std::atomic<bool> finished_{false};
    std::atomic<bool> answered_{false};
};

// Start-up: writes the updater kit and starts the check. False, after the T_FILEERROR notice,
// when the kit cannot be written: the program then ends.
bool CheckForUpdate(CMainFrame &frame, CUpdateCheck &check, const ResourceList &resources,
                    const std::string &serverAddress, const std::string &programPath);
// The update navigation item: writes the kit, offers a modified project for saving, starts the
// updater to update unconditionally and asks the program to close. False when the kit cannot be
// written (T_FILEERROR) or the updater does not start.
bool RunUpdater(CMainFrame &frame, const ResourceList &resources, const std::string &serverAddress,
                const std::string &programPath);

} // namespace touchtool
