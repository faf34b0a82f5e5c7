/*
 * Owns everything a scene script declares and answers lookups by position or by name. Surfaces,
 * canvases, passes and layers refer to each other by position in these lists, which only grow
 * until the destructor, so a stored index stays good. Functions have to be registered before the
 * text that calls them is parsed, because the reader looks them up while reading. Names are
 * compared exactly and the first match wins, except that layers are matched by hash. The pointers
 * handed out remain the script's own.
 */
#include "qeb/xrm/SceneScript.h"

#include <cstring>

#include "qeb/xbase/QebAssert.h"

// The size is held in 16 bits, so a width or height above 32767 does not survive the cast. The
// reference count starts at 0 and the creator's AddRef makes it 1.
SceneScript::SceneScript(int32_t iWidth, int32_t iHeight)
    : m_iScreenWidth(static_cast<int16_t>(iWidth)), m_iScreenHeight(static_cast<int16_t>(iHeight)) {}

SceneScript::~SceneScript() {
  // Layers first: their callbacks and groups go before the passes they name.
  m_Layers.clear();
  m_Functions.clear();
  m_Passes.clear();
  m_Canvases.clear();
  m_Surfaces.clear();
  // Gives back the reference that AddNamedObject took for each entry.
  for (SceneNamedObject& rNamed : m_NamedObjects)
    if (rNamed.pObject) rNamed.pObject->Release();
  m_NamedObjects.clear();
  QEB_ASSERT(m_uRefs == 0);
}

HRESULT SceneScript::QueryInterface(const GUID& /*iid*/, void** ppOut) {
  if (ppOut) *ppOut = nullptr;
  return E_NOTIMPL;
}

uint32_t SceneScript::Release() {
  // The count is copied first because the member is gone after the delete. Calling this with a
  // count of 0 would wrap the unsigned value instead of deleting.
  const uint32_t uRefs = --m_uRefs;
  if (uRefs == 0) delete this;
  return uRefs;
}

ScenePass* SceneScript::GetPass(uint32_t uPassIndex) const {
  if (uPassIndex >= m_Passes.size()) {
    QebAssertFailed(__FILE__, __LINE__, "uPassIndex < (uint32)m_pImpl->m_Passes.size()");
    return nullptr;
  }
  return m_Passes[uPassIndex].get();
}

// The reader does not refuse a second pass of the same name, so with duplicates only the first can
// be reached by name, here and in the two calls below.
ScenePass* SceneScript::FindPass(const char* pszName) const {
  if (!pszName) return nullptr;
  for (const auto& pPass : m_Passes)
    if (std::strcmp(pPass->GetName(), pszName) == 0) return pPass.get();
  return nullptr;
}

bool SceneScript::SetPassEnabled(const char* pszName, bool bEnabled) {
  ScenePass* pPass = FindPass(pszName);
  if (pPass == nullptr) return false;
  pPass->SetEnabled(bEnabled);
  return true;
}

bool SceneScript::IsPassEnabled(const char* pszName) const {
  const ScenePass* pPass = FindPass(pszName);
  return pPass != nullptr && pPass->IsEnabled();
}

SceneFunction* SceneScript::FindFunction(const char* pszName) const {
  if (!pszName) return nullptr;
  for (const auto& pFunction : m_Functions)
    if (pFunction->strName == pszName) return pFunction.get();
  return nullptr;
}

HRESULT SceneScript::RegisterFunction(SceneFunction_t pfnFunction, const char* pszName) {
  // The first registration of a name stays; a second one fails and changes nothing. Layers copy
  // the function pointer when a call is read.
  if (!pszName || FindFunction(pszName)) return E_FAIL;
  auto pFunction = std::make_unique<SceneFunction>();
  pFunction->strName = pszName;
  pFunction->pfnFunction = pfnFunction;
  m_Functions.push_back(std::move(pFunction));
  return 0;
}

SceneCanvas* SceneScript::GetCanvas(uint32_t uIndex) const {
  if (uIndex >= m_Canvases.size()) {
    QebAssertFailed(__FILE__, __LINE__, "Invalid canvas index");
    return nullptr;
  }
  return m_Canvases[uIndex].get();
}

SceneCanvas* SceneScript::FindCanvas(const char* pszName) const {
  const int32_t iIndex = GetCanvasIndex(pszName);
  return iIndex < 0 ? nullptr : m_Canvases[static_cast<uint32_t>(iIndex)].get();
}

int32_t SceneScript::GetCanvasIndex(const char* pszName) const {
  if (!pszName) return -1;
  for (size_t i = 0; i < m_Canvases.size(); ++i)
    if (m_Canvases[i]->strName == pszName) return static_cast<int32_t>(i);
  return -1;
}

// Goes from pass to layer index to layer. A bad pass, a bad position or a stored index of -1 all
// end in null.
SceneLayer* SceneScript::GetPassLayer(uint32_t uPassIndex, uint32_t uPosition) const {
  ScenePass* pPass = GetPass(uPassIndex);
  if (!pPass) return nullptr;
  const int32_t iLayer = pPass->GetLayer(uPosition);
  return iLayer < 0 ? nullptr : GetLayer(static_cast<uint32_t>(iLayer));
}

SceneLayer* SceneScript::GetLayer(uint32_t uIndex) const {
  if (uIndex >= m_Layers.size()) {
    QebAssertFailed(__FILE__, __LINE__, "Invalid layer index");
    return nullptr;
  }
  return m_Layers[uIndex].get();
}

