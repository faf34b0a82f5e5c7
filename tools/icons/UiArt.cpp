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

int32_t SideOf(const Datum* pField) {
  const std::string strValue = TextOf(pField);
  char* pEnd = nullptr;
  const long l = std::strtol(strValue.c_str(), &pEnd, 10);
  if (strValue.empty() || *pEnd != '\0' || l < 1 || l > kMaxArtSide)
    throw Fault{pField->GetLine(), std::string("\"") + pField->GetNameText() + "\" is " + strValue + ", not 1 to " +
                                       std::to_string(kMaxArtSide)};
  return static_cast<int32_t>(l);
}

float AlphaOf(const Datum* pField) {
  const std::string strValue = TextOf(pField);
  char* pEnd = nullptr;
  const float f = std::strtof(strValue.c_str(), &pEnd);
  if (strValue.empty() || *pEnd != '\0' || !(f >= 0.0f && f <= 1.0f))
    throw Fault{pField->GetLine(), "\"Alpha\" is " + strValue + ", not 0 to 1"};
  return f;
}

Painter PainterOf(const Datum* pField) {
  struct Row {
    const char* pszName;
    Painter ePainter;
  } static const kRows[] = {{"CapLeft", Painter::kCapLeft}, {"CapRight", Painter::kCapRight}, {"Box", Painter::kBox},
                            {"Arrow", Painter::kArrow},     {"Dot", Painter::kDot},           {"Mark", Painter::kMark}};
  const std::string strName = TextOf(pField);
  for (const Row& row : kRows)
    if (strName == row.pszName) return row.ePainter;
  throw Fault{pField->GetLine(), "the painter \"" + strName + "\" is unknown"};
}

// The plate's shading: lighter in its upper third (the lit side), darker
// below, as the three bands of the style.
Colour Banded(const Colour& fill, const Content::Style& style, float fDown) {
  return Scaled(fill, fDown < 0.33f ? style.fLight : fDown < 0.8f ? style.fMid : style.fDark);
}

}  // namespace

