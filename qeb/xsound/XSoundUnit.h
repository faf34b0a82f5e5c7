// The engine library unit "XSound" (audio); movies have their own, "XMovie"
// (qeb/xmovie).
#pragma once

#include "qeb/xbase/XAutoInit.h"

extern XAutoInitUnit g_XSoundUnit;
inline constexpr GUID UNITID_XSound = {0x5B0E2C71, 0x4A93, 0x4E1D, {0x9F, 0x26, 0x0C, 0x8B, 0x3D, 0x71, 0xA5, 0x42}};

// Hand the unit's class records to the class manager.
void QebAudioRegisterClasses();
// The former name of QebAudioRegisterClasses, kept for its callers.
inline void QebSoundRegisterClasses() { QebAudioRegisterClasses(); }
