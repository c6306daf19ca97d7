// palmora_walk OUTDIR: Palmora driven offscreen as a user goes through it, on the program folder
// PALMORA_HOME (with the driver's folder beside the program, as installed) and the simulated link
// device PALMORA_LINK.
//
// First every page is saved in English, Chinese and Traditional Chinese (which reads English) into
// $PALMORA_SHOTS. Then a whole design of the shipped mode-select type: family and type, two mode
// lists and one attribute through its editor, the touch-key rule dragged from the legend onto three
// pins, one key linked to an output pin with Ctrl, the IIC rules SCL and SDA on their pins (the
// communication module taken at each output), Next (the check), the tuning page with a
// reference channel chosen, and on the finish page, one after the other: the solution saved as
// OUTDIR/design.jvtkpro, the headers exported to OUTDIR/headers, the IDE project exported to
// OUTDIR/project, the download into rq36sim through the driver, the offered burn file saved as
// OUTDIR/firmware.jorv and the flash read back into OUTDIR/readback.bin. Last, a shorter walk takes
// the STK type through the STK page to a header export into OUTDIR/stk-headers.
//
// Questions and file dialogs are answered from a table the walk writes (PALMORA_ANSWERS); every
// message box is recorded in OUTDIR/notices.txt (PALMORA_NOTICES) and checked. Each step prints
// one line; the first step that fails ends the walk with exit code 1.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/channel_bar.h"
#include "app/finish_page.h"
#include "app/hint_wnd.h"
#include "app/io_mapping_page.h"
#include "app/main_frame_wnd.h"
#include "app/mode_select_page.h"
#include "app/start_page.h"
#include "app/stk_mode_page.h"
#include "app/tuning_page.h"
#include "app/view_navi.h"
#include "core/chip_database.h"
#include "core/files.h"
#include "core/link_device.h"
#include "core/simulated_board.h"
#include "core/target_download.h"

namespace palmora {
namespace {

// The window's size: the one the page layouts and the tests' screenshots were drawn for.
constexpr int kWindowWidth = 1060, kWindowHeight = 640;
// The shipped chip types: family 0 the mode-select (FTK) type, family 1 the STK type.
constexpr int kFtkFamily = 0, kStkFamily = 1;
// Rule indices of the shipped FTK type: the touch-key rule, and the IIC module's two pins.
constexpr int kTouchKeyRule = 0;
constexpr int kSclRule = 2, kSdaRule = 3;
// Pins (0-based) of the shipped FTK type: three touch keys, and a key-output pin for the first.
constexpr int kKeyPins[] = {0, 1, 2};
constexpr int kOutputPin = 20;
// Pins P3.0 and P3.1 of the shipped FTK type, which take SCL and SDA.
constexpr int kSclPin = 26, kSdaPin = 27;
// Bytes read back: the shipped FTK chip's whole flash (16 KB).
constexpr size_t kFlashSize = 0x4000;
// How long the walk waits for the chart's bars and for a value to arrive.
constexpr int kWaitMs = 10000;
// Where a click meets a radio button's round mark, from its left edge.
constexpr int kRadioMarkX = 8;
// The language file of the program folder.
constexpr const char *kLanguageFile = "Palmora.xml";

struct WalkFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void Check(bool ok, const std::string &what) {
    if (!ok) throw WalkFailed(what);
}

void Step(const std::string &what) { std::printf("walk: %s\n", what.c_str()), std::fflush(stdout); }

std::string ReadText(const std::string &path) {
    std::string text;
    touchtool::ReadWholeFile(path, text);
    return text;
}

// One window over the program folder in one language, with the link device of PALMORA_LINK.
class Session {
  public:
    Session(int32_t language, bool chineseLocale) {
        objects_.appFolder = touchtool::GetAppFolder();
        objects_.texts.SetLanguage(language);
        objects_.texts.Load(touchtool::JoinPath(objects_.appFolder, kLanguageFile));
        objects_.chineseLocale = chineseLocale;
        std::string error;
        Check(touchtool::LoadChipInfo(objects_.appFolder, objects_.chips, error), "chip database: " + error);
        frame_ = std::make_unique<CMainFrameWnd>(objects_);
        frame_->resize(kWindowWidth, kWindowHeight);
        frame_->show();
        Check(QTest::qWaitForWindowExposed(frame_.get()), "the main window never appeared");
        AcquisitionParts parts;
        touchtool::LinkDeviceSettings settings;
        parts.transport = touchtool::MakeLinkTransport(settings, error);
        Check(parts.transport != nullptr, "link device: " + error);
        parts.device = std::make_unique<touchtool::CHidDevice>(*parts.transport, settings);
        parts.store = std::make_unique<touchtool::CTouchDataStore>();
        frame_->StartAcquisition(std::move(parts));
    }
    ~Session() {
        if (touchtool::CChipType *type = frame_->Frame().CurrentType()) type->modified = 0;
        frame_->close();
    }

