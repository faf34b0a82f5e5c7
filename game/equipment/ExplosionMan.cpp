#include "game/equipment/ExplosionMan.h"

#include <cstring>

#include "game/netplay/NetGame.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_ExplosionMan = {
    0x6DA5BF8A, 0x5999, 0x4FCE, {0xAF, 0xC3, 0xDB, 0xED, 0xB8, 0x30, 0x7C, 0xFB}};

static const QebClassInfo s_ExplosionManInfo = {"ExplosionMan", 0, sizeof(ExplosionMan), &CLSID_ExplosionMan,
                                                &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ExplosionMan::c_class(&s_ExplosionManInfo, &BaseManager::c_class, &QebCreateTracked<ExplosionMan>,
                                   kCategoryEntity, nullptr);

namespace {

void CopyName(char (&to)[64], const char* pszName) {
  std::memset(to, 0, sizeof(to));
  if (pszName != nullptr) std::strncpy(to, pszName, sizeof(to) - 1);
}

}  // namespace

ExplosionDesc::ExplosionDesc()
    : m_SourceHandle(0xFFFFFFFFu),
      m_Kind(0),
      m_EpicentreX(0.0f),
      m_EpicentreY(0.0f),
      m_DirX(0.0f),
      m_DirY(-1.0f),
      m_PushYOffset(0.0f),
      m_GougeRadius(0.0f),
      m_ShockRangeMin(0.0f),
      m_ShockRangeMax(0.0f),
      m_ShockDamageMin(0.0f),
      m_ShockDamageMax(0.0f),
      m_PushRangeMin(0.0f),
      m_PushRangeMax(0.0f),
      m_PushForceMin(0.0f),
      m_PushForceMax(0.0f),
      m_RepeatHitTimer(0.0f),
      m_MaxRepeatDamage(0.0f),
      m_bLimitDamage(false),
      m_bDegradeDamage(false),
      m_GibletCount(0),
      m_SimID(-1),
      m_Range(0.0f),
      m_bRangeSet(false) {
  std::memset(m_szParticle, 0, sizeof(m_szParticle));
  std::memset(m_szSound, 0, sizeof(m_szSound));
}

float ExplosionDesc::ComputeDamageAtDistance(float fDistance) const {
  if (fDistance > m_ShockRangeMax) return 0.0f;
  if (fDistance <= m_ShockRangeMin || m_ShockRangeMax <= m_ShockRangeMin) return m_ShockDamageMax;
  const float t = (fDistance - m_ShockRangeMin) / (m_ShockRangeMax - m_ShockRangeMin);
  return m_ShockDamageMax + (m_ShockDamageMin - m_ShockDamageMax) * t;
}

void ExplosionDesc::CalculateRange() {
  m_Range = m_ShockRangeMax > m_PushRangeMax ? m_ShockRangeMax : m_PushRangeMax;
  m_bRangeSet = true;
}

void ExplosionDesc::SetSimulationID(int32_t iSimID) {
  m_SimID = iSimID;
  if (iSimID == -1) {
    ExplosionMan* pMan = ExplosionMan::GetInstance();
    m_SourceHandle = pMan != nullptr ? pMan->NewSourceHandle() : 0xFFFFFFFFu;
  }
}

void ExplosionDesc::SetParticleName(const char* pszName) { CopyName(m_szParticle, pszName); }
void ExplosionDesc::SetSoundName(const char* pszName) { CopyName(m_szSound, pszName); }

void ExplosionMan::SetApplyHook(ApplyHook pfnApply) { c_pfnApply = pfnApply; }

ExplosionMan::ExplosionMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("ExplosionMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

ExplosionMan::~ExplosionMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void ExplosionMan::Initialize() {
  m_uQueued = m_uApplied = m_uUnapplied = 0;
  m_uNextSource = 1;
}

float ExplosionMan::LogicUpdate(float) {
  Flush();
  return TaskMan::kLogicStep;
}

uint32_t ExplosionMan::NewSourceHandle() {
  const uint32_t u = m_uNextSource++;
  if (m_uNextSource == 0xFFFFFFFFu) m_uNextSource = 1;
  return u;
}

bool ExplosionMan::AddExplosion(const ExplosionDesc& desc) {
  if (!desc.HasValidSource() && desc.m_SimID == -1) {
    QebAssertFailed("ExplosionMan", __LINE__, "desc.m_Source.IsValid() || desc.m_SimID != Simulation::kInvalidSimID");
    return false;
  }
  if (!desc.m_bRangeSet) {
    QebAssertFailed("ExplosionMan", __LINE__, "desc.m_bRangeSet");
    return false;
  }
  if (m_uQueued == kMaxQueued) Flush();
  m_Queue[m_uQueued++] = desc;
  return true;
}

void ExplosionMan::Flush() {
  for (uint32_t i = 0; i < m_uQueued; ++i) {
    // The gouge is land damage, which a network match takes from the turn's
    // sender; the descriptions carry no strength yet, so it is full.
    if (m_Queue[i].m_GougeRadius > 0.0f)
      NetGame::OnExplosion(m_Queue[i].m_EpicentreX, m_Queue[i].m_EpicentreY, m_Queue[i].m_GougeRadius, 1.0f, false);
    if (c_pfnApply != nullptr) {
      c_pfnApply(m_Queue[i]);
      ++m_uApplied;
    } else {
      ++m_uUnapplied;
    }
  }
  m_uQueued = 0;
}
