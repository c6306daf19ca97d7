#include "dialogs/more_dialogs.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include "chipdb/chip_families.h"
#include "context/board_session.h"
#include "context/jorv_info.h"
#include "context/ui_abi.h"
#include "dialogs/dialog_support.h"

namespace {

constexpr int kPictureDialog = 5139, kPictureText = 5159, kPictureEdit = 5085, kPictureFrame = 5157;
constexpr int kParserDialog = 5145, kParserSource = 5085, kParserDestination = 5086, kSaveFileRadio = 5102,
              kSaveFolderRadio = 5103, kBrowseButton = 5100, kSaveButton = 5101;
constexpr int kXramDialog = 5158, kXramList = 5117, kRefreshButton = 5187;
constexpr int kBytesPerRow = 16;
constexpr int kAddressColumnWidth = 80, kByteColumnWidth = 40;

} // namespace

CPictureMsgDlg::CPictureMsgDlg(const QString &picturePath, const QString &message, const QString &editText,
                               QWidget *parent)
    : QDialog(parent) {
    NameDialog(this, kPictureDialog);
    auto *text = Named(new QLabel("Message"), kPictureText);
    auto *edit = Named(new QLineEdit, kPictureEdit);
    frame_ = Named(new QLabel, kPictureFrame);
    frame_->setMinimumSize(320, 200);
    frame_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Without the picture file the dialog keeps its first texts and shows no picture.
    if (picture_.load(picturePath)) {
        text->setText(message);
        edit->setText(editText);
    }
    text->setWordWrap(true);
    auto *buttons = new QDialogButtonBox;
    Named(buttons->addButton(QDialogButtonBox::Ok), kOkButton);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame_, 1);
    layout->addWidget(text);
    layout->addWidget(edit);
    layout->addWidget(buttons);
}

void CPictureMsgDlg::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    FitPicture();
}

