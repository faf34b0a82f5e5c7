// The legacy pixel store that collision masks are cut from: a picture of 1,
// 8 or 32 bits per pixel whose rows start on 4-byte boundaries. Only the
// one-bit picture (BitmapImage1) reads and writes pixels; the masks compare
// its rows 32 pixels at a time as little-endian words.
//
// Limits: width and height at most kMaxEdge; an owned picture allocates
// height x bytes-per-line bytes, zero-filled. Not thread-safe for writes;
// reads from many threads are fine once built.
#pragma once

#include <cstdint>
#include <memory>

class BitmapImage {
 public:
  static constexpr int32_t kMaxEdge = 16384;

  // Owned, zero-filled (reports and makes a 1 x 1 picture for a size
  // outside 1..kMaxEdge).
  BitmapImage(int32_t iWidth, int32_t iHeight, int32_t iBits);
  // Borrowed pixels (not freed).
  BitmapImage(int32_t iWidth, int32_t iHeight, int32_t iBits, uint8_t* pData, int32_t iBytesPerLine);
  // A borrowed picture is shared, an owned one copied byte for byte.
  BitmapImage(const BitmapImage& other);
  BitmapImage& operator=(const BitmapImage&) = delete;

  virtual void FillRectUnclipped(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t uValue);
  virtual void HLine(int32_t x0, int32_t x1, int32_t y, uint32_t uValue);
  virtual ~BitmapImage();
  virtual uint32_t GetPixel(int32_t x, int32_t y) const;
  virtual void SetPixel(int32_t x, int32_t y, uint32_t uValue);
  virtual bool IsValid() const { return true; }
  // Blit modes 0..5 over the clipped destination; mode 1 honours the
  // orientation codes of the high 16 bits. Mode 5 answers 1 at the first
  // pixel where source and destination are both set.
  virtual int32_t Blit(int32_t x, int32_t y, int32_t w, int32_t h, const BitmapImage& source, int32_t sx, int32_t sy,
                       uint32_t uOp);
  virtual void FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t uValue);

  static int32_t BytesPerLine(int32_t iWidth, int32_t iBits) { return ((iWidth * iBits + 7) / 8 + 3) & ~3; }

  int32_t GetWidth() const { return m_Width; }
  int32_t GetHeight() const { return m_Height; }
  int32_t GetBits() const { return m_Bits; }
  int32_t GetBytesPerLine() const { return m_BytesPerLine; }
  bool IsBorrowed() const { return m_Borrowed != 0; }
  const uint8_t* GetData() const { return m_pData; }
  uint8_t* GetData() { return m_pData; }
  // Word w (pixels 32w..32w+31, lowest bit first) of row y; rows and words
  // must lie inside the picture.
  uint32_t GetWord(int32_t y, int32_t w) const;
  void SetClip(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

 protected:
  bool InClip(int32_t x, int32_t y) const { return x >= m_ClipX0 && x < m_ClipX1 && y >= m_ClipY0 && y < m_ClipY1; }

  int32_t m_Borrowed;
  uint8_t* m_pData;
  int32_t m_Bits;
  int32_t m_BytesPerLine;
  int32_t m_Width;
  int32_t m_Height;
  int32_t m_ClipX0, m_ClipY0, m_ClipX1, m_ClipY1;

 private:
  std::unique_ptr<uint8_t[]> m_Owned;
};

// One bit per pixel: pixel x of a row is bit (x mod 8) of byte x / 8.
class BitmapImage1 : public BitmapImage {
 public:
  BitmapImage1(int32_t iWidth, int32_t iHeight) : BitmapImage(iWidth, iHeight, 1) {}
  void FillRectUnclipped(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t uValue) override;
  uint32_t GetPixel(int32_t x, int32_t y) const override;
  void SetPixel(int32_t x, int32_t y, uint32_t uValue) override;
};
