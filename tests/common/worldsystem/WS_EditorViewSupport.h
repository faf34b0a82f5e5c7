// The world editor's drawing as its view sets it up, for the pick's tests and
// benchmark: the program's scene script with the editor's passes added, the
// primitive system in its editor mode, the level's three tier layers of
// "WorldEditor" at a view size under one orthographic camera (one world unit
// a pixel, the origin in the middle), and an opaque white picture for
// texture nodes. No test framework here: failures come back as false.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/worldsystem/WS_ShaderProgram.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xsogl/XGLWindows.h"
#include "tests/common/worldsystem/WS_ProgramRenderManager.h"
#include "tests/support/SourceData.h"

namespace wstest {

// The editor's passes, as the editor adds them to the game's script.
inline std::string EditorScriptText() {
  std::ifstream editor(test_support::SourceDataFolder() + "/Scripts/EditorSceneScript.xss", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(editor)), std::istreambuf_iterator<char>());
}

// On a started manager: the editor's script and primitive mode. Without
// bWithEditorPasses the script is the game's alone, as the editor finds it
// before its view first draws.
inline bool StartEditorDrawing(ProgramRenderManager& rm, std::string& rWhy, bool bWithEditorPasses = true) {
  const std::string strEditor = EditorScriptText();
  if (strEditor.empty() ||
      !rm.InstallScript(ProgramRenderManager::ProgramScriptText() + (bWithEditorPasses ? "\n" + strEditor : ""),
                        rWhy))
    return false;
  // The editor's run modes start the primitive system in its editor mode,
  // whose silhouettes key a texture's shape by its own coordinates.
  XOpenGLPrimitiveSystem& primitives = rm.Get()->GetPrimitiveSystem();
  primitives.Shutdown();
  if (primitives.Initialise(primitives.GetMaxLayersLimit(), primitives.GetMaxItemsLimit(), true)) return true;
  rWhy = "the primitive system does not start in its editor mode";
  return false;
}

// The view: "WorldEditor" at the size, its layers in the world's tier slots
// with a new camera (one reference, the caller's).
inline bool SetUpEditorView(WS_System& world, SceneScript& script, int32_t iWidth, int32_t iHeight,
                            XCamera*& rpCamera) {
  ScenePass* pEditor = script.FindPass("WorldEditor");
  if (pEditor == nullptr) return false;
  pEditor->SetViewport(0.0f, 0.0f, static_cast<float>(iWidth), static_cast<float>(iHeight));
  rpCamera = WS_ShaderProgram::CreatePassCamera(static_cast<float>(iWidth), static_cast<float>(iHeight));
  if (rpCamera == nullptr) return false;
  const char* apLayers[3] = {"WorldEditor:PPL_EDITOR_1", "WorldEditor:PPL_EDITOR_2", "WorldEditor:PPL_EDITOR_3"};
  for (int32_t i = 0; i < 3; ++i) {
    SceneLayer* pLayer = script.FindLayer(apLayers[i]);
    if (pLayer == nullptr) return false;
    pLayer->SetAttachment(rpCamera);
    world.SetSceneLayer(i, pLayer);
  }
  return true;
}

// A 16 x 16 opaque white texture on the current context (0 when none).
inline uint32_t MakeWhiteTexture() {
  XGLWindows* gl = XGLWindows::GetInstance();
  const std::vector<uint8_t> white(16 * 16 * 4, 255);
  uint32_t uTexture = 0;
  gl->GenTextures(1, &uTexture);
  gl->BindTexture(XGL_TEXTURE_2D, uTexture);
  gl->TexImage2D(XGL_TEXTURE_2D, 0, XGL_RGBA, 16, 16, 0, XGL_RGBA, XGL_UNSIGNED_BYTE, white.data());
  gl->BindTexture(XGL_TEXTURE_2D, 0);
  return uTexture;
}

}  // namespace wstest
