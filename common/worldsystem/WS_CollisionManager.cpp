#include "common/worldsystem/WS_CollisionManager.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

#include "common/worldsystem/WS_BakedLayer.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_BakingStates.h"
#include "common/worldsystem/WS_CollisionPass.h"
#include "common/worldsystem/WS_DamageRaster.h"
#include "common/worldsystem/WS_LandHash.h"
#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XTranscendental.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XDamageShape.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace WS_CollisionManagerImpl {

constexpr int32_t kColumns = 8192;
constexpr int32_t kRows = 4096;

static_assert(std::endian::native == std::endian::little,
              "the packed land state is read as little-endian words");

inline uint32_t LoadWord(const uint8_t* pBytes, uint32_t uWord) {
  uint32_t uValue = 0;
  std::memcpy(&uValue, pBytes + static_cast<size_t>(uWord) * 4, 4);
  return uValue;
}

}  // namespace WS_CollisionManagerImpl

WS_CollisionManager::WS_CollisionManager()
    : m_pLandstateTextureRawData(QebAllocateZeroed<uint8_t>(kLandStateBytes)),
      m_ReadBackBuffer(QebAllocateZeroed<uint8_t>(kLandStateBytes)) {
  ReleasePass();
}

WS_CollisionManager::~WS_CollisionManager() {
  DetachInstance();
  m_pPass.reset();
  WS_ShaderProgram::ReleaseCamera(m_pCamera);
}

namespace WS_CollisionManagerImpl {

SceneScript* DrawingScript() { return WS_ShaderProgram::FindDrawingScript(); }

// The manager whose "Collision" instance is being made.
WS_CollisionManager* s_pCreating = nullptr;

}  // namespace WS_CollisionManagerImpl

void WS_CollisionManager::SetUpFailed(const char* pszWhat) {
  if (!m_bSetUpFailed)
    WS_Report(50,
              "WS_CollisionManager --> the collision pass cannot be set up (%s): the land state is not ready",
              pszWhat);
  m_bSetUpFailed = 1;
  m_bPassProved = 0;
}

bool WS_CollisionManager::SetupCamera() {
  XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager();
  if (pRm != nullptr && pRm->GetSceneScript() != nullptr) {
    float fWidth = 0.0f, fHeight = 0.0f;
    if (!WS_ShaderProgram::FindScriptPass(WS_CollisionPass::kPassName, WS_CollisionPass::kLayerName, &fWidth,
                                          &fHeight))
      return false;
    QEB_ASSERT(fWidth == LANDSTATE_TEXTURE_WIDTH && "width == LANDSTATE_TEXTURE_WIDTH");
    QEB_ASSERT(fHeight == LANDSTATE_TEXTURE_HEIGHT && "height == LANDSTATE_TEXTURE_HEIGHT");
    if (fWidth != LANDSTATE_TEXTURE_WIDTH || fHeight != LANDSTATE_TEXTURE_HEIGHT) return false;
  }
  if (m_pCamera == nullptr)
    m_pCamera = WS_ShaderProgram::CreatePassCamera(static_cast<float>(LANDSTATE_TEXTURE_WIDTH),
                                                   static_cast<float>(LANDSTATE_TEXTURE_HEIGHT));
  if (m_pCamera == nullptr) return false;
  if (pRm != nullptr && pRm->GetSceneScript() != nullptr)
    pRm->SetLayerCamera(WS_CollisionPass::kLayerName, m_pCamera);
  return true;
}

bool WS_CollisionManager::CreateGeometry(XContainer* pContainer) {
  if (!m_pPass) m_pPass = std::make_unique<WS_CollisionPass>();
  if (m_pPass->GetShape() != nullptr) return true;
  if (!m_pPass->BuildShape(pContainer)) return false;
  m_bLandTextureStale = 1;
  return true;
}

bool WS_CollisionManager::BuildInstanceGeometry(XContainer* pInstanceRoot) {
  WS_CollisionManager* pManager = WS_CollisionManagerImpl::s_pCreating;
  if (pManager == nullptr)
    if (WS_System* pWorld = WS_System::PeekInstance()) pManager = &pWorld->GetCollisionManager();
  return pInstanceRoot != nullptr && pManager != nullptr && pManager->CreateGeometry(pInstanceRoot);
}

bool WS_CollisionManager::AttachInstance() {
  SceneScript* pScript = WS_CollisionManagerImpl::DrawingScript();
  SceneLayer* pLayer = pScript != nullptr ? pScript->FindLayer(WS_CollisionPass::kLayerName) : nullptr;
  if (pLayer == nullptr || pLayer->GetGroup() == nullptr) return false;
  XGroup* pRoot = nullptr;
  XGraphicalResourceManager* pResources = QebGetGraphicalResourceManager();
  if (pResources != nullptr && pResources->IsInitialised()) {
    // Making the instance runs its geometry callback, which builds the shape
    // below the instance's root group.
    XResourceInstance* pMade = nullptr;
    WS_CollisionManager* pPrevious = WS_CollisionManagerImpl::s_pCreating;
    WS_CollisionManagerImpl::s_pCreating = this;
    const HRESULT result = pResources->CreateInstance("Collision", pMade, nullptr, true);
    WS_CollisionManagerImpl::s_pCreating = pPrevious;
    QEB_ASSERT(SUCCEEDED(result) && "XSUCCEEDED(result)");
    if (FAILED(result) || pMade == nullptr || pMade->GetResourceType() != kRDT_Custom) {
      if (pMade != nullptr) pMade->Release();
      return false;
    }
    m_pCollisionInstance = static_cast<XCustomInstance*>(pMade);
    pRoot = m_pCollisionInstance->GetRootNode();
  } else {
    m_pOwnGroup = WS_NewContainer<XGroup>();
    if (m_pOwnGroup == nullptr) return false;
    m_pOwnGroup->m_Name = "Collision";
    CreateGeometry(m_pOwnGroup);
    pRoot = m_pOwnGroup;
  }
  if (pRoot == nullptr || !m_pPass || m_pPass->GetShape() == nullptr) return false;
  m_pLayerGroup = pLayer->GetGroup();
  m_pLayerGroup->AddRef();
  static_cast<IXUnknown*>(pScript)->AddRef();
  m_pPassScript = pScript;
  XMFImpl::AppendInterface(m_pLayerGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(pRoot));
  return true;
}

