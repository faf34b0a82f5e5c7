// A rectangle of the screen, given as fractions of the screen's width and
// height that blend between a start and an end size, centred on the screen,
// with a test whether a world point shows inside it. The camera keeps one
// and tests the points it tracks against it.
#pragma once

struct CameraView;

class CameraFrame {
 public:
  // The whole screen.
  CameraFrame() = default;
  CameraFrame(float fStartWidth, float fStartHeight, float fEndWidth, float fEndHeight, float fBlend)
      : m_StartWidth(fStartWidth),
        m_StartHeight(fStartHeight),
        m_EndWidth(fEndWidth),
        m_EndHeight(fEndHeight),
        m_Blend(fBlend) {}
  bool operator==(const CameraFrame& o) const {
    return m_StartWidth == o.m_StartWidth && m_StartHeight == o.m_StartHeight && m_EndWidth == o.m_EndWidth &&
           m_EndHeight == o.m_EndHeight && m_Blend == o.m_Blend;
  }
  bool operator!=(const CameraFrame& o) const { return !(*this == o); }

  // Margins left and right (top and bottom) of the blended size, as a
  // fraction of the screen.
  float GetMarginX() const { return (1.0f - (m_StartWidth + (m_EndWidth - m_StartWidth) * m_Blend)) / 2.0f; }
  float GetMarginY() const { return (1.0f - (m_StartHeight + (m_EndHeight - m_StartHeight) * m_Blend)) / 2.0f; }
  // A screen position from 0 to 1 on each axis, edges included.
  bool ContainsScreen(float fX, float fY) const {
    const float mx = GetMarginX(), my = GetMarginY();
    return mx <= fX && fX <= 1.0f - mx && my <= fY && fY <= 1.0f - my;
  }
  // A world point on the playing plane, projected through the view (false
  // when the view cannot project it).
  bool Contains(const CameraView& view, const float afWorld[2]) const;
  // The same through the application's game camera.
  bool Contains(const float afWorld[2]) const;

  float m_StartWidth = 1.0f;
  float m_StartHeight = 1.0f;
  float m_EndWidth = 1.0f;
  float m_EndHeight = 1.0f;
  float m_Blend = 1.0f;
};
