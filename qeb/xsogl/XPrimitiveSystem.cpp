#include "qeb/xsogl/XPrimitiveSystem.h"

#include <algorithm>
#include <cstring>

#include "qeb/xbase/QebAssert.h"

namespace {

// "pass:layer" with a non-empty layer part.
bool IsLayerOfPass(const char* pszLayer, const std::string& strPass) {
  if (!pszLayer) return false;
  const size_t uPass = strPass.size();
  return std::strncmp(pszLayer, strPass.c_str(), uPass) == 0 && pszLayer[uPass] == ':' &&
         pszLayer[uPass + 1] != '\0';
}

}  // namespace

bool XPrimitiveSystem::AddPass(const char* pszPass) {
  if (!pszPass || !*pszPass || HasPass(pszPass)) return false;
  m_Passes.emplace_back(pszPass);
  return true;
}

bool XPrimitiveSystem::HasPass(const char* pszPass) const {
  return pszPass && std::find(m_Passes.begin(), m_Passes.end(), pszPass) != m_Passes.end();
}

bool XPrimitiveSystem::SetUpCapture(const char* pszPass, const char* pszLayer, const char* pszLayer3D) {
  if (m_Passes.empty()) return false;
  const bool bPass = HasPass(pszPass);
  const bool bOk = bPass && IsLayerOfPass(pszLayer, pszPass) && IsLayerOfPass(pszLayer3D, pszPass);
  if (!bOk) {
    QEB_ASSERT(0 && "Problem Initialising the capture system");
    return false;
  }
  m_strCapturePass = pszPass;
  m_strCaptureLayer = pszLayer;
  m_strCaptureLayer3D = pszLayer3D;
  return true;
}

bool XPrimitiveSystem::RegisterLayer(const SceneLayer* pLayer, int32_t iCapacity) {
  if (!pLayer) return false;
  m_Registrations.push_back({pLayer, iCapacity});
  m_Primitives.emplace_back();
  return true;
}

void XPrimitive::SetAllColours(const float afColour[4]) {
  for (auto& corner : aafCornerColours)
    for (int i = 0; i < 4; ++i) corner[i] = afColour[i];
}

XPrimitive* XPrimitiveSystem::AddPrimitive(const SceneLayer* pLayer, int32_t /*iReserved*/) {
  for (size_t i = 0; i < m_Registrations.size(); ++i) {
    if (m_Registrations[i].pLayer != pLayer) continue;
    const int32_t iCapacity = m_Registrations[i].iCapacity;
    const size_t uCapacity = iCapacity < 0 ? kDefaultCapacity : static_cast<size_t>(iCapacity);
    std::vector<XPrimitive>& list = m_Primitives[i];
    if (list.size() >= uCapacity) return nullptr;
    list.emplace_back();
    return &list.back();
  }
  return nullptr;
}

const std::vector<XPrimitive>& XPrimitiveSystem::GetPrimitives(const SceneLayer* pLayer) const {
  static const std::vector<XPrimitive> s_None;
  for (size_t i = 0; i < m_Registrations.size(); ++i)
    if (m_Registrations[i].pLayer == pLayer) return m_Primitives[i];
  return s_None;
}

namespace XPrimitiveSystemQuads {
// A record of the layer with the fields every quad fills.
XPrimitive* AddQuad(XPrimitiveSystem& system, const SceneLayer* pLayer, uint32_t uKind, uint32_t hTexture, float fX,
                    float fY, float fWidth, float fHeight, float fRotation, float fDepth, uint32_t uFlags) {
  XPrimitive* p = system.AddPrimitive(pLayer);
  if (!p) return nullptr;
  p->uKind = uKind;
  p->fX = fX;
  p->fY = fY;
  p->fWidth = fWidth;
  p->fHeight = fHeight;
  p->fRotation = fRotation;
  p->hTexture = hTexture;
  p->fDepth = fDepth;
  p->uFlags = uFlags;
  return p;
}
}  // namespace XPrimitiveSystemQuads

bool XPrimitiveSystem::DrawTexturedQuad(const SceneLayer* pLayer, uint32_t hTexture, const float* pTexCoords,
                                        float fX, float fY, float fWidth, float fHeight, float fRotation,
                                        float fDepth, const float afColour[4], uint32_t uFlags) {
  XPrimitive* p = XPrimitiveSystemQuads::AddQuad(*this, pLayer, 2, hTexture, fX, fY, fWidth, fHeight, fRotation, fDepth, uFlags);
  if (!p) return false;
  p->SetAllColours(afColour);
  if (pTexCoords)
    for (int i = 0; i < 4; ++i) p->afTexCoords[i] = pTexCoords[i];
  return true;
}

