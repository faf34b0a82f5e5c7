// The engine library units "XSound" (audio) and "XMovie" (movies).
#pragma once

#include "qeb/xbase/XAutoInit.h"

extern XAutoInitUnit g_XSoundUnit;
extern XAutoInitUnit g_XMovieUnit;
inline constexpr GUID UNITID_XSound = {0x5B0E2C71, 0x4A93, 0x4E1D, {0x9F, 0x26, 0x0C, 0x8B, 0x3D, 0x71, 0xA5, 0x42}};
inline constexpr GUID UNITID_XMovie = {0x7C4D19A8, 0x2E65, 0x4B07, {0x8D, 0x1E, 0xB3, 0x52, 0x6F, 0x90, 0x27, 0xC8}};

// Hand the units' class records to the class manager.
void QebAudioRegisterClasses();
void QebMovieRegisterClasses();
// The former name of QebAudioRegisterClasses, kept for its callers.
inline void QebSoundRegisterClasses() { QebAudioRegisterClasses(); }
