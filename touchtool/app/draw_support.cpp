#include "app/draw_support.h"

namespace palmora {

namespace {
// Installed faces that stand in for the named ones, in the order of preference; the CJK face comes
// last so that Latin text keeps the Latin face.
const QStringList kSongFaces = {"SimSun", "WenQuanYi Zen Hei", "DejaVu Sans"};
const QStringList kNarrowFaces = {"Arial Narrow", "DejaVu Sans Condensed", "DejaVu Sans", "WenQuanYi Zen Hei"};
const QStringList kDialogFaces = {"DejaVu Sans", "WenQuanYi Zen Hei"};
// The dialog font's height in pixels.
constexpr int kDialogFontPixels = 12;
} // namespace

QFont SongFont(int pixelHeight) {
    QFont font;
    font.setFamilies(kSongFaces);
    font.setPixelSize(pixelHeight);
    return font;
}

QFont NarrowFont(int pixelHeight, bool italic) {
    QFont font;
    font.setFamilies(kNarrowFaces);
    font.setPixelSize(pixelHeight);
    font.setItalic(italic);
    font.setStretch(QFont::SemiCondensed);
    return font;
}

QFont DialogFont() {
    QFont font;
    font.setFamilies(kDialogFaces);
    font.setPixelSize(kDialogFontPixels);
    return font;
}

CMemoryDC::CMemoryDC(QPainter &target, const QRect &rect)
    : target_(target), rect_(rect), pixmap_(rect.size().expandedTo(QSize(1, 1))) {
    pixmap_.fill(Qt::transparent);
    painter_.emplace(&pixmap_);
    painter_->translate(-rect.topLeft());
}

CMemoryDC::~CMemoryDC() {
    painter_.reset();
    target_.drawPixmap(rect_.topLeft(), pixmap_);
}

} // namespace palmora
