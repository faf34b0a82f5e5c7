/*
 * Keeps a table of music instances, addressed by slot and track index, and forwards volumes,
 * pauses, sound groups, speech banks and reverbs to the audio manager, which may be absent.
 * Stopping, queueing and fading only record a request in the table; LogicalUpdate carries it on,
 * so it has to keep running for a stopped track to be released or a queued one to start.
 * Construction publishes the instance, takes over the game's pause hook and loads the event
 * project; destruction releases the tracks and gives the hook back. Speech bank calls look the
 * name up in the Speech records and then go either to a programmer bank file or to a pair of
 * groups, normal and radio.
 */
#include "game/audio/SoundResourceMan.h"

#include <cstddef>
#include <utility>

#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/app/InGameTime.h"
#include "game/input/UserMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/SaveGameHelper.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xsound/XAudioManager.h"

static const QebClassInfo s_SoundResourceManInfo = {"SoundResourceMan",
                                                    0,
                                                    sizeof(SoundResourceMan),
                                                    &CLSID_SoundResourceMan,
                                                    &g_GameUnit,
                                                    0,
                                                    0,
                                                    0,
                                                    nullptr,
                                                    nullptr};
XServiceClass SoundResourceMan::c_class(&s_SoundResourceManInfo, &Service::c_class,
                                        &QebCreateTracked<SoundResourceMan>, kCategoryService, nullptr);

namespace SoundResourceManLocal {
// Declared ahead because LoadEventProject needs it before its definition further down.
std::string ResolvedPath(const char* pszFile);
}

namespace {
// The fixed time one LogicalUpdate stands for. Fade rates are multiplied by it, so they mean
// volume per second only while the update runs sixty times a second.
constexpr float kStep = 1.0f / 60.0f;

// An option that is missing or cannot be read counts as false.
bool OptionTrue(const char* pszPath) {
  bool b = false;
  return GameOptions::GetBool(pszPath, b) == S_OK && b;
}
}  // namespace

// The instance pointer is set before the hook goes in, because PauseGameSound finds its object
// through that pointer. The earlier hook is only remembered, not called, while this object lives.
SoundResourceMan::SoundResourceMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("SoundResourceMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  InGameTime::Hooks hooks = InGameTime::GetHooks();
  m_pfnPreviousPauseHook = hooks.pfnPauseSound;
  hooks.pfnPauseSound = &PauseGameSound;
  InGameTime::SetHooks(hooks);
  Initialise();
}

