#include "game/netplay/ReplayMan.h"

#include "game/app/GameClassRegistry.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_ReplayManInfo = {
    "ReplayMan", 0, sizeof(ReplayMan), &CLSID_ReplayMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass ReplayMan::c_class(&s_ReplayManInfo, &Service::c_class, &QebCreateTracked<ReplayMan>,
                                 kCategoryService, nullptr);

ReplayMan::ReplayMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("ReplayMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

ReplayMan::~ReplayMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void ReplayMan::EndTurn() {
  ++m_uEndTurns;
  m_bRecordingTurn = false;
}

void ReplayMan::ClearTurn() {
  ++m_uClearTurns;
  m_bHasReplay = false;
  m_bReplayRequested = false;
}

bool ReplayMan::StartInstantReplay(uint32_t) { return false; }

bool ReplayMan::RequestReplay() {
  if (m_bReplayRequested) return false;
  m_bReplayRequested = true;
  return true;
}
