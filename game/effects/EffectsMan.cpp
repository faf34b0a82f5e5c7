#include "game/effects/EffectsMan.h"

#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_EffectsManInfo = {
    "EffectsMan", 0, sizeof(EffectsMan), &CLSID_EffectsMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass EffectsMan::c_class(&s_EffectsManInfo, &BaseEntity::c_class, &QebCreateTracked<EffectsMan>,
                                 kCategoryEntity, nullptr);

EffectsMan::EffectsMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("EffectsMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

EffectsMan::~EffectsMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

EffectsMan::Effect* EffectsMan::Slot(int32_t iHandle) {
  if (iHandle < 0) return nullptr;
  if (iHandle >= kMaxEffects) {
    QebAssertFailed("EffectsMan", __LINE__, "!\"Invalid Particle Handle\"");
    return nullptr;
  }
  Effect& e = m_Effects[static_cast<size_t>(iHandle)];
  return e.m_bInUse ? &e : nullptr;
}

const EffectsMan::Effect* EffectsMan::GetEffect(int32_t iHandle) const {
  return const_cast<EffectsMan*>(this)->Slot(iHandle);
}

float EffectsMan::LogicUpdate(float) {
  for (Effect& e : m_Effects) {
    if (!e.m_bInUse || !e.m_bDiscarded) continue;
    e.m_DiscardLeft -= TaskMan::kLogicStep;
    if (e.m_DiscardLeft <= 0.0f) e = Effect();
  }
  return TaskMan::kLogicStep;
}

int32_t EffectsMan::CreateParticleEffect(const char* pszName, uint32_t uFlags, uint32_t uColour) {
  for (int32_t i = 0; i < kMaxEffects; ++i) {
    Effect& e = m_Effects[static_cast<size_t>(i)];
    if (e.m_bInUse) continue;
    e = Effect();
    e.m_bInUse = true;
    e.m_Name = pszName != nullptr ? pszName : "";
    e.m_Flags = uFlags;
    e.m_Colour = uColour;
    return i;
  }
  return -1;
}

void EffectsMan::StartParticleEffectAt(int32_t iHandle, float fX, float fY, bool) {
  Effect* p = Slot(iHandle);
  if (p == nullptr || p->m_bDiscarded) return;
  p->m_Position[0] = fX;
  p->m_Position[1] = fY;
  p->m_bStarted = true;
  ++p->m_Starts;
}

void EffectsMan::StopParticleEffect(int32_t iHandle, bool) {
  if (Effect* p = Slot(iHandle)) p->m_bStarted = false;
}

void EffectsMan::DiscardParticleEffect(int32_t iHandle) {
  Effect* p = Slot(iHandle);
  if (p == nullptr || p->m_bDiscarded) return;
  p->m_bStarted = false;
  p->m_bDiscarded = true;
  p->m_DiscardLeft = kDiscardDelay;
}

void EffectsMan::DestroyParticleEffect(int32_t iHandle) {
  if (Effect* p = Slot(iHandle)) *p = Effect();
}

void EffectsMan::FollowTrackable(int32_t iHandle, uint32_t uTrackable, uint32_t uWord, bool) {
  if (Effect* p = Slot(iHandle)) {
    p->m_FollowHandle = uTrackable;
    p->m_FollowWord = uWord;
  }
}

void EffectsMan::SetEffectParams(int32_t iHandle, const float afParams[4]) {
  if (Effect* p = Slot(iHandle))
    for (int i = 0; i < 4; ++i) p->m_Params[i] = afParams[i];
}

void EffectsMan::SetVisible(int32_t iHandle, bool bVisible) {
  if (Effect* p = Slot(iHandle)) p->m_bVisible = bVisible;
}

bool EffectsMan::IsVisible(int32_t iHandle) const {
  const Effect* p = GetEffect(iHandle);
  return p != nullptr && p->m_bVisible;
}

void EffectsMan::SpawnTransientParticle(const char*, uint32_t, float, float, uint32_t) { ++m_uTransients; }

void EffectsMan::ReleaseRoundResources() {
  for (Effect& e : m_Effects) e = Effect();
}

int32_t EffectsMan::CountInUse() const {
  int32_t n = 0;
  for (const Effect& e : m_Effects) n += e.m_bInUse ? 1 : 0;
  return n;
}
