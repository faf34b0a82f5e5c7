/*
 * Feeds the stepping loop of AISimJob with shot tests run by AIShotMan. StartTest fills the shot
 * and its simulation data, and UpdateTest hands the same two objects back for every later step, so
 * a test's progress lives in the job.
 */
#include "game/ai/AIShotTestJob.h"

#include "game/ai/AIEquipPriorityList.h"
#include "game/ai/AIShotMan.h"
#include "game/equipment/EquipEnum.h"

AIShotTestJob::AIShotTestJob(AIShotMan* pOwner)
    : AISimJob(AISimMode::kShot), m_pOwner(pOwner), m_Equip(EquipEnum::kEquip_Nothing) {
  m_Shot.Reset();
  m_SimData.Reset();
}

AIShotTestJob::~AIShotTestJob() = default;

void AIShotTestJob::Reset() {
  AISimJob::Reset();
  m_MaxUpdates = -1;
}

bool AIShotTestJob::UpdateTest() { return m_pOwner->UpdateShotTest(m_Equip, m_SimData, m_Shot); }

bool AIShotTestJob::StartTest(int32_t iEquip, int32_t iSimID) {
  // This resets the job and with it m_MaxUpdates, so the bound must be set afterwards.
  PrepareTest(iSimID);
  m_Equip = iEquip;
  m_Shot.Reset();
  m_SimData.Reset();
  m_SimData.m_SimID = iSimID;
  AIEquipPriorityList* pList = AIEquipPriorityList::GetInstance();
  m_MaxUpdates = pList != nullptr ? pList->GetNumSimUpdatesPerWeapon(iEquip) : -1;
  m_bHadCandidate = false;
  if (m_pOwner->StartShotTest(iEquip, m_SimData, m_Shot)) return true;
  m_bHadCandidate = true;
  return m_pOwner->UpdateShotTest(iEquip, m_SimData, m_Shot);
}

void AIShotTestJob::LimitUpdates(int32_t iEquip) {
  AIEquipPriorityList* pList = AIEquipPriorityList::GetInstance();
  const int32_t n = pList != nullptr ? pList->GetNumSimUpdatesPerWeapon(iEquip) : -1;
  // A negative value means no bound: with a bound of 200, n = 50 lowers it to 50, while 300 or -1
  // leaves 200.
  if (n >= 0 && (m_MaxUpdates < 0 || n < m_MaxUpdates)) m_MaxUpdates = n;
}
