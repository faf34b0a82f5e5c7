// The engine's movie manager: a thin facade over the movie player for the
// movie service, which updates it every frame, and for the GUI's video
// items, which start and stop their movies through it. Its playing flag
// mirrors the player: it rises with each open and falls with the first
// update that finds the movie over.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xmovie/IXMovieManager.h"

class IXMoviePlayer;
class XMoviePlayer;

class XMovieManager : public QebObject<IXMovieManager, QEB::OnHeap>, public QebSingleton<XMovieManager> {
  QEB_DECLARE_SINGLETON_CLASS(XMovieManager)
  QEB_BEGIN_INTERFACE_MAP(XMovieManager)
  QEB_INTERFACE_ENTRY(IID_IXMovieManager, IXMovieManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXMovieManager)
  QEB_END_INTERFACE_MAP()

 public:
  // Takes the player from the object registry.
  XMovieManager();
  // Stops the player and lets the registry's player go.
  ~XMovieManager() override;

  HRESULT SetParentInstance(IXUnknown* pInstance) override;
  HRESULT Update(float fSeconds) override;
  HRESULT PlayMovie(const char* pszName, uint32_t uWidth, uint32_t uHeight, float fVolume) override;
  HRESULT PlaySequence(uint32_t uCount, const char* pNames, uint32_t uWidth, uint32_t uHeight,
                       float fVolume) override;
  HRESULT SetOptions(bool bFlag, bool bLoop) override;
  HRESULT Stop() override;
  bool IsPlaying() override { return m_bPlaying != 0; }
  bool GetOptionFlag() override { return m_bOptionFlag != 0; }
  HRESULT SetSource(IXMovieBlackBox* pSource) override;
  HRESULT SetMediaPath(const char* pszPath) override;

  XMoviePlayer* GetPlayer() const;
  bool GetLoop() const { return m_bLoop != 0; }

 private:
  QebPtr<IXMoviePlayer> m_pPlayer;
  uint8_t m_bPlaying = 0;
  uint8_t m_bOptionFlag = 1;
  uint8_t m_bLoop = 0;
};
