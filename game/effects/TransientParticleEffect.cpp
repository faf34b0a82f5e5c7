/*
 * Plays one catalogue effect once and lets its emitters go when they have died out. The public
 * setters only store values and raise bits in m_DirtyFlags; GraphicalUpdate does the work, in the
 * order create, start times, position. Call InitById or InitByName first, since SetPosition and
 * StartTiming do nothing without an effect. StartTiming should follow before the next
 * GraphicalUpdate, because an effect with no start pending and no live emitter is released at the
 * end of that update.
 */
#include "game/effects/TransientParticleEffect.h"

#include "game/effects/EffectsData.h"
#include "game/effects/ParticleEmitterLibrary.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_TransientParticleEffectInfo = {
    "TransientParticleEffect", 0, sizeof(TransientParticleEffect), &CLSID_TransientParticleEffect, &g_GameUnit, 0, 0,
    0, nullptr, nullptr};
XEntityClass TransientParticleEffect::c_class(&s_TransientParticleEffectInfo, &TaskObject::c_class,
                                              &QebCreateTracked<TransientParticleEffect>, kCategoryEntity, nullptr);

TransientParticleEffect::TransientParticleEffect() {
  for (float& f : m_StartTime) f = 0.0f;
}

TransientParticleEffect::~TransientParticleEffect() = default;

void TransientParticleEffect::Assign(const ParticleMan::Effect* pEffect, int32_t iLayer, const float afColour[4]) {
  // Borrowed from ParticleMan, which owns the record; it must not be used after the catalogue
  // frees its effects.
  m_EffectData = pEffect;
  m_DirtyFlags |= kParticleDirty_Create;
  m_Layer = iLayer;
  for (int i = 0; i < 4; ++i) m_Colour[i] = afColour[i];
}

bool TransientParticleEffect::InitById(int32_t iId, int32_t iLayer, const float afColour[4]) {
  const ParticleMan* pParticles = ParticleMan::GetInstance();
  // A missing catalogue and an unknown id end the same way: m_EffectData is null and the caller
  // gets false.
  Assign(pParticles != nullptr ? pParticles->FindEffectByHash(iId) : nullptr, iLayer, afColour);
  return m_EffectData != nullptr;
}

bool TransientParticleEffect::InitByName(const char* pszName, int32_t iLayer, const float afColour[4]) {
  const ParticleMan* pParticles = ParticleMan::GetInstance();
  Assign(pParticles != nullptr ? pParticles->FindEffect(pszName) : nullptr, iLayer, afColour);
  return m_EffectData != nullptr;
}

void TransientParticleEffect::SetPosition(const float afPosition[3]) {
  if (m_EffectData == nullptr) return;
  for (int i = 0; i < 3; ++i) m_Position[i] = afPosition[i];
  m_DirtyFlags |= kParticleDirty_Position;
}

void TransientParticleEffect::StartTiming() {
  if (m_EffectData != nullptr) m_DirtyFlags |= kParticleDirty_StartTiming;
}

void TransientParticleEffect::ReleaseEffect() {
  if (m_EffectData == nullptr) return;
  for (auto& pEmitter : m_pEmitterList) {
    if (!pEmitter) continue;
    // The emitter is told it is finished before this object gives up its pointer, since it cannot
    // be reached from here afterwards.
    pEmitter->MarkFinished();
    pEmitter.reset();
  }
  for (float& f : m_StartTime) f = 0.0f;
  m_EffectData = nullptr;
}

bool TransientParticleEffect::IsAlive() {
  if (m_EffectData == nullptr) return false;
  // Bounded by both the effect's entry count and the size of the emitter list, as are the other
  // loops over entries.
  for (uint32_t n = 0; n < m_EffectData->m_EntryCount && n < kMaxEmitters; ++n)
    if (m_pEmitterList[n] && m_pEmitterList[n]->IsAlive()) return true;
  return false;
}

void TransientParticleEffect::CreateEmitters(float fTime) {
  // Delays count from this moment, when the emitters are made, not from the call to StartTiming.
  m_BaseTime = fTime;
  ParticleEmitterLibrary& library = ParticleEmitterLibrary::Get();
  if (library.GetLeastFormNote() != nullptr) return;  // nothing to create (said at start-up)
  const ParticleMan* pParticles = ParticleMan::GetInstance();
  for (uint32_t i = 0; i < m_EffectData->m_EntryCount && i < kMaxEmitters; ++i) {
    const uint32_t uDefinition = m_EffectData->m_Entries[i].m_Definition;
    if (pParticles != nullptr && pParticles->GetEmitterDefinition(uDefinition) != nullptr)
      m_pEmitterList[i] = library.CreateEmitter(uDefinition, m_Layer);
    if (!m_pEmitterList[i]) {
      QebAssertFailed("TransientParticleEffect.cpp", __LINE__, "!\"Failed to create an emitter.\"");
      // Creation stops at the first failure. Emitters made before it stay and will play; the later
      // slots are passed over by the null tests elsewhere.
      return;
    }
    // Emitters begin switched off, and GraphicalUpdate turns each on when its start time comes.
    m_pEmitterList[i]->SetEmission(false, false);
    m_pEmitterList[i]->SetColour(m_Colour);
  }
}