    CMainFrameWnd &Frame() { return *frame_; }
    template <typename Page> Page &PageAt(PageIndex index) { return *static_cast<Page *>(frame_->Page(index)); }
    bool OnTop(PageIndex index) {
        QCoreApplication::processEvents();
        return !frame_->ViewMain().Stack().empty() && frame_->ViewMain().Stack().back() == frame_->Page(index);
    }
    void Shot(const std::string &name) {
        QTest::qWait(3 * kChartIntervalMs);
        CheckShownTexts(name);
        const char *folder = std::getenv("PALMORA_SHOTS");
        if (!folder || !*folder) return;
        QDir().mkpath(folder);
        Check(frame_->grab().save(QString("%1/%2.png").arg(folder, QString::fromStdString(name))),
              "screenshot " + name + " not saved");
    }

    // No text the window shows, hint balloons included, is a text id or a placeholder.
    void CheckShownTexts(const std::string &name) {
        const QRegularExpression id("^(T|ID|IDC|MSG|V|VT|TL|TIP)_[A-Z0-9_]+$");
        QStringList texts = {frame_->windowTitle()};
        for (int item = 1; const CNaviItem *navi = frame_->ViewNavi().Item(item); ++item) texts.append(navi->Text());
        for (const QWidget *w : frame_->findChildren<QWidget *>()) {
            if (!w->isVisible()) continue;
            if (auto *label = qobject_cast<const QLabel *>(w)) texts.append(label->text());
            if (auto *button = qobject_cast<const QAbstractButton *>(w)) texts.append(button->text());
            if (auto *group = qobject_cast<const QGroupBox *>(w)) texts.append(group->title());
            if (auto *tree = qobject_cast<const QTreeWidget *>(w))
                for (int c = 0; c < tree->columnCount(); ++c) {
                    texts.append(tree->headerItem()->text(c));
                    for (int row = 0; row < tree->topLevelItemCount(); ++row)
                        texts.append(tree->topLevelItem(row)->text(c));
                }
        }
        // The hint window has no meta-object of its own, so findChildren cannot tell it apart.
        for (const QWidget *w : frame_->findChildren<QWidget *>())
            if (auto *hint = dynamic_cast<const CHintWnd *>(w)) texts.append(hint->ToolTexts());
        for (const QString &text : texts)
            Check(!id.match(text.trimmed()).hasMatch() && !text.startsWith("Help: ") && !text.startsWith("说明："),
                  name + ": the window shows \"" + text.toStdString() + "\"");
    }

