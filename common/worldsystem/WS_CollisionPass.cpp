/*
 * Renders one quad over a chosen rectangle of a target that holds one byte per pixel, from a land
 * map kept in memory and a damage texture supplied per draw, then copies the resulting bytes back.
 * BuildShape has to succeed first, since drawing and setting land data depend on the objects it
 * makes. Prove then empties the target and makes a trial draw. After that, SetLandState changes
 * the land texels, Draw renders a rectangle and Read fetches it. Draw and Read share ClipToTarget,
 * so both reduce a given rectangle to the same pixels.
 */
#include "common/worldsystem/WS_CollisionPass.h"

#include <algorithm>
#include <cstring>

#include "common/worldsystem/WS_RenderData.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xbase/QebExitList.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XRenderCanvas.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace WS_CollisionPassImpl {

// The full-screen quad: the pass's viewport is the part of the target it
// covers.
constexpr float kQuad[12] = {-1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f, 0.0f};
// The four corners in the order kQuad lists them, counter-clockwise from the bottom left, which
// make a single quad primitive.
constexpr uint16_t kQuadIndices[4] = {0, 1, 2, 3};

// Gives up one reference and nulls the caller's pointer, so dropping the same variable twice does
// nothing the second time.
template <class T>
void Drop(T*& rp) {
  if (rp != nullptr) rp->Release();
  rp = nullptr;
}

// Uses up the caller's reference: afterwards the item lives through its owner. A caller that wants
// to keep the pointer must take another reference beforehand, as BuildShape does for m_pShape.
void Append(XContainer* pOwner, uint32_t uField, XContainer* pItem) {
  XMFImpl::AppendInterface(pOwner, uField, static_cast<IXSerializable*>(pItem));
  pItem->Release();
}

// A nearest-sampled, clamped map of a new image (no pixels yet).
XTextureMap* NewMap(const char* pszName, int32_t iFormat, int32_t iWidth, int32_t iHeight) {
  auto* pMap = WS_NewContainer<XOglTextureMap>();
  auto* pImage = WS_NewContainer<XImage>();
  // Both objects are requested before the check, so one branch can release whichever of them was
  // made.
  if (pMap == nullptr || pImage == nullptr) {
    Drop(pMap);
    Drop(pImage);
    return nullptr;
  }
  pImage->m_Name = pszName;
  pImage->m_Format = iFormat;
  pImage->m_Width = static_cast<uint16_t>(iWidth);
  pImage->m_Height = static_cast<uint16_t>(iHeight);
  // Sampled texel for texel: never drawn at a reduced size.
  pImage->m_uApiFlags = static_cast<uint16_t>(pImage->m_uApiFlags | 1u);
  pMap->m_Texture = pImage;  // the map takes the reference
  pMap->m_AddressModeS = kAddressModeClamp;
  pMap->m_AddressModeT = kAddressModeClamp;
  pMap->m_MagFilter = kFilterModeNearest;
  pMap->m_MinFilter = kFilterModeNearest;
  return pMap;
}

// A sampler of the shader instance holding the map (referenced).
bool AddSampler(XContainer* pInstance, const char* pszName, XTextureMap* pMap) {
  // The sampler holds its own reference to the map, apart from the one in the pass's member.
  // Dropping the member therefore doesn't pull the map from under the shader instance.
  auto* pSampler = WS_NewContainer<XPsTextureReference>();
  if (pSampler == nullptr) return false;
  pSampler->m_PsParameterName = pszName;
  pMap->AddRef();
  pSampler->m_TextureMap = pMap;
  Append(pInstance, QEB_FIELD_OFFSET(XPsShaderInstance, m_Textures), pSampler);
  return true;
}

}  // namespace WS_CollisionPassImpl

// Intersects r with the target. The far edges are summed in 64 bits, because x + width may exceed
// the 32-bit range. With x = -10 and width = 30, on a target at least 20 wide, the edges become 0
// and 20, so r ends with x = 0 and width = 20. A rectangle that only touches an edge counts as
// empty: r is zeroed and the result is false.
bool WS_CollisionPass::ClipToTarget(Rect& r) {
  const int64_t x0 = std::max<int64_t>(r.x, 0);
  const int64_t y0 = std::max<int64_t>(r.bottom, 0);
  const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(r.x) + r.width, kTargetWidth);
  const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(r.bottom) + r.height, kTargetHeight);
  if (r.width <= 0 || r.height <= 0 || x1 <= x0 || y1 <= y0) {
    r = Rect{0, 0, 0, 0};
    return false;
  }
  r = Rect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
           static_cast<int32_t>(y1 - y0)};
  return true;
}

