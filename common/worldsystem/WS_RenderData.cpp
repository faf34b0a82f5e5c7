/*
 * Keeps the world's drawable scene: a root group with one group per layer name, a camera looking
 * along z at the plane z = 0, and caches by name of shader programs and textures.
 * AttachToRenderManager hangs the layer groups into the current scene script, and a node is in the
 * scene while it is a child of one of those groups. The root and the camera are made on first
 * request and can be made again after Release. Both caches also keep failures, as null or 0, so a
 * bad name is tried once. References are counted by hand, and the layer pointers are borrowed from
 * the root.
 */
#include "common/worldsystem/WS_RenderData.h"

#include <cmath>
#include <cstring>
#include <string>

#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "qeb/xbase/XResourceLog.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XImageFiles.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace WS_RenderDataImpl {

// Starts off, so CanDraw answers false until SetDrawingEnabled(true), even with a ready device.
bool g_bDrawingEnabled = false;

// 1,048,576 bytes. A larger file is not decoded and ends up as a missing texture.
constexpr uint32_t kMaxTextureFileBytes = 1u << 20;
// Distance of the eye from the plane z = 0. SetView both places the eye with it and divides by it,
// so the two uses must keep the same value.
constexpr float kViewDistance = 6000.0f;
// Measured from the eye: with the eye at z = 6000, what lies between z = 5990 and z = -34000 is
// inside the depth range.
constexpr float kNear = 10.0f;
constexpr float kFar = 40000.0f;

// The child list holds its own reference to the child, which is why GetSceneRoot can release each
// layer right after appending it.
void AppendChild(XGroup* pGroup, XContainer* pChild) {
  XMFImpl::AppendInterface(pGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(pChild));
}

// Compares pointers, not names, and gives the first match. A null layer ends the loop before its
// first pass, so it gives -1 like a node that is not there.
int32_t FindChild(const XInteriorNode* pLayer, const XContainer* pNode) {
  for (uint32_t i = 0; pLayer && i < XSListCount(pLayer->m_Children); ++i)
    if (XSListEntry(pLayer->m_Children, i) == pNode) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace WS_RenderDataImpl

WS_RenderData& WS_RenderData::Get() {
  static WS_RenderData s_Data;
  return s_Data;
}

// Drops references only and calls neither the render manager nor the device. After Release there
// is nothing left for it to do.
WS_RenderData::~WS_RenderData() {
  for (auto& entry : m_Programs)
    if (entry.second) entry.second->Release();
  m_Programs.clear();
  if (m_pRoot) m_pRoot->Release();
  m_pRoot = nullptr;
  if (m_pCamera) m_pCamera->Release();
  m_pCamera = nullptr;
  // The script may be gone with the render manager by now: only the
  // reference is dropped.
  if (m_pAttachedScript) static_cast<IXUnknown*>(m_pAttachedScript)->Release();
  m_pAttachedScript = nullptr;
}

void WS_RenderData::SetDrawingEnabled(bool bEnabled) { WS_RenderDataImpl::g_bDrawingEnabled = bEnabled; }
bool WS_RenderData::IsDrawingEnabled() { return WS_RenderDataImpl::g_bDrawingEnabled; }
// Both the switch and the device are needed. FindTexture asks for the device alone, so textures
// can load while drawing is switched off.
bool WS_RenderData::CanDraw() { return IsDrawingEnabled() && WS_ShaderProgram::IsDeviceReady(); }

XGroup* WS_RenderData::GetSceneRoot() {
  if (m_pRoot) return m_pRoot;
  using WS_RenderDataImpl::AppendChild;
  m_pRoot = WS_NewContainer<XGroup>();
  if (!m_pRoot) return nullptr;
  m_pRoot->m_Name = "WS_WorldScene";
  for (uint32_t i = 0; i < kLayerCount; ++i) {
    m_apLayers[i] = WS_NewContainer<XGroup>();
    m_apLayers[i]->m_Name = kLayerNames[i];
    AppendChild(m_pRoot, m_apLayers[i]);
    // The root's list now keeps the layer alive. The pointer in m_apLayers is borrowed and valid
    // only as long as the root, so whoever drops the root must clear the array too.
    m_apLayers[i]->Release();
  }
  return m_pRoot;
}

XCamera* WS_RenderData::GetCamera() {
  if (!m_pCamera) {
    m_pCamera = new XCamera;
    m_pCamera->AddRef();
    m_pCamera->SetUpVector(XVector3f{0.0f, 1.0f, 0.0f});
    // SetView asks GetCamera again from in here. That does not recurse, because m_pCamera is
    // already set. At 16:9 the first view has a half height of 2304 and a half width of 4096.
    SetWorldView(16.0f / 9.0f);
  }
  return m_pCamera;
}

// Builds the scene as a side effect when there is none yet. Names must match exactly, case
// included.
XGroup* WS_RenderData::FindLayer(const char* pszLayer) {
  if (!pszLayer || !GetSceneRoot()) return nullptr;
  for (uint32_t i = 0; i < kLayerCount; ++i)
    if (std::strcmp(kLayerNames[i], pszLayer) == 0) return m_apLayers[i];
  return nullptr;
}

// Needs m_apLayers still filled, since the groups are found in the script by pointer. A group that
// is no longer under its layer's root is skipped.
void WS_RenderData::DetachFromScript() {
  if (!m_pAttachedScript) return;
  for (uint32_t i = 0; i < kLayerCount; ++i) {
    SceneLayer* pLayer = m_pAttachedScript->FindLayer(kLayerNames[i]);
    auto* pRoot = pLayer ? pLayer->GetRootNode() : nullptr;
    const int32_t iAt = WS_RenderDataImpl::FindChild(pRoot, m_apLayers[i]);
    if (iAt >= 0)
      XMFImpl::RemoveInterfaces(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children), static_cast<uint32_t>(iAt), 1);
  }
  static_cast<IXUnknown*>(m_pAttachedScript)->Release();
  m_pAttachedScript = nullptr;
}