    // A click on row `row` of a list, as the mouse gives it.
    static void ClickRow(C3DListCtrl &list, int row) {
        const QRect r = list.visualItemRect(list.topLevelItem(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, r.center());
    }
    void ChooseType(int family) {
        auto &start = PageAt<CPannelBaseSetting>(kStartPage);
        ClickRow(start.FamilyList(), family);
        Check(start.TypeList().topLevelItemCount() > 0, "the family lists no type");
        ClickRow(start.TypeList(), 0);
        Check(start.NextButton().isEnabled(), "Next Step stays disabled after choosing a type");
    }
    // The tuning page's chart showing bars: the download skipped when the page offers it.
    void AcquireOnTuningPage() {
        auto &tuning = PageAt<CPannelTuning>(kTuningPage);
        if (tuning.SkipButton().isVisible()) QTest::mouseClick(&tuning.SkipButton(), Qt::LeftButton);
        Check(QTest::qWaitFor([&] { return tuning.Bars().ShownChannels() > 0; }, kWaitMs),
              "the tuning page shows no channel");
    }

  private:
    ProgramObjects objects_;
    std::unique_ptr<CMainFrameWnd> frame_;
};

// Every page in one language: main, start, modeselect, stkmode, iomapping, tuning, finish, package.
void SavePages(int32_t language, bool chineseLocale, const std::string &suffix) {
    Session s(language, chineseLocale);
    CMainFrameWnd &frame = s.Frame();
    s.Shot("main" + suffix);
    frame.ShowBaseSettingPage();
    s.ChooseType(kFtkFamily);
    s.Shot("start" + suffix);
    frame.ShowModeSelectPage();
    s.Shot("modeselect" + suffix);
    frame.ShowIoMappingPage();
    s.Shot("iomapping" + suffix);
    frame.ShowTuningPage();
    s.AcquireOnTuningPage();
    s.Shot("tuning" + suffix);
    frame.ShowFinishPage();
    s.Shot("finish" + suffix);
    frame.ShowPackagePage();
    s.Shot("package" + suffix);
    frame.ShowBaseSettingPage();
    s.ChooseType(kStkFamily);
    frame.ShowStkModePage();
    s.Shot("stkmode" + suffix);
    Step("pages saved" + suffix);
}

// The mouse on the IO mapping page: events go to the page itself, so that every move arrives.
class PinDragger {
  public:
    PinDragger(CPannelIOMapping &page, touchtool::CChipType &type) : page_(page), type_(type) {
        Check(page_.Diagram().Layout(&type_), "the package is not drawn");
    }
    QPoint Pin(int pin) { return page_.Diagram().PinBox(pin).center().toPoint(); }
    QPoint Legend(int rule) { return page_.Diagram().LegendBox(rule).center().toPoint(); }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
        Send(QEvent::MouseMove, from, Qt::NoButton, {}, {});
        Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, keys);
        Send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, keys);
        Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, {}, keys);
        page_.Diagram().Layout(&type_);
    }
    void Click(QPointF at) { Drag(at.toPoint(), at.toPoint()); }

  private:
    void Send(QEvent::Type kind, QPoint at, Qt::MouseButton button, Qt::MouseButtons held, Qt::KeyboardModifiers keys) {
        QMouseEvent event(kind, QPointF(at), QPointF(page_.mapToGlobal(at)), button, held, keys);
        QApplication::sendEvent(&page_, &event);
    }
    CPannelIOMapping &page_;
    touchtool::CChipType &type_;
};

void ChooseFromList(QComboBox &list, int index) {
    Check(index < list.count(), "the mode list has no entry " + std::to_string(index));
    list.setCurrentIndex(index);
    emit list.activated(index);
}

// The answers of a session's questions and file dialogs, in the order they come, written to
// PALMORA_ANSWERS before the session's window reads them. The header folders exist, as a folder
// dialog offers only existing ones.
void WriteAnswers(const std::string &out, const std::string &answers) {
    for (const char *folder : {"headers", "stk-headers"})
        QDir().mkpath(QString::fromStdString(touchtool::JoinPath(out, folder)));
    Check(touchtool::WriteFileReplacing(std::getenv("PALMORA_ANSWERS"), answers), "answers not written");
}

