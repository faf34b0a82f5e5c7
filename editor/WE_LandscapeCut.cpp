/*
 * Does the import's pixel work in three stages that the caller chains: Read yields a checked
 * ARGB32 picture or an error text, Cut slices it, and SaveWhole writes one slice. QuadrantSize
 * turns world bounds into the slice size, one pixel per world unit. The functions share no state,
 * so the caller carries the picture and size from one to the next.
 */
#include "editor/WE_LandscapeCut.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

QSize WE_LandscapeCut::QuadrantSize(const float bounds[4]) {
  // The bounds are left, top, right, bottom with top above bottom in value: -1000, 800, 1000, -800
  // give 1000 x 800.
  return QSize(static_cast<int>((bounds[2] - bounds[0]) * 0.5f), static_cast<int>((bounds[1] - bounds[3]) * 0.5f));
}

std::array<QRect, 4> WE_LandscapeCut::QuadrantRects(const QSize& picture, const QSize& quadrant) {
  const int c = picture.width() / 2;
  const int w = quadrant.width();
  const int h = quadrant.height();
  const int H = picture.height();
  // A 2000 x 1500 picture with 1000 x 800 quadrants has c = 1000 and H - 2h = -100. TL starts at
  // (0, -100) and BR at (1000, 700), so the first 100 rows of the top quadrants lie outside the
  // picture.
  return {QRect(c - w, H - 2 * h, w, h), QRect(c, H - 2 * h, w, h), QRect(c, H - h, w, h), QRect(c - w, H - h, w, h)};
}

WE_LandscapeCut::Picture WE_LandscapeCut::Read(QIODevice& device) {
  Picture picture;
  QImageReader reader(&device);
  // A picture with the wrong file suffix is still read.
  reader.setDecideFormatFromContent(true);
  const QSize size = reader.size();
  if (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide)) {
    picture.error = QStringLiteral("The picture is %1 x %2 pixels; at most %3 on a side are read.")
                        .arg(size.width())
                        .arg(size.height())
                        .arg(kMaxSide);
    return picture;
  }
  if (!size.isValid()) {
    // Without a size first, the decoder would allocate whatever the file
    // claims: only a picture whose size is known is decoded.
    picture.bUnsupported = reader.format().isEmpty();
    picture.error = picture.bUnsupported ? reader.errorString() : QStringLiteral("The picture's size cannot be read.");
    return picture;
  }
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    picture.error = reader.errorString();
    picture.bUnsupported = reader.error() == QImageReader::UnsupportedFormatError;
    return picture;
  }
  // The limit is applied again to the decoded picture, in case its size differs from the one
  // announced.
  if (image.width() > kMaxSide || image.height() > kMaxSide) {
    picture.error = QStringLiteral("The picture is %1 x %2 pixels; at most %3 on a side are read.")
                        .arg(image.width())
                        .arg(image.height())
                        .arg(kMaxSide);
    return picture;
  }
  if (image.format() != QImage::Format_ARGB32) {
    // Cut relies on the alpha channel: QImage::copy fills pixels outside the source with 0, which
    // is transparent in ARGB32.
    image = image.convertToFormat(QImage::Format_ARGB32);
    picture.bConverted = true;
  }
  picture.image = image;
  return picture;
}

std::array<QImage, 4> WE_LandscapeCut::Cut(const QImage& picture, const QSize& quadrant) {
  const std::array<QRect, 4> rects = QuadrantRects(picture.size(), quadrant);
  std::array<QImage, 4> quadrants;
  for (size_t i = 0; i < rects.size(); ++i) quadrants[i] = picture.copy(rects[i]);
  return quadrants;
}

bool WE_LandscapeCut::SaveWhole(const QImage& picture, const QString& path) {
  // Encoded whole first: the file then takes one write, checked to its
  // last byte before the rename.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const QByteArray format = QFileInfo(path).suffix().toLatin1();
  // A failed encoding returns before the target path is touched.
  if (!picture.save(&buffer, format.isEmpty() ? nullptr : format.constData())) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
    file.cancelWriting();
    return false;
  }
  // The old file is replaced only at this point.
  return file.commit();
}
