/*
 * Shows the measured channels as bars and lets the user drag thresholds or pick a reference
 * channel, once the chip type needs no rebuild; until then the download buttons take the chart's
 * place. A worker fills the store and the bars, and a timer on the page copies them into an image
 * that the chart widget merely paints. Mouse events go from the widget to the page, which tests
 * them against the bar rectangles of the last drawing. The core's acquire flag tells whether
 * reading is wanted: showing, skipping and downloading set it, hiding clears it.
 */
#include "app/tuning_page.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "app/main_frame_wnd.h"
#include "core/acquisition.h"
#include "core/download_road.h"

namespace palmora {

using touchtool::NoticeIcon;

namespace {
// The page's template size and its controls' design rectangles (template units).
constexpr QSize kTuningTemplateSize(485, 265);
constexpr QRect kChartRect(7, 7, 471, 224);
// This and the next three rectangles lie inside the chart's, so the download controls and the
// chart must not be shown together.
constexpr QRect kDownloadRect(150, 70, 185, 24);
constexpr QRect kSkipRect(150, 104, 185, 24);
constexpr QRect kTuningStatusRect(150, 140, 185, 12);
constexpr QRect kTuningProgressRect(150, 156, 185, 12);
constexpr QRect kTuningBackRect(7, 240, 70, 18);
constexpr QRect kLockRect(90, 242, 120, 14);
constexpr QRect kByteModeGroupRect(215, 233, 170, 30);
constexpr QRect kSingleRect(220, 243, 80, 14);
constexpr QRect kDoubleRect(302, 243, 80, 14);
constexpr QRect kTuningNextRect(400, 240, 78, 18);
// The chart's hint colour and the outline of bars not enabled for adjustment.
const QColor kHintColour(160, 0, 160);
const QColor kPlainOutline(250, 0, 0);
// The hint's band below the chart's top (pixels).
constexpr int kHintBandHeight = 50;
// The bars' layout: the first left edge is half of the room left over, with this much added.
constexpr int kFirstBarSlack = 40 + 1;
// The progress range of the download.
constexpr int kTuningProgressMaximum = 100;

// A colour of the language file written in hexadecimal (0x00BBGGRR).
QColor HexColour(const touchtool::CTextTable &texts, const char *id) {
    // strtoul gives 0, which is black, when the text holds no hexadecimal digits. The lowest byte
    // is red, so FF0000 is blue.
    return FromColorRef(static_cast<uint32_t>(std::strtoul(touchtool::GetLangText(texts, id).c_str(), nullptr, 16)));
}
} // namespace

int FirstBarLeft(int left, int right, int count) {
    // Centres the row of bars. For three bars in 940 pixels: (940 - 210 + 41) * 0.5 = 385.5, cut
    // to 385. With more bars than fit, the result is negative and the row runs out on both sides.
    return static_cast<int>((right - count * kBarPitch - left + kFirstBarSlack) * 0.5);
}

Rect BarFrame(const Rect &chart, int count, int index) {
    const int left = FirstBarLeft(chart.left, chart.right, count) + index * kBarPitch;
    // Divided first and multiplied afterwards, so the bar is a whole number of quarters high: 403
    // pixels give 100, and the bottom lies at 300, not 302.
    const int quarter = chart.Height() / 4;
    return {left, chart.top + quarter, left + kBarWidth, chart.top + 3 * quarter};
}

int DraggedThreshold(const Rect &frame, int y, int maximum, bool singleByte) {
    // A double-byte maximum includes a fixed offset that is not part of the visible scale.
    const int scale = singleByte ? maximum : maximum - touchtool::kDoubleByteOffset;
    // The distance from the bottom sets the share of the scale, and the added 0.5 rounds it. With
    // bottom 300, height 200, scale 20 and y 250: 50 / 200 * 20 + 0.5 = 5.5, cut to 5. The limits
    // below catch a pointer dragged past either end.
    int threshold = static_cast<int>(static_cast<double>(frame.bottom - y) / frame.Height() * scale + 0.5);
    threshold = std::max(threshold, 0);
    return std::min(threshold, scale);
}

TuningChart::TuningChart(CPannelTuning &page, QWidget *parent) : QWidget(parent), page_(page) {
    // Without tracking, Qt reports moves just while a button is held, and the cursor could not
    // change over labels and lines.
    setMouseTracking(true);
}

void TuningChart::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // Copies the matching part of the page's image pixel for pixel. No bar data is read here, so a
    // repaint between two ticks shows the last drawing again.
    p.drawImage(QPoint(0, 0), page_.Surface(), rect());
}