// Finish: one output chosen and started.
void Finish(Session &s, FinishOutput output) {
    auto &finish = s.PageAt<CPannelFinish>(kFinishPage);
    QRadioButton &choice = finish.OutputChoice(output);
    // On the round mark: a radio button takes clicks on its mark and its text only.
    QTest::mouseClick(&choice, Qt::LeftButton, {}, QPoint(kRadioMarkX, choice.height() / 2));
    Check(choice.isChecked(), "the output choice did not take the click: " + choice.text().toStdString());
    QTest::mouseClick(&finish.FinishButton(), Qt::LeftButton);
}

void WalkModeSelectDesign(const std::string &out) {
    // The design drives its key output pin and uses the IIC pins: each of the three outputs asks
    // both questions once (two markers of the FTK header take the one T_COMM answer).
    WriteAnswers(out, "SAVE_SOLUTION\t" + touchtool::JoinPath(out, "design.jvtkpro") + "\n" + "Save Header File\t" +
                          touchtool::JoinPath(out, "headers") + "\n" + "Save Project\t" +
                          touchtool::JoinPath(out, "project") + "/\n" +
                          "T_TKOUTPUT\tyes\nT_TKOUTPUT\tyes\nT_TKOUTPUT\tyes\n"
                          "T_COMM\tyes\nT_COMM\tyes\nT_COMM\tyes\n"
                          "T_DOWNLOAD_SUCCESS\tyes\n"
                          "SAVE_BURN_FILE\t" +
                          touchtool::JoinPath(out, "firmware.jorv") + "\n");
    Session s(touchtool::kLangEnglish, false);
    CMainFrameWnd &frame = s.Frame();
    QTest::mouseClick(&frame.ViewMain().StartButton(), Qt::LeftButton);
    Check(s.OnTop(kStartPage), "Start leads to the start page");
    s.ChooseType(kFtkFamily);
    touchtool::CChipType &type = *frame.Frame().CurrentType();
    QTest::mouseClick(&s.PageAt<CPannelBaseSetting>(kStartPage).NextButton(), Qt::LeftButton);
    Check(s.OnTop(kModeSelectPage), "Next Step leads to the mode select page");
    Step("type " + type.typeName);

    auto &modes = s.PageAt<CPannelModeSelect>(kModeSelectPage);
    ChooseFromList(modes.RowList(kRowDebounce), 2);
    ChooseFromList(modes.RowList(kRowHold), 1);
    QTreeWidgetItem *root = modes.Tree().topLevelItem(0);
    Check(root != nullptr, "the attribute tree is empty");
    QTreeWidgetItem *sensitivity = nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (CAttributeTreeCtrl::AttributeOf(root->child(i))->name == "Sensitivity") sensitivity = root->child(i);
    Check(sensitivity != nullptr, "no Sensitivity attribute");
    modes.Tree().setCurrentItem(sensitivity);
    Check(modes.SliderEditor().isVisible(), "the Sensitivity slider does not open");
    const touchtool::CfgAttribute &attribute = *CAttributeTreeCtrl::AttributeOf(sensitivity);
    const int sensitivityValue = attribute.minimum + attribute.tickCount;
    modes.SliderEditor().Slider().setValue(sensitivityValue);
    Check(attribute.value == sensitivityValue, "the slider did not set Sensitivity");
    std::printf("walk: modes debounce 2, hold 1, Sensitivity %d\n", sensitivityValue);
    QTest::mouseClick(&modes.NextButton(), Qt::LeftButton);
    Check(s.OnTop(kIoMappingPage), "Next leads to the IO mapping page");

    auto &mapping = s.PageAt<CPannelIOMapping>(kIoMappingPage);
    PinDragger mouse(mapping, type);
    for (int pin : kKeyPins) mouse.Drag(mouse.Legend(kTouchKeyRule), mouse.Pin(pin));
    for (int pin : kKeyPins)
        Check(type.pins[static_cast<size_t>(pin)].ruleIndex == kTouchKeyRule,
              "pin " + std::to_string(pin) + " is no key");
    mouse.Drag(mouse.Pin(kKeyPins[0]), mouse.Pin(kOutputPin), Qt::ControlModifier);
    Check(type.pins[kKeyPins[0]].linkedTo == kOutputPin, "the key is not linked to its output pin");
    Step("three keys, the first linked to pin " + std::to_string(kOutputPin + 1));
    mouse.Drag(mouse.Legend(kSclRule), mouse.Pin(kSclPin));
    mouse.Drag(mouse.Legend(kSdaRule), mouse.Pin(kSdaPin));
    Check(type.pins[kSclPin].ruleIndex == kSclRule && type.pins[kSdaPin].ruleIndex == kSdaRule,
          "SCL and SDA are not on their pins");
    Step("SCL and SDA on pins " + std::to_string(kSclPin + 1) + " and " + std::to_string(kSdaPin + 1));
    mouse.Click(mapping.Buttons().next.center());
    Check(s.OnTop(kTuningPage), "Next (the check) leads to the tuning page");

    auto &tuning = s.PageAt<CPannelTuning>(kTuningPage);
    s.AcquireOnTuningPage();
    tuning.LockBox().click();
    QTest::qWait(3 * kChartIntervalMs);
    const QPoint label = LabelRectOf(tuning.BarRect(1)).ToQRect().center();
    QTest::mouseClick(&tuning.Chart(), Qt::LeftButton, {}, label);
    Check(tuning.Bars().Bars()[1].selected == 1, "channel 1 did not become the reference channel");
    Step("tuning: channel 1 is the reference channel");
    QTest::mouseClick(&tuning.NextButton(), Qt::LeftButton);
    Check(s.OnTop(kFinishPage), "Next leads to the finish page");

    auto &finish = s.PageAt<CPannelFinish>(kFinishPage);
    QTest::mouseClick(&finish.SaveButton(), Qt::LeftButton);
    Check(touchtool::IsRegularFile(touchtool::JoinPath(out, "design.jvtkpro")), "the solution was not saved");
    Step("solution saved");
    Finish(s, kOutputHeaders);
    Check(touchtool::IsRegularFile(touchtool::JoinPath(out, "headers/setting.h")), "no setting.h exported");
    Step("headers exported");
    Finish(s, kOutputIdeProject);
    Check(touchtool::IsFolder(touchtool::JoinPath(out, "project")), "no IDE project exported");
    Step("IDE project exported");

    // The driver runs without its windows; its board is the simulated one, started as tkcore
    // starts it.
    ::setenv("RQ36_UI", "none", 1);
    touchtool::SimulatedBoard board(frame.Frame().appFolder, type.deviceName);
    Finish(s, kOutputDownload);
    const std::string shown = finish.Output().toPlainText().toStdString();
    Check(shown.find("download successfully!") != std::string::npos, "the download failed:\n" + shown);
    Check(touchtool::IsRegularFile(touchtool::JoinPath(out, "firmware.jorv")), "the burn file was not saved");
    Step("downloaded into rq36sim, burn file saved");
    std::vector<uint8_t> flash;
    std::string error;
    Check(touchtool::ReadBackFlash(frame.Frame(), kFlashSize, flash, error), "read-back: " + error);
    Check(touchtool::WriteFileReplacing(touchtool::JoinPath(out, "readback.bin"),
                                        std::string(flash.begin(), flash.end())),
          "readback.bin not written");
    Step("flash read back");
}

