/*
 * Gathers per-frame drawing counts and keeps their running maxima. CountDraw adds to the current
 * block during a frame; EndFrame completes that block with overdraw and frame time, folds it into
 * the maxima, copies both to the "previous" blocks and starts a new one. Readers wanting finished
 * figures use the previous blocks, as the current one is still filling.
 */
#include "qeb/xsogl/XOglProfile.h"

#include <algorithm>
#include <new>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLWindows.h"

namespace {

uint32_t XOglProfileEngineClock() { return static_cast<uint32_t>(QebGetTimeMs()); }

constexpr uint32_t kXOglProfileLines = 0x0001;
constexpr uint32_t kXOglProfileTriangles = 0x0004;
constexpr uint32_t kXOglProfileTriangleStrip = 0x0005;
constexpr uint32_t kXOglProfileQuads = 0x0007;

}  // namespace

XOglProfile* XOglProfile::GetInstance() {
  // Made once and not deleted here, so the pointer stays good until the process ends.
  static XOglProfile* c_pTheInstance = new (std::nothrow) XOglProfile();
  QEB_ASSERT(c_pTheInstance);
  return c_pTheInstance;
}

bool XOglProfile::SetOverdrawTexture(XTextureMap* pTexture) {
  m_pOverdrawTexture = pTexture;
  return true;
}

void XOglProfile::SetClock(Clock pfnClock) { m_pfnClock = pfnClock; }

void XOglProfile::CountDraw(uint32_t uMode, uint32_t uVertices) {
  ++m_Current.uDrawCalls;
  m_Current.uVertices += uVertices;
  switch (uMode) {
    // Lines and quads share a divisor: 6 line vertices are 3 lines, and 8 quad vertices are 2
    // quads, or 4 triangles.
    case kXOglProfileLines:
    case kXOglProfileQuads:  // two triangles a quad
      m_Current.uPrimitives += uVertices / 2;
      break;
    case kXOglProfileTriangles:
      m_Current.uPrimitives += uVertices / 3;
      break;
    case kXOglProfileTriangleStrip:
      // A strip of 5 vertices holds 3 triangles. The guard keeps 0 or 1 vertices from wrapping the
      // unsigned subtraction to a huge count.
      m_Current.uPrimitives += uVertices >= 2 ? uVertices - 2 : 0;
      break;
    default:
      QEB_ASSERT(0 && "You need to define the Draw Mode Count here");
      break;
  }
}

// The two results are written only on success; EndFrame sets them to 0 otherwise.
bool XOglProfile::MeasureOverdraw(uint32_t& uMax, float& fAverage) {
  XGLWindows* pGl = XGLWindows::PeekInstance();
  const XImage* pImage = m_pOverdrawTexture ? m_pOverdrawTexture->m_Texture : nullptr;
  if (!pGl || !pGl->GetContext() || !pImage || pImage->m_uTextureName == 0 || pImage->m_Width == 0 || pImage->m_Height == 0) return false;
  // Widened before multiplying, so the product is formed in size_t.
  const size_t uPixels = size_t{pImage->m_Width} * pImage->m_Height;
  // Sized for the texture as it is now: a texture made again at another
  // size must not be read into the old buffer.
  if (m_PixelBuffer.size() != uPixels * 4) {
    m_PixelBuffer.assign(uPixels * 4, 0);
    QEB_ASSERT(m_PixelBuffer.size() == uPixels * 4 && "m_pPixelBuffer");
  }
  pGl->BindTexture(XGL_TEXTURE_2D, pImage->m_uTextureName);
  pGl->GetTexImage(XGL_TEXTURE_2D, 0, XGL_RGBA, XGL_UNSIGNED_BYTE, m_PixelBuffer.data());
  uint64_t uSum = 0;
  uint32_t uLargest = 0;
  // Four bytes a pixel, red first. Red values 0, 1, 3 and 4 give a largest of 4 and a mean of 2;
  // untouched pixels count in the mean.
  for (size_t i = 0; i < uPixels; ++i) {
    const uint32_t uRed = m_PixelBuffer[i * 4];
    uSum += uRed;
    uLargest = std::max(uLargest, uRed);
  }
  uMax = uLargest;
  fAverage = static_cast<float>(static_cast<double>(uSum) / static_cast<double>(uPixels));
  return true;
}

void XOglProfile::EndFrame() {
  if (!MeasureOverdraw(m_Current.uMaxOverdraw, m_Current.fAverageOverdraw)) {
    m_Current.uMaxOverdraw = 0;
    m_Current.fAverageOverdraw = 0.0f;
  }
  const uint32_t uNow = (m_pfnClock ? m_pfnClock : &XOglProfileEngineClock)();
  // The first frame after a start or Reset has no start time and reports 0. Unsigned subtraction
  // stays right when the clock wraps past 32 bits.
  m_Current.uFrameTimeMs = m_Current.uFrameStartMs == kNoTimeStamp ? 0 : uNow - m_Current.uFrameStartMs;

  Statistics& m = m_Maxima;
  const Statistics& c = m_Current;
  m.uVertices = std::max(m.uVertices, c.uVertices);
  m.uPrimitives = std::max(m.uPrimitives, c.uPrimitives);
  m.uDrawCalls = std::max(m.uDrawCalls, c.uDrawCalls);
  for (int i = 0; i < 4; ++i) m.auCounters[i] = std::max(m.auCounters[i], c.auCounters[i]);
  m.uMaxOverdraw = std::max(m.uMaxOverdraw, c.uMaxOverdraw);
  m.fAverageOverdraw = std::max(m.fAverageOverdraw, c.fAverageOverdraw);
  for (int i = 0; i < 3; ++i) m.auMoreCounters[i] = std::max(m.auMoreCounters[i], c.auMoreCounters[i]);
  m.uFrameTimeMs = std::max(m.uFrameTimeMs, c.uFrameTimeMs);
  m.uFrameStartMs = std::max(m.uFrameStartMs, c.uFrameStartMs);

  // Copied before the current block is cleared, or the finished frame would be lost.
  m_Previous = m_Current;
  m_PreviousMaxima = m_Maxima;
  m_Current = Statistics();
  // The next frame starts at the same reading that ended this one, so no time falls between
  // frames.
  m_Current.uFrameStartMs = uNow;
}

// The overdraw texture, the clock and the pixel buffer are kept.
void XOglProfile::Reset() {
  m_Current = Statistics();
  m_Maxima = Statistics();
  m_Previous = Statistics();
  m_PreviousMaxima = Statistics();
}