bool ReadUiArt(const std::string& strFile, const std::string& strText, const Content::Style& style,
               std::vector<ArtEntry>& rEntries, std::string& strError) {
  try {
    static const bool s_bStarted = (Datum::InitSystem(), true);
    (void)s_bStarted;
    QebPtr<Datum> pRoot = Datum::Parse(strFile.c_str(), strText.data(), strText.data() + strText.size());
    if (!pRoot) throw Fault{0, "the text does not parse"};
    if (std::strcmp(pRoot->GetNameText(), "UiArt") != 0)
      throw Fault{pRoot->GetLine(), std::string("the file holds \"") + pRoot->GetNameText() + "\", not \"UiArt\""};
    std::vector<ArtEntry> entries;
    std::set<std::string> files;
    std::set<uint16_t> ids;
    for (uint32_t i = 0; i < pRoot->GetChildCount(); ++i) {
      const Datum* pEntry = pRoot->GetChild(i);
      if (std::strcmp(pEntry->GetNameText(), "Picture") != 0)
        throw Fault{pEntry->GetLine(), std::string("the table holds \"") + pEntry->GetNameText() + "\", not \"Picture\""};
      if (entries.size() >= kMaxRows) throw Fault{pEntry->GetLine(), "over " + std::to_string(kMaxRows) + " pictures"};
      ArtEntry entry;
      entry.iLine = pEntry->GetLine();
      bool bPainter = false, bFill = false;
      for (uint32_t k = 0; k < pEntry->GetChildCount(); ++k) {
        const Datum* pField = pEntry->GetChild(k);
        const std::string strField = pField->GetNameText();
        if (strField == "File") entry.strFile = TextOf(pField);
        else if (strField == "Id") entry.uId = IdOf(pField, false);
        else if (strField == "Painter") entry.ePainter = PainterOf(pField), bPainter = true;
        else if (strField == "Width") entry.iWidth = SideOf(pField);
        else if (strField == "Height") entry.iHeight = SideOf(pField);
        else if (strField == "Fill") entry.fill = ColourOf(pField, style), bFill = true;
        else if (strField == "Alpha") entry.fAlpha = AlphaOf(pField);
        else if (strField == "Letters") entry.strLetters = LettersField(pField);
        else throw Fault{pField->GetLine(), "a picture has no field \"" + strField + "\""};
      }
      if (entry.strFile.empty() || entry.strFile.find_first_of("/\\\" ") != std::string::npos)
        throw Fault{entry.iLine, "the picture has no plain \"File\" name"};
      if (entry.uId == 0 || !bPainter || !bFill)
        throw Fault{entry.iLine, "the picture lacks its \"Id\", \"Painter\" or \"Fill\""};
      if (entry.ePainter == Painter::kMark && entry.strLetters.empty())
        throw Fault{entry.iLine, "a mark names no \"Letters\""};
      if (!files.insert(entry.strFile).second || !ids.insert(entry.uId).second)
        throw Fault{entry.iLine, "the picture \"" + entry.strFile + "\" or its id is named twice"};
      entries.push_back(std::move(entry));
    }
    rEntries = std::move(entries);
    return true;
  } catch (const Fault& fault) {
    strError = strFile + ":" + std::to_string(fault.iLine) + ": " + fault.strReason;
    return false;
  }
}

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
      auto inside = [&](float x, float y, float fInset) {
        if (entry.ePainter == Painter::kBox) return y >= fInset && y <= h - fInset;
        // A rounded end: the plate continues past the picture's inner edge.
        const float x0 = bLeft ? fInset : -w, x1 = bLeft ? 2.0f * w : w - fInset;
        return InRoundedRect(x, y, x0, fInset, x1, h - fInset, std::max(r - fInset, 0.5f));
      };
      FillShape(image, ink, [&](float x, float y) { return inside(x, y, 0.0f); });
      for (int32_t y = 0; y < entry.iHeight; ++y)
        for (int32_t x = 0; x < entry.iWidth; ++x) {
          int iHits = 0;
          for (int s = 0; s < 4; ++s) iHits += inside(x + 0.25f + 0.5f * (s & 1), y + 0.25f + 0.5f * (s >> 1), 2.0f);
          if (iHits > 0) Blend(image, x, y, Banded(entry.fill, style, (y + 0.5f) / h), iHits / 4.0f);
        }
      break;
    }
    case Painter::kArrow: {
      // A shaft and a head, tip at the right edge, ringed in ink.
      const float cy = h * 0.5f, fHead = std::max(std::min(w * 0.55f, h * 0.5f), 2.0f), fBack = w - fHead;
      auto arrow = [&](float x, float y, float fGrow) {
        const bool bShaft = x >= 1.0f - fGrow && x <= fBack + 1.0f && std::fabs(y - cy) <= h * 0.16f + fGrow;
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
      const float cx = w * 0.5f, cy = h * 0.5f, r = std::min(w, h) * 0.5f - 0.5f;
      FillShape(image, ink, [&](float x, float y) { return std::hypot(x - cx, y - cy) <= r; });
      FillShape(image, Scaled(entry.fill, style.fMid), [&](float x, float y) { return std::hypot(x - cx, y - cy) <= r - 2.0f; });
      // The lit upper left of the disc.
      FillShape(image, entry.fill, [&](float x, float y) {
        return std::hypot(x - cx, y - cy) <= r - 2.0f && std::hypot(x - cx + r * 0.25f, y - cy + r * 0.25f) <= r * 0.6f;
      });
      if (entry.ePainter == Painter::kMark) {
        const int32_t iTextWidth = static_cast<int32_t>(entry.strLetters.size()) * 12 - 2;
        DrawLetters(image, entry.strLetters, (entry.iWidth - iTextWidth) / 2, (entry.iHeight - 14) / 2, ink);
      }
      break;
    }
  }
  if (entry.fAlpha < 1.0f)
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = ToByte(image.rgba[i] / 255.0f * entry.fAlpha);
  return image;
}

std::vector<Picture> PaintAllArt(const std::vector<ArtEntry>& entries, const Content::Style& style) {
  std::vector<Picture> pictures;
  for (const ArtEntry& entry : entries) pictures.push_back(Picture{entry.strFile, entry.uId, PaintArt(entry, style)});
  return pictures;
}

}  // namespace Icons
