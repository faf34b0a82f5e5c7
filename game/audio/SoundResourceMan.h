// The sound resource service: the game's owner of the music tracks, the
// category volumes, the paused categories and the loaded speech banks.
//
// Music: three slots (0 music, 1 ambience, 2 water) of kNumSoundResourceTrack
// tracks each. A track is created with its group and event, played, asked
// to stop, and released once silent; a queued pair replaces it then, on the
// next logic update. Volumes: the player's four settings (music, effects,
// narration, master) mapped onto the ten audio categories.
//
// Audio groups, speech banks, programmer banks and reverb zones go to the
// audio manager (its null output keeps them). Tracks and categories: this
// build has no audio device, so the service keeps each track's state (its
// event, whether its instance plays, stop requested, volume and fades) and
// each category's volume and pause as the audio manager would hold them,
// and nothing is heard. A stopped track falls silent at once. The in-game
// clock's pause reaches it through the clock's sound hook, which the
// service installs while it exists (categories 1 and 4).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "qeb/xapp/Service.h"

inline constexpr GUID CLSID_SoundResourceMan = {
    0x6A0C27B1, 0x3F5E, 0x4C42, {0x9B, 0x1D, 0x55, 0x2E, 0x7A, 0x90, 0x14, 0xC3}};

class SoundResourceMan : public Service {
  QEB_DECLARE_CLASS_RECORD(SoundResourceMan, XServiceClass)

 public:
  static constexpr uint32_t kNumSlots = 3;
  static constexpr uint32_t kNumSoundResourceTrack = 2;
  static constexpr uint32_t kNumCategories = 10;
  enum Category : uint32_t {
    kCategory_Master = 0,
    kCategory_SFX = 1,
    kCategory_Music = 2,
    kCategory_Ambience = 3,
    kCategory_Speech = 4,
    kCategory_Frontend = 5,
    kCategory_FrontendMusic = 6,
    kCategory_FrontendAmbience = 7,
    kCategory_FrontendExtra = 8,
    kCategory_Fanfares = 9,
  };

  struct MusicTrack {
    std::string m_Group;
    std::string m_Event;
    std::string m_PendingGroup;
    std::string m_PendingEvent;
    bool m_bInstance = false;  // an instance of the event exists
    bool m_bPlaying = false;
    float m_BaseVolume = 1.0f;
    float m_CurrentVolume = 1.0f;
    float m_FadeRate = 1.0f;
    bool m_bStopRequested = false;
    bool m_bFadingOut = false;
    bool m_bFadingIn = false;
    uint32_t m_Plays = 0;  // times the instance was started
  };

  SoundResourceMan();
  ~SoundResourceMan() override;
  static SoundResourceMan* GetInstance() { return c_pTheInstance; }

  // Releases silent stopped tracks, starts queued ones, runs the fades.
  float LogicalUpdate(float fTime) override;
  uint32_t GetUpdateFlags() override { return 1; }

  // Music tracks (a track of 2 or more is reported and refused).
  bool CreateMusicTrack(uint32_t uSlot, const char* pszGroup, const char* pszEvent, uint32_t uTrack);
  void PlayMusicTrack(uint32_t uSlot, uint32_t uTrack);
  void PlayMusicTracks(uint32_t uTrack);
  void StopMusicTrack(uint32_t uSlot, uint32_t uTrack);
  void StopMusicTracks(uint32_t uTrack);
  bool QueueMusicTrack(uint32_t uSlot, const char* pszGroup, const char* pszEvent, uint32_t uTrack);
  void ReleaseMusicTrack(uint32_t uSlot, uint32_t uTrack);
  // Starts the track's instance again from its beginning.
  void ResetTrack(uint32_t uSlot, uint32_t uTrack);
  void FadeInMusicTrack(uint32_t uSlot, uint32_t uTrack, float fRate);
  void FadeOutMusicTrack(uint32_t uSlot, uint32_t uTrack, float fRate);
  // The track's event, or null for a bad slot or track.
  const char* GetMusicTrackEvent(uint32_t uSlot, uint32_t uTrack) const;
  bool IsMusicPlaying(uint32_t uTrack) const;
  const MusicTrack* GetTrack(uint32_t uSlot, uint32_t uTrack) const;

