// The engine library unit "XMovie": movie playback into textures and the
// webcam display sink.
#pragma once

#include "qeb/xbase/XAutoInit.h"

extern XAutoInitUnit g_XMovieUnit;
inline constexpr GUID UNITID_XMovie = {0x7C4D19A8, 0x2E65, 0x4B07, {0x8D, 0x1E, 0xB3, 0x52, 0x6F, 0x90, 0x27, 0xC8}};

// Hands the unit's four class records (player, manager, webcam player,
// decoding source) to the class manager.
void QebMovieRegisterClasses();