// The frame's width, or its height when the picture would then be taller than the frame.
void CPictureMsgDlg::FitPicture() {
    if (picture_.isNull()) return;
    const QSize frame = frame_->contentsRect().size();
    int width = frame.width(), height = frame.width() * picture_.height() / picture_.width();
    if (height > frame.height()) {
        height = frame.height();
        width = frame.height() * picture_.width() / picture_.height();
    }
    frame_->setPixmap(picture_.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

CParserTinXmlDlg::CParserTinXmlDlg(CJorvInfo &context, QWidget *parent) : QDialog(parent), context_(context) {
    NameDialog(this, kParserDialog);
    setWindowTitle("ParserTinXml");
    auto *source = Named(new QLineEdit(Qs(context_.OptionFilePath(context_.Selection().name))), kParserSource);
    destination_ = Named(new QLineEdit, kParserDestination);
    saveFile_ = Named(new QRadioButton("Save File"), kSaveFileRadio);
    saveFolder_ = Named(new QRadioButton("Save Folder"), kSaveFolderRadio);
    saveFile_->setChecked(true);
    saveFolder_->setEnabled(false);
    auto *browse = Named(new QPushButton("..."), kBrowseButton);
    auto *save = Named(new QPushButton("Save"), kSaveButton);
    auto *close = Named(new QPushButton("Close"), kOkButton);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Source :"), 0, 0);
    grid->addWidget(source, 0, 1, 1, 2);
    grid->addWidget(saveFile_, 1, 0);
    grid->addWidget(saveFolder_, 1, 1);
    grid->addWidget(new QLabel("Destination :"), 2, 0);
    grid->addWidget(destination_, 2, 1);
    grid->addWidget(browse, 2, 2);
    grid->addWidget(save, 3, 1);
    grid->addWidget(close, 3, 2);
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(560, 160);
}

void CParserTinXmlDlg::Browse() {
    QString chosen =
        saveFile_->isChecked()
            ? QFileDialog::getSaveFileName(this, QString(), QString(), "(*.tin)")
            : QFileDialog::getExistingDirectory(this, "Please select a folder for storing received files :");
    if (chosen.isEmpty()) return;
    if (saveFile_->isChecked() && !chosen.endsWith(".tin")) chosen += ".tin";
    destination_->setText(chosen);
}

void CParserTinXmlDlg::Save() {
    if (!saveFile_->isChecked()) return;
    const std::string file = destination_->text().toStdString();
    std::string failure;
    const bool saved = context_.FlowControl().SaveToChipXml(file, &failure);
    DriverMessage(this, saved             ? QString("Save File OK")
                        : failure.empty() ? QString("File Format error")
                                          : Qs(context_.Folder().FileNotWrittenText(file, failure)));
}

CXramView::CXramView(CJorvInfo &context, UI_VIEW_RECORD &record, QWidget *parent)
    : QDialog(parent), context_(context), record_(&record) {
    NameDialog(this, kXramDialog);
    setWindowTitle("XRAM Display");
    setAttribute(Qt::WA_DeleteOnClose);
    list_ = Named(new QTableWidget(0, 1 + kBytesPerRow), kXramList);
    QStringList headers = {"Addr"};
    for (int i = 0; i < kBytesPerRow; ++i) headers << QString::number(i, 16).toUpper();
    list_->setHorizontalHeaderLabels(headers);
    list_->verticalHeader()->hide();
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setColumnWidth(0, kAddressColumnWidth);
    for (int i = 1; i <= kBytesPerRow; ++i) list_->setColumnWidth(i, kByteColumnWidth);
    auto *refresh = Named(new QPushButton("Refresh"), kRefreshButton);
    auto *ok = Named(new QPushButton("OK"), kOkButton);
    auto *layout = new QGridLayout(this);
    layout->addWidget(list_, 0, 0, 1, 3);
    layout->addWidget(refresh, 1, 1);
    layout->addWidget(ok, 1, 2);
    connect(refresh, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    resize(kAddressColumnWidth + kBytesPerRow * kByteColumnWidth + 40, 360);
    PlaceView(*this, record);
}

void CXramView::Refresh() {
    list_->setRowCount(0);
    IC_INFO &chip = *context_.Selection().chip;
    CBoardSession board(context_);
    if (!chip.bHasXramPlus || !board.Present()) return;
    const bool special = chip.HasRole(ChipRole::XramSpecial) && chip.unXRAM_SPECIAL_CASE;
    for (XRAM_BLOCK &range : chip.xramPlusList) {
        const size_t size = std::min<size_t>(range.size, range.content.size());
        board.ReadXram(range.content.data(), static_cast<uint16_t>(range.start), size);
        for (size_t offset = 0; offset < size; offset += kBytesPerRow) {
            const int row = list_->rowCount();
            list_->insertRow(row);
            list_->setItem(
                row, 0,
                new QTableWidgetItem(
                    QString("0x%1").arg(range.start + offset, 4, 16, QChar('0')).toUpper().replace("0X", "0x")));
            for (size_t i = 0; i < kBytesPerRow && offset + i < size; ++i) {
                uint8_t value = range.content[offset + i];
                if (special && range.start == kXramSpecialWindowStart && (offset + i) % 2 == 1) value = 0;
                list_->setItem(row, static_cast<int>(i) + 1,
                               new QTableWidgetItem(QString("%1").arg(value, 2, 16, QChar('0')).toUpper()));
            }
        }
    }
}

void CXramView::changeEvent(QEvent *event) {
    if (event->type() == QEvent::ActivationChange) NoteViewActivation(*this, record_);
    QDialog::changeEvent(event);
}

void CXramView::closeEvent(QCloseEvent *event) {
    ReleaseViewRecord(*this, record_);
    QDialog::closeEvent(event);
}

void CXramView::done(int result) {
    ReleaseViewRecord(*this, record_);
    QDialog::done(result);
    close();
}

bool ToggleXramView(CJorvInfo &context, UI_VIEW_RECORD &record) {
    if (record.window) {
        static_cast<CXramView *>(record.window)->close();
        return false;
    }
    ShowView(*new CXramView(context, record), record);
    return true;
}