namespace {
QebGlobal<XString> g_LandStateTextureName("LandstateTexture");
}  // namespace

const XString& WS_CollisionPass::GetLandStateTextureName() { return g_LandStateTextureName.Get(); }

// The pointer is lent without an added reference, and is null until the land map exists and again
// after Release.
const XImage* WS_CollisionPass::GetLandStateImage() const {
  return m_pLandMap != nullptr ? m_pLandMap->m_Texture : nullptr;
}

// m_pShape is assigned last and so marks a finished build; once it is set, later calls return true
// without looking at pContainer. Each failure after the first allocation goes through Release,
// which nulls the members so that another call can start from nothing.
bool WS_CollisionPass::BuildShape(XContainer* pContainer) {
  using namespace WS_CollisionPassImpl;
  if (m_pShape != nullptr) return true;
  // The type matters because the shape is appended at the m_Children offset of XInteriorNode; in
  // another class that offset would be some other memory.
  if (pContainer == nullptr || !pContainer->GetClass()->IsKindOf(&XInteriorNode::c_class)) return false;
  m_pLandMap = NewMap(GetLandStateTextureName().c_str(), XImage::kImageFormat_A8, kLandWidth, kLandHeight);
  // The damage target is named by its texture (see Draw); the image is
  // the size of what the draw action makes for it when there is none.
  m_pDamageMap = NewMap("DRS_FullSurfaceColor", XImage::kImageFormat_A8R8G8B8, 1, 1);
  if (m_pLandMap == nullptr || m_pDamageMap == nullptr || !m_pLandMap->m_Texture->AllocateLevels(true)) {
    Release();
    return false;
  }
  // One byte per texel, all zero, so a draw made before the first SetLandState samples defined
  // values.
  std::memset(m_pLandMap->m_Texture->GetWritableData(), 0, static_cast<size_t>(kLandWidth) * kLandHeight);
  m_pLandMap->m_Texture->SetChanged();

  m_pShaderInstance = WS_RenderData::CreateShaderInstance("CollisionShader", kVertexProgram, kFragmentProgram,
                                                          nullptr);
  if (m_pShaderInstance == nullptr) {
    Release();
    return false;
  }
  WS_RenderData::SetShaderEngineValue(m_pShaderInstance, 1.0f);
  // Of no transparency class: the target's bytes are no colour to blend.
  static_cast<XPsShaderInstance*>(m_pShaderInstance)->m_Flags &= ~6u;
  // Every packed byte written as the program gives it: no culling, no depth,
  // no blending with what the target held.
  auto* pCull = WS_NewContainer<XCullFace>();
  auto* pDepth = WS_NewContainer<XDepthTest>();
  auto* pWrite = WS_NewContainer<XZBufferWriteEnable>();
  auto* pAlpha = WS_NewContainer<XAlphaTest>();
  auto* pBlend = WS_NewContainer<XBlendModeGL>();
  XContainer* apStates[] = {pCull, pDepth, pWrite, pAlpha, pBlend};
  // All five are checked before any is appended, so on failure the local references are the only
  // ones to give back.
  if (std::find(std::begin(apStates), std::end(apStates), nullptr) != std::end(apStates)) {
    for (XContainer* p : apStates) Drop(p);
    Release();
    return false;
  }
  pCull->m_CullMode = kCullModeOff;
  pDepth->m_CompareFunction = kCompareFunctionAlways;
  pDepth->m_Enable = 0;
  pWrite->m_Enable = 0;
  // The test is on but passes every fragment, so a pixel whose alpha is 0 still reaches the
  // target.
  pAlpha->m_Enable = 1;
  pAlpha->m_CompareFunction = kCompareFunctionAlways;
  pBlend->m_SourceFactor = kBlendFactorOne;
  // With factors one and zero the result is source * 1 + target * 0, the program's output
  // unchanged.
  pBlend->m_DestFactor = kBlendFactorZero;
  for (XContainer* p : apStates) Append(m_pShaderInstance, QEB_FIELD_OFFSET(XPsShaderInstance, m_ShaderAttributes), p);
  if (!AddSampler(m_pShaderInstance, "sLandStateTexture", m_pLandMap) ||
      !AddSampler(m_pShaderInstance, "sDRT", m_pDamageMap)) {
    Release();
    return false;
  }

  auto* pPositions = WS_NewContainer<XPsVertexDataSet>();
  auto* pIndices = WS_NewContainer<XIndexSet>();
  auto* pQuad = WS_NewContainer<XPsGeoSet>();
  if (pPositions == nullptr || pIndices == nullptr || pQuad == nullptr) {
    Drop(pPositions);
    Drop(pIndices);
    Drop(pQuad);
    Release();
    return false;
  }
  pPositions->m_PsParameterName = "INvertPosition";
  pPositions->m_Format = static_cast<int32_t>(XGL_FLOAT);
  // Three floats for each of four corners account for the 12 floats of kQuad, so these two values
  // must change along with the array.
  pPositions->m_Dimensions = 3;
  pPositions->m_ElementCount = 4;
  if (void* p = XMFImpl::Resize(&pPositions->m_Data, sizeof(kQuad), 1, XMFImpl::kDiscard))
    std::memcpy(p, kQuad, sizeof(kQuad));
  if (void* p = XMFImpl::Resize(&pIndices->m_Index, 4, sizeof(uint16_t), XMFImpl::kDiscard))
    std::memcpy(p, kQuadIndices, sizeof(kQuadIndices));
  pQuad->m_Type = kPsGeoType_Quads;
  pQuad->m_PrimitiveCount = 1;
  Append(pQuad, QEB_FIELD_OFFSET(XPsGeoSet, m_VertexData), pPositions);
  pQuad->m_IndexSet = pIndices;  // the set takes the reference
  m_pQuad = pQuad;

  m_pShape = WS_RenderData::CreateShape("XCollisionShape", m_pShaderInstance, m_pQuad);
  if (m_pShape == nullptr) {
    Release();
    return false;
  }
  // Append below releases one reference. This extra one belongs to m_pShape; without it, Release
  // would give back a reference the pass no longer owns.
  m_pShape->AddRef();
  Append(pContainer, QEB_FIELD_OFFSET(XInteriorNode, m_Children), m_pShape);
  return true;
}