void TransientParticleEffect::ComputeStartTimes() {
  for (uint32_t i = 0; i < m_EffectData->m_EntryCount && i < kMaxEmitters; ++i) {
    if (!m_pEmitterList[i]) {
      m_StartTime[i] = 0.0f;
      continue;
    }
    // Delays are kept in milliseconds; the graphical clock counts seconds.
    const float fStart = m_BaseTime + static_cast<float>(m_EffectData->m_Entries[i].m_DelayMs) / 1000.0f;
    // Zero in m_StartTime means nothing is pending, so a computed start of 0 or less becomes a
    // tiny positive number. With base 12.0 and a delay of 250 ms the start is 12.25.
    m_StartTime[i] = fStart > 0.0f ? fStart : 1.0e-30f;
  }
}

void TransientParticleEffect::ApplyPosition() {
  static const float kNoRotation[3] = {0.0f, 0.0f, 0.0f};
  for (auto& pEmitter : m_pEmitterList)
    if (pEmitter) pEmitter->SetTransform(m_Position, kNoRotation);
}

void TransientParticleEffect::Initialize() {
  TaskObject::Initialize();
  // Sets the colour to opaque white, so it has to run before InitById or InitByName or the colour
  // given there is lost.
  for (float& f : m_Colour) f = 1.0f;
  m_BaseTime = 0.0f;
  m_Ld = 0;
}

float TransientParticleEffect::LogicUpdate(float) { return TaskMan::kLogicStep; }

float TransientParticleEffect::GraphicalUpdate(float fTime) {
  TaskObject::GraphicalUpdate(fTime);
  // A kill wins over everything else: work still flagged is discarded along with the emitters.
  if (m_DirtyFlags & kParticleDirty_Kill) {
    ReleaseEffect();
    m_DirtyFlags = kParticleDirty_None;
    return 0.0f;
  }
  if (m_EffectData == nullptr) return 0.0f;
  if (m_DirtyFlags & kParticleDirty_Create) {
    // Must precede the two steps below, which need the emitters and the base time set here.
    CreateEmitters(fTime);
    m_DirtyFlags &= ~kParticleDirty_Create;
  }
  if (m_DirtyFlags & kParticleDirty_StartTiming) {
    ComputeStartTimes();
    m_DirtyFlags &= ~kParticleDirty_StartTiming;
  }
  if (m_DirtyFlags & kParticleDirty_Position) {
    ApplyPosition();
    m_DirtyFlags &= ~kParticleDirty_Position;
  }
  // Any bit still set has no handler above; it is reported and cleared so that it does not come up
  // again on the next update.
  if (m_DirtyFlags != kParticleDirty_None) {
    QebAssertFailed("TransientParticleEffect.cpp", __LINE__, "m_DirtyFlags == kParticleDirty_None");
    m_DirtyFlags = kParticleDirty_None;
  }
  uint32_t uPending = 0;
  for (uint32_t n = 0; n < m_EffectData->m_EntryCount && n < kMaxEmitters; ++n) {
    if (!m_pEmitterList[n] || !(m_StartTime[n] > 0.0f)) continue;
    // Counted before the start is tried, so the update that switches on the last emitter still
    // sees it as pending. Whether it is alive is first judged one update later, when it has had
    // time to emit.
    ++uPending;
    if (fTime >= m_StartTime[n]) {
      m_pEmitterList[n]->SetEmission(true, true);
      m_StartTime[n] = 0.0f;
    }
  }
  if (uPending == 0 && !IsAlive()) ReleaseEffect();
  return 0.0f;
}

void TransientParticleEffect::OnRemoved() {
  ReleaseEffect();
  m_EffectData = nullptr;
}

bool TransientParticleEffect::IsReadyToSuspend() { return m_DirtyFlags == 0 && !IsAlive(); }

// Nothing of this entity is saved: the size is 0 and the save, restore and compare calls handle no
// bytes.
uint32_t TransientParticleEffect::GetDataSize() { return 0; }
uint32_t TransientParticleEffect::SaveData(uint8_t*) { return 0; }
void TransientParticleEffect::StreamData(TickSums::Stream&) {}
uint32_t TransientParticleEffect::RestoreData(const uint8_t*) { return 0; }
uint32_t TransientParticleEffect::CompareData(const uint8_t*, const uint8_t*, uint32_t*, uint32_t) { return 0; }

std::string TransientParticleEffect::GetDataMemberName(uint32_t uOffset) {
  if (uOffset == 0) return "TransientParticleEffect";
  // Offset 0 is this class's own; higher offsets are lowered by one and passed to the base class.
  return TaskObject::GetDataMemberName(uOffset - 1);
}

// Taken from m_Ld alone, so position, colour and emitter timing do not change the checksum.
uint32_t TransientParticleEffect::GetDataChecksum() { return LogicalData::Checksum(&m_Ld, 1); }

void TransientParticleEffect::GetChecksumText(std::string& strOut) {
  std::string strBase;
  TaskObject::GetChecksumText(strBase);
  strOut = EffectsData::ChecksumText(GetDataChecksum(), strBase);
}