bool WS_RenderData::AttachToRenderManager() {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRenderManager ? pRenderManager->GetSceneScript() : nullptr;
  if (!pScript || !GetSceneRoot()) return false;
  // Makes repeated calls cheap. The reference held on the attached script keeps its address from
  // being reused, so comparing pointers is enough to notice a new script.
  if (pScript == m_pAttachedScript) return true;
  DetachFromScript();
  for (uint32_t i = 0; i < kLayerCount; ++i) {
    SceneLayer* pLayer = pScript->FindLayer(kLayerNames[i]);
    XInteriorNode* pRoot = pLayer ? pLayer->GetRootNode() : nullptr;
    // A missing layer does not stop the others from being attached, and the answer is still true.
    // One flag serves all layers, so only the first missing one is reported until Release resets
    // it.
    if (!pRoot) {
      if (!m_bMissingLayerReported)
        WS_Report(30, "WS_RenderData::AttachToRenderManager --> the scene script has no layer %s: it is not drawn",
                  kLayerNames[i]);
      m_bMissingLayerReported = true;
      continue;
    }
    if (WS_RenderDataImpl::FindChild(pRoot, m_apLayers[i]) < 0)
      XMFImpl::AppendInterface(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                               static_cast<IXSerializable*>(m_apLayers[i]));
    // Only a layer without a camera gets the world's; one that was set elsewhere stays.
    if (!pRenderManager->FindLayerCamera(kLayerNames[i]))
      pRenderManager->SetLayerCamera(kLayerNames[i], static_cast<IXUnknown*>(GetCamera()));
  }
  static_cast<IXUnknown*>(pScript)->AddRef();
  m_pAttachedScript = pScript;
  return true;
}

// Empties the layer groups but keeps them, so they stay attached to the script. Before the scene
// is built the pointers are null and are skipped.
void WS_RenderData::ClearLayers() {
  for (XGroup* pLayer : m_apLayers) {
    if (!pLayer) continue;
    const uint32_t uCount = XSListCount(pLayer->m_Children);
    if (uCount) XMFImpl::RemoveInterfaces(pLayer, QEB_FIELD_OFFSET(XInteriorNode, m_Children), 0, uCount);
  }
}

