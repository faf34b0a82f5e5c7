/*
 * Defines the unit object that the class records of the player, the manager and the webcam player
 * point to, and registers those classes together with the decoding source.
 */
#include "qeb/xmovie/XMovieUnit.h"

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/XUnitContext.h"
#include "qeb/xmovie/XMovieBlackBoxPC.h"
#include "qeb/xmovie/XMovieManager.h"
#include "qeb/xmovie/XMoviePlayer.h"
#include "qeb/xmovie/XWebcamPlayer.h"

QEB_DEFINE_AUTOINIT_UNIT(g_XMovieUnit, "XMovie", UNITID_XMovie, 1);

void QebMovieRegisterClasses() {
  QebClassManager::RegisterClass(&XMoviePlayer::c_class);
  QebClassManager::RegisterClass(&XMovieManager::c_class);
  QebClassManager::RegisterClass(&XWebcamPlayer::c_class);
  QebClassManager::RegisterClass(&XMovieBlackBoxPC::c_class);
}
