// The cache of the program's PNG pictures by resource id (navigation strips, backgrounds): a
// picture is read once from the embedded resources and kept to the end of the program.
#pragma once
#include <QImage>

#include <map>

namespace palmora {

class CImageCache {
  public:
    // The picture of the id, or null when the program has no PNG of that id (asked again next
    // time).
    const QImage *Get(int id);

  private:
    std::map<int, QImage> images_;
};

CImageCache &GetImageCache();

} // namespace palmora
