// The service through which the application plays movies and the webcam
// feed: it starts and stops the engine's movie manager and webcam player and
// advances them once per frame by the frame's elapsed time.
//
// The movie manager plays into a texture through the engine's movie player
// (qeb/xmovie); its update runs here, in the graphical pass, so nothing a
// movie does reaches the logic.
#pragma once

#include "qeb/xapp/Service.h"
#include "qeb/xbase/QebPtr.h"

class IXMovieManager;
class IXWebcamPlayer;

inline constexpr GUID CLSID_MovieService = {
    0x26ED7DAA, 0x8A31, 0x495D, {0x88, 0x1C, 0xF9, 0xFB, 0xF3, 0x81, 0x07, 0x0D}};

class MovieService : public Service {
  QEB_DECLARE_CLASS_RECORD(MovieService, XServiceClass)

 public:
  // Reports "c_pTheInstance == NULL" when one exists.
  MovieService();
  ~MovieService() override;

  static MovieService* GetInstance() { return c_pTheInstance; }

  // 1/60 s; nothing else.
  float LogicalUpdate(float fTime) override;
  // Advances the started players by the time since the previous call.
  float GraphicalUpdate(float fTime) override;
  uint32_t GetUpdateFlags() override;
  HRESULT OnMessage(Message* pMsg) override;

  // Creates the movie manager (a second start reports "m_pMovieManager ==
  // NULL" and replaces the first manager); it draws on the instance attached.
  // E_FAIL when there is no movie manager class.
  HRESULT StartMovieManager(void* pStartArgument);
  // Reports "m_pMovieManager" when not started.
  void StopMovieManager();
  // Creates the webcam player when there is none; E_FAIL without its class.
  HRESULT StartWebcam(void* pStartArgument);
  // Reports "m_pWebcamPlayer != NULL" when not started.
  void StopWebcam();
  // The webcam player (started when there is none) shows its frames on the
  // instance from then on; a player holding one already reports it
  // ("m_Instance == NULL") and takes the new one. E_FAIL without a player.
  HRESULT SetWebcamInstance(IXUnknown* pInstance);

  // A platform with a movie layer of its own hands in its manager; it
  // replaces the one started (null: none, no movie can be played).
  void UseMovieManager(IXMovieManager* pManager);
  // The instance that shows the playing movie: the manager draws on it.
  void AttachMovieInstance(IXUnknown* pInstance);
  // Stops the player and lets the instance go.
  void DetachMovieInstance();
  bool HasMovieInstance() const { return static_cast<bool>(m_pMovieInstance); }

  // True when a movie manager is running and can play movies.
  bool CanPlayMovies() const { return m_bMoviesPlayable; }
  IXMovieManager* GetMovieManager() const { return m_pMovieManager.Get(); }
  IXWebcamPlayer* GetWebcamPlayer() const { return m_pWebcamPlayer.Get(); }
  float GetLastUpdateTime() const { return m_fLastUpdateTime; }

 private:
  static MovieService* c_pTheInstance;

  QebPtr<IXMovieManager> m_pMovieManager;
  QebPtr<IXWebcamPlayer> m_pWebcamPlayer;
  QebPtr<IXUnknown> m_pMovieInstance;
  float m_fLastUpdateTime = 0.0f;
  bool m_bMoviesPlayable = false;
};
