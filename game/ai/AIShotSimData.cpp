#include "game/ai/AIShotSimData.h"

#include <cfloat>
#include <cstring>

void AIShotSimData::Reset() {
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  m_SimID = -1;
  m_ClosestToCurrent = FLT_MAX;
  m_ClosestToFriend = FLT_MAX;
  m_BlastedIndex = -1;
}

bool AIShotSimData::RecordHit(DestructibleEntity* pEntity, float fDamage) {
  if (pEntity == nullptr) return false;
  for (Affected& a : m_Affected) {
    if (a.m_pEntity == pEntity) {
      a.m_Damage += fDamage;
      return true;
    }
    if (a.m_pEntity == nullptr) {
      a.m_pEntity = pEntity;
      a.m_Damage = fDamage;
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