void WS_CollisionManager::DetachInstance() {
  XContainer* pRoot = m_pCollisionInstance != nullptr ? static_cast<XContainer*>(m_pCollisionInstance->GetRootNode())
                                                      : static_cast<XContainer*>(m_pOwnGroup);
  const auto remove = [pRoot](XGroup* pGroup) {
    for (uint32_t i = pGroup != nullptr ? XSListCount(pGroup->m_Children) : 0; i-- > 0;)
      if (XSListEntry(pGroup->m_Children, i) == pRoot)
        XMFImpl::RemoveInterfaces(pGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children), i, 1);
  };
  if (m_pLayerGroup != nullptr) {
    remove(m_pLayerGroup);
    m_pLayerGroup->Release();
    m_pLayerGroup = nullptr;
  }
  // A script loaded since took over what the old layer held (the graphical
  // resource manager carries a layer's children into the new script's layer
  // of the same name): the root leaves that layer too.
  XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager();
  SceneScript* pCurrent = pRm != nullptr ? pRm->GetSceneScript() : nullptr;
  if (pRoot != nullptr && pCurrent != nullptr && pCurrent != m_pPassScript)
    if (SceneLayer* pLayer = pCurrent->FindLayer(WS_CollisionPass::kLayerName)) remove(pLayer->GetGroup());
  if (m_pPassScript != nullptr) static_cast<IXUnknown*>(m_pPassScript)->Release();
  m_pPassScript = nullptr;
  if (m_pCollisionInstance != nullptr) m_pCollisionInstance->Release();
  m_pCollisionInstance = nullptr;
  if (m_pOwnGroup != nullptr) m_pOwnGroup->Release();
  m_pOwnGroup = nullptr;
  if (m_pPass) m_pPass->Release();
  m_bPassProved = 0;
}

bool WS_CollisionManager::SetUpPass() {
  SceneScript* pScript = WS_CollisionManagerImpl::DrawingScript();
  if (pScript != nullptr && m_pPassScript != nullptr && pScript != m_pPassScript) {
    // The display was made again on the same context and loaded the script
    // anew: its pass has its own canvas and an empty layer, and the old
    // script's camera. The pass is made and proved again on it, the land
    // texture uploaded again.
    DetachInstance();
    WS_Report(20,
              "WS_CollisionManager: the scene script was replaced: the collision pass is set up on the new one");
  }
  if (m_bPassProved) return true;
  if (m_bSetUpFailed || pScript == nullptr) return false;
  if (!SetupCamera()) {
    SetUpFailed("the scene script has no collision pass of the land state's size");
    return false;
  }
  if (m_pLayerGroup == nullptr && !AttachInstance()) {
    DetachInstance();
    SetUpFailed("the \"Collision\" instance cannot be made");
    return false;
  }
  if (!m_pPass->Prove()) {
    DetachInstance();
    SetUpFailed("its canvas, target or programs");
    return false;
  }
  m_bPassProved = 1;
  m_bLandTextureStale = 1;
  static std::atomic_flag s_bTold = ATOMIC_FLAG_INIT;
  if (!s_bTold.test_and_set())
    WS_Report(20,
              "WS_CollisionManager: the collision pass is drawn from the scene script's \"CollisionPass\" into "
              "its canvas \"DRC_LandState\"");
  return true;
}

void WS_CollisionManager::TakeBakedLand() {
  if (!m_bBakedLandStale && m_pBakedLand) return;
  if (!m_pBakedLand) {
    m_pBakedLand.reset(new uint8_t[kLandStateBytes]);
    m_pBakedHard.reset(new uint8_t[kLandStateBytes]);
  }
  std::memcpy(m_pBakedLand.get(), m_pLandstateTextureRawData.get(), kLandStateBytes);
  const uint8_t* pCells = m_pBaker ? m_pBaker->GetStates().GetData() : nullptr;
  uint8_t* pHard = m_pBakedHard.get();
  for (size_t i = 0; i < kLandStateBytes; ++i) {
    uint32_t uByte = 0;
    if (pCells != nullptr)
      for (uint32_t b = 0; b < 8; ++b) uByte |= ((pCells[i * 8 + b] & 0x40u) != 0 ? 1u : 0u) << b;
    pHard[i] = static_cast<uint8_t>(uByte);
  }
  m_bBakedLandStale = 0;
  // The GPU pass takes the same land.
  m_bLandTextureStale = 1;
}

void WS_CollisionManager::BuildLandStatePixels(uint8_t* pPixels) {
  TakeBakedLand();
  const uint8_t* pLand = m_pBakedLand.get();
  const uint8_t* pHard = m_pBakedHard.get();
  const size_t uPixels = static_cast<size_t>(kLandStateBytes) * 8;
  for (size_t i = 0; i < uPixels; ++i) {
    const uint32_t uBit = 1u << (i & 7);
    pPixels[i] = static_cast<uint8_t>(((pLand[i >> 3] & uBit) != 0 ? 0x80u : 0u) |
                                      ((pHard[i >> 3] & uBit) != 0 ? 0x40u : 0u));
  }
}

void WS_CollisionManager::Widen(uint8_t& bDrawn, DrawnRect& rDrawn, const DrawnRect& rect) {
  if (bDrawn) {
    const int32_t x0 = std::min(rect.x, rDrawn.x), y0 = std::min(rect.bottom, rDrawn.bottom);
    const int32_t x1 = std::max(rect.x + rect.width, rDrawn.x + rDrawn.width);
    const int32_t y1 = std::max(rect.bottom + rect.height, rDrawn.bottom + rDrawn.height);
    rDrawn = DrawnRect{x0, y0, x1 - x0, y1 - y0};
  } else {
    rDrawn = rect;
  }
  bDrawn = 1;
}

