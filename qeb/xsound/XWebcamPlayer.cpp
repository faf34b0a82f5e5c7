/*
 * Registers the webcam player's singleton class record under the movie unit and implements the
 * player without capture: Start is refused, Stop reports success, and Update adds up the time and
 * counts its calls.
 */
#include "qeb/xsound/XWebcamPlayer.h"

#include "qeb/xsound/XSoundUnit.h"

static const QebClassInfo s_XWebcamPlayerInfo = {
    "XWebcamPlayer", 0, sizeof(XWebcamPlayer), &CLSID_XWebcamPlayer, &g_XMovieUnit, 0, 0, 0, nullptr, nullptr};
QebSingletonClass XWebcamPlayer::c_class(&s_XWebcamPlayerInfo, &XWebcamPlayer::c_class,
                                         &QebSingleton<XWebcamPlayer>::CreateSingleton, kCategorySingleton,
                                         nullptr);

HRESULT XWebcamPlayer::Start(void*) { return E_NOTIMPL; }
HRESULT XWebcamPlayer::Stop() { return 0; }

HRESULT XWebcamPlayer::Update(float fElapsed) {
  m_fElapsed += fElapsed;
  ++m_uUpdateCount;
  return 0;
}
