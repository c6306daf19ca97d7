/*
 * Prepares what the window tests share: a temporary folder that lives as long as its object,
 * program objects loaded from the shipped data, and a main window already on screen. Folder paths
 * here end in a slash where names are appended directly, except ScratchFolder's, which adds its
 * own.
 */
#include "app/tests/ui_test_support.h"

#include <QDir>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/chip_database.h"
#include "core/files.h"

namespace palmora::test {

ScratchFolder::ScratchFolder() : path_(touchtool::MakePrivateFolder(touchtool::GetTempFolder(), "palmora_ui_")) {
    // File() puts a slash between folder and name, so one at the end is dropped.
    if (!path_.empty() && path_.back() == '/') path_.pop_back();
}

ScratchFolder::~ScratchFolder() { touchtool::DeleteFolder(path_); }

std::string ShippedDataFolder() { return std::string(TOUCHTOOL_DATA_DIR) + "/"; }

bool LoadShippedData(ProgramObjects &objects, int32_t language, std::string &error) {
    // The language is chosen before the file is loaded.
    objects.texts.SetLanguage(language);
    objects.texts.Load(ShippedDataFolder() + "Palmora.xml");
    objects.appFolder = ShippedDataFolder();
    return touchtool::LoadChipInfo(ShippedDataFolder(), objects.chips, error);
}

std::unique_ptr<CMainFrameWnd> ShowMainWindow(ProgramObjects &objects) {
    // The size the page layouts and screenshots were drawn for.
    constexpr int kWidth = 1060, kHeight = 640;
    auto frame = std::make_unique<CMainFrameWnd>(objects);
    frame->resize(kWidth, kHeight);
    frame->show();
    // Tests click and grab at once, so the window must really be exposed.
    if (!QTest::qWaitForWindowExposed(frame.get())) return nullptr;
    return frame;
}

void SaveImage(const QImage &image, const std::string &name) {
    const char *folder = std::getenv("PALMORA_SHOTS");
    // An empty variable counts as not set.
    if (!folder || !*folder) return;
    QDir().mkpath(folder);
    image.save(QString("%1/%2.png").arg(folder, QString::fromStdString(name)));
}

void SaveShot(QWidget &widget, const std::string &name) { SaveImage(widget.grab().toImage(), name); }

std::string ReadFile(const std::string &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace palmora::test