void WS_CollisionManager::ConvertOnCpu(const WS_DamageRaster* pDamage) {
  const ExtractionViewport& v = m_CurrentExtractionViewport;
  WS_CollisionPass::Rect rect{v.x, v.y - v.w > 0 ? v.y - v.w : 0, v.z, v.w};
  if (!WS_CollisionPass::ClipToTarget(rect)) return;
  TakeBakedLand();
  if (!m_pCpuTarget) {
    m_pCpuTarget = QebAllocateZeroed<uint8_t>(kLandStateBytes);
  }
  // Solid: indestructible, or baked land that no damage carved, or land a
  // girder added.
  const uint8_t* pCarved = pDamage ? pDamage->GetCarved() : nullptr;
  const uint8_t* pAdded = pDamage ? pDamage->GetAdded() : nullptr;
  for (int32_t r = rect.bottom; r < rect.bottom + rect.height; ++r) {
    const size_t uRow = static_cast<size_t>(r) * LANDSTATE_TEXTURE_WIDTH;
    for (size_t i = uRow + static_cast<size_t>(rect.x); i < uRow + static_cast<size_t>(rect.x + rect.width);
         ++i) {
      const uint32_t uCarved = pCarved ? pCarved[i] : 0u, uAdded = pAdded ? pAdded[i] : 0u;
      m_pCpuTarget[i] = static_cast<uint8_t>(m_pBakedHard[i] | (m_pBakedLand[i] & ~uCarved) | uAdded);
    }
  }
  Widen(m_bCpuDrawn, m_CpuRect, DrawnRect{rect.x, rect.bottom, rect.width, rect.height});
}

void WS_CollisionManager::PrepareRender() {
  if (m_bInitialised && !m_bSetUpFailed) SetUpPass();
}

void WS_CollisionManager::RequireSceneScript() {
  XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager();
  if (m_bInitialised && pRm != nullptr && pRm->GetContext() != nullptr && pRm->GetSceneScript() == nullptr)
    SetUpFailed("the render manager has no scene script");
}

void WS_CollisionManager::RenderPass(uint32_t uDamageTexture) {
  if (!SetUpPass()) {
    if (!m_bDrawFailureTold && !m_bSetUpFailed && WS_CollisionManagerImpl::DrawingScript() == nullptr)
      WS_Report(30, "WS_CollisionManager::RenderPass --> no render manager with a scene script and a current "
                    "context: the land state takes the CPU pass");
    m_bDrawFailureTold = 1;
    return;
  }
  if (m_bLandTextureStale || m_bBakedLandStale) {
    std::unique_ptr<uint8_t[]> pPixels(new uint8_t[static_cast<size_t>(kLandStateBytes) * 8]);
    BuildLandStatePixels(pPixels.get());
    m_pPass->SetLandState(pPixels.get());
    m_bLandTextureStale = 0;
  }
  const ExtractionViewport& v = m_CurrentExtractionViewport;
  WS_CollisionPass::Rect rect{v.x, v.y - v.w > 0 ? v.y - v.w : 0, v.z, v.w};
  if (!WS_CollisionPass::ClipToTarget(rect)) return;
  if (!m_pPass->Draw(uDamageTexture, rect)) {
    // What the target holds is no longer known: the CPU pass stands until
    // the pass is proved again.
    if (!m_bDrawFailureTold)
      WS_Report(30, "WS_CollisionManager::RenderPass --> the collision pass was not drawn: the land state takes the "
                    "CPU pass");
    m_bDrawFailureTold = 1;
    m_bGpuRead = 0;
    m_bPassProved = 0;
    return;
  }
  // Read at once; a second draw before the land takes it widens what is
  // read (the target keeps the first).
  Widen(m_bGpuRead, m_GpuRect, DrawnRect{rect.x, rect.bottom, rect.width, rect.height});
  const WS_CollisionPass::Rect read{m_GpuRect.x, m_GpuRect.bottom, m_GpuRect.width, m_GpuRect.height};
  m_bReadBackWritten = 1;
  if (!m_pPass->Read(read, m_ReadBackBuffer.get())) {
    if (!m_bDrawFailureTold)
      WS_Report(30, "WS_CollisionManager::RenderPass --> the collision target could not be read: the land state "
                    "takes the CPU pass");
    m_bDrawFailureTold = 1;
    m_bGpuRead = 0;
  }
}

void WS_CollisionManager::OnRenderContextLost() {
  // The pass's textures, programs and target went with the context: the
  // next render step sets the pass up again on the new one (its land
  // uploaded again) and proves it before it is trusted.
  DetachInstance();
  m_bSetUpFailed = 0;
  m_bGpuRead = 0;
  m_bLandTextureStale = 1;
}

bool WS_CollisionManager::Initialise() {
  if (m_bInitialised) Release();
  // The pass itself is set up by the next render step, on the main thread
  // with the context current.
  if (!SetupCamera()) WS_Report(30, "WS_CollisionManager::Initialise --> Problem setting up the camera");
  m_bInitialised = 1;
  m_bExtractionRequested = 1;
  return true;
}

void WS_CollisionManager::Release() {
  ReleasePass();
  ClearLandStateBuffers();
}

void WS_CollisionManager::ClearLandStateBuffers() {
  // A land whose blocks are all known clear holds no solid pixel, and a
  // read-back buffer nothing was read into is as it was made: neither is
  // written again (4 MiB each, most of it never touched in a run or test
  // that loads no world).
  const bool bLandClear =
      m_bSolidBlocksKnown && std::all_of(m_SolidBlocks.begin(), m_SolidBlocks.end(), [](uint64_t u) { return u == 0; });
  if (!bLandClear) std::memset(m_pLandstateTextureRawData.get(), 0, kLandStateBytes);
  m_SolidBlocks.fill(0);
  m_bSolidBlocksKnown = 1;
  if (m_bReadBackWritten) std::memset(m_ReadBackBuffer.get(), 0, kLandStateBytes);
  m_bReadBackWritten = 0;
}

void WS_CollisionManager::ReleasePass() {
  DetachInstance();
  m_pPass.reset();
  WS_ShaderProgram::ReleaseCamera(m_pCamera);
  m_bLandTextureStale = 1;
  m_bBakedLandStale = 1;
  m_bCpuDrawn = 0;
  m_bGpuRead = 0;
  m_uLastSource = kReadBackNone;
  m_bSetUpFailed = 0;
  m_bDrawFailureTold = 0;
  m_bInitialised = 0;
  m_bExtractionRequested = 0;
  m_uSolidPixelCount = 0;
}

