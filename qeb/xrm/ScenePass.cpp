/*
 * Keeps one pass's drawing settings and the ordered list of layer indexes it draws, and turns its
 * clear colour and four-character code into text. The indexes are plain numbers that SceneScript
 * resolves against its own layer list. The render canvas and the attachment are counted
 * references, taken by their setters and given back in the destructor, while the shadow source is
 * a bare pointer that Validate fills in from the stored name.
 */
#include "qeb/xrm/ScenePass.h"

#include <algorithm>
#include <cstdio>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XMath.h"

ScenePass::~ScenePass() {
  if (m_pAttachment) m_pAttachment->Release();
  if (m_pRenderCanvas) m_pRenderCanvas->Release();
}

void ScenePass::RemoveLayer(int32_t iLayerIndex) {
  auto it = std::find(m_Layers.begin(), m_Layers.end(), iLayerIndex);
  if (it != m_Layers.end()) m_Layers.erase(it);
}

void ScenePass::SetRenderCanvas(IXUnknown* pCanvas) {
  // The new object is counted before the old one is released, so setting the same canvas again
  // cannot drop its last reference.
  if (pCanvas) pCanvas->AddRef();
  if (m_pRenderCanvas) m_pRenderCanvas->Release();
  m_pRenderCanvas = pCanvas;
}

void ScenePass::Setup(int32_t iCanvas, bool bClearColour, bool bClearDepth, const float* pColour,
                      const float* pViewport) {
  m_iCanvas = iCanvas;
  m_bClearColour = bClearColour;
  m_bClearDepth = bClearDepth;
  // A null colour or viewport keeps the stored values; the index and both clear flags are
  // overwritten regardless.
  if (pColour) std::copy(pColour, pColour + 4, m_fClearColour);
  if (pViewport) std::copy(pViewport, pViewport + 4, m_fViewport);
}

void ScenePass::SetAttachment(IXUnknown* pObject) {
  if (pObject) pObject->AddRef();
  if (m_pAttachment) m_pAttachment->Release();
  m_pAttachment = pObject;
}

// Resize passes the pass's own index just to drop the render canvas, so an unchanged index must
// not return early.
void ScenePass::SetCanvas(int32_t iCanvas) {
  m_iCanvas = iCanvas;
  SetRenderCanvas(nullptr);
}

void ScenePass::SetClearColour(const float* pColour) {
  if (!pColour) {
    m_bClearColour = false;
    return;
  }
  std::copy(pColour, pColour + 4, m_fClearColour);
  m_bClearColour = true;
}

void ScenePass::SetViewport(float fX, float fY, float fWidth, float fHeight) {
  m_fViewport[0] = fX;
  m_fViewport[1] = fY;
  m_fViewport[2] = fWidth;
  m_fViewport[3] = fHeight;
}

void ScenePass::SetShadowFrom(const char* pszName) {
  m_strShadowFrom = pszName ? pszName : "";
  // The old pointer belongs to the old name; Validate looks the new one up.
  m_pShadowSource = nullptr;
}

int32_t ScenePass::GetLayer(uint32_t uPosition) const {
  if (uPosition >= m_Layers.size()) {
    QebAssertFailed(__FILE__, __LINE__, "__n < size()");
    return -1;
  }
  return m_Layers[uPosition];
}

void ScenePass::GetViewport(float* pOut) const {
  if (pOut) std::copy(m_fViewport, m_fViewport + 4, pOut);
}

std::string& ScenePass::GetClearColourText(std::string& rOut) const {
  char szText[64];
  // A colour from a scene file may hold any float: NaN and huge channels
  // are held to the int range instead of cast (undefined).
  std::snprintf(szText, sizeof(szText), "%d,%d,%d,%d", XMath::TruncToInt32(m_fClearColour[0] * 255.0f),
                XMath::TruncToInt32(m_fClearColour[1] * 255.0f),
                XMath::TruncToInt32(m_fClearColour[2] * 255.0f),
                XMath::TruncToInt32(m_fClearColour[3] * 255.0f));
  rOut = szText;
  return rOut;
}

std::string& ScenePass::GetClearColourFloatText(std::string& rOut) const {
  char szText[160];
  std::snprintf(szText, sizeof(szText), "%f2,%f2,%f2,%f2", static_cast<double>(m_fClearColour[0]),
                static_cast<double>(m_fClearColour[1]), static_cast<double>(m_fClearColour[2]),
                static_cast<double>(m_fClearColour[3]));
  rOut = szText;
  return rOut;
}

std::string& ScenePass::GetCodeText(std::string& rOut) const { return CodeText(m_uCode, rOut); }

uint32_t ScenePass::MakeCode(const char* pszText) {
  uint32_t uCode = 0;
  // "AB" gives 0x4241. Null gives 0, and characters after the fourth are ignored.
  for (int i = 0; pszText && i < 4 && pszText[i]; ++i)
    uCode |= static_cast<uint32_t>(static_cast<unsigned char>(pszText[i])) << (8 * i);
  return uCode;
}

std::string& ScenePass::CodeText(uint32_t uCode, std::string& rOut) {
  rOut.clear();
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>((uCode >> (8 * i)) & 0xFFu);
    // A zero byte ends the text, so code 0 gives an empty string.
    if (!c) break;
    rOut.push_back(c);
  }
  return rOut;
}
