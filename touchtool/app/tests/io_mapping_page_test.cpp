// The IO mapping page driven with the mouse on the shipped FTK type (28 pins; the TK rule on pins
// 1-16 links to KEYOUT on pins 19-28).
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

#include "app/io_mapping_page.h"
#include "app/main_frame_wnd.h"
#include "app/tests/ui_test_support.h"
#include "core/chip_database.h"

namespace palmora {
namespace {

// Checks the button layout, then works the IO mapping page with mouse events sent straight to it.
// The fixture loads the shipped data, chooses a type and opens the page; its helpers turn pins and
// legend entries into points and play whole drags. Tests then read the rules, links and remaining
// counts from the chip type, which the page changes as the drags land. The points come from the
// diagram's last layout, so it is laid out in SetUp() and again after every drag.
TEST(IoMappingButtons, StandByTheirRatios) {
    const IoMappingButtons b = LayoutIoMappingButtons(900, 600);
    const double e = 1e-6;
    EXPECT_NEAR(b.back.x(), 40.63545150501672, e);
    EXPECT_NEAR(b.back.y(), 529.608938547486, e);
    EXPECT_NEAR(b.back.width(), 118.1438127090301, e);
    EXPECT_NEAR(b.back.height(), 31.00558659217877, e);
    EXPECT_NEAR(b.next.x(), 789.9230769230769, e);
    EXPECT_NEAR(b.next.width(), 100.1438127090301, e);
    EXPECT_NEAR(b.clear.y(), 486.0335195530726, e);
    EXPECT_NEAR(b.clear.x(), b.next.x(), e);
}

class IoMappingPage : public testing::Test {
  protected:
    void SetUp() override {
        setenv("PALMORA_NOTICES", notices.c_str(), 1);
        setenv("PALMORA_ANSWERS", answers.c_str(), 1);
        // Two answers to the same question, taken in order: the first Clear is refused and the
        // second accepted. The file is complete before ProgramObjects is constructed.
        std::ofstream(answers) << "T_CLEAR\tno\nT_CLEAR\tyes\n";
        objects = std::make_unique<ProgramObjects>();
        unsetenv("PALMORA_NOTICES");
        unsetenv("PALMORA_ANSWERS");
        std::string error;
        ASSERT_TRUE(test::LoadShippedData(*objects, language, error)) << error;
        frame = test::ShowMainWindow(*objects);
        ASSERT_TRUE(frame);
        frame->Frame().ChooseType(0, 0);
        type = frame->Frame().CurrentType();
        frame->ShowIoMappingPage();
        page = static_cast<CPannelIOMapping *>(frame->Page(kIoMappingPage));
        // The box lookups below need a finished layout, so a failure here stops the test before
        // any point is computed.
        ASSERT_TRUE(page->Diagram().Layout(type));
    }
    void TearDown() override { frame->close(); }
    // Pins count from 0 here, one less than the chip's own numbers: the pins 19-28 that take
    // KEYOUT are 18 to 27.
    QPoint Pin(int pin) { return page->Diagram().PinBox(pin).center().toPoint(); }
    QPoint Legend(int rule) { return page->Diagram().LegendBox(rule).center().toPoint(); }
    // Mouse events go to the page directly, so that every move arrives even at a point the
    // pointer was at before.
    void Send(QEvent::Type kind, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers keys = {}) {
        // The held buttons follow Qt's convention of the state after the event: a press includes
        // its own button, a release no longer does.
        QMouseEvent event(kind, QPointF(at), QPointF(page->mapToGlobal(at)), button, held, keys);
        QApplication::sendEvent(page, &event);
    }
    void Move(QPoint at, Qt::MouseButtons held = {}) { Send(QEvent::MouseMove, at, Qt::NoButton, held); }
    // Starts with a move without buttons, so the page sees the pointer arrive before the press.
    // The modifier keys go with the press and the release, not with the move between them.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
        Move(from);
        Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, keys);
        Move(to, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, {}, keys);
        // The drop may have changed what the diagram shows; laying it out again keeps the next
        // Pin() or Legend() point right.
        page->Diagram().Layout(type);
    }
    // A drag of no length, so a click also begins with the pointer moving to its target.
    void Click(QPoint at) { Drag(at, at); }
    // -1 means that the pin has no rule.
    int Rule(int pin) { return type->pins[static_cast<size_t>(pin)].ruleIndex; }
    int Remaining(int rule) { return type->rules[static_cast<size_t>(rule)].remainingCount; }