void TuningChart::mouseMoveEvent(QMouseEvent *event) {
    // A move event names no button of its own; whether the left one is held has to be taken from
    // buttons().
    page_.OnChartMove(event->position().toPoint(), (event->buttons() & Qt::LeftButton) != 0);
}

void TuningChart::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) page_.OnChartPress(event->position().toPoint());
}

void TuningChart::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) page_.OnChartRelease(event->position().toPoint());
}

CPannelTuning::CPannelTuning(CViewMain *view, CMainFrameWnd &frame)
    : CPannelBase(kTuningTemplateSize, view), frame_(frame),
      surface_(kChartSurfaceWidth, kChartSurfaceHeight, QImage::Format_RGB32) {
    const touchtool::CTextTable &texts = frame_.Objects().texts;
    // The pens are made once here, whereas the background colour is read again whenever the page
    // is shown.
    normalPen_ = QPen(HexColour(texts, "V_DRAWCOLOR"), 1);
    plainPen_ = QPen(kPlainOutline, 1);
    surface_.fill(Qt::black);

    chart_ = new TuningChart(*this, this);
    chart_->setGeometry(kChartRect);
    download_ = new QPushButton(this);
    download_->setGeometry(kDownloadRect);
    skip_ = new QPushButton(this);
    skip_->setGeometry(kSkipRect);
    status_ = new QLabel(this);
    status_->setGeometry(kTuningStatusRect);
    status_->setAlignment(Qt::AlignCenter);
    progress_ = new QProgressBar(this);
    progress_->setGeometry(kTuningProgressRect);
    progress_->setRange(0, kTuningProgressMaximum);
    progress_->hide();
    back_ = new QPushButton(this);
    back_->setGeometry(kTuningBackRect);
    lock_ = new QCheckBox(this);
    lock_->setGeometry(kLockRect);
    byteModeGroup_ = new QGroupBox(this);
    byteModeGroup_->setGeometry(kByteModeGroupRect);
    single_ = new QRadioButton(this);
    single_->setGeometry(kSingleRect);
    double_ = new QRadioButton(this);
    double_->setGeometry(kDoubleRect);
    next_ = new QPushButton(this);
    next_->setGeometry(kTuningNextRect);
    // The ids are the modes themselves: the click handler passes them to SetByteMode, and OnTimer
    // looks the button up by the same number.
    byteModeChoice_.addButton(single_, 0);
    byteModeChoice_.addButton(double_, 1);
    single_->setChecked(true);
    // The radio buttons are children of the page and not of the group box, so hiding the box alone
    // would leave them visible.
    for (QWidget *hidden :
         {static_cast<QWidget *>(byteModeGroup_), static_cast<QWidget *>(single_), static_cast<QWidget *>(double_)})
        hidden->hide();
    progressDisplay_ = std::make_unique<ProgressDisplay>(*progress_, *status_);

    UpdateTexts();
    // Records the children's design rectangles, so it has to follow the last setGeometry.
    RecordChildRects();
    hint_ = new CHintWnd(this);
    hint_->AddTool(single_, Text("T_INFO_SINGLE"));
    hint_->AddTool(double_, Text("T_INFO_DOUBLE"));
    hint_->AddTool(download_, Text("T_INFO_NEEDDOWNLOAD"));
    hint_->AddTool(skip_, Text("T_INFO_SKIPDOWNLOAD"));
    hint_->AddTool(lock_, Text("T_INFO_CKLOCK"));
    hint_->Watch(this);

    connect(download_, &QPushButton::clicked, this, [this] { OnDownload(); });
    connect(skip_, &QPushButton::clicked, this, [this] { OnSkipDownload(); });
    connect(lock_, &QCheckBox::clicked, this, [this] { OnLock(); });
    connect(back_, &QPushButton::clicked, this, [this] { OnBack(); });
    connect(next_, &QPushButton::clicked, this, [this] { OnNext(); });
    // idClicked comes from the user's clicks alone, so the setChecked in OnTimer does not send the
    // mode back to the bars.
    connect(&byteModeChoice_, &QButtonGroup::idClicked, this, [this](int mode) { bars_.SetByteMode(mode); });
    connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
    // Runs for the page's whole life; OnTimer itself decides whether there is anything to draw.
    timer_.start(kChartIntervalMs);
    // From here on the core holds a pointer into this page, which the destructor has to take back.
    frame_.Frame().tuningPage = &bars_;
}