bool XPrimitiveSystem::DrawTintedQuad(const SceneLayer* pLayer, uint32_t hTexture, float fX, float fY,
                                      float fWidth, float fHeight, float fRotation, const float afColour[4],
                                      float fDepth, uint32_t uFlags) {
  QEB_ASSERT(hTexture != 0 && "texHandle != INVALID_TEXTURE_HANDLE");
  if (hTexture == 0) return false;
  XPrimitive* p = XPrimitiveSystemQuads::AddQuad(*this, pLayer, 4, hTexture, fX, fY, fWidth, fHeight, fRotation, fDepth, uFlags);
  if (!p) return false;
  for (int i = 0; i < 4; ++i) p->afTint[i] = afColour[i];
  return true;
}

bool XPrimitiveSystem::DrawCornerQuad(const SceneLayer* pLayer, const float afCorners[4][2], float fDepth,
                                      const float afColour[4], uint32_t hTexture) {
  XPrimitive* p = AddPrimitive(pLayer);
  if (!p) return false;
  p->uKind = 2;
  p->hTexture = hTexture;
  p->fDepth = fDepth;
  p->uFlags = XPrimitive::kCornersGiven;
  for (int i = 0; i < 4; ++i) {
    p->afMatrix[2 * i] = afCorners[i][0];
    p->afMatrix[2 * i + 1] = afCorners[i][1];
  }
  p->SetAllColours(afColour);
  return true;
}

bool XPrimitiveSystem::AddLine(const SceneLayer* pLayer, const float afPointA[3], const float afPointB[3],
                               float fWidth, int32_t iOrder, const float afColour[4], uint32_t uFlags) {
  XPrimitive* p = AddPrimitive(pLayer);
  if (!p) return false;
  p->uKind = 3;
  p->fWidth = fWidth;
  p->iOrder = iOrder;
  p->uFlags = uFlags;
  for (int i = 0; i < 3; ++i) {
    p->afPointA[i] = afPointA[i];
    p->afPointB[i] = afPointB[i];
  }
  p->SetAllColours(afColour);
  return true;
}

void XPrimitiveSystem::BeginCapture(XPrimitiveCapture* pPrevious) {
  DrawCapture(pPrevious);
  m_CaptureStarts.clear();
  for (const std::vector<XPrimitive>& list : m_Primitives) m_CaptureStarts.push_back(list.size());
}

XPrimitiveCapture* XPrimitiveSystem::EndCapture() {
  if (m_CaptureStarts.empty()) return nullptr;
  auto pCapture = std::make_unique<XPrimitiveCapture>();
  // Layers registered while the capture was open start at 0.
  for (size_t i = 0; i < m_Primitives.size(); ++i) {
    const size_t uFrom = i < m_CaptureStarts.size() ? std::min(m_CaptureStarts[i], m_Primitives[i].size()) : 0;
    for (size_t r = uFrom; r < m_Primitives[i].size(); ++r)
      pCapture->m_Records.emplace_back(m_Registrations[i].pLayer, m_Primitives[i][r]);
  }
  m_CaptureStarts.clear();
  if (pCapture->m_Records.empty()) return nullptr;
  m_Captures.push_back(std::move(pCapture));
  return m_Captures.back().get();
}

bool XPrimitiveSystem::DrawCapture(XPrimitiveCapture* pCapture) {
  if (!pCapture) return false;
  const auto it = std::find_if(m_Captures.begin(), m_Captures.end(),
                               [pCapture](const std::unique_ptr<XPrimitiveCapture>& p) { return p.get() == pCapture; });
  if (it == m_Captures.end()) return false;
  m_Captures.erase(it);
  return true;
}

void XPrimitiveSystem::ClearPrimitives() {
  for (std::vector<XPrimitive>& list : m_Primitives) list.clear();
}

void XPrimitiveSystem::Reset() {
  m_Passes.clear();
  m_Registrations.clear();
  m_Primitives.clear();
  m_CaptureStarts.clear();
  m_Captures.clear();
  m_strCapturePass.clear();
  m_strCaptureLayer.clear();
  m_strCaptureLayer3D.clear();
}
