/*
 * Takes a TelnetService through its life: a birth message starts the shared TelnetObject listener,
 * Update serves a real loopback client, and dropping the last reference shuts the listener down. A
 * second test checks the unit name and the base of the class record.
 */
#include "qeb/xutil/TelnetService.h"

#include <gtest/gtest.h>

#include "qeb/xapp/Message.h"
#include "qeb/xutil/TelnetObject.h"
#include "tests/qeb/xutil/NetTestSupport.h"

namespace {

TEST(TelnetServiceTest, BirthStartsTheConsoleUpdatePollsAndDestructionStops) {
  // Port 0 lets the system pick a free port, which GetPort gives to the client below. The setting
  // is static, so the end of the test puts the default back.
  TelnetObject::SetPort(0);
  TelnetService* p = new TelnetService();
  p->AddRef();
  EXPECT_EQ(TelnetService::GetInstance(), p);
  EXPECT_FALSE(TelnetObject::IsStarted());
  TaskBirthMessage birth(1);
  p->OnMessage(&birth);
  ASSERT_TRUE(TelnetObject::IsStarted());

  sys::SysTcpSocket client;
  ASSERT_TRUE(client.Connect("127.0.0.1", TelnetObject::GetPort(), nettest::kWaitMs));
  EXPECT_EQ(p->Update(0.0f), TelnetService::kPollDelay);  // accepts and draws the menu
  std::string text = nettest::ReadUntil(client, "Q. Disconnect");
  EXPECT_NE(text.find("Q. Disconnect"), std::string::npos);

  p->Release();
  EXPECT_FALSE(TelnetObject::IsStarted());
  EXPECT_EQ(TelnetService::GetInstance(), nullptr);
  EXPECT_NE(nettest::ReadAll(client, 2000).find("Server shutting down - goodbye!"), std::string::npos);
  TelnetObject::SetPort(TelnetObject::kDefaultPort);
}

}  // namespace

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xutil/XUtilUnit.h"

namespace {

TEST(XUtilUnitTest, UnitAndTelnetServiceRecord) {
  EXPECT_STREQ(g_XUtilUnit.m_pszName, "XUtil");
  QebUtilRegisterClasses();
  EXPECT_EQ(TelnetService::c_class.GetBaseClass(), &Service::c_class);
}

}  // namespace