// May be repeated: adding a node that is present or removing one that is absent changes nothing.
// True means that the layer and the node were valid, not that the list changed.
bool WS_RenderData::SetInLayer(const char* pszLayer, XContainer* pNode, bool bPresent) {
  // Taking a node out of a scene that is gone (the world shutting down after
  // the render data was released) must not build the scene again.
  if (!bPresent && !m_pRoot) return pszLayer != nullptr && pNode != nullptr;
  XGroup* pLayer = FindLayer(pszLayer);
  if (!pLayer || !pNode) return false;
  const int32_t iAt = WS_RenderDataImpl::FindChild(pLayer, pNode);
  if (bPresent && iAt < 0) WS_RenderDataImpl::AppendChild(pLayer, pNode);
  if (!bPresent && iAt >= 0)
    XMFImpl::RemoveInterfaces(pLayer, QEB_FIELD_OFFSET(XInteriorNode, m_Children), static_cast<uint32_t>(iAt),
                              1);
  return true;
}

// An unknown layer gives a null group, for which FindChild answers -1, hence false.
bool WS_RenderData::IsInLayer(const char* pszLayer, const XContainer* pNode) {
  return WS_RenderDataImpl::FindChild(FindLayer(pszLayer), pNode) >= 0;
}

// The caller owns the returned instance. The matrix uniform is optional: a null name leaves the
// instance without one.
XContainer* WS_RenderData::CreateShaderInstance(const char* pszName, const char* pszVertex,
                                                const char* pszFragment, const char* pszMatrixUniform) {
  XPsShaderInstance* pInstance = QebNewProgramPairShader(pszVertex, pszFragment);
  if (!pInstance) return nullptr;
  pInstance->m_Name = pszName;
  // Clears the bit of value 4 and sets the one of value 2, leaving the rest: 5 becomes 3.
  // CreateShape brings the shader's two bits to the same state.
  pInstance->m_Flags = (pInstance->m_Flags & ~4u) | 2u;
  if (pszMatrixUniform) {
    auto* pMatrix = WS_NewContainer<XUniformWorldViewProjectionMatrix>();
    auto* pWrapper = WS_NewContainer<XUniformInstance>();
    pMatrix->m_Name = pszMatrixUniform;
    pWrapper->m_Contents = pMatrix;  // the wrapper takes the reference
    XMFImpl::AppendInterface(pInstance, QEB_FIELD_OFFSET(XPsShaderInstance, m_Uniforms),
                             static_cast<IXSerializable*>(pWrapper));
    // The uniform list holds the wrapper from here on, and the wrapper holds the matrix.
    pWrapper->Release();
  }
  return pInstance;
}

// The cast is unchecked: the container must be an XPsShaderInstance, such as CreateShaderInstance
// returns.
void WS_RenderData::SetShaderEngineValue(XContainer* pShaderInstance, float fValue) {
  if (pShaderInstance) static_cast<XPsShaderInstance*>(pShaderInstance)->m_Version = fValue;
}

// Compiles the instance's programs ahead of the first draw. It needs the render manager's context
// and stops at the first program that fails to compile.
bool WS_RenderData::CompileShaderInstance(XContainer* pShaderInstance) {
  XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager();
  XOglContext* pContext = pRm != nullptr ? pRm->GetContext() : nullptr;
  const auto* pInstance = static_cast<const XPsShaderInstance*>(pShaderInstance);
  XPsShaderPrototype* pPrototype = pInstance != nullptr ? pInstance->m_Prototype : nullptr;
  if (pContext == nullptr || pPrototype == nullptr) return false;
  uint32_t uCompiled = 0;
  for (uint32_t i = 0; i < XSListCount(pPrototype->m_Programs); ++i) {
    auto* pStage = static_cast<XPsProg*>(XSListEntry(pPrototype->m_Programs, i));
    const char* pszName = "";
    if (pStage != nullptr && pStage->GetClass()->IsKindOf(&XPsProgReference::c_class)) {
      // A reference is resolved by its first draw: here by its name.
      auto* pReference = static_cast<XPsProgReference*>(pStage);
      pszName = pReference->m_Name.c_str();
      pStage = pReference->m_Prog != nullptr ? pReference->m_Prog : FindProgram(pszName);
    }
    // A reference that resolves to nothing, or a program of another kind, is passed over without
    // an error; it shows only in the lower count at the end.
    if (pStage == nullptr) continue;
    const bool bFragment = pStage->GetClass()->IsKindOf(&XPsFragProg::c_class);
    if (!bFragment && !pStage->GetClass()->IsKindOf(&XPsVertProg::c_class)) continue;
    // Already compiled with a live handle: it counts without being compiled again, so a second
    // call costs little.
    if (pStage->m_Compiled != 0 && pStage->m_ApiHandle != 0) {
      ++uCompiled;
      continue;
    }
    if (FAILED(pContext->CompileShader(pStage, bFragment ? kPsProgType_Frag : kPsProgType_Vert, false))) {
      WS_Report(30, "WS_RenderData: the program %s does not compile: %s", pszName,
                pContext->GetLastCompileLog().c_str());
      return false;
    }
    ++uCompiled;
  }
  // A vertex and a fragment program make two. If one of the pair could not be resolved the count
  // is 1 and the answer false.
  return uCompiled >= 2;
}

