/*
 * Connects the core frame's state to the window, its navigation and its step pages. The pages are
 * built once in the constructor, and navigation then goes through ShowPageAt, which can hold a
 * page back until a chip type is chosen. Worker threads do not touch the widgets from here: their
 * posts arrive as queued calls on the main thread, where the messages are handled first and a
 * requested close after them. closeEvent stops the acquisition worker before its objects are
 * released, and the destructor joins the update check.
 */
#include "app/main_frame_wnd.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>

#include "app/finish_page.h"
#include "app/io_mapping_page.h"
#include "app/mode_select_page.h"
#include "app/package_page.h"
#include "app/pannel_base.h"
#include "app/start_page.h"
#include "app/stk_mode_page.h"
#include "app/tuning_page.h"
#include "core/acquisition.h"
#include "core/files.h"
#include "paths.h"
#include "tkcore/updater_kit.h"

namespace palmora {

using touchtool::CloseRequest;
using touchtool::NoticeIcon;

namespace {
// The panes' initial widths.
constexpr int kNaviPaneWidth = 160;
constexpr int kMainPaneWidth = 360;
// Bitmap strips of the navigation items.
constexpr int kStripBaseSetting = 160;
constexpr int kStripFinish = 161;
constexpr int kStripIoMapping = 163;
constexpr int kStripModeSelect = 164;
constexpr int kStripTuning = 165;
constexpr int kStripVersion = 166;
constexpr int kStripPackage = 180;
// The window's own size before it is maximised (a window manager that does not maximise keeps it),
// centred on its screen.
constexpr int kDefaultWidth = 1060;
constexpr int kDefaultHeight = 640;
// The program's own name, which the updater is told to restart.
constexpr const char *kProgramName = "Palmora";
} // namespace

CMainFrameWnd::CMainFrameWnd(ProgramObjects &objects)
    : objects_(objects), frame_(objects.chips, objects.texts, objects.ui, objects.appFolder) {
    objects_.ui.SetOwner(this);
    // Comes before CreateClient, so the frame already has its work folder path when the pages are
    // constructed.
    RenewWorkFolder();
    // The worker threads wake the main thread through a queued call.
    frame_.messages.SetPostedHook([this] {
        // The hook may run on a worker thread; the queued connection moves the work to this
        // window's thread. With the window as context object, Qt drops calls still waiting when it
        // is destroyed.
        QMetaObject::invokeMethod(
            this, [this] { PumpWorkerMessages(); }, Qt::QueuedConnection);
    });
    CreateClient();
    resize(kDefaultWidth, kDefaultHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // The available geometry leaves out task bars and docks. In a free area of 1920 × 1040 the
        // window's corner lands at (430, 200).
        QRect place(QPoint(0, 0), size());
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
}

CMainFrameWnd::~CMainFrameWnd() {
    // The update check may still be running here, so the hook goes first: a late post must not
    // queue a call to a window that is being destroyed.
    frame_.messages.SetPostedHook({});
    // The views and the pages go first: the pages still reach the frame while they end.
    delete splitter_;
    // The check was started with frame_, so it has to end before the members are destroyed.
    updateCheck_.Join();
}

QString CMainFrameWnd::Text(const char *id) const { return QString::fromStdString(frame_.Text(id)); }

void CMainFrameWnd::CreateClient() {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter_ = new CFixedSplitterWnd(this);
    layout->addWidget(splitter_);
    navi_ = new CViewNavi(splitter_);
    view_ = new CViewMain(splitter_, QString::fromStdString(touchtool::ReadVersionText(objects_.appFolder)),
                          {[this] { ShowBaseSettingPage(); },
                           [this] {
                               // Looked up at the press of the button, since pages_ is still empty
                               // when this callback is made. The cast relies on CreatePages
                               // putting a CPannelBaseSetting in this slot.
                               ShowBaseSettingPage();
                               static_cast<CPannelBaseSetting *>(pages_[kStartPage])->OnOpenProject();
                           }});
    splitter_->addWidget(navi_);
    splitter_->addWidget(view_);
    // Extra width goes to the main view at index 1 when the window grows.
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({kNaviPaneWidth, kMainPaneWidth});
    view_->StartButton().setText(Text("IDC_BTSTART"));
    view_->OpenProjectButton().setText(Text("IDC_BTLOADSLN"));

    // The STK mode page gets no item here; it is reached through ShowStkModePage.
    const int group = navi_->AddGroup(Text("T_TAB_CONFIG"));
    navi_->AddItem(group, Text("T_TAB_BASESETTING"), kStripBaseSetting, [this] { ShowBaseSettingPage(); });
    navi_->AddItem(group, Text("T_TAB_MODESELECT"), kStripModeSelect, [this] { ShowModeSelectPage(); });
    navi_->AddItem(group, Text("T_TAB_IOMAPPING"), kStripIoMapping, [this] { ShowIoMappingPage(); });
    navi_->AddItem(group, Text("T_TAB_TUNING"), kStripTuning, [this] { ShowTuningPage(); });
    navi_->AddItem(group, Text("T_TAB_FINISH"), kStripFinish, [this] { ShowFinishPage(); });
    navi_->AddItem(group, Text("T_TAB_PACKAGE"), kStripPackage, [this] { ShowPackagePage(); });
    navi_->AddItem(group, Text("T_TAB_VERSION"), kStripVersion, [this] { StartUpdaterAndClose(); });
    CreatePages();
    view_->Relayout();
}

// Each index must keep its class, because other methods cast the slots back to the concrete page
// type without a check. The array does not own the pages; they end with the splitter.
void CMainFrameWnd::CreatePages() {
    auto add = [this](PageIndex index, CPannelBase *page, const char *captionId) {
        page->SetCaption(Text(captionId));
        pages_[index] = page;
    };
    add(kStartPage, new CPannelBaseSetting(view_, *this), "T_TAB_BASESETTING");
    add(kModeSelectPage, new CPannelModeSelect(view_, *this), "T_TAB_MODESELECT");
    add(kStkModePage, new CPannelStkMode(view_, *this), "T_TAB_STKMODE");
    add(kIoMappingPage, new CPannelIOMapping(view_, *this), "T_TAB_IOMAPPING");
    add(kTuningPage, new CPannelTuning(view_, *this), "T_TAB_TUNING");
    add(kFinishPage, new CPannelFinish(view_, *this), "T_TAB_FINISH");
    add(kPackagePage, new CPannelPackage(view_, *this), "T_TAB_PACKAGE");
}

// The frame holds the folder's path separately, so it is set again with each new folder; otherwise
// it would still name the previous one.
void CMainFrameWnd::RenewWorkFolder() {
    workFolder_.ResetToNew(touchtool::GetTempFolder(), "JvTinTmp_");
    frame_.workFolderPath = workFolder_.path();
}

// The null test covers a move that arrives before CreatePages has filled the array.
void CMainFrameWnd::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    if (auto *modes = static_cast<CPannelModeSelect *>(pages_[kModeSelectPage])) modes->HideEditors();
}

bool CMainFrameWnd::StartUpdateCheck() {
    return touchtool::CheckForUpdate(frame_, updateCheck_, touchtool::ProgramResources(),
                                     touchtool::UpdateServerAddress(), platform::OwnExecutablePath(kProgramName));
}

// Needs a store and a device, and no worker already running: assigning to a joinable std::thread
// ends the program.
void CMainFrameWnd::StartAcquisition(AcquisitionParts parts) {
    acquisition_ = std::move(parts);
    acquisition_.store->owner = &frame_;
    // The text table's value says hide while the store's flag says show, so 0 becomes 1 and any
    // other value becomes 0.
    acquisition_.store->showNoiseLines = touchtool::GetLangValue(objects_.texts, "V_HIDEDISTURBLINE") == 0 ? 1 : 0;
    acquisition_.store->threadEnded = 0;
    // The tuning page exists from the start: acquisition is allowed.
    acquisition_.store->mode = 1;
    // Started last, so the thread sees the store's fields already set. It works on plain pointers
    // to objects acquisition_ owns, which is why closeEvent joins it before resetting them.
    acquisition_.worker = std::thread([store = acquisition_.store.get(), device = acquisition_.device.get()] {
        touchtool::AcquisitionThread(*store, *device);
    });
}

// The start buttons disappear even if the chip check then fails. In that case CheckChipSelected
// has already brought up the start page, and the requested page is not shown.
void CMainFrameWnd::ShowPageAt(PageIndex index, bool guarded) {
    view_->HideStartButtons();
    if (guarded && !CheckChipSelected()) return;
    if (CPannelBase *page = pages_[index]) view_->ShowPage(page);
}

// Must stay unguarded: a failed chip check leads here, and a guard would make the two call each
// other without end.
void CMainFrameWnd::ShowBaseSettingPage() { ShowPageAt(kStartPage, false); }
void CMainFrameWnd::ShowModeSelectPage() { ShowPageAt(kModeSelectPage, true); }
void CMainFrameWnd::ShowStkModePage() { ShowPageAt(kStkModePage, true); }
void CMainFrameWnd::ShowIoMappingPage() { ShowPageAt(kIoMappingPage, true); }
void CMainFrameWnd::ShowTuningPage() { ShowPageAt(kTuningPage, true); }
void CMainFrameWnd::ShowFinishPage() { ShowPageAt(kFinishPage, true); }
void CMainFrameWnd::ShowPackagePage() {
    // Open() runs on each visit, before the page becomes visible.
    if (auto *page = static_cast<CPannelPackage *>(pages_[kPackagePage])) page->Open();
    ShowPageAt(kPackagePage, false);
}

// The lambdas hold a reference to the page, so the page is also the context object: the
// connections end with it. The IO mapping page is guarded, so without a chip type the next button
// leads to the start page.
void CMainFrameWnd::ConnectModePageSteps(CPannelBase &page, QPushButton &back, QPushButton &next) {
    connect(&back, &QPushButton::clicked, &page, [this, &page] {
        page.CloseLater();
        ShowBaseSettingPage();
    });
    connect(&next, &QPushButton::clicked, &page, [this, &page] {
        page.CloseLater();
        ShowIoMappingPage();
    });
}

void CMainFrameWnd::StartUpdaterAndClose() {
    view_->HideStartButtons();
    touchtool::RunUpdater(frame_, touchtool::ProgramResources(), touchtool::UpdateServerAddress(),
                          platform::OwnExecutablePath(kProgramName));
    // The window closes here just when closeRequest is no longer kStay; otherwise it remains open.
    ActOnCloseRequest();
}

bool CMainFrameWnd::CheckChipSelected() {
    if (frame_.CurrentType()) return true;
    objects_.ui.Notify("T_NEEDCHIP", frame_.Text("T_NEEDCHIP"), frame_.Text("ID_WIN_TITLE"), NoticeIcon::Warning);
    ShowBaseSettingPage();
    return false;
}

// Repeats until the frame returns false, so one queued call can handle several posts. The close
// request is looked at afterwards, as handling a message may have set it.
void CMainFrameWnd::PumpWorkerMessages() {
    while (frame_.PumpWorkerMessages(0)) {}
    ActOnCloseRequest();
}

void CMainFrameWnd::ActOnCloseRequest() {
    if (frame_.closeRequest == CloseRequest::kStay) return;
    skipSavePrompt_ = frame_.closeRequest == CloseRequest::kSaveOffered;
    // Reset before close(), so that messages pumped while the window is closing do not act on the
    // same request again.
    frame_.closeRequest = CloseRequest::kStay;
    close();
}

// Both paths accept the event, so the save prompt cannot keep the window open. closed_ makes a
// repeated close event skip the clean-up.
void CMainFrameWnd::closeEvent(QCloseEvent *event) {
    if (closed_) {
        event->accept();
        return;
    }
    // The offer to save comes first, while the worker's objects and the work folder still exist.
    if (!skipSavePrompt_) frame_.PromptSaveSolution();
    // A set store also tells that the worker was started; without one there is no thread to join.
    if (acquisition_.store) {
        frame_.StopAcquisition(*acquisition_.store, *acquisition_.device);
        // The worker uses the store and the device until it returns, so neither may be released
        // before this join.
        acquisition_.worker.join();
        acquisition_.store.reset();
        acquisition_.device.reset();
        acquisition_.transport.reset();
    }
    workFolder_.Remove();
    closed_ = true;
    event->accept();
}

} // namespace palmora
