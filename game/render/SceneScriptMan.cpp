#include "game/render/SceneScriptMan.h"

#include <cstring>
#include <utility>
#include <vector>

#include "game/tasktree/GameUnit.h"
#include "qeb/stream/XFile.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

static const QebClassInfo s_SceneScriptManInfo = {
    "SceneScriptMan", 0,      sizeof(SceneScriptMan), &CLSID_SceneScriptMan, &g_GameUnit, 0, 0, 0,
    nullptr,          nullptr};
XServiceClass SceneScriptMan::c_class(&s_SceneScriptManInfo, &Service::c_class,
                                      &QebCreateTracked<SceneScriptMan>, kCategoryService, nullptr);

const char* const SceneLayerNames[kSceneLayerNameCount + 1] = {
    "FWDP_Transparent:WS_RenderGeometry_Wind",
    "FWDP_Transparent:WS_RenderGeometry_GameBG",
    "FWDP_Transparent:WS_RenderGeometry_GameMID_Behind_GUI",
    "FWDP_Transparent:WS_RenderGeometry_GameMID",
    "FWDP_Transparent:WS_RenderGeometry_GameFG",
    "FWDP_Transparent:WS_LandscapeBG",
    "FWDP_Transparent:WS_LandscapeMID",
    "FWDP_Transparent:WS_LandscapeFG",
    "BackgroundPass:WS_Background",
    "WaterPassBack:DRL_WaterLayer",
    "WaterPassFront:DRL_WaterLayer",
    "DRL_RenderGeometry_GameBG",
    "DRL_RenderGeometry_GuiBG",
    "PostProcessA:CombineLayers",
    "ParticlesBackground",
    "FWDP_Transparent:ParticlesBack",
    "FWDP_Transparent:ParticlesFront",
    "PostProcessA:ParticlesAdditive",
    "PostProcessA:PPL_ScriptEditor",
    "PostProcessA:PPL_GUI_1",
    "PostProcessA:PPL_Cursors",
    "PostProcessA:PPL_GUI_2",
    "PostProcessA:PPL_Fade",
    "PostProcessA:PPL_Last",
    "PostProcessA:PPL_LoadingScreen",
    "PostProcessA:PPL_Debug",
    "LoadingScreen:FINAL_LoadingScreen",
    "bootCommon:/Scripts/SceneScript.xss",
};

const char* FindSceneLayerName(const char* pszName) {
  if (!pszName) return nullptr;
  for (uint32_t i = 0; i < kSceneLayerNameCount; ++i)
    if (std::strcmp(SceneLayerNames[i], pszName) == 0) return SceneLayerNames[i];
  return nullptr;
}

SceneScriptMan::SceneScriptMan() {
  QEB_ASSERT(c_pTheInstance == NULL);
  c_pTheInstance = this;
  ClearSavedLayers();
  Load();
}

