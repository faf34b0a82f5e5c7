#include "game/netplay/ReplayFileMan.h"

#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_ReplayFileManInfo = {
    "ReplayFileMan", 0, sizeof(ReplayFileMan), &CLSID_ReplayFileMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass ReplayFileMan::c_class(&s_ReplayFileManInfo, &Service::c_class,
                                     &QebCreateTracked<ReplayFileMan>, kCategoryService, nullptr);

ReplayFileMan::ReplayFileMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("ReplayFileMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

ReplayFileMan::~ReplayFileMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void ReplayFileMan::OnRoundStart() {
  ++m_uRounds;
  m_uTurns = 0;
  m_bTurnOpen = false;
  m_TurnTeams.clear();
}

void ReplayFileMan::OnTurnBegin(uint32_t uTeam) {
  if (m_bTurnOpen) OnTurnEnd();
  m_bTurnOpen = true;
  ++m_uTurns;
  if (m_TurnTeams.size() < kMaxTurnsKept) m_TurnTeams.push_back(uTeam);
}

void ReplayFileMan::OnTurnEnd() { m_bTurnOpen = false; }
