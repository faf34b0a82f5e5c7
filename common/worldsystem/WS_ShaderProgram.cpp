/*
 * Turns program names into GLSL text and linked OpenGL programs, and makes and frees the textures,
 * framebuffers, buffers and cameras that passes draw with. Create runs the whole path: LoadSource
 * maps a name to a file with SourcePath, reads it through ReadFile and vets it with CheckSource,
 * then CompileStage builds both stages and the pair is linked. The source root, the optional
 * reader and the abandoning flag are shared by all instances, so they must be set before the calls
 * that depend on them. The release functions for driver objects ask CanDelete whether to delete
 * the object or only forget its name.
 */
#include "common/worldsystem/WS_ShaderProgram.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/worldsystem/WS_Report.h"
#include "qeb/stream/XFile.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xsogl/XGLContextBase.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XGLProgramLink.h"
#include "sys/base/SysFile.h"
#include "sys/gl/SysGlContext.h"

namespace WS_ShaderProgramImpl {

// Bounds both the bytes ReadFile gathers itself and the text LoadSource accepts: 1 << 20 is
// 1,048,576 bytes.
constexpr uint32_t kMaxSourceBytes = 1u << 20;

// Null makes ReadFile open the path itself through XFile.
WS_ShaderProgram::SourceReader g_pfnReader = nullptr;

// A function-local static is built on first use, so the root is ready even when another static's
// constructor asks for it.
std::string& Root() {
  static std::string s_strRoot = "bootCommon:/Shaders/";
  return s_strRoot;
}

// Answers 0 on failure with the shader object already deleted, so the caller has nothing to free.
// With pLog the driver's text goes to the caller and nothing is reported; without it the failure
// is reported here, which Create relies on. When CreateShader gives no name, 0 comes back with
// neither log nor report.
uint32_t CompileStage(uint32_t uType, const std::string& strText, const char* pszName, std::string* pLog = nullptr) {
  XGLWindows* gl = XGLWindows::GetInstance();
  const uint32_t uShader = gl->CreateShader(uType);
  if (uShader == 0) return 0;
  const char* pszText = strText.c_str();
  // Null lengths make the driver read up to the terminating zero. CheckSource refuses zero bytes,
  // so text that came through LoadSource is not cut short here.
  gl->ShaderSource(uShader, 1, &pszText, nullptr);
  gl->CompileShader(uShader);
  int32_t iCompiled = 0;
  gl->GetShaderiv(uShader, XGL_COMPILE_STATUS, &iCompiled);
  if (iCompiled == 0) {
    char szLog[1024] = {};
    int32_t iLength = 0;
    gl->GetShaderInfoLog(uShader, static_cast<int32_t>(sizeof(szLog) - 1), &iLength, szLog);
    if (pLog != nullptr)
      *pLog = szLog;
    else
      WS_Report(30, "WS_ShaderProgram::Create --> %s does not compile: %s", pszName, szLog);
    gl->DeleteShader(uShader);
    return 0;
  }
  return uShader;
}

}  // namespace WS_ShaderProgramImpl

WS_ShaderProgram::~WS_ShaderProgram() { Release(); }

// SourcePath appends the path with no separator, so the root has to end in its own slash. Null
// leaves the root empty.
void WS_ShaderProgram::SetSourceRoot(const char* pszRoot) {
  WS_ShaderProgramImpl::Root() = pszRoot ? pszRoot : "";
}

const std::string& WS_ShaderProgram::GetSourceRoot() { return WS_ShaderProgramImpl::Root(); }

