// Two programs on a store service of the test's own, each in a window of
// its own display: a host opens an online lobby from the main menu by keys,
// types the seed "4242" in the lobby's landscape settings while alone in
// it, a guest joins it by the quick match, each presses Enter on the ready
// button, and each starts the match once both stand confirmed and bakes
// that landscape in the random landscape loading scene.
// The keys are pressed on each program's X display as a person presses
// them, each once the program's log shows the screen it is meant for: the
// runs last as long as the programs take to get there, not as long as a
// key script's fixed ticks must allow for a slow machine.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <thread>

#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/StoreServiceProcess.h"
#include "tests/support/XvfbKeyboard.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

std::string Seconds(double dSeconds) { return std::to_string(static_cast<int>(dSeconds + 0.5)); }

std::string ReadLog(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

size_t CountInLog(const std::string& strLog, const std::string& strText) {
  size_t uCount = 0;
  for (size_t uAt = strLog.find(strText); uAt != std::string::npos; uAt = strLog.find(strText, uAt + 1))
    ++uCount;
  return uCount;
}

void Pause(double dSeconds) { std::this_thread::sleep_for(std::chrono::duration<double>(dSeconds)); }

// One program's run and the keyboard of its display.
struct LobbyRun {
  fs::path log;
  test_support::XvfbKeyboard* pKeys = nullptr;
  double dFactor = 1.0;
  std::string strFailed;

  bool Wait(const std::string& strText, double dSeconds) {
    if (!strFailed.empty()) return false;
    if (zarnstest::WaitForLogText(log, strText, dSeconds * dFactor)) return true;
    strFailed = "never logged \"" + strText + "\"";
    return false;
  }

  // Taps the keys, a little apart, as a person walks a menu.
  bool Tap(std::initializer_list<KeySym> keys) {
    if (!strFailed.empty()) return false;
    for (const KeySym key : keys) {
      if (!pKeys->Tap(key)) {
        strFailed = "no window of the display has the focus";
        return false;
      }
      Pause(0.7 * dFactor);
    }
    return true;
  }

  // Taps the key until the log says the focus moved that way onto the
  // item: again while the menu has not taken it (a press that comes before
  // the menu takes keys, or whose press and release come within one of the
  // program's frames, moves nothing, and a Return after it would take the
  // wrong entry).
  bool MoveTo(KeySym key, const std::string& strDirection, const std::string& strItem) {
    const std::string strMoved = "Focus moved " + strDirection + " to '" + strItem + "'";
    for (int i = 0; i < 5 && strFailed.empty(); ++i) {
      const size_t uBefore = CountInLog(ReadLog(log), strMoved);
      if (!Tap({key})) return false;
      const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(10.0 * dFactor);
      while (std::chrono::steady_clock::now() < end) {
        if (CountInLog(ReadLog(log), strMoved) > uBefore) return true;
        Pause(0.1);
      }
    }
    if (strFailed.empty()) strFailed = "the focus never moved " + strDirection + " to '" + strItem + "'";
    return false;
  }

  // Return at the start screen, again while the screen has not taken it
  // (a press during its fade-in is not seen).
  bool PressStart() {
    for (int i = 0; i < 10 && strFailed.empty(); ++i) {
      if (!Tap({XK_Return})) return false;
      if (zarnstest::WaitForLogText(log, "Flow scene 'Auto Save Warning' entered", 5.0 * dFactor))
        return true;
    }
    if (strFailed.empty()) strFailed = "the start screen never took Return";
    return false;
  }

  // Return on the lobby's ready button, again while the lobby's landscape
  // is being made (such a press only waits and says so): the player asks to
  // be ready once.
  bool PressReady() {
    for (int i = 0; i < 30 && strFailed.empty(); ++i) {
      const std::string strLog = ReadLog(log);
      const size_t uWaits = CountInLog(strLog, "the ready press waits");
      if (!Tap({XK_Return})) return false;
      const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(20.0 * dFactor);
      while (std::chrono::steady_clock::now() < end) {
        const std::string strNow = ReadLog(log);
        if (strNow.find("asks to be ready") != std::string::npos) return true;
        if (CountInLog(strNow, "the ready press waits") > uWaits) break;
        Pause(0.1);
      }
      if (std::chrono::steady_clock::now() >= end) break;
      Pause(1.0);
    }
    if (strFailed.empty()) strFailed = "the ready button never took Return";
    return false;
  }
};

TEST(ZarnsOnlineLobbyTwoPlayersTest, AGuestJoinsByTheQuickMatchBothReadyAndBothStartTheMatch) {
  // A display for each, so that each window is the active one of its
  // screen and takes its keys.
  // No picture is looked at: small screens and windows, whose frames draw
  // nothing ("/UNSEENFRAMES").
  test_support::XvfbServer hostServer(test_support::XvfbServer::kSmallScreen);
  test_support::XvfbServer guestServer(test_support::XvfbServer::kSmallScreen);
  if (!hostServer.IsRunning() || !guestServer.IsRunning())
    GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  test_support::XvfbKeyboard hostKeys(hostServer.GetDisplay());
  test_support::XvfbKeyboard guestKeys(guestServer.GetDisplay());
  ASSERT_TRUE(hostKeys.IsOpen() && guestKeys.IsOpen());
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  const std::string strStore = "ZARNS_STORE_SOCKET=" + service.GetSocket();
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  ScratchData hostData("two_lobby_host", ScratchData::Copy::kHardLinks);
  ScratchData guestData("two_lobby_guest", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(hostData, "");
  shelltest::PrepareNormalStart(guestData, "");
  // Each in a window of its own, on the wall clock at the window's pace (the
  // lobby waits on the store's answers on the program's clock, and the keys
  // come on the wall's), its frames unseen: what is checked is the log.
  // Both boot at once; the guest looks for a match only once the host's
  // lobby stands.
  const auto StartInAWindow = [&](const ScratchData& data, const test_support::XvfbServer& server) {
    return data.Start({"/WIN", zarnstest::kSmallViewWidth, zarnstest::kSmallViewHeight, "/UNSEENFRAMES",
                       "/RUNMODE:GAME_ONLY", "/QUITAFTER:" + Seconds(900 * dFactor)},
                      {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY",
                       "XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2", strStore});
  };
  const ScratchData::Started host = StartInAWindow(hostData, hostServer);
  const ScratchData::Started guest = StartInAWindow(guestData, guestServer);
  LobbyRun hostRun{hostData.Root() / "output.txt", &hostKeys, dFactor, {}};
  LobbyRun guestRun{guestData.Root() / "output.txt", &guestKeys, dFactor, {}};
  // Return at each start screen. The host: at the main menu Right reaches
  // "Online Match" beside "Local Match" and Return takes it: the connection
  // check and the creation of the lobby. The guest: at the menu Down to
  // "Options", Right to "Quick Match" beside it, Return: the search finds
  // the host's lobby and joins it. (The menu takes keys once it has come
  // in: each move is pressed until the log says the focus took it, and only
  // then Return.)
  const auto AtTheMenu = [](LobbyRun& rRun) {
    if (!rRun.Wait("UICB_Scene_Home: entered", 400.0)) return false;
    Pause(2.0 * rRun.dFactor);
    return true;
  };
  const bool bStarted = hostRun.Wait("Flow scene 'Splash' entered", 400.0) &&
                        guestRun.Wait("Flow scene 'Splash' entered", 400.0) && hostRun.PressStart() &&
                        guestRun.PressStart();
  const bool bHosting = bStarted && AtTheMenu(hostRun) && hostRun.MoveTo(XK_Right, "right", "BTN_Online") &&
                        hostRun.Tap({XK_Return}) && hostRun.Wait("Flow scene 'Online Lobby' entered", 400.0);
  // The host, alone in its session: Up from the ready mark to "Landscape",
  // Return opens the settings; nine Downs from the first theme reach the
  // seed's field, Return edits it, the old text is erased, "4242" typed and
  // Return grows it, written into the session's options; Right and Return
  // leave by Back, Down is on the ready mark again.
  const auto TypeTheSeed = [](LobbyRun& rRun) {
    Pause(2.0 * rRun.dFactor);
    if (!rRun.Tap({XK_Up, XK_Return}) || !rRun.Wait("Flow scene 'Online Landscape Generator' entered", 120.0))
      return false;
    Pause(2.0 * rRun.dFactor);
    for (int i = 0; i < 9; ++i)
      if (!rRun.Tap({XK_Down})) return false;
    if (!rRun.Tap({XK_Return})) return false;
    for (int i = 0; i < 22; ++i)
      if (!rRun.Tap({XK_BackSpace})) return false;
    return rRun.Tap({XK_4, XK_2, XK_4, XK_2, XK_Return}) &&
           rRun.Wait("Landscape settings: the session's landscape is now", 120.0) && rRun.Tap({XK_Right, XK_Return}) &&
           rRun.Wait("Flow scene 'Online Lobby' entered again", 120.0) && rRun.Tap({XK_Down});
  };
  const bool bSeeded = bHosting && TypeTheSeed(hostRun);
  const bool bJoined = bSeeded && AtTheMenu(guestRun) && guestRun.MoveTo(XK_Down, "down", "BTN_Options") &&
                       guestRun.MoveTo(XK_Right, "right", "BTN_QuickMatch") && guestRun.Tap({XK_Return}) &&
                       guestRun.Wait("UICB_Scene_OnlineLobby: entered with 2 players in the session", 400.0);
  // In the lobby each presses Return on the ready button once: the guest
  // first, then the host, once the guest has asked.
  const bool bReady = bJoined && guestRun.PressReady() && hostRun.PressReady();
  const bool bHostStarted = bReady && hostRun.Wait("Flow scene 'Loading Random Landscape' entered", 400.0);
  const bool bGuestStarted = bReady && guestRun.Wait("Flow scene 'Loading Random Landscape' entered", 60.0);
  const bool bHostBaked = bHostStarted && hostRun.Wait("the generated landscape is baked (", 400.0);
  const bool bGuestBaked = bGuestStarted && guestRun.Wait("the generated landscape is baked (", 400.0);
  ::kill(guest.pid, SIGTERM);
  ::kill(host.pid, SIGTERM);
  const RunResult guestResult = guestData.Wait(guest, 120.0 * dFactor);
  const RunResult hostResult = hostData.Wait(host, 120.0 * dFactor);
  ASSERT_TRUE(bStarted) << "host: " << hostRun.strFailed << "; guest: " << guestRun.strFailed << "\n"
                        << hostResult.strOutput << "\n======== guest\n"
                        << guestResult.strOutput;
  ASSERT_TRUE(bHosting) << "host: " << hostRun.strFailed << "\n" << hostResult.strOutput;
  ASSERT_TRUE(bSeeded) << "host: " << hostRun.strFailed << "\n" << hostResult.strOutput;
  ASSERT_TRUE(bJoined) << "guest: " << guestRun.strFailed << "; host: " << hostRun.strFailed << "\n"
                       << guestResult.strOutput << "\n======== host\n"
                       << hostResult.strOutput;
  ASSERT_TRUE(bReady) << "guest: " << guestRun.strFailed << "; host: " << hostRun.strFailed << "\n"
                      << guestResult.strOutput << "\n======== host\n"
                      << hostResult.strOutput;
  EXPECT_TRUE(bHostStarted) << hostRun.strFailed << "\n" << hostResult.strOutput;
  EXPECT_TRUE(bGuestStarted) << guestRun.strFailed << "\n" << guestResult.strOutput;
  EXPECT_TRUE(bHostBaked) << hostRun.strFailed << "\n" << hostResult.strOutput;
  EXPECT_TRUE(bGuestBaked) << guestRun.strFailed << "\n" << guestResult.strOutput;
  // The guest came in by the quick match and found the host in the lobby.
  shelltest::ExpectInOrder(
      guestResult.strOutput,
      {"Flow scene 'Quick Match Search' entered", "NetSetup: in the lobby with 2 players",
       "Flow question 14 (Quick Match Joined) answered 1", "Flow scene 'Online Lobby' entered",
       "UICB_Scene_OnlineLobby: entered with 2 players in the session"});
  // Each pressed ready once, and each device's start waited for the other's
  // mark: a device starts only once both stand confirmed.
  for (const RunResult* pRun : {&hostResult, &guestResult}) {
    const std::string& strLog = pRun->strOutput;
    const size_t uPress = strLog.find("asks to be ready");
    const size_t uStart = strLog.find("UICB_OnlineLobby: every player is ready: the match starts");
    ASSERT_NE(uPress, std::string::npos) << strLog;
    EXPECT_EQ(strLog.find("asks to be", uPress + 1), std::string::npos) << strLog;
    ASSERT_NE(uStart, std::string::npos) << strLog;
    EXPECT_LT(uPress, uStart);
    EXPECT_LT(uStart, strLog.find("Flow scene 'Loading Random Landscape' entered")) << strLog;
    EXPECT_EQ(strLog.find("is unreadable here"), std::string::npos) << strLog;
  }
  // Both lobbies stood on the one landscape the host's options describe,
  // not the guest on a landscape of its own: the last landscape each grew
  // before the loading scene is the same seed, theme, size and pieces, the
  // seed the host typed; the loading scene bakes it and grows no other.
  std::string strLandscapes[2];
  for (int i = 0; i < 2; ++i) {
    const std::string& strLog = (i == 0 ? hostResult : guestResult).strOutput;
    const std::string strGrown = "RandomLandscapeGenerator: generated seed '";
    const size_t uLoading = strLog.find("Flow scene 'Loading Random Landscape' entered");
    const size_t uAt = strLog.rfind(strGrown, uLoading);
    ASSERT_NE(uAt, std::string::npos) << strLog;
    strLandscapes[i] = strLog.substr(uAt, strLog.find('\n', uAt) - uAt);
  }
  EXPECT_EQ(strLandscapes[0], strLandscapes[1]);
  EXPECT_NE(strLandscapes[0].find(", world seed 4242, "), std::string::npos) << strLandscapes[0];
  for (const RunResult* pRun : {&hostResult, &guestResult}) {
    const std::string& strLog = pRun->strOutput;
    const size_t uLoading = strLog.find("Flow scene 'Loading Random Landscape' entered");
    EXPECT_EQ(strLog.find("re-generating", uLoading), std::string::npos) << strLog;
    EXPECT_EQ(strLog.find("RandomLandscapeGenerator: generated seed", uLoading), std::string::npos) << strLog;
    const size_t uBaked = strLog.find("the generated landscape is baked (", uLoading);
    ASSERT_NE(uBaked, std::string::npos) << strLog;
    EXPECT_EQ(strLog.substr(uBaked, strLog.find('\n', uBaked) - uBaked).find(" 0 land pixels"), std::string::npos);
  }
  EXPECT_TRUE(service.Stop());
}

}  // namespace
