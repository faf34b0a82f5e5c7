/*
 * Decides when creature speech and other sounds start, lowers volumes around ducked sounds, and
 * records fired events for the presentation side while passing them to the audio manager. State
 * that has to match between machines lives in one block, m_Ld, and changes to it after
 * construction are marked through SetLogical or MarkLogicalDataWritten. LogicUpdate runs the
 * speech queue, the duck ramp and the refill of random latches in that order, while
 * GraphicalUpdate handles frontend sounds and the building reverb. The static entry points find
 * the manager through c_pTheInstance and do nothing without one.
 */
#include "game/audio/SoundMan.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "game/audio/SoundResourceMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnTracker.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xsound/XAudioManager.h"

static const QebClassInfo s_SoundManInfo = {"SoundMan", 0, sizeof(SoundMan), &CLSID_SoundMan, &g_GameUnit, 0,
                                            0,          0, nullptr,          nullptr};
XEntityClass SoundMan::c_class(&s_SoundManInfo, &BaseManager::c_class, &QebCreateTracked<SoundMan>,
                               kCategoryEntity, nullptr);

// The stored layout of the logical block (32-bit fields, natural alignment;
// padding is kept zero).
static_assert(offsetof(SoundMan::LogicalBlock, m_iDuckState) == 8);
static_assert(offsetof(SoundMan::LogicalBlock, m_CurrentDucked) == 20);
static_assert(offsetof(SoundMan::LogicalBlock, m_afCooldowns) == 96);
static_assert(sizeof(SoundMan::SpeechRequest) == 204);
static_assert(offsetof(SoundMan::LogicalBlock, m_iQueueRead) == 2328);
static_assert(sizeof(XRandomLatch) == 8);
// The latches take 8 bytes each between offsets 2344 and 3368, which leaves room for (3368 - 2344)
// / 8 = 128 of them. Changing any size here changes the stored data, so these checks must be
// updated together with whatever reads it.
static_assert(offsetof(SoundMan::LogicalBlock, m_aLatches) == 2344);
static_assert(offsetof(SoundMan::LogicalBlock, m_iQueueCount) == 3368);
static_assert(SoundMan::kOwnDataSize == 3372);

namespace {

constexpr float kDuckRampSeconds = 0.6f;

// The speech gap drawn from a latch: 1.5 to 4.0 seconds.
constexpr float kDurationScale = 2.5f;
constexpr float kDurationBase = 1.5f;
// The middle of the range, (1.5 + 4.0) / 2, for when no latch is ready.
constexpr float kDurationFallback = 2.75f;

// Radio brackets around a creature's speech in a vehicle.
constexpr float kRadioSpeechDelay = 0.5f;
constexpr float kRadioEndAfterSpeech = 0.1f;
constexpr float kRadioEndWithoutSpeech = 1.0f;

// The ducked level: categories fall to 0.3 of their level and come back.
constexpr float kDuckFloor = 0.3f;
// Floor and span add up to 1, so a ramp begins or ends at exactly full level. Change them
// together.
constexpr float kDuckSpan = 0.7f;

// Formats into a fixed text field, cutting what does not fit.
template <size_t N>
void SoundManFormat(char (&szOut)[N], const char* pszA, const char* pszB) {
  std::snprintf(szOut, N, "%s/%s", pszA, pszB);
}

template <size_t N>
void SoundManCopy(char (&szOut)[N], const char* psz) {
  std::snprintf(szOut, N, "%s", psz != nullptr ? psz : "");
}

}  // namespace

