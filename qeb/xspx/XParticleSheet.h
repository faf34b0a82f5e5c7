// The particle sheet: the pictures particles are drawn with, in one picture
// of 64-pixel cells, four to a row. Its source is a short text (one cell a
// line: the TextureResource name that picks it, a shape, a softness and a
// grain), which the build paints into a picture (tools/particlesheet) and
// into the particle shader library's pictures, one a cell (the boot
// bundles' "particleshader" entries).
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
  static constexpr uint32_t kMaxCells = 16;
  static constexpr size_t kMaxNameLength = 63;
  static constexpr size_t kMaxSourceBytes = 64 * 1024;

  enum class Shape : uint8_t { kPuff, kFire, kGlow, kStar, kBeam, kFlake };
  struct Cell {
    std::string strName;
    Shape eShape = Shape::kPuff;
    float fSoftness = 0.5f;  // 0..1
    float fGrain = 0.0f;     // 0..1
  };

  // Reads the source text. False, with the message, on the first line that
  // is no cell, past kMaxCells or kMaxSourceBytes, or on a name given twice.
  static bool Parse(const char* pText, size_t uLength, std::vector<Cell>& rCells, std::string& rError);
  // Paints the cells into RGBA rows (white pictures whose alpha is the
  // shape; the fire is coloured), kColumns cells wide.
  static void Paint(const std::vector<Cell>& cells, std::vector<uint8_t>& rRgba, uint32_t& ruWidth,
                    uint32_t& ruHeight);
  // The texture rectangle (left u, top v, right u, bottom v) of cell i on a
  // sheet of the cell count, as the primitive system takes it: v runs from
  // the picture's last row (0) to its first (1).
  static void CellRect(uint32_t uCell, uint32_t uCellCount, float afUV[4]);
};
