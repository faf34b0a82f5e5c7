// The HUD's input block and a damage number's block come from replays and
// peers: any bytes must be refused whole or restored into an input and a
// number that the next ticks can run: a number always ends within its 100
// ticks or stays idle, and the input only ever cycles the panel mode 0..3.
//
// The HUD is drawn as well, as a window's run draws it: a render manager
// with the HUD's layers and the capture's scratch pass (no OpenGL: the
// frame's records are read and emptied), a world camera, and DejaVu Sans
// for the HUD's face when the system has it. A restored number that shows
// takes a new picture in the frame after the restore, never drawing the one
// it held, and is drawn from it in the frame after that; a number restored
// idle draws nothing.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/ui/FM_FontManager.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVUZ_Paths.h"
#include "common/ui/cVUZ_String.h"
#include "fuzz/support/RestoreOverlay.h"
#include "game/frontend/ZarnHUDDamage.h"
#include "game/frontend/ZarnHUDDraw.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/input/LogicalGuiInput.h"
#include "qeb/stream/XDefaultFileSystemStorage.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XPrimitiveSystem.h"

namespace {

// The HUD's layers, the world camera's layer and the capture's scratch pass.
constexpr const char* kZarnHUDRestoreFuzzScript =
    "Define Surface 'PrimScratch' Format 'ARGB8' Width 512 Height 512 MinFilter 'Linear' MagFilter 'Linear'\n"
    "Define Canvas 'DRC_PrimScratch' Colour 'PrimScratch' Depth None\n"
    "Define Pass 'FWDP_Transparent' Using Canvas None Transparent\n"
    "{\n\t'WS_RenderGeometry_GameBG'\n\t'WS_RenderGeometry_GameMID'\n\t'PPL_GUIGAMEFG'\n}\n"
    "Define Pass 'UIPass' Using Canvas None Transparent\n"
    "{\n\t'PPL_NAME_PLATES'\n\t'PPL_NEWGUI_1'\n}\n"
    "Define Pass 'Pass_PrimScratch' Using Canvas 'DRC_PrimScratch' Transparent\n"
    "{\n\t'Layer_PrimScratch'\n\t'Layer_PrimScratch3D'\n}\n";

constexpr const char* kZarnHUDRestoreFuzzFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The drawing side, made once: false when it cannot be (then only the
// logic is fuzzed).
bool ZarnHUDRestoreFuzzDrawing() {
  static const bool s_bDrawing = [] {
    auto* pRm = new XOpenGLRenderManager;
    pRm->AddRef();
    XOpenGLRenderManager::c_pTheInstance = pRm;
    auto* pScript = new SceneScript(800, 600);
    pScript->AddRef();
    if (pScript->Parse(kZarnHUDRestoreFuzzScript) < 0) {
      pScript->Release();
      return false;
    }
    pRm->SetSceneScript(pScript);
    pScript->Release();
    if (!pRm->InitialiseCapture()) return false;
    cVI2_2DSystem::GetInstance()->SetScreenSize(800.0f, 600.0f);
    QebPtr<XCamera> pCamera = new XCamera;
    pCamera->SetFrustum(-400.0f, 400.0f, -300.0f, 300.0f, 1.0f, 2000.0f, true);
    pCamera->SetPosition(XVector3f{0.0f, 0.0f, 500.0f});
    pCamera->SetLookAt(XVector3f{0.0f, 0.0f, 0.0f});
    pCamera->SetUpVector(XVector3f{0.0f, 1.0f, 0.0f});
    if (pRm->SetLayerCamera(ZarnHUDMan::kWorldCameraLayerName, static_cast<IXCamera*>(pCamera.Get())) < 0) return false;
    if (!std::filesystem::exists(kZarnHUDRestoreFuzzFace)) return true;
    // A UI root whose font folder lists no special character: every face
    // the HUD asks for is the fallback face.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("zarnhud_restore_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    QebSetDefaultFileSystem(QebNewDefaultFileSystem());
    cVUZ_Paths* pPaths = cVUZ_Paths::GetInstance();
    pPaths->AddAlias("[FONT]", "<FONT>", "/ui_fonts/");
    pPaths->SetRoot((root.string() + "/").c_str());
    cVUZ_String strFolder;
    pPaths->GetPath("[FONT]", "<FONT>", strFolder);
    std::filesystem::create_directories(std::string(strFolder.c_str()));
    std::ofstream(std::string(strFolder.c_str()) + "/specialchars_pc.txt") << "icons/none.png\r\n";
    FM_FontManager* pFonts = FM_FontManager::GetInstance();
    pFonts->SetFallbackFaceFile(kZarnHUDRestoreFuzzFace);
    if (pFonts->Initialise(2048.0f)) pFonts->AddFont(ZarnHUDDraw::kPlateFace, 20, 1021);
    return true;
  }();
  return s_bDrawing;
}

// The records of the name-plate layer that show a capture at the numbers'
// order; the frame's layers are emptied as its drawing would.
size_t ZarnHUDRestoreFuzzFrame(ZarnHUDDamage& number, float fTime) {
  number.GraphicalUpdate(fTime);
  XPrimitiveSystem& prims = XOpenGLRenderManager::c_pTheInstance->GetPrimitiveSystem();
  size_t uShown = 0;
  if (const XPrimitiveLayer* pPlates = prims.GetLayer(ZarnHUDMan::GetInstance()->GetNamePlateLayer()))
    for (int32_t i = 0; i < pPlates->m_Count; ++i)
      uShown += pPlates->m_pSubList[i].iOrder == 305 && pPlates->m_pSubList[i].uKind == XPrimitive::kQuad ? 1u : 0u;
  prims.ResetLayers();
  prims.Update(1.0f / 60.0f, 1);
  return uShown;
}

ZarnHUDMan& ZarnHUDRestoreFuzzHud() {
  static ZarnHUDMan* s_pHud = [] {
    QebAssertCapture capture;
    LogicalGuiInput::Shutdown();
    ZarnHUDMan* p = new ZarnHUDMan;
    p->AddRef();
    p->Initialize();
    return p;
  }();
  return *s_pHud;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;
  ZarnHUDMan& hud = ZarnHUDRestoreFuzzHud();
  FuzzRestoreOverlay(hud, pData, uSize, ZarnHUDMan::kOwnDataSize);
  for (int i = 0; i < 3; ++i) hud.LogicUpdate(static_cast<float>(i) / 60.0f);
  if (hud.GetPanelMode() > 3 || hud.GetChosenMode() > 3) std::abort();
  ZarnHUDDamage* pDamage = hud.GetDamageNumber(0);
  const bool bDrawn = ZarnHUDRestoreFuzzDrawing();
  if (bDrawn) {
    // A number on screen with its picture taken, as before a restore.
    hud.GraphicalUpdate(0.0f);
    pDamage->Start(10.0f, 20.0f, 0.0f, 37, 0);
    ZarnHUDRestoreFuzzFrame(*pDamage, 0.0f);
  }
  const CXPrimitiveCaptureNode* pBefore = pDamage->GetCapture();
  const size_t uRest = uSize > ZarnHUDMan::kOwnDataSize ? uSize - ZarnHUDMan::kOwnDataSize : 0;
  FuzzRestoreOverlay(*pDamage, pData + (uSize - uRest), uRest, ZarnHUDDamage::kOwnDataSize);
  if (bDrawn) {
    pDamage->PostRestoreSnapshot();
    hud.GraphicalUpdate(1.0f / 60.0f);
    const bool bShowing = !pDamage->IsIdle();
    // The frame after the restore: a showing number takes a new picture and
    // shows none; the next frame shows it once.
    if (ZarnHUDRestoreFuzzFrame(*pDamage, 1.0f / 60.0f) != 0) std::abort();
    if (bShowing && pBefore != nullptr && pDamage->GetCapture() == nullptr) std::abort();
    const size_t uNext = ZarnHUDRestoreFuzzFrame(*pDamage, 2.0f / 60.0f);
    if (uNext != (bShowing && pDamage->GetCapture() != nullptr ? 1u : 0u)) std::abort();
  }
  // Whatever was restored finishes within its rise: the match flow waits
  // for it.
  for (int i = 0; i < 101 && !pDamage->IsIdle(); ++i) pDamage->LogicUpdate(0.0f);
  if (!pDamage->IsIdle()) std::abort();
  pDamage->Start(0.0f, 0.0f, 0.0f, 1, 0);
  for (int i = 0; i < 100; ++i) pDamage->LogicUpdate(0.0f);
  if (!pDamage->IsIdle()) std::abort();
  return 0;
}
