// The landscape import's picture work: reading a picture file whose size
// is checked before anything is decoded, bringing it to 32-bit ARGB, and
// cutting it into the four quadrant pictures of the world (top left, top
// right, bottom right, bottom left), each half the world's width and
// height. The picture's middle column meets the world's vertical centre
// line and its bottom row the world's bottom edge; quadrant pixels beyond
// the picture are transparent, picture pixels beyond the quadrants dropped.
// Needs Qt's image plugins for the formats beyond PNG, BMP and XPM.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <array>

class QIODevice;

class WE_LandscapeCut {
 public:
  // A picture wider or higher than this is not decoded.
  static constexpr int kMaxSide = 16384;
  static constexpr const char* kQuadrantNames[4] = {"TL", "TR", "BR", "BL"};

  // Half the world's width and height ((right - left) / 2, (top - bottom)
  // / 2 of the bounds left, top, right, bottom), each truncated.
  static QSize QuadrantSize(const float bounds[4]);
  // The quadrants' rectangles in picture pixels, in the order TL, TR, BR,
  // BL: with c = width / 2, TL (c - w, H - 2h), TR (c, H - 2h), BR (c, H -
  // h), BL (c - w, H - h), each w x h.
  static std::array<QRect, 4> QuadrantRects(const QSize& picture, const QSize& quadrant);

  struct Picture {
    QImage image;         // ARGB32; null when nothing was read
    QString error;        // the reader's error, or the size refusal
    bool bUnsupported = false;  // the reader knows no format for the content
    bool bConverted = false;    // the picture was not ARGB32 as read
  };
  // Reads the picture of the device (format from the content): its size is
  // asked first and a picture of more than kMaxSide on a side, or of no
  // size, is refused without decoding.
  static Picture Read(QIODevice& device);
  // The four quadrant pictures of an ARGB32 picture.
  static std::array<QImage, 4> Cut(const QImage& picture, const QSize& quadrant);
  // Saves a picture to the path (format from its suffix) through a
  // temporary file of the same folder renamed over it: the old file stays
  // whole unless the new one is written completely.
  static bool SaveWhole(const QImage& picture, const QString& path);
};
