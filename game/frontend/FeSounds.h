// The front-end sounds and music: the select, highlight and back sounds of
// the buttons and screens, and the front-end music and ambience through the
// sound resource manager's music slots. Every call does nothing when the
// manager it needs does not exist.
//
// Main thread only.
#pragma once

#include <cstdint>

namespace FeSounds {

constexpr const char* kSelectSound = "Dozeherd/Frontend/Select";
constexpr const char* kHighlightSound = "Dozeherd/Frontend/Highlight";
constexpr const char* kBackSound = "Dozeherd/Frontend/Back";

void PlaySelectSound();
void PlayHighlightSound();
void PlayBackSound();
void PlaySound(const char* pszName);

// Starts music row iIndex on slot 0 and row iIndex + 1 on slot 1 (the rows
// are group and event names); nothing when iIndex is the current music.
void SetFrontEndMusic(int32_t iIndex);
void StopFrontEndMusic();
// Stops slots 1 and 2 of a track.
void StopMusicSlots(uint32_t uTrack);
void PauseMusic();
void ResumeMusic();
int32_t GetCurrentMusic();

// Sees every front-end sound event before it is played (tests, logs);
// null removes it.
using Observer = void (*)(const char* pszEvent);
void SetObserver(Observer pfnObserver);

}  // namespace FeSounds
