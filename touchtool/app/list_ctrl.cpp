/*
 * Draws a report list and its header with QPainter in place of Qt's own look. InsertColumn hands
 * each column's caption and alignment character to the header, and the row delegate reads the
 * alignment back from there, so cells line up with their captions. The delegate holds no style of
 * its own: it asks the list for font, colour and row height whenever it paints or measures, so a
 * changed style needs only a new layout or a repaint. FitColumnsToWidth measures the cells present
 * when it is called, so it has to follow the filling of the rows.
 */
#include "app/list_ctrl.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <vector>

#include "app/draw_support.h"

namespace palmora {

namespace {
// The selected row's background (0x00BBGGRR).
constexpr uint32_t kSelectedRowColour = 0xFFE9CD;
// The header's caption keeps this distance from a left or right edge.
constexpr int kCaptionInset = 3;
// The list style's header: gradient start, step, height factor and font height.
const QColor kStyledHeaderStart(205, 233, 255);
// Taken from all three components per pixel row: 20 rows down, (205, 233, 255) has become (185,
// 213, 235).
constexpr int kStyledHeaderStep = 1;
constexpr double kStyledHeaderFactor = 1.5;
constexpr int kStyledHeaderFontHeight = 16;
// Painting, tip and width measurement cut the text at the same length; otherwise the tip could
// appear for text that is never drawn.
constexpr int kCellTextLimit = 256;

// Draws the rows: the narrow face in the list's text colour, aligned like the column's header.
class ListDelegate : public QStyledItemDelegate {
  public:
    // The list is also the QObject parent and deletes the delegate, so list_ stays valid as long
    // as the delegate is used.
    explicit ListDelegate(C3DListCtrl &list) : QStyledItemDelegate(&list), list_(list) {}

    // Does not call the base class, so icons, check boxes and the focus frame are not drawn; the
    // selection shows by the background alone.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, selected ? FromColorRef(kSelectedRowColour) : list_.palette().base().color());
        QRect box = option.rect;
        // The offset comes from the dialog font's line height: a 16-pixel line in a 24-pixel row
        // starts 4 pixels down.
        const int textHeight = QFontMetrics(DialogFont()).height();
        box.setTop(box.top() + (box.height() - textHeight) / 2);
        p->setPen(list_.TextColour());
        p->setFont(NarrowFont(list_.FontHeight(), list_.Italic()));
        const QString text = index.data().toString().left(kCellTextLimit);
        // A text wider than its column ends in "…"; its tip shows it whole (helpEvent).
        const QString shown = p->fontMetrics().elidedText(text, Qt::ElideRight, box.width());
        p->drawText(box,
                    FormatOfAlignment(list_.Header().Alignment(index.column())) | Qt::AlignTop | Qt::TextSingleLine,
                    shown);
    }
    // Shows its own tip just for text that paint() had to shorten, measured in the same face;
    // other help events and texts that fit go to the base class.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override {
        const QString text = index.data().toString().left(kCellTextLimit);
        if (event->type() != QEvent::ToolTip ||
            QFontMetrics(NarrowFont(list_.FontHeight(), list_.Italic())).horizontalAdvance(text) <= option.rect.width())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QToolTip::showText(event->globalPos(), text, view);
        return true;
    }
    // The height returned here sets the row height, and the width reaches FitColumnsToWidth
    // through sizeHintForColumn.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (list_.RowHeight() > 0) size.setHeight(list_.RowHeight());
        // As wide as the text in the face paint() draws it with.
        const QString text = index.data().toString().left(kCellTextLimit);
        size.setWidth(std::max(size.width(),
                               QFontMetrics(NarrowFont(list_.FontHeight(), list_.Italic())).horizontalAdvance(text)));
        return size;
    }

  private:
    C3DListCtrl &list_;
};
} // namespace

// The mask drops vertical flags first, so AlignLeft combined with AlignVCenter still gives '0'.
char AlignmentOfFormat(Qt::Alignment format) {
    switch (format & Qt::AlignHorizontal_Mask) {
    case Qt::AlignLeft: return kAlignLeft;
    case Qt::AlignRight: return kAlignRight;
    default: return kAlignCentre;
    }
}

Qt::Alignment FormatOfAlignment(char alignment) {
    if (alignment == kAlignLeft) return Qt::AlignLeft;
    if (alignment == kAlignRight) return Qt::AlignRight;
    return Qt::AlignHCenter;
}

int ScaledHeaderHeight(int defaultHeight, double factor) { return static_cast<int>(defaultHeight * factor); }

// The floor keeps QColor valid, as it takes no negative component: 171 - 8 * 22 = -5 becomes 0.
int GradientComponent(int start, int step, int row) { return std::max(0, start - step * row); }

// Example: widths 60, 80 and 300 in 300 pixels. The cap is tried as 300 / 3 = 100, above 60; then
// (300 - 60) / 2 = 120, above 80; then (300 - 140) / 1 = 160, below 300, where the search stops.
// The columns end at 60, 80 and 160.
void C3DListCtrl::FitColumnsToWidth() {
    // The list's inside, as its new geometry gives it (the viewport follows only later).
    const int available = contentsRect().width();
    // A column is at least as wide as its widest cell, so that a short text (a date) is never cut
    // while a wide column can give way.
    std::vector<int> widths;
    for (int c = 0; c < columnCount(); ++c) widths.push_back(std::max(columnWidth(c), sizeHintForColumn(c)));
    for (int c = 0; c < columnCount(); ++c) setColumnWidth(c, widths[static_cast<size_t>(c)]);
    int total = 0;
    for (int w : widths) total += w;
    if (total <= available || widths.empty()) return;
    // The widest columns give way first: every column is cut to one cap, the largest that fits, so
    // narrow columns (version, date) keep their width as long as the wide ones can give.
    std::vector<int> sorted = widths;
    std::sort(sorted.begin(), sorted.end());
    // narrower sums the columns already known to stay below the cap; the remaining ones share what
    // is left of the width.
    int cap = 0, narrower = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        const int wider = static_cast<int>(sorted.size() - i);
        // Integer division rounds down, so the columns may leave a few pixels free but do not
        // exceed the width. As the total is larger than available, the break comes at the widest
        // column at the latest.
        cap = (available - narrower) / wider;
        if (cap <= sorted[i]) break;
        narrower += sorted[i];
    }
    for (int c = 0; c < columnCount(); ++c) setColumnWidth(c, std::min(widths[static_cast<size_t>(c)], cap));
}

