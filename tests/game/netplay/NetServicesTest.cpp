// The network services the game flow starts at boot: idle, one instance
// each, polled every logic tick.
#include <gtest/gtest.h>

#include "game/netplay/NetChat.h"
#include "game/netplay/NetDcDetect.h"
#include "game/netplay/NetServer.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/NetStats.h"
#include "game/netplay/NewsMan.h"
#include "game/netplay/RemoteConfig.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

template <typename T>
void NetServicesTestIdle(const char* pszName) {
  QebAssertCapture asserts;
  ASSERT_EQ(T::GetInstance(), nullptr) << pszName;
  {
    QebPtr<T> pService = new T;
    EXPECT_EQ(T::GetInstance(), pService.Get()) << pszName;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(pService->LogicalUpdate(0.0f), BaseTask::kLogicUpdateDelay) << pszName;
    EXPECT_EQ(pService->GetPollCount(), 3u);
  }
  EXPECT_EQ(T::GetInstance(), nullptr) << pszName;
  EXPECT_EQ(asserts.Count(), 0u) << pszName;
}

TEST(NetServicesTest, EveryBootServiceIsAnIdleSingleInstance) {
  NetSetup::Destroy();
  NetServicesTestIdle<NetSetup>("NetSetup");
  // Match tracking holds its request's trees from the start.
  QebScript::Datum::InitSystem();
  NetServicesTestIdle<NetDcDetect>("NetDcDetect");
  QebScript::Datum::ShutdownSystem();
  NetServicesTestIdle<NetChat>("NetChat");
  NetServicesTestIdle<RemoteConfig>("RemoteConfig");
}

TEST(NetServicesTest, TheDevServerSwitchAndNoStatisticsOverlay) {
  QebAssertCapture asserts;  // no ServerDataConfig.txt here
  QebPtr<NetServer> pServer = new NetServer;
  EXPECT_FALSE(pServer->IsDevServer());
  // "/DEVSERVER" at start-up: a client configured after it uses the
  // development endpoints; one made before keeps its own.
  NetServer::SetDevServer(true);
  EXPECT_FALSE(pServer->IsDevServer());
  pServer = new NetServer;
  EXPECT_TRUE(pServer->IsDevServer());
  NetServer::SetDevServer(false);
  EXPECT_EQ(NetStats::GetInstance(), nullptr);
}

}  // namespace

namespace {

// The chat service's message store is the one the front end's chat boxes
// show while the service lives, and empty: no lobby sends a line.
TEST(NetServicesTest, TheChatServicesStoreIsTheCurrentOneWhileItLives) {
  QebAssertCapture asserts;
  cVI2_ChatStore::SetCurrent(nullptr);
  {
    QebPtr<NetChat> pChat = new NetChat;
    EXPECT_EQ(cVI2_ChatStore::GetCurrent(), &pChat->GetMessages());
    EXPECT_EQ(pChat->GetMessages().GetCount(), 0u);
    pChat->LogicalUpdate(0.0f);
    EXPECT_EQ(pChat->GetMessages().GetCount(), 0u);
  }
  EXPECT_EQ(cVI2_ChatStore::GetCurrent(), nullptr);
}

}  // namespace