// Each pointer is cleared just when it still refers to this page, so a registration made by
// someone else since then is kept.
CPannelTuning::~CPannelTuning() {
    touchtool::CMainFrame &core = frame_.Frame();
    if (core.tuningPage == &bars_) core.tuningPage = nullptr;
    if (core.downloadProgress == progressDisplay_.get()) core.downloadProgress = nullptr;
}

QString CPannelTuning::Text(const char *id) const { return frame_.Text(id); }

void CPannelTuning::UpdateTexts() {
    setWindowTitle(Text("ID_WIN_TITLE"));
    download_->setText(Text("T_MSGNEEDDOWNLOAD"));
    skip_->setText(Text("T_MSGSKIPDOWNLOAD"));
    back_->setText(Text("T_BTBACK"));
    next_->setText(Text("T_BTBS"));
    // The caption names what a click will do, so the locked state reads "Unlock" in English even
    // though its text id says lock. setChecked does not emit clicked, so OnLock is not entered
    // again.
    lock_->setText(Text(locked_ ? "IDC_BTLOCK" : "IDC_BTUNLOCK"));
    lock_->setChecked(locked_);
    single_->setText("Single byte ( CTK )");
    double_->setText("Double byte ( STK / FTK )");
    byteModeGroup_->setTitle("Byte Mode");
}

bool CPannelTuning::Acquiring() const {
    const touchtool::CChipType *type = frame_.Frame().CurrentType();
    // Without a chosen chip type nothing is read or drawn, and the page shows the download
    // controls.
    return type && !type->rebuildNeeded;
}

void CPannelTuning::MarkRebuildWhenModified() {
    // Sets the flag but never clears it. Skipping a download clears the rebuild flag and leaves
    // the modified one, so a type that is still modified is offered the download again the next
    // time the page shows.
    if (touchtool::CChipType *type = frame_.Frame().CurrentType(); type && type->modified) type->rebuildNeeded = 1;
}

void CPannelTuning::ShowDownloadControls(bool shown) {
    if (shown) status_->clear();
    status_->setVisible(shown);
    download_->setVisible(shown);
    skip_->setVisible(shown);
    // The progress bar is hidden together with the controls but not shown with them.
    if (!shown) progress_->hide();
    chart_->setVisible(!shown);
    lock_->setVisible(!shown);
}

void CPannelTuning::showEvent(QShowEvent *event) {
    CPannelBase::showEvent(event);
    // Must come before Acquiring(), which would otherwise let a changed type go straight to the
    // chart.
    MarkRebuildWhenModified();
    touchtool::CMainFrame &core = frame_.Frame();
    backColor_ = HexColour(core.texts, "V_BACKCOLOR");
    bars_.TakeChipType(core.CurrentType(), core.texts);
    const bool acquiring = Acquiring();
    ShowDownloadControls(!acquiring);
    // Set last, when the bars already know the chip type whose reports they will receive.
    core.acquire = acquiring ? 1 : 0;
}

