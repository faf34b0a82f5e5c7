// The engine's movie manager, started and advanced by the movie service; the
// GUI's video items play their movies through it.
//
// This build has no movie decoding layer: the manager has no player, Start
// answers E_NOTIMPL (no movie can be played), opening a movie answers
// E_NOTIMPL and the per-frame update only follows the time.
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
  // True when a player can show movies.
  virtual bool HasPlayer() = 0;
  // The player draws the movie on this instance (null: the caller draws).
  virtual HRESULT SetParentInstance(IXUnknown* pInstance) = 0;
  // The player's two options, handed over as the movie's owner gives them.
  virtual HRESULT SetOptions(bool bFlag, bool bLoop) = 0;
  // Opens and starts one movie file, its image uWidth x uHeight.
  virtual HRESULT PlayMovie(const char* pszPath, uint32_t uWidth, uint32_t uHeight, float fVolume) = 0;
  // Opens a list of uCount movie files played one after the other: pNames
  // holds uCount zero-terminated names of kMovieNameSize bytes each.
  virtual HRESULT PlaySequence(uint32_t uCount, const char* pNames, uint32_t uWidth, uint32_t uHeight,
                               float fVolume) = 0;
  virtual HRESULT Stop() = 0;
  virtual bool IsPlaying() = 0;

  static constexpr uint32_t kMovieNameSize = 64;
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
  bool HasPlayer() override { return false; }
  HRESULT SetParentInstance(IXUnknown*) override { return 0; }
  HRESULT SetOptions(bool bFlag, bool bLoop) override;
  // E_NOTIMPL: nothing plays.
  HRESULT PlayMovie(const char*, uint32_t, uint32_t, float) override { return E_NOTIMPL; }
  HRESULT PlaySequence(uint32_t, const char*, uint32_t, uint32_t, float) override { return E_NOTIMPL; }
  HRESULT Stop() override { return 0; }
  bool IsPlaying() override { return false; }
  bool CanPlayMovies() const { return false; }
  bool GetOptionFlag() const { return m_bOptionFlag; }
  bool GetLoop() const { return m_bLoop; }
  float GetElapsedTime() const { return m_fElapsed; }
  uint32_t GetUpdateCount() const { return m_uUpdateCount; }

 private:
  float m_fElapsed = 0.0f;
  uint32_t m_uUpdateCount = 0;
  bool m_bOptionFlag = true;
  bool m_bLoop = false;
};