SoundMan::SoundMan() {
  // Every byte of the block (padding included) is defined, so that saving,
  // comparing and checksumming see the same bytes on every machine.
  std::memset(static_cast<void*>(&m_Ld), 0, sizeof(m_Ld));
  m_Ld.m_fSpeechBusyUntil = 0.0f;
  m_Ld.m_fDuckFactor = 1.0f;
  m_Ld.m_fDuckEndTime = -1.0f;
  m_Ld.m_iDuckCategory = kDuckMusic;
  // Zero is a real slot number, so "none" has to be -1; the cleared bytes alone would name slot 0.
  m_Ld.m_iLastPlayed = -1;
  m_Ld.m_iReverbIndex = -1;
  m_Ld.m_iQueueCount = 0;
  if (c_pTheInstance != nullptr) QebAssertFailed("SoundMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  // SoundResourceMan has to exist by now for the reverb to be created and the volumes to be
  // cached; m_bInitialised makes a later Initialize return at once.
  Initialize();
}

SoundMan::~SoundMan() {
  OnRemoved();
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

// Logical time, so speech and duck deadlines agree between machines; 0 when there is no task
// manager.
float SoundMan::Now() const {
  TaskMan* pTaskMan = TaskMan::GetInstance();
  return pTaskMan != nullptr ? pTaskMan->GetLogicalTime() : 0.0f;
}

void SoundMan::Initialize() {
  if (m_Ld.m_bInitialised) return;
  MarkLogicalDataWritten();
  m_Ld.m_fSpeechBusyUntil = 0.0f;
  for (float& fCooldown : m_Ld.m_afCooldowns) fCooldown = 0.0f;
  m_Ld.m_fDuckEndTime = -1.0f;
  m_Ld.m_iDuckState = 0;
  m_Ld.m_iDuckCategory = kDuckMusic;
  m_Ld.m_bDuckOthers = false;
  m_Ld.m_fDuckFactor = 1.0f;
  m_bPendingDucked = false;
  m_fCachedMusicVolume = 0.0f;
  if (SoundResourceMan* pResources = SoundResourceMan::GetInstance()) {
    CacheVolumes();
    m_Ld.m_iReverbIndex = pResources->CreateReverb(kReverbPreset);
  }
  m_iReverbZarn = -1;
  m_vReverbPosition = XVector3f{0.0f, 0.0f, 0.0f};
  m_Ld.m_bInitialised = true;
}

// Takes the present levels as the full levels that ducking works down from and returns to. Called
// during a duck, it would store the lowered levels as full ones.
void SoundMan::CacheVolumes() {
  const SoundResourceMan* pResources = SoundResourceMan::GetInstance();
  for (uint32_t u = 0; u < kNumCategories; ++u)
    m_afCachedVolumes[u] = pResources != nullptr ? pResources->GetVolume(u) : 1.0f;
  m_fCachedMusicVolume = pResources != nullptr ? pResources->GetMusicVolume() : 0.0f;
}

float SoundMan::GetCachedVolume(uint32_t uCategory) const {
  if (!(uCategory < kNumCategories)) {
    QebAssertFailed("SoundMan", __LINE__, "(0 <= nIndex) && (nIndex < size)");
    return 0.0f;
  }
  return m_afCachedVolumes[uCategory];
}

// The refill comes last, so a latch taken by this step's speech is ready again for the next step.
float SoundMan::LogicUpdate(float fLogicalTime) {
  UpdateSpeechQueue();
  UpdateDuck(fLogicalTime);
  // Refill the latches used since the last step, in index order, so the
  // logical generator is drawn the same number of times on every machine.
  for (XRandomLatch& latch : m_Ld.m_aLatches) {
    // GetRandomDuration takes the lowest ready latch, so the used ones form a run at the front and
    // the loop can stop at the first that needs nothing.
    if (!latch.Update()) break;
    MarkLogicalDataWritten();
  }
  return TaskMan::kLogicStep;
}

void SoundMan::UpdateSpeechQueue() {
  // (Most steps change nothing here: each write marks only a change.)
  // No match running: the queue empties itself.
  if (!HasZarnTracker()) {
    SetLogical(m_Ld.m_iQueueRead, 0);
    SetLogical(m_Ld.m_iQueueWrite, 0);
    SetLogical(m_Ld.m_iQueueCount, 0);
    SetLogical(m_Ld.m_iLastPlayed, -1);
  }
  // The head of the speech queue waits out its delay; every creature's
  // cooldown runs down.
  SpeechRequest& head = m_Ld.m_aQueue[m_Ld.m_iQueueRead];
  // Only the head counts down, so a delay is measured from the moment an entry reaches the front,
  // not from when it was added. The amount subtracted has to equal the interval LogicUpdate
  // returns.
  if (head.m_fDelay > 0.0f) SetLogical(head.m_fDelay, head.m_fDelay - TaskMan::kLogicStep);
  for (float& fCooldown : m_Ld.m_afCooldowns)
    if (fCooldown > 0.0f) SetLogical(fCooldown, fCooldown - TaskMan::kLogicStep);
  // While the head waits, m_iLastPlayed keeps naming the entry before it, and RequestSpeechEntry
  // turns away that entry's creature until the wait is over.
  if (head.m_fDelay > 0.0f) return;
  SetLogical(m_Ld.m_iLastPlayed, -1);
  if (m_Ld.m_iQueueCount == 0) return;
  MarkLogicalDataWritten();
  const int32_t iPlayed = m_Ld.m_iQueueRead;
  float fDuration = -1.0f;
  // The entry leaves the queue below whether it was played or dropped by the throttle, so a
  // dropped speech is not tried again.
  PlaySpeechEntry(m_Ld.m_aQueue[iPlayed], &fDuration, true);
  m_Ld.m_iLastPlayed = iPlayed;
  m_Ld.m_iQueueRead = (m_Ld.m_iQueueRead + 1) % static_cast<int32_t>(kSpeechQueueSize);
  --m_Ld.m_iQueueCount;
  // The closing radio click follows the speech it brackets.
  const SpeechRequest& played = m_Ld.m_aQueue[iPlayed];
  SpeechRequest& next = m_Ld.m_aQueue[m_Ld.m_iQueueRead];
  // A speech from inside a vehicle is followed by its closing click, whose drawn gap is replaced
  // here: a speech of 2.0 seconds gives 2.1, and one of unknown length (fDuration still -1) gives
  // 1.0. An opening click has m_bMain false, so the speech after it keeps its own delay.
  if (m_Ld.m_iQueueCount > 0 && played.m_bMain && !next.m_bMain && ZarnInVehicle(played.m_iZarn))
    next.m_fDelay = fDuration >= 0.0f ? fDuration + kRadioEndAfterSpeech : kRadioEndWithoutSpeech;
}

// Music is scaled by the factor, while categories are capped by it. At factor 0.65 a category
// cached at 0.8 goes to 0.65, but one cached at 0.5 stays at 0.5 until the factor falls below
// that.
void SoundMan::ApplyDuck(float fFactor) {
  SoundResourceMan* pResources = SoundResourceMan::GetInstance();
  if (pResources == nullptr) return;
  const int32_t iCategory = m_Ld.m_iDuckCategory;
  if (iCategory == kDuckMusic) {
    pResources->SetVolumes(m_fCachedMusicVolume * fFactor, -1.0f, -1.0f, -1.0f);
    return;
  }
  if (!m_Ld.m_bDuckOthers) {
    if (iCategory >= 0 && iCategory < static_cast<int32_t>(kNumCategories))
      pResources->SetCategoryVolume(static_cast<uint32_t>(iCategory),
                                    std::min(fFactor, m_afCachedVolumes[iCategory]));
    return;
  }
  // Master is left alone on the way down and follows the way back up.
  for (uint32_t u = 0; u < kNumCategories; ++u) {
    // The category of the ducked sound itself is spared, so that the sound stands out against the
    // rest.
    if (static_cast<int32_t>(u) == iCategory) continue;
    if (u == SoundResourceMan::kCategory_Master && m_Ld.m_iDuckState == 1) continue;
    pResources->SetCategoryVolume(u, std::min(fFactor, m_afCachedVolumes[u]));
  }
}

// Moves through the duck states: 0 at rest, 1 going down, 2 held down, 3 coming back up. State 1
// also covers the time after the ramp, when a pending sound is started and its end awaited.
// Without a sound, state 1 leads to 2, which stays until SetDuck or DuckMusic sets another state.
void SoundMan::UpdateDuck(float fTime) {
  // A duck that runs writes the block; one at rest (0) or held down (2)
  // does not.
  if (m_Ld.m_iDuckState == 1 || m_Ld.m_iDuckState == 3) MarkLogicalDataWritten();
  switch (m_Ld.m_iDuckState) {
    case 2:
      // Applied again on every step, so a music level set elsewhere does not last while the duck
      // is held.
      if (SoundResourceMan* pResources = SoundResourceMan::GetInstance())
        pResources->SetVolumes(m_fCachedMusicVolume * kDuckFloor, -1.0f, -1.0f, -1.0f);
      break;
    case 1: {
      if (fTime < m_Ld.m_fDuckEndTime) {
        // The factor falls from 1.0 to 0.3 as the deadline nears: with 0.3 of the 0.6 seconds left
        // it is 0.5 * 0.7 + 0.3 = 0.65.
        m_Ld.m_fDuckFactor = (m_Ld.m_fDuckEndTime - fTime) / kDuckRampSeconds * kDuckSpan + kDuckFloor;
        ApplyDuck(m_Ld.m_fDuckFactor);
        break;
      }
      const bool bWasPending = m_bPendingDucked;
      // A newly requested sound takes over from the current one only here, once the level is down.
      if (m_bPendingDucked) {
        m_bDuckedSoundPlaying = false;
        m_Ld.m_CurrentDucked = m_PendingDucked;
      }
      // No sound is attached, as after DuckMusic(1): hold the level down instead of waiting for a
      // sound to end.
      if (!m_Ld.m_CurrentDucked.m_bValid) {
        m_Ld.m_iDuckState = 2;
        m_Ld.m_fDuckEndTime = -1.0f;
        m_Ld.m_fDuckFactor = kDuckFloor;
      } else if (bWasPending) {
        // The state stays 1 after the start, so later steps come back to this chain, find nothing
        // pending, and wait until m_bDuckedSoundPlaying is false.
        m_bPendingDucked = false;
        m_bDuckedSoundPlaying = CreateSound(m_Ld.m_CurrentDucked.m_szEvent, nullptr);
        if (!m_bDuckedSoundPlaying) {
          QebAssertFailed("SoundMan", __LINE__,
                          "m_DuckedSoundPlaying != nullptr && \"Invalid sound to play\"");
        } else if (SoundResourceMan* pResources = SoundResourceMan::GetInstance()) {
          // PlayDuckedSound may have silenced this category to cut off the sound before; the new
          // one needs its cached level back.
          const int32_t iCategory = m_Ld.m_iDuckCategory;
          if (iCategory >= 0 && iCategory < static_cast<int32_t>(kNumCategories))
            pResources->SetCategoryVolume(static_cast<uint32_t>(iCategory), m_afCachedVolumes[iCategory]);
        }
      } else if (!m_bDuckedSoundPlaying) {
        // The ducked sound has ended (or never could play): come back up.
        SetDuck(3, m_Ld.m_iDuckCategory, true);
        // With the entry emptied, a later DuckMusic(1) ends in the held state.
        std::memset(static_cast<void*>(&m_Ld.m_CurrentDucked), 0, sizeof(m_Ld.m_CurrentDucked));
      }
      break;
    }
    case 3:
      if (fTime < m_Ld.m_fDuckEndTime) {
        // The same ramp mirrored: 0.6 seconds left gives 0.3, 0.3 seconds left gives 0.65, and the
        // deadline gives 1.0.
        m_Ld.m_fDuckFactor =
            (1.0f - (m_Ld.m_fDuckEndTime - fTime) / kDuckRampSeconds) * kDuckSpan + kDuckFloor;
        ApplyDuck(m_Ld.m_fDuckFactor);
      } else {
        m_Ld.m_iDuckState = 0;
        m_Ld.m_fDuckEndTime = -1.0f;
        m_Ld.m_fDuckFactor = 1.0f;
      }
      break;
    default:
      break;
  }
}

// True means the request was accepted, not that the sound has started: it waits in m_PendingDucked
// until UpdateDuck has brought the level down. A null, empty or overlong name is refused before
// any state changes; a second request during the ramp replaces the first.
bool SoundMan::PlayDuckedSound(int32_t iCategory, const char* pszEvent) {
  if (pszEvent == nullptr || pszEvent[0] == '\0' || std::strlen(pszEvent) + 1 > kTextSize) return false;
  // A ducked sound still playing in the same category is silenced at once, before the new ramp
  // begins.
  if (m_bDuckedSoundPlaying && iCategory == m_Ld.m_iDuckCategory && iCategory >= 0 &&
      iCategory < static_cast<int32_t>(kNumCategories)) {
    if (SoundResourceMan* pResources = SoundResourceMan::GetInstance())
      pResources->SetCategoryVolume(static_cast<uint32_t>(iCategory), 0.0f);
  }
  SetDuck(1, iCategory, true);
  // UpdateDuck copies the whole entry into m_Ld, so the bytes behind the name have to be zero
  // rather than left over from a longer one.
  std::memset(static_cast<void*>(&m_PendingDucked), 0, sizeof(m_PendingDucked));
  m_PendingDucked.m_bValid = true;
  SoundManCopy(m_PendingDucked.m_szEvent, pszEvent);
  m_bPendingDucked = true;
  return true;
}

// Each call sets a fresh deadline 0.6 seconds ahead. The ramp is computed from that deadline
// alone, not from the level reached so far.
void SoundMan::SetDuck(int32_t iState, int32_t iCategory, bool bDuckOthers) {
  MarkLogicalDataWritten();
  m_Ld.m_iDuckState = iState;
  m_Ld.m_iDuckCategory = iCategory;
  m_Ld.m_bDuckOthers = bDuckOthers;
  m_Ld.m_fDuckEndTime = Now() + kDuckRampSeconds;
}

// Leaves m_bDuckOthers as it was, which is harmless because ApplyDuck handles kDuckMusic before it
// looks at that flag.
void SoundMan::DuckMusic(int32_t iState) {
  MarkLogicalDataWritten();
  m_Ld.m_iDuckState = iState;
  m_Ld.m_iDuckCategory = kDuckMusic;
  m_Ld.m_fDuckEndTime = Now() + kDuckRampSeconds;
}

// Kept outside m_Ld, since only GraphicalUpdate reads it.
void SoundMan::SetReverbTarget(int32_t iZarn, const XVector3f& vPosition) {
  m_iReverbZarn = iZarn;
  m_vReverbPosition = vPosition;
}

bool SoundMan::CreateSound(const char* pszSoundID, const char* pszBank) {
  // The null audio output makes no instances.
  TaskMan* pTaskMan = TaskMan::GetInstance();
  // Null names are printed as empty text, because a null passed for %s is undefined. The false
  // result makes UpdateDuck report a ducked sound and bring the level back up on a later step.
  QebDebugPrintf(0, "F(%u) ERROR: SoundMan::CreateSound() failed. SoundID: %s - BankID: %s\n",
                 pTaskMan != nullptr ? pTaskMan->GetLogicalFrame() : 0u,
                 pszSoundID != nullptr ? pszSoundID : "", pszBank != nullptr ? pszBank : "");
  return false;
}

// Tests for the creature manager only; ZarnInBuilding checks the tracker itself.
bool SoundMan::HasZarnTracker() const { return ZarnMan::GetInstance() != nullptr; }

bool SoundMan::ZarnInVehicle(int32_t iZarn) const {
  ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pZarn = pZarns != nullptr ? pZarns->GetZarnEntity(iZarn) : nullptr;
  return pZarn != nullptr && pZarn->IsInVehicle();
}

bool SoundMan::ZarnInBuilding(int32_t iZarn) const {
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  const ZarnTracker* pTracker = pZarns != nullptr ? pZarns->GetTracker() : nullptr;
  return pTracker != nullptr && iZarn >= 0 && pTracker->IsInBuilding(static_cast<uint32_t>(iZarn));
}

// An unknown creature gives the origin, the same value as a creature standing there.
XVector3f SoundMan::ZarnPosition(int32_t iZarn) const {
  ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pZarn = pZarns != nullptr ? pZarns->GetZarnEntity(iZarn) : nullptr;
  if (pZarn == nullptr) return XVector3f{0.0f, 0.0f, 0.0f};
  const auto position = pZarn->GetLegacyPosition();
  return XVector3f{position.x, position.y, 0.0f};
}

void SoundMan::RequestSpeech(int32_t iZarn, const char* pszBank, const char* pszSpeech, bool bQueued) {
  if (SoundMan* pThis = c_pTheInstance) pThis->RequestSpeechEntry(iZarn, pszBank, pszSpeech, bQueued);
}

void SoundMan::AppendSpeech(const SpeechRequest& request) {
  // A full ring overwrites its oldest entry, which is then no longer pending.
  MarkLogicalDataWritten();
  // When the ring is full, read and write name the same slot, so this overwrites the oldest entry.
  // Read then follows write and the count stays, which keeps (read + count) % size equal to write,
  // the relation IsValidBlock demands.
  m_Ld.m_aQueue[m_Ld.m_iQueueWrite] = request;
  m_Ld.m_iQueueWrite = (m_Ld.m_iQueueWrite + 1) % static_cast<int32_t>(kSpeechQueueSize);
  if (m_Ld.m_iQueueCount == static_cast<int32_t>(kSpeechQueueSize))
    m_Ld.m_iQueueRead = m_Ld.m_iQueueWrite;
  else
    ++m_Ld.m_iQueueCount;
}

// Index 0 is the entry to be played next; higher indices follow in playing order, wrapping round
// the end of the array.
const SoundMan::SpeechRequest* SoundMan::GetPendingSpeech(int32_t i) const {
  if (i < 0 || i >= m_Ld.m_iQueueCount) return nullptr;
  return &m_Ld.m_aQueue[(m_Ld.m_iQueueRead + i) % static_cast<int32_t>(kSpeechQueueSize)];
}

// Turns a request into queue entries: none when it is refused or played at once, one for a queued
// speech, and three for a creature in a vehicle, whose speech sits between two radio clicks.
void SoundMan::RequestSpeechEntry(int32_t iZarn, const char* pszBank, const char* pszSpeech, bool bQueued) {
  const bool bBank = pszBank != nullptr && pszBank[0] != '\0';
  if (!bBank)
    QebAssertFailed("SoundMan", __LINE__,
                    "SpeechBankID!=0 && ZadStrlen(SpeechBankID)>0 && \"Invalid speech bank\"");
  if (IsInSimulation() || !bBank) return;
  // A creature has at most one speech pending.
  if (m_Ld.m_iLastPlayed >= 0 && m_Ld.m_aQueue[m_Ld.m_iLastPlayed].m_iZarn == iZarn) return;
  for (int32_t i = 0; i < m_Ld.m_iQueueCount; ++i)
    if (GetPendingSpeech(i)->m_iZarn == iZarn) return;

  SoundResourceMan* pResources = SoundResourceMan::GetInstance();
  const std::string strGroup =
      pResources != nullptr ? pResources->GetSpeechBankGroup(pszBank, false) : std::string();
  const std::string strRadio =
      pResources != nullptr ? pResources->GetSpeechBankGroup(pszBank, true) : std::string();
  const std::string strFile = pResources != nullptr ? pResources->GetSpeechBankFile(pszBank) : std::string();
  const char* pszName = pszSpeech != nullptr ? pszSpeech : "";
  SpeechRequest speech;
  // The entry is copied whole into m_Ld, so padding and the bytes behind each text must be zero to
  // checksum alike everywhere.
  std::memset(static_cast<void*>(&speech), 0, sizeof(speech));
  speech.m_fDelay = 0.0f;
  speech.m_iZarn = iZarn;
  SoundManFormat(speech.m_szEvent, strGroup.c_str(), pszName);
  SoundManFormat(speech.m_szRadioEvent, strRadio.c_str(), pszName);
  speech.m_bMain = true;
  // The bank is passed along only when it has a file of its own; otherwise the field stays empty.
  SoundManCopy(speech.m_szProgrammerBank, strFile.empty() ? "" : pszBank);

  const bool bRadio = ZarnInVehicle(iZarn);
  // A creature in a vehicle goes through the queue even when bQueued is false, because the clicks
  // need the timed entries.
  if (!bQueued && !bRadio) {
    // Unthrottled, but the creature still has to keep quiet afterwards.
    float fDuration = -1.0f;
    PlaySpeechEntry(speech, &fDuration, false);
    return;
  }
  // With nothing waiting the speech may start on the next update; otherwise it keeps 1.5 to 4.0
  // seconds from the entry before it. An empty queue uses up no latch here.
  const float fGap = m_Ld.m_iQueueCount == 0 ? 0.0f : GetRandomDuration();
  if (!bRadio) {
    speech.m_fDelay = fGap;
    AppendSpeech(speech);
    return;
  }
  // On an empty queue the opening click has delay 0, the speech follows 0.5 seconds after it, and
  // the closing click waits for the speech to end. The three are appended in playing order.
  SpeechRequest click = speech;
  click.m_fDelay = fGap;
  click.m_bMain = false;
  SoundManFormat(click.m_szEvent, strRadio.c_str(), "RadioStart");
  // Both names are the same, so the click is right even if the creature leaves the vehicle before
  // it plays.
  SoundManCopy(click.m_szRadioEvent, click.m_szEvent);
  AppendSpeech(click);
  speech.m_fDelay = kRadioSpeechDelay;
  AppendSpeech(speech);
  // A provisional gap: UpdateSpeechQueue replaces it once the speech has been handled, provided
  // the creature is still in a vehicle.
  click.m_fDelay = GetRandomDuration();
  SoundManFormat(click.m_szEvent, strRadio.c_str(), "RadioEnd");
  SoundManCopy(click.m_szRadioEvent, click.m_szEvent);
  AppendSpeech(click);
}

// Plays one entry, or drops it with a log line when bThrottled is set and the creature is cooling
// down or another speech is still running. Whether the plain or the radio event is used is decided
// now, not when the speech was requested.
void SoundMan::PlaySpeechEntry(const SpeechRequest& request, float* pfDuration, bool bThrottled) {
  if (IsInSimulation()) return;
  const float fNow = Now();
  const int32_t iZarn = request.m_iZarn;
  const bool bValidZarn = iZarn >= 0 && iZarn < static_cast<int32_t>(kMaxZarnsPerRound);
  TaskMan* pTaskMan = TaskMan::GetInstance();
  const uint32_t uFrame = pTaskMan != nullptr ? pTaskMan->GetLogicalFrame() : 0u;
  if (bThrottled) {
    // A creature number outside the array has no cooldown slot, so it is held back only by the
    // busy time.
    if (bValidZarn && m_Ld.m_afCooldowns[iZarn] > 0.0f) {
      QebDebugPrintf(0,
                     "F(%u) SoundMan: Dropping speech %s as this zarn cannot speak for another %f seconds.\n",
                     uFrame, request.m_szEvent, static_cast<double>(m_Ld.m_afCooldowns[iZarn]));
      return;
    }
    if (m_Ld.m_fSpeechBusyUntil > fNow) {
      QebDebugPrintf(0, "F(%u) SoundMan: Dropping speech %s as another zarn is speaking.\n", uFrame,
                     request.m_szEvent);
      return;
    }
  }
  const XVector3f vPosition = ZarnPosition(iZarn);
  const bool bRadio = ZarnInVehicle(iZarn);
  if (SoundResourceMan::GetInstance() != nullptr) {
    SetReverbTarget(iZarn, vPosition);
    // The speech instance would give the length that raises busy-until; the
    // null output makes none, so the speech did not play.
    CreateSound(bRadio ? request.m_szRadioEvent : request.m_szEvent, request.m_szProgrammerBank);
  }
  // Drawn before the test below, so every entry that gets past the throttle uses up one latch,
  // whether or not a cooldown is set.
  const float fCooldown = GetRandomDuration();
  // Radio entries start no cooldown. If the opening click did, it would last at least 1.5 seconds,
  // and the speech due 0.5 seconds later would be dropped.
  if (pfDuration != nullptr && !bRadio && bValidZarn) SetLogical(m_Ld.m_afCooldowns[iZarn], fCooldown);
}

void SoundMan::PlaySpeech(const char* pszBank, const char* pszSpeech, const XVector2f& vPosition) {
  PlaySpeech3D(pszBank, pszSpeech, XVector3f{vPosition.x, vPosition.y, 0.0f});
}

// Goes straight to Fire: no queue, no cooldown and no busy time, so it can overlap queued speech.
void SoundMan::PlaySpeech3D(const char* pszBank, const char* pszSpeech, const XVector3f& vPosition) {
  SoundMan* pThis = c_pTheInstance;
  if (pThis == nullptr || pThis->IsInSimulation()) return;
  if (pszBank == nullptr || pszBank[0] == '\0') {
    QebAssertFailed("SoundMan", __LINE__, "0 && \"Invalid speech bank\"");
    return;
  }
  SoundResourceMan* pResources = SoundResourceMan::GetInstance();
  const std::string strGroup =
      pResources != nullptr ? pResources->GetSpeechBankGroup(pszBank, false) : std::string();
  char szEvent[kTextSize];
  SoundManFormat(szEvent, strGroup.c_str(), pszSpeech != nullptr ? pszSpeech : "");
  pThis->Fire(szEvent, vPosition, 1.0f);
}

void SoundMan::OnRemoved() {
  // Only the music level is put back when a duck was in progress.
  if (m_Ld.m_iDuckState != 0) {
    if (SoundResourceMan* pResources = SoundResourceMan::GetInstance())
      pResources->SetVolumes(m_fCachedMusicVolume, -1.0f, -1.0f, -1.0f);
  }
  if (m_Ld.m_iReverbIndex != -1)
    if (SoundResourceMan* pResources = SoundResourceMan::GetInstance())
      pResources->ReleaseReverb(m_Ld.m_iReverbIndex);
}

// Each slot holds one request. A new one replaces what is waiting and starts the delay again, so
// quick repeats on a slot end in a single sound.
void SoundMan::RequestFrontendSound(uint32_t uSlot, const char* pszEvent) {
  SoundMan* pThis = c_pTheInstance;
  if (pThis == nullptr || uSlot >= kNumFrontendSlots || pszEvent == nullptr || pszEvent[0] == '\0' ||
      std::strlen(pszEvent) >= kTextSize)
    return;
  FrontendRequest& request = pThis->m_aFrontend[uSlot];
  std::snprintf(request.m_szEvent, sizeof(request.m_szEvent), "%s", pszEvent);
  request.m_fDue = QebGetTimeSeconds() + kFrontendSoundDelay;
}

const char* SoundMan::GetPendingFrontendSound(uint32_t uSlot) const {
  return uSlot < kNumFrontendSlots ? m_aFrontend[uSlot].m_szEvent : "";
}

void SoundMan::StartDueFrontendSounds() {
  // Real time, not logical time, so frontend sounds come due without a running match.
  const float fNow = QebGetTimeSeconds();
  for (FrontendRequest& request : m_aFrontend) {
    if (request.m_szEvent[0] == '\0' || fNow < request.m_fDue) continue;
    Fire(request.m_szEvent, XVector3f{0.0f, 0.0f, 0.0f}, 1.0f);
    // An empty name marks the slot as free; without this the sound would fire again on every
    // frame.
    request.m_szEvent[0] = '\0';
  }
}

float SoundMan::GraphicalUpdate(float) {
  StartDueFrontendSounds();
  // The building reverb follows the creature that last spoke: on while it
  // is inside a building, off otherwise.
  if (m_iReverbZarn == -1 || !HasZarnTracker()) return 0.0f;
  SoundResourceMan* pResources = SoundResourceMan::GetInstance();
  if (pResources == nullptr) return 0.0f;
  // Whether the creature is inside is asked on every frame, but the position stays where it was
  // when it last spoke.
  if (ZarnInBuilding(m_iReverbZarn)) {
    const float afPosition[3] = {m_vReverbPosition.x, m_vReverbPosition.y, m_vReverbPosition.z};
    pResources->SetReverbAttributes(m_Ld.m_iReverbIndex, afPosition, 0.0f, kReverbMaxDistance);
    pResources->SetReverbActive(m_Ld.m_iReverbIndex, true);
  } else {
    pResources->SetReverbActive(m_Ld.m_iReverbIndex, false);
  }
  return 0.0f;
}

float SoundMan::GetRandomDuration() {
  // Latches are refilled only by LogicUpdate, so the calls within one step share those that are
  // ready. A latch value of 0.4 gives 0.4 * 2.5 + 1.5 = 2.5 seconds.
  for (XRandomLatch& latch : m_Ld.m_aLatches) {
    if (!latch.IsReady()) continue;
    MarkLogicalDataWritten();
    return latch.Take() * kDurationScale + kDurationBase;
  }
  QebAssertFailed("SoundMan", __LINE__,
                  "0 && \"SoundMan::GetRandomDuration - ran out - kMaxThreadedRands too low?\"");
  return kDurationFallback;
}

// The busy time is only ever extended: a speech ending at 4.0 does not shorten one that ends at
// 5.0.
void SoundMan::NoteSpeechPlayed(float fLengthSeconds) {
  const float fEnd = Now() + fLengthSeconds;
  if (fEnd > m_Ld.m_fSpeechBusyUntil) SetLogical(m_Ld.m_fSpeechBusyUntil, fEnd);
}

// Also true while entries wait out their delays, so the gaps between queued speeches count as
// holding the turn.
bool SoundMan::IsHoldingTurn() const { return IsSpeechBusy(Now()) || m_Ld.m_iQueueCount != 0; }

// Every sound request ends here. The event is recorded first, whether or not audio is running, and
// then passed to the audio manager; updates are recorded only, and mutes become SilenceEvent.
void SoundMan::Fire(const char* pszEvent, const XVector3f& vPosition, float fVolume, bool bMute,
                    const char* pszParameter, float fParameterValue, bool bUpdate) {
  if (pszEvent == nullptr || *pszEvent == '\0') return;
  // No audio device: the event is only recorded for the presentation side.
  if (m_uFiredCount == kMaxFiredEvents) {
    m_uFiredRead = (m_uFiredRead + 1) % kMaxFiredEvents;
    --m_uFiredCount;
  }
  FiredSoundEvent& event = m_aFired[(m_uFiredRead + m_uFiredCount) % kMaxFiredEvents];
  event.m_Event = pszEvent;
  event.m_Position = vPosition;
  event.m_fVolume = fVolume;
  event.m_bMute = bMute;
  event.m_bUpdate = bUpdate;
  event.m_Parameter = pszParameter != nullptr ? pszParameter : "";
  // Without a parameter name the value is recorded as 0, so a stray argument does not show up in
  // the record.
  event.m_fParameterValue = pszParameter != nullptr ? fParameterValue : 0.0f;
  ++m_uFiredCount;
  // The audio manager plays it (what is heard never reaches the logic).
  IXAudioManager* pAudio = QebGetAudioManager();
  if (pAudio == nullptr || !pAudio->IsSystemStarted() || bUpdate) return;
  if (bMute) {
    pAudio->SilenceEvent(pszEvent);
    return;
  }
  if (!pAudio->EventExists(pszEvent)) return;
  const char* apszNames[1] = {pszParameter};
  const float afValues[1] = {fParameterValue};
  // The count is 0 without a parameter name, so the null entry in apszNames is not offered as a
  // parameter.
  pAudio->PlaySound(pszEvent, vPosition, fVolume, -1, pszParameter != nullptr ? 1u : 0u, apszNames, afValues, nullptr,
                    nullptr);
}

// Hands out events in the order they were fired. An empty ring gives a default event, whose empty
// name tells it from a real one, as Fire does not record empty names.
FiredSoundEvent SoundMan::TakeFiredEvent() {
  if (m_uFiredCount == 0) return FiredSoundEvent{};
  FiredSoundEvent event = m_aFired[m_uFiredRead];
  m_uFiredRead = (m_uFiredRead + 1) % kMaxFiredEvents;
  --m_uFiredCount;
  return event;
}

void SoundMan::PlaySound(const char* pszEvent) {
  if (Property::IsSimulationUpdate()) return;
  SoundMan* pThis = c_pTheInstance;
  if (pThis == nullptr || pThis->IsInSimulation()) return;
  pThis->Fire(pszEvent, XVector3f{0.0f, 0.0f, 0.0f}, 1.0f);
}

void SoundMan::PlaySoundAt(const char* pszEvent, const XVector2f& vPosition) {
  PlaySoundAtVolume(pszEvent, vPosition, 1.0f);
}

void SoundMan::PlaySoundAtVolume(const char* pszEvent, const XVector2f& vPosition, float fVolume) {
  SoundMan* pThis = c_pTheInstance;
  if (pThis == nullptr || pThis->IsInSimulation()) return;
  pThis->Fire(pszEvent, XVector3f{vPosition.x, vPosition.y, 0.0f}, fVolume);
}

void SoundMan::PlaySoundAtWithParameter(const char* pszEvent, const XVector2f& vPosition, const char* pszParameter,
                                        float fValue) {
  SoundMan* pThis = c_pTheInstance;
  if (pThis == nullptr || pThis->IsInSimulation()) return;
  pThis->Fire(pszEvent, XVector3f{vPosition.x, vPosition.y, 0.0f}, 1.0f, false, pszParameter, fValue);
}

void SoundMan::MuteSoundEvent(const char* pszEvent) {
  SoundMan* pThis = c_pTheInstance;
  if (pThis == nullptr || pThis->IsInSimulation() || pszEvent == nullptr || *pszEvent == '\0') return;
  pThis->Fire(pszEvent, XVector3f{0.0f, 0.0f, 0.0f}, 0.0f, true);
}

// Sets bUpdate, so Fire leaves a record for the presentation side but starts no second instance.
void SoundMan::UpdateSoundEvent(const char* pszEvent, const XVector2f& vPosition, const char* pszParameter,
                                float fValue) {
  SoundMan* pThis = c_pTheInstance;
  if (pThis == nullptr || pThis->IsInSimulation()) return;
  pThis->Fire(pszEvent, XVector3f{vPosition.x, vPosition.y, 0.0f}, 1.0f, false, pszParameter, fValue, true);
}

FLOW_DATA_DEFINE_CHAIN(SoundMan, BaseManager, m_Ld)

bool SoundMan::IsValidBlock(const LogicalBlock& ld) {
  const int32_t iSize = static_cast<int32_t>(kSpeechQueueSize);
  const auto inRange = [](int32_t i, int32_t iLow, int32_t iHigh) { return i >= iLow && i <= iHigh; };
  // The ranges are tested first, so the sum at the end cannot overflow or go negative. In a ring
  // of n slots, read n - 1 with count 2 must have write 1; an empty or a full ring has read equal
  // to write.
  return inRange(ld.m_iQueueRead, 0, iSize - 1) && inRange(ld.m_iQueueWrite, 0, iSize - 1) &&
         inRange(ld.m_iQueueCount, 0, iSize) && inRange(ld.m_iLastPlayed, -1, iSize - 1) &&
         inRange(ld.m_iDuckState, 0, 3) && inRange(ld.m_iDuckCategory, 0, kDuckMusic) &&
         (ld.m_iQueueRead + ld.m_iQueueCount) % iSize == ld.m_iQueueWrite;
}

uint32_t SoundMan::RestoreData(const uint8_t* pIn) {
  // A block from outside indexes the ring: a bad one is refused whole.
  LogicalBlock incoming;
  // Copied to a local first, so a refused block leaves m_Ld untouched.
  std::memcpy(static_cast<void*>(&incoming), pIn, kOwnDataSize);
  if (!IsValidBlock(incoming)) {
    QebAssertFailed("SoundMan", __LINE__, "IsValidBlock(restored)");
    // The base data is still read from behind the refused block, and the full size is returned, so
    // whatever follows in the stream is read from the right place.
    return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
  }
  const uint32_t uOwn = FlowData::Restore(this, "SoundMan", &m_Ld, pIn, kOwnDataSize);
  return uOwn + BaseManager::RestoreData(pIn + uOwn);
}

std::string SoundMan::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  // The base class counts from the start of its own data, so offset 3372 is passed on as 0.
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

void SoundMan::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