void WS_CollisionManager::ResetLandState() {
  ClearLandStateBuffers();
  // The land state that made the world ready is gone with it; the pass
  // takes the next world's land when it is next drawn.
  m_uSolidPixelCount = 0;
  m_bLandTextureStale = 1;
  m_bBakedLandStale = 1;
  m_bCpuDrawn = 0;
  m_bGpuRead = 0;
  m_bSetUpFailed = 0;
}

void WS_CollisionManager::BuildFromStates(const WS_BakingStates& states) {
  // Eight cells make a byte, the first in its lowest bit: a cell is land
  // where either of its top two bits is set, and its top bit alone counts
  // it solid. The cells are read eight at a time, as one little-endian
  // word: cell k is byte k of the word.
  static_assert(std::endian::native == std::endian::little);
  constexpr uint64_t kTopBits = 0x8080808080808080ull;
  // Gathers bit 8k of a word into bit 56 + k.
  constexpr uint64_t kGather = 0x0102040810204080ull;
  const uint8_t* pCells = states.GetData();
  uint8_t* pOut = m_pLandstateTextureRawData.get();
  uint32_t uLand = 0;
  const size_t uBytes = kLandStateBytes;
  for (size_t i = 0; i < uBytes; ++i) {
    uint64_t uCells = 0;
    std::memcpy(&uCells, pCells + i * 8, sizeof uCells);
    const uint64_t uLandBits = (uCells | (uCells << 1)) & kTopBits;
    pOut[i] = static_cast<uint8_t>(((uLandBits >> 7) * kGather) >> 56);
    uLand += static_cast<uint32_t>(std::popcount(uCells & kTopBits));
  }
  m_uSolidPixelCount += uLand;
  RecountSolidBlocks();
  m_bLandTextureStale = 1;
  m_bBakedLandStale = 1;
}

void WS_CollisionManager::RecountSolidBlocks() {
  m_bSolidBlocksKnown = 0;
  RecountBlocks(0, LANDSTATE_TEXTURE_HEIGHT, 0, LANDSTATE_TEXTURE_WIDTH);
}

void WS_CollisionManager::RecountBlocks(uint32_t uFirstRow, uint32_t uEndRow, uint32_t uFirstByte,
                                        uint32_t uEndByte) {
  using WS_CollisionManagerImpl::LoadWord;
  if (!m_bSolidBlocksKnown) {
    uFirstRow = 0;
    uEndRow = LANDSTATE_TEXTURE_HEIGHT;
    uFirstByte = 0;
    uEndByte = LANDSTATE_TEXTURE_WIDTH;
  }
  uEndRow = std::min(uEndRow, LANDSTATE_TEXTURE_HEIGHT);
  uEndByte = std::min(uEndByte, LANDSTATE_TEXTURE_WIDTH);
  if (uFirstRow >= uEndRow || uFirstByte >= uEndByte) {
    m_bSolidBlocksKnown = 1;
    return;
  }
  // Whole blocks: a block any of whose bytes was written is counted afresh.
  const uint32_t uFirstBand = uFirstRow / kSolidBlockRows, uEndBand = (uEndRow - 1) / kSolidBlockRows + 1;
  const uint32_t uFirstWord = uFirstByte / 4, uEndWord = (uEndByte - 1) / 4 + 1;
  const uint8_t* pBytes = m_pLandstateTextureRawData.get();
  for (uint32_t uBand = uFirstBand; uBand < uEndBand; ++uBand)
    for (uint32_t w = uFirstWord; w < uEndWord; ++w) {
      uint32_t uAny = 0;
      for (uint32_t r = uBand * kSolidBlockRows; r < (uBand + 1) * kSolidBlockRows; ++r)
        uAny |= LoadWord(pBytes, r * kRowWords + w);
      const uint32_t uBit = uBand * kRowWords + w;
      const uint64_t uMask = uint64_t{1} << (uBit & 63u);
      if (uAny != 0)
        m_SolidBlocks[uBit >> 6] |= uMask;
      else
        m_SolidBlocks[uBit >> 6] &= ~uMask;
    }
  m_bSolidBlocksKnown = 1;
}

void WS_CollisionManager::SetExtractionViewport(float fX, float fTop, float fWidth, float fHeight) {
  ExtractionViewport& v = m_CurrentExtractionViewport;
  // Values are held inside what a 32-bit integer takes before they are
  // truncated (a value off the number line counts as 0); the clamps below
  // then cut them to the target.
  const auto whole = [](float f) {
    if (!std::isfinite(f)) return 0;
    return static_cast<int32_t>(std::fmax(-1.0e9f, std::fmin(1.0e9f, f)));
  };
  // Every byte column and row the rectangle touches is taken, wherever its
  // edges fall inside a byte or a row: a width counted from the first
  // byte's start alone left out the last byte of a rectangle that starts
  // past a byte's edge, and with it damage drawn there.
  const auto finite = [](float f) { return std::isfinite(f) ? f : 0.0f; };
  fX = finite(fX);
  fTop = finite(fTop);
  fWidth = finite(fWidth);
  fHeight = finite(fHeight);
  const auto below = [&](float f) { return whole(std::floor(f)); };
  const auto above = [&](float f) { return whole(std::ceil(f)); };
  int32_t x = below(fX / 8.0f);
  int32_t z = below((fX + fWidth) / 8.0f) - x + 1;
  int32_t y = above(fTop);
  int32_t w = y - below(fTop - fHeight);
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  QEB_ASSERT(z > 0 && "m_CurrentExtractionViewport.z > 0");
  QEB_ASSERT(w > 0 && "m_CurrentExtractionViewport.w > 0");
  if (x > 1023) x = 1023;
  if (y > 4096) y = 4096;
  if (z > 1024) z = 1024;
  if (w > 4096) w = 4096;
  if (x + z > 1023) z = 1024 - x;
  v.x = static_cast<int16_t>(x);
  v.y = static_cast<int16_t>(y);
  v.z = static_cast<int16_t>(z);
  v.w = static_cast<int16_t>(w);
}

