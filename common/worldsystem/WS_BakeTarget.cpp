/*
 * Composes placed pictures into one pixel buffer in main memory. Queue stores each draw with a
 * pointer to its picture; Flush or FlushWith then sorts the draws and lays them down, through
 * Rasterise or through a drawer that can fetch the same quads with GetQueuedQuad. The pictures
 * belong to m_Pictures, so ForgetPictures must wait until the queue has been flushed or cleared.
 * The range of rows written is tracked, so that Clear zeroes just those.
 */
#include "common/worldsystem/WS_BakeTarget.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_SGNodeBase.h"
#include "common/worldsystem/WS_SGNodeTexture.h"

namespace WS_BakeTargetImpl {
uint8_t ToByte(float f) {
  const float c = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
  return static_cast<uint8_t>(std::lround(c * 255.0f));
}
// a x b / 255, rounded.
inline uint32_t Mul255(uint32_t a, uint32_t b) { return (a * b + 127u) / 255u; }
}  // namespace WS_BakeTargetImpl

// The result tells Clear that the buffer is fresh: already zero, with no rows to wipe.
bool WS_BakeTarget::Allocate() {
  if (m_pPixels) return false;
  m_pPixels = QebAllocateZeroed<uint8_t>(kBytes);
  m_iDirtyFirst = kHeight;
  m_iDirtyLast = -1;
  return true;
}

void WS_BakeTarget::Clear() {
  constexpr size_t kRowBytes = static_cast<size_t>(kWidth) * 4;
  // Allocate stands first in the test because it must run even when the row range is empty. Dirty
  // rows 100 to 102 zero three rows from byte 100 x 32768.
  if (!Allocate() && m_iDirtyFirst <= m_iDirtyLast)
    std::memset(m_pPixels.get() + static_cast<size_t>(m_iDirtyFirst) * kRowBytes, 0,
                static_cast<size_t>(m_iDirtyLast - m_iDirtyFirst + 1) * kRowBytes);
  m_iDirtyFirst = kHeight;
  m_iDirtyLast = -1;
  m_Queue.clear();
}

void WS_BakeTarget::MarkRows(int32_t iFirst, int32_t iLast) {
  // A box wholly off the target arrives with its first row past its last and must not widen the
  // range.
  if (iFirst > iLast) return;
  m_iDirtyFirst = std::min(m_iDirtyFirst, std::max(iFirst, 0));
  m_iDirtyLast = std::max(m_iDirtyLast, std::min(iLast, kHeight - 1));
}

const WS_BakeTarget::Picture* WS_BakeTarget::GetPicture(const WSRM_Texture& texture) {
  auto it = m_Pictures.find(texture.GetID().ToU32());
  if (it != m_Pictures.end()) return it->second.get();
  auto pPicture = std::make_unique<Picture>();
  const bool bRead = s_pfnReader && s_pfnReader(texture, *pPicture) && pPicture->uWidth > 0 &&
                     pPicture->uHeight > 0 &&
                     pPicture->pixels.size() == static_cast<size_t>(pPicture->uWidth) * pPicture->uHeight * 4;
  if (!bRead) {
    WSRM_InternalWarn("WS_BakeTarget::GetPicture --> Cannot read the picture of [%s]",
                      texture.GetFilePath().c_str());
    pPicture.reset();
  }
  // A failed read is kept as a null entry, so it is not tried again until ForgetPictures. Each
  // picture has its own allocation, so the pointer handed out stays good as the map grows.
  return m_Pictures.emplace(texture.GetID().ToU32(), std::move(pPicture)).first->second.get();
}

const WS_BakeTarget::Picture* WS_BakeTarget::GetNodePicture(WS_SGNodeTexture& node) {
  // Its cached texture, else the table's.
  WSRM_Texture* pTexture = node.GetTexture();
  if (pTexture == nullptr) pTexture = node.GetCachedTexture();
  const Picture* pPicture = pTexture ? GetPicture(*pTexture) : nullptr;
  if (pPicture == nullptr) return nullptr;
  // A size the texture already has wins over the picture's, which is used where either side is
  // still 0.
  if (pTexture->GetWidth() == 0 || pTexture->GetHeight() == 0)
    pTexture->SetSize(static_cast<int32_t>(pPicture->uWidth), static_cast<int32_t>(pPicture->uHeight));
  if (node.GetWidth() != static_cast<float>(pTexture->GetWidth()) ||
      node.GetHeight() != static_cast<float>(pTexture->GetHeight()))
    node.SetTexture(pTexture);
  return pPicture;
}

