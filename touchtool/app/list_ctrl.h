// The drawn report list of the pages: rows drawn in the narrow face with a light-blue selection,
// under a header painted with a vertical gradient and made taller by a factor.
#pragma once
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <cstdint>

namespace palmora {

// Alignment characters of the header's alignment text, one per column.
constexpr char kAlignLeft = '0';
constexpr char kAlignCentre = '1';
constexpr char kAlignRight = '2';
// The character of a column format (left, centre, right; anything else centres).
char AlignmentOfFormat(Qt::Alignment format);
Qt::Alignment FormatOfAlignment(char alignment);
// The header's height: its default height times the factor, truncated.
int ScaledHeaderHeight(int defaultHeight, double factor);
// The gradient's colour component of a pixel row: the start less the step per row, not below 0.
int GradientComponent(int start, int step, int row);

class CHeaderCtrlCl : public QHeaderView {
  public:
    explicit CHeaderCtrlCl(QWidget *parent);

    void AppendColumn(const QString &caption, char alignment);
    char Alignment(int column) const;
    void SetGradient(QColor start, int step) {
        start_ = start;
        step_ = step;
    }
    void SetHeightFactor(double factor) { heightFactor_ = factor; }
    void SetFontHeight(int height) { fontHeight_ = height; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    void PaintGradient(QPainter &p, const QRect &area) const;

    QStringList captions_;
    QString alignments_;
    QColor start_{171, 199, 235};
    int step_ = 8;
    double heightFactor_ = 1.0;
    int fontHeight_ = 15;
    QColor textColour_{Qt::black};
};

class C3DListCtrl : public QTreeWidget {
  public:
    explicit C3DListCtrl(QWidget *parent);

    // The look the pages give their lists once after creating them.
    void SetListStyle(int rowHeight, int fontHeight, bool italic);
    // 0 keeps the style's row height.
    void SetRowHeight(int height);
    // Appends the column with its caption and the alignment of `format`.
    void InsertColumn(int column, const QString &caption, Qt::Alignment format, int width);
    // Widens each column to its widest cell, then narrows the widest columns so that together the
    // columns fit the list's visible width (columns that fit stay as they are).
    void FitColumnsToWidth();
    void SetKind(int kind) { kind_ = kind; }
    int Kind() const { return kind_; }
    CHeaderCtrlCl &Header() { return *header_; }
    // The first selected row, or null when none is selected.
    QTreeWidgetItem *SelectedRow() const;

    int RowHeight() const { return rowHeight_; }
    int FontHeight() const { return fontHeight_; }
    bool Italic() const { return italic_; }
    QColor TextColour() const { return textColour_; }

  private:
    int kind_ = -1;
    bool italic_ = false;
    int rowHeight_ = 0;
    CHeaderCtrlCl *header_;
    QColor textColour_{Qt::black};
    int fontHeight_ = 12;
};

} // namespace palmora