void WS_CollisionManager::ReadBackLandState() {
  if (!m_bExtractionRequested) return;
  m_bExtractionRequested = 0;
  // Without a drawn pass there is nothing of this world's land to take.
  if (!m_bCpuDrawn) return;
  m_bCpuDrawn = 0;
  const bool bGpu = m_bGpuRead && m_GpuRect == m_CpuRect && HasCollisionPass();
  m_bGpuRead = 0;
  const DrawnRect& rect = m_CpuRect;
  const size_t uWidth = static_cast<size_t>(rect.width);
  uint64_t uDifferent = 0;
  if (bGpu)
    for (int32_t i = 0; i < rect.height; ++i) {
      const uint8_t* pGpu = m_ReadBackBuffer.get() + static_cast<size_t>(i) * uWidth;
      const uint8_t* pCpu = m_pCpuTarget.get() + static_cast<size_t>(rect.x) +
                            static_cast<size_t>(rect.bottom + i) * LANDSTATE_TEXTURE_WIDTH;
      if (std::memcmp(pGpu, pCpu, uWidth) != 0)
        for (size_t u = 0; u < uWidth; ++u) uDifferent += pGpu[u] != pCpu[u];
    }
  if (uDifferent != 0) {
    m_uGpuDifferences += uDifferent;
    if (!m_bDifferenceReported)
      WS_Report(30,
                "WS_CollisionManager::ReadBackLandState --> the collision pass read back differs from the "
                "CPU pass: "
                "the land state takes the CPU pass");
    m_bDifferenceReported = 1;
  }
  const bool bFromGpu = bGpu && uDifferent == 0;
  // Only the drawn rectangle changes; what it loses and gains is counted
  // (and logged when the land changed), so the land's whole change over a
  // match is the sum of its rectangles' changes.
  uint64_t uLost = 0, uGained = 0;
  for (int32_t i = 0; i < rect.height; ++i) {
    const size_t uAt =
        static_cast<size_t>(rect.x) + static_cast<size_t>(rect.bottom + i) * LANDSTATE_TEXTURE_WIDTH;
    uint8_t* pLand = m_pLandstateTextureRawData.get() + uAt;
    const uint8_t* pNew =
        bFromGpu ? m_ReadBackBuffer.get() + static_cast<size_t>(i) * uWidth : m_pCpuTarget.get() + uAt;
    if (std::memcmp(pLand, pNew, uWidth) != 0)
      for (size_t u = 0; u < uWidth; ++u) {
        uLost += static_cast<uint64_t>(std::popcount(static_cast<uint8_t>(pLand[u] & ~pNew[u])));
        uGained += static_cast<uint64_t>(std::popcount(static_cast<uint8_t>(pNew[u] & ~pLand[u])));
      }
    std::memcpy(pLand, pNew, uWidth);
  }
  RecountBlocks(static_cast<uint32_t>(rect.bottom), static_cast<uint32_t>(rect.bottom + rect.height),
                static_cast<uint32_t>(rect.x), static_cast<uint32_t>(rect.x) + static_cast<uint32_t>(uWidth));
  m_uPixelsLost += uLost;
  m_uPixelsGained += uGained;
  if (uLost != 0 || uGained != 0)
    WS_Report(20,
              "WS_CollisionManager: the land state's rectangle of columns %d to %d, rows %d to %d lost %llu solid "
              "pixels and gained %llu",
              rect.x * 8, (rect.x + rect.width) * 8 - 1, rect.bottom, rect.bottom + rect.height - 1,
              static_cast<unsigned long long>(uLost), static_cast<unsigned long long>(uGained));
  m_uLastSource = bFromGpu ? kReadBackGpu : kReadBackCpu;
  // A run that draws nothing (no render manager, context or scene script)
  // takes the CPU pass's bytes on the same ticks as a drawn run takes the
  // GPU's: said once.
  XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager();
  static std::atomic_flag s_bToldCpu = ATOMIC_FLAG_INIT;
  if (!bFromGpu && (pRm == nullptr || pRm->GetContext() == nullptr || pRm->GetSceneScript() == nullptr) &&
      !s_bToldCpu.test_and_set())
    WS_Report(20,
              "WS_CollisionManager: no render manager draws a scene script on a current context: the land state "
              "takes the CPU pass");
  static std::atomic_flag s_bToldGpu = ATOMIC_FLAG_INIT;
  if (bFromGpu && !s_bToldGpu.test_and_set())
    WS_Report(20,
              "WS_CollisionManager: the land state takes the collision pass's GPU read-back, equal to the "
              "CPU pass");
}

uint64_t WS_CollisionManager::HashLandState() const {
  const uint8_t* p = m_pLandstateTextureRawData.get();
  if (p == nullptr) return 0;
  return WS_LandHash::Add(WS_LandHash::kStart, p, kLandStateBytes);
}

void WS_CollisionManager::FillGirder(float fX, float fY, float fHalfLength, float fHalfHeight,
                                     float fAngleDegrees) {
  if (!std::isfinite(fX) || !std::isfinite(fY) || !std::isfinite(fHalfLength) ||
      !std::isfinite(fHalfHeight) || !std::isfinite(fAngleDegrees))
    return;
  // The beam as the damage pass draws a girder: the land takes at once the
  // very pixels the pass writes back a tick later.
  XDamageGirderEntry girder{};
  girder.width = fHalfLength;
  girder.height = fHalfHeight;
  girder.x = fX;
  girder.y = fY;
  girder.angle = fAngleDegrees;
  const XDamageShape shape = XDamageShape::MakeGirder(girder);
  if (shape.IsEmpty()) return;
  uint8_t* pLand = m_pLandstateTextureRawData.get();
  for (int32_t r = shape.r0; r < shape.r1; ++r)
    for (int32_t col = shape.c0; col < shape.c1; ++col) {
      if (!shape.Covers(col, r)) continue;
      uint8_t& rByte = pLand[(col >> 3) + r * static_cast<int32_t>(LANDSTATE_TEXTURE_WIDTH)];
      const uint8_t uBit = static_cast<uint8_t>(1u << (col & 7));
      if ((rByte & uBit) == 0) ++m_uSolidPixelCount;
      rByte = static_cast<uint8_t>(rByte | uBit);
    }
  if (shape.r0 < shape.r1 && shape.c0 < shape.c1)
    RecountBlocks(static_cast<uint32_t>(shape.r0), static_cast<uint32_t>(shape.r1),
                  static_cast<uint32_t>(shape.c0) / 8, (static_cast<uint32_t>(shape.c1) + 7) / 8);
}

