/*
 * Copies a texture's pixels into one of several caller-supplied memory buffers, each with a state
 * and a time stamp behind its own lock. PreInitialise must come first, then Initialise with the
 * buffer list, then the capture size and the capturing switch. Capture picks a free buffer, marks
 * it as being written, reads the texture back through OpenGL and frees it again with a new stamp.
 * The pixel memory stays the caller's: shutting down only forgets the pointers.
 */
#include "qeb/xsogl/XOglTwitch.h"

#include <limits>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglContext.h"

namespace {

void XOglTwitchReport(int32_t iLine, const char* pszMessage) {
  // The line is a parameter because __LINE__ used here would name this helper instead of the place
  // that failed.
  QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), iLine, pszMessage);
}

}  // namespace

// --- A capture buffer ----------------------------------------------------------

XOglTwitchBuffer::XOglTwitchBuffer() {
  // The lock must exist before Reset, which takes it; the destructor runs the two steps in the
  // opposite order for the same reason.
  m_Lock.Initialise();
  Reset();
}

XOglTwitchBuffer::~XOglTwitchBuffer() {
  Reset();
  m_Lock.Shutdown();
}

void XOglTwitchBuffer::SetState(int32_t iState) {
  XTCriticalSectionLock lock(m_Lock);
  m_iState = iState;
}

int32_t XOglTwitchBuffer::GetState() {
  XTCriticalSectionLock lock(m_Lock);
  return m_iState;
}

void XOglTwitchBuffer::ReleaseBuffer() {
  XTCriticalSectionLock lock(m_Lock);
  // State and time change under one lock. A time of 0 marks the buffer as never filled, which
  // makes it a preferred choice for Capture.
  m_iState = kFree;
  m_fTimeStamp = 0.0f;
}

void XOglTwitchBuffer::SetTimeStamp(float fTime) {
  XTCriticalSectionLock lock(m_Lock);
  m_fTimeStamp = fTime;
}

float XOglTwitchBuffer::GetTimeStamp() {
  XTCriticalSectionLock lock(m_Lock);
  return m_fTimeStamp;
}

void XOglTwitchBuffer::Reset() {
  XTCriticalSectionLock lock(m_Lock);
  m_pTwitchBuffer = nullptr;
  m_iState = kFree;
  m_fTimeStamp = 0.0f;
  m_uFlag = 0;
}

// --- The capture -----------------------------------------------------------------

XOglTwitch::XOglTwitch() { Shutdown(); }

XOglTwitch::~XOglTwitch() { Shutdown(); }

bool XOglTwitch::PreInitialise(XTextureMap* pCaptureTexture) {
  if (m_uPreInitialised) return true;
  if (!pCaptureTexture) {
    XOglTwitchReport(__LINE__, "XOglTwitch --> You must have a CaptureFrom Texture to Initialise the OglTwitch API");
    Shutdown();
    return false;
  }
  m_pCaptureTexture = pCaptureTexture;
  m_uPreInitialised = 1;
  return true;
}

bool XOglTwitch::Initialise(void* const* ppBuffers, uint32_t uCount) {
  // A second call keeps the first buffer list and ignores the new one; Shutdown must come in
  // between to replace it.
  if (m_uInitialised) return true;
  const char* pszRefused = nullptr;
  if (!m_uPreInitialised)
    pszRefused = "XOglTwitch --> You need to PreInitialise TwitchAPI with a CaptureTexture";
  else if (!ppBuffers)
    pszRefused = "XOglTwitch --> You need to define a list of buffers when initialising OGLTwitch";
  else if (uCount == 0)
    pszRefused = "XOglTwitch --> You must have at least 2 buffers to use this system";
  // A refusal also shuts the object down, which drops the capture texture given earlier.
  if (pszRefused) {
    XOglTwitchReport(__LINE__, pszRefused);
    Shutdown();
    return false;
  }
  m_pTwitchBuffers = std::make_unique<XOglTwitchBuffer[]>(uCount);
  for (uint32_t i = 0; i < uCount; ++i) {
    // A null entry is reported but still takes its place in the list; Capture checks the pointer
    // before writing.
    if (!ppBuffers[i]) XOglTwitchReport(__LINE__, "pTwitchBuffer != NULL");
    m_pTwitchBuffers[i].SetBufferPointer(ppBuffers[i]);
  }
  m_uBufferCount = uCount;
  m_uInitialised = 1;
  return true;
}

int32_t XOglTwitch::Shutdown() {
  // Must run before the array is released and the count cleared, since it uses both.
  for (uint32_t i = 0; i < m_uBufferCount; ++i) m_pTwitchBuffers[i].Reset();
  m_pTwitchBuffers.reset();
  m_uBufferCount = 0;
  m_pCaptureTexture = nullptr;
  m_pCurrentBuffer = nullptr;
  m_uCapturing = 0;
  m_uInitialised = 0;
  // No texture has a size of -1 x -1, so the first real size given afterwards counts as a change.
  m_iCaptureWidth = -1;
  m_iCaptureHeight = -1;
  m_uSizeChanged = 1;
  return -1;
}

