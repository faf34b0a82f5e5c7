#include "game/netplay/NetGame.h"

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
