// The front-end services that the callbacks' monitors and activators read
// (lobby set-up, news, ranks, chat, profiles and the turn statistics), made
// afresh by a test fixture and let go again in the reverse order.
#pragma once

#include "game/match/BaseTurnStats.h"
#include "game/netplay/NetChat.h"
#include "game/netplay/NetRank.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/NewsMan.h"
#include "game/saves/ProfileMan.h"
#include "qeb/xbase/QebPtr.h"

namespace uicbtest {

struct FrontEndServices {
  void StartServices() {
    m_pNetSetup = NetSetup::Create();
    m_pNews = new NewsMan;
    m_pRank = new NetRank;
    m_pChat = new NetChat;
    m_pProfiles = new ProfileMan;
    m_pTurn = new BaseTurnStats;
  }
  void StopServices() {
    m_pTurn = nullptr;
    m_pProfiles = nullptr;
    m_pChat = nullptr;
    m_pRank = nullptr;
    m_pNews = nullptr;
    NetSetup::Destroy();
    m_pNetSetup = nullptr;
  }

  NetSetup* m_pNetSetup = nullptr;
  QebPtr<NewsMan> m_pNews;
  QebPtr<NetRank> m_pRank;
  QebPtr<NetChat> m_pChat;
  QebPtr<ProfileMan> m_pProfiles;
  QebPtr<BaseTurnStats> m_pTurn;
};

}  // namespace uicbtest