uint32_t WS_CollisionManager::IsPixelSolid(int32_t x, int32_t y) const {
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  if (m_pCollidableNodes && m_pCollidableNodes->MayHold(fx, fy)) {
    const WS_TriggerNodeTable& nodes = *m_pCollidableNodes;
    for (uint32_t i = nodes.FindHolder(fx, fy, 0); i < nodes.GetCount(); i = nodes.FindHolder(fx, fy, i + 1))
      if (!nodes[i]->IsDestroyed()) return 1;
  }
  const uint32_t c = static_cast<uint32_t>(x + 4096);
  const uint32_t r = static_cast<uint32_t>(y + 2048);
  if (c >= static_cast<uint32_t>(WS_CollisionManagerImpl::kColumns) ||
      r >= static_cast<uint32_t>(WS_CollisionManagerImpl::kRows))
    return 0;
  return (m_pLandstateTextureRawData[(c >> 3) + r * LANDSTATE_TEXTURE_WIDTH] >> (c & 7u)) & 1u;
}

uint32_t WS_CollisionManager::IsRectSolid(float fLeft, float fTop, float fRight, float fBottom) const {
  if (m_pCollidableNodes) {
    const WS_TriggerNodeTable& nodes = *m_pCollidableNodes;
    const float fWidth = fRight - fLeft;
    const float fHeight = fTop - fBottom;
    for (uint32_t i = 0; i < nodes.GetCount(); ++i) {
      const WS_Rect r = nodes[i]->GetWorldRect();
      if (std::fabs(r.Left - fLeft) < (r.Right - r.Left + fWidth) / 2.0f &&
          std::fabs(r.Top - fTop) < (r.Top - r.Bottom + fHeight) / 2.0f)
        return 1;
    }
  }
  using namespace WS_CollisionManagerImpl;
  float fL = fLeft + 4096.0f;
  if (!(fL < 8192.0f)) return 0;
  float fR = fRight + 4096.0f;
  fL = fL < 0.0f ? 0.0f : fL;
  fR = fR < 0.0f ? 0.0f : (fR > 8192.0f ? 8192.0f : fR);
  const int32_t offsetLeftX = static_cast<int32_t>(fL);
  const int32_t offsetRightX = static_cast<int32_t>(fR);
  QEB_ASSERT(offsetRightX >= offsetLeftX);
  if (offsetRightX <= offsetLeftX) return 0;
  const float fB = fBottom + 2048.0f;
  if (!(fB >= 0.0f && fB < 4096.0f)) return 0;
  const int32_t offsetBottomY = static_cast<int32_t>(fB);
  const float fT = fTop + 2048.0f;
  const int32_t offsetTopY = !(fT < 4096.0f) ? 4096 : static_cast<int32_t>(fT < 0.0f ? 0.0f : fT);
  QEB_ASSERT(offsetTopY >= offsetBottomY);
  if (offsetTopY <= offsetBottomY) return 0;
  const int32_t iFirstWord = offsetLeftX / 32;
  int32_t numberOfSlots = offsetRightX / 32 - iFirstWord;
  uint32_t uLastMask = 0xFFFFFFFFu;
  if (offsetRightX % 32 != 0) {
    ++numberOfSlots;
    uLastMask = (1u << (offsetRightX % 32)) - 1u;
  }
  QEB_ASSERT(numberOfSlots > 0);
  if (numberOfSlots <= 0) return 0;
  const uint32_t uFirstMask = 0xFFFFFFFFu << (offsetLeftX % 32);
  const uint8_t* pBytes = m_pLandstateTextureRawData.get();
  const uint32_t uLastWord = static_cast<uint32_t>(iFirstWord + numberOfSlots - 1);
  // The band of blocks whose bits were last asked, and their answer: the
  // rows of a band that may hold a solid pixel share it.
  int32_t iKnownBand = -1;
  for (int32_t row = offsetBottomY; row < offsetTopY; ++row) {
    // Rows of blocks without a solid pixel are passed over to the block's end.
    const int32_t iBand = row / static_cast<int32_t>(kSolidBlockRows);
    if (iBand != iKnownBand) {
      if (!BlocksMayHoldSolid(static_cast<uint32_t>(row), static_cast<uint32_t>(iFirstWord), uLastWord)) {
        row |= static_cast<int32_t>(kSolidBlockRows - 1);
        continue;
      }
      iKnownBand = iBand;
    }
    const uint32_t uRowWord = static_cast<uint32_t>(row) * (LANDSTATE_TEXTURE_WIDTH / 4);
    for (int32_t i = 0; i < numberOfSlots; ++i) {
      uint32_t uMask = 0xFFFFFFFFu;
      if (i == 0) uMask &= uFirstMask;
      if (i == numberOfSlots - 1) uMask &= uLastMask;
      if (LoadWord(pBytes, uRowWord + static_cast<uint32_t>(iFirstWord + i)) & uMask) return 1;
    }
  }
  return 0;
}

