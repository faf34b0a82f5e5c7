/*
 * Reads a table of pictures from text and paints each of them from shapes worked out in code.
 * ReadUiArt checks the table field by field and hands over its rows only when the whole of it is
 * good; the helpers report trouble by throwing a Fault, which it turns into one error text.
 * PaintArt starts from a clear picture, runs the case of the entry's painter and scales the alpha
 * last. Within a case the order of the fills matters: ink is mostly laid first as a full shape,
 * and the smaller fill over it leaves the outline showing. The painters count on the reader's
 * checks, such as the limit on Slice.
 */
#include "tools/icons/UiArt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "qeb/qebscript/Datum.h"

namespace Icons {

using Content::Colour;
using QebScript::Datum;

namespace {

// Reads "Width", "Height" and "Slice" alike, so one limit holds for all three.
int32_t SideOf(const Datum* pField) {
  const std::string strValue = TextOf(pField);
  char* pEnd = nullptr;
  const long l = std::strtol(strValue.c_str(), &pEnd, 10);
  // An empty text needs its own test, because strtol then stops at the closing zero just as after
  // a good number. A number too large for long comes back as the largest long and fails the upper
  // limit.
  if (strValue.empty() || *pEnd != '\0' || l < 1 || l > kMaxArtSide)
    throw Fault{pField->GetLine(), std::string("\"") + pField->GetNameText() + "\" is " + strValue + ", not 1 to " +
                                       std::to_string(kMaxArtSide)};
  return static_cast<int32_t>(l);
}

float AlphaOf(const Datum* pField) {
  const std::string strValue = TextOf(pField);
  char* pEnd = nullptr;
  const float f = std::strtof(strValue.c_str(), &pEnd);
  // The range is tested in the positive and negated so that "nan", which strtof accepts, is
  // refused: its comparisons are all false.
  if (strValue.empty() || *pEnd != '\0' || !(f >= 0.0f && f <= 1.0f))
    throw Fault{pField->GetLine(), "\"Alpha\" is " + strValue + ", not 0 to 1"};
  return f;
}

// Names match exactly, case included. A new painter needs a row here and a case in PaintArt;
// without the case its picture stays clear.
Painter PainterOf(const Datum* pField) {
  struct Row {
    const char* pszName;
    Painter ePainter;
  } static const kRows[] = {{"CapLeft", Painter::kCapLeft},     {"CapRight", Painter::kCapRight},
                            {"Box", Painter::kBox},             {"Arrow", Painter::kArrow},
                            {"Dot", Painter::kDot},             {"Mark", Painter::kMark},
                            {"Panel", Painter::kPanel},         {"Frame", Painter::kFrame},
                            {"Button", Painter::kButton},       {"Pressed", Painter::kPressed},
                            {"TickBox", Painter::kTickBox},     {"Ticked", Painter::kTicked},
                            {"Tick", Painter::kTick},
                            {"Track", Painter::kTrack},         {"Knob", Painter::kKnob},
                            {"Backdrop", Painter::kBackdrop},   {"Pointer", Painter::kPointer},
                            {"Hand", Painter::kHand},           {"HandPoint", Painter::kHandPoint},
                            {"HandGrab", Painter::kHandGrab},   {"Star", Painter::kStar},
                            {"Landscape", Painter::kLandscape}, {"Walk", Painter::kWalk},
                            {"Crosshair", Painter::kCrosshair}, {"Blast", Painter::kBlast},
                            {"Clock", Painter::kClock},         {"TopHat", Painter::kTopHat},
                            {"Cross", Painter::kCross},         {"Portrait", Painter::kPortrait}};
  const std::string strName = TextOf(pField);
  for (const Row& row : kRows)
    if (strName == row.pszName) return row.ePainter;
  throw Fault{pField->GetLine(), "the painter \"" + strName + "\" is unknown"};
}

// The plate's shading: lighter in its upper third (the lit side), darker
// below, as the three bands of the style.
Colour Banded(const Colour& fill, const Content::Style& style, float fDown) {
  // fDown runs from 0 at the top to 1 at the bottom. In a plate 30 high, row 9 (9.5 / 30 = 0.32)
  // is still light, row 10 (0.35) is in the middle band and row 24 (0.82) is dark.
  return Scaled(fill, fDown < 0.33f ? style.fLight : fDown < 0.8f ? style.fMid : style.fDark);
}

using Point = std::pair<float, float>;

// Counts the edges that a line going right from the point crosses; an odd count means inside.
// Starting j at the last point closes the polygon, so the first point need not be repeated.
bool InPolygon(const std::vector<Point>& points, float x, float y) {
  bool bIn = false;
  for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    const auto& [xi, yi] = points[i];
    const auto& [xj, yj] = points[j];
    // An edge counts only when its ends lie on different sides of y, with a point at y itself
    // taken as one fixed side. So a shared corner is not counted twice by mistake, and a level
    // edge is skipped before its zero height could divide.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) bIn = !bIn;
  }
  return bIn;
}

// The distance has no sign, so callers need InPolygon as well to tell inside from outside.
// Neighbouring points must differ, as SegmentDistance asks.
float EdgeDistance(const std::vector<Point>& points, float x, float y) {
  float fBest = 1e9f;
  for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
    fBest = std::min(fBest, SegmentDistance(x, y, points[j].first, points[j].second, points[i].first, points[i].second));
  return fBest;
}

// A polygon ringed in ink: the ink reaches fInk past its edge, the fill
// stops fInset inside it; the lower right of the fill is in the middle
// band, the light coming from the upper left.
void PaintPolygon(Image& rImage, const std::vector<Point>& points, const Colour& fill, const Content::Style& style,
                  float fInk, float fInset) {
  const Colour& ink = OutlineOf(style);
  // The ink fills the whole polygon and not just its rim; the fills cover all but the ring. With
  // fInk and fInset both 1.2 the ring is 2.4 wide.
  FillShape(rImage, ink, [&](float x, float y) { return InPolygon(points, x, y) || EdgeDistance(points, x, y) <= fInk; });
  // Where the fill turns to the middle band, as a limit on x + y. A 32 x 32 picture has it at
  // 39.7, beyond the centre's 32, so the lit part is the larger one.
  const float fDiagonal = static_cast<float>(rImage.iWidth + rImage.iHeight) * 0.62f;
  FillShape(rImage, fill, [&](float x, float y) {
    return x + y < fDiagonal && InPolygon(points, x, y) && EdgeDistance(points, x, y) >= fInset;
  });
  // The tests < and >= split the samples between the two fills, so each sample inside falls to
  // just one of them.
  FillShape(rImage, Scaled(fill, style.fMid), [&](float x, float y) {
    return x + y >= fDiagonal && InPolygon(points, x, y) && EdgeDistance(points, x, y) >= fInset;
  });
}

// A disc ringed in ink fRing wide, its fill in the middle band and lit in
// its upper left: a circle of fLit of its radius, set fShift of it up and
// to the left.
void PaintLitDisc(Image& rImage, const Colour& fill, const Content::Style& style, float cx, float cy, float r,
                  float fRing, float fShift, float fLit) {
  FillShape(rImage, OutlineOf(style), [&](float x, float y) { return std::hypot(x - cx, y - cy) <= r; });
  FillShape(rImage, Scaled(fill, style.fMid), [&](float x, float y) { return std::hypot(x - cx, y - cy) <= r - fRing; });
  FillShape(rImage, fill, [&](float x, float y) {
    // The first test keeps the light off the ring. With r 10, fRing 2, fShift 0.25 and fLit 0.6,
    // the lit circle of radius 6 sits 2.5 up and left, so it would reach 9.5 from the centre, past
    // the fill's 8.
    return std::hypot(x - cx, y - cy) <= r - fRing && std::hypot(x - cx + r * fShift, y - cy + r * fShift) <= r * fLit;
  });
}

// One piece of a hand in the picture's own pixels: two corners and the corner radius.
struct Rounded {
  float x0, y0, x1, y1, r;
};

// The hand cursors: fingers, palm and thumb as rounded pieces, each its own
// fill inside one shared ink ring, so that the fingers stay apart.
void PaintPieces(Image& rImage, const std::vector<Rounded>& pieces, const Colour& fill, const Content::Style& style) {
  const Colour& ink = OutlineOf(style);
  constexpr float kGrow = 1.5f, kInset = 0.75f;
  // The ink of all pieces is one shape laid before any fill; ringing piece by piece would run a
  // later piece's ink over its neighbour's fill.
  FillShape(rImage, ink, [&](float x, float y) {
    for (const Rounded& p : pieces)
      if (InRoundedRect(x, y, p.x0 - kGrow, p.y0 - kGrow, p.x1 + kGrow, p.y1 + kGrow, p.r + kGrow)) return true;
    return false;
  });
  // Pieces later in the list lie over earlier ones, so the palm, listed after the fingers, covers
  // their lower ends.
  for (const Rounded& p : pieces) {
    // The left 60 percent of a piece is lit and the rest, filled below, is in the middle band. A
    // finger from x 9 to 14 changes at 12.
    FillShape(rImage, fill, [&](float x, float y) {
      return InRoundedRect(x, y, p.x0 + kInset, p.y0 + kInset, p.x1 - kInset, p.y1 - kInset, std::max(p.r - kInset, 0.5f)) &&
             x - p.x0 < (p.x1 - p.x0) * 0.6f;
    });
    FillShape(rImage, Scaled(fill, style.fMid), [&](float x, float y) {
      return InRoundedRect(x, y, p.x0 + kInset, p.y0 + kInset, p.x1 - kInset, p.y1 - kInset, std::max(p.r - kInset, 0.5f)) &&
             x - p.x0 >= (p.x1 - p.x0) * 0.6f;
    });
  }
}

}  // namespace