// The shape takes its own references to the shader and the geometry, so the caller keeps and must
// still release its own. Either may be null.
XContainer* WS_RenderData::CreateShape(const char* pszName, XContainer* pShaderInstance,
                                       XContainer* pGeometry) {
  auto* pShape = WS_NewContainer<XPsShape>();
  if (!pShape) return nullptr;
  if (pShaderInstance) pShaderInstance->AddRef();
  pShape->m_pShader = pShaderInstance;
  if (pGeometry) pGeometry->AddRef();
  pShape->m_pGeometry = pGeometry;
  pShape->m_Name = pszName;
  // The world's shapes blend into what lies behind them: the transparent
  // class, which the scene script's transparent passes draw. The class is
  // the shader's: the cull gives a platform shape its shader's class.
  pShape->m_Flags = (pShape->m_Flags & ~6u) | 2u;
  if (pShaderInstance && pShaderInstance->GetClass()->IsKindOf(&XShader::c_class)) {
    auto* pShader = static_cast<XShader*>(pShaderInstance);
    // This changes the shader itself, so other shapes sharing it are affected as well.
    pShader->m_Flags = (pShader->m_Flags & ~6u) | 2u;
  }
  return pShape;
}

void WS_RenderData::SetView(float fCentreX, float fCentreY, float fHalfHeight, float fAspect) {
  using namespace WS_RenderDataImpl;
  // Written as !(x > 0) so that NaN is refused along with zero and negative values. The camera is
  // asked for last, so refused values do not create one.
  if (!(fHalfHeight > 0.0f) || !(fAspect > 0.0f) || !std::isfinite(fCentreX) || !std::isfinite(fCentreY) ||
      !GetCamera())
    return;
  // The camera's frustum holds the half extents one unit in front of the
  // eye: those that show fHalfHeight at z = 0.
  const float fTop = fHalfHeight / kViewDistance;
  // For a half height of 2304 at 16:9, fTop is 2304 / 6000 = 0.384 and fRight about 0.683; 6000
  // units away these widen back to 2304 and 4096.
  const float fRight = fTop * fAspect;
  m_pCamera->SetFrustum(-fRight, fRight, -fTop, fTop, kNear, kFar, false);
  m_pCamera->SetPosition(XVector3f{fCentreX, fCentreY, kViewDistance});
  // The target has the eye's x and y, so the view runs straight along z and the plane z = 0 is
  // seen without tilt.
  m_pCamera->SetLookAt(XVector3f{fCentreX, fCentreY, 0.0f});
}

// Fits the whole world whatever the shape of the window. At 16:9 the width decides: 4096 / 1.778 =
// 2304 is above 2048. At an aspect of 2.5 it would give 1638, so 2048 wins and the view is 5120 to
// each side.
void WS_RenderData::SetWorldView(float fAspect) {
  if (!(fAspect > 0.0f)) return;
  // The half height that shows the 8192 world units across, or the 4096 up.
  SetView(0.0f, 0.0f, std::fmax(2048.0f, 4096.0f / fAspect), fAspect);
}

// The returned program is borrowed: the cache holds the reference until Release, and a caller that
// keeps the pointer longer needs its own.
XPsProg* WS_RenderData::FindProgram(const char* pszName) {
  WS_RenderData& data = Get();
  if (!pszName) return nullptr;
  auto it = data.m_Programs.find(pszName);
  if (it != data.m_Programs.end()) return it->second;
  std::string strSource;
  XPsProg* pProgram = nullptr;
  if (WS_ShaderProgram::LoadSource(pszName, strSource)) {
    const std::string strName = pszName;
    // The ending alone decides the kind, case included: a name that does not end in .Vert is
    // compiled as a fragment program. The bare ending without a name before it does not count.
    const bool bVertex = strName.size() > 5 && strName.compare(strName.size() - 5, 5, ".Vert") == 0;
    // A text that passes the checks of its bytes (a file cut short inside a
    // function) may still not compile: the device tells, once per name.
    if (WS_ShaderProgram::CompilesOnDevice(bVertex, strSource, pszName))
      pProgram = QebNewGlslProgram(bVertex, strSource.c_str());
    if (pProgram) pProgram->SetSrcFileName(XString(pszName));
  }
  // A name that failed is not read again.
  data.m_Programs[pszName] = pProgram;
  return pProgram;
}

