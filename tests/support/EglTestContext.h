// An off-screen OpenGL context for the tests and benchmarks that draw on a
// real driver (Mesa's llvmpipe through EGL's surfaceless platform), and the
// world system's shader files read straight from the source tree.
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "common/worldsystem/WS_ShaderProgram.h"
#include "qeb/xsogl/XGLWindows.h"
#include "sys/gl/SysGlEgl.h"
#include "tests/support/SourceData.h"

namespace test_support {

// Forgets the engine's context and driver, then makes a 4.5 context (null,
// with the reason in strWhy, where EGL has none).
inline std::unique_ptr<sys::GlEglContext> MakeEglTestContext(std::string& strWhy) {
  XGLWindows* gl = XGLWindows::GetInstance();
  gl->SetContext(nullptr);
  gl->SetDriver(nullptr, nullptr);
  gl->Reset();
  return sys::GlEglContext::Create(4, 5, 64, 32, nullptr, strWhy);
}

// The same in a window of its own on the X server named (null, with the
// reason, where there is none).
inline std::unique_ptr<sys::GlEglContext> MakeEglWindowTestContext(const std::string& strDisplay,
                                                                   std::string& strWhy) {
  XGLWindows* gl = XGLWindows::GetInstance();
  gl->SetContext(nullptr);
  gl->SetDriver(nullptr, nullptr);
  gl->Reset();
  return sys::GlEglContext::CreateInWindow(4, 5, 64, 32, strDisplay.c_str(), strWhy);
}

// The engine forgets the context before it goes.
inline void ReleaseEglTestContext(std::unique_ptr<sys::GlEglContext>& pEgl) {
  XGLWindows::GetInstance()->SetContext(nullptr);
  XGLWindows::GetInstance()->SetDriver(nullptr, nullptr);
  pEgl.reset();
}

// The world system's programs and textures come from the build's data
// folder (the source files linked there, and the textures the build
// paints beside them); UseSourceShaderFiles(false) gives the program's own
// storage back.
inline void UseSourceShaderFiles(bool bUse) {
  if (!bUse) {
    WS_ShaderProgram::SetSourceRoot("bootCommon:/Shaders/");
    WS_ShaderProgram::SetSourceReader(nullptr);
    return;
  }
  WS_ShaderProgram::SetSourceRoot((DataFolder() + "/Shaders/").c_str());
  WS_ShaderProgram::SetSourceReader([](const char* pszPath, std::string& rText) {
    std::ifstream in(pszPath, std::ios::binary);
    rText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !rText.empty();
  });
}

}  // namespace test_support