void CPannelTuning::hideEvent(QHideEvent *event) {
    // Catches changes made while the page was open, before it is left.
    MarkRebuildWhenModified();
    frame_.Frame().acquire = 0;
    CPannelBase::hideEvent(event);
}

void CPannelTuning::OnTimer() {
    // The worker's byte-mode message reaches the bars; the radio pair follows.
    if (QAbstractButton *chosen = byteModeChoice_.button(bars_.byteModeChoice)) chosen->setChecked(true);
    // Ticks go on while the page is hidden or waiting for a download, but must not draw then.
    if (!isVisible() || !Acquiring()) return;
    DrawChart();
    chart_->update();
}

void CPannelTuning::DrawChart() {
    QPainter p(&surface_);
    p.fillRect(surface_.rect(), backColor_);
    p.setBrush(Qt::NoBrush);
    p.setFont(font());
    // The layout follows the widget's present size, not the fixed size of the image, since the
    // chart shows the image from its top left corner unscaled.
    const Rect chart{0, 0, chart_->width(), chart_->height()};
    p.setPen(kHintColour);
    p.drawText(QRect(chart.left, chart.top, chart.Width(), kHintBandHeight), Qt::AlignCenter | Qt::TextSingleLine,
               Text("T_ADJUST_MSG"));
    const touchtool::CTouchDataStore *store = frame_.Store();
    // Read once, so that the bars of one drawing are taken from the same report even when the
    // worker moves on. Without a store it is 0, meaning no report yet.
    const int current = store ? store->current.load() : 0;
    const bool showNoise = !store || store->showNoiseLines != 0;
    const bool single = bars_.singleByteMode != 0;
    const int shown = bars_.ShownChannels();
    // The bars are copied before the loop, so each is drawn from one consistent snapshot.
    const std::array<touchtool::CChannelBar, touchtool::kChannelBarCount> bars = bars_.Bars();
    for (int i = 0; i < shown; ++i) {
        CChannelBarView &view = views_[static_cast<size_t>(i)];
        const touchtool::CChannelBar &bar = bars[static_cast<size_t>(i)];
        // Also kept for the mouse: HitTest and the drag use this rectangle until the next drawing.
        view.rect = BarFrame(chart, shown, i);
        view.Take(bar);
        p.setPen(Qt::white);
        // The report number counts from 1, so the index is one less. A number above 0 implies a
        // store, so the pointer is used just when it exists.
        view.DrawBar(p, bar.adjustEnabled ? normalPen_ : plainPen_,
                     current > 0 ? store->GetChannelValue(current - 1, i) : 0, current > 0, single, showNoise);
    }
}

std::pair<int, int> CPannelTuning::HitTest(QPoint at) {
    // The first bar that reports a hit wins. Positions are those of the last drawing, so a bar
    // that has not been drawn yet cannot be hit reliably.
    for (int i = 0, shown = bars_.ShownChannels(); i < shown; ++i) {
        const int part = views_[static_cast<size_t>(i)].HitTest(at.x(), at.y());
        if (part != kBarHitNothing) return {i, part};
    }
    return {-1, kBarHitNothing};
}