SceneScriptMan::~SceneScriptMan() {
  ClearSavedLayers();
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void SceneScriptMan::ClearSavedLayers() {
  for (SavedLayer& saved : m_SavedLayers)
    for (XContainer* pItem : saved.items) pItem->Release();
  m_SavedLayers.clear();
}

namespace SceneScriptManCommands {
// The draw context of a script command: the pass's flag word comes first.
// "ClearZ" marks the depth buffer for clearing; the render manager clears
// it through its context as soon as the command returns.
void ClearZ(SceneCallRecord*, const char*, void* pDrawContext) {
  if (pDrawContext) *static_cast<uint32_t*>(pDrawContext) |= 2u;
}
void DisableActivePass(SceneCallRecord*, const char*, void*) {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  if (ScenePass* pPass = pRenderManager ? pRenderManager->GetCurrentPass() : nullptr) pPass->SetEnabled(false);
}
void SetAlphaWrite(bool bOn) {
  XGLWindows* gl = XGLWindows::PeekInstance();
  if (gl && gl->IsInitialised()) gl->ColorMask(1, 1, 1, bOn ? 1 : 0);
}
void EnableAlphaWrite(SceneCallRecord*, const char*, void*) { SetAlphaWrite(true); }
void DisableAlphaWrite(SceneCallRecord*, const char*, void*) { SetAlphaWrite(false); }
}  // namespace SceneScriptManCommands

namespace {
// The whole script of an open file, as the parser takes it: the bytes and a
// closing zero. A script is a small text: reading stops at a sane size.
std::vector<char> ReadScriptText(XFile& file) {
  static constexpr uint32_t kMaxScriptSize = 4u << 20;
  std::vector<char> buffer;
  char chunk[4096];
  uint32_t uRead = 0;
  while (buffer.size() < kMaxScriptSize && SUCCEEDED(file.Read(chunk, sizeof(chunk), &uRead)) && uRead > 0)
    buffer.insert(buffer.end(), chunk, chunk + uRead);
  file.Close();
  buffer.push_back('\0');
  return buffer;
}
}  // namespace

void SceneScriptMan::ReportParseFailure(const char* pszPath, const SceneScript& script) {
  // A text read whole can still fail the check of the whole script, which
  // is about the script as it now stands, not the text just read.
  if (!script.HasReadFailed() && !script.GetCheckFailure().empty())
    QebPrintf("SceneScriptMan: %s was read, but the script's check fails: %s\n", pszPath,
              script.GetCheckFailure().c_str());
  else
    QebPrintf("SceneScriptMan: %s: the definition at \"%s\" >>> \"%s\" could not be read\n", pszPath,
              script.GetErrorLineBefore().c_str(), script.GetErrorLineAfter().c_str());
}

HRESULT SceneScriptMan::AddScriptFile(const char* pszPath) {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRenderManager ? pRenderManager->GetSceneScript() : nullptr;
  XFile file;
  if (!pScript || !pszPath || FAILED(file.Open(pszPath, kOpen_Read | kOpen_NoFileEvent))) return E_FAIL;
  const std::vector<char> buffer = ReadScriptText(file);
  const HRESULT hr = pScript->Parse(buffer.data());
  if (FAILED(hr)) ReportParseFailure(pszPath, *pScript);
  return hr;
}

HRESULT SceneScriptMan::Load() {
  ++m_uLoads;
  m_uScriptSize = 0;
  XFile file;
  // A missing script is reported here; the game runs on without drawing.
  if (FAILED(file.Open(SceneLayerNames[kSceneScriptPath], kOpen_Read | kOpen_NoFileEvent))) {
    QebPrintf("SceneScriptMan: %s could not be opened: the game runs on without drawing its scene\n",
              SceneLayerNames[kSceneScriptPath]);
    QebAssertFailed("SceneScriptMan", __LINE__, "Scene script file could not be found");
    return E_FAIL;
  }
  std::vector<char> buffer = ReadScriptText(file);
  m_uScriptSize = static_cast<uint32_t>(buffer.size() - 1);

  // Sized from the display the render manager drives (16 bits each).
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  const XDisplaySettings* pSettings = pRenderManager ? pRenderManager->GetCurrentSettings() : nullptr;
  const int32_t iWidth = pSettings ? static_cast<int32_t>(static_cast<uint32_t>(pSettings->iWidth) & 0xFFFFu) : 0;
  const int32_t iHeight = pSettings ? static_cast<int32_t>(static_cast<uint32_t>(pSettings->iHeight) & 0xFFFFu) : 0;
  auto* pScript = new SceneScript(iWidth, iHeight);
  pScript->AddRef();
  pScript->RegisterFunction(&SceneScriptManCommands::ClearZ, "ClearZ");
  pScript->RegisterFunction(&SceneScriptManCommands::DisableActivePass, "DisableActivePass");
  pScript->RegisterFunction(&SceneScriptManCommands::EnableAlphaWrite, "EnableAlphaWrite");
  pScript->RegisterFunction(&SceneScriptManCommands::DisableAlphaWrite, "DisableAlphaWrite");
  const HRESULT hr = pScript->Parse(buffer.data());
  if (FAILED(hr)) {
    ReportParseFailure(SceneLayerNames[kSceneScriptPath], *pScript);
    QebAssertFailed("SceneScriptMan", __LINE__, "Scene script error - see log for details");
  }
  // Installed as parsed, even after an error: the layers read so far draw.
  // The render manager hands it on to the graphical resource manager.
  if (pRenderManager) pRenderManager->SetSceneScript(pScript);
  // What the previous script's layers held goes into the layers of the same
  // place in this one.
  SceneScript* pInstalled = pRenderManager ? pRenderManager->GetSceneScript() : nullptr;
  for (const SavedLayer& saved : m_SavedLayers) {
    SceneLayer* pLayer = pInstalled && saved.iLayerIndex < static_cast<int32_t>(pInstalled->GetNumLayers())
                             ? pInstalled->GetLayer(static_cast<uint32_t>(saved.iLayerIndex))
                             : nullptr;
    XInteriorNode* pRoot = pLayer ? pLayer->GetRootNode() : nullptr;
    if (!pRoot) continue;
    for (XContainer* pItem : saved.items)
      XMFImpl::AppendInterface(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                               static_cast<IXSerializable*>(pItem));
  }
  pScript->Release();
  return FAILED(hr) ? hr : S_OK;
}

void SceneScriptMan::SaveLayers() {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRenderManager ? pRenderManager->GetSceneScript() : nullptr;
  ClearSavedLayers();
  if (!pScript) return;
  for (uint32_t i = 0; i < pScript->GetNumLayers(); ++i) {
    SceneLayer* pLayer = pScript->GetLayer(i);
    XInteriorNode* pRoot = pLayer ? pLayer->GetRootNode() : nullptr;
    if (!pRoot) {
      QebAssertFailed("SceneScriptMan", __LINE__, "pCtr != 0");
      continue;
    }
    SavedLayer saved;
    saved.iLayerIndex = static_cast<int32_t>(i);
    const uint32_t uCount = XSListCount(pRoot->m_Children);
    saved.items.reserve(uCount);
    for (uint32_t c = 0; c < uCount; ++c) {
      // The layer's own group (its light scope) belongs to that script: the
      // new script's layer has its own.
      XContainer* pItem = XSListEntry(pRoot->m_Children, c);
      if (pItem && pItem != pLayer->GetGroup()) {
        pItem->AddRef();
        saved.items.push_back(pItem);
      }
    }
    m_SavedLayers.push_back(std::move(saved));
  }
}