// On failure rEntries keeps what it held and strError gets the text; on success strError is not
// touched.
bool ReadUiArt(const std::string& strFile, const std::string& strText, const Content::Style& style,
               std::vector<ArtEntry>& rEntries, std::string& strError) {
  try {
    // The static makes InitSystem run once in the process, before the first Parse, however often
    // tables are read.
    static const bool s_bStarted = (Datum::InitSystem(), true);
    (void)s_bStarted;
    QebPtr<Datum> pRoot = Datum::Parse(strFile.c_str(), strText.data(), strText.data() + strText.size());
    // Without a root there is no line to name, so the error says 0.
    if (!pRoot) throw Fault{0, "the text does not parse"};
    if (std::strcmp(pRoot->GetNameText(), "UiArt") != 0)
      throw Fault{pRoot->GetLine(), std::string("the file holds \"") + pRoot->GetNameText() + "\", not \"UiArt\""};
    // Rows gather here, and not in rEntries, so that a fault in a late row cannot leave the caller
    // half a table.
    std::vector<ArtEntry> entries;
    std::set<std::string> files;
    std::set<uint16_t> ids;
    for (uint32_t i = 0; i < pRoot->GetChildCount(); ++i) {
      const Datum* pEntry = pRoot->GetChild(i);
      if (std::strcmp(pEntry->GetNameText(), "Picture") != 0)
        throw Fault{pEntry->GetLine(), std::string("the table holds \"") + pEntry->GetNameText() + "\", not \"Picture\""};
      // Tested before the row is added, so a table of exactly kMaxRows pictures is accepted.
      if (entries.size() >= kMaxRows) throw Fault{pEntry->GetLine(), "over " + std::to_string(kMaxRows) + " pictures"};
      ArtEntry entry;
      entry.iLine = pEntry->GetLine();
      // The entry alone cannot tell a painter or a fill that was given from one left out, hence
      // the flags. "Id" needs none, since IdOf refuses 0 here and a 0 left at the end means it was
      // missing.
      bool bPainter = false, bFill = false;
      for (uint32_t k = 0; k < pEntry->GetChildCount(); ++k) {
        const Datum* pField = pEntry->GetChild(k);
        const std::string strField = pField->GetNameText();
        // A field named twice takes its last value. An unknown name is refused, so a misspelt
        // field cannot pass unnoticed.
        if (strField == "File") entry.strFile = TextOf(pField);
        else if (strField == "Id") entry.uId = IdOf(pField, false);
        else if (strField == "Painter") entry.ePainter = PainterOf(pField), bPainter = true;
        else if (strField == "Width") entry.iWidth = SideOf(pField);
        else if (strField == "Height") entry.iHeight = SideOf(pField);
        else if (strField == "Fill") entry.fill = ColourOf(pField, style), bFill = true;
        else if (strField == "Alpha") entry.fAlpha = AlphaOf(pField);
        else if (strField == "Letters") entry.strLetters = LettersField(pField);
        else if (strField == "Slice") entry.iSlice = SideOf(pField);
        else throw Fault{pField->GetLine(), "a picture has no field \"" + strField + "\""};
      }
      // Slashes, quotes and spaces are refused, so the name stays one bare word without a folder.
      if (entry.strFile.empty() || entry.strFile.find_first_of("/\\\" ") != std::string::npos)
        throw Fault{entry.iLine, "the picture has no plain \"File\" name"};
      if (entry.uId == 0 || !bPainter || !bFill)
        throw Fault{entry.iLine, "the picture lacks its \"Id\", \"Painter\" or \"Fill\""};
      // Only kMark draws letters; other painters may carry them without effect.
      if (entry.ePainter == Painter::kMark && entry.strLetters.empty())
        throw Fault{entry.iLine, "a mark names no \"Letters\""};
      // The two edges must fit side by side in the shorter side: at 32 x 24 a slice of 12 passes
      // (24 of 24) and 13 is refused. Painters outside IsNineSlice may name a slice, but PaintArt
      // does not use it.
      if (IsNineSlice(entry.ePainter) &&
          (entry.iSlice == 0 || 2 * entry.iSlice > std::min(entry.iWidth, entry.iHeight)))
        throw Fault{entry.iLine, "a nine-slice picture needs a \"Slice\" of at most half its side"};
      // insert reports false for a value already there, so both names and ids stay unique over the
      // table. PaintNamed relies on this when it stops at the first match.
      if (!files.insert(entry.strFile).second || !ids.insert(entry.uId).second)
        throw Fault{entry.iLine, "the picture \"" + entry.strFile + "\" or its id is named twice"};
      entries.push_back(std::move(entry));
    }
    rEntries = std::move(entries);
    return true;
  } catch (const Fault& fault) {
    // Made as file:line: reason. Only a Fault is caught here; other exceptions pass on to the
    // caller.
    strError = strFile + ":" + std::to_string(fault.iLine) + ": " + fault.strReason;
    return false;
  }
}

