#include "game/netplay/NetGame.h"
#include "qeb/qebplatform/QebPlatformRealm.h"

// This unit's trace realm, registered at start-up.
[[maybe_unused]] static const int32_t g_NetGameRealm = QebPlatform::RealmRegister("NetGame");

NetGame& NetGame::Get() {
  static NetGame s_NetGame;
  return s_NetGame;
}

void NetGame::StartSession() {
  Reset();
  m_bSession = true;
}

void NetGame::EndSession() { Reset(); }

void NetGame::Reset() { *this = NetGame(); }

void NetGame::OnTurnBegin(uint32_t uTeam) {
  m_iTurnTeam = static_cast<int32_t>(uTeam);
  ++m_uTurnsBegun;
}

void NetGame::OnTurnOver(bool bFinal) {
  ++m_uTurnsOver;
  if (!m_bSession) return;
  if (bFinal)
    m_bGameOver = true;
  else
    m_bSyncPending = true;
}