void CPannelTuning::OnChartMove(QPoint at, bool buttonDown) {
    // While the button is held, the bar and part found at the press stay fixed, so a drag keeps
    // hold of its line even when the pointer leaves the bar.
    if (buttonDown && pressed_) {
        if (hoverBar_ < 0 || hoverPart_ != kBarHitLine) return;
        const touchtool::CChannelBar bar = bars_.Bars()[static_cast<size_t>(hoverBar_)];
        bars_.SetThreshold(hoverBar_, DraggedThreshold(views_[static_cast<size_t>(hoverBar_)].rect, at.y(),
                                                       bar.maxValue, bars_.singleByteMode != 0));
        return;
    }
    const auto [index, part] = HitTest(at);
    const touchtool::CTouchDataStore *store = frame_.Store();
    const int channels = store ? store->channelCount.load() : 0;
    // A bar beyond the channels now being received does not react; without a store the count is 0
    // and none does.
    if (index < 0 || index >= channels) {
        hoverBar_ = -1;
        hoverPart_ = 0;
        chart_->setCursor(Qt::ArrowCursor);
        return;
    }
    hoverBar_ = index;
    hoverPart_ = part;
    chart_->setCursor(part == kBarHitLabel ? Qt::PointingHandCursor : Qt::SizeVerCursor);
}

void CPannelTuning::OnChartPress(QPoint at) {
    // Passed as not held, so that the hit test runs for this very point and a press works without
    // an earlier move.
    OnChartMove(at, false);
    pressed_ = true;
}

void CPannelTuning::OnChartRelease(QPoint at) {
    // The bar is the one found at the press, as held moves do not change it. A press on a label
    // therefore counts even when the button is released elsewhere.
    if (hoverBar_ >= 0 && hoverPart_ == kBarHitLabel) bars_.ClickLabel(hoverBar_);
    pressed_ = false;
    hoverBar_ = -1;
    hoverPart_ = 0;
    // With the old target forgotten, the part under the pointer is looked up afresh and the cursor
    // set to match.
    OnChartMove(at, false);
}

void CPannelTuning::OnLock() {
    locked_ = !locked_;
    // The worker's side learns of the lock through the store; before acquisition has started there
    // is none, and the page keeps the state alone.
    if (touchtool::CTouchDataStore *store = frame_.Store()) store->thresholdsLocked = locked_ ? 1 : 0;
    UpdateTexts();
    bars_.SetLocked(locked_);
}

void CPannelTuning::OnSkipDownload() {
    touchtool::CMainFrame &core = frame_.Frame();
    // Must be cleared, or Acquiring() would stay false and the timer would never draw the chart
    // that is shown next.
    if (touchtool::CChipType *type = core.CurrentType()) type->rebuildNeeded = 0;
    ShowDownloadControls(false);
    // The device is told to resume before the flag asks for its reports.
    touchtool::ResumeLinkStream(core, frame_.LinkDevice());
    core.acquire = 1;
}

void CPannelTuning::OnDownload() {
    touchtool::CMainFrame &core = frame_.Frame();
    // The core may report progress to this page during the download alone, so the pointer is
    // removed straight after, whether it succeeded or not.
    core.downloadProgress = progressDisplay_.get();
    const bool downloaded = touchtool::RunDownloadRoad(core, touchtool::DownloadRoadPage::Tuning, {});
    core.downloadProgress = nullptr;
    // After a failure the buttons stay visible and acquire is left alone, so the user can try
    // again or skip.
    if (!downloaded) return;
    const touchtool::CHidDevice *device = frame_.LinkDevice();
    const std::string ready = core.Text("T_DEVICEREADY");
    // Shown for a device of the request model, and just when the language file has a text for it.
    if (device && device->isRequestModel && !ready.empty())
        core.ui.Notify("T_DEVICEREADY", ready, core.Text("ID_WIN_TITLE"), NoticeIcon::Information);
    ShowDownloadControls(false);
    core.acquire = 1;
}

void CPannelTuning::OnBack() {
    // The stream is stopped while this page is still in front, before the mapping page takes over.
    touchtool::PauseLinkStream(frame_.Frame(), frame_.LinkDevice());
    CloseLater();
    frame_.ShowIoMappingPage();
}

void CPannelTuning::OnNext() {
    CloseLater();
    frame_.ShowFinishPage();
    // Sent after the finish page has come up, so the stop command is the last step of leaving.
    touchtool::PauseLinkStream(frame_.Frame(), frame_.LinkDevice());
}

} // namespace palmora