    int32_t language = touchtool::kLangEnglish;
    test::ScratchFolder scratch;
    std::string notices = scratch.File("notices.txt");
    std::string answers = scratch.File("answers.txt");
    std::unique_ptr<ProgramObjects> objects;
    std::unique_ptr<CMainFrameWnd> frame;
    CPannelIOMapping *page = nullptr;
    touchtool::CChipType *type = nullptr;
};

// Positions in the chosen type's rule list, in the order of the shipped data.
constexpr int kTk = 0, kKeyOut = 1;

// The count follows the assignments: three drops take 3, the refused drop and the move between
// pins take nothing, and the drag off the chip gives one back, which leaves 2 taken. The point 5
// pixels below the page's top edge serves as off the chip.
TEST_F(IoMappingPage, LegendDragsPinToPinAndOffTheChip) {
    const int tkCount = Remaining(kTk);
    for (int pin : {0, 1, 2}) Drag(Legend(kTk), Pin(pin));
    EXPECT_EQ(Rule(0), kTk);
    EXPECT_EQ(Rule(2), kTk);
    EXPECT_EQ(Remaining(kTk), tkCount - 3);
    EXPECT_EQ(type->modified, 1);
    // A rule does not drop on a pin whose mask refuses it (pin 27 takes KEYOUT only).
    Drag(Legend(kTk), Pin(27));
    EXPECT_EQ(Rule(27), -1);
    EXPECT_EQ(Remaining(kTk), tkCount - 3);
    // Pin to pin moves the assignment; off the chip gives it back.
    Drag(Pin(2), Pin(3));
    EXPECT_EQ(Rule(2), -1);
    EXPECT_EQ(Rule(3), kTk);
    EXPECT_EQ(Remaining(kTk), tkCount - 3);
    Drag(Pin(3), QPoint(page->width() / 2, 5));
    EXPECT_EQ(Rule(3), -1);
    EXPECT_EQ(Remaining(kTk), tkCount - 2);
}

