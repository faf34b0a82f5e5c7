/*
 * Shows frames from a producer on a quad built with the movie player's static helpers. The
 * producer sets the size, allocates the buffer, fills it and advances the frame number; Update
 * builds the quad on one call and uploads on later ones, whenever the number differs from the last
 * one uploaded. Dropping the quad resets the upload state, so a new quad starts with a full
 * upload.
 */
#include "qeb/xmovie/XWebcamPlayer.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xmovie/MovieTextureUpload.h"
#include "qeb/xmovie/XMoviePlayer.h"
#include "qeb/xmovie/XMovieUnit.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLWindows.h"
#include "sys/movie/SysMovieDecoder.h"

static const QebClassInfo s_XWebcamPlayerInfo = {
    "XWebcamPlayer", 0, sizeof(XWebcamPlayer), &CLSID_XWebcamPlayer, &g_XMovieUnit, 0, 0, 0, nullptr, nullptr};
QebSingletonClass XWebcamPlayer::c_class(&s_XWebcamPlayerInfo, &XWebcamPlayer::c_class,
                                         &QebSingleton<XWebcamPlayer>::CreateSingleton, kCategorySingleton,
                                         nullptr);

XWebcamPlayer::~XWebcamPlayer() {
  ReleaseQuad();
  if (m_pInstance != nullptr) m_pInstance->Release();
}

// An instance already set is reported but still replaced. The new one is counted first in case it
// is the same object, and the quad goes while m_pInstance still names its old parent.
HRESULT XWebcamPlayer::SetInstance(IXUnknown* pInstance) {
  if (m_pInstance != nullptr)
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "m_Instance == NULL");
  XCustomInstance* pCustom = pInstance != nullptr ? XCustomInstance::FromCallbackTarget(pInstance) : nullptr;
  if (pCustom != nullptr) pCustom->AddRef();
  ReleaseQuad();
  if (m_pInstance != nullptr) m_pInstance->Release();
  m_pInstance = pCustom;
  if (m_pInstance != nullptr) m_pInstance->SetVisible(false);
  return 0;
}

void XWebcamPlayer::SetFrameSize(int32_t iWidth, int32_t iHeight) {
  m_iFrameWidth = iWidth;
  m_iFrameHeight = iHeight;
}

// Must be called again after a size change, and the producer must then fetch the buffer pointer
// anew. A 640 by 480 frame takes 640 * 480 * 4 = 1,228,800 bytes, all zero at first. A refused
// size empties the buffer, so GetFrameBuffer returns null.
HRESULT XWebcamPlayer::AllocateFrameBuffer() {
  // The same limits as a movie's frames.
  if (m_iFrameWidth < 1 || m_iFrameHeight < 1 || m_iFrameWidth > SysMovieDecoder::kMaxSide ||
      m_iFrameHeight > SysMovieDecoder::kMaxSide ||
      uint64_t(m_iFrameWidth) * uint64_t(m_iFrameHeight) * 4u > SysMovieDecoder::kMaxFrameBytes) {
    m_FrameBuffer.clear();
    m_bBufferAllocated = 0;
    return E_FAIL;
  }
  m_FrameBuffer.assign(static_cast<size_t>(m_iFrameWidth) * static_cast<size_t>(m_iFrameHeight) * 4u, 0);
  m_bBufferAllocated = 1;
  return 0;
}

// SetMirrored only stores the choice; this call applies it to a quad that already exists. A quad
// built later reads the flag itself.
HRESULT XWebcamPlayer::SetTexCoords() {
  XMoviePlayer::WriteTexCoords(m_pQuad.Get(), m_bMirrored != 0);
  return 0;
}

void XWebcamPlayer::ReleaseQuad() {
  if (!m_pQuad) return;
  XMoviePlayer::RemoveQuad(m_pInstance, m_pQuad.Get());
  m_pQuad.Release();
  m_pTextureMap.Release();
  m_pImage.Release();
  // A new map could be given the old one's address, so the pointer is cleared to make the next
  // upload count as the first. Frame numbers start at 0, so -1 lets even frame 0 through.
  m_pLastUploadedTo = nullptr;
  m_iLastUploaded = -1;
  if (m_uPBO != 0) {
    if (XGLWindows* gl = XGLWindows::PeekInstance()) gl->DeleteBuffers(1, &m_uPBO);
    m_uPBO = 0;
    m_uPBOBytes = 0;
  }
}

HRESULT XWebcamPlayer::Update(float) {
  if (m_pInstance == nullptr) return 0;
  // Active while someone besides this player holds the instance (its item).
  if (m_pInstance->GetRefCount() <= 1) {
    ReleaseQuad();
    return 0;
  }
  if (!m_pQuad) {
    if (m_iFrameWidth < 1 || m_iFrameHeight < 1) return 0;
    if (!XMoviePlayer::MakeSurface(static_cast<uint32_t>(m_iFrameWidth), static_cast<uint32_t>(m_iFrameHeight),
                                   m_pTextureMap, m_pImage))
      return 0;
    XMoviePlayer::RegisterTexture(m_pTextureMap.Get());
    m_pQuad.Attach(XMoviePlayer::BuildQuad(m_pInstance, m_pTextureMap.Get(), m_bMirrored != 0));
    const XGLWindows* gl = XGLWindows::PeekInstance();
    m_bBufferObjects = m_bBufferObjects || (gl != nullptr && gl->SupportsVertexBufferObjects());
    if (m_pQuad) m_pInstance->SetVisible(true);
    return 0;
  }
  if (m_bBufferAllocated == 0 || m_iFrameNumber == m_iLastUploaded) return 0;
  // A buffer of another size than the frame's (the size changed after the
  // allocation) is not read.
  if (m_FrameBuffer.size() != static_cast<size_t>(m_iFrameWidth) * static_cast<size_t>(m_iFrameHeight) * 4u) return 0;
  MovieTextureUpload::Request request;
  request.pMap = m_pTextureMap.Get();
  request.pPixels = m_FrameBuffer.data();
  request.iWidth = m_iFrameWidth;
  request.iHeight = m_iFrameHeight;
  request.bFirst = m_pLastUploadedTo != m_pTextureMap.Get();
  request.uInternalFormat = XGL_RGBA8;
  request.bBufferObjects = m_bBufferObjects;
  request.pPixelBuffer = &m_uPBO;
  request.pPixelBufferBytes = &m_uPBOBytes;
  if (MovieTextureUpload::Upload(request, nullptr)) m_pLastUploadedTo = m_pTextureMap.Get();
  // Recorded even if the upload failed, so each frame number is tried once. After a failure on a
  // new map, the next frame is still marked as the first.
  m_iLastUploaded = m_iFrameNumber;
  return 0;
}
