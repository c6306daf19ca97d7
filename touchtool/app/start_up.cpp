#include "app/start_up.h"

#include <QApplication>
#include <QLocale>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "app/main_frame_wnd.h"
#include "core/chip_database.h"
#include "core/files.h"
#include "paths.h"
#include "user_folders.h"

namespace palmora {

using touchtool::NoticeIcon;

namespace {
// The English locale every name without a Chinese one stands for.
constexpr uint32_t kLocaleEnglishUs = 0x0409;
// The marker files of the program folder and the language each one chooses, in probing order.
struct LanguageMarker {
    const char *file;
    int32_t language;
};
constexpr LanguageMarker kLanguageMarkers[] = {
    {"langen.txt", touchtool::kLangEnglish},
    {"langcn.txt", touchtool::kLangChinese},
    {"langtw.txt", touchtool::kLangTaiwan},
};
constexpr const char *kLanguageFile = "Palmora.xml";
constexpr const char *kUiSettingsFile = "~.setting";
// Exit code when the updater kit cannot be written.
constexpr int kExitKitFailed = 1;
} // namespace

uint32_t LocaleIdOfName(const std::string &localeName) {
    const std::string name = localeName.substr(0, localeName.find_first_of(".@"));
    if (name == "zh_TW") return touchtool::kLocaleChineseTaiwan;
    if (name == "zh_HK") return touchtool::kLocaleChineseHongKong;
    if (name == "zh_CN") return touchtool::kLocaleChinesePrc;
    return kLocaleEnglishUs;
}

void ChooseLanguage(touchtool::CTextTable &texts, const std::string &appFolder, const std::string &localeName) {
    texts.SetLanguageFromLocale(LocaleIdOfName(localeName));
    for (const LanguageMarker &marker : kLanguageMarkers) {
        std::ifstream probe(touchtool::JoinPath(appFolder, marker.file));
        if (probe.is_open()) texts.SetLanguage(marker.language);
    }
}

std::string RuntimeFolder() {
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return touchtool::WithSlash(runtime);
    return touchtool::GetTempFolder();
}

SingleInstanceLock::~SingleInstanceLock() {
    if (fd_ >= 0) close(fd_);
}

bool SingleInstanceLock::Acquire(const std::string &folder) {
    const std::string path = touchtool::JoinPath(folder, kInstanceLockName);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true; // a folder without the lock file cannot hold another instance either
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool HasWindowPlatform(int argc, char **argv) {
    std::string named;
    if (const char *platform = std::getenv("QT_QPA_PLATFORM")) named = platform;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0) named = argv[i + 1];
    auto has = [](const char *variable) {
        const char *value = std::getenv(variable);
        return value && *value;
    };
    if (named.empty()) return has("DISPLAY") || has("WAYLAND_DISPLAY");
    for (size_t start = 0; start <= named.size();) {
        size_t end = named.find(';', start);
        if (end == std::string::npos) end = named.size();
        const std::string name = named.substr(start, std::min(named.find(':', start), end) - start);
        if (name == "xcb"                            ? has("DISPLAY")
            : touchtool::StartsWith(name, "wayland") ? has("WAYLAND_DISPLAY")
                                                     : !name.empty())
            return true;
        start = end + 1;
    }
    return false;
}

// The window settings (column widths) go where the program keeps files between runs; the window is
// gone by now, so a failure is told on stderr.
static void KeepUiSettings(const ProgramObjects &objects) {
    const std::string kept = touchtool::KeptFilePath(objects.appFolder, kUiSettingsFile);
    if (!kept.empty() && platform::MakeFolders(platform::DirName(kept)) && objects.uiSettings.Save(kept)) return;
    std::fprintf(stderr, "Palmora: the window settings could not be kept%s%s: %s\n", kept.empty() ? "" : " in ",
                 kept.c_str(), kept.empty() ? "no folder takes them" : std::strerror(errno));
}

// While the window platform starts, Qt's messages are held: one that ends the start (a display that
// does not answer, a platform that does not exist) becomes one line and exit kExitNoDisplay instead
// of Qt's abort; after a start that succeeded the held ones are passed on as Qt would have shown
// them. Qt's message handler takes no context, hence the one pointer to the held messages.
namespace {
struct HeldMessage {
    QtMsgType type;
    QString text;
    const char *file, *function, *category; // Qt's static texts
    int line;
};
struct HeldStartMessages {
    QtMessageHandler previous = nullptr;
    std::vector<HeldMessage> held;
};
HeldStartMessages *g_startMessages = nullptr;

void HoldStartMessage(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    std::vector<HeldMessage> &held = g_startMessages->held;
    if (type != QtFatalMsg) {
        held.push_back({type, text, context.file, context.function, context.category, context.line});
        return;
    }
    // Qt's own first complaint names the display or the platform; its fatal text lists plugins.
    auto complaint = std::find_if(held.begin(), held.end(), [](const HeldMessage &m) { return m.type != QtDebugMsg; });
    const QString why = complaint != held.end() ? complaint->text : text.section('\n', 0, 0);
    std::fprintf(stderr, "%s (%s)\n", kNoDisplayMessage, why.toStdString().c_str());
    std::fflush(stderr);
    std::_Exit(kExitNoDisplay);
}
} // namespace

int RunPalmora(int argc, char **argv) {
    if (!HasWindowPlatform(argc, argv)) {
        std::fprintf(stderr, "%s\n", kNoDisplayMessage);
        return kExitNoDisplay;
    }
    HeldStartMessages startMessages;
    g_startMessages = &startMessages;
    startMessages.previous = qInstallMessageHandler(HoldStartMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(startMessages.previous);
    g_startMessages = nullptr;
    for (const HeldMessage &m : startMessages.held)
        qt_message_output(m.type, QMessageLogContext(m.file, m.line, m.function, m.category), m.text);
    ProgramObjects objects;
    objects.appFolder = touchtool::GetAppFolder();
    const std::string locale = QLocale::system().name().toStdString();
    ChooseLanguage(objects.texts, objects.appFolder, locale);
    objects.chineseLocale = LocaleIdOfName(locale) == touchtool::kLocaleChinesePrc;
    objects.texts.Load(touchtool::JoinPath(objects.appFolder, kLanguageFile), [&objects](const std::string &message) {
        objects.ui.Notify("duplicated Text ID", message, "", NoticeIcon::Error);
    });
    auto text = [&objects](const char *id) { return touchtool::GetLangText(objects.texts, id); };

    SingleInstanceLock lock;
    if (!lock.Acquire(RuntimeFolder())) {
        objects.ui.Notify("T_ISEXIST", text("T_ISEXIST"), text("ID_WIN_TITLE"), NoticeIcon::Warning);
        return 0;
    }
    objects.uiSettings.Load(touchtool::ReadFilePath(objects.appFolder, kUiSettingsFile));
    std::string error;
    if (!touchtool::LoadChipInfo(objects.appFolder, objects.chips, error))
        objects.ui.Notify("T_NOCHIPFOUND", error.empty() ? text("T_NOCHIPFOUND") : error, text("ID_WIN_TITLE"),
                          NoticeIcon::Error);

    CMainFrameWnd frame(objects);
    if (!frame.StartUpdateCheck()) return kExitKitFailed;
    AcquisitionParts parts;
    touchtool::LinkDeviceSettings linkSettings;
    parts.transport = touchtool::MakeLinkTransport(linkSettings, error);
    if (!parts.transport) {
        objects.ui.Notify("PALMORA_LINK", error, text("ID_WIN_TITLE"), NoticeIcon::Error);
    } else {
        parts.device = std::make_unique<touchtool::CHidDevice>(*parts.transport, linkSettings);
        parts.store = std::make_unique<touchtool::CTouchDataStore>();
        frame.StartAcquisition(std::move(parts));
    }
    frame.showMaximized();
    const int result = app.exec();
    KeepUiSettings(objects);
    return result;
}

} // namespace palmora