SoundResourceMan::~SoundResourceMan() {
  Shutdown();
  InGameTime::Hooks hooks = InGameTime::GetHooks();
  // The earlier hook goes back only if ours is still installed; otherwise a hook that someone set
  // later would be overwritten.
  if (hooks.pfnPauseSound == &PauseGameSound) {
    hooks.pfnPauseSound = m_pfnPreviousPauseHook;
    InGameTime::SetHooks(hooks);
  }
  if (c_pTheInstance == nullptr) QebAssertFailed("SoundResourceMan", __LINE__, "c_pTheInstance != 0");
  // Cleared only when it points here, so destroying this object leaves another registered instance
  // reachable.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

// Without an audio manager none of this happens, the project load included. Logging, asserts and
// the loopback file are set before the system is initialised; the muting options and the project
// follow it.
void SoundResourceMan::Initialise() {
  IXAudioManager* pAudio = QebGetAudioManager();
  if (pAudio == nullptr) return;
  if (OptionTrue("?AudioLogging")) pAudio->SetLogging(true);
  // Read directly rather than through OptionTrue, because an explicit false must reach the audio
  // manager too, while a missing option leaves its setting as it is.
  bool bAsserts = false;
  if (GameOptions::GetBool("?AudioAsserts", bAsserts) == S_OK) pAudio->SetAssertsEnabled(bAsserts);
  XString strLoopback;
  if (GameOptions::GetText("?AudioLoopbackFile", strLoopback) >= 0 && strLoopback.c_str() != nullptr)
    XAudioManager::SetLoopbackFile(strLoopback.c_str());
  pAudio->InitialiseSystem();
  // SetVolumes tests the same option and returns early, so a later change of the user's volumes
  // does not bring the sound back.
  if (OptionTrue("?NoSound")) pAudio->SetCategoryVolume(kCategory_Master, 0.0f);
  if (OptionTrue("?NoMusic"))
    for (uint32_t uCategory : {kCategory_Music, kCategory_Ambience, kCategory_FrontendAmbience})
      pAudio->SetCategoryVolume(uCategory, 0.0f);
  LoadEventProject(kEventFolder, kEventProject);
}

// Releases the tracks without a stop request, since no LogicalUpdate can be counted on to finish
// one.
void SoundResourceMan::Shutdown() {
  for (uint32_t s = 0; s < kNumSlots; ++s)
    for (uint32_t t = 0; t < kNumSoundResourceTrack; ++t) ReleaseMusicTrack(s, t);
}

// The project is looked for in the "/PC/" folder below pszFolder: a folder "Audio" gives
// "Audio/PC/", which is then resolved to a path of the file system.
void SoundResourceMan::LoadEventProject(const char* pszFolder, const char* pszFile) {
  IXAudioManager* pAudio = QebGetAudioManager();
  if (pAudio == nullptr || pszFolder == nullptr || pszFile == nullptr) return;
  const std::string strFolder = std::string(pszFolder) + "/PC/";
  pAudio->SetMediaPath(SoundResourceManLocal::ResolvedPath(strFolder.c_str()).c_str());
  // A failed load matters only once the audio system has started; if it has not, the failure is
  // passed over and the game goes on.
  if (pAudio->LoadProject(pszFile) >= 0 || !pAudio->IsSystemStarted()) return;
  // The game's sounds are named by the project: a project that cannot be
  // used stops the boot, naming the file.
  const std::string strText = pAudio->GetProjectError();
  GameApp* pApp = GameApp::GetInstance();
  // Without an application object the text can only be logged. With one, the first fatal error is
  // kept: a text already set is not replaced by this one.
  if (pApp == nullptr) {
    GameApp::Log(50, "SoundResourceMan", "%s", strText.c_str());
  } else if (pApp->GetFatalErrorText().IsEmpty()) {
    pApp->SetFatalErrorText(strText.c_str());  // the shell says it as it stops
  }
}

bool SoundResourceMan::IsProjectLoaded(const char* pszName) const {
  const IXAudioManager* pAudio = QebGetAudioManager();
  return pAudio != nullptr && pAudio->IsProjectLoaded(pszName);
}

// The hook installed by the constructor. It pauses only the effects and speech categories, so
// music and the other categories carry on through a game pause. It is a plain function pointer
// without an object, hence the instance pointer and the null test.
void SoundResourceMan::PauseGameSound(bool bPaused) {
  SoundResourceMan* p = c_pTheInstance;
  if (p == nullptr) return;
  for (uint32_t uCategory : {static_cast<uint32_t>(kCategory_SFX), static_cast<uint32_t>(kCategory_Speech)}) {
    if (bPaused)
      p->PauseCategory(uCategory);
    else
      p->ResumeCategory(uCategory);
  }
}

// Checks both indices and answers null after a report when one is out of range, so callers must
// test the result. The table is flat, with all tracks of a slot side by side: track 1 of slot 2 is
// element 2 * kNumSoundResourceTrack + 1.
SoundResourceMan::MusicTrack* SoundResourceMan::Track(uint32_t uSlot, uint32_t uTrack) {
  if (!(uTrack < kNumSoundResourceTrack)) {
    QebAssertFailed("SoundResourceMan", __LINE__, "uTrack < kNumSoundResourceTrack");
    return nullptr;
  }
  if (!(uSlot < kNumSlots)) {
    QebAssertFailed("SoundResourceMan", __LINE__, "uSlot < kNumSlots");
    return nullptr;
  }
  return &m_Tracks[uSlot * kNumSoundResourceTrack + uTrack];
}

const SoundResourceMan::MusicTrack* SoundResourceMan::GetTrack(uint32_t uSlot, uint32_t uTrack) const {
  // The cast only lets both versions share the range checks; Track itself changes nothing.
  return const_cast<SoundResourceMan*>(this)->Track(uSlot, uTrack);
}

// Replaces whatever the track holds and creates the new instance without playing it. An empty
// event is refused before anything is touched, so the old music continues. The names must not
// point into this track's own strings, because the release below resets them before they are
// copied.
bool SoundResourceMan::CreateMusicTrack(uint32_t uSlot, const char* pszGroup, const char* pszEvent,
                                        uint32_t uTrack) {
  if (pszEvent == nullptr || pszEvent[0] == '\0') return false;
  MusicTrack* p = Track(uSlot, uTrack);
  if (p == nullptr) return false;
  StopMusicTrack(uSlot, uTrack);
  ReleaseMusicTrack(uSlot, uTrack);
  p->m_Group = pszGroup != nullptr ? pszGroup : "";
  p->m_Event = pszEvent;
  IXAudioManager* pAudio = QebGetAudioManager();
  // The music's group and the ambience's load with their hints; the water
  // lives in the group the ambience loaded.
  if (uSlot < 2 && pAudio != nullptr)
    pAudio->LoadGroup(p->m_Group.c_str(), uSlot == 0 ? kMusicGroupHint : kAmbienceGroupHint);
  if (p->m_pInstance != nullptr) return true;
  if (pAudio != nullptr) p->m_pInstance = pAudio->CreateSound(pszEvent, nullptr);
  if (p->m_pInstance != nullptr) {
    // The instance's own volume at creation becomes the level at which a fade-in ends.
    p->m_BaseVolume = p->m_pInstance->GetVolume(true);
    return true;
  }
  if (OptionTrue("AudioAsserts"))
    QebAssertFailed("SoundResourceMan", __LINE__, "false && \"Failed to create music track\"");
  // The names stay in the track after a failure: GetMusicTrackEvent still answers the event, and
  // ReleaseMusicTrack still counts the group as used by this track.
  return false;
}

void SoundResourceMan::PlayMusicTrack(uint32_t uSlot, uint32_t uTrack) {
  MusicTrack* p = Track(uSlot, uTrack);
  if (p != nullptr && p->m_pInstance != nullptr) p->m_pInstance->Play(0);
}

void SoundResourceMan::PlayMusicTracks(uint32_t uTrack) {
  for (uint32_t s = 0; s < kNumSlots; ++s) PlayMusicTrack(s, uTrack);
}

// Only asks the instance to stop. LogicalUpdate releases it once it no longer plays, so an ending
// sound can run out. The flag makes repeated calls do nothing and lets IsMusicPlaying answer false
// at once.
void SoundResourceMan::StopMusicTrack(uint32_t uSlot, uint32_t uTrack) {
  MusicTrack* p = Track(uSlot, uTrack);
  if (p == nullptr || p->m_pInstance == nullptr || p->m_bStopRequested) return;
  p->m_pInstance->Stop();
  p->m_bStopRequested = true;
}

void SoundResourceMan::StopMusicTracks(uint32_t uTrack) {
  // Not without a game application or while it quits: the tracks go with
  // the shutdown then.
  const GameApp* pApp = GameApp::GetInstance();
  if (pApp == nullptr || pApp->IsQuitFlagSet()) return;
  for (uint32_t s = 0; s < kNumSlots; ++s) StopMusicTrack(s, uTrack);
}

// Stores the names and stops the current music; LogicalUpdate creates and plays the new event when
// the track is free, which for an empty track is its next run. Queueing again before that replaces
// the waiting names. A null or empty event leaves nothing waiting, so the call is then just a
// stop. True means that the indices were valid, not that the event exists.
bool SoundResourceMan::QueueMusicTrack(uint32_t uSlot, const char* pszGroup, const char* pszEvent,
                                       uint32_t uTrack) {
  MusicTrack* p = Track(uSlot, uTrack);
  if (p == nullptr) return false;
  p->m_PendingGroup = pszGroup != nullptr ? pszGroup : "";
  p->m_PendingEvent = pszEvent != nullptr ? pszEvent : "";
  StopMusicTrack(uSlot, uTrack);
  return true;
}

void SoundResourceMan::ReleaseMusicTrack(uint32_t uSlot, uint32_t uTrack) {
  MusicTrack* p = Track(uSlot, uTrack);
  if (p == nullptr) return;
  // A group that no other track uses goes with its last track.
  if (p->m_pInstance != nullptr) {
    p->m_pInstance.Release();
    p->m_bStopRequested = false;
    // Tracks are compared by group name whether or not they have an instance. If the ambience and
    // the water both name group A, releasing the ambience leaves A loaded, and releasing the water
    // afterwards unloads it. This has to come before the reset below, which wipes the name.
    bool bShared = false;
    for (const MusicTrack& other : m_Tracks)
      bShared = bShared || (&other != p && other.m_Group == p->m_Group);
    if (!bShared)
      if (IXAudioManager* pAudio = QebGetAudioManager()) pAudio->UnloadGroup(p->m_Group.c_str());
  }
  // Everything returns to its defaults except the queued names. They must survive, because
  // LogicalUpdate releases the old music first and then starts the queued event from them.
  MusicTrack released;
  released.m_PendingGroup = std::move(p->m_PendingGroup);
  released.m_PendingEvent = std::move(p->m_PendingEvent);
  *p = std::move(released);
}

// Starts the same instance again. A pending stop is withdrawn first; with the flag left set,
// LogicalUpdate would release the track as soon as it ended, and StopMusicTrack would ignore
// further requests.
void SoundResourceMan::ResetTrack(uint32_t uSlot, uint32_t uTrack) {
  MusicTrack* p = Track(uSlot, uTrack);
  if (p == nullptr || p->m_pInstance == nullptr) return;
  p->m_bStopRequested = false;
  p->m_pInstance->StopImmediately();
  p->m_pInstance->Play(0);
}

void SoundResourceMan::PauseMusicTrack(uint32_t uSlot, uint32_t uTrack) {
  MusicTrack* p = Track(uSlot, uTrack);
  if (p != nullptr && p->m_pInstance != nullptr) p->m_pInstance->Pause();
}

void SoundResourceMan::ResumeMusicTrack(uint32_t uSlot, uint32_t uTrack) {
  MusicTrack* p = Track(uSlot, uTrack);
  if (p != nullptr && p->m_pInstance != nullptr) p->m_pInstance->Resume();
}

void SoundResourceMan::PauseMusicTracks(uint32_t uTrack) {
  for (uint32_t s = 0; s < kNumSlots; ++s) PauseMusicTrack(s, uTrack);
}

void SoundResourceMan::ResumeMusicTracks(uint32_t uTrack) {
  for (uint32_t s = 0; s < kNumSlots; ++s) ResumeMusicTrack(s, uTrack);
}

// Silences the track and lets LogicalUpdate raise it to the base volume. It does not start
// playback, and the fade advances only while the instance plays. CreateMusicTrack resets the
// track, so ask for the fade after creating it.
void SoundResourceMan::FadeInMusicTrack(uint32_t uSlot, uint32_t uTrack, float fRate) {
  MusicTrack* p = Track(uSlot, uTrack);
  if (p == nullptr) return;
  if (p->m_pInstance != nullptr) p->m_pInstance->SetVolume(0.0f, true);
  p->m_bFadingIn = true;
  p->m_bFadingOut = false;
  p->m_FadeRate = fRate;
  p->m_CurrentVolume = 0.0f;
}

// Goes down from m_CurrentVolume, so a fade-in under way turns round at the level it has reached.
// Reaching zero does not stop the track: it plays on silently until someone stops or releases it.
void SoundResourceMan::FadeOutMusicTrack(uint32_t uSlot, uint32_t uTrack, float fRate) {
  MusicTrack* p = Track(uSlot, uTrack);
  if (p == nullptr || p->m_pInstance == nullptr) return;
  p->m_bFadingOut = true;
  p->m_bFadingIn = false;
  p->m_FadeRate = fRate;
}

void SoundResourceMan::FadeInMusicTracks(uint32_t uTrack, float fRate) {
  for (uint32_t s = 0; s < kNumSlots; ++s) FadeInMusicTrack(s, uTrack, fRate);
}

void SoundResourceMan::FadeOutMusicTracks(uint32_t uTrack, float fRate) {
  for (uint32_t s = 0; s < kNumSlots; ++s) FadeOutMusicTrack(s, uTrack, fRate);
}

// Moves every track of the slot, so tracks that sound together in it stay at one place. afPosition
// must hold three floats.
void SoundResourceMan::SetMusicTrackPosition(uint32_t uSlot, const float afPosition[3]) {
  for (uint32_t t = 0; t < kNumSoundResourceTrack; ++t) {
    MusicTrack* p = Track(uSlot, t);
    if (p != nullptr && p->m_pInstance != nullptr)
      p->m_pInstance->SetPosition(XVector3f{afPosition[0], afPosition[1], afPosition[2]});
  }
}

// The text belongs to the track: the pointer is good only until the track is created anew or
// released. It is null for bad indices only; a track without an event gives an empty string.
const char* SoundResourceMan::GetMusicTrackEvent(uint32_t uSlot, uint32_t uTrack) const {
  const MusicTrack* p = GetTrack(uSlot, uTrack);
  return p != nullptr ? p->m_Event.c_str() : nullptr;
}

// Looks at slot 0, the music, and ignores the other slots. A track that has been asked to stop no
// longer counts, even if its end can still be heard.
bool SoundResourceMan::IsMusicPlaying(uint32_t uTrack) const {
  const MusicTrack* p = GetTrack(0, uTrack);
  return p != nullptr && p->m_pInstance != nullptr && p->m_pInstance->IsPlaying() && !p->m_bStopRequested;
}

// For each track the order is release, start, fade. Releasing first lets a queued event start in
// the same pass in which the old music is found to have ended.
float SoundResourceMan::LogicalUpdate(float) {
  for (uint32_t s = 0; s < kNumSlots; ++s) {
    for (uint32_t t = 0; t < kNumSoundResourceTrack; ++t) {
      MusicTrack& r = m_Tracks[s * kNumSoundResourceTrack + t];
      if (r.m_bStopRequested && r.m_pInstance != nullptr && !r.m_pInstance->IsPlaying())
        ReleaseMusicTrack(s, t);
      if (r.m_pInstance == nullptr && !r.m_PendingEvent.empty()) {
        // Copied because CreateMusicTrack releases the track, which moves the pending strings out
        // and back; pointers into them might not survive that.
        const std::string strGroup = r.m_PendingGroup;
        const std::string strEvent = r.m_PendingEvent;
        CreateMusicTrack(s, strGroup.c_str(), strEvent.c_str(), t);
        if (r.m_pInstance != nullptr) r.m_pInstance->Play(0);
        // Cleared whether or not the creation worked, so an event that cannot be created is tried
        // once and not again in every step.
        r.m_PendingGroup.clear();
        r.m_PendingEvent.clear();
      }
      // A track that is not playing keeps its fade where it is until it plays.
      if (r.m_pInstance == nullptr || !r.m_pInstance->IsPlaying()) continue;
      if (r.m_bFadingOut && r.m_CurrentVolume != 0.0f) {
        // With a rate of 0.5 each step takes off 0.5 / 60, about 0.0083, so a fade from 1.0 lasts
        // about 120 steps or two seconds. The clamp makes the volume land on exactly zero, which
        // the equality tests rely on.
        r.m_CurrentVolume -= r.m_FadeRate * kStep;
        if (r.m_CurrentVolume < 0.0f) r.m_CurrentVolume = 0.0f;
        r.m_pInstance->SetVolume(r.m_CurrentVolume, true);
        if (r.m_CurrentVolume == 0.0f) r.m_bFadingOut = false;
      } else if (r.m_bFadingIn && r.m_CurrentVolume != r.m_BaseVolume) {
        // The same in the other direction: with a rate of 0.6 and a base volume of 0.8 a step adds
        // 0.01, and the fade takes about 80 steps. Clamping to the base volume makes the equality
        // test below succeed.
        r.m_CurrentVolume += r.m_FadeRate * kStep;
        if (r.m_CurrentVolume > r.m_BaseVolume) r.m_CurrentVolume = r.m_BaseVolume;
        r.m_pInstance->SetVolume(r.m_CurrentVolume, true);
        if (r.m_CurrentVolume == r.m_BaseVolume) r.m_bFadingIn = false;
      }
    }
  }
  return kStep;
}

// A value of exactly -1 leaves its categories as they are. A value above 1 is reported but still
// applied. Under "?NoSound" nothing is set, which keeps the master at the zero that Initialise
// gave it.
void SoundResourceMan::SetVolumes(float fMusic, float fSFX, float fNarration, float fMaster) {
  if (fMusic > 1.0f) QebAssertFailed("SoundResourceMan", __LINE__, "fMusicVolume <= 1.0f");
  if (fSFX > 1.0f) QebAssertFailed("SoundResourceMan", __LINE__, "fSFXVolume <= 1.0f");
  if (fNarration > 1.0f) QebAssertFailed("SoundResourceMan", __LINE__, "fNarrationVolume <= 1.0f");
  if (OptionTrue("?NoSound")) return;
  const bool bMusic = fMusic != -1.0f && !OptionTrue("?NoMusic");
  // Each category from its setting, in category order.
  const struct {
    float fValue;
    // False when the argument was -1 and, for the entries fed by the music value, also when
    // "?NoMusic" is on.
    bool bSet;
  } kSources[kNumCategories] = {
      {fMaster, fMaster != -1.0f},       {fSFX, fSFX != -1.0f}, {fMusic, bMusic}, {fMusic, bMusic},
      {fNarration, fNarration != -1.0f}, {fSFX, fSFX != -1.0f}, {fMusic, bMusic}, {fMusic, bMusic},
      {fNarration, fNarration != -1.0f}, {fSFX, fSFX != -1.0f},
  };
  // The position in the table is the category number, so entries must not be reordered.
  // SetVolumes(0.5, 0.8, 1.0, -1) skips category 0, gives 0.8 to 1, 5 and 9, 0.5 to 2, 3, 6 and 7,
  // and 1.0 to 4 and 8.
  for (uint32_t u = 0; u < kNumCategories; ++u)
    if (kSources[u].bSet) SetCategoryVolume(u, kSources[u].fValue);
}

namespace {
// The gamer whose saved levels are the player's, or nothing while no
// primary user is active.
bool PrimaryGamer(uint64_t& uGamerCode) {
  const PeepIndex uPeep = UserMan::GetPrimaryPeep();
  // On false uGamerCode is not written, so callers must test the answer before they use it.
  if (!UserMan::IsPeepActive(uPeep)) return false;
  uGamerCode = UserMan::GetPeepSibling(uPeep).GetGamerCode();
  return true;
}
}  // namespace

// Needs an active primary user; without one it reports and leaves the volumes alone. The master
// gets -1 because only music, sound and narration levels are read from the save.
void SoundResourceMan::ApplyUserVolumes() {
  uint64_t uGamer = 0;
  if (!PrimaryGamer(uGamer)) {
    QebAssertFailed("SoundResourceMan", __LINE__, "userToken.IsValid()");
    return;
  }
  SetVolumes(SaveGameHelper::GetMusicVolume(uGamer),
             SaveGameHelper::GetSoundVolume(uGamer),
             SaveGameHelper::GetNarrationVolume(uGamer), -1.0f);
}

// Answers the saved setting rather than what the mixer plays at, so under "?NoSound" it still
// gives the player's level. Without an active primary user it quietly falls back to the category's
// current volume.
float SoundResourceMan::GetUserVolume(uint32_t uCategory) const {
  uint64_t uGamer = 0;
  if (!PrimaryGamer(uGamer)) return GetCategoryVolume(uCategory);
  if (uCategory == kCategory_Music) return SaveGameHelper::GetMusicVolume(uGamer);
  if (uCategory == kCategory_Speech) return SaveGameHelper::GetNarrationVolume(uGamer);
  return SaveGameHelper::GetSoundVolume(uGamer);
}

float SoundResourceMan::GetCategoryVolume(uint32_t uCategory) const {
  const IXAudioManager* pAudio = QebGetAudioManager();
  return pAudio != nullptr ? pAudio->GetCategoryVolume(uCategory) : 0.0f;
}

void SoundResourceMan::SetCategoryVolume(uint32_t uCategory, float fVolume) {
  if (IXAudioManager* pAudio = QebGetAudioManager()) pAudio->SetCategoryVolume(uCategory, fVolume);
}

void SoundResourceMan::PauseCategory(uint32_t uCategory) {
  if (IXAudioManager* pAudio = QebGetAudioManager()) pAudio->PauseCategory(uCategory);
}

void SoundResourceMan::ResumeCategory(uint32_t uCategory) {
  if (IXAudioManager* pAudio = QebGetAudioManager()) pAudio->ResumeCategory(uCategory);
}

bool SoundResourceMan::IsCategoryPaused(uint32_t uCategory) const {
  const IXAudioManager* pAudio = QebGetAudioManager();
  return pAudio != nullptr && pAudio->IsCategoryPaused(uCategory);
}

namespace SoundResourceManLocal {

const char* const kInvalidBank =
    "strSpeechBank!=NULL && ZadStrlen(strSpeechBank)>0 && \"Invalid Speech Bank\"";

// The Speech record of exactly this bank (by the case-insensitive name
// hash), or null; the missing controller is reported.
const ResourceGroupController<SpeechBankStructDEF, kResourceType_Speech>::ResourceGroupEntry*
FindOwnSpeechBank(const char* pszName) {
  // There is no fallback bank here, unlike in FindSpeechBank: the callers have to tell an unknown
  // name from a known bank that merely has no file.
  RGSpeech* pController = RGSpeech::GetController();
  if (pController == nullptr) {
    QebAssertFailed("SoundResourceMan", __LINE__, "pRGController != NULL");
    return nullptr;
  }
  return pController->FindEntry(pszName);
}

// A file or folder as a path of the default file system (as given when it
// does not resolve).
std::string ResolvedPath(const char* pszFile) {
  IXStorage* pFiles = QebGetDefaultFileSystem();
  XString strResolved;
  IXStorage* pStorage = nullptr;
  if (pFiles != nullptr && SUCCEEDED(pFiles->ResolvePath(pszFile, strResolved, &pStorage)) &&
      strResolved.c_str() != nullptr)
    return strResolved.c_str();
  return pszFile;
}

}  // namespace SoundResourceManLocal

bool SoundResourceMan::LoadSpeechBank(const char* pszName) {
  using namespace SoundResourceManLocal;
  if (pszName == nullptr || pszName[0] == '\0') {
    QebAssertFailed("SoundResourceMan", __LINE__, kInvalidBank);
    return false;
  }
  const auto* pEntry = FindOwnSpeechBank(pszName);
  IXAudioManager* pAudio = QebGetAudioManager();
  // The programmer bank is registered under the record's name, not the caller's spelling. The
  // lookup ignores case, so unloading and the loaded test reach the same bank however the name was
  // written.
  if (pEntry != nullptr && pEntry->record.FileName.c_str() != nullptr &&
      pEntry->record.FileName.c_str()[0] != '\0')
    return LoadProgrammerBank(ResolvedPath(pEntry->record.FileName.c_str()).c_str(),
                              pEntry->record.Name.c_str());
  // A bank without a file loads its two groups; an unknown name, those of
  // the fallback bank (GetSpeechBankGroup answers them for it).
  const char* pszBank = pEntry != nullptr ? pszName : kFallbackSpeechBank;
  if (pAudio == nullptr) return false;
  // Both groups are requested even if the first fails, and only a plain S_OK from both counts as
  // loaded.
  const HRESULT hMain = pAudio->LoadGroup(GetSpeechBankGroup(pszBank, false).c_str(), kSpeechGroupHint);
  const HRESULT hRadio = pAudio->LoadGroup(GetSpeechBankGroup(pszBank, true).c_str(), kSpeechGroupHint);
  return hMain == 0 && hRadio == 0;
}

void SoundResourceMan::UnloadSpeechBank(const char* pszName) {
  using namespace SoundResourceManLocal;
  if (pszName == nullptr || pszName[0] == '\0') {
    QebAssertFailed("SoundResourceMan", __LINE__, kInvalidBank);
    return;
  }
  // Makes the same choice between file, own groups and fallback groups as LoadSpeechBank. The two
  // must stay in step, or a bank would be unloaded by another route than it was loaded.
  const auto* pEntry = FindOwnSpeechBank(pszName);
  if (pEntry != nullptr && pEntry->record.FileName.c_str() != nullptr &&
      pEntry->record.FileName.c_str()[0] != '\0') {
    UnloadProgrammerBank(pEntry->record.Name.c_str());
    return;
  }
  const char* pszBank = pEntry != nullptr ? pszName : kFallbackSpeechBank;
  if (IXAudioManager* pAudio = QebGetAudioManager()) {
    pAudio->UnloadGroup(GetSpeechBankGroup(pszBank, false).c_str());
    pAudio->UnloadGroup(GetSpeechBankGroup(pszBank, true).c_str());
  }
}

bool SoundResourceMan::IsSpeechBankLoaded(const char* pszName) const {
  using namespace SoundResourceManLocal;
  const IXAudioManager* pAudio = QebGetAudioManager();
  // Tested before the name, so without audio even an empty name gets a plain false and no report.
  if (pAudio == nullptr) return false;
  if (pszName == nullptr || pszName[0] == '\0') {
    QebAssertFailed("SoundResourceMan", __LINE__,
                    "pszSpeechBankName!=NULL && ZadStrlen(pszSpeechBankName)>0 && \"Invalid Speech Bank\"");
    return false;
  }
  const auto* pEntry = FindOwnSpeechBank(pszName);
  if (pEntry != nullptr && pEntry->record.FileName.c_str() != nullptr &&
      pEntry->record.FileName.c_str()[0] != '\0')
    return IsProgrammerBankLoaded(pEntry->record.Name.c_str());
  const char* pszBank = pEntry != nullptr ? pszName : kFallbackSpeechBank;
  // A bank counts as loaded only when its normal and its radio group both are.
  return pAudio->IsGroupLoaded(GetSpeechBankGroup(pszBank, false).c_str()) &&
         pAudio->IsGroupLoaded(GetSpeechBankGroup(pszBank, true).c_str());
}

bool SoundResourceMan::LoadProgrammerBank(const char* pszFile, const char* pszBankID) {
  if (pszFile == nullptr) {
    QebAssertFailed("SoundResourceMan", __LINE__, "pszProgrammerBankFile && \"Invalid Bank name\"");
    return false;
  }
  IXAudioManager* pAudio = QebGetAudioManager();
  return pAudio != nullptr && pAudio->LoadProgrammerBank(pszFile, pszBankID) == 0;
}

void SoundResourceMan::UnloadProgrammerBank(const char* pszBankID) {
  if (pszBankID == nullptr) {
    QebAssertFailed("SoundResourceMan", __LINE__, "pBankID && \"Invalid programmer bank path\"");
    return;
  }
  if (IXAudioManager* pAudio = QebGetAudioManager()) pAudio->UnloadProgrammerBank(pszBankID);
}

bool SoundResourceMan::IsProgrammerBankLoaded(const char* pszBankID) const {
  const IXAudioManager* pAudio = QebGetAudioManager();
  return pAudio != nullptr && pAudio->IsProgrammerBankLoaded(pszBankID, nullptr);
}

namespace SoundResourceManLocal {

// The Speech resource group of the bank, or of "ClassicMale" when the bank is
// not known (reported when that is missing too).
const ResourceGroupController<SpeechBankStructDEF, kResourceType_Speech>::ResourceGroupEntry* FindSpeechBank(
    const char* pszName) {
  RGSpeech* pController = RGSpeech::GetController();
  auto* pEntry = pController != nullptr ? pController->FindEntry(pszName) : nullptr;
  if (pEntry == nullptr && pController != nullptr)
    pEntry = pController->FindEntry(SoundResourceMan::kFallbackSpeechBank);
  // One report covers both cases: no controller at all, or neither the bank nor the fallback
  // found.
  if (pEntry == nullptr) QebAssertFailed("SoundResourceMan", __LINE__, "XSUCCEEDED(hRes)");
  return pEntry;
}

std::string SpeechText(const QebScript::Datum* pRoot, const char* pszPath) {
  XString str;
  // A missing root, a failed conversion and a missing text all become an empty string, so callers
  // can join the result without checks.
  if (pRoot == nullptr || FAILED(QebScript::ToString(pRoot, pszPath, str)) || str.c_str() == nullptr)
    return {};
  return str.c_str();
}

}  // namespace SoundResourceManLocal

// Joins the sound group and the bank name with a slash: group "G" and radio name "R" give "G/R"
// when bRadio is set. An unknown name gives the fallback bank's group, and the result is empty
// only when that is missing as well.
std::string SoundResourceMan::GetSpeechBankGroup(const char* pszName, bool bRadio) const {
  const auto* pEntry = SoundResourceManLocal::FindSpeechBank(pszName);
  if (pEntry == nullptr) return {};
  const QebScript::Datum* pRoot = pEntry->group.pDatum;
  return SoundResourceManLocal::SpeechText(pRoot, "Speech.SoundGroup") + "/" +
         SoundResourceManLocal::SpeechText(pRoot,
                                           bRadio ? "Speech.SpeechBankRadioName" : "Speech.SpeechBankName");
}

std::string SoundResourceMan::GetSpeechSoundGroup(const char* pszName) const {
  const auto* pEntry = SoundResourceManLocal::FindSpeechBank(pszName);
  return pEntry != nullptr ? SoundResourceManLocal::SpeechText(pEntry->group.pDatum, "Speech.SoundGroup")
                           : std::string();
}

std::string SoundResourceMan::GetSpeechBankFile(const char* pszName) const {
  // Only a bank known by its own name can be a programmer bank.
  RGSpeech* pController = RGSpeech::GetController();
  const auto* pEntry = pController != nullptr ? pController->FindEntry(pszName) : nullptr;
  // The file name is given as it stands in the record; LoadSpeechBank resolves it to a path before
  // loading.
  return (pEntry != nullptr && pEntry->record.FileName.c_str() != nullptr) ? pEntry->record.FileName.c_str()
                                                                           : std::string();
}

void SoundResourceMan::SetAmbientReverb(const char* pszPreset) {
  if (IXAudioManager* pAudio = QebGetAudioManager()) pAudio->SetAmbientReverb(pszPreset);
}

int32_t SoundResourceMan::CreateReverb(const char* pszPreset) {
  IXAudioManager* pAudio = QebGetAudioManager();
  // -1 stands for no reverb, the answer when there is no audio manager. The other reverb calls
  // pass their index on unchecked.
  return pAudio != nullptr ? pAudio->CreateReverb(pszPreset) : -1;
}

void SoundResourceMan::ReleaseReverb(int32_t iIndex) {
  if (IXAudioManager* pAudio = QebGetAudioManager()) pAudio->ReleaseReverb(iIndex);
}

void SoundResourceMan::SetReverbAttributes(int32_t iIndex, const float afPosition[3], float fMinDistance,
                                           float fMaxDistance) {
  if (IXAudioManager* pAudio = QebGetAudioManager())
    pAudio->SetReverbAttributes(iIndex, afPosition, fMinDistance, fMaxDistance);
}

void SoundResourceMan::SetReverbActive(int32_t iIndex, bool bActive) {
  if (IXAudioManager* pAudio = QebGetAudioManager()) pAudio->SetReverbActive(iIndex, bActive);
}

namespace SoundResourceManLocal {
// The array's length is deduced, so a group added to one of the lists below is picked up by its
// load and its unload alike.
template <size_t N>
void LoadGroups(const char* const (&groups)[N], uint32_t uHint) {
  if (IXAudioManager* pAudio = QebGetAudioManager())
    for (const char* pszGroup : groups) pAudio->LoadGroup(pszGroup, uHint);
}
template <size_t N>
void UnloadGroups(const char* const (&groups)[N]) {
  if (IXAudioManager* pAudio = QebGetAudioManager())
    for (const char* pszGroup : groups) pAudio->UnloadGroup(pszGroup);
}
// Load and unload functions share these lists, so what one loads the other unloads. Keep it so
// when changing them.
const char* const kGameGroups[] = {"Zarns/HUD", "Zarns/Weapons", "Zarns/Vehicles", "Zarns/RoundResults"};
const char* const kFrontendGroup[] = {"Zarns/Frontend"};
const char* const kFanfareGroup[] = {"Zarns/Fanfares"};
const char* const kFrontendSpeechGroup[] = {"Zarns/Frontend_Speech"};
}  // namespace SoundResourceManLocal

void SoundResourceMan::LoadFrontendAudio() {
  SoundResourceManLocal::LoadGroups(SoundResourceManLocal::kFrontendGroup, 5);
}
void SoundResourceMan::UnloadFrontendAudio() {
  SoundResourceManLocal::UnloadGroups(SoundResourceManLocal::kFrontendGroup);
}
void SoundResourceMan::LoadGameAudio() {
  SoundResourceManLocal::LoadGroups(SoundResourceManLocal::kGameGroups, 1);
}
void SoundResourceMan::UnloadGameAudio() {
  SoundResourceManLocal::UnloadGroups(SoundResourceManLocal::kGameGroups);
}
void SoundResourceMan::LoadFanfareAudio() {
  SoundResourceManLocal::LoadGroups(SoundResourceManLocal::kFanfareGroup, 1);
}
void SoundResourceMan::UnloadFanfareAudio() {
  SoundResourceManLocal::UnloadGroups(SoundResourceManLocal::kFanfareGroup);
}
void SoundResourceMan::LoadFrontendSpeechAudio() {
  SoundResourceManLocal::LoadGroups(SoundResourceManLocal::kFrontendSpeechGroup, 8);
}
void SoundResourceMan::UnloadFrontendSpeechAudio() {
  SoundResourceManLocal::UnloadGroups(SoundResourceManLocal::kFrontendSpeechGroup);
}
// For a single group outside the fixed lists, loaded with the same hint value as the game groups.
// The caller has to pair it with UnloadAudioGroup on the same path.
void SoundResourceMan::LoadAudioGroup(const char* pszPath) {
  if (IXAudioManager* pAudio = QebGetAudioManager()) pAudio->LoadGroup(pszPath, 1);
}
void SoundResourceMan::UnloadAudioGroup(const char* pszPath) {
  if (IXAudioManager* pAudio = QebGetAudioManager()) pAudio->UnloadGroup(pszPath);
}