void WalkStkDesign(const std::string &out) {
    WriteAnswers(out, "Save Header File\t" + touchtool::JoinPath(out, "stk-headers") + "\n");
    Session s(touchtool::kLangEnglish, false);
    CMainFrameWnd &frame = s.Frame();
    QTest::mouseClick(&frame.ViewMain().StartButton(), Qt::LeftButton);
    s.ChooseType(kStkFamily);
    touchtool::CChipType &type = *frame.Frame().CurrentType();
    QTest::mouseClick(&s.PageAt<CPannelBaseSetting>(kStartPage).NextButton(), Qt::LeftButton);
    Check(s.OnTop(kStkModePage), "Next Step leads the STK type to the STK page");
    QTest::mouseClick(&s.PageAt<CPannelStkMode>(kStkModePage).NextButton(), Qt::LeftButton);
    Check(s.OnTop(kIoMappingPage), "the STK page leads to the IO mapping page");
    auto &mapping = s.PageAt<CPannelIOMapping>(kIoMappingPage);
    PinDragger mouse(mapping, type);
    for (int pin : kKeyPins) mouse.Drag(mouse.Legend(kTouchKeyRule), mouse.Pin(pin));
    mouse.Click(mapping.Buttons().next.center());
    Check(s.OnTop(kTuningPage), "Next (the check) leads to the tuning page");
    s.AcquireOnTuningPage();
    QTest::mouseClick(&s.PageAt<CPannelTuning>(kTuningPage).NextButton(), Qt::LeftButton);
    Check(s.OnTop(kFinishPage), "Next leads to the finish page");
    Finish(s, kOutputHeaders);
    Check(touchtool::IsRegularFile(touchtool::JoinPath(out, "stk-headers/setting.h")), "no STK setting.h exported");
    Step("STK type " + type.typeName + ": headers exported");
}

