// A display sink of the movie player's construction for frames that another
// component writes: it keeps a frame buffer (width × height × 4 bytes, B, G,
// R, A) that the producer fills after AllocateFrameBuffer and whose frame
// number it advances; each update of an active instance uploads a new frame
// into the texture of a quad "MoviePlayer" under that instance. The quad
// shows the frame turned upside down (mirrored) unless told otherwise.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xmovie/IXMovieManager.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XTextureStage.h"

class XCustomInstance;

class XWebcamPlayer : public QebObject<IXWebcamPlayer, QEB::OnHeap>, public QebSingleton<XWebcamPlayer> {
  QEB_DECLARE_SINGLETON_CLASS(XWebcamPlayer)
  QEB_BEGIN_INTERFACE_MAP(XWebcamPlayer)
  QEB_INTERFACE_ENTRY(IID_IXWebcamPlayer, IXWebcamPlayer)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXWebcamPlayer)
  QEB_END_INTERFACE_MAP()

 public:
  XWebcamPlayer() = default;
  ~XWebcamPlayer() override;

  HRESULT Ignored(uint32_t, uint32_t) override { return 0; }
  // Reports "m_Instance == NULL" when one is set already; keeps the new one
  // and hides it.
  HRESULT SetInstance(IXUnknown* pInstance) override;
  XTextureMap* GetTexture() override { return m_pTextureMap.Get(); }
  HRESULT Update(float fSeconds) override;
  HRESULT AllocateFrameBuffer() override;
  HRESULT SetTexCoords() override;

  // The producer's side: the frame size, the buffer and the frame number.
  void SetFrameSize(int32_t iWidth, int32_t iHeight);
  uint8_t* GetFrameBuffer() { return m_FrameBuffer.empty() ? nullptr : m_FrameBuffer.data(); }
  void AdvanceFrame() { ++m_iFrameNumber; }
  int32_t GetFrameNumber() const { return m_iFrameNumber; }
  int32_t GetLastUploadedFrame() const { return m_iLastUploaded; }
  bool IsBufferAllocated() const { return m_bBufferAllocated != 0; }
  void SetMirrored(bool bMirrored) { m_bMirrored = bMirrored ? 1 : 0; }
  bool IsMirrored() const { return m_bMirrored != 0; }
  XPsShape* GetQuad() const { return m_pQuad.Get(); }
  XCustomInstance* GetInstance() const { return m_pInstance; }
  // Whether uploads use a pixel buffer (read from the driver when the quad
  // is built; tests turn it off).
  void SetUseBufferObjects(bool bUse) { m_bBufferObjects = bUse; }

 private:
  void ReleaseQuad();

  QebPtr<XTextureMap> m_pTextureMap;
  QebPtr<XImage> m_pImage;
  XCustomInstance* m_pInstance = nullptr;  // counted by hand
  QebPtr<XPsShape> m_pQuad;
  uint32_t m_uPBO = 0;
  uint32_t m_uPBOBytes = 0;
  int32_t m_iLastUploaded = -1;
  uint8_t m_bBufferAllocated = 0;
  uint8_t m_bMirrored = 1;
  int32_t m_iFrameHeight = 0;
  int32_t m_iFrameWidth = 0;
  std::vector<uint8_t> m_FrameBuffer;
  int32_t m_iFrameNumber = 0;
  XTextureMap* m_pLastUploadedTo = nullptr;  // compared only, never followed
  bool m_bBufferObjects = false;
};
