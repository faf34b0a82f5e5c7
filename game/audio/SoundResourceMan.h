// The sound resource service: the game's owner of the event project, the
// audio groups, the speech banks and six long-running music tracks, and the
// map of the player's four volume settings onto the ten audio categories.
//
// At start it switches the audio manager's logging and asserts by the game
// options, starts its sound system, mutes by "?NoSound" and "?NoMusic" and
// loads the event project "audio:/PC/Zarns.fev".
//
// Music: three slots (0 music, 1 ambience, 2 water) of kNumSoundResourceTrack
// tracks each. A track is an instance of its event made by the audio
// manager: created, played, asked to stop (it fades by its own authoring),
// and released on the first update that finds it silent; a queued pair
// replaces it then. Fades drive the instance's volume every logic step. On
// the null output no event exists: a track keeps its group and event texts
// but has no instance, so nothing plays (the Part's failure fallback).
//
// Volumes, pauses, groups, banks and reverb zones go to the audio manager;
// without one every pass-through is silent and the getters answer 0. The
// in-game clock's pause reaches the service through the clock's sound hook,
// which it installs while it exists (categories 1 and 4).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "qeb/xapp/Service.h"
#include "qeb/xsound/XSoundInstance.h"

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
    XSoundInstancePtr m_pInstance;
    float m_BaseVolume = 1.0f;
    float m_CurrentVolume = 1.0f;
    float m_FadeRate = 1.0f;
    bool m_bStopRequested = false;
    bool m_bFadingOut = false;
    bool m_bFadingIn = false;
  };

  SoundResourceMan();
  ~SoundResourceMan() override;
  // The start-up steps (the constructor runs them once): logging and
  // asserts by "?AudioLogging" and "?AudioAsserts", the sound system, the
  // "?NoSound" and "?NoMusic" mutes, the event project.
  virtual void Initialise();
  virtual void Shutdown();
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
  void PauseMusicTrack(uint32_t uSlot, uint32_t uTrack);
  void ResumeMusicTrack(uint32_t uSlot, uint32_t uTrack);
  void PauseMusicTracks(uint32_t uTrack);
  void ResumeMusicTracks(uint32_t uTrack);
  void FadeInMusicTrack(uint32_t uSlot, uint32_t uTrack, float fRate);
  void FadeOutMusicTrack(uint32_t uSlot, uint32_t uTrack, float fRate);
  void FadeInMusicTracks(uint32_t uTrack, float fRate);
  void FadeOutMusicTracks(uint32_t uTrack, float fRate);
  // Places both tracks of the slot (the water follows the camera).
  void SetMusicTrackPosition(uint32_t uSlot, const float afPosition[3]);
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

  // The event project: "/PC/" is added to the folder, which is resolved to a
  // real path for the audio manager's media path; then the file is loaded.
  static constexpr const char* kEventFolder = "audio:";
  static constexpr const char* kEventProject = "Zarns.fev";
  void LoadEventProject(const char* pszFolder, const char* pszFile);
  bool IsProjectLoaded(const char* pszName) const;

  // Volumes: -1 keeps a setting; the first three are reported above 1.0.
  void SetVolumes(float fMusic, float fSFX, float fNarration, float fMaster);
  // A category's volume as the audio manager holds it (0 without one).
  float GetCategoryVolume(uint32_t uCategory) const;
  void SetCategoryVolume(uint32_t uCategory, float fVolume);
  float GetMasterVolume() const { return GetCategoryVolume(kCategory_Master); }
  float GetSFXVolume() const { return GetCategoryVolume(kCategory_SFX); }
  float GetMusicVolume() const { return GetCategoryVolume(kCategory_Music); }
  float GetSpeechVolume() const { return GetCategoryVolume(kCategory_Speech); }
  // The primary user's saved levels (music, sound, narration) applied as
  // SetVolumes does, the master level unchanged; without an active primary
  // user it reports and changes nothing.
  void ApplyUserVolumes();
  // The player's volume for a category: while the primary user is active,
  // the saved music level for the music category, the narration level for
  // speech and the sound level for any other; otherwise the category's own
  // volume.
  float GetUserVolume(uint32_t uCategory) const;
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
  void (*m_pfnPreviousPauseHook)(bool) = nullptr;
};