bool WS_CollisionManager::MayHoldSolid(int32_t iLeft, int32_t iBottom, int32_t iRight, int32_t iTop) const {
  if (m_pCollidableNodes &&
      m_pCollidableNodes->MayHoldAnyIn(static_cast<float>(iLeft), static_cast<float>(iBottom),
                                       static_cast<float>(iRight), static_cast<float>(iTop)))
    return true;
  using namespace WS_CollisionManagerImpl;
  const int64_t c0 = std::max<int64_t>(int64_t{iLeft} + 4096, 0);
  const int64_t c1 = std::min<int64_t>(int64_t{iRight} + 4096, kColumns - 1);
  const int64_t r0 = std::max<int64_t>(int64_t{iBottom} + 2048, 0);
  const int64_t r1 = std::min<int64_t>(int64_t{iTop} + 2048, kRows - 1);
  if (c0 > c1 || r0 > r1) return false;
  const uint32_t uFirstWord = static_cast<uint32_t>(c0 >> 5);
  const uint32_t uLastWord = static_cast<uint32_t>(c1 >> 5);
  const uint32_t uFirstMask = 0xFFFFFFFFu << (c0 & 31);
  const uint32_t uLastMask = 0xFFFFFFFFu >> (31 - (c1 & 31));
  const uint8_t* pBytes = m_pLandstateTextureRawData.get();
  for (int64_t r = r0; r <= r1; ++r) {
    const uint32_t uRowWord = static_cast<uint32_t>(r) * (LANDSTATE_TEXTURE_WIDTH / 4);
    for (uint32_t w = uFirstWord; w <= uLastWord; ++w) {
      uint32_t uMask = 0xFFFFFFFFu;
      if (w == uFirstWord) uMask &= uFirstMask;
      if (w == uLastWord) uMask &= uLastMask;
      if (LoadWord(pBytes, uRowWord + w) & uMask) return true;
    }
  }
  return false;
}

float WS_CollisionManager::FindFirstSolidOnLine(float fFromX, float fFromY, float fToX, float fToY) const {
  return WalkToFirstSolid(
      fFromX, fFromY, fToX, fToY, [this](int32_t x, int32_t y) { return IsPixelSolid(x, y) != 0; },
      [this](int32_t iLeft, int32_t iBottom, int32_t iRight, int32_t iTop) {
        return MayHoldSolid(iLeft, iBottom, iRight, iTop);
      });
}

float WS_CollisionManager::FindFirstClearOnLine(float fFromX, float fFromY, float fToX, float fToY) const {
  return WalkToFirstClear(fFromX, fFromY, fToX, fToY,
                          [this](int32_t x, int32_t y) { return IsPixelSolid(x, y) != 0; });
}

bool WS_CollisionManager::IsByteMaskOnSolid(int32_t iLeft, int32_t iTop, const uint8_t* pMask, int32_t iWidth,
                                            int32_t iHeight) const {
  using namespace WS_CollisionManagerImpl;
  if (!pMask || iWidth <= 0 || iHeight <= 0) return false;
  const int64_t iRight = int64_t{iLeft} + iWidth - 1;
  const int64_t iBottom = int64_t{iTop} - (iHeight - 1);
  if (m_pCollidableNodes &&
      m_pCollidableNodes->MayHoldAnyIn(static_cast<float>(iLeft), static_cast<float>(iBottom),
                                       static_cast<float>(iRight), static_cast<float>(iTop))) {
    for (int32_t j = 0; j < iHeight; ++j)
      for (int32_t i = 0; i < iWidth; ++i)
        if (pMask[static_cast<size_t>(j) * static_cast<size_t>(iWidth) + static_cast<size_t>(i)] != 0 &&
            IsPixelSolid(static_cast<int32_t>(int64_t{iLeft} + i), static_cast<int32_t>(int64_t{iTop} - j)))
          return true;
    return false;
  }
  // No collidable object near: only the land state's bits, over the columns
  // that lie inside both the mask and the world.
  const int64_t c0 = std::max<int64_t>(int64_t{iLeft} + 4096, 0);
  const int64_t c1 = std::min<int64_t>(iRight + 4096, kColumns - 1);
  if (c0 > c1) return false;
  const uint32_t uFirstWord = static_cast<uint32_t>(c0 >> 5);
  const uint32_t uLastWord = static_cast<uint32_t>(c1 >> 5);
  const uint32_t uFirstMask = 0xFFFFFFFFu << (c0 & 31);
  const uint32_t uLastMask = 0xFFFFFFFFu >> (31 - (c1 & 31));
  const uint8_t* pBytes = m_pLandstateTextureRawData.get();
  // As in IsRectSolid: the band whose blocks may hold a solid pixel, asked
  // once for all its rows.
  int64_t iKnownBand = -1;
  for (int32_t j = 0; j < iHeight; ++j) {
    const int64_t r = int64_t{iTop} - j + 2048;
    if (r < 0 || r >= kRows) continue;
    // Downwards: the rows of a block without a solid pixel below r in it
    // are passed over too.
    const int64_t iBand = r / kSolidBlockRows;
    if (iBand != iKnownBand) {
      if (!BlocksMayHoldSolid(static_cast<uint32_t>(r), uFirstWord, uLastWord)) {
        j += static_cast<int32_t>(r % kSolidBlockRows);
        continue;
      }
      iKnownBand = iBand;
    }
    const uint32_t uRowWord = static_cast<uint32_t>(r) * (LANDSTATE_TEXTURE_WIDTH / 4);
    bool bAny = false;
    for (uint32_t w = uFirstWord; w <= uLastWord && !bAny; ++w) {
      uint32_t uMask = 0xFFFFFFFFu;
      if (w == uFirstWord) uMask &= uFirstMask;
      if (w == uLastWord) uMask &= uLastMask;
      bAny = (LoadWord(pBytes, uRowWord + w) & uMask) != 0;
    }
    if (!bAny) continue;
    const uint8_t* pRow = pMask + static_cast<size_t>(j) * static_cast<size_t>(iWidth);
    const uint8_t* pLandRow = pBytes + static_cast<size_t>(r) * LANDSTATE_TEXTURE_WIDTH;
    int64_t c = c0;
    // Eight columns at a time: a bit for each set mask byte against the
    // land's eight bits from column c (the byte holding c + 7 is inside
    // the row, as c + 7 <= c1).
    for (; c + 7 <= c1; c += 8) {
      uint64_t uBytes = 0;
      std::memcpy(&uBytes, pRow + (c - 4096 - iLeft), sizeof uBytes);
      constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kTop = 0x8080808080808080ull;
      const uint64_t uSetTops = (((uBytes & kLow7) + kLow7) | uBytes) & kTop;
      const uint32_t uMaskBits = static_cast<uint32_t>(((uSetTops >> 7) * 0x0102040810204080ull) >> 56);
      const uint32_t uLand16 = pLandRow[c >> 3] | (static_cast<uint32_t>(pLandRow[(c + 7) >> 3]) << 8);
      if ((uMaskBits & (uLand16 >> (c & 7))) & 0xFFu) return true;
    }
    for (; c <= c1; ++c)
      if (pRow[c - 4096 - iLeft] != 0 && ((pLandRow[c >> 3] >> (c & 7)) & 1u) != 0) return true;
  }
  return false;
}

