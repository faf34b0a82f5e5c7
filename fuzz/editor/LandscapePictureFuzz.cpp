// The landscape import's picture file (any file the user names): any bytes,
// read as a picture of whatever format their content says (PNG, JPEG, BMP,
// GIF, XPM among them), refused above the size limit before decoding, and
// cut into the quadrants of a small world. A picture that reads is 32-bit
// ARGB within the limit, and its quadrants have the world's quadrant size.
#include <QBuffer>
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "editor/WE_LandscapeCut.h"
#include "fuzz/editor/FuzzEditorSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(pData), static_cast<int>(uSize));
  QBuffer device(&bytes);
  device.open(QIODevice::ReadOnly);
  const WE_LandscapeCut::Picture picture = WE_LandscapeCut::Read(device);
  if (picture.image.isNull()) {
    editorfuzz::Check(!picture.error.isNull());
    return 0;
  }
  editorfuzz::Check(picture.image.format() == QImage::Format_ARGB32);
  editorfuzz::Check(picture.image.width() <= WE_LandscapeCut::kMaxSide &&
                    picture.image.height() <= WE_LandscapeCut::kMaxSide);
  const float bounds[4] = {-32.0f, 16.0f, 32.0f, -16.0f};
  const QSize quadrant = WE_LandscapeCut::QuadrantSize(bounds);
  for (const QImage& part : WE_LandscapeCut::Cut(picture.image, quadrant)) editorfuzz::Check(part.size() == quadrant);
  return 0;
}
