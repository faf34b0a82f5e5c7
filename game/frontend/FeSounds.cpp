/*
 * Passes front-end sound names to SoundMan and starts, stops, pauses and resumes music through
 * SoundResourceMan. The select, highlight and back calls go through PlaySound, so the observer
 * sees them too. The music calls share g_CurrentMusic, which decides whether a new index changes
 * anything and whether the tracks are stopped first.
 */
#include "game/frontend/FeSounds.h"

#include "game/audio/SoundMan.h"
#include "game/audio/SoundResourceMan.h"

namespace FeSounds {

namespace {

Observer g_pfnObserver = nullptr;

// {group, event} per row: row 0 the music of slot 0, row 1 the ambience of
// slot 1.
const char* const kMusicEvents[][2] = {
    {"Dozeherd/Music", "Dozeherd/Music/Frontend"},
    {"", "Dozeherd/Frontend/Ambience"},
};
constexpr int32_t kMusicRows = static_cast<int32_t>(sizeof(kMusicEvents) / sizeof(kMusicEvents[0]));

// Starts at 1, so a first request for index 0 passes the equality test and stops the tracks before
// it starts its rows.
int32_t g_CurrentMusic = 1;

void StopTracks() {
  SoundResourceMan* pMan = SoundResourceMan::GetInstance();
  if (pMan == nullptr) return;
  // The manager keeps two tracks per slot: a third does not exist to stop.
  for (uint32_t uTrack = 0; uTrack < SoundResourceMan::kNumSoundResourceTrack; ++uTrack)
    pMan->StopMusicTracks(uTrack);
}

// The range check lets SetFrontEndMusic pass iIndex + 1 without testing it: a row outside the
// table leaves its slot alone.
void StartRow(SoundResourceMan* pMan, uint32_t uSlot, int32_t iRow) {
  if (iRow < 0 || iRow >= kMusicRows) return;
  pMan->CreateMusicTrack(uSlot, kMusicEvents[iRow][0], kMusicEvents[iRow][1], 0);
  pMan->PlayMusicTrack(uSlot, 0);
}

}  // namespace

void SetObserver(Observer pfnObserver) { g_pfnObserver = pfnObserver; }

void PlaySound(const char* pszName) {
  if (pszName == nullptr) return;
  if (g_pfnObserver != nullptr) g_pfnObserver(pszName);
  SoundMan::PlaySound(pszName);
}

void PlaySelectSound() { PlaySound(kSelectSound); }
void PlayHighlightSound() { PlaySound(kHighlightSound); }
void PlayBackSound() { PlaySound(kBackSound); }

// Index 0 puts row 0 on slot 0 and row 1 on slot 1; index 1 puts row 1 on slot 0, and row 2 does
// not exist, so slot 1 gets nothing.
void SetFrontEndMusic(int32_t iIndex) {
  if (iIndex == g_CurrentMusic) return;
  if (g_CurrentMusic == 1) StopTracks();
  g_CurrentMusic = iIndex;
  SoundResourceMan* pMan = SoundResourceMan::GetInstance();
  if (pMan == nullptr) return;
  StartRow(pMan, 0, iIndex);
  StartRow(pMan, 1, iIndex + 1);
}

void StopFrontEndMusic() {
  if (g_CurrentMusic == 1) StopTracks();
}

void StopMusicSlots(uint32_t uTrack) {
  SoundResourceMan* pMan = SoundResourceMan::GetInstance();
  if (pMan == nullptr) return;
  pMan->StopMusicTrack(1, uTrack);
  pMan->StopMusicTrack(2, uTrack);
}

// Leaves g_CurrentMusic as it is, so asking for the same index while paused starts nothing.
void PauseMusic() {
  if (SoundResourceMan* pMan = SoundResourceMan::GetInstance())
    for (uint32_t uTrack = 0; uTrack < SoundResourceMan::kNumSoundResourceTrack; ++uTrack)
      pMan->PauseMusicTracks(uTrack);
}

void ResumeMusic() {
  if (SoundResourceMan* pMan = SoundResourceMan::GetInstance())
    for (uint32_t uTrack = 0; uTrack < SoundResourceMan::kNumSoundResourceTrack; ++uTrack)
      pMan->ResumeMusicTracks(uTrack);
}

int32_t GetCurrentMusic() { return g_CurrentMusic; }

}  // namespace FeSounds