// Also serves as BuildShape's failure path, so it has to cope with any of the members being null.
// It gives back only the pass's own references and doesn't take the shape out of the container's
// children.
void WS_CollisionPass::Release() {
  using namespace WS_CollisionPassImpl;
  Drop(m_pShape);
  Drop(m_pShaderInstance);
  Drop(m_pQuad);
  Drop(m_pLandMap);
  Drop(m_pDamageMap);
}

// pPixels must hold kLandWidth * kLandHeight bytes without row padding. They are copied, so the
// caller may reuse the buffer at once. Does nothing on null input or before the land map is built.
void WS_CollisionPass::SetLandState(const uint8_t* pPixels) {
  XImage* pImage = m_pLandMap != nullptr ? m_pLandMap->m_Texture : nullptr;
  uint8_t* pData = pImage != nullptr ? pImage->GetWritableData() : nullptr;
  if (pData == nullptr || pPixels == nullptr) return;
  std::memcpy(pData, pPixels, static_cast<size_t>(kLandWidth) * kLandHeight);
  // The draw action uploads a changed image when it next binds it.
  pImage->SetChanged();
}

// Looks the target up anew on each call and accepts it only at the exact size ClipToTarget assumes
// and at one byte per pixel, which Read's output relies on.
XRenderCanvas* WS_CollisionPass::FindCanvas() {
  XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRm != nullptr ? pRm->GetSceneScript() : nullptr;
  ScenePass* pPass = pScript != nullptr ? pScript->FindPass(kPassName) : nullptr;
  XOpenGLRenderManager::PassTarget target;
  // A pass can only have been found through the manager, so a non-null pPass also means pRm is
  // valid here.
  if (pPass == nullptr || !pRm->GetPassTarget(pPass, &target) || target.iWidth != kTargetWidth ||
      target.iHeight != kTargetHeight)
    return nullptr;
  auto* pCanvas = static_cast<XRenderCanvas*>(XContainerFromUnknown(pPass->GetRenderCanvas()));
  return XOglContext::CanvasPixelBytes(pCanvas) == 1 ? pCanvas : nullptr;
}

bool WS_CollisionPass::ProgramsLinked() const {
  const auto* pInstance = static_cast<const XPsShaderInstance*>(m_pShaderInstance);
  const XPsShaderPrototype* pPrototype = pInstance != nullptr ? pInstance->m_Prototype : nullptr;
  // Both stages compiled and attached: a program without them would link
  // and draw nothing of this pass's.
  return pPrototype != nullptr && pPrototype->m_ApiHandle != 0 && pPrototype->m_uRunLinkFailed == 0 &&
         pPrototype->m_aStageHandles[0] != 0 && pPrototype->m_aStageHandles[1] != 0;
}

