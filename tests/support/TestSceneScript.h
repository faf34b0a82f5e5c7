// Scene scripts for tests that bind cameras or put content into layers:
// the render manager keeps a layer's camera on the script's own layer, so
// such a test installs a script first. Either the program's own script
// (data/Scripts/SceneScript.xss) or a small text of the test's.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "qeb/xrm/SceneScript.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "tests/support/SourceData.h"

namespace test_support {

// The program's scene script text (empty, with a test failure, when the
// file cannot be read).
inline std::string ProgramSceneScriptText() {
  std::ifstream in(SourceDataFolder() + "/Scripts/SceneScript.xss", std::ios::binary);
  std::string strScript((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(strScript.empty()) << "the program's scene script could not be read";
  return strScript;
}

// Parses the text into a new script of that screen size and installs it on
// the manager, whose reference is then the only one. Returns the script
// (null when the text does not parse, with a test failure).
inline SceneScript* InstallSceneScript(XOpenGLRenderManager* pRm, const char* pszText, int32_t iWidth = 1280,
                                       int32_t iHeight = 720) {
  auto* pScript = new SceneScript(iWidth, iHeight);
  pScript->AddRef();
  const HRESULT hr = pScript->Parse(pszText);
  EXPECT_EQ(hr, 0) << "the test's scene script does not parse";
  if (FAILED(hr)) {
    pScript->Release();
    return nullptr;
  }
  if (pRm != nullptr) pRm->SetSceneScript(pScript);
  pScript->Release();
  return pRm != nullptr ? pScript : nullptr;
}

inline SceneScript* InstallProgramSceneScript(XOpenGLRenderManager* pRm, int32_t iWidth = 1280,
                                              int32_t iHeight = 720) {
  const std::string strScript = ProgramSceneScriptText();
  return InstallSceneScript(pRm, strScript.c_str(), iWidth, iHeight);
}

// A small script with the primitive capture's scratch pass (a 512 x 512
// surface and its two layers) and one layer drawn to the display.
inline constexpr const char* kCaptureSceneScript =
    "Define Surface 'PrimScratch' Format 'ARGB8' Width 512 Height 512 MinFilter 'Linear' MagFilter 'Linear'\n"
    "Define Canvas 'DRC_PrimScratch' Colour 'PrimScratch' Depth None\n"
    "Define Pass 'Screen' Using Canvas None Transparent\n"
    "{\n\t'Layer_Screen'\n}\n"
    "Define Pass 'Pass_PrimScratch' Using Canvas 'DRC_PrimScratch' Transparent\n"
    "{\n\t'Layer_PrimScratch'\n\t'Layer_PrimScratch3D'\n}\n";

}  // namespace test_support