CHeaderCtrlCl::CHeaderCtrlCl(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(false);
    setHighlightSections(false);
}

// Columns are identified by call order: the first call describes logical column 0, the next one
// column 1.
void CHeaderCtrlCl::AppendColumn(const QString &caption, char alignment) {
    captions_.append(caption);
    alignments_.append(QChar(alignment));
}

char CHeaderCtrlCl::Alignment(int column) const {
    return column >= 0 && column < alignments_.size() ? alignments_[column].toLatin1() : kAlignCentre;
}

// Scales a fresh base hint on each call, so the factor does not build up over repeated layouts.
QSize CHeaderCtrlCl::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    size.setHeight(ScaledHeaderHeight(size.height(), heightFactor_));
    return size;
}

void CHeaderCtrlCl::PaintGradient(QPainter &p, const QRect &area) const {
    for (int row = 0; row < area.height(); ++row) {
        const QColor colour(GradientComponent(start_.red(), step_, row), GradientComponent(start_.green(), step_, row),
                            GradientComponent(start_.blue(), step_, row));
        p.fillRect(area.left(), area.top() + row, area.width(), 1, colour);
    }
}

// The memory object is declared after the screen painter and so is destroyed before it, while the
// painter it was given still exists.
void CHeaderCtrlCl::paintEvent(QPaintEvent *) {
    QPainter screen(viewport());
    CMemoryDC memory(screen, viewport()->rect());
    QPainter &p = memory.painter();
    p.fillRect(viewport()->rect(), palette().window());
    p.setFont(SongFont(fontHeight_));
    p.setPen(textColour_);
    int right = 0;
    for (int visual = 0; visual < count(); ++visual) {
        // Captions and alignments are stored by logical index, while painting goes from left to
        // right by visual index.
        const int column = logicalIndex(visual);
        if (isSectionHidden(column)) continue;
        const QRect section(sectionViewportPosition(column), 0, sectionSize(column), height());
        // The section's first pixel column keeps the window colour and so forms the dividing line
        // between headers.
        PaintGradient(p, section.adjusted(1, 0, 0, 0));
        QRect box = section;
        const char alignment = Alignment(column);
        if (alignment == kAlignLeft) box.setLeft(box.left() + kCaptionInset);
        if (alignment == kAlignRight) box.setRight(box.right() - kCaptionInset);
        const QString caption = column < captions_.size() ? captions_[column] : QString();
        p.drawText(box, FormatOfAlignment(alignment) | Qt::AlignVCenter | Qt::TextSingleLine, caption);
        // QRect::right() is the last pixel inside the section, hence the + 1. Starting from 0,
        // right also stays valid when sections are scrolled out to the left.
        right = std::max(right, section.right() + 1);
    }
    // Continues the gradient over the space behind the last column.
    if (right < width()) PaintGradient(p, QRect(right, 0, width() - right, height()));
}

C3DListCtrl::C3DListCtrl(QWidget *parent) : QTreeWidget(parent), header_(new CHeaderCtrlCl(this)) {
    setHeader(header_);
    // With Qt's default minimum a column could not shrink to a small cap in FitColumnsToWidth.
    header_->setMinimumSectionSize(0);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemDelegate(new ListDelegate(*this));
    // A QTreeWidget starts with one column; from 0, the count matches the InsertColumn calls.
    setColumnCount(0);
}

void C3DListCtrl::SetListStyle(int rowHeight, int fontHeight, bool italic) {
    header_->SetGradient(kStyledHeaderStart, kStyledHeaderStep);
    header_->SetHeightFactor(kStyledHeaderFactor);
    header_->SetFontHeight(kStyledHeaderFontHeight);
    // The header's size hint depends on the factor and must be asked for again.
    header_->updateGeometry();
    SetRowHeight(rowHeight);
    textColour_ = Qt::black;
    fontHeight_ = fontHeight;
    italic_ = italic;
    viewport()->update();
}

// Row heights are cached by the view, so a new value shows up only after a fresh layout.
void C3DListCtrl::SetRowHeight(int height) {
    rowHeight_ = height;
    doItemsLayout();
}

// Columns must be inserted in the order 0, 1, 2 and so on, since the header appends its caption
// and alignment whatever the index; a skipped or repeated index would shift them against the
// columns.
void C3DListCtrl::InsertColumn(int column, const QString &caption, Qt::Alignment format, int width) {
    header_->AppendColumn(caption, AlignmentOfFormat(format));
    setColumnCount(std::max(columnCount(), column + 1));
    headerItem()->setText(column, caption);
    setColumnWidth(column, width);
}

QTreeWidgetItem *C3DListCtrl::SelectedRow() const {
    const QList<QTreeWidgetItem *> rows = selectedItems();
    return rows.isEmpty() ? nullptr : rows.first();
}

} // namespace palmora
