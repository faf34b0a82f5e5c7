#include "game/saves/ProfileMan.h"

#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_ProfileManInfo = {
    "ProfileMan", 0, sizeof(ProfileMan), &CLSID_ProfileMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass ProfileMan::c_class(&s_ProfileManInfo, &Service::c_class, &QebCreateTracked<ProfileMan>,
                                  kCategoryService, nullptr);

ProfileMan::ProfileMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("ProfileMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

ProfileMan::~ProfileMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void ProfileMan::OnNetworkMatchEnd(int32_t iOutcome) {
  ++m_uNetworkEnds;
  m_iLastNetworkOutcome = iOutcome;
}

void ProfileMan::OnLocalMatchEnd(int32_t iOutcome) {
  ++m_uLocalEnds;
  m_iLastLocalOutcome = iOutcome;
}

void ProfileMan::CountCraftedWeapon(int32_t, int32_t) { ++m_uCraftedWeapons; }

void ProfileMan::AddPendingMilestone(const char* pszMilestone) {
  if (pszMilestone == nullptr) return;
  ++m_uPendingMilestones;
  m_strLastPendingMilestone = pszMilestone;
}

void ProfileMan::OnZarnKilled(uint32_t uVictim, uint32_t uKiller, uint32_t uEquipment) {
  if (m_uZarnKills != UINT32_MAX) ++m_uZarnKills;
  m_uLastVictim = uVictim;
  m_uLastKiller = uKiller;
  m_uLastKillEquipment = uEquipment;
}
