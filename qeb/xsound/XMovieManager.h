// The engine's movie manager, started and advanced by the movie service.
//
// This build has no movie decoding layer: Start answers E_NOTIMPL (no movie
// can be played), and the per-frame update only follows the time.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

inline constexpr GUID CLSID_XMovieManager = {
    0x43969D97, 0x60AA, 0x4C5E, {0xB2, 0xF6, 0xA9, 0xF3, 0x0C, 0x82, 0xA9, 0x44}};
inline constexpr GUID IID_IXMovieManager = {
    0x6A1E9D04, 0x58B2, 0x4C3F, {0xA7, 0x6D, 0x13, 0x9E, 0x2B, 0x50, 0xC8, 0x71}};

class IXMovieManager : public IXTypedObject {
 public:
  // Starts the manager with the application's start argument (its movie
  // settings). E_NOTIMPL when movies cannot be played.
  virtual HRESULT Start(void* pStartArgument) = 0;
  // Once per frame with the frame's elapsed time.
  virtual HRESULT Update(float fElapsed) = 0;
};

class XMovieManager : public QebObject<IXMovieManager, QEB::OnHeap>, public QebSingleton<XMovieManager> {
  QEB_DECLARE_SINGLETON_CLASS(XMovieManager)
  QEB_BEGIN_INTERFACE_MAP(XMovieManager)
  QEB_INTERFACE_ENTRY(IID_IXMovieManager, IXMovieManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXMovieManager)
  QEB_END_INTERFACE_MAP()

 public:
  XMovieManager() = default;
  ~XMovieManager() override = default;

  HRESULT Start(void* pStartArgument) override;
  HRESULT Update(float fElapsed) override;
  // False: this build cannot decode movies.
  bool CanPlayMovies() const { return false; }
  float GetElapsedTime() const { return m_fElapsed; }
  uint32_t GetUpdateCount() const { return m_uUpdateCount; }

 private:
  float m_fElapsed = 0.0f;
  uint32_t m_uUpdateCount = 0;
};
