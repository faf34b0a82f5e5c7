// The particle sheet: the pictures particles are drawn with. Its source is
// a short text (one cell a line: the TextureResource name that picks it, a
// shape, a softness, a grain and, optionally, its frame count), which the
// build paints into the particle shader library's pictures, one a cell (the
// boot bundles' "particleshader" entries), and into one preview picture of
// them all (tools/particlesheet).
//
// A cell of one frame is a still 64-pixel picture. A cell of 16 frames is a
// sprite set: a 128-pixel picture of 4 x 4 frames of 32 pixels, read left to
// right from the top row, which show the shape over its life (a fireball
// cooling and tearing apart, a puff swelling and thinning, a chip tumbling);
// its emitter steps through them ("NumFrames" 16, "PageFrameWidth" 4 and an
// "AnimationFrameRate" of 16 frames over the particle's energy).
//
// The parser takes outside text: it refuses a line it cannot read with a
// message naming the line, and at most kMaxCells cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class XParticleSheet {
 public:
  static constexpr uint32_t kCellSize = 64;
  static constexpr uint32_t kColumns = 4;
  // A sprite set's frames: kSetColumns a row, kFrameSize pixels each.
  static constexpr uint32_t kSetFrames = 16;
  static constexpr uint32_t kSetColumns = 4;
  static constexpr uint32_t kFrameSize = 32;
  // The preview picture's width, and its greatest height (every cell a
  // sprite set, two a row).
  static constexpr uint32_t kSheetWidth = kColumns * kCellSize;
  static constexpr uint32_t kMaxSheetHeight = 16 / 2 * kSetColumns * kFrameSize;
  static constexpr uint32_t kMaxCells = 16;
  static constexpr size_t kMaxNameLength = 63;
  static constexpr size_t kMaxSourceBytes = 64 * 1024;

  // puff: a soft cloudy ball; fire: a hot ball, white at its core; glow: a
  // bright round glow; star: a glow with four rays; beam: an upright bar of
  // light; flake: a six-armed snowflake; chip: a lump of broken ground,
  // inked round its edge; drop: a drop of water with its light; flame: a
  // tongue of fire, its tip upwards.
  enum class Shape : uint8_t { kPuff, kFire, kGlow, kStar, kBeam, kFlake, kChip, kDrop, kFlame };
  struct Cell {
    std::string strName;
    Shape eShape = Shape::kPuff;
    float fSoftness = 0.5f;  // 0..1
    float fGrain = 0.0f;     // 0..1
    uint32_t uFrames = 1;    // 1, or kSetFrames for a sprite set
  };

  // Reads the source text. False, with the message, on the first line that
  // is no cell, past kMaxCells or kMaxSourceBytes, or on a name given twice.
  static bool Parse(const char* pText, size_t uLength, std::vector<Cell>& rCells, std::string& rError);
  // Paints one cell's own picture into RGBA rows, top row first (white
  // pictures whose alpha is the shape; fire, flames, chips and drops are
  // coloured): kCellSize square for a still, kSetColumns * kFrameSize for a
  // sprite set. A cell's grain is seeded by its name, so the picture is the
  // same wherever it is painted.
  static void PaintCell(const Cell& cell, std::vector<uint8_t>& rRgba, uint32_t& ruWidth, uint32_t& ruHeight);
  // Paints every cell's picture into one preview picture kSheetWidth wide,
  // in the order given, on shelves: left to right while a row has room.
  static void Paint(const std::vector<Cell>& cells, std::vector<uint8_t>& rRgba, uint32_t& ruWidth,
                    uint32_t& ruHeight);
  // The texture rectangle (left u, top v, right u, bottom v) of cell i of
  // the preview Paint makes of the cells, as the primitive system takes it:
  // v runs from the picture's last row (0) to its first (1).
  static void CellRect(const std::vector<Cell>& cells, uint32_t uCell, float afUV[4]);
};
