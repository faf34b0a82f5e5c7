// A grid of one-bit cells. Each 32-bit word holds four cells in its bits 0
// to 3 (cell (x, y) is bit x mod 4 of word x / 4 + y * m_uWidth); the other
// bits stay as Initialise left them. Only the first m_uWidth * m_uHeight
// words hold cells; the array is four times that size, and the stream form
// carries it whole:
//
//   u32 width in cells, u32 height in cells, u32 words per row, u32 rows,
//   u32 total words T, then T u32 words (row 0 first), little-endian.
//
// Out-of-range cells are reported; GetBit then answers false and SetBit
// does nothing. A grid belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "common/worldsystem/WS_StateGrid.h"

class WS_StateGridBit final : public WS_StateGrid {
 public:
  // Bytes before the words in the stream form.
  static constexpr uint32_t kHeaderSize = 20;
  // The largest grid read from a stream, in words (a 64 MiB array).
  static constexpr uint32_t kMaxStreamWords = 16u << 20;

  WS_StateGridBit() = default;
  ~WS_StateGridBit() = default;
  WS_StateGridBit(const WS_StateGridBit&) = delete;
  WS_StateGridBit& operator=(const WS_StateGridBit&) = delete;

  uint32_t GetWidth() const override { return m_uBitWidth; }
  uint32_t GetHeight() const override { return m_uBitHeight; }
  void Initialise(uint32_t uWidth, uint32_t uHeight, int32_t iFill) override;
  bool GetBit(uint32_t x, uint32_t y) const override;
  void SetBit(uint32_t x, uint32_t y, bool bValue) override;
  bool SerialiseOut(IXStream* pStream) const override;
  // Reads the five sizes and checks them (total = 4 * words * rows, words
  // per row following the width, rows following the height, no grid that
  // is empty one way only, the words present in the stream) before
  // anything is allocated; otherwise the grid stays as it was and the read
  // answers false.
  bool SerialiseIn(IXStream* pStream) override;

  // The word holding cell (x, y) and the cell's bit in it; null (reported)
  // outside the grid.
  uint32_t* GetWordAddress(uint32_t x, uint32_t y, uint32_t& ruBitIndex) const;

  uint32_t GetWordsPerRow() const { return m_uWidth; }
  uint32_t GetRows() const { return m_uHeight; }
  uint32_t GetTotalSize() const { return m_uTotalSize; }
  const uint32_t* GetWords() const { return m_pBits.get(); }

  // Words per row for a width in cells.
  static uint32_t WordsPerRow(uint32_t uBitWidth) { return uBitWidth / 4 + uBitWidth % 4; }

 private:
  uint32_t m_uBitWidth = 0;
  uint32_t m_uBitHeight = 0;
  uint32_t m_uWidth = 0;
  uint32_t m_uHeight = 0;
  uint32_t m_uTotalSize = 0;
  std::unique_ptr<uint32_t[]> m_pBits;
};
