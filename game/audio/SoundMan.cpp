#include "game/audio/SoundMan.h"

#include <cstddef>
#include <cstring>

#include "game/audio/SoundResourceMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_SoundManInfo = {
    "SoundMan", 0, sizeof(SoundMan), &CLSID_SoundMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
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
static_assert(SoundMan::kOwnDataSize == 3368);

namespace {

constexpr float kDuckRampSeconds = 0.6f;

// The speech gap drawn from a latch: 1.5 to 4.0 seconds.
constexpr float kDurationScale = 2.5f;
constexpr float kDurationBase = 1.5f;
constexpr float kDurationFallback = 2.75f;

}  // namespace

SoundMan::SoundMan() {
  // Every byte of the block (padding included) is defined, so that saving,
  // comparing and checksumming see the same bytes on every machine.
  std::memset(static_cast<void*>(&m_Ld), 0, sizeof(m_Ld));
  m_Ld.m_fSpeechBusyUntil = 0.0f;
  m_Ld.m_fDuckFactor = 1.0f;
  m_Ld.m_fDuckEndTime = -1.0f;
  m_Ld.m_iDuckCategory = kDuckMusic;
  m_Ld.m_iLastPlayed = -1;
  m_Ld.m_iReverbIndex = -1;
  if (c_pTheInstance != nullptr) QebAssertFailed("SoundMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  Initialize();
}

SoundMan::~SoundMan() {
  OnRemoved();
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

float SoundMan::Now() const {
  TaskMan* pTaskMan = TaskMan::GetInstance();
  return pTaskMan != nullptr ? pTaskMan->GetLogicalTime() : 0.0f;
}

void SoundMan::Initialize() {
  if (m_Ld.m_bInitialised) return;
  m_Ld.m_fSpeechBusyUntil = 0.0f;
  for (float& fCooldown : m_Ld.m_afCooldowns) fCooldown = 0.0f;
  m_Ld.m_fDuckEndTime = -1.0f;
  m_Ld.m_iDuckState = 0;
  m_Ld.m_iDuckCategory = kDuckMusic;
  m_Ld.m_bDuckOthers = false;
  m_Ld.m_fDuckFactor = 1.0f;
  m_bPendingDucked = false;
  m_fCachedMusicVolume = 0.0f;
  if (SoundResourceMan::GetInstance() != nullptr) CacheVolumes();
  m_iReverbZarn = -1;
  m_vReverbPosition = XVector3f{0.0f, 0.0f, 0.0f};
  m_Ld.m_bInitialised = true;
}

void SoundMan::CacheVolumes() {
  const SoundResourceMan* pResources = SoundResourceMan::GetInstance();
  for (uint32_t u = 0; u < kNumCategories; ++u)
    m_afCachedVolumes[u] = pResources != nullptr ? pResources->GetVolume(u) : 1.0f;
  m_fCachedMusicVolume = pResources != nullptr ? pResources->GetVolume(SoundResourceMan::kCategory_Music) : 0.0f;
}

float SoundMan::GetCachedVolume(uint32_t uCategory) const {
  if (!(uCategory < kNumCategories)) {
    QebAssertFailed("SoundMan", __LINE__, "(0 <= nIndex) && (nIndex < size)");
    return 0.0f;
  }
  return m_afCachedVolumes[uCategory];
}

float SoundMan::LogicUpdate(float) {
  // The head of the speech queue waits out its delay; every creature's
  // cooldown runs down.
  const int32_t iHead = m_Ld.m_iQueueRead;
  if (iHead >= 0 && iHead < static_cast<int32_t>(kSpeechQueueSize) && m_Ld.m_aQueue[iHead].m_fDelay > 0.0f)
    m_Ld.m_aQueue[iHead].m_fDelay -= TaskMan::kLogicStep;
  for (float& fCooldown : m_Ld.m_afCooldowns)
    if (fCooldown > 0.0f) fCooldown -= TaskMan::kLogicStep;
  // Refill the latches used since the last step, in index order, so the
  // logical generator is drawn the same number of times on every machine.
  for (XRandomLatch& latch : m_Ld.m_aLatches)
    if (!latch.Update()) break;
  return TaskMan::kLogicStep;
}

void SoundMan::OnRemoved() {
  // Only the music level is put back when a duck was in progress.
  if (m_Ld.m_iDuckState != 0) {
    if (SoundResourceMan* pResources = SoundResourceMan::GetInstance())
      pResources->SetVolumes(m_fCachedMusicVolume, -1.0f, -1.0f, -1.0f);
  }
}

float SoundMan::GetRandomDuration() {
  for (XRandomLatch& latch : m_Ld.m_aLatches)
    if (latch.IsReady()) return latch.Take() * kDurationScale + kDurationBase;
  QebAssertFailed("SoundMan", __LINE__, "0 && \"SoundMan::GetRandomDuration - ran out - kMaxThreadedRands too low?\"");
  return kDurationFallback;
}

void SoundMan::NoteSpeechPlayed(float fLengthSeconds) {
  const float fEnd = Now() + fLengthSeconds;
  if (fEnd > m_Ld.m_fSpeechBusyUntil) m_Ld.m_fSpeechBusyUntil = fEnd;
}

bool SoundMan::IsHoldingTurn() const {
  return IsSpeechBusy(Now()) || m_Ld.m_iQueueRead != m_Ld.m_iQueueWrite;
}

void SoundMan::Fire(const char* pszEvent, const XVector3f& vPosition, float fVolume) {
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
  ++m_uFiredCount;
}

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

FLOW_DATA_DEFINE_CHAIN(SoundMan, BaseManager, m_Ld)

uint32_t SoundMan::RestoreData(const uint8_t* pIn) {
  const uint32_t uOwn = FlowData::Restore(this, "SoundMan", &m_Ld, pIn, kOwnDataSize);
  return uOwn + BaseManager::RestoreData(pIn + uOwn);
}

std::string SoundMan::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

void SoundMan::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
