// The engine's webcam player, started and advanced by the movie service.
//
// This build has no camera capture layer: Start answers E_NOTIMPL, and the
// per-frame update only follows the time.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

inline constexpr GUID CLSID_XWebcamPlayer = {
    0xB02E41F2, 0x770F, 0x40A0, {0x86, 0x4B, 0x1D, 0xA2, 0xCD, 0x28, 0x31, 0x05}};
inline constexpr GUID IID_IXWebcamPlayer = {
    0x1D5F8A62, 0x9C37, 0x4B18, {0x8E, 0x40, 0xA5, 0x7B, 0x06, 0xE3, 0x9D, 0x2C}};

class IXWebcamPlayer : public IXTypedObject {
 public:
  // Starts capture with the start argument. E_NOTIMPL without a camera layer.
  virtual HRESULT Start(void* pStartArgument) = 0;
  virtual HRESULT Stop() = 0;
  // Once per frame with the frame's elapsed time.
  virtual HRESULT Update(float fElapsed) = 0;
};

class XWebcamPlayer : public QebObject<IXWebcamPlayer, QEB::OnHeap>, public QebSingleton<XWebcamPlayer> {
  QEB_DECLARE_SINGLETON_CLASS(XWebcamPlayer)
  QEB_BEGIN_INTERFACE_MAP(XWebcamPlayer)
  QEB_INTERFACE_ENTRY(IID_IXWebcamPlayer, IXWebcamPlayer)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXWebcamPlayer)
  QEB_END_INTERFACE_MAP()

 public:
  XWebcamPlayer() = default;
  ~XWebcamPlayer() override = default;

  HRESULT Start(void* pStartArgument) override;
  HRESULT Stop() override;
  HRESULT Update(float fElapsed) override;
  float GetElapsedTime() const { return m_fElapsed; }
  uint32_t GetUpdateCount() const { return m_uUpdateCount; }

 private:
  float m_fElapsed = 0.0f;
  uint32_t m_uUpdateCount = 0;
};
