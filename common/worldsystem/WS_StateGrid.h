// A two-dimensional grid of small per-cell states, addressed by (x, y): x
// across, y up. WS_StateGridBit is the one kind, a grid of one-bit cells.
#pragma once

#include <cstdint>

class IXStream;

class WS_StateGrid {
 public:
  virtual uint32_t GetWidth() const = 0;
  virtual uint32_t GetHeight() const = 0;
  // Sizes the grid and sets every byte of the cell words to the fill byte.
  virtual void Initialise(uint32_t uWidth, uint32_t uHeight, int32_t iFill) = 0;
  virtual bool GetBit(uint32_t x, uint32_t y) const = 0;
  virtual void SetBit(uint32_t x, uint32_t y, bool bValue) = 0;
  // The grid's stream form; false on a short write or read, or (reading) a
  // form that does not describe a grid.
  virtual bool SerialiseOut(IXStream* pStream) const = 0;
  virtual bool SerialiseIn(IXStream* pStream) = 0;

 protected:
  // Grids are not deleted through the interface.
  ~WS_StateGrid() = default;
};
