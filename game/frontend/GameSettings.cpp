/*
 * Builds the list of display modes worth offering and labels or applies one of them.
 * ListDisplayModes stores positions in the render manager's list, and SelectDisplayMode looks such
 * a position up again, so an entry is only meaningful while that list stays the same. Both use
 * IsCurrent to recognise the running mode.
 */
#include "game/frontend/GameSettings.h"

#include <cstdio>

#include "game/app/GameApp.h"
#include "game/frontend/NUI_Cache.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xsogl/XDisplaySettings.h"
#include "qeb/xsogl/XOglDisplayMode.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace {

struct ModeValues {
  int32_t iWidth = 0;
  int32_t iHeight = 0;
  uint32_t uBits = 0;
  uint32_t uRefresh = 0;
};

ModeValues ReadMode(XOglDisplayMode* pMode) {
  ModeValues v;
  pMode->GetSize(&v.iWidth, &v.iHeight);
  v.uBits = pMode->GetBitsPerPixel();
  v.uRefresh = pMode->GetRefreshRate();
  return v;
}

// All four values must match: the same size at another refresh rate counts as a different mode.
bool IsCurrent(const ModeValues& v, const XDisplaySettings& rCurrent) {
  return v.iWidth == rCurrent.iWidth && v.iHeight == rCurrent.iHeight && v.uBits == rCurrent.uPixelValueB &&
         v.uRefresh == rCurrent.uRefreshB;
}

}  // namespace

bool GameSettings::ListDisplayModes(DisplayModeList& rList) {
  // Cleared before the first check, so every failure return leaves an empty list and no selection.
  rList.entries.clear();
  rList.iSelected = -1;
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  QEB_ASSERT(pRenderManager && "renderManager");
  if (!pRenderManager) return false;
  uint32_t uCount = 0;
  QebPtr<XOglDisplayMode>* pModes = pRenderManager->GetDisplayModes(&uCount);
  if (!pModes || uCount == 0) return false;
  const XDisplaySettings* pCurrentSettings = pRenderManager->GetCurrentSettings();
  QEB_ASSERT(pCurrentSettings != NULL);
  if (!pCurrentSettings) return false;
  rList.entries.reserve(uCount);
  for (uint32_t i = 0; i < uCount; ++i) {
    XOglDisplayMode* pMode = pModes[i].Get();
    if (!pMode) continue;
    const ModeValues v = ReadMode(pMode);
    // Either dimension is enough: 1280x720 stays for its width, while 800x600 goes, as does any
    // 16-bit mode.
    if (v.uBits <= 16 || (v.iWidth < 1024 && v.iHeight < 768)) continue;
    // Taken before the push, so the size is the position this mode is about to get.
    if (IsCurrent(v, *pCurrentSettings)) rList.iSelected = static_cast<int32_t>(rList.entries.size());
    // Skipped modes leave gaps: if only the first of three is dropped, the entries are 2 and 3.
    rList.entries.push_back(i + 1);
  }
  return true;
}

bool GameSettings::SelectDisplayMode(uint32_t uEntry, bool bChosen, std::string* pLabel) {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  QEB_ASSERT(pRenderManager && "renderManager");
  if (!pRenderManager) return false;
  uint32_t uCount = 0;
  QebPtr<XOglDisplayMode>* pModes = pRenderManager->GetDisplayModes(&uCount);
  if (!pModes || uEntry == 0 || uEntry - 1 >= uCount || !pModes[uEntry - 1].Get()) return false;
  const ModeValues v = ReadMode(pModes[uEntry - 1].Get());
  if (pLabel) {
    // The longest label is 36 characters (11 + 1 + 11 + 1 + 10 + 2), so it always fits.
    char szLabel[64];
    std::snprintf(szLabel, sizeof(szLabel), "%dx%d %uHz", v.iWidth, v.iHeight, v.uRefresh);
    *pLabel = szLabel;
  }
  // The label is already written, so a caller can fetch it without switching. From here on true
  // means that the entry names a mode, not that the display changed.
  if (!bChosen) return true;
  const XDisplaySettings* pCurrentSettings = pRenderManager->GetCurrentSettings();
  QEB_ASSERT(pCurrentSettings != NULL);
  if (!pCurrentSettings || IsCurrent(v, *pCurrentSettings)) return true;
  GameApp* pGameApp = GameApp::GetInstance();
  QEB_ASSERT(pGameApp != NULL);
  if (!pGameApp) return true;
  // Copied before the switch, so the settings kept as previous are those from before the change.
  const XDisplaySettings current = *pCurrentSettings;
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->KeepPreviousDisplaySettings(current);
  pGameApp->SetDisplaySettings(v.iWidth, v.iHeight, static_cast<int>(v.uRefresh), static_cast<int>(v.uBits),
                               current.bFullscreen != 0, static_cast<int>(current.uVerticalSync));
  return true;
}
