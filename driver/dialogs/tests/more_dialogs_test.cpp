// The picture message dialog, the ParserTinXml dialog and the XRAM view.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "context/ui_abi.h"
#include "dialogs/more_dialogs.h"
#include "dialogs/tests/dialogs_test_support.h"

namespace {

TEST(PictureMessage, PictureFittedWithItsAspectAndTheCallersTexts) {
    // A wide picture, named as the general page names it.
    testsupport::TempDir dir;
    const QString picture = QString::fromStdString(dir.File("compile+make.jpg"));
    // Three times as wide as high, so a picture stretched to the frame would clearly miss the
    // ratio checked below.
    QImage drawn(300, 100, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    painter.fillRect(10, 10, 120, 80, Qt::darkBlue);
    painter.drawText(150, 55, "Compile + Make");
    // Painting has to end before the image is saved, as the painter is still active on it until
    // then.
    painter.end();
    // The content is PNG under a .jpg name, so the dialog can show it only if the format is found
    // from the content and not from the suffix alone.
    ASSERT_TRUE(drawn.save(picture, "PNG"));
    CPictureMsgDlg dialog(picture, "Compile and make the burn file.", ".\\_Make_proj\\run.bat");
    dialog.resize(480, 400);
    SaveShot(dialog, "picture_message");
    EXPECT_EQ(Control<QLabel>(dialog, 5159)->text(), "Compile and make the burn file.");
    EXPECT_EQ(Control<QLineEdit>(dialog, 5085)->text(), ".\\_Make_proj\\run.bat");
    QPixmap shown = Control<QLabel>(dialog, 5157)->pixmap();
    QPixmap original(picture);
    ASSERT_FALSE(shown.isNull());
    const QSize frame = Control<QLabel>(dialog, 5157)->contentsRect().size();
    // Fitted with its aspect kept, the picture fills the frame in at least one direction.
    EXPECT_TRUE(shown.width() == frame.width() || shown.height() == frame.height());
    // The original ratio is 300 / 100 = 3; the tolerance takes up the rounding of the scaled size
    // to whole pixels.
    EXPECT_NEAR(double(shown.width()) / shown.height(), double(original.width()) / original.height(), 0.05);
    // Without the picture file the dialog keeps its own texts.
    CPictureMsgDlg missing("/nonexistent.jpg", "text", "edit");
    EXPECT_EQ(Control<QLabel>(missing, 5159)->text(), "Message");
    EXPECT_TRUE(Control<QLabel>(missing, 5157)->pixmap().isNull());
}

TEST(ParserTinXml, SavesOnlyAsAFile) {
    DialogFixture fx;
    BoxAnswerer boxes;
    CParserTinXmlDlg dialog(fx.ctx);
    SaveShot(dialog, "parser_tin_xml");
    EXPECT_EQ(Control<QLineEdit>(dialog, 5085)->text().toStdString(), fx.ctx.OptionFilePath("RQ36KA1100"));
    EXPECT_TRUE(Control<QRadioButton>(dialog, 5102)->isChecked());
    Control<QLineEdit>(dialog, 5086)->setText(QString::fromStdString(fx.dir.File("flow.tin")));
    // Checking this radio button unchecks 5102, "Save File".
    Control<QRadioButton>(dialog, 5103)->setChecked(true);
    Control<QPushButton>(dialog, 5101)->click();
    EXPECT_TRUE(boxes.texts.empty()); // "Save" does nothing without "Save File"
    Control<QRadioButton>(dialog, 5102)->setChecked(true);
    Control<QPushButton>(dialog, 5101)->click();
    QApplication::processEvents();
    ASSERT_EQ(boxes.texts.size(), 1u);
    // Either outcome is accepted; what matters here is that Save now acts and reports once.
    EXPECT_TRUE(boxes.texts[0] == "Save File OK" || boxes.texts[0] == "File Format error") << boxes.texts[0];
}

TEST(XramView, ReopensWhereItWasClosedAndListsNothingWithoutExtraRanges) {
    DialogFixture fx;
    void *current = nullptr;
    UI_VIEW_RECORD record{nullptr, -1, 0, 0, 0, &current, nullptr};
    // The toggle returns true when it opened the view and false when it closed it; the record
    // carries the window and its place from one call to the next.
    ASSERT_TRUE(ToggleXramView(fx.ctx, record));
    auto *view = static_cast<CXramView *>(record.window);
    ASSERT_NE(view, nullptr);
    SaveShot(*view, "xram_view");
    auto *list = Control<QTableWidget>(*view, 5117);
    EXPECT_EQ(list->columnCount(), 17);
    // The last of 17 columns, index 16, is headed "F": one column stands in front of the sixteen
    // for 0 to F.
    EXPECT_EQ(list->horizontalHeaderItem(16)->text(), "F");
    view->Refresh();
    EXPECT_EQ(list->rowCount(), 0); // no [XRAM_SADDR_PLUS]
    view->move(40, 50);
    const QRect placed = view->geometry();
    EXPECT_FALSE(ToggleXramView(fx.ctx, record));
    // The closing is complete only after the events have run, so the record is checked after this.
    QApplication::processEvents();
    EXPECT_EQ(record.window, nullptr);
    EXPECT_EQ(record.left, placed.left());
    EXPECT_EQ(record.top, placed.top());
    ASSERT_TRUE(ToggleXramView(fx.ctx, record));
    // The second window is a new one that takes its place from the record.
    EXPECT_EQ(static_cast<CXramView *>(record.window)->geometry().topLeft(), placed.topLeft());
    // Closes the view before the record and the context, both local to this test, go away.
    EXPECT_FALSE(ToggleXramView(fx.ctx, record));
    QApplication::processEvents();
}

} // namespace
