#include "common/worldsystem/WS_System.h"

#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/xbase/QebAssert.h"

namespace {
WS_System* c_pTheInstance = nullptr;
}

WS_System::WS_System() { Reset(); }

WS_System* WS_System::GetInstance() {
  if (!c_pTheInstance) c_pTheInstance = new WS_System();
  QEB_ASSERT(c_pTheInstance);
  return c_pTheInstance;
}

WS_System* WS_System::PeekInstance() { return c_pTheInstance; }

void WS_System::DestroyInstance() {
  delete c_pTheInstance;
  c_pTheInstance = nullptr;
}

void WS_System::Reset() {
  m_eRunMode = WS_MODE_NONE;
  m_fTotalTime = 0.0f;
  m_fFrameTime = 0.0f;
  m_bViewDirty = true;
  m_bShellOption = false;
  m_strThemeName = "NoName";
  m_bInitialised = false;
}

bool WS_System::Initialise(int32_t iRunMode, const char* /*pszRootPath*/, bool bShellOption) {
  if (iRunMode != WS_MODE_EDITOR && iRunMode != WS_MODE_RUNTIME && iRunMode != WS_MODE_BOTH)
    QEB_ASSERT(iRunMode == WS_MODE_EDITOR || iRunMode == WS_MODE_RUNTIME || iRunMode == WS_MODE_BOTH);
  m_bShellOption = bShellOption;
  m_eRunMode = iRunMode;
  if (m_bInitialised) return true;
  m_bInitialised = true;
  return true;
}

bool WS_System::InitialiseCollision() {
  if (m_bCollisionInitialised) return true;
  // The collision manager's camera belongs to the renderer of the world,
  // which is not part of this build: there is nothing to set up.
  m_bCollisionInitialised = true;
  return true;
}

bool WS_System::Shutdown() {
  if (m_bInitialised) Reset();
  m_bInitialised = false;
  return true;
}

void WS_System::ResetWorld() {
  m_fTotalTime = 0.0f;
  m_fFrameTime = 0.0f;
  m_bViewDirty = true;
}

float WS_System::GetAbsoluteTime() const {
  QEB_ASSERT(m_AbsoluteTimeProvider &&
             "WS_System::m_AbsoluteTimeProvider m_AbsoluteTimeProvider NOT PRESENT!");
  return m_AbsoluteTimeProvider ? m_AbsoluteTimeProvider() : 0.0f;
}

bool WS_System::Update(float fStep) {
  if (!m_bInitialised) return false;
  m_fFrameTime = fStep;
  m_fTotalTime += fStep;
  return true;
}

bool WS_System::SerialiseOutState(StreamWriter& writer) const {
  const uint8_t aState[2] = {kStateVersion, static_cast<uint8_t>(IsWorldReady() ? 1 : 0)};
  return SUCCEEDED(writer.WriteBytes(aState, sizeof(aState)));
}

bool WS_System::SerialiseInState(StreamReader& reader) {
  uint8_t aState[2] = {0, 0};
  if (FAILED(reader.ReadBytes(aState, sizeof(aState)))) return false;
  if (aState[0] != kStateVersion || aState[1] != (IsWorldReady() ? 1 : 0)) return false;
  m_bStateRestored = true;
  return true;
}