// Every message box of the walk: the three outputs' confirmations, the burn-file question and
// the communication module's question, and nothing else.
void CheckNotices(const std::string &path) {
    const std::string recorded = ReadText(path);
    for (const char *expected : {"notice\tT_SAVESLN_OK\t", "notice\tT_EXPHEADEROK\t", "notice\tT_EXPPROJECTOK\t",
                                 "question\tT_DOWNLOAD_SUCCESS\t", "question\tT_COMM\t"})
        Check(recorded.find(expected) != std::string::npos, std::string("no box ") + expected + " in:\n" + recorded);
    for (const char *unexpected :
         {"T_MEDIA_ERROR", "T_COPY_FAILED", "T_NEEDCHIP", "T_NOFILEFOUND", "T_OVERFLOW", "T_IIC_ALERT"})
        Check(recorded.find(unexpected) == std::string::npos, std::string("box ") + unexpected + " in:\n" + recorded);
}

int Walk(const std::string &out) {
    const std::string notices = touchtool::JoinPath(out, "notices.txt");
    const std::string answers = touchtool::JoinPath(out, "answers.txt");
    ::setenv("PALMORA_NOTICES", notices.c_str(), 1);
    ::setenv("PALMORA_ANSWERS", answers.c_str(), 1);
    SavePages(touchtool::kLangEnglish, false, "-en");
    SavePages(touchtool::kLangChinese, true, "-cn");
    // Traditional Chinese, which the language file does not offer, shows English.
    SavePages(touchtool::kLangTaiwan, false, "-tw");
    // The pages' boxes are not part of the walk's record.
    touchtool::DeleteFileForced(notices);
    WalkModeSelectDesign(out);
    WalkStkDesign(out);
    CheckNotices(notices);
    return 0;
}

} // namespace
} // namespace palmora

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: palmora_walk OUTDIR\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The package page fetches its list at start; the walk reaches out of the machine nowhere.
    if (!qEnvironmentVariableIsSet("PALMORA_UPDATE_URL")) qputenv("PALMORA_UPDATE_URL", "http://127.0.0.1:9");
    QApplication app(argc, argv);
    const std::string out = argv[1];
    QDir().mkpath(QString::fromStdString(out));
    try {
        return palmora::Walk(out);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "palmora_walk: %s\n", e.what());
        return 1;
    }
}