  // Audio groups, loaded through the audio manager with their hints:
  // the front end (5); the game's HUD, weapons, vehicles and round results
  // (1 each); the fanfares (1); the front end's speech (8); any group (1).
  static constexpr uint32_t kMusicGroupHint = 2;
  static constexpr uint32_t kAmbienceGroupHint = 3;
  void LoadFrontendAudio();
  void UnloadFrontendAudio();
  void LoadGameAudio();
  void UnloadGameAudio();
  void LoadFanfareAudio();
  void UnloadFanfareAudio();
  void LoadFrontendSpeechAudio();
  void UnloadFrontendSpeechAudio();
  void LoadAudioGroup(const char* pszPath);
  void UnloadAudioGroup(const char* pszPath);
  static const char* GetFrontendSpeechGroup() { return "Zarns/Frontend_Speech"; }

  // Volumes: -1 keeps a setting; the first three are reported above 1.0.
  void SetVolumes(float fMusic, float fSFX, float fNarration, float fMaster);
  float GetCategoryVolume(uint32_t uCategory) const;
  void SetCategoryVolume(uint32_t uCategory, float fVolume);
  // The player's volume for a category (the category's own volume while no
  // saved settings exist).
  float GetUserVolume(uint32_t uCategory) const { return GetCategoryVolume(uCategory); }
  float GetVolume(uint32_t uCategory) const { return GetUserVolume(uCategory); }
  void PauseCategory(uint32_t uCategory);
  void ResumeCategory(uint32_t uCategory);
  bool IsCategoryPaused(uint32_t uCategory) const;

  // Speech banks (an empty name is reported and refused): a bank with a
  // "?FileName" is a programmer bank; another loads its two audio groups
  // (speech and radio), and a name that is no bank those of "ClassicMale".
  // Without an audio manager nothing loads.
  static constexpr uint32_t kSpeechGroupHint = 4;
  bool LoadSpeechBank(const char* pszName);
  void UnloadSpeechBank(const char* pszName);
  bool IsSpeechBankLoaded(const char* pszName) const;
  bool LoadProgrammerBank(const char* pszFile, const char* pszBankID);
  void UnloadProgrammerBank(const char* pszBankID);
  bool IsProgrammerBankLoaded(const char* pszBankID) const;
  // A bank's sound group joined with its bank (or radio bank) name by "/",
  // and its sound group alone, from the Speech resource groups ("Speech.txt");
  // an unknown bank is served by "ClassicMale" (reported and empty when that
  // is missing too).
  static constexpr const char* kFallbackSpeechBank = "ClassicMale";
  std::string GetSpeechBankGroup(const char* pszName, bool bRadio) const;
  std::string GetSpeechSoundGroup(const char* pszName) const;
  // The bank's "?FileName" (a programmer bank), empty when none.
  std::string GetSpeechBankFile(const char* pszName) const;

  // Reverb pass-throughs to the audio manager; without one they do nothing
  // and CreateReverb answers -1.
  void SetAmbientReverb(const char* pszPreset);
  int32_t CreateReverb(const char* pszPreset);
  void ReleaseReverb(int32_t iIndex);
  void SetReverbAttributes(int32_t iIndex, const float afPosition[3], float fMinDistance, float fMaxDistance);
  void SetReverbActive(int32_t iIndex, bool bActive);

 private:
  MusicTrack* Track(uint32_t uSlot, uint32_t uTrack);
  static void PauseGameSound(bool bPaused);

  static inline SoundResourceMan* c_pTheInstance = nullptr;

  MusicTrack m_Tracks[kNumSlots * kNumSoundResourceTrack];
  float m_aVolumes[kNumCategories] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  bool m_abPaused[kNumCategories] = {};
  void (*m_pfnPreviousPauseHook)(bool) = nullptr;
};
