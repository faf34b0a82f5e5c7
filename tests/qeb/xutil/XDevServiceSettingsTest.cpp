/*
 * Checks how the configuration table decides whether the HTTP server, the telnet console and the
 * telnet object start. The tests install a table, then read a setting or call a start function.
 * The table is shared state, so the fixture puts the earlier one back after each test.
 */
#include <gtest/gtest.h>

#include "qeb/xbase/XConfigDb.h"
#include "qeb/xutil/TelnetObject.h"
#include "qeb/xutil/XDevServiceSettings.h"
#include "qeb/xutil/XHttpServer.h"
#include "qeb/xutil/XTelnetConsole.h"

namespace {

class XDevServiceSettingsTest : public ::testing::Test {
 protected:
  // Call this once per test: a second call would overwrite previous with the test's own table, and
  // TearDown would then restore the wrong one.
  void Use(const QebConfigEntry* pTable) { previous = QebConfigSetTable(pTable); }
  void TearDown() override { QebConfigSetTable(previous); }
  const QebConfigEntry* previous = nullptr;
};

TEST_F(XDevServiceSettingsTest, ServicesAreOffUnlessASettingTurnsThemOn) {
  static const QebConfigEntry kEmpty[] = {{nullptr, nullptr}};
  Use(kEmpty);
  XDevServiceSetting s = XDevServiceReadSetting("QEB.HttpServer", 80);
  EXPECT_FALSE(s.bEnabled);
  EXPECT_EQ(s.uPort, 80);
  XHttpServer server;
  EXPECT_FALSE(XDevServiceStartHttpServer(server, "/nowhere"));
  EXPECT_FALSE(server.IsStarted());
  XTelnetConsole* pConsole = XTelnetConsole::Create();
  pConsole->AddRef();
  EXPECT_FALSE(XDevServiceStartTelnetConsole(*pConsole));
  pConsole->Release();
  EXPECT_FALSE(XDevServiceStartTelnetObject());
  EXPECT_FALSE(TelnetObject::IsStarted());
}

TEST_F(XDevServiceSettingsTest, EnabledServiceUsesItsPortAndBadPortsKeepItOff) {
  static const QebConfigEntry kTable[] = {{"QEB.HttpServer.Enable", "1"},
                                          {"QEB.HttpServer.Port", "0"},
                                          {"QEB.Telnet.Enable", "1"},
                                          {"QEB.Telnet.Port", "70000"},
                                          {nullptr, nullptr}};
  Use(kTable);
  EXPECT_FALSE(XDevServiceReadSetting("QEB.HttpServer", 80).bEnabled);  // port 0 is not a setting
  // 70000 is above 65535, the largest 16-bit port, so the service stays off although Enable is 1.
  EXPECT_FALSE(XDevServiceStartTelnetObject());
  static const QebConfigEntry kGood[] = {
      {"qeb.httpserver.enable", "1"}, {"QEB.HttpServer.Port", "8123"}, {nullptr, nullptr}};
  // Set directly rather than through Use, so previous still holds the table from before the test.
  // The lower-case Enable key must match too.
  QebConfigSetTable(kGood);
  XDevServiceSetting s = XDevServiceReadSetting("QEB.HttpServer", 80);
  EXPECT_TRUE(s.bEnabled);
  EXPECT_EQ(s.uPort, 8123);
}

}  // namespace