// Refusing separators, colons and dots keeps a name inside the textures folder and without an
// extension of its own. A refused name gives an empty path, which FindTexture treats as a missing
// texture.
std::string WS_RenderData::TexturePath(const char* pszName) {
  if (!pszName || !*pszName || std::strlen(pszName) > 64) return {};
  for (const char* p = pszName; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '/' || c == '\\' || c == ':' || c == '.' || c < 0x20 || c >= 0x7F) return {};
  }
  return WS_ShaderProgram::GetSourceRoot() + "System/Textures/" + pszName + ".png";
}

// Returns the device's texture name, or 0 for none. The cache owns it, so callers must not delete
// it.
uint32_t WS_RenderData::FindTexture(const char* pszName) {
  WS_RenderData& data = Get();
  if (!pszName) return 0;
  // The resource log notes every ask: a texture of one colour shows
  // nothing of its own.
  const auto note = [&data, pszName](uint32_t uFound) {
    if (!XResourceLog::IsOn()) return;
    XResourceLog::Note("world", "Texture", pszName,
                       uFound == 0                                   ? XResourceLog::State::kMissing
                       : data.m_OneColourTextures.count(pszName) != 0 ? XResourceLog::State::kPlaceholder
                                                                     : XResourceLog::State::kFound);
  };
  auto it = data.m_Textures.find(pszName);
  if (it != data.m_Textures.end()) {
    note(it->second);
    return it->second;
  }
  // Not cached, unlike a failed load: the same name is tried again once the device is ready.
  if (!WS_ShaderProgram::IsDeviceReady()) return 0;
  uint32_t uTexture = 0;
  const std::string strPath = TexturePath(pszName);
  std::string strBytes;
  bool bRead = false;
  if (!strPath.empty()) {
    // The program reader of the shader folder reads textures too (tests
    // read the source tree's files through it).
    bRead = WS_ShaderProgram::ReadFile(strPath.c_str(), strBytes);
  }
  XImage* pImage =
      bRead && strBytes.size() <= WS_RenderDataImpl::kMaxTextureFileBytes ? XImage::Create() : nullptr;
  if (pImage) {
    pImage->AddRef();
    if (SUCCEEDED(ReadPNGFromMemory(pImage, reinterpret_cast<const uint8_t*>(strBytes.data()),
                                    static_cast<uint32_t>(strBytes.size()))) &&
        pImage->m_Format == XImage::kImageFormat_A8R8G8B8 && pImage->GetData()) {
      XGLWindows* gl = XGLWindows::GetInstance();
      gl->GenTextures(1, &uTexture);
      gl->BindTexture(XGL_TEXTURE_2D, uTexture);
      gl->PixelStorei(XGL_UNPACK_ALIGNMENT, 1);
      gl->TexImage2D(XGL_TEXTURE_2D, 0, static_cast<int32_t>(XGL_RGBA8), pImage->m_Width, pImage->m_Height, 0,
                     XGL_RGBA, XGL_UNSIGNED_BYTE, pImage->GetData());
      // Only level 0 is uploaded. The default minifying filter expects mipmap levels, and without
      // this line the texture would be incomplete.
      gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MIN_FILTER, static_cast<int32_t>(XGL_LINEAR));
      gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MAG_FILTER, static_cast<int32_t>(XGL_LINEAR));
      gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_WRAP_S, static_cast<int32_t>(XGL_REPEAT));
      gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_WRAP_T, static_cast<int32_t>(XGL_REPEAT));
      gl->BindTexture(XGL_TEXTURE_2D, 0);
      if (uTexture != 0)
        data.m_TextureSizes[pszName] = {static_cast<float>(pImage->m_Width),
                                        static_cast<float>(pImage->m_Height)};
      if (uTexture != 0 && XGraphicalResourceManager::IsOneColour(pImage)) data.m_OneColourTextures.insert(pszName);
    }
    pImage->Release();
  }
  // Reached once per name, since the 0 is cached just below and later calls return early.
  if (uTexture == 0)
    WS_Report(30, "WS_RenderData::FindTexture --> no texture %s (%s)", pszName, strPath.c_str());
  data.m_Textures[pszName] = uTexture;
  note(uTexture);
  return uTexture;
}

