// The UI art (data/Content/UI/UiArt.txt): the HUD's pictures found by
// their file names, each painted at its size in the style's colours with
// an ink edge: the name plate's caps and stretched box, the off-screen
// pointer's arrow, the record dot and the replay mark.
//
// UiArt = { Picture = { File = "<name>.png"; Id = n; Painter = "<painter>";
//   Width = n; Height = n; Fill = "<colour>"; [Alpha = 0..1;] [Letters = "..";] } ... }
// Painters: "CapLeft", "CapRight" (a plate's rounded ends), "Box" (the
// plate's middle, one column stretched by the text's width), "Arrow"
// (pointing right, its tip at the right edge), "Dot" (a disc), "Mark" (a
// disc with its letters).
// The front end's pieces: "Panel" (a nine-slice plate: rounded corners of
// Slice pixels that stay as they are while the middle rows and columns
// stretch), "Frame" (the same edge round a clear middle), "Button" (a
// raised panel with a dark lip below), "Pressed" (the lip above, sunk in),
// "TickBox" (an empty box), "Ticked" (the box with its tick), "Track" (a
// slider's groove), "Knob" (the slider's grip), "Backdrop" (a sky in the
// style's three bands, lighter downwards, with soft clouds).
// Pictures for the pointer and the GUI's icons: "Pointer" (the arrow
// cursor, its tip at pixel (1, 1)), "Hand", "HandPoint", "HandGrab" (the
// hand cursors, the fingertip at pixel (11, 4)), "Star".
// A theme's picture, which the lobby shows for the landscape's theme and
// the theme names as its "FrontendBackground": "Landscape" (the day sky
// over two rows of hills in the fill, the far row paler, each ridge inked,
// inside a 2 px ink edge).
// The how-to-play topics' pictures: "Walk" (an arrow pointing both ways
// over a strip of ground), "Crosshair" (a sight's ring, its four ticks and
// its centre), "Blast" (a burst of twelve points round a lighter core),
// "Clock" (a face with its hands at ten past the hour).
// The rewards' pictures, by the reward's front-end asset: "TopHat" (a
// crown and brim with a red band), "Cross" (an upright cross on a grassy
// mound); the default creature portraits: "Portrait" (a creature's head in
// the fill, its eyes and mouth, on a round plate).
// Refused, with file and line: an unknown entry, field or painter, a size
// outside 1..56, an id outside 1..65535, a file or id named twice, a colour
// not in the palette, an alpha outside 0..1, a mark without letters, a
// panel, frame or button without its Slice or one over half its side.
#pragma once

#include <string>
#include <vector>

#include "tools/content/ContentModel.h"
#include "tools/icons/WeaponIcons.h"

namespace Icons {

inline constexpr const char* kUiArtPath = "Content/UI/UiArt.txt";
inline constexpr int32_t kMaxArtSide = 56;  // with its padding inside a cell

enum class Painter : uint8_t {
  kCapLeft, kCapRight, kBox, kArrow, kDot, kMark,
  kPanel, kFrame, kButton, kPressed, kTickBox, kTicked, kTick, kTrack, kKnob, kBackdrop,
  kPointer, kHand, kHandPoint, kHandGrab, kStar, kLandscape, kWalk, kCrosshair, kBlast, kClock,
  kTopHat, kCross, kPortrait
};

struct ArtEntry {
  std::string strFile;
  uint16_t uId = 0;
  Painter ePainter = Painter::kBox;
  int32_t iWidth = 1, iHeight = 1;
  Content::Colour fill;
  float fAlpha = 1.0f;
  std::string strLetters;
  int32_t iSlice = 0;  // a nine-slice picture's corner, in pixels
  int32_t iLine = 0;
};

// Whether the painter makes a nine-slice picture (it needs its Slice).
bool IsNineSlice(Painter ePainter);
// The picture of that file name, painted; false when the table has none.
bool PaintNamed(const std::vector<ArtEntry>& entries, const std::string& strFile, const Content::Style& style,
                Image& rImage);

bool ReadUiArt(const std::string& strFile, const std::string& strText, const Content::Style& style,
               std::vector<ArtEntry>& rEntries, std::string& strError);
Image PaintArt(const ArtEntry& entry, const Content::Style& style);
// Every entry painted, as pictures to pack.
std::vector<Picture> PaintAllArt(const std::vector<ArtEntry>& entries, const Content::Style& style);

}  // namespace Icons