void XOglTwitch::SetCaptureSize(int16_t iWidth, int16_t iHeight) {
  if (iWidth == m_iCaptureWidth && iHeight == m_iCaptureHeight) {
    // The flag drops only when the same size is given again. After a change to 1280 x 720, Capture
    // copies nothing until a second call with 1280 x 720.
    m_uSizeChanged = 0;
    return;
  }
  m_iCaptureWidth = iWidth;
  m_iCaptureHeight = iHeight;
  m_uSizeChanged = 1;
}

void XOglTwitch::SetCapturing(bool bOn) {
  // Ignored before Initialise. Shutdown switches capturing off, so it has to be turned on again
  // after a new Initialise.
  if (m_uInitialised) m_uCapturing = bOn ? 1 : 0;
}

XOglTwitchBuffer* XOglTwitch::FindFreeBuffer() {
  if (!m_uInitialised) return nullptr;
  for (uint32_t i = 0; i < m_uBufferCount; ++i)
    if (m_pTwitchBuffers[i].IsFree()) return &m_pTwitchBuffers[i];
  return nullptr;
}

XOglTwitchBuffer* XOglTwitch::FindBuffer(const void* pTwitchBuffer) {
  if (!m_uInitialised || m_uBufferCount == 0) return nullptr;
  XOglTwitchBuffer* pFound = nullptr;
  // The search does not stop at a match, so if the same pointer was registered twice, the later
  // buffer is returned.
  for (uint32_t i = 0; i < m_uBufferCount; ++i)
    if (m_pTwitchBuffers[i].GetBufferPointer() == pTwitchBuffer) pFound = &m_pTwitchBuffers[i];
  return pFound;
}

bool XOglTwitch::Capture(XTextureMap* pTexture) {
  // Having nothing to do counts as success; false is kept for a dropped or refused frame.
  if (!m_uInitialised || !m_uCapturing || m_uSizeChanged) return true;

  // A free buffer that was never filled is taken at once; otherwise the
  // last free one.
  m_pCurrentBuffer = nullptr;
  for (uint32_t i = 0; i < m_uBufferCount; ++i) {
    XOglTwitchBuffer& buffer = m_pTwitchBuffers[i];
    if (!buffer.IsFree()) continue;
    m_pCurrentBuffer = &buffer;
    // If buffers 0 and 2 are free with data and 1 is free and unfilled, 1 is taken; if 1 is busy,
    // the choice falls on 2.
    if (!buffer.HasData()) break;
  }
  if (!m_pCurrentBuffer) return false;  // every buffer busy: the frame is dropped

  m_pCurrentBuffer->SetState(XOglTwitchBuffer::kBeingWritten);
  m_pCaptureTexture = pTexture;
  bool bCaptured = true;
  const XImage* pImage = pTexture ? pTexture->m_Texture : nullptr;
  const uint32_t uName = XOglContext::SurfaceTexture(pTexture);
  XGLWindows* pGl = XGLWindows::PeekInstance();
  void* pPixels = m_pCurrentBuffer->GetBufferPointer();
  // Without an image, a texture name or a current context nothing is copied, the old stamp stays
  // and the result is still true.
  if (pImage && uName != 0 && pGl && pGl->GetContext()) {
    // The caller's buffers hold capture width x height pixels: a texture of
    // another size (a canvas made again after a reset) would not fit, and a
    // buffer given without memory has nowhere to go.
    if (!pPixels || pImage->m_Width != m_iCaptureWidth || pImage->m_Height != m_iCaptureHeight) {
      bCaptured = false;
    } else {
      pGl->BindTexture(XGL_TEXTURE_2D, uName);
      // The call is given no buffer length, so the size check above is what bounds the write. At 4
      // bytes per pixel, 1280 x 720 fills 3686400 bytes.
      pGl->GetTexImage(XGL_TEXTURE_2D, 0, XGL_RGBA, XGL_UNSIGNED_BYTE, pPixels);
      pGl->BindTexture(XGL_TEXTURE_2D, 0);
      // 0 means never filled: a capture at the clock's very start still counts.
      const float fNow = QebGetTimeSeconds();
      // For float, min() is the smallest positive normal number, not the most negative one, so the
      // stamp stays practically at zero seconds.
      m_pCurrentBuffer->SetTimeStamp(fNow != 0.0f ? fNow : std::numeric_limits<float>::min());
    }
  }
  // Reached on refusal as well, so a buffer is not left marked as being written.
  m_pCurrentBuffer->SetState(XOglTwitchBuffer::kFree);
  return bCaptured;
}