// Does not load anything: the size is known only after FindTexture has loaded that name. On false
// the two outputs are left as they were.
bool WS_RenderData::GetTextureSize(const char* pszName, float& rWidth, float& rHeight) {
  WS_RenderData& data = Get();
  auto it = pszName ? data.m_TextureSizes.find(pszName) : data.m_TextureSizes.end();
  if (it == data.m_TextureSizes.end()) return false;
  rWidth = it->second.first;
  rHeight = it->second.second;
  return true;
}

// pPixels must hold uSide x uSide pixels of 4 bytes, so a side of 64 needs 16,384 bytes. The
// texture is not cached: Release does not delete it, and the caller must hand it to DeleteTexture.
uint32_t WS_RenderData::CreateCellTexture(const uint8_t* pPixels, uint32_t uSide) {
  if (!pPixels || uSide == 0 || !CanDraw()) return 0;
  XGLWindows* gl = XGLWindows::GetInstance();
  uint32_t uTexture = 0;
  gl->GenTextures(1, &uTexture);
  if (uTexture == 0) return 0;
  gl->BindTexture(XGL_TEXTURE_2D, uTexture);
  gl->PixelStorei(XGL_UNPACK_ALIGNMENT, 1);
  gl->TexImage2D(XGL_TEXTURE_2D, 0, static_cast<int32_t>(XGL_RGBA8), static_cast<int32_t>(uSide),
                 static_cast<int32_t>(uSide), 0, XGL_RGBA, XGL_UNSIGNED_BYTE, pPixels);
  // Nearest filtering keeps each cell a sharp square instead of blending it with its neighbours,
  // and clamping keeps the opposite edge from showing at the border.
  gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MIN_FILTER, static_cast<int32_t>(XGL_NEAREST));
  gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MAG_FILTER, static_cast<int32_t>(XGL_NEAREST));
  gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_WRAP_S, static_cast<int32_t>(XGL_CLAMP_TO_EDGE));
  gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_WRAP_T, static_cast<int32_t>(XGL_CLAMP_TO_EDGE));
  gl->BindTexture(XGL_TEXTURE_2D, 0);
  return uTexture;
}

void WS_RenderData::DeleteTexture(uint32_t uTexture) {
  if (uTexture == 0 || !WS_ShaderProgram::IsDeviceReady()) return;
  WS_ShaderProgram::ReleaseTexture(uTexture);
}

void WS_RenderData::ForgetDeviceObjects() {
  // Their context is gone: the names are dropped, not deleted.
  m_Textures.clear();
  // The next FindTexture for a name reads its file and uploads it again.
  m_TextureSizes.clear();
}

// The order matters: detaching looks the layer groups up by pointer, so it must come before the
// root is released and the array cleared.
void WS_RenderData::Release() {
  for (auto& entry : m_Programs)
    if (entry.second) entry.second->Release();
  m_Programs.clear();
  // Names that failed are cached as 0, which DeleteTexture ignores.
  for (auto& entry : m_Textures) DeleteTexture(entry.second);
  m_Textures.clear();
  m_TextureSizes.clear();
  DetachFromScript();
  if (m_pRoot) {
    // Takes the nodes out even if something else still holds the root or a layer.
    ClearLayers();
    m_pRoot->Release();
  }
  m_pRoot = nullptr;
  // The root owned the groups, so these pointers must not outlive it. Null also lets ClearLayers
  // skip them until the scene is built again.
  for (XGroup*& pLayer : m_apLayers) pLayer = nullptr;
  if (m_pCamera) {
    // The layers that show the world through it let it go.
    if (XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager())
      for (const char* pszLayer : kLayerNames)
        if (pRenderManager->FindLayerCamera(pszLayer) == static_cast<IXUnknown*>(m_pCamera))
          pRenderManager->SetLayerCamera(pszLayer, static_cast<IXUnknown*>(nullptr));
    m_pCamera->Release();
  }
  m_pCamera = nullptr;
  // Lets a later attach report a missing layer afresh.
  m_bMissingLayerReported = false;
}
