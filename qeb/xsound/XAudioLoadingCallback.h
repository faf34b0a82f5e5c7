// The audio manager's loading callback: called by the audio layer while it
// loads sound banks, so that the game can keep its loading screen alive.
//
// One slot for the program: installing a callback replaces the one before;
// a null callback empties the slot. Main thread only.
#pragma once

#include <cstdint>

// Called with the context given at installation and the number of bytes
// loaded so far; answers 0 to go on.
using XAudioLoadingCallback = int32_t (*)(void* pContext, uint32_t uLoaded);

// Installs the callback (null: none) and answers the one it replaces.
XAudioLoadingCallback QebSetAudioLoadingCallback(XAudioLoadingCallback pfnCallback, void* pContext);
XAudioLoadingCallback QebGetAudioLoadingCallback();
void* QebGetAudioLoadingContext();
// Calls the installed callback; 0 when none is installed.
int32_t QebNotifyAudioLoading(uint32_t uLoaded);