void WS_BakeTarget::Queue(const Picture& picture, const XMatrix4f& m, const WS_Rect& bounds,
                          const WS_Colour& colour, Mode eMode, int32_t iPriority, float fSortKey) {
  using WS_BakeTargetImpl::ToByte;
  Draw draw{&picture,
            {m.m11, m.m12, m.m21, m.m22, m.m41, m.m42},
            bounds.Left,
            bounds.Top,
            bounds.Right,
            bounds.Bottom,
            {ToByte(colour.r), ToByte(colour.g), ToByte(colour.b), ToByte(colour.a)},
            eMode,
            iPriority,
            fSortKey,
            static_cast<uint32_t>(m_Queue.size())};
  m_Queue.push_back(draw);
}

void WS_BakeTarget::SortQueue() {
  // A later picture draw covers an earlier one, so equal keys must keep the order they were queued
  // in.
  std::stable_sort(m_Queue.begin(), m_Queue.end(), [](const Draw& a, const Draw& b) {
    if (a.iPriority != b.iPriority) return a.iPriority < b.iPriority;
    return a.fSortKey < b.fSortKey;
  });
}

void WS_BakeTarget::Flush() {
  Allocate();
  SortQueue();
  for (const Draw& draw : m_Queue) Rasterise(draw);
  m_Queue.clear();
}

bool WS_BakeTarget::FlushWith(const Drawer& drawer) {
  Allocate();
  // Sorted before the drawer runs, since GetQueuedQuad goes by position in the queue.
  SortQueue();
  // The drawer may write every row, even when it then fails.
  MarkRows(0, kHeight - 1);
  // The queue is still whole when the drawer gives up, so Flush can lay down the same draws. An
  // empty drawer takes that path too.
  if (!drawer || !drawer(*this, m_pPixels.get())) {
    Flush();
    return false;
  }
  m_Queue.clear();
  return true;
}

bool WS_BakeTarget::MakeQuad(const Draw& d, XBakeQuad& q) {
  const float fWidth = d.fRight - d.fLeft, fHeight = d.fTop - d.fBottom;
  const float a = d.afMatrix[0], b = d.afMatrix[1], c = d.afMatrix[2], e = d.afMatrix[3];
  const float fDet = a * e - b * c;
  // The negated comparisons refuse NaN as well. A determinant near 0 means the matrix flattens the
  // picture to a line or a point and has no usable inverse.
  if (!(fWidth > 0.0f) || !(fHeight > 0.0f) || !(std::fabs(fDet) > 1e-12f)) return false;
  // The placed corners' box in target pixels.
  float fMinX = 1e30f, fMaxX = -1e30f, fMinY = 1e30f, fMaxY = -1e30f;
  const float afCorners[4][2] = {
      {d.fLeft, d.fTop}, {d.fRight, d.fTop}, {d.fRight, d.fBottom}, {d.fLeft, d.fBottom}};
  for (const auto& p : afCorners) {
    const float x = a * p[0] + c * p[1] + d.afMatrix[4], y = b * p[0] + e * p[1] + d.afMatrix[5];
    fMinX = std::min(fMinX, x);
    fMaxX = std::max(fMaxX, x);
    fMinY = std::min(fMinY, y);
    fMaxY = std::max(fMaxY, y);
  }
  if (!std::isfinite(fMinX) || !std::isfinite(fMaxX) || !std::isfinite(fMinY) || !std::isfinite(fMaxY))
    return false;
  // The box is inclusive and may be slightly too large, as Rasterise tests each pixel in it. A
  // left edge at -5000 gives -904, held at -1 and then 0; a right edge at -4000.5 gives column 95.
  // A rectangle wholly beyond an edge gets an empty box, yet the answer is still true.
  q.aiBox[0] = std::max(0, static_cast<int32_t>(std::floor(std::max(fMinX + 4096.0f, -1.0f))));
  q.aiBox[2] = std::min(kWidth - 1, static_cast<int32_t>(std::min(fMaxX + 4096.0f, 8193.0f)));
  q.aiBox[1] = std::max(0, static_cast<int32_t>(std::floor(std::max(fMinY + 2048.0f, -1.0f))));
  q.aiBox[3] = std::min(kHeight - 1, static_cast<int32_t>(std::min(fMaxY + 2048.0f, 4097.0f)));
  q.afOffset[0] = d.afMatrix[4];
  q.afOffset[1] = d.afMatrix[5];
  // The inverse of the 2 x 2 part, laid out as afMatrix is, leads a target pixel back to the
  // picture's own space. Scales of 2 and 4 have determinant 8 and give 0.5, 0, 0, 0.25.
  q.afInverse[0] = e / fDet;
  q.afInverse[1] = -b / fDet;
  q.afInverse[2] = -c / fDet;
  q.afInverse[3] = a / fDet;
  q.fLeft = d.fLeft;
  q.fTop = d.fTop;
  q.fWidth = fWidth;
  q.fHeight = fHeight;
  q.uTexWidth = d.pPicture->uWidth;
  q.uTexHeight = d.pPicture->uHeight;
  for (int k = 0; k < 4; ++k) q.auColour[k] = d.auColour[k];
  return true;
}

