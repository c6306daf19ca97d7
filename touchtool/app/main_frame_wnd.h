// The main window: owns the core's CMainFrame (the state the pages, the generator, the build and
// the download share), the splitter with the navigation view and the main view, and the step
// pages; offers the page-navigation operations and guards the pages that need a chip type; on
// close it offers to save, stops the acquisition worker and cleans up.
#pragma once
#include <QPushButton>
#include <QWidget>

#include <array>
#include <memory>
#include <thread>

#include "app/dialog_ui.h"
#include "app/fixed_splitter.h"
#include "app/view_main.h"
#include "app/view_navi.h"
#include "core/link_device.h"
#include "core/main_frame.h"
#include "core/text_table.h"
#include "core/touch_data_store.h"
#include "core/update_check.h"

namespace palmora {

class CPannelBase;

// The step pages in the order the frame creates them.
enum PageIndex {
    kStartPage,
    kModeSelectPage,
    kStkModePage,
    kIoMappingPage,
    kTuningPage,
    kFinishPage,
    kPackagePage,
    kPageCount
};

// The program-wide objects the window works on (made at start-up, living as long as the window).
struct ProgramObjects {
    std::string appFolder; // with a trailing '/'
    touchtool::CTextTable texts;
    touchtool::CUiSettings uiSettings;
    touchtool::CChipInfo chips;
    touchtool::CSoftPackageList packages;
    DialogUserInterface ui;
    // The pages' own words are Chinese under a Chinese (PRC) locale.
    bool chineseLocale = false;
};

// The acquisition worker with its link device and real-time store.
struct AcquisitionParts {
    std::unique_ptr<touchtool::HidTransport> transport;
    std::unique_ptr<touchtool::CHidDevice> device;
    std::unique_ptr<touchtool::CTouchDataStore> store;
    std::thread worker;
};

class CMainFrameWnd : public QWidget {
  public:
    explicit CMainFrameWnd(ProgramObjects &objects);
    ~CMainFrameWnd() override;

    // Start-up: the update check (false when the updater kit cannot be written: the program
    // ends) and the acquisition worker.
    bool StartUpdateCheck();
    void StartAcquisition(AcquisitionParts parts);

    // Page navigation (the navigation items' callbacks; the pages call them too).
    void ShowBaseSettingPage();
    void ShowModeSelectPage();
    void ShowStkModePage();
    void ShowIoMappingPage();
    void ShowTuningPage();
    void ShowFinishPage();
    void ShowPackagePage();
    // The step buttons of the two mode pages (CTK and STK): back to the base settings page, on to
    // the IO mapping page, each closing the page first.
    void ConnectModePageSteps(CPannelBase &page, QPushButton &back, QPushButton &next);
    void StartUpdaterAndClose();
    // True when a chip type is chosen; otherwise the T_NEEDCHIP warning and the start page.
    bool CheckChipSelected();
    // Empties the work folder (it is made anew).
    void RenewWorkFolder();

    touchtool::CMainFrame &Frame() { return frame_; }
    // The link device of the acquisition worker (none before it started).
    touchtool::CHidDevice *LinkDevice() const { return acquisition_.device.get(); }
    // The acquisition worker's real-time store (none before it started).
    touchtool::CTouchDataStore *Store() const { return acquisition_.store.get(); }
    ProgramObjects &Objects() { return objects_; }
    CViewMain &ViewMain() { return *view_; }
    CViewNavi &ViewNavi() { return *navi_; }
    CFixedSplitterWnd &Splitter() { return *splitter_; }
    CPannelBase *Page(PageIndex index) const { return pages_[index]; }
    QString Text(const char *id) const;

  protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

  private:
    void CreateClient();
    // The step pages, created once, hidden until shown.
    void CreatePages();
    void ShowPageAt(PageIndex index, bool guarded);
    // Handles what the worker threads posted, then a close they asked for.
    void PumpWorkerMessages();
    void ActOnCloseRequest();

    ProgramObjects &objects_;
    touchtool::CMainFrame frame_;
    touchtool::TemporaryFolder workFolder_;
    CFixedSplitterWnd *splitter_ = nullptr;
    CViewNavi *navi_ = nullptr;
    CViewMain *view_ = nullptr;
    std::array<CPannelBase *, kPageCount> pages_{};
    touchtool::CUpdateCheck updateCheck_;
    AcquisitionParts acquisition_;
    // The close handler ran its steps (a close asked for by the updater start skips the prompt).
    bool skipSavePrompt_ = false;
    bool closed_ = false;
};

} // namespace palmora