// With the default root, "Root.System.WSDamageV.Vert" loses its prefix and extension, its inner
// dots become slashes, and the result is "bootCommon:/Shaders/System/WSDamageV.vert". Only the
// extension is lower-cased; the path keeps its case.
std::string WS_ShaderProgram::SourcePath(const char* pszName) {
  if (pszName == nullptr) return {};
  const std::string strName = pszName;
  static const std::string kPrefix = "Root.";
  const size_t uDot = strName.rfind('.');
  // Something must stand between the prefix and the last dot: that dot is at 4 in "Root.Vert" and
  // at 5 in "Root..Vert", neither above the prefix size of 5. This also keeps strPath non-empty
  // for front() and back() below.
  if (strName.rfind(kPrefix, 0) != 0 || uDot == std::string::npos || uDot <= kPrefix.size()) return {};
  std::string strExtension = strName.substr(uDot + 1);
  // std::tolower is undefined for negative values, hence the step through unsigned char.
  for (char& c : strExtension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (strExtension != "vert" && strExtension != "frag") return {};
  std::string strPath = strName.substr(kPrefix.size(), uDot - kPrefix.size());
  for (char& c : strPath) {
    if (c == '.') c = '/';
    // Names are plain: no way out of the shader folder.
    if (c == '\\' || c == ':') return {};
  }
  // An empty name part shows up as a doubled slash: "Root.A..B.Vert" has become "A//B" by now.
  if (strPath.find("//") != std::string::npos || strPath.front() == '/' || strPath.back() == '/') return {};
  return GetSourceRoot() + strPath + "." + strExtension;
}

// A plain text scan, not a parser: braces inside comments count, "main" may stand anywhere, and
// bytes from 0x80 up pass. The first reason found is the one returned.
std::string WS_ShaderProgram::CheckSource(const std::string& rText) {
  if (rText.empty()) return "it is empty";
  int64_t iDepth = 0;
  for (size_t i = 0; i < rText.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(rText[i]);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') || c == 0x7F)
      return "it is not a program text (a control byte at byte " + std::to_string(i) + ")";
    if (c == '{') ++iDepth;
    // Tested at each closing brace, because a text such as "} {" would end at depth 0 and pass the
    // final balance test.
    if (c == '}' && --iDepth < 0) return "a closing brace has no opening one";
  }
  // Only blanks may come before the line; a comment or a byte order mark ahead of it is refused.
  // The npos test has to come first, since compare throws for a position past the end.
  const size_t uFirst = rText.find_first_not_of(" \t\r\n");
  if (uFirst == std::string::npos || rText.compare(uFirst, 8, "#version") != 0)
    return "it does not start with a #version line";
  if (iDepth != 0) return "its braces do not close (the file may be cut short)";
  if (rText.find("main") == std::string::npos) return "it has no main function";
  return std::string();
}

// Gives text only together with true; each refusal leaves rText empty, so a caller cannot compile
// a rejected file by mistake.
bool WS_ShaderProgram::LoadSource(const char* pszName, std::string& rText) {
  rText.clear();
  const std::string strPath = SourcePath(pszName);
  if (strPath.empty()) {
    WS_Report(30, "WS_ShaderProgram::LoadSource --> %s is not a program name", pszName ? pszName : "(null)");
    return false;
  }
  // The passes that use a program that cannot be had draw without it; the
  // line names the file on the host and why.
  auto Refuse = [&](const std::string& strWhy) {
    WS_Report(30, "WS_ShaderProgram::LoadSource --> %s (%s) cannot be used: %s; what uses it draws without it",
              pszName, QebNameWithHostPath(strPath.c_str()).c_str(), strWhy.c_str());
    rText.clear();
    return false;
  };
  // Forgets any failure left by an earlier file, which would otherwise be reported as the reason
  // for this one.
  sys::ClearLastDataFileFailure();
  const bool bRead = ReadFile(strPath.c_str(), rText);
  if (!bRead || rText.empty()) {
    const sys::DataFileError eWhy = sys::GetLastDataFileFailure().eError;
    if (eWhy != sys::DataFileError::kNone) return Refuse(std::string("it is ") + sys::DescribeDataFileError(eWhy));
    return Refuse(bRead || rText.empty() ? "it cannot be read or is empty" : "it cannot be read");
  }
  // ReadFile stops at the limit without saying so. Reading full 4096-byte chunks, it ends a longer
  // file at exactly 1,048,576 bytes, so that size has to be refused as well: it cannot be told
  // from a cut text.
  if (rText.size() >= WS_ShaderProgramImpl::kMaxSourceBytes) return Refuse("it is larger than 1 MiB");
  const std::string strWhy = CheckSource(rText);
  if (!strWhy.empty()) return Refuse(strWhy);
  return true;
}

// Compiles into a throwaway shader object and touches no program. True can also mean that nothing
// was tested, so Create may still fail afterwards.
bool WS_ShaderProgram::CompilesOnDevice(bool bVertex, const std::string& rText, const char* pszName) {
  using namespace WS_ShaderProgramImpl;
  XGLWindows* gl = XGLWindows::PeekInstance();
  XGLContextBase* pContext = gl != nullptr && gl->IsInitialised() ? gl->GetContext() : nullptr;
  sys::GlContext* pNative = pContext ? pContext->GetNativeContext() : nullptr;
  // Only on the thread that draws: making the context current here would
  // take it from that thread.
  if (pNative == nullptr || !pNative->IsCurrent()) return true;
  std::string strLog;
  // Handing over strLog keeps CompileStage silent, so a failure gives one line instead of two. The
  // log stays empty when no shader object could be made.
  const uint32_t uShader = CompileStage(bVertex ? XGL_VERTEX_SHADER : XGL_FRAGMENT_SHADER, rText, pszName, &strLog);
  if (uShader == 0) {
    while (!strLog.empty() && (strLog.back() == '\n' || strLog.back() == '\r')) strLog.pop_back();
    WS_Report(30, "WS_ShaderProgram::LoadSource --> %s (%s) cannot be used: it does not compile (%s); what uses it "
              "draws without it",
              pszName, QebNameWithHostPath(SourcePath(pszName).c_str()).c_str(), strLog.c_str());
    return false;
  }
  gl->DeleteShader(uShader);
  return true;
}

// An empty file counts as a failure. The size limit is applied only to the XFile path; what an
// installed reader returns is measured later by LoadSource.
bool WS_ShaderProgram::ReadFile(const char* pszPath, std::string& rBytes) {
  rBytes.clear();
  if (pszPath == nullptr) return false;
  bool bRead = false;
  if (WS_ShaderProgramImpl::g_pfnReader != nullptr) {
    bRead = WS_ShaderProgramImpl::g_pfnReader(pszPath, rBytes);
  } else {
    XFile file;
    bRead = SUCCEEDED(file.Open(pszPath, kOpen_Read | kOpen_NoFileEvent));
    char chunk[4096];
    uint32_t uRead = 0;
    // A successful read of zero bytes marks the end of the file.
    while (bRead && SUCCEEDED(file.Read(chunk, sizeof(chunk), &uRead)) && uRead > 0) {
      if (rBytes.size() + uRead > WS_ShaderProgramImpl::kMaxSourceBytes) break;
      rBytes.append(chunk, uRead);
    }
    if (bRead) file.Close();
  }
  return bRead && !rBytes.empty();
}

void WS_ShaderProgram::SetSourceReader(SourceReader pfnReader) {
  WS_ShaderProgramImpl::g_pfnReader = pfnReader;
}

namespace WS_ShaderProgramImpl {
bool s_bAbandoning = false;  // main thread only
// Whether driver objects may be deleted.
bool CanDelete(XGLWindows* gl) { return gl != nullptr && gl->IsInitialised() && !s_bAbandoning; }
}  // namespace WS_ShaderProgramImpl

void WS_ShaderProgram::SetAbandoning(bool bAbandoning) { WS_ShaderProgramImpl::s_bAbandoning = bAbandoning; }

// The name is zeroed even when nothing could be deleted, so a second call does nothing.
void WS_ShaderProgram::ReleaseTexture(uint32_t& rTexture) {
  XGLWindows* gl = XGLWindows::PeekInstance();
  if (rTexture != 0 && WS_ShaderProgramImpl::CanDelete(gl)) gl->DeleteTextures(1, &rTexture);
  rTexture = 0;
}

uint64_t WS_ShaderProgram::GetDeviceSerial() {
  XGLWindows* gl = XGLWindows::PeekInstance();
  XGLContextBase* pContext = gl ? gl->GetContext() : nullptr;
  sys::GlContext* pNative = pContext ? pContext->GetNativeContext() : nullptr;
  return pNative ? pNative->GetSerial() : 0;
}

// More than a query: when the context is not current on this thread, the last step tries to make
// it current, and only a result of 0 counts as ready.
bool WS_ShaderProgram::IsDeviceReady() {
  XGLWindows* gl = XGLWindows::PeekInstance();
  if (gl == nullptr || !gl->IsInitialised() || !gl->SupportsFramebufferObjects()) return false;
  XGLContextBase* pContext = gl->GetContext();
  sys::GlContext* pNative = pContext ? pContext->GetNativeContext() : nullptr;
  if (pNative == nullptr) return false;
  return pNative->IsCurrent() || pContext->MakeCurrent() == 0;
}

// The old program is released first, so a failed call leaves the object without a program rather
// than with the previous one.
bool WS_ShaderProgram::Create(const char* pszVertexName, const char* pszFragmentName) {
  using namespace WS_ShaderProgramImpl;
  Release();
  std::string strVertex, strFragment;
  // Both texts are loaded before the first driver call, so a missing file never leaves a shader
  // object behind.
  if (!LoadSource(pszVertexName, strVertex) || !LoadSource(pszFragmentName, strFragment)) return false;
  XGLWindows* gl = XGLWindows::GetInstance();
  const uint32_t uVertex = CompileStage(XGL_VERTEX_SHADER, strVertex, pszVertexName);
  // The fragment stage is skipped when the vertex stage failed, so on failure the vertex shader is
  // the only object that can be left to delete.
  const uint32_t uFragment = uVertex ? CompileStage(XGL_FRAGMENT_SHADER, strFragment, pszFragmentName) : 0;
  if (uVertex == 0 || uFragment == 0) {
    if (uVertex) gl->DeleteShader(uVertex);
    return false;
  }
  const uint32_t uProgram = XGLProgramLink::Link(uVertex, uFragment, nullptr);
  if (uProgram == 0) {
    WS_Report(30, "WS_ShaderProgram::Create --> %s and %s do not link", pszVertexName, pszFragmentName);
    return false;
  }
  m_uProgram = uProgram;
  return true;
}

void WS_ShaderProgram::Release() {
  if (m_uProgram == 0) return;
  if (XGLWindows* gl = XGLWindows::PeekInstance(); WS_ShaderProgramImpl::CanDelete(gl))
    gl->DeleteProgram(m_uProgram);
  m_uProgram = 0;
}

// -1 also stands for "no program". OpenGL ignores uniform writes to location -1, but an attribute
// location has to be tested before use, as CreateGeometry does.
int32_t WS_ShaderProgram::Uniform(const char* pszName) const {
  return m_uProgram ? XGLWindows::GetInstance()->GetUniformLocation(m_uProgram, pszName) : -1;
}

int32_t WS_ShaderProgram::Attribute(const char* pszName) const {
  return m_uProgram ? XGLWindows::GetInstance()->GetAttribLocation(m_uProgram, pszName) : -1;
}

// Both names are overwritten unread, so a target already held in them must be released before the
// call. Texture unit state is not kept: the 2D binding ends at 0.
bool WS_ShaderProgram::CreateTarget(int32_t iWidth, int32_t iHeight, uint32_t uInternalFormat,
                                    uint32_t uFormat, uint32_t& rTexture, uint32_t& rFramebuffer) {
  XGLWindows* gl = XGLWindows::GetInstance();
  gl->GenTextures(1, &rTexture);
  gl->BindTexture(XGL_TEXTURE_2D, rTexture);
  // OpenGL's default minifying filter expects mipmaps; with only level 0 present the texture would
  // be incomplete without this.
  gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MIN_FILTER, static_cast<int32_t>(XGL_NEAREST));
  gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MAG_FILTER, static_cast<int32_t>(XGL_NEAREST));
  gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_WRAP_S, static_cast<int32_t>(XGL_CLAMP_TO_EDGE));
  gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_WRAP_T, static_cast<int32_t>(XGL_CLAMP_TO_EDGE));
  gl->TexImage2D(XGL_TEXTURE_2D, 0, static_cast<int32_t>(uInternalFormat), iWidth, iHeight, 0, uFormat,
                 XGL_UNSIGNED_BYTE, nullptr);
  gl->BindTexture(XGL_TEXTURE_2D, 0);
  // Taken before the new framebuffer is bound, so that the binding can be put back on success and
  // failure alike.
  const uint32_t uPrevious = gl->GetFramebufferToRestore();
  gl->GenFramebuffers(1, &rFramebuffer);
  gl->BindFramebuffer(XGL_FRAMEBUFFER, rFramebuffer);
  gl->FramebufferTexture2D(XGL_FRAMEBUFFER, XGL_COLOR_ATTACHMENT0, XGL_TEXTURE_2D, rTexture, 0);
  // glIsFramebuffer is true only for a name that has been bound once, so this test has to follow
  // the bind.
  const bool bComplete =
      gl->IsFramebuffer(rFramebuffer) && gl->CheckFramebufferStatus(rFramebuffer) == XGL_FRAMEBUFFER_COMPLETE;
  gl->BindFramebuffer(XGL_FRAMEBUFFER, uPrevious);
  if (!bComplete) {
    WS_Report(30, "WS_ShaderProgram::CreateTarget --> Problems initialising frame buffer (%d x %d)", iWidth,
              iHeight);
    ReleaseTarget(rTexture, rFramebuffer);
    return false;
  }
  return true;
}