bool WS_CollisionPass::Prove() {
  XRenderCanvas* pCanvas = FindCanvas();
  XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager();
  XOglContext* pContext = pRm != nullptr ? pRm->GetContext() : nullptr;
  if (m_pShape == nullptr || pCanvas == nullptr || pContext == nullptr) return false;
  // The target starts empty: no land until the pass draws it.
  XRenderCanvas* pPrevious = pContext->GetCurrentCanvas();
  // Keeps the earlier canvas alive while another one is bound, until it has been bound again.
  if (pPrevious != nullptr) pPrevious->AddRef();
  int32_t aViewport[4] = {0, 0, 0, 0}, aScissor[4] = {0, 0, 0, 0};
  pContext->GetViewport(&aViewport[0], &aViewport[1], &aViewport[2], &aViewport[3]);
  pContext->GetScissor(&aScissor[0], &aScissor[1], &aScissor[2], &aScissor[3]);
  const bool bBound = SUCCEEDED(pContext->SetRenderTarget(pCanvas));
  if (bBound) {
    const float aZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    pContext->SetViewport(0, 0, kTargetWidth, kTargetHeight);
    // An OpenGL clear is limited by the scissor box, not by the viewport, so a smaller box left
    // from earlier would leave old bytes around it.
    pContext->SetScissor(0, 0, kTargetWidth, kTargetHeight);
    pContext->SetClearColour(aZero);
    pContext->Clear(XOglContext::kClearColour);
  }
  // Runs whether or not the bind succeeded. Viewport and scissor come after the target, so nothing
  // the bind does to them remains.
  pContext->SetRenderTarget(pPrevious);
  pContext->SetViewport(aViewport[0], aViewport[1], aViewport[2], aViewport[3]);
  pContext->SetScissor(aScissor[0], aScissor[1], aScissor[2], aScissor[3]);
  if (pPrevious != nullptr) pPrevious->Release();
  // The zero rectangle gets past Draw's early return and renders with a 0 by 0 viewport. The pass
  // runs and its programs are checked, while the cleared target keeps its zeros.
  return bBound && Draw(0, Rect{0, 0, 0, 0});
}

bool WS_CollisionPass::Draw(uint32_t uDamageTexture, const Rect& rect) {
  XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRm != nullptr ? pRm->GetSceneScript() : nullptr;
  ScenePass* pPass = pScript != nullptr ? pScript->FindPass(kPassName) : nullptr;
  if (m_pShape == nullptr || pPass == nullptr) return false;
  Rect r = rect;
  // A rectangle that misses the target counts as success with nothing drawn: {-5, 0, 5, 10} clips
  // to nothing but has width 5, so it returns here. Only a rectangle given with zero width and
  // height goes on to render.
  if (!ClipToTarget(r) && (rect.width != 0 || rect.height != 0)) return true;
  // The sampler names the damage texture as it is: nothing is uploaded
  // into it. Without one it samples a texture of its own (made on first
  // use, empty).
  XImage* pDamage = m_pDamageMap->m_Texture;
  const uint32_t uOwn = pDamage->m_uTextureName;
  if (uDamageTexture != 0) pDamage->m_uTextureName = uDamageTexture;
  pDamage->ClearChanged();
  pPass->SetViewport(static_cast<float>(r.x), static_cast<float>(r.bottom), static_cast<float>(r.width),
                     static_cast<float>(r.height));
  const HRESULT hr = pRm->RenderPassNow(kPassName);
  // Between draws the pass's viewport is its whole target.
  pPass->SetViewport(0.0f, 0.0f, static_cast<float>(kTargetWidth), static_cast<float>(kTargetHeight));
  // Puts the image's own name back in both places, so neither refers to the caller's texture after
  // this call. When no texture was passed, a name the image gained during the pass stays for the
  // next draw.
  if (uDamageTexture != 0) {
    pDamage->m_uTextureName = uOwn;
    m_pDamageMap->m_ApiHandle = uOwn;
  }
  // Stricter than SUCCEEDED: a success code other than zero also counts as failure.
  return hr == 0 && ProgramsLinked();
}

// Requests the clipped rectangle, so for a rect with x = -10 the data begins at column 0 of the
// target. A caller whose rect may cross an edge should clip it the same way to know the size of
// the result. Unlike Draw, an empty result returns false, and pOut is left untouched.
bool WS_CollisionPass::Read(const Rect& rect, uint8_t* pOut) {
  Rect r = rect;
  XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager();
  XRenderCanvas* pCanvas = FindCanvas();
  if (pOut == nullptr || pRm == nullptr || pRm->GetContext() == nullptr || pCanvas == nullptr ||
      !ClipToTarget(r))
    return false;
  return SUCCEEDED(pRm->GetContext()->ReadCanvasPixels(pCanvas, r.x, r.bottom, r.width, r.height, pOut));
}
