#include "game/ai/AIShotSimData.h"

#include <cfloat>
#include <cstring>

#include "game/ai/AISimulationManager.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "qeb/xbase/QebAssert.h"

void AIShotSimData::Reset() {
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  m_SimID = -1;
  m_ClosestToCurrent = FLT_MAX;
  m_ClosestToFriend = FLT_MAX;
  m_BlastedIndex = -1;
  m_BlastedPhantomIndex = -1;
}

bool AIShotSimData::RecordHit(DestructibleEntity* pEntity, float fDamage, float fPushX, float fPushY) {
  if (pEntity == nullptr) return false;
  for (Affected& a : m_Affected) {
    if (a.m_pEntity == nullptr) {
      a.m_pEntity = pEntity;
      a.m_Damage = 0.0f;
      a.m_Push[0] = a.m_Push[1] = 0.0f;
    }
    if (a.m_pEntity == pEntity) {
      a.m_Damage += fDamage;
      a.m_Push[0] += fPushX;
      a.m_Push[1] += fPushY;
      return true;
    }
  }
  return false;
}

uint32_t AIShotSimData::CountAffected() const {
  uint32_t n = 0;
  while (n < kMaxAffected && m_Affected[n].m_pEntity != nullptr) ++n;
  return n;
}

Zarn* AIShotSimData::GetBlastedZarn() const {
  DestructibleEntity* p = m_BlastedIndex >= 0 && static_cast<uint32_t>(m_BlastedIndex) < kMaxAffected
                              ? m_Affected[m_BlastedIndex].m_pEntity
                              : nullptr;
  if (p == nullptr || !p->GetClass()->IsKindOf(&Zarn::c_class)) {
    QebAssertFailed("AIShotSimData", __LINE__, "pBlastedZarn != nullptr");
    return nullptr;
  }
  Zarn* pZarn = static_cast<Zarn*>(p);
  // A hit recorded on a phantom stands for its live creature.
  if (pZarn->IsSimulationCopy()) {
    const ZarnMan* pZarns = ZarnMan::GetInstance();
    return pZarns != nullptr ? pZarns->GetZarnEntity(pZarn->GetZarnIndex()) : nullptr;
  }
  return pZarn;
}

Zarn* AIShotSimData::GetBlastedSimZarn() {
  if (m_BlastedPhantomIndex == -1) return nullptr;
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  if (pSims == nullptr) return nullptr;
  Zarn* p = pSims->GetPhantomZarn(m_SimID, m_BlastedPhantomIndex);
  if (p == nullptr) {
    // The simulation was reset since: the creature gets a phantom again.
    if (m_BlastedIndex == -1)
      QebAssertFailed("AIShotSimData", __LINE__, "m_uBlastedZarnIndex != kInvalidObjIndex");
    m_BlastedPhantomIndex = pSims->AddPhantomZarn(GetBlastedZarn(), m_SimID);
    p = m_BlastedPhantomIndex != -1 ? pSims->GetPhantomZarn(m_SimID, m_BlastedPhantomIndex) : nullptr;
  }
  if (p == nullptr || !p->IsSimulationCopy()) {
    QebAssertFailed("AIShotSimData", __LINE__,
                    "pBlastedSimZarn != nullptr && pBlastedSimZarn->IsPhantomEntity() == true");
    return nullptr;
  }
  return p;
}
