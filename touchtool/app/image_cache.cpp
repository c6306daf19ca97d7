/*
 * Reads pictures by id on first request and keeps them; std::map nodes do not move, so returned
 * pointers survive later insertions.
 */
#include "app/image_cache.h"

#include <QString>

namespace palmora {

const QImage *CImageCache::Get(int id) {
    auto it = images_.find(id);
    if (it != images_.end()) return &it->second;
    QImage image(QString(":/png/%1.png").arg(id));
    if (image.isNull()) return nullptr;
    return &images_.emplace(id, std::move(image)).first->second;
}

CImageCache &GetImageCache() {
    static CImageCache cache;
    return cache;
}

} // namespace palmora