// The legend shows a rule's count one lower from the press on, whether it is taken from the legend
// or from a pin, and the count a drop leaves.
TEST_F(IoMappingPage, LegendCountDropsAtThePress) {
    // The events are sent one by one instead of through Drag(), because the count has to be read
    // between press and release.
    const int tkCount = Remaining(kTk);
    auto shown = [&] { return page->Diagram().LegendCount(*type, kTk); };
    Move(Legend(kTk));
    Send(QEvent::MouseButtonPress, Legend(kTk), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(shown(), tkCount - 1);
    Move(Pin(0), Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, Pin(0), Qt::LeftButton, {});
    EXPECT_EQ(shown(), tkCount - 1);
    Move(Pin(0));
    Send(QEvent::MouseButtonPress, Pin(0), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(shown(), tkCount - 1); // the pin's rule travels with the drag
    Move(QPoint(page->width() / 2, 5), Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, QPoint(page->width() / 2, 5), Qt::LeftButton, {});
    EXPECT_EQ(shown(), tkCount);
}

// Linking from pin 0 gives pin 20 the KEYOUT rule and uses one of its count. The second drag finds
// pin 20 already assigned, so it changes the source from 0 to 1 and frees pin 0's end, while the
// KEYOUT count stays at one less.
TEST_F(IoMappingPage, CtrlLinksAKeyToAFreeOutputPinThenMovesTheLink) {
    Drag(Legend(kTk), Pin(0));
    Drag(Legend(kTk), Pin(1));
    const int outCount = Remaining(kKeyOut);
    Drag(Pin(0), Pin(20), Qt::ControlModifier);
    EXPECT_EQ(Rule(20), kKeyOut);
    EXPECT_EQ(type->pins[20].linkedFrom, 0);
    EXPECT_EQ(type->pins[0].linkedTo, 20);
    EXPECT_EQ(Remaining(kKeyOut), outCount - 1);
    // Onto the partner: only the link moves.
    Drag(Pin(1), Pin(20), Qt::ControlModifier);
    EXPECT_EQ(type->pins[20].linkedFrom, 1);
    EXPECT_EQ(type->pins[0].linkedTo, -1);
    EXPECT_EQ(Remaining(kKeyOut), outCount - 1);
    test::SaveShot(*frame, language == touchtool::kLangEnglish ? "iomapping-en" : "iomapping-cn");
}

TEST_F(IoMappingPage, NoLinksOnStkChips) {
    Drag(Legend(kTk), Pin(0));
    // The flag is set by hand, so the same type and the same Ctrl drag that link in the test above
    // must now change nothing.
    frame->Frame().isStkChip = 1;
    Drag(Pin(0), Pin(20), Qt::ControlModifier);
    EXPECT_EQ(Rule(20), -1);
    EXPECT_EQ(type->pins[0].linkedTo, -1);
}

TEST_F(IoMappingPage, ModeLabelsChooseThePinsMode) {
    Drag(Legend(kTk), Pin(4));
    EXPECT_EQ(type->pins[4].modeIndex, 0);
    Move(Pin(4));
    ASSERT_TRUE(page->Diagram().showLabels);
    // Hovering over the pin turned the labels on; their boxes are there to be counted and clicked
    // only after a new layout.
    page->Diagram().Layout(type);
    ASSERT_EQ(page->Diagram().LabelCount(), 2);
    // Labels count from 0, so this is the second mode. The click moves the pointer from the pin to
    // the label first, and the label still has to answer there.
    Click(page->Diagram().LabelBox(1).center().toPoint());
    EXPECT_EQ(type->pins[4].modeIndex, 1);
}

// After "no" the assignment and the modified flag stay; after "yes" both are reset. The whole
// record is compared, so an extra notice would fail the test as well.
TEST_F(IoMappingPage, ClearAsksAndResetsOnYes) {
    Drag(Legend(kTk), Pin(0));
    const QPoint clear = page->Buttons().clear.center().toPoint();
    Click(clear);
    EXPECT_EQ(Rule(0), kTk);
    EXPECT_EQ(type->modified, 1);
    Click(clear);
    EXPECT_EQ(Rule(0), -1);
    EXPECT_EQ(type->modified, 0);
    EXPECT_EQ(test::ReadFile(notices), "question\tT_CLEAR\tClear all pin assignments?\n"
                                       "question\tT_CLEAR\tClear all pin assignments?\n");
}

TEST_F(IoMappingPage, BackLeadsToTheModePage) {
    Click(page->Buttons().back.center().toPoint());
    // Lets work that the click may have queued run before the page stack is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->ViewMain().Stack().back(), frame->Page(kModeSelectPage));
}

class IoMappingChinese : public IoMappingPage {
  protected:
    // Runs after the base fixture's members are initialised and before SetUp() uses the language.
    IoMappingChinese() { language = touchtool::kLangChinese; }
};

TEST_F(IoMappingChinese, Screenshot) {
    Drag(Legend(kTk), Pin(0));
    Drag(Legend(kTk), Pin(1));
    // Leaves the pointer over an assigned pin, so the picture shows the page in its hover state.
    Move(Pin(0));
    test::SaveShot(*frame, "iomapping-cn");
}

} // namespace
} // namespace palmora