void WS_ShaderProgram::ReleaseTarget(uint32_t& rTexture, uint32_t& rFramebuffer) {
  XGLWindows* gl = XGLWindows::PeekInstance();
  if (WS_ShaderProgramImpl::CanDelete(gl)) {
    if (rFramebuffer != 0) gl->DeleteFramebuffers(1, &rFramebuffer);
    if (rTexture != 0) gl->DeleteTextures(1, &rTexture);
  }
  rTexture = 0;
  rFramebuffer = 0;
}

void WS_ShaderProgram::GetViewport(int32_t aViewport[4]) {
  XGLWindows* gl = XGLWindows::PeekInstance();
  const XGLContextBase* pContext = gl ? gl->GetContext() : nullptr;
  for (int i = 0; i < 4; ++i) aViewport[i] = pContext ? static_cast<int32_t>(pContext->m_Viewport[i]) : 0;
}

// pszLayer may be null when only the pass matters, and either size pointer may be null.
bool WS_ShaderProgram::FindScriptPass(const char* pszPass, const char* pszLayer, float* pfWidth,
                                      float* pfHeight) {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRenderManager ? pRenderManager->GetSceneScript() : nullptr;
  if (pScript == nullptr) return true;
  ScenePass* pPass = pScript->FindPass(pszPass);
  SceneLayer* pLayer = pszLayer ? pScript->FindLayer(pszLayer) : nullptr;
  QEB_ASSERT(pPass != NULL && "m_pScenePass != NULL");
  QEB_ASSERT((pszLayer == nullptr || pLayer != NULL) && "m_pSceneLayer != NULL");
  if (pPass == nullptr || (pszLayer != nullptr && pLayer == nullptr)) {
    // Names the missing part: the pass when the layer was found or not asked for, otherwise the
    // layer, even if the pass is missing too.
    WS_Report(50, "WS_ShaderProgram::FindScriptPass --> the scene script has no %s",
              pLayer     ? pszPass
              : pszLayer ? pszLayer
                         : pszPass);
    return false;
  }
  float aViewport[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  pPass->GetViewport(aViewport);
  if (pfWidth) *pfWidth = aViewport[2];
  if (pfHeight) *pfHeight = aViewport[3];
  return true;
}

// The device is asked last because IsDeviceReady may switch the current context, which is
// pointless without a script to draw.
SceneScript* WS_ShaderProgram::FindDrawingScript() {
  XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager();
  if (pRm == nullptr || pRm->GetContext() == nullptr || pRm->GetSceneScript() == nullptr) return nullptr;
  return IsDeviceReady() ? pRm->GetSceneScript() : nullptr;
}

// A viewport of 1920 x 1080 gives a frustum from -960 to 960 across and -540 to 540 upwards. The
// reference added here belongs to the caller.
XCamera* WS_ShaderProgram::CreatePassCamera(float fWidth, float fHeight) {
  if (!(std::isfinite(fWidth) && std::isfinite(fHeight) && fWidth > 0.0f && fHeight > 0.0f)) return nullptr;
  XCamera* pCamera = new XCamera;
  pCamera->AddRef();
  pCamera->SetFrustum(-fWidth * 0.5f, fWidth * 0.5f, -fHeight * 0.5f, fHeight * 0.5f, -1.0f, 1.0f, true);
  return pCamera;
}

void WS_ShaderProgram::ReleaseCamera(XCamera*& rpCamera) {
  if (rpCamera != nullptr) rpCamera->Release();
  rpCamera = nullptr;
}

// glUniform calls act on the program in use, so this object's program must be bound first. A
// program without the uniform is left alone.
void WS_ShaderProgram::SetCamera(const XCamera& camera) const {
  const int32_t iLocation = Uniform("ModelViewProj");
  if (iLocation == -1) return;
  XGLWindows::GetInstance()->UniformMatrix4fv(iLocation, 1, 0,
                                              &const_cast<XCamera&>(camera).GetProjectionMatrix().m11);
}

// On false the names may still be set, for instance when the program has no "INvertPosition", so
// the caller has to pass them to ReleaseGeometry in that case too.
bool WS_ShaderProgram::CreateGeometry(const float* pPositions, size_t uBytes, uint32_t& rVertexArray,
                                      uint32_t& rBuffer) const {
  XGLWindows* gl = XGLWindows::GetInstance();
  gl->GenVertexArrays(1, &rVertexArray);
  gl->BindVertexArray(rVertexArray);
  gl->GenBuffers(1, &rBuffer);
  gl->BindBuffer(XGL_ARRAY_BUFFER, rBuffer);
  gl->BufferData(XGL_ARRAY_BUFFER, static_cast<intptr_t>(uBytes), pPositions, XGL_STATIC_DRAW);
  const int32_t iPosition = Attribute("INvertPosition");
  if (iPosition >= 0) {
    // The stride of 12 bytes is three 4-byte floats, so uBytes is 12 per vertex: a triangle takes
    // 36. The call ties the buffer bound now to the vertex array, so both must be bound here.
    gl->VertexAttribPointer(static_cast<uint32_t>(iPosition), 3, XGL_FLOAT, 0, 12, nullptr);
    gl->EnableVertexAttribArray(static_cast<uint32_t>(iPosition));
  }
  gl->BindVertexArray(0);
  gl->BindBuffer(XGL_ARRAY_BUFFER, 0);
  return rVertexArray != 0 && rBuffer != 0 && iPosition >= 0;
}

void WS_ShaderProgram::ReleaseGeometry(uint32_t& rVertexArray, uint32_t& rBuffer) {
  XGLWindows* gl = XGLWindows::PeekInstance();
  if (WS_ShaderProgramImpl::CanDelete(gl)) {
    if (rBuffer != 0) gl->DeleteBuffers(1, &rBuffer);
    if (rVertexArray != 0) gl->DeleteVertexArrays(1, &rVertexArray);
  }
  rBuffer = 0;
  rVertexArray = 0;
}

// glClear obeys the scissor test and the colour mask, so the first is turned off and the second
// opened; otherwise parts or channels of the target would keep old contents.
void WS_ShaderProgram::ClearTarget(uint32_t uFramebuffer) {
  XGLWindows* gl = XGLWindows::GetInstance();
  const uint32_t uPrevious = gl->GetFramebufferToRestore();
  float aClear[4];
  gl->GetClearColor(aClear);
  const bool bScissor = gl->IsEnabled(XGL_SCISSOR_TEST);
  gl->Disable(XGL_SCISSOR_TEST);
  gl->BindFramebuffer(XGL_FRAMEBUFFER, uFramebuffer);
  gl->ColorMask(1, 1, 1, 1);
  gl->ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  gl->Clear(XGL_COLOR_BUFFER_BIT);
  gl->ClearColor(aClear[0], aClear[1], aClear[2], aClear[3]);
  gl->BindFramebuffer(XGL_FRAMEBUFFER, uPrevious);
  if (bScissor) gl->Enable(XGL_SCISSOR_TEST);
}