// Coordinates are floats in pixels from the top left, y growing downwards, and pixel x spans x to
// x + 1, which is why centres are taken at + 0.5. The picture depends on the entry and the style
// alone.
Image PaintArt(const ArtEntry& entry, const Content::Style& style) {
  const Colour& ink = OutlineOf(style);
  const float w = static_cast<float>(entry.iWidth), h = static_cast<float>(entry.iHeight);
  Image image = Blank(entry.iWidth, entry.iHeight);
  switch (entry.ePainter) {
    case Painter::kBox:
    case Painter::kCapLeft:
    case Painter::kCapRight: {
      // The plate's rows: a 2 px ink edge at the top and bottom, the banded
      // fill between; the caps round off their outer side with the ink
      // following the curve.
      const float r = std::min(w, h * 0.5f);
      const bool bLeft = entry.ePainter == Painter::kCapLeft;
      // Tells whether a point lies in the plate drawn in by fInset: 0 gives the ink's outline, 2
      // the fill's.
      auto inside = [&](float x, float y, float fInset) {
        // A box has no ink at its left and right sides, so it can join the caps or another box
        // without a line between.
        if (entry.ePainter == Painter::kBox) return y >= fInset && y <= h - fInset;
        // A rounded end: the plate continues past the picture's inner edge.
        const float x0 = bLeft ? fInset : -w, x1 = bLeft ? 2.0f * w : w - fInset;
        // The far corners fall outside the picture. A left cap 8 wide and 20 high has r 8 and runs
        // from 0 to 16, so its right corners begin at x 8, just past the last column.
        return InRoundedRect(x, y, x0, fInset, x1, h - fInset, std::max(r - fInset, 0.5f));
      };
      FillShape(image, ink, [&](float x, float y) { return inside(x, y, 0.0f); });
      // The sampling of FillShape written out here, because the colour changes from row to row and
      // FillShape takes only one.
      for (int32_t y = 0; y < entry.iHeight; ++y)
        for (int32_t x = 0; x < entry.iWidth; ++x) {
          int iHits = 0;
          for (int s = 0; s < 4; ++s) iHits += inside(x + 0.25f + 0.5f * (s & 1), y + 0.25f + 0.5f * (s >> 1), 2.0f);
          // Three of the four samples inside give a coverage of 0.75, so a quarter of the ink
          // under the fill stays visible.
          if (iHits > 0) Blend(image, x, y, Banded(entry.fill, style, (y + 0.5f) / h), iHits / 4.0f);
        }
      break;
    }
    case Painter::kArrow: {
      // A shaft and a head, tip at the right edge, ringed in ink.
      const float cy = h * 0.5f, fHead = std::max(std::min(w * 0.55f, h * 0.5f), 2.0f), fBack = w - fHead;
      // A negative fGrow shrinks the arrow on its sides and ends; the fill uses -2 for this.
      auto arrow = [&](float x, float y, float fGrow) {
        const bool bShaft = x >= 1.0f - fGrow && x <= fBack + 1.0f && std::fabs(y - cy) <= h * 0.16f + fGrow;
        // The head's half height falls evenly to 0 at the tip. At 20 x 20, fHead is 10: at x 10 it
        // is 9 * 9 / 9 = 9, at x 19 it is 0. fHead is held to at least 2, so the divisor is at
        // least 1.
        const bool bHead = x >= fBack - fGrow && x <= w - 1.0f + fGrow &&
                           std::fabs(y - cy) <= (w - 1.0f - x) * (cy - 1.0f) / (fHead - 1.0f) + fGrow;
        return bShaft || bHead;
      };
      FillShape(image, ink, [&](float x, float y) { return arrow(x, y, 0.0f); });
      FillShape(image, entry.fill, [&](float x, float y) { return arrow(x, y, -2.0f); });
      break;
    }
    case Painter::kDot:
    case Painter::kMark: {
      // Half a pixel short of the edge, which leaves the soft rim room inside the picture.
      const float cx = w * 0.5f, cy = h * 0.5f, r = std::min(w, h) * 0.5f - 0.5f;
      PaintLitDisc(image, entry.fill, style, cx, cy, r, 2.0f, 0.25f, 0.6f);
      if (entry.ePainter == Painter::kMark) {
        // Each letter takes 12 pixels and the last one's gap of 2 is not counted. "AB" is 22 wide
        // and starts at x 5 in a picture 32 wide.
        const int32_t iTextWidth = static_cast<int32_t>(entry.strLetters.size()) * 12 - 2;
        DrawLetters(image, entry.strLetters, (entry.iWidth - iTextWidth) / 2, (entry.iHeight - 14) / 2, ink);
      }
      break;
    }
    case Painter::kPanel:
    case Painter::kFrame:
    case Painter::kButton:
    case Painter::kPressed: {
      // A nine-slice plate: everything that is not flat lies within Slice
      // of an edge (the rounded corners, the 2 px ink, the lit and dark
      // lips), so the middle rows and columns stretch without a seam.
      const float r = static_cast<float>(entry.iSlice), fLip = std::max(2.0f, std::floor(r * 0.5f));
      // The whole plate is inked first, for all four painters; what the steps below leave
      // uncovered is the border.
      FillShape(image, ink, [&](float x, float y) { return InRoundedRect(x, y, 0.0f, 0.0f, w, h, r); });
      // The radius shrinks along with the inset, so that the ink keeps its width round the
      // corners.
      auto inner = [&](float x, float y) { return InRoundedRect(x, y, 2.0f, 2.0f, w - 2.0f, h - 2.0f, std::max(r - 2.0f, 0.5f)); };
      if (entry.ePainter == Painter::kFrame) {
        // The clear middle inside a lit line.
        FillShape(image, entry.fill, [&](float x, float y) {
          return inner(x, y) && !InRoundedRect(x, y, 3.5f, 3.5f, w - 3.5f, h - 3.5f, std::max(r - 3.5f, 0.5f));
        });
        // The middle still holds the ink laid first, and Blend can only add coverage, never take
        // it away. So the bytes are zeroed directly, by the pixel's centre and without a soft
        // edge.
        for (int32_t y = 0; y < entry.iHeight; ++y)
          for (int32_t x = 0; x < entry.iWidth; ++x)
            if (InRoundedRect(x + 0.5f, y + 0.5f, 4.0f, 4.0f, w - 4.0f, h - 4.0f, std::max(r - 4.0f, 0.5f)))
              std::memset(image.At(x, y), 0, 4);
        break;
      }
      for (int32_t y = 0; y < entry.iHeight; ++y) {
        const float fy = static_cast<float>(y) + 0.5f;
        float fBand = style.fMid;
        // At height 48 and slice 10, rows 0 to 9 are light, rows 38 to 47 dark and those between
        // in the middle band.
        if (entry.ePainter == Painter::kPanel) fBand = fy < r ? style.fLight : fy > h - r ? style.fDark : style.fMid;
        // The lower lip is tested first and wins where the zones meet. At height 40 and slice 10
        // the lip is 5: rows from 33 down are dark, of which the last two lie under the ink
        // border.
        if (entry.ePainter == Painter::kButton) fBand = fy > h - 2.0f - fLip ? style.fDark : fy < r ? style.fLight : style.fMid;
        // Pressed, the whole plate lies in the shadow band, its lip deeper still.
        if (entry.ePainter == Painter::kPressed) fBand = fy < 2.0f + fLip ? style.fDark * style.fDark : style.fDark;
        for (int32_t x = 0; x < entry.iWidth; ++x) {
          int iHits = 0;
          for (int k = 0; k < 4; ++k) iHits += inner(x + 0.25f + 0.5f * (k & 1), y + 0.25f + 0.5f * (k >> 1)) ? 1 : 0;
          if (iHits > 0) Blend(image, x, y, Scaled(entry.fill, fBand), iHits / 4.0f);
        }
      }
      break;
    }
    case Painter::kTickBox:
    case Painter::kTicked:
    case Painter::kTick: {
      // The tick alone (kTick) is drawn over a box of either state.
      const float r = std::min(w, h) * 0.18f;
      if (entry.ePainter != Painter::kTick) {
        FillShape(image, ink, [&](float x, float y) { return InRoundedRect(x, y, 0.0f, 0.0f, w, h, r); });
        FillShape(image, entry.fill, [&](float x, float y) { return InRoundedRect(x, y, 2.0f, 2.0f, w - 2.0f, h - 2.0f, std::max(r - 2.0f, 0.5f)); });
      }
      if (entry.ePainter != Painter::kTickBox) {
        // Without a "Green" in the palette the tick is drawn in ink.
        const Colour* pGreen = style.Find("Green");
        const Colour& tick = pGreen ? *pGreen : ink;
        // Half the stroke's width, as it is compared with a distance from the middle line: 2.9 in
        // a 32 pixel picture, so a stroke of nearly 6.
        const float fThick = std::max(w, h) * 0.09f;
        const Point a{w * 0.24f, h * 0.52f}, b{w * 0.43f, h * 0.74f}, c{w * 0.78f, h * 0.26f};
        // Both strokes are tested as one shape, so they join at b with no ink between them. The
        // distance test also rounds their ends.
        auto mark = [&](float x, float y, float fGrow) {
          return SegmentDistance(x, y, a.first, a.second, b.first, b.second) <= fThick + fGrow ||
                 SegmentDistance(x, y, b.first, b.second, c.first, c.second) <= fThick + fGrow;
        };
        FillShape(image, ink, [&](float x, float y) { return mark(x, y, 1.5f); });
        FillShape(image, tick, [&](float x, float y) { return mark(x, y, 0.0f); });
      }
      break;
    }
    case Painter::kTrack: {
      // A groove across the middle third, its ends rounded.
      const float y0 = h * 0.33f, y1 = h * 0.67f, r = (y1 - y0) * 0.5f;
      // The radius is half the groove's height, which makes the ends half circles. At height 24
      // the groove runs from 7.9 to 16.1 with a radius of 4.1.
      FillShape(image, ink, [&](float x, float y) { return InRoundedRect(x, y, 0.0f, y0, w, y1, r); });
      FillShape(image, Scaled(entry.fill, style.fDark),
                [&](float x, float y) { return InRoundedRect(x, y, 2.0f, y0 + 2.0f, w - 2.0f, y1 - 2.0f, std::max(r - 2.0f, 0.5f)); });
      break;
    }
    case Painter::kKnob: {
      const float cx = w * 0.5f, cy = h * 0.5f, r = std::min(w, h) * 0.5f - 0.5f;
      // The disc must come before the grip lines, which would otherwise be covered.
      PaintLitDisc(image, entry.fill, style, cx, cy, r, 2.0f, 0.25f, 0.6f);
      // Two grip lines down its middle.
      for (float fx : {cx - r * 0.22f, cx + r * 0.22f})
        FillShape(image, ink, [&](float x, float y) { return std::fabs(x - fx) <= 0.75f && std::fabs(y - cy) <= r * 0.45f; });
      break;
    }
    case Painter::kBackdrop: {
      // The sky: the fill's dark band at the top, its middle, then the fill
      // itself towards the horizon; a few soft clouds.
      for (int32_t y = 0; y < entry.iHeight; ++y) {
        const float fDown = (y + 0.5f) / h;
        const Colour band = Scaled(entry.fill, fDown < 0.33f ? style.fDark : fDown < 0.66f ? style.fMid : style.fLight);
        // Full coverage in each row makes the sky opaque from edge to edge, without an ink border.
        for (int32_t x = 0; x < entry.iWidth; ++x) Blend(image, x, y, band, 1.0f);
      }
      const Colour* pCloud = style.Find("Cloud");
      const Colour& cloud = pCloud ? *pCloud : entry.fill;
      // Centre x, centre y and radius as parts of the picture's size. The first two circles
      // overlap into one cloud and the last two into another.
      static const float kClouds[][3] = {{0.2f, 0.3f, 0.09f}, {0.3f, 0.27f, 0.07f}, {0.7f, 0.5f, 0.08f}, {0.8f, 0.48f, 0.06f}};
      for (const auto& c : kClouds)
        FillShape(image, cloud, [&](float x, float y) {
          // Doubling the height difference flattens the clouds. In a picture of 200 x 100 the
          // first reaches 18 pixels to each side but only 4.5 up and down.
          return std::hypot((x - c[0] * w) / w, (y - c[1] * h) / h * 2.0f) <= c[2];
        });
      break;
    }
    // The points are fixed pixels and do not scale. With its ink the arrow reaches about (18.2,
    // 28.2), so a smaller Width or Height cuts it off.
    case Painter::kPointer: {
      // The arrow, its tip on the hot spot at pixel (1, 1).
      PaintPolygon(image, {{1.0f, 1.0f}, {1.0f, 23.0f}, {6.5f, 18.0f}, {10.5f, 27.0f}, {14.0f, 25.5f}, {10.0f, 17.0f}, {17.0f, 17.0f}},
                   entry.fill, style, 1.2f, 1.2f);
      break;
    }
    // Fixed pixels here too: with the ink the hand reaches x 29.5 and y 30.5. The pieces go
    // fingers, palm, thumb, the order in which they cover each other.
    case Painter::kHand:
      // An open hand, the index fingertip on the hot spot at (11, 4).
      PaintPieces(image, {{9, 3, 14, 17, 2.5f}, {14, 4, 19, 17, 2.5f}, {19, 5, 24, 17, 2.5f}, {24, 8, 28, 18, 2.0f},
                          {9, 14, 28, 29, 4.0f}, {3, 15, 10, 22, 3.0f}},
                  entry.fill, style);
      break;
    // The index finger keeps the top and sides it has in the open hand, so the fingertip does not
    // jump when one picture replaces the other.
    case Painter::kHandPoint:
      // The index finger up, the others folded on the palm.
      PaintPieces(image, {{9, 3, 14, 18, 2.5f}, {14, 13, 19, 19, 2.5f}, {19, 14, 24, 20, 2.5f}, {24, 15, 28, 21, 2.0f},
                          {9, 16, 28, 29, 4.0f}, {4, 17, 10, 23, 3.0f}},
                  entry.fill, style);
      break;
    // The fingers are only 7 or 8 pixels long here, and the palm covers them from y 13 down.
    case Painter::kHandGrab:
      // A closed fist round the picture's centre, where it holds.
      PaintPieces(image, {{8, 9, 13, 16, 2.5f}, {13, 8, 18, 16, 2.5f}, {18, 8, 23, 16, 2.5f}, {23, 9, 27, 16, 2.0f},
                          {8, 13, 27, 27, 4.0f}, {4, 15, 10, 21, 3.0f}},
                  entry.fill, style);
      break;
    case Painter::kStar: {
      std::vector<Point> points;
      // The centre sits a little low because the upper point reaches the full R above it, while
      // the two lower points reach only about 0.81 of R below.
      const float cx = w * 0.5f, cy = h * 0.52f, R = std::min(w, h) * 0.5f - 1.5f;
      for (int i = 0; i < 10; ++i) {
        // Starts straight up, as y grows downwards, and turns 36 degrees a step; even steps are
        // tips and odd ones notches. In a 32 pixel picture the tips are 14.5 from the centre and
        // the notches 6.5.
        const float a = -1.5707963f + static_cast<float>(i) * 0.6283185f, fR = i % 2 == 0 ? R : R * 0.45f;
        points.push_back({cx + std::cos(a) * fR, cy + std::sin(a) * fR});
      }
      PaintPolygon(image, points, entry.fill, style, 1.0f, 1.0f);
      break;
    }
    case Painter::kLandscape: {
      // The sky lighter towards the horizon, as the backdrop's; a far row
      // of hills, paler, and a near row lit on its upper side, the light
      // from the upper left; each ridge and the picture's edge in ink.
      const Colour* pSky = style.Find("SeaLight");
      const Colour& sky = pSky ? *pSky : entry.fill;
      // The height of a ridge at x: fBase is its mean, fSwing its rise and fall, both as parts of
      // the picture's height, and fWaves the full waves across the width.
      auto ridge = [&](float x, float fBase, float fSwing, float fWaves, float fPhase) {
        return h * (fBase + fSwing * std::sin(x / w * 6.2831853f * fWaves + fPhase));
      };
      // The far ridge stays between 0.38 and 0.54 of the height and the near one between 0.57 and
      // 0.75, so they never cross. New numbers should keep that gap.
      auto farRidge = [&](float x) { return ridge(x, 0.46f, 0.08f, 1.5f, 0.7f); };
      auto nearRidge = [&](float x) { return ridge(x, 0.66f, 0.09f, 1.0f, 2.4f); };
      // An even mix of the fill and the sky, which makes the far hills look paler.
      const Colour farFill{(entry.fill.r + sky.r) * 0.5f, (entry.fill.g + sky.g) * 0.5f, (entry.fill.b + sky.b) * 0.5f};
      for (int32_t y = 0; y < entry.iHeight; ++y)
        for (int32_t x = 0; x < entry.iWidth; ++x) {
          const float fx = x + 0.5f, fy = y + 0.5f;
          // Painted from back to front: sky, far hills, near hills, each overwriting c where it
          // reaches, so the order of these lines decides what hides what.
          Colour c = Scaled(sky, fy < h * 0.2f ? style.fMid : style.fLight);
          if (fy >= farRidge(fx)) c = Scaled(farFill, style.fMid);
          // The top tenth of the picture's height below the ridge is light. Beneath that the line
          // fx + fy = w parts the middle band from the dark.
          if (fy >= nearRidge(fx)) c = Scaled(entry.fill, fy < nearRidge(fx) + h * 0.1f ? style.fLight : fx + fy < w ? style.fMid : style.fDark);
          Blend(image, x, y, c, 1.0f);
        }
      // Comes last, over the hard steps left by choosing one colour for each pixel. The distance
      // to a ridge is measured straight up and down, so each line is 2 pixels high at any slope.
      FillShape(image, ink, [&](float x, float y) {
        return std::fabs(y - farRidge(x)) <= 1.0f || std::fabs(y - nearRidge(x)) <= 1.0f || x < 2.0f || y < 2.0f ||
               x > w - 2.0f || y > h - 2.0f;
      });
      break;
    }
    case Painter::kWalk: {
      // The ground below in the style's earth, then the arrow over it.
      const Colour* pEarth = style.Find("Earth");
      // Without an "Earth" in the palette the ground takes the fill's colour.
      const Colour& earth = pEarth ? *pEarth : entry.fill;
      const float fGround = h * 0.78f;
      FillShape(image, ink, [&](float x, float y) { return y >= fGround && y <= h - 1.0f && x >= 1.0f && x <= w - 1.0f; });
      FillShape(image, earth, [&](float x, float y) { return y >= fGround + 2.0f && y <= h - 3.0f && x >= 3.0f && x <= w - 3.0f; });
      // The arrow has a head at each end. The heads reach down to 0.42 + 0.26 = 0.68 of the
      // height, above the ground at 0.78, so at height 30 the ink ends at 21.4 and the ground
      // starts at 23.4.
      const float cy = h * 0.42f, fHead = w * 0.3f, fHalfHead = h * 0.26f, fHalfShaft = h * 0.09f;
      PaintPolygon(image,
                   {{2.0f, cy}, {fHead, cy - fHalfHead}, {fHead, cy - fHalfShaft}, {w - fHead, cy - fHalfShaft},
                    {w - fHead, cy - fHalfHead}, {w - 2.0f, cy}, {w - fHead, cy + fHalfHead}, {w - fHead, cy + fHalfShaft},
                    {fHead, cy + fHalfShaft}, {fHead, cy + fHalfHead}},
                   entry.fill, style, 1.0f, 1.0f);
      break;
    }
    case Painter::kCrosshair: {
      // The ring and the ticks in ink with the fill inside them; the ticks
      // stop short of the centre, where a dot marks the aim.
      const float cx = w * 0.5f, cy = h * 0.5f, r = std::min(w, h) * 0.5f - 5.0f;
      auto sight = [&](float x, float y, float fGrow) {
        const float d = std::hypot(x - cx, y - cy);
        const bool bRing = d >= r - 2.0f - fGrow && d <= r + 2.0f + fGrow;
        // The larger offset counts as along a tick and the smaller as across it, so one test draws
        // all four ticks.
        const float fAlong = std::max(std::fabs(x - cx), std::fabs(y - cy));
        const float fAcross = std::min(std::fabs(x - cx), std::fabs(y - cy));
        // At 64 x 64, r is 27: the ticks run from 9.5 to 32 from the centre and cross the ring at
        // 25 to 29. The ink, grown by 1, would end at 33 and is cut by the picture's edge.
        const bool bTick = fAcross <= 1.5f + fGrow && fAlong >= r * 0.35f - fGrow && fAlong <= r + 5.0f + fGrow;
        const bool bDot = d <= 2.5f + fGrow;
        return bRing || bTick || bDot;
      };
      FillShape(image, ink, [&](float x, float y) { return sight(x, y, 1.0f); });
      FillShape(image, entry.fill, [&](float x, float y) { return sight(x, y, 0.0f); });
      break;
    }
    case Painter::kBlast: {
      std::vector<Point> outer, core;
      const float cx = w * 0.5f, cy = h * 0.5f, R = std::min(w, h) * 0.5f - 1.5f;
      for (int i = 0; i < 24; ++i) {
        // A step is 15 degrees, so the 24 points make 12 spikes with notches at 0.6 of R.
        const float a = static_cast<float>(i) * 0.2617994f, fR = i % 2 == 0 ? R : R * 0.6f;
        outer.push_back({cx + std::cos(a) * fR, cy + std::sin(a) * fR});
        // The same star at 0.55 of the size. At 64 x 64 its tips reach 16.8 and the outer notches
        // lie at 18.3, so the core stays inside the blast.
        core.push_back({cx + std::cos(a) * fR * 0.55f, cy + std::sin(a) * fR * 0.55f});
      }
      PaintPolygon(image, outer, entry.fill, style, 1.0f, 1.0f);
      const Colour* pGold = style.Find("Gold");
      // No ink width and no inset: the fill covers the whole shape and the core has no ring of its
      // own.
      PaintPolygon(image, core, pGold ? *pGold : entry.fill, style, 0.0f, 0.0f);
      break;
    }
    case Painter::kClock: {
      // The face in the fill ringed in ink, lit from the upper left; the
      // hands and the centre in ink.
      const float cx = w * 0.5f, cy = h * 0.5f, r = std::min(w, h) * 0.5f - 1.5f;
      PaintLitDisc(image, entry.fill, style, cx, cy, r, 3.0f, 0.2f, 0.7f);
      // The angle is in radians clockwise from twelve; the cosine is taken away because y grows
      // downwards.
      const auto hand = [&](float x, float y, float fAngle, float fLength, float fHalfWidth) {
        return SegmentDistance(x, y, cx, cy, cx + std::sin(fAngle) * fLength, cy - std::cos(fAngle) * fLength) <= fHalfWidth;
      };
      FillShape(image, ink, [&](float x, float y) {
        // The long thin hand points to twelve and the short thick one, at 60 degrees, to two. The
        // small disc hides where they meet.
        return hand(x, y, 0.0f, r * 0.72f, 1.6f) || hand(x, y, 1.0472f, r * 0.5f, 2.2f) ||
               std::hypot(x - cx, y - cy) <= 3.0f;
      });
      break;
    }
    case Painter::kTopHat: {
      // The crown, a little narrower at its top, over a wide brim; a band in
      // the style's red round the crown's foot.
      const float fTop = h * 0.12f, fBand = h * 0.62f, fBrim = h * 0.76f, fFoot = h * 0.88f;
      PaintPolygon(image,
                   {{w * 0.30f, fTop}, {w * 0.70f, fTop}, {w * 0.73f, fBrim}, {w * 0.95f, fBrim}, {w * 0.95f, fFoot},
                    {w * 0.05f, fFoot}, {w * 0.05f, fBrim}, {w * 0.27f, fBrim}},
                   entry.fill, style, 1.2f, 1.2f);
      const Colour* pRed = style.Find("Red");
      // Drawn over the finished hat, and kept 2 pixels above the brim and inside the crown's sides
      // so that their ink stays visible. In a picture 100 wide the crown's left edge is there at
      // 27 to 28 and the band starts at 29. Without a "Red" it is ink.
      FillShape(image, pRed ? *pRed : ink, [&](float x, float y) {
        return y >= fBand && y <= fBrim - 2.0f && x >= w * 0.29f && x <= w * 0.71f;
      });
      break;
    }
    case Painter::kCross: {
      // An upright cross on a mound of the style's grass.
      const float cx = w * 0.5f, fArm = w * 0.09f, fBar = h * 0.3f, fMound = h * 0.84f;
      const Colour* pGrass = style.Find("Grass");
      const Colour& grass = pGrass ? *pGrass : entry.fill;
      // An ellipse centred on the bottom edge, of which the upper half shows. fGrow is measured
      // against its height, so at 100 x 100 a value of -2 lowers the top by 2 pixels, from 84 to
      // 86, but takes 5.6 off each side.
      const auto mound = [&](float x, float y, float fGrow) {
        return y <= h - 1.0f + fGrow && std::hypot((x - cx) / (w * 0.45f), (y - h) / (h - fMound)) <= 1.0f + fGrow / (h - fMound);
      };
      // The cross goes first and its foot runs 2 pixels below the mound's top, so the mound covers
      // the end and the cross seems to stand in it.
      PaintPolygon(image,
                   {{cx - fArm, h * 0.08f}, {cx + fArm, h * 0.08f}, {cx + fArm, fBar - fArm}, {w * 0.80f, fBar - fArm},
                    {w * 0.80f, fBar + fArm}, {cx + fArm, fBar + fArm}, {cx + fArm, fMound + 2.0f}, {cx - fArm, fMound + 2.0f},
                    {cx - fArm, fBar + fArm}, {w * 0.20f, fBar + fArm}, {w * 0.20f, fBar - fArm}, {cx - fArm, fBar - fArm}},
                   entry.fill, style, 1.2f, 1.2f);
      FillShape(image, ink, [&](float x, float y) { return mound(x, y, 0.0f); });
      FillShape(image, grass, [&](float x, float y) { return mound(x, y, -2.0f); });
      break;
    }
    case Painter::kPortrait: {
      // A creature's head in the fill on a round plate of the style's cloud:
      // two white eyes with dark pupils looking to the right, and a mouth.
      const float cx = w * 0.5f, cy = h * 0.5f, r = std::min(w, h) * 0.5f - 0.5f;
      const Colour* pCloud = style.Find("Cloud");
      PaintLitDisc(image, pCloud ? *pCloud : entry.fill, style, cx, cy, r, 2.0f, 0.25f, 0.6f);
      // The head is a second, smaller disc set slightly below the centre, over the plate; the eyes
      // and the mouth must follow it.
      PaintLitDisc(image, entry.fill, style, cx, cy + r * 0.12f, r * 0.66f, 2.0f, 0.25f, 0.6f);
      const Colour* pWhite = style.Find("White");
      for (float fSide : {-1.0f, 1.0f}) {
        const float ex = cx + fSide * r * 0.26f, ey = cy - r * 0.08f;
        FillShape(image, ink, [&](float x, float y) { return std::hypot(x - ex, y - ey) <= r * 0.2f; });
        FillShape(image, pWhite ? *pWhite : entry.fill, [&](float x, float y) { return std::hypot(x - ex, y - ey) <= r * 0.2f - 1.5f; });
        // The shift of 0.07 of r turns the look to the right. At 64 x 64 the pupil reaches 4.7
        // from the eye's centre and the white 4.8, so it just stays inside; a smaller picture has
        // less room, as the white loses a fixed 1.5.
        FillShape(image, ink, [&](float x, float y) { return std::hypot(x - ex - r * 0.07f, y - ey) <= r * 0.08f; });
      }
      FillShape(image, ink, [&](float x, float y) {
        return SegmentDistance(x, y, cx - r * 0.2f, cy + r * 0.38f, cx + r * 0.2f, cy + r * 0.38f) <= 1.2f;
      });
      break;
    }
  }
  // Applied to the finished picture, because fading each shape on its own would let the ink show
  // through the fill. Only each fourth byte, the alpha, changes: at 0.5 an opaque 255 becomes 128.
  if (entry.fAlpha < 1.0f)
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = ToByte(image.rgba[i] / 255.0f * entry.fAlpha);
  return image;
}

// Must name just the painters whose case in PaintArt uses iSlice, since ReadUiArt demands a valid
// "Slice" from these alone.
bool IsNineSlice(Painter ePainter) {
  return ePainter == Painter::kPanel || ePainter == Painter::kFrame || ePainter == Painter::kButton ||
         ePainter == Painter::kPressed;
}

// The name must match exactly. When no entry has it, rImage is left as it was.
bool PaintNamed(const std::vector<ArtEntry>& entries, const std::string& strFile, const Content::Style& style,
                Image& rImage) {
  for (const ArtEntry& entry : entries)
    if (entry.strFile == strFile) {
      rImage = PaintArt(entry, style);
      return true;
    }
  return false;
}

// The pictures come in the order of the table, each with its entry's name and id.
std::vector<Picture> PaintAllArt(const std::vector<ArtEntry>& entries, const Content::Style& style) {
  std::vector<Picture> pictures;
  for (const ArtEntry& entry : entries) pictures.push_back(Picture{entry.strFile, entry.uId, PaintArt(entry, style)});
  return pictures;
}

}  // namespace Icons
