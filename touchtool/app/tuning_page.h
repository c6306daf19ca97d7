// The tuning page: one bar per touch channel of the real hardware with its live value, range,
// threshold and noise lines, drawn every 40 ms from the acquisition worker's store. After a change
// of the project it first offers to build and download the firmware, or to skip that; only then
// does acquisition run. Unlocked, a click on a channel's label makes it the reference channel; a
// threshold line can be dragged.
#pragma once
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPen>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <array>
#include <memory>

#include "app/channel_bar.h"
#include "app/finish_page.h"
#include "app/hint_wnd.h"
#include "app/pannel_base.h"
#include "core/tuning_bars.h"

namespace palmora {

class CMainFrameWnd;

// The off-screen surface the bars are drawn on (pixels).
constexpr int kChartSurfaceWidth = 2560;
constexpr int kChartSurfaceHeight = 1440;
// The chart's layout: bar width and the distance from one bar's left edge to the next.
constexpr int kBarWidth = 30;
constexpr int kBarPitch = 70;
// The chart is drawn this often (milliseconds).
constexpr int kChartIntervalMs = 40;

// The left edge of the first of `count` bars in a chart from `left` to `right`.
int FirstBarLeft(int left, int right, int count);
// The frame of bar `index` of `count` in a chart rectangle: a quarter to three quarters high.
Rect BarFrame(const Rect &chart, int count, int index);
// The threshold for a drag of bar `frame`'s line to the chart's y (0 at the bottom, the bar's
// scale at the top, within 0..scale); the scale is the maximum seen, less the double-byte offset.
int DraggedThreshold(const Rect &frame, int y, int maximum, bool singleByte);

class CPannelTuning;

// Control 1023: the area the chart is copied to; its mouse goes to the page.
class TuningChart : public QWidget {
  public:
    TuningChart(CPannelTuning &page, QWidget *parent);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    CPannelTuning &page_;
};

class CPannelTuning : public CPannelBase {
  public:
    CPannelTuning(CViewMain *view, CMainFrameWnd &frame);
    ~CPannelTuning() override;

    void UpdateTexts();
    // The timer's step: the radio pair follows the byte mode the worker found; the chart is drawn
    // when the page acquires and copied to the chart area.
    void OnTimer();
    void OnLock();
    void OnSkipDownload();
    void OnDownload();
    void OnBack();
    void OnNext();
    // The chart's mouse, in the chart's coordinates.
    void OnChartMove(QPoint at, bool buttonDown);
    void OnChartPress(QPoint at);
    void OnChartRelease(QPoint at);

    touchtool::TuningBars &Bars() { return bars_; }
    const QImage &Surface() const { return surface_; }
    QWidget &Chart() { return *chart_; }
    QPushButton &DownloadButton() { return *download_; }
    QPushButton &SkipButton() { return *skip_; }
    QCheckBox &LockBox() { return *lock_; }
    QPushButton &NextButton() { return *next_; }
    QPushButton &BackButton() { return *back_; }
    QLabel &Status() { return *status_; }
    // The frame of shown bar `index` in the chart as last drawn.
    Rect BarRect(int index) const { return views_[static_cast<size_t>(index)].rect; }
    bool ThresholdsLocked() const { return locked_; }

  protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

  private:
    friend class TuningChart;
    // The page acquires: a chip type is chosen and needs no rebuild.
    bool Acquiring() const;
    void ShowDownloadControls(bool shown);
    void MarkRebuildWhenModified();
    void DrawChart();
    // The bar and part under a chart point: -1 and kBarHitNothing for none.
    std::pair<int, int> HitTest(QPoint at);
    QString Text(const char *id) const;

    CMainFrameWnd &frame_;
    touchtool::TuningBars bars_;
    std::array<CChannelBarView, touchtool::kChannelBarCount> views_;
    QImage surface_;
    QColor backColor_;
    QPen normalPen_, plainPen_;
    bool locked_ = true;
    int hoverBar_ = -1;
    int hoverPart_ = 0;
    bool pressed_ = false;

    QPushButton *next_, *back_, *download_, *skip_;
    QProgressBar *progress_;
    QLabel *status_;
    TuningChart *chart_;
    QCheckBox *lock_;
    QRadioButton *single_, *double_;
    QGroupBox *byteModeGroup_;
    QButtonGroup byteModeChoice_;
    CHintWnd *hint_;
    QTimer timer_;
    std::unique_ptr<ProgressDisplay> progressDisplay_;
};

} // namespace palmora