bool WS_BakeTarget::GetQueuedQuad(uint32_t uIndex, XBakeQuad& rQuad, const Picture** ppPicture,
                                  Mode* peMode) const {
  if (uIndex >= m_Queue.size()) return false;
  const Draw& d = m_Queue[uIndex];
  if (ppPicture) *ppPicture = d.pPicture;
  if (peMode) *peMode = d.eMode;
  return MakeQuad(d, rQuad);
}

void WS_BakeTarget::Rasterise(const Draw& d) {
  using WS_BakeTargetImpl::Mul255;
  XBakeQuad q;
  if (!MakeQuad(d, q)) return;
  MarkRows(q.aiBox[1], q.aiBox[3]);
  const Picture& pic = *d.pPicture;
  const float fInvA = q.afInverse[0], fInvB = q.afInverse[1], fInvC = q.afInverse[2], fInvE = q.afInverse[3];
  for (int32_t iRow = q.aiBox[1]; iRow <= q.aiBox[3]; ++iRow) {
    // The half moves the test to the pixel's centre: row 2048 is tested at world y 0.5.
    const float y = static_cast<float>(iRow - 2048) + 0.5f - q.afOffset[1];
    uint8_t* pRow = m_pPixels.get() + static_cast<size_t>(iRow) * kWidth * 4;
    for (int32_t iCol = q.aiBox[0]; iCol <= q.aiBox[2]; ++iCol) {
      const float x = static_cast<float>(iCol - 4096) + 0.5f - q.afOffset[0];
      const float lx = fInvA * x + fInvC * y, ly = fInvB * x + fInvE * y;
      const float u = (lx - q.fLeft) / q.fWidth, v = (q.fTop - ly) / q.fHeight;
      // The right and bottom edges are left out, so a centre exactly on the edge two abutting
      // pictures share is not drawn twice.
      if (!(u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f)) continue;
      const uint32_t uTexX = std::min(pic.uWidth - 1, static_cast<uint32_t>(u * static_cast<float>(pic.uWidth)));
      const uint32_t uTexY = std::min(pic.uHeight - 1, static_cast<uint32_t>(v * static_cast<float>(pic.uHeight)));
      const uint8_t* pTexel = &pic.pixels[(static_cast<size_t>(uTexY) * pic.uWidth + uTexX) * 4];
      uint8_t* pOut = pRow + static_cast<size_t>(iCol) * 4;
      if (pTexel[3] == 0) continue;
      if (d.eMode == kMode_Flat) {
        for (int k = 0; k < 4; ++k) pOut[k] = std::max(pOut[k], d.auColour[k]);
        continue;
      }
      const uint32_t uAlpha = Mul255(pTexel[3], d.auColour[3]);
      for (int k = 0; k < 3; ++k) {
        const uint32_t uSrc = Mul255(pTexel[k], d.auColour[k]);
        // A tinted source of 200 with alpha 128 over a target of 100 gives 100 + 50 = 150. The two
        // weights add up to 255, so the sum fits a byte.
        pOut[k] = static_cast<uint8_t>(Mul255(uSrc, uAlpha) + Mul255(pOut[k], 255u - uAlpha));
      }
      pOut[3] = static_cast<uint8_t>(uAlpha + Mul255(pOut[3], 255u - uAlpha));
    }
  }
}
