// Helpers of the window tests: a private temporary folder, the shipped data folder, screenshots.
#pragma once
#include <QImage>
#include <QWidget>

#include <memory>
#include <string>

#include "app/main_frame_wnd.h"

namespace palmora::test {

// A private folder for one test, removed when the object ends.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    const std::string &path() const { return path_; }
    std::string File(const std::string &name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// The program folder's data as shipped (language file, chip database, version files).
std::string ShippedDataFolder();
// Loads the shipped language file in `language` and the shipped chip database into `objects`,
// whose program folder becomes the shipped data folder; false with `error` when the database does
// not load.
bool LoadShippedData(ProgramObjects &objects, int32_t language, std::string &error);
// The main window over `objects` at the size the screenshots use, shown; null when it never
// appears.
std::unique_ptr<CMainFrameWnd> ShowMainWindow(ProgramObjects &objects);
// Saves the widget's picture as NAME.png into $PALMORA_SHOTS (nothing when it is not set).
void SaveShot(QWidget &widget, const std::string &name);
// Saves a picture as NAME.png into $PALMORA_SHOTS (nothing when it is not set).
void SaveImage(const QImage &image, const std::string &name);
// Reads a whole text file.
std::string ReadFile(const std::string &path);

} // namespace palmora::test
