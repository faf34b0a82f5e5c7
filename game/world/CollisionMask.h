// Collision masks: the legacy pixels an entity occupies around its
// position (legacy coordinates: x right, y down, one unit per pixel).
//
// A mask placed at (x, y) covers pixel (x - centreX + i, y - centreY + j)
// for each of its set pixels (i, j). Overlaps is the one public test of two
// masks: a broad phase on the squared distance of the positions against the
// sum of the masks' m_fRadiusSq, then the precise test of the classes.
// Masks are read-only after construction and may be tested from any number
// of threads at once.
#pragma once

#include <cstdint>

struct CollisionVec2 {
  float x = 0.0f;
  float y = 0.0f;
};

// A world rectangle (y up): left, top, right, bottom.
struct CollisionRect {
  float left, top, right, bottom;
};

class CollisionMask {
 public:
  enum Type : int32_t { kType_Bitmap = 1, kType_Landscape = 2, kType_Box = 3 };

  virtual ~CollisionMask();
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  // The precise test at integer positions; the velocities are passed on.
  virtual bool TestOverlap(int32_t x1, int32_t y1, const CollisionMask& other, int32_t x2, int32_t y2,
                           const CollisionVec2& velA, const CollisionVec2& velB) const;
  virtual bool Overlaps(float x1, float y1, const CollisionMask& other, float x2, float y2, const CollisionVec2& velA,
                        const CollisionVec2& velB) const;
  // Whether a byte-per-pixel mask whose focus lies at offset (dx, dy) from
  // this mask's focus meets this mask.
  virtual bool TestRawMask(int32_t dx, int32_t dy, const uint8_t* pBytes, int32_t iWidth, int32_t iHeight,
                           int32_t iFocusX, int32_t iFocusY) const = 0;
  virtual const uint8_t* GetRawData() const = 0;
  virtual int32_t GetCentreX() const { return m_CentreX; }
  virtual int32_t GetCentreY() const { return m_CentreY; }
  virtual bool IsSolidAt(int32_t x, int32_t y) const = 0;

  int32_t GetType() const { return m_Type; }
  float GetRadiusSq() const { return m_fRadiusSq; }
  const CollisionVec2& GetOffsetToCentre() const { return m_offsetToCentre; }
  int32_t GetSerial() const { return m_Serial; }

  // The world rectangle of a mask placed at legacy (x, y).
  static CollisionRect GetMaskWorldBounds(const CollisionMask& mask, float x, float y);
  // The same for a mask of the given size and offset to its centre (scans
  // over many entities read those once per mask).
  static CollisionRect GetWorldBounds(float fWidth, float fHeight, const CollisionVec2& o, float x, float y) {
    CollisionRect r;
    r.left = x - o.x - fWidth / 2.0f;
    r.right = x - o.x + fWidth / 2.0f;
    r.top = fHeight / 2.0f - (y - o.y);
    r.bottom = -(y - o.y) - fHeight / 2.0f;
    return r;
  }

 protected:
  explicit CollisionMask(int32_t iType);

  int32_t m_Type;
  int32_t m_CentreX = -1;
  int32_t m_CentreY = -1;
  CollisionVec2 m_offsetToCentre;
  float m_fRadiusSq = 0.0f;
  int32_t m_Serial;
};