SceneLayer* SceneScript::FindLayer(const char* pszName) const {
  const int32_t iIndex = GetLayerIndex(pszName);
  return iIndex < 0 ? nullptr : m_Layers[static_cast<uint32_t>(iIndex)].get();
}

int32_t SceneScript::GetLayerIndex(const char* pszName) const {
  if (!pszName) return -1;
  const uint32_t uHash = SceneLayerHash(pszName);
  for (size_t i = 0; i < m_Layers.size(); ++i)
    if (m_Layers[i]->GetHash() == uHash) return static_cast<int32_t>(i);
  return -1;
}

SceneSurface* SceneScript::GetSurface(uint32_t uIndex) const {
  if (uIndex >= m_Surfaces.size()) {
    QebAssertFailed(__FILE__, __LINE__, "Invalid surface index");
    return nullptr;
  }
  return m_Surfaces[uIndex].get();
}

SceneSurface* SceneScript::FindSurface(const char* pszName) const {
  const int32_t iIndex = GetSurfaceIndex(pszName);
  return iIndex < 0 ? nullptr : m_Surfaces[static_cast<uint32_t>(iIndex)].get();
}

int32_t SceneScript::GetSurfaceIndex(const char* pszName) const {
  if (!pszName) return -1;
  for (size_t i = 0; i < m_Surfaces.size(); ++i)
    if (m_Surfaces[i]->strName == pszName) return static_cast<int32_t>(i);
  return -1;
}

HRESULT SceneScript::AddSurface(SceneSurface* pSurface) {
  // The script takes ownership, so the caller must hand over an object made with new and not
  // delete it. Duplicate names are not checked here; the reader checks before it adds. The same
  // ownership holds for the three Add methods below.
  m_Surfaces.emplace_back(pSurface);
  return 0;
}

HRESULT SceneScript::AddCanvas(SceneCanvas* pCanvas) {
  m_Canvases.emplace_back(pCanvas);
  return 0;
}

HRESULT SceneScript::AddPass(ScenePass* pPass) {
  m_Passes.emplace_back(pPass);
  return 0;
}

HRESULT SceneScript::AddLayer(SceneLayer* pLayer) {
  m_Layers.emplace_back(pLayer);
  return 0;
}

// Both names must match. The object comes back without an added reference, so a caller that keeps
// it must count it.
IXUnknown* SceneScript::FindNamedObject(const char* pszFirst, const char* pszSecond) const {
  if (!pszFirst || !pszSecond) return nullptr;
  for (const SceneNamedObject& rNamed : m_NamedObjects)
    if (rNamed.strFirst == pszFirst && rNamed.strSecond == pszSecond) return rNamed.pObject;
  return nullptr;
}

void SceneScript::AddNamedObject(IXUnknown* pObject, const char* pszFirst, const char* pszSecond) {
  if (pObject) pObject->AddRef();
  // Null names are stored as empty text. A repeated pair is appended too, but the lookup keeps
  // returning the earlier entry.
  m_NamedObjects.push_back(SceneNamedObject{pszFirst ? pszFirst : "", pszSecond ? pszSecond : "", pObject});
}

HRESULT SceneScript::RenumberLayers() {
  for (size_t i = 0; i < m_Layers.size(); ++i) m_Layers[i]->SetIndex(static_cast<int32_t>(i));
  return 0;
}

// Changes only the stored numbers; surfaces keep their old sizes until Resize works them out
// again.
HRESULT SceneScript::SetScreenSize(int32_t iWidth, int32_t iHeight) {
  m_iScreenWidth = static_cast<int16_t>(iWidth);
  m_iScreenHeight = static_cast<int16_t>(iHeight);
  return 0;
}

namespace {
// One table serves both directions, so reading and writing agree as long as each name and each
// format appears once.
struct SceneScriptFormatRow {
  const char* pszName;
  int32_t iFormat;
};
// In the order the reader tests them.
constexpr SceneScriptFormatRow kSceneScriptFormats[] = {
    {"RGB8", kSceneFormat_R8G8B8}, {"ARGB8", kSceneFormat_A8R8G8B8},        {"DEPTH24", kSceneFormat_D24},
    {"DEPTH32", kSceneFormat_D32}, {"DEPTH24STENCIL8", kSceneFormat_D24S8}, {"RGBF", kSceneFormat_F16RGB},
    {"RGBAF", kSceneFormat_F16RGBA}, {"RGF", kSceneFormat_F16RG},           {"R8", kSceneFormat_R8},
    {"A8", kSceneFormat_A8},       {"RG8", kSceneFormat_RG8},
};
}  // namespace

const char* SceneScript::FormatName(int32_t iFormat) {
  for (const SceneScriptFormatRow& rRow : kSceneScriptFormats)
    if (rRow.iFormat == iFormat) return rRow.pszName;
  return "Unknown";
}

// The name must not be null. "Unknown", which FormatName gives for a value outside the table, is
// not a row and so reads back as kSceneNoFormat.
int32_t SceneScript::FormatFromName(const char* pszName) {
  for (const SceneScriptFormatRow& rRow : kSceneScriptFormats)
    if (std::strcmp(rRow.pszName, pszName) == 0) return rRow.iFormat;
  return kSceneNoFormat;
}