uint32_t WS_CollisionManager::IsMaskTouchingLand(int32_t x, int32_t y, const uint8_t* pMask, int32_t iWidth,
                                                 int32_t iHeight, int32_t iOffsetX, int32_t iOffsetY) const {
  if (!pMask || iWidth <= 0 || iHeight <= 0) return 0;
  const int32_t iHalfW = iWidth / 2;
  const int32_t iHalfH = iHeight / 2;
  // Mask column offset x + i and row offset y + half height - m, over
  // the pixel (x + i, y - half height + m).
  const int64_t iLeft = static_cast<int64_t>(x) - iHalfW, iBottom = static_cast<int64_t>(y) - iHalfH;
  if (m_pCollidableNodes &&
      m_pCollidableNodes->MayHoldAnyIn(static_cast<float>(iLeft), static_cast<float>(iBottom),
                                       static_cast<float>(iLeft + 2 * iHalfW - 1),
                                       static_cast<float>(iBottom + 2 * iHalfH - 1))) {
    for (int32_t i = -iHalfW; i < iHalfW; ++i) {
      const int32_t iMaskX = iOffsetX + i;
      if (iMaskX < 0 || iMaskX >= iWidth) continue;
      for (int32_t m = 0; m < 2 * iHalfH; ++m) {
        const int32_t iMaskY = iOffsetY + iHalfH - m;
        if (iMaskY < 0 || iMaskY >= iHeight) continue;
        if (pMask[iMaskY * iWidth + iMaskX] != 0 && IsPixelSolid(x + i, y - iHalfH + m)) return 1;
      }
    }
    return 0;
  }
  // No collidable object near: the land state's bits are read row by row,
  // over the columns that lie inside both the mask and the world.
  const int64_t iFirst = std::max<int64_t>({-iHalfW, -static_cast<int64_t>(iOffsetX), -(iLeft + iHalfW + 4096)});
  const int64_t iEnd = std::min<int64_t>(
      {static_cast<int64_t>(iHalfW), static_cast<int64_t>(iWidth) - iOffsetX, 8192 - (iLeft + iHalfW + 4096)});
  if (iFirst >= iEnd) return 0;
  const uint8_t* pLand = m_pLandstateTextureRawData.get();
  for (int32_t m = 0; m < 2 * iHalfH; ++m) {
    const int64_t iMaskY = static_cast<int64_t>(iOffsetY) + iHalfH - m;
    const int64_t iRow = iBottom + m + 2048;
    if (iMaskY < 0 || iMaskY >= iHeight || iRow < 0 || iRow >= WS_CollisionManagerImpl::kRows) continue;
    const int64_t iMaskRow = iMaskY * iWidth + iOffsetX;
    const uint8_t* pLandRow = pLand + iRow * LANDSTATE_TEXTURE_WIDTH;
    for (int64_t i = iFirst; i < iEnd; ++i) {
      const int64_t c = iLeft + iHalfW + i + 4096;
      if (pMask[iMaskRow + i] != 0 && ((pLandRow[c >> 3] >> (c & 7)) & 1u) != 0) return 1;
    }
  }
  return 0;
}

bool WS_CollisionManager::HasBakedMiddleLayer() const {
  const WS_BakedLayer* pLayer =
      m_pBaker ? m_pBaker->GetBakedLayer(WS_BakedLayer::WS_BAKEDLAYER_MID) : nullptr;
  return pLayer && pLayer->GetGrid().isInitialised();
}

namespace WS_CollisionManagerImpl {
struct GridRect {
  int32_t iLeft, iRight, iTop, iBottom;
};
inline int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
GridRect ToGrid(int32_t x, int32_t y, int32_t iWidth, int32_t iHeight) {
  GridRect rect;
  rect.iLeft = Clamp(x - iWidth / 2 + 4096, 0, 8191);
  rect.iRight = Clamp(x - iWidth / 2 + 4096 + iWidth, 0, 8191);
  rect.iTop = Clamp(y + iHeight / 2 + 2048, 0, 4095);
  rect.iBottom = Clamp(y + iHeight / 2 + 2048 - iHeight, 0, 4095);
  return rect;
}
}  // namespace WS_CollisionManagerImpl

uint8_t WS_CollisionManager::SampleBakedRegion(int32_t x, int32_t y, int32_t iWidth, int32_t iHeight,
                                               uint32_t uDivisions, uint8_t* pHasLand,
                                               uint8_t* pBlocked) const {
  if (pHasLand) *pHasLand = 0;
  if (pBlocked) *pBlocked = 0;
  if (!HasBakedMiddleLayer()) return 0;
  const WS_CollisionManagerImpl::GridRect rect = WS_CollisionManagerImpl::ToGrid(x, y, iWidth, iHeight);
  bool bHasLand = false;
  bool bBlocked = false;
  m_pBaker->SampleRegion(rect.iLeft, rect.iRight, rect.iTop, rect.iBottom, uDivisions, &bHasLand, &bBlocked);
  if (pHasLand) *pHasLand = bHasLand ? 1 : 0;
  if (pBlocked) *pBlocked = bBlocked ? 1 : 0;
  return bBlocked ? 1 : 0;
}

bool WS_CollisionManager::IsIndestructibleInRect(int32_t x, int32_t y, int32_t iWidth,
                                                 int32_t iHeight) const {
  if (!HasBakedMiddleLayer()) return false;
  const WS_CollisionManagerImpl::GridRect rect = WS_CollisionManagerImpl::ToGrid(x, y, iWidth, iHeight);
  return m_pBaker->IsIndestructibleInColumns(rect.iLeft, rect.iRight, rect.iTop, rect.iBottom);
}
