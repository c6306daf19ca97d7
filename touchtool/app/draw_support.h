// Drawing helpers shared by the drawn controls: rectangles kept as left, top, right and bottom
// edges (the right and bottom edges outside the rectangle), colours given as 0x00BBGGRR values,
// the faces the windows name, and the off-screen drawing surface that copies its picture once.
#pragma once
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QRect>

#include <cstdint>
#include <optional>

namespace palmora {

// A rectangle by its edges; right and bottom lie just outside it.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    QRect ToQRect() const { return QRect(left, top, Width(), Height()); }
    static Rect FromQRect(const QRect &r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    bool operator==(const Rect &) const = default;
};

// The colours of a raised bevel (0x00BBGGRR): its lit edge, its shadow and its outer shadow.
constexpr uint32_t kBevelWhite = 0xFFFFFF;
constexpr uint32_t kBevelGrey = 0x808080;
constexpr uint32_t kBevelDarkGrey = 0x404040;

// A colour given as 0x00BBGGRR.
inline QColor FromColorRef(uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// The Song face ("宋体") of headers and navigation texts, at a height in pixels; Chinese text
// through the installed CJK face.
QFont SongFont(int pixelHeight);
// The narrow Latin face ("Arial Narrow") of list cells, at a height in pixels.
QFont NarrowFont(int pixelHeight, bool italic);
// The face of the pages' controls.
QFont DialogFont();

// The memory context: painting goes into a pixmap of the rectangle (in the target's coordinates)
// and is copied to the target once, when the object ends.
class CMemoryDC {
  public:
    CMemoryDC(QPainter &target, const QRect &rect);
    ~CMemoryDC();
    CMemoryDC(const CMemoryDC &) = delete;
    CMemoryDC &operator=(const CMemoryDC &) = delete;
    QPainter &painter() { return *painter_; }

  private:
    QPainter &target_;
    QRect rect_;
    QPixmap pixmap_;
    std::optional<QPainter> painter_;
};

} // namespace palmora
