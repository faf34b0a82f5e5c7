// The headless online run: two programs on one loopback store service of
// the test's own, one hosting ("/ONLINEHOST:2") and one searching
// ("/ONLINEFIND"), find each other in a store lobby, ready their players up
// over the match's confab, enter one match with both players and play it
// to its winner tick for tick alike (also through a relay that loses,
// reorders and doubles datagrams, and repaired after a desync a developer's
// option forces), or stay online, the finder until its time limit, the
// host until it has seen the finder leave and is asked to stop or has won
// the match the finder's team left; without a service each option says
// online play is unavailable and the automatic match plays.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/KeyScriptedTurn.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/ForgedPeerDatagram.h"
#include "tests/support/StoreServiceProcess.h"

namespace {

using shelltest::LineAfter;
using shelltest::LinesOf;
using zarnstest::RunResult;
using zarnstest::ScratchData;

std::string Seconds(double dSeconds) { return std::to_string(static_cast<int>(dSeconds + 0.5)); }

// How many rivals a confab line names (each by its "0x" code).
size_t CodesIn(const std::string& strLine) {
  const std::string strRivals = " " + strLine;
  size_t uCount = 0;
  for (size_t uAt = strRivals.find(" 0x"); uAt != std::string::npos; uAt = strRivals.find(" 0x", uAt + 1)) ++uCount;
  return uCount;
}

// The dev run's own lines and the confab's, in order: what a failed run did
// online, short enough to stand before the whole log.
std::string OnlineLines(const std::string& strLog) {
  std::string strLines;
  std::istringstream lines(strLog);
  for (std::string strLine; std::getline(lines, strLine);)
    if (strLine.find("OnlineDevRun: ") != std::string::npos || strLine.find("ConfabImpl: ") != std::string::npos)
      strLines += strLine + "\n";
  return strLines;
}

// The lobby data the host logs shows its public slots open, none, and then
// one again: the finder came in and left.
bool HostSawTheFinderLeave(const std::string& strHost) {
  const size_t uFull = strHost.find("\"_OpenPubSlots\" \"0\"");
  return uFull != std::string::npos && strHost.find("\"_OpenPubSlots\" \"1\"", uFull) != std::string::npos;
}

// What the finder says in the lobby ("/ONLINESAY:"; the command line is
// split at spaces).
constexpr const char* kFinderSays = "Hello!";

// The scheme the shared lobby's host plays ("/ONLINESCHEME:"): its turn
// time is neither the default scheme's (the finder's own table) nor the
// level's match's, so that each change of it shows.
constexpr const char* kLobbyScheme = "Intermediate";

// The match's turn time as each program's round says it.
constexpr const char* kTurnLine = "BaseMatchLogic: a turn lasts ";

// A host and a finder in one store lobby, the host playing a scheme of its
// own and the finder saying a line there, each stopped once its match has
// begun (the host once it has also seen the finder leave): run once for
// every test that reads the lobby's steps, the scheme's way to the finder
// and into both matches (whichever runs first plays it).
struct LobbyPair {
  bool bServiceReady = false;
  bool bCreated = false;
  bool bFinderAsked = false;
  bool bHostAsked = false;
  bool bServiceStopped = false;
  RunResult host;
  RunResult finder;
  std::string strServiceLog;
  std::string strLevel;  // the level's match, as the host's data holds it
};

LobbyPair PlayTheLobbyPair() {
  LobbyPair pair;
  test_support::StoreServiceProcess service;
  pair.bServiceReady = service.IsReady();
  if (!pair.bServiceReady) {
    pair.strServiceLog = service.GetLog();
    return pair;
  }
  const std::vector<std::string> env = {"ZARNS_STORE_SOCKET=" + service.GetSocket()};
  ScratchData hostData("online_host", ScratchData::Copy::kHardLinks);
  ScratchData findData("online_find", ScratchData::Copy::kHardLinks);
  pair.strLevel = hostData.Read("Scripts/MatchSpecs/FirstMatch.txt");
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  const ScratchData::Started host = hostData.Start(
      {"/ONLINEHOST:2", "/ONLINESCHEME:" + std::string(kLobbyScheme), "/QUITAFTER:" + Seconds(120 * dFactor)},
      env);
  // The searcher starts once the host's lobby is there.
  pair.bCreated = service.WaitForLog(" created; owner", static_cast<int>(40000 * dFactor));
  const ScratchData::Started find = findData.Start(
      {"/ONLINEFIND", "/ONLINESAY:" + std::string(kFinderSays), "/QUITAFTER:" + Seconds(90 * dFactor)}, env);
  // The searcher leaves once it has joined the host's match and its round
  // has said its turn time, asked as the host is (its time limit is the
  // ceiling of one that never gets there): a limit alone let the whole
  // match be played out first where it ran quickly against a load measured
  // high, and the host then left the lobby itself before its data could
  // show the searcher go.
  pair.finder = findData.Wait(find, 120.0, [&pair](pid_t pid, const std::string& strOutput) {
    if (pair.bFinderAsked || strOutput.find(kTurnLine) == std::string::npos) return;
    pair.bFinderAsked = true;
    ::kill(pid, SIGTERM);
  });
  // The host is asked to stop (SIGTERM, the program's own way out, through
  // its clean shutdown) once it has seen the finder leave and its own round
  // has said its turn time; its time limit is the ceiling of a host that
  // never does.
  pair.host = hostData.Wait(host, 120.0, [&pair](pid_t pid, const std::string& strOutput) {
    if (pair.bHostAsked || !HostSawTheFinderLeave(strOutput) ||
        strOutput.find(kTurnLine) == std::string::npos)
      return;
    pair.bHostAsked = true;
    ::kill(pid, SIGTERM);
  });
  pair.strServiceLog = service.GetLog();
  pair.bServiceStopped = service.Stop();
  return pair;
}

const LobbyPair& TheLobbyPair() {
  static const LobbyPair pair = PlayTheLobbyPair();
  return pair;
}

TEST(ZarnsOnlineDevRunTest, AHostAndAFinderMeetInOneStoreLobbyAndLeaveIt) {
  const LobbyPair& pair = TheLobbyPair();
  ASSERT_TRUE(pair.bServiceReady) << pair.strServiceLog;
  const RunResult& hoster = pair.host;
  const RunResult& finder = pair.finder;
  const bool bCreated = pair.bCreated;
  const bool bFinderAsked = pair.bFinderAsked;
  const bool bAsked = pair.bHostAsked;
  ASSERT_TRUE(bCreated) << pair.strServiceLog << hoster.strOutput;
  // Once the finder has left, the host's match has lost the second team's
  // player: that team is out at its turn and the host wins. The host ends
  // at the match's end (0), or at the stop signal if that comes first.
  EXPECT_TRUE(HostSawTheFinderLeave(hoster.strOutput)) << hoster.HowFar() << "\n" << hoster.strOutput;
  const size_t uMatchOver = hoster.strOutput.find("BaseMatchLogic: match over after 1 round(s)");
  if (uMatchOver != std::string::npos) {
    EXPECT_NE(hoster.strOutput.find("BaseRoundEnder: team 1 is out: its player has left the match"),
              std::string::npos)
        << hoster.strOutput;
    EXPECT_NE(LineAfter(hoster.strOutput, "BaseRoundLogic: round over (").find("winning alliance 0)"),
              std::string::npos)
        << hoster.strOutput;
  }
  const bool bEndedByItsMatch = uMatchOver != std::string::npos && hoster.iExitCode == 0;
  EXPECT_TRUE(bEndedByItsMatch || (bAsked && hoster.iExitCode == 128 + SIGTERM))
      << "exit code " << hoster.iExitCode << ", " << hoster.HowFar() << "\n" << hoster.strOutput;
  EXPECT_NE(hoster.strOutput.find("QtShell_Main: Clean shutdown"), std::string::npos) << hoster.strOutput;
  EXPECT_EQ(finder.iExitCode, bFinderAsked ? 128 + SIGTERM : 0) << finder.HowFar() << "\n" << finder.strOutput;
  EXPECT_NE(finder.strOutput.find("QtShell_Main: Clean shutdown"), std::string::npos) << finder.strOutput;

  // Both held the automatic match back: a round starts only once every
  // player is ready (the online match, entered then).
  for (const RunResult* pRun : {&hoster, &finder}) {
    EXPECT_NE(pRun->strOutput.find("the AutoExec match is held back"), std::string::npos) << pRun->strOutput;
    const size_t uRound = pRun->strOutput.find("round 1 starts");
    if (uRound != std::string::npos) {
      EXPECT_LT(pRun->strOutput.find(" is ready (revision "), uRound) << pRun->strOutput;
    }
  }
  // Each went through the lobby flow: the host through the hosting states
  // to idle without an error; the finder's search found the lobby at its
  // first poll and went idle through the leave states, then the join
  // passed through its two states to idle without an error.
  EXPECT_EQ(shelltest::FirstOutOfOrder(hoster.strOutput, {"OnlineDevRun: the lobby flow is in state 19 (error 0)",
                                                          "OnlineDevRun: the lobby flow is in state 20 (error 0)",
                                                          "OnlineDevRun: the lobby flow is in state 21 (error 0)",
                                                          "NetSetup: hosting the public lobby",
                                                          "OnlineDevRun: the lobby flow is in state 0 (error 0)",
                                                          "OnlineDevRun: hosting lobby 0x"}),
            "")
      << OnlineLines(hoster.strOutput);
  EXPECT_EQ(shelltest::FirstOutOfOrder(
                finder.strOutput,
                {"OnlineDevRun: the lobby flow is in state 17 (error 0)",
                 "OnlineDevRun: the lobby flow is in state 18 (error 0)", "NetSetup: the lobby search found 1 lobbies in 1 polls",
                 "OnlineDevRun: the lobby flow is in state 26 (error 0)", "OnlineDevRun: the lobby flow is in state 27 (error 0)",
                 "OnlineDevRun: the lobby flow is in state 28 (error 0)", "OnlineDevRun: the lobby flow is in state 29 (error 0)",
                 "OnlineDevRun: the lobby flow is in state 0 (error 0)", "OnlineDevRun: FinderInsertMatch ",
                 "OnlineDevRun: the lobby flow is in state 23 (error 0)",
                 "OnlineDevRun: the lobby flow is in state 24 (error 0)",
                 "OnlineDevRun: the lobby flow is in state 0 (error 0)", "OnlineDevRun: joined lobby "}),
            "")
      << OnlineLines(finder.strOutput);
  for (const RunResult* pRun : {&hoster, &finder})
    EXPECT_EQ(pRun->strOutput.find("OnlineDevRun: no public lobby was found"), std::string::npos) << pRun->strOutput;
  // The host's lobby and its data: announced with two public slots, no
  // private one, the host's own player in one of them once its match
  // opened; each change of the host's roster advertises the lobby again
  // with its free public slots, so once the finder has left (below) the
  // advert holds the one slot left free, open.
  // The data reaches the host key by key after the lobby: it is told with
  // the lobby once some has come, and again as it changes; the last telling
  // holds it whole.
  const size_t uCreated = hoster.strOutput.find(" created; data: ");
  ASSERT_NE(uCreated, std::string::npos) << hoster.strOutput;
  const size_t uCreatedLine = hoster.strOutput.rfind('\n', uCreated) + 1;  // 0 on the first line
  const std::string strCreatedLine = LineAfter(hoster.strOutput.substr(uCreatedLine), "OnlineDevRun: lobby ");
  const std::string strLobby = strCreatedLine.substr(0, strCreatedLine.find(' '));
  // The lobby as it stood once the finder had left: the last telling before
  // the host's match ended (the host leaves its lobby at its exit).
  const size_t uChanged = hoster.strOutput.rfind("OnlineDevRun: lobby " + strLobby + " data: ", uMatchOver);
  const size_t uLastData = uChanged != std::string::npos ? std::max(uChanged, uCreatedLine) : uCreatedLine;
  const std::string strCreated = LineAfter(hoster.strOutput.substr(uLastData), "OnlineDevRun: lobby ");
  for (const char* pszPair : {"\"_NumSlots\" \"1\"", "\"_PubSlots\" \"1\"", "\"_PrivateSlots\" \"0\"",
                              "\"_OpenPubSlots\" \"1\"", "\"_OpenPrivateSlots\" \"0\"", "\"_ReservedPubSlots\" \"0\"",
                              "\"_ReservedPrivateSlots\" \"0\"", "\"_Version\" \"", "\"_Blob\" \""})
    EXPECT_NE(strCreated.find(pszPair), std::string::npos) << pszPair << " in " << strCreated;
  const std::string strHostUser = LineAfter(hoster.strOutput, "OnlineDevRun: logged on as ").substr(0, 18);
  EXPECT_NE(strCreated.find("\"" + strHostUser + "_SlotType\" \"Public\""), std::string::npos) << strCreated;

  // The searcher's finder inserted that lobby with the host's advert
  // decoded (the host alone in its two slots), and joined it.
  const std::string strInserted = LineAfter(finder.strOutput, "OnlineDevRun: FinderInsertMatch " + strLobby + "; match data: ");
  EXPECT_NE(strInserted.find(", 1 of 2 slots taken"), std::string::npos) << finder.strOutput;
  EXPECT_NE(finder.strOutput.find("joined lobby " + strLobby), std::string::npos) << finder.strOutput;
  const std::string strFindUser = LineAfter(finder.strOutput, "OnlineDevRun: logged on as ").substr(0, 18);
  ASSERT_EQ(strHostUser.size(), 18u) << hoster.strOutput;
  ASSERT_EQ(strFindUser.size(), 18u) << finder.strOutput;
  EXPECT_NE(strHostUser, strFindUser);
  // While the finder was there, both players held a public slot: the
  // finder's match reached the host's and was let in.
  bool bBothIn = false;
  for (size_t uAt = hoster.strOutput.find("OnlineDevRun: lobby " + strLobby + " data: ");
       uAt != std::string::npos && !bBothIn;
       uAt = hoster.strOutput.find("OnlineDevRun: lobby " + strLobby + " data: ", uAt + 1)) {
    const std::string strData = LineAfter(hoster.strOutput.substr(uAt), "OnlineDevRun: lobby ");
    bBothIn = strData.find("\"_OpenPubSlots\" \"0\"") != std::string::npos &&
              strData.find("\"" + strFindUser + "_SlotType\" \"Public\"") != std::string::npos;
  }
  EXPECT_TRUE(bBothIn) << hoster.strOutput;
  // With the finder in, the host advertised its full lobby again: no free
  // public slot.
  bool bFullAdvert = false;
  for (size_t uAt = hoster.strOutput.find("OnlineDevRun: lobby " + strLobby + " data: ");
       uAt != std::string::npos && !bFullAdvert;
       uAt = hoster.strOutput.find("OnlineDevRun: lobby " + strLobby + " data: ", uAt + 1))
    bFullAdvert = LineAfter(hoster.strOutput.substr(uAt), "OnlineDevRun: lobby ").find("\"_PubSlots\" \"0\"") !=
                  std::string::npos;
  EXPECT_TRUE(bFullAdvert) << hoster.strOutput;
  // The confab target's trace reaches the program's log: the host saw the
  // finder's device linked both ways and synced it.
  EXPECT_NE(hoster.strOutput.find("ConfabTarg: "), std::string::npos) << hoster.strOutput;
  EXPECT_NE(hoster.strOutput.find("is fully connected, sending ConfabSync\n"), std::string::npos) << hoster.strOutput;
  // Each program's confab opened on the target: running, the host the only
  // master, the same two rivals on both, each with the name the service
  // gave it.
  const auto ConfabLines = [](const std::string& strOutput) {
    std::vector<std::string> lines;
    for (size_t uAt = strOutput.find("OnlineDevRun: confab "); uAt != std::string::npos;
         uAt = strOutput.find("OnlineDevRun: confab ", uAt + 1))
      lines.push_back(LineAfter(strOutput.substr(uAt), "OnlineDevRun: confab "));
    return lines;
  };
  std::string strHostRivals, strFindRivals;
  for (const std::string& strLine : ConfabLines(hoster.strOutput))
    if (strLine.rfind("kResult_Running; master yes; rivals: ", 0) == 0 && strLine.find(strFindUser) != std::string::npos)
      strHostRivals = strLine.substr(strLine.find("rivals: "));
  for (const std::string& strLine : ConfabLines(finder.strOutput)) {
    EXPECT_EQ(strLine.find("master yes"), std::string::npos) << strLine;
    if (strLine.rfind("kResult_Running; master no; rivals: ", 0) == 0 && strLine.find(strHostUser) != std::string::npos)
      strFindRivals = strLine.substr(strLine.find("rivals: "));
  }
  EXPECT_FALSE(strHostRivals.empty()) << hoster.strOutput;
  EXPECT_FALSE(strFindRivals.empty()) << finder.strOutput;
  for (const std::string* pRivals : {&strHostRivals, &strFindRivals}) {
    EXPECT_NE(pRivals->find(strHostUser + " \""), std::string::npos) << *pRivals;
    EXPECT_NE(pRivals->find(strFindUser + " \""), std::string::npos) << *pRivals;
    EXPECT_EQ(pRivals->find("\"\""), std::string::npos) << "a rival without a name: " << *pRivals;
  }
  const std::string strBoth = "members: " + strHostUser + " " + strFindUser;
  EXPECT_NE(finder.strOutput.find("lobby " + strLobby + " " + strBoth), std::string::npos) << finder.strOutput;
  EXPECT_NE(hoster.strOutput.find("lobby " + strLobby + " " + strBoth), std::string::npos) << hoster.strOutput;
  // Each readied its own player over the match's confab (the host confirms
  // both as the master) and saw every player ready long enough for the
  // match to start.
  EXPECT_NE(hoster.strOutput.find("OnlineDevRun: " + strHostUser + " is ready"), std::string::npos) << hoster.strOutput;
  EXPECT_NE(finder.strOutput.find("OnlineDevRun: " + strFindUser + " is ready"), std::string::npos) << finder.strOutput;
  EXPECT_EQ(finder.strOutput.find("OnlineDevRun: " + strHostUser + " is ready"), std::string::npos) << finder.strOutput;
  // Both saw the same confirmed readying: one revision of the handshake.
  const std::string strReadyAt = "OnlineDevRun: every player of lobby " + strLobby + " is ready (revision ";
  const std::string strHostRevision = LineAfter(hoster.strOutput, strReadyAt);
  EXPECT_NE(strHostRevision, "") << hoster.strOutput;
  EXPECT_EQ(strHostRevision, LineAfter(finder.strOutput, strReadyAt)) << finder.strOutput;

  // Both held the same two lobby slots, the host's player first; once the
  // finder left, the host's lobby kept the host's slot alone.
  const std::string strTwoSlots = "OnlineDevRun: lobby slots: " + strHostUser + " " + strFindUser + "\n";
  const size_t uHostTwo = hoster.strOutput.find(strTwoSlots);
  EXPECT_NE(uHostTwo, std::string::npos) << OnlineLines(hoster.strOutput);
  EXPECT_NE(finder.strOutput.find(strTwoSlots), std::string::npos) << OnlineLines(finder.strOutput);
  // With the finder in, the host's advert offers no public slot.
  EXPECT_NE(hoster.strOutput.find("OnlineDevRun: the lobby's advert: PubSlots 0, PriSlots 0\n", uHostTwo),
            std::string::npos)
      << OnlineLines(hoster.strOutput);
  const size_t uHostOne = hoster.strOutput.find("OnlineDevRun: lobby slots: " + strHostUser + "\n", uHostTwo);
  EXPECT_NE(uHostOne, std::string::npos) << OnlineLines(hoster.strOutput);
  // The finder's going raised both of the lobby's change signals, once:
  // read and cleared, they do not rise again while the host's confab runs
  // (its end at the host's exit empties the lobby, a change of its own).
  const size_t uLeft = std::min(uHostOne, hoster.strOutput.size());
  const size_t uHostEnd = hoster.strOutput.find("OnlineDevRun: confab kResult_Success", uLeft);
  const std::string strAfterLeave =
      hoster.strOutput.substr(uLeft, uHostEnd == std::string::npos ? std::string::npos : uHostEnd - uLeft);
  EXPECT_EQ(LineAfter(strAfterLeave, "OnlineDevRun: the lobby's change signals: "),
            "lobby raised, match data raised")
      << OnlineLines(hoster.strOutput);
  EXPECT_EQ(shelltest::CountIn(strAfterLeave, "OnlineDevRun: the lobby's change signals: "), 1u)
      << OnlineLines(hoster.strOutput);
  // The host told the lobby the finder's alliance once, and its own never.
  const std::string strSync = "NetSetup: \"AllianceSyncMessage\" sent for player ";
  const size_t uSync = hoster.strOutput.find(strSync + strFindUser);
  EXPECT_NE(uSync, std::string::npos) << hoster.strOutput;
  EXPECT_EQ(hoster.strOutput.find(strSync, uSync + 1), std::string::npos) << hoster.strOutput;
  EXPECT_EQ(finder.strOutput.find(strSync), std::string::npos) << finder.strOutput;
  // The finder's line (its "/ONLINESAY:") stood in its own chat as its
  // own, in its lobby colour, and reached the host's chat so, under the
  // finder's player.
  const std::string strOwn = LineAfter(finder.strOutput, "NetChat: the chat box shows a line of player ");
  const std::string strPlayer = std::to_string(std::stoull(strFindUser, nullptr, 16));
  ASSERT_EQ(strOwn.rfind(strPlayer + " in #", 0), 0u) << finder.strOutput;
  const std::string strColour = strOwn.substr(strPlayer.size() + 5, 6);
  EXPECT_NE(strColour, "FFFFFF") << "the finder's line should be in its lobby colour";
  EXPECT_EQ(strOwn.substr(strPlayer.size() + 11), ": \"You: " + std::string(kFinderSays) + "\"") << strOwn;
  EXPECT_NE(hoster.strOutput.find("NetChat: the chat box shows a line of player " + strPlayer + " in #" + strColour +
                                  ": \"root: " + kFinderSays + "\""),
            std::string::npos)
      << hoster.strOutput;

  // The service listed both members, then saw each of them go.
  const std::string& strLog = pair.strServiceLog;
  EXPECT_NE(strLog.find("lobby " + strLobby + " " + strFindUser + " joined; owner " + strHostUser + "; members " +
                        strHostUser),
            std::string::npos)
      << strLog;
  // The finder's confab closes at its exit and leaves the lobby, or its
  // connection goes first.
  EXPECT_TRUE(strLog.find("lobby " + strLobby + " " + strFindUser + " disconnected") != std::string::npos ||
              strLog.find("lobby " + strLobby + " " + strFindUser + " left") != std::string::npos)
      << strLog;
  // The lobby closes with its last member: the host's confab leaves it at
  // its exit, or its connection goes first.
  EXPECT_TRUE(strLog.find("lobby " + strLobby + " closed") != std::string::npos ||
              strLog.find("lobby " + strLobby + " " + strHostUser + " left; closed") != std::string::npos)
      << strLog;
  EXPECT_TRUE(pair.bServiceStopped);
}

// The online match played whole by both programs: each one's computer
// player drives its own team, the other device follows it through the
// network game, and both end with the match, naming the same winner, their
// per-tick sums (/TICKSUMS:) alike line for line.
// One online match played whole: the service (with its own arguments) and
// the two programs, the finder with extra options; both logs and both
// tick-sum files, one line a tick ("round tick sum sum").
struct OnlineMatch {
  RunResult host;
  RunResult finder;
  std::string strServiceLog;
  std::vector<std::string> hostSums;
  std::vector<std::string> findSums;
  bool bCreated = false;
  bool bServiceStopped = false;
};

// Prepares a device's data copy (both devices get the same); false when it
// could not.
using DataChange = std::function<bool(const std::filesystem::path& data)>;

OnlineMatch PlayOnlineMatch(const std::string& strName, const std::vector<std::string>& serviceArgs,
                            const std::vector<std::string>& finderArgs, double dCeilingSeconds,
                            const DataChange& change = nullptr) {
  OnlineMatch match;
  test_support::StoreServiceProcess service(test_support::StoreServiceProcess::DefaultProgram(), serviceArgs);
  if (!service.IsReady()) {
    match.strServiceLog = service.GetLog();
    return match;
  }
  const std::vector<std::string> env = {"ZARNS_STORE_SOCKET=" + service.GetSocket()};
  // A changed copy is a copy of its own bytes: a hard link would change
  // the shared data.
  const ScratchData::Copy eCopy = change ? ScratchData::Copy::kBytes : ScratchData::Copy::kHardLinks;
  ScratchData hostData(strName + "_host", eCopy);
  ScratchData findData(strName + "_find", eCopy);
  if (change && (!change(hostData.Data()) || !change(findData.Data()))) {
    match.strServiceLog = "the data copies could not be changed";
    return match;
  }
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  const std::string strHostTicks = (hostData.Data() / "ticksums.txt").string();
  const std::string strFindTicks = (findData.Data() / "ticksums.txt").string();
  const ScratchData::Started host = hostData.Start(
      {"/ONLINEHOST:2", "/TICKSUMS:" + strHostTicks, "/QUITAFTER:" + Seconds(dCeilingSeconds * dFactor)}, env);
  match.bCreated = service.WaitForLog(" created; owner", static_cast<int>(40000 * dFactor));
  std::vector<std::string> findArgs = {"/ONLINEFIND", "/TICKSUMS:" + strFindTicks,
                                       "/QUITAFTER:" + Seconds(dCeilingSeconds * dFactor)};
  findArgs.insert(findArgs.end(), finderArgs.begin(), finderArgs.end());
  const ScratchData::Started find = findData.Start(findArgs, env);
  match.finder = findData.Wait(find, (dCeilingSeconds + 100.0) * dFactor);
  match.host = hostData.Wait(host, 120.0 * dFactor);
  match.hostSums = LinesOf(hostData.Read("ticksums.txt"));
  match.findSums = LinesOf(findData.Read("ticksums.txt"));
  match.bServiceStopped = service.Stop();
  match.strServiceLog = service.GetLog();
  return match;
}

// Both exit 0 at the match's end, naming one winner.
void ExpectOneWinner(const OnlineMatch& match) {
  ASSERT_TRUE(match.bCreated) << match.strServiceLog << match.host.strOutput;
  for (const RunResult* pRun : {&match.host, &match.finder}) {
    SCOPED_TRACE(pRun == &match.host ? "host" : "finder");
    EXPECT_EQ(pRun->iExitCode, 0) << pRun->HowFar() << "\n" << pRun->strOutput;
    EXPECT_NE(pRun->strOutput.find("BaseMatchLogic: match over after 1 round(s)"), std::string::npos)
        << pRun->HowFar() << "\n" << pRun->strOutput;
  }
  const std::string strHostEnd = LineAfter(match.host.strOutput, "BaseRoundLogic: round over (");
  EXPECT_NE(strHostEnd, "") << match.host.strOutput;
  EXPECT_EQ(strHostEnd.find("winning alliance -1"), std::string::npos) << "no winner: " << strHostEnd;
  EXPECT_EQ(strHostEnd, LineAfter(match.finder.strOutput, "BaseRoundLogic: round over ("));
}

// The first tick-sum line, from the given one on, where the two devices
// differ (the lines' count when none does).
size_t FirstPartingLine(const OnlineMatch& match, size_t uFrom = 0) {
  const size_t uCount = std::min(match.hostSums.size(), match.findSums.size());
  for (size_t i = uFrom; i < uCount; ++i)
    if (match.hostSums[i] != match.findSums[i]) return i;
  return uCount;
}

void ExpectTheSameSumsEveryTick(const OnlineMatch& match) {
  EXPECT_FALSE(match.hostSums.empty());
  EXPECT_EQ(match.hostSums.size(), match.findSums.size());
  const size_t uParting = FirstPartingLine(match);
  if (uParting < std::min(match.hostSums.size(), match.findSums.size()))
    ADD_FAILURE() << "the tick sums part at line " << uParting + 1 << ":\n"
                  << match.hostSums[uParting] << "\n" << match.findSums[uParting];
}

// A tick-sum line's tick ("round tick sum chain").
unsigned long TickOf(const std::string& strLine) {
  const size_t uSpace = strLine.find(' ');
  return uSpace == std::string::npos ? 0 : std::strtoul(strLine.c_str() + uSpace + 1, nullptr, 10);
}

// The repair's lines and the turns' ends, in order.
std::string RepairLines(const std::string& strLog) {
  std::string strLines;
  std::istringstream lines(strLog);
  for (std::string strLine; std::getline(lines, strLine);)
    if (strLine.find("NetSync: ") != std::string::npos || strLine.find("TurnLogic: turn ") != std::string::npos ||
        strLine.find("forced desync") != std::string::npos)
      strLines += strLine + "\n";
  return strLines;
}

// The "Bandwidth(u/d)" line at the network game's end: the bytes a tick the
// device sent and received; -1 when it is missing.
std::pair<int, int> Bandwidth(const std::string& strLog) {
  const std::string strLine = LineAfter(strLog, "Bandwidth(u/d) ");
  int iUp = -1, iDown = -1;
  if (std::sscanf(strLine.c_str(), "%d / %d bytes", &iUp, &iDown) != 2) return {-1, -1};
  return {iUp, iDown};
}

// The bytes the device sent and received over the session, from the
// traffic line beside it; -1 when it is missing.
std::pair<long long, long long> SessionTraffic(const std::string& strLog) {
  const std::string strLine = LineAfter(strLog, "NetGame: the session's traffic over ");
  const size_t uColon = strLine.find("): ");
  long long llSent = -1, llReceived = -1;
  if (uColon == std::string::npos ||
      std::sscanf(strLine.c_str() + uColon + 3, "%lld bytes sent, %lld received", &llSent, &llReceived) != 2)
    return {-1, -1};
  return {llSent, llReceived};
}

// The unchanged first match played online, once for the tests that read it
// (whichever runs first plays it).
const OnlineMatch& WholeOnlineMatch() {
  static const OnlineMatch match = PlayOnlineMatch("online_whole", {}, {}, 900.0);
  return match;
}

TEST(ZarnsOnlineDevRunTest, BothProgramsPlayTheOnlineMatchToOneWinnerTickForTick) {
  const OnlineMatch& match = WholeOnlineMatch();
  ExpectOneWinner(match);
  for (const RunResult* pRun : {&match.host, &match.finder}) {
    SCOPED_TRACE(pRun == &match.host ? "host" : "finder");
    // No turn ends with states to repair: the devices never parted.
    EXPECT_EQ(pRun->strOutput.find("NetSync: the states differ"), std::string::npos) << pRun->strOutput;
    // The session's traffic is figured at the end: each device both sent
    // and received. The bytes a tick are whole numbers: a device that takes
    // in less than a byte a tick (a long match, few messages) shows 0 there,
    // so the session's totals are what show it.
    const std::pair<int, int> bandwidth = Bandwidth(pRun->strOutput);
    EXPECT_GE(bandwidth.first, 0) << pRun->strOutput;
    EXPECT_GE(bandwidth.second, 0) << pRun->strOutput;
    const std::pair<long long, long long> traffic = SessionTraffic(pRun->strOutput);
    EXPECT_GT(traffic.first, 0) << pRun->strOutput;
    EXPECT_GT(traffic.second, 0) << pRun->strOutput;
    std::printf("%s: Bandwidth(u/d) %d / %d bytes a tick\n", pRun == &match.host ? "host" : "finder",
                bandwidth.first, bandwidth.second);
  }
  ExpectTheSameSumsEveryTick(match);
}

// The host's program dies in the match's third turn (SIGKILL: it leaves
// nothing behind, its datagrams simply stop): the finder's match object
// loses the host's player, the host's team is out at its next turn, and the
// finder plays on to the match's end as that match's winner, as after any
// match, instead of waiting for a player who will never come back.
TEST(ZarnsOnlineDevRunTest, WhenTheHostDiesMidMatchTheFindersTeamWinsTheMatch) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  const std::vector<std::string> env = {"ZARNS_STORE_SOCKET=" + service.GetSocket()};
  ScratchData hostData("online_host_dies", ScratchData::Copy::kHardLinks);
  ScratchData findData("online_find_wins", ScratchData::Copy::kHardLinks);
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  const ScratchData::Started host =
      hostData.Start({"/ONLINEHOST:2", "/QUITAFTER:" + Seconds(600 * dFactor)}, env);
  const bool bCreated = service.WaitForLog(" created; owner", static_cast<int>(40000 * dFactor));
  const ScratchData::Started find =
      findData.Start({"/ONLINEFIND", "/QUITAFTER:" + Seconds(600 * dFactor)}, env);
  constexpr const char* kThirdTurn = "TurnLogic: turn 3, ";
  size_t uKilledAt = std::string::npos;
  const RunResult finder = findData.Wait(find, 700.0 * dFactor, [&](pid_t, const std::string& strOutput) {
    if (uKilledAt != std::string::npos || strOutput.find(kThirdTurn) == std::string::npos) return;
    ::kill(host.pid, SIGKILL);
    uKilledAt = strOutput.size();
  });
  const RunResult hoster = hostData.Wait(host, 60.0 * dFactor);
  ASSERT_TRUE(bCreated) << service.GetLog() << hoster.strOutput;
  ASSERT_NE(uKilledAt, std::string::npos) << finder.HowFar() << "\n"
                                          << OnlineLines(finder.strOutput) << finder.strOutput;
  EXPECT_EQ(hoster.iExitCode, 128 + SIGKILL) << hoster.HowFar();
  EXPECT_EQ(finder.iExitCode, 0) << finder.HowFar() << "\n" << finder.strOutput;
  const std::string strAfter = finder.strOutput.substr(uKilledAt);
  EXPECT_NE(strAfter.find("BaseRoundEnder: team 0 is out: its player has left the match"), std::string::npos)
      << finder.strOutput;
  EXPECT_EQ(strAfter.find("its turn cannot begin"), std::string::npos) << finder.strOutput;
  EXPECT_NE(strAfter.find("BaseMatchLogic: match over after 1 round(s)"), std::string::npos)
      << finder.strOutput;
  // The finder's player plays the second team, in the second alliance.
  EXPECT_NE(LineAfter(strAfter, "BaseRoundLogic: round over (").find("winning alliance 1)"),
            std::string::npos)
      << finder.strOutput;
  EXPECT_TRUE(service.Stop());
}

// Once every player is ready, each program seats the lobby's players on the
// match's teams (the host's on the first, the finder's on the second) and
// enters the match: the host reads the level and ships its set-up, the
// finder enters on that set-up. Read from the whole online match above.
TEST(ZarnsOnlineDevRunTest, AfterTheReadyUpBothProgramsEnterOneMatchWithBothPlayers) {
  const OnlineMatch& match = WholeOnlineMatch();
  const RunResult& hoster = match.host;
  const RunResult& finder = match.finder;
  const bool bCreated = match.bCreated;
  constexpr const char* kRound = "BaseMatchLogic: round 1 starts";
  ASSERT_TRUE(bCreated) << match.strServiceLog << hoster.strOutput;
  const std::string strHostUser = LineAfter(hoster.strOutput, "OnlineDevRun: logged on as ").substr(0, 18);
  const std::string strFindUser = LineAfter(finder.strOutput, "OnlineDevRun: logged on as ").substr(0, 18);
  ASSERT_EQ(strHostUser.size(), 18u) << hoster.strOutput;
  ASSERT_EQ(strFindUser.size(), 18u) << finder.strOutput;
  struct Side {
    const RunResult* pRun;
    const char* pszTeam0;  // whose device plays each team, as this one logs it
    const char* pszTeam1;
    const char* pszEntry;
  };
  for (const Side& side : {Side{&hoster, "this device's", "another device's",
                                "; its set-up goes to the other players once it is asked for"},
                           Side{&finder, "another device's", "this device's", " on the master's set-up"}}) {
    const std::string& strOut = side.pRun->strOutput;
    SCOPED_TRACE(side.pRun == &hoster ? "host" : "finder");
    const size_t uReady = strOut.find(" is ready (revision ");
    const size_t uSeat0 = strOut.find("NetSetup: team 0 is played by " + strHostUser + " (peep ");
    const size_t uSeat1 = strOut.find("NetSetup: team 1 is played by " + strFindUser + " (peep ");
    const size_t uEntry = strOut.find(std::string("OnlineDevRun: entering the match of lobby ")) ;
    const size_t uRound = strOut.find(kRound);
    ASSERT_NE(uReady, std::string::npos) << strOut;
    ASSERT_NE(uSeat0, std::string::npos) << strOut;
    ASSERT_NE(uSeat1, std::string::npos) << strOut;
    ASSERT_NE(uEntry, std::string::npos) << strOut;
    ASSERT_NE(uRound, std::string::npos) << side.pRun->HowFar() << "\n" << strOut;
    // Ready, seated, entered, playing: in that order, and no round before.
    EXPECT_LT(uReady, uSeat0);
    EXPECT_LT(uSeat1, uEntry);
    EXPECT_LT(uEntry, uRound);
    EXPECT_NE(LineAfter(strOut, "NetSetup: team 0 is played by ").find(side.pszTeam0), std::string::npos) << strOut;
    EXPECT_NE(LineAfter(strOut, "NetSetup: team 1 is played by ").find(side.pszTeam1), std::string::npos) << strOut;
    EXPECT_NE(LineAfter(strOut, "OnlineDevRun: entering the match of lobby ").find(side.pszEntry), std::string::npos)
        << strOut;
    // The round's teams are played by the peeps the run seated.
    for (const char* pszTeam : {"0", "1"}) {
      const std::string strSeat = LineAfter(strOut, std::string("NetSetup: team ") + pszTeam + " is played by ");
      const std::string strPeep = strSeat.substr(strSeat.find("(peep ") + 6);
      const std::string strPeepNo = strPeep.substr(0, strPeep.find(','));
      EXPECT_NE(strOut.find(std::string("BaseMatchLogic: team ") + pszTeam + " is played by peep " + strPeepNo + " ",
                            uEntry),
                std::string::npos)
          << "peep " << strPeepNo << "\n" << strOut;
    }
  }
  // The host sent its set-up once its match was asked for, before its
  // round; the finder played that set-up: it came, and it read.
  const size_t uSent = hoster.strOutput.find("OnlineDevRun: the match's set-up (2 teams) is sent to the other players");
  EXPECT_NE(uSent, std::string::npos) << hoster.strOutput;
  EXPECT_LT(uSent, hoster.strOutput.find(kRound)) << hoster.strOutput;
  EXPECT_NE(finder.strOutput.find("OnlineDevRun: the master's match set-up has come (2 teams)"), std::string::npos)
      << finder.strOutput;
  EXPECT_EQ(finder.strOutput.find("\"MatchSpec\" from device"), std::string::npos) << finder.strOutput;
  EXPECT_EQ(hoster.strOutput.find("the master's match set-up has come"), std::string::npos) << hoster.strOutput;
  EXPECT_TRUE(match.bServiceStopped);
}

// The faults' matches are the first match made shorter: every creature
// starts with half its health, so that half the blasts end it. Their checks
// need a whole match to its winner (over the third turn), not the first
// match's length. The level carries its match: baked again with the
// changed one.
constexpr uint32_t kFaultsMatchHealth = 50;
bool ShortenTheFaultsMatch(const std::filesystem::path& data) {
  return shelltest::EditFirstMatchAndRebake(
      data, [](std::string& s) { return shelltest::SetTheCreaturesHealth(s, kFaultsMatchHealth) == 8; });
}

// The faults of a real network and a laser strike's cut share one match,
// played whole by both programs (each test below reads its own checks from
// it, whichever runs first plays it): the service's relay between the two
// devices loses, reorders and doubles a tenth of their datagrams each (a
// fixed seed), and the second team holds only laser strikes, which its
// computer player tries first.
const OnlineMatch& RelayedLaserMatch() {
  static const OnlineMatch match = PlayOnlineMatch(
      "online_relay_laser", {"--relay", "loss=0.1,reorder=0.1,dup=0.1,seed=7"}, {}, 900.0,
      [](const std::filesystem::path& data) {
        return shelltest::ArmTheSecondTeamWithOnly(data / "Scripts" / "MatchSpecs" / "FirstMatch.txt",
                                                   "VEVEvivud") &&
               shelltest::MakeTheComputerTryFirst(data, "VEVEvivud") && ShortenTheFaultsMatch(data);
      });
  return match;
}

// Through the lossy relay the match is only slower, the same tick for tick.
TEST(ZarnsOnlineMatchFaultsTest, ThroughALossyRelayTheMatchPlaysTheSameTickForTick) {
  const OnlineMatch& match = RelayedLaserMatch();
  ExpectOneWinner(match);
  ExpectTheSameSumsEveryTick(match);
  // The relay did lose, reorder and double datagrams of this match.
  const std::string strCounts = LineAfter(match.strServiceLog, "the relay so far: ");
  unsigned long long uPassed = 0, uLost = 0, uDuplicated = 0, uReordered = 0;
  ASSERT_EQ(std::sscanf(strCounts.c_str(), "%llu passed, %llu lost, %llu duplicated, %llu reordered", &uPassed, &uLost,
                        &uDuplicated, &uReordered),
            4)
      << match.strServiceLog;
  EXPECT_GT(uLost, 0u) << strCounts;
  EXPECT_GT(uDuplicated, 0u) << strCounts;
  EXPECT_GT(uReordered, 0u) << strCounts;
  EXPECT_GT(uPassed, uLost) << strCounts;
}

// A laser strike's cut (and the level triggers' view of its beam) reach
// both devices' worlds in the same tick: both play the match to one winner
// with the same sums every tick, and each device applies the cuts of both
// teams' strikes.
TEST(ZarnsOnlineMatchFaultsTest, ALaserStrikesCutReachesBothDevicesInTheSameTick) {
  const OnlineMatch& match = RelayedLaserMatch();
  ExpectOneWinner(match);
  unsigned uHostCuts = 0, uFindCuts = 0;
  for (const RunResult* pRun : {&match.host, &match.finder}) {
    SCOPED_TRACE(pRun == &match.host ? "host" : "finder");
    const std::string& strLog = pRun->strOutput;
    const size_t uAt = strLog.find(" laser-strike cut(s) and ");
    ASSERT_NE(uAt, std::string::npos) << strLog;
    const size_t uStart = strLog.rfind(' ', uAt - 1) + 1;
    (pRun == &match.host ? uHostCuts : uFindCuts) =
        static_cast<unsigned>(std::strtoul(strLog.c_str() + uStart, nullptr, 10));
    EXPECT_EQ(strLog.find("NetSync: the states differ"), std::string::npos) << RepairLines(strLog);
  }
  // The strikes cut the land, the same cuts on both devices.
  EXPECT_GT(uHostCuts, 0u);
  EXPECT_EQ(uHostCuts, uFindCuts);
  ExpectTheSameSumsEveryTick(match);
}

// The developer's forced desync: after the third turn the finder changes
// one byte of its state; the repair at that turn's end finds the one block,
// the master's state comes back, the second comparison agrees, and from
// the restore on both devices run the same ticks to the same winner.
TEST(ZarnsOnlineMatchFaultsTest, AForcedDesyncIsRepairedAndBothDevicesAgreeFromTheRestoreOn) {
  const OnlineMatch match =
      PlayOnlineMatch("online_desync", {}, {"/NETFORCEDESYNC:3"}, 900.0, &ShortenTheFaultsMatch);
  ExpectOneWinner(match);
  const std::string& strFinder = match.finder.strOutput;
  EXPECT_NE(strFinder.find("NetGame: turn 3 is over: the developer's forced desync changes one byte of this device's "
                           "state"),
            std::string::npos)
      << strFinder;
  EXPECT_EQ(match.host.strOutput.find("forced desync"), std::string::npos);
  for (const RunResult* pRun : {&match.host, &match.finder}) {
    SCOPED_TRACE(pRun == &match.host ? "host" : "finder");
    const std::string& strLog = pRun->strOutput;
    EXPECT_EQ(LineAfter(strLog, "NetSync: the states differ in "), "1 blocks: 1_Blocks") << strLog;
    const size_t uAgreed = strLog.find("NetSync: the states agree again after the repair");
    EXPECT_NE(uAgreed, std::string::npos) << strLog;
    // Repaired once: no other turn's comparison parts them.
    EXPECT_EQ(strLog.find("NetSync: the states differ", strLog.find("NetSync: the states differ") + 1),
              std::string::npos);
    EXPECT_EQ(strLog.find("the states still differ after a repair"), std::string::npos);
  }
  // The restore takes both matches back to the state compared, at the
  // turn's end: each tick-sum file goes back to that tick once, and from
  // there to the end both hold the same ticks with the same state hashes
  // (each file's chain goes on over the ticks it ran before the restore, so
  // the chains stay apart). Before the forced change they agree whole.
  EXPECT_NE(strFinder.find("NetSync: the repaired state is restored"), std::string::npos) << strFinder;
  const auto Rewinds = [](const std::vector<std::string>& sums) {
    std::vector<size_t> rewinds;
    for (size_t i = 1; i < sums.size(); ++i)
      if (TickOf(sums[i]) <= TickOf(sums[i - 1])) rewinds.push_back(i);
    return rewinds;
  };
  const std::vector<size_t> hostRewinds = Rewinds(match.hostSums), findRewinds = Rewinds(match.findSums);
  ASSERT_EQ(hostRewinds.size(), 1u) << RepairLines(match.host.strOutput);
  ASSERT_EQ(findRewinds.size(), 1u) << RepairLines(strFinder);
  const auto TickAndHash = [](const std::vector<std::string>& sums, size_t uFrom) {
    std::vector<std::string> lines;
    for (size_t i = uFrom; i < sums.size(); ++i) lines.push_back(sums[i].substr(0, sums[i].rfind(' ')));
    return lines;
  };
  const std::vector<std::string> hostAfter = TickAndHash(match.hostSums, hostRewinds[0]);
  const std::vector<std::string> findAfter = TickAndHash(match.findSums, findRewinds[0]);
  EXPECT_EQ(hostAfter.size(), findAfter.size());
  for (size_t i = 0; i < std::min(hostAfter.size(), findAfter.size()); ++i)
    if (hostAfter[i] != findAfter[i]) {
      ADD_FAILURE() << "after the restore the tick sums part at its line " << i + 1 << ":\n"
                    << hostAfter[i] << "\n" << findAfter[i] << "\nhost:\n" << RepairLines(match.host.strOutput)
                    << "finder:\n" << RepairLines(strFinder);
      break;
    }
  const unsigned long uRestoredTick = TickOf(match.hostSums[hostRewinds[0]]);
  for (size_t i = 0; i < std::min(hostRewinds[0], findRewinds[0]) && TickOf(match.hostSums[i]) < uRestoredTick; ++i)
    ASSERT_EQ(match.hostSums[i], match.findSums[i]) << "before the forced change, line " << i + 1;
}

// The host is stopped (SIGTERM: a clean shutdown) while both confabs run:
// the finder's roaming confab goes on with the finder as its master and the
// host's rival leaves it; a datagram a third process sends it, claiming the
// host's id, is logged and dropped; then the finder is stopped the same way.
TEST(ZarnsOnlineDevRunTest, WhenTheHostStopsTheFindersConfabGoesOnWithTheFinderAsMaster) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  const std::vector<std::string> env = {"ZARNS_STORE_SOCKET=" + service.GetSocket()};
  ScratchData hostData("online_host_stops", ScratchData::Copy::kHardLinks);
  ScratchData findData("online_find_stays", ScratchData::Copy::kHardLinks);
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  const ScratchData::Started host = hostData.Start({"/ONLINEHOST:2", "/QUITAFTER:" + Seconds(120 * dFactor)}, env);
  const bool bCreated = service.WaitForLog(" created; owner", static_cast<int>(40000 * dFactor));
  const ScratchData::Started find = findData.Start({"/ONLINEFIND", "/QUITAFTER:" + Seconds(120 * dFactor)}, env);
  constexpr const char* kRunningWithTwo = "OnlineDevRun: confab kResult_Running; master no; rivals: ";
  constexpr const char* kTaken = "ConfabImpl: \"ConfabMasterSyn\": this device is the master";
  bool bHostStopped = false;
  bool bTaken = false;
  bool bAlone = false;
  bool bForged = false;
  bool bDropped = false;
  size_t uForgedAt = 0;
  uint16_t uForgedPort = 0;
  uint64_t uForgedUser = 0;
  std::chrono::steady_clock::time_point lastForged;
  uint32_t uResent = 0;
  constexpr uint32_t kForgedResends = 20;
  std::string strHostUser;
  constexpr const char* kMasterWith = "OnlineDevRun: confab kResult_Running; master yes; rivals: ";
  size_t uStoppedAt = 0;
  const RunResult finder = findData.Wait(find, 180.0 * dFactor, [&](pid_t pid, const std::string& strOutput) {
    if (!bHostStopped) {
      // Both rivals are there: the line names two codes.
      if (CodesIn(LineAfter(strOutput, kRunningWithTwo)) < 2) return;
      // The host's rival is the one that is not the finder's.
      const std::string strFind = LineAfter(strOutput, "OnlineDevRun: logged on as ").substr(0, 18);
      const std::string strRivals = LineAfter(strOutput, kRunningWithTwo);
      for (size_t uAt = strRivals.find("0x"); uAt != std::string::npos; uAt = strRivals.find("0x", uAt + 1))
        if (strRivals.substr(uAt, 18) != strFind) strHostUser = strRivals.substr(uAt, 18);
      ::kill(host.pid, SIGTERM);
      bHostStopped = true;
      uStoppedAt = strOutput.size();
    } else if (!bTaken && strOutput.find(kTaken, uStoppedAt) != std::string::npos) {
      bTaken = true;
    } else if (bTaken && !bAlone) {
      // The host's rival is gone too: the finder plays alone; it is stopped.
      for (size_t uAt = strOutput.find(kMasterWith, uStoppedAt); uAt != std::string::npos && !bAlone;
           uAt = strOutput.find(kMasterWith, uAt + 1)) {
        bAlone = CodesIn(LineAfter(strOutput.substr(uAt), kMasterWith)) == 1;
      }
      // A third process sends the finder a datagram claiming the host's id.
      if (bAlone) {
        const std::string strLog = service.GetLog();
        const std::string strKey = "(" + strHostUser + ") takes peer packets on 127.0.0.1:";
        const std::string strFindKey = "(" + LineAfter(strOutput, "OnlineDevRun: logged on as ").substr(0, 18) +
                                       ") takes peer packets on 127.0.0.1:";
        const size_t uAt = strLog.find(strFindKey);
        if (!strHostUser.empty() && uAt != std::string::npos) {
          uForgedPort = static_cast<uint16_t>(std::atoi(strLog.c_str() + uAt + strFindKey.size()));
          uForgedUser = std::stoull(strHostUser, nullptr, 16);
          bForged = test_support::SendForgedPeerDatagram(uForgedPort, uForgedUser);
        }
        uForgedAt = strOutput.size();
        lastForged = std::chrono::steady_clock::now();
        if (!bForged) ::kill(pid, SIGTERM);
      }
    } else if (bForged && !bDropped) {
      bDropped = strOutput.find("store: dropped a peer datagram from 127.0.0.1:", uForgedAt) != std::string::npos;
      if (bDropped) {
        ::kill(pid, SIGTERM);
      } else if (std::chrono::steady_clock::now() - lastForged > std::chrono::milliseconds(1100) &&
                 uResent < kForgedResends) {
        // The drops' log has a line a second at most: one dropped just
        // before (a late datagram of the host's) can leave the forgery's
        // drop without a line of its own. The same forgery again, once the
        // second is over, gets one.
        ++uResent;
        test_support::SendForgedPeerDatagram(uForgedPort, uForgedUser);
        lastForged = std::chrono::steady_clock::now();
      }
    }
  });
  const RunResult hoster = hostData.Wait(host, 60.0 * dFactor);
  ASSERT_TRUE(bCreated) << service.GetLog() << hoster.strOutput;
  // Each ended through the game's own shutdown, as a stop signal ends it.
  for (const RunResult* pRun : {&hoster, &finder}) {
    EXPECT_EQ(pRun->iExitCode, 128 + SIGTERM) << pRun->HowFar() << "\n"
                                              << OnlineLines(pRun->strOutput) << pRun->strOutput;
    EXPECT_NE(pRun->strOutput.find("QtShell_Main: Clean shutdown"), std::string::npos) << pRun->strOutput;
  }
  ASSERT_TRUE(bHostStopped) << finder.strOutput;
  EXPECT_TRUE(bTaken) << OnlineLines(finder.strOutput) << finder.strOutput;
  EXPECT_TRUE(bAlone) << OnlineLines(finder.strOutput) << finder.strOutput;
  // The forged datagram was logged and dropped, and the confab ran on.
  EXPECT_TRUE(bForged) << service.GetLog();
  EXPECT_TRUE(bDropped) << finder.strOutput;
  // The host left at its clean shutdown; the finder's confab ran on as the
  // master, the host's rival gone from it.
  EXPECT_NE(hoster.strOutput.find("confab stopped with result 'kResult_Success'"), std::string::npos)
      << hoster.strOutput;
  const std::string strFindUser = LineAfter(finder.strOutput, "OnlineDevRun: logged on as ").substr(0, 18);
  const size_t uTaken = finder.strOutput.find(kTaken);
  ASSERT_NE(uTaken, std::string::npos);
  EXPECT_EQ(finder.strOutput.find("kResult_MatchNotFound"), std::string::npos) << finder.strOutput;
  EXPECT_NE(finder.strOutput.find(kMasterWith + strFindUser + " \"", uTaken), std::string::npos) << finder.strOutput;
  // The store made the finder the lobby's owner, and its confab target was
  // told to prefer it as the master.
  const size_t uOwner = finder.strOutput.find("Lobby owner changed: ");
  ASSERT_NE(uOwner, std::string::npos) << finder.strOutput;
  EXPECT_NE(finder.strOutput.find("(local)", uOwner), std::string::npos) << finder.strOutput;
  EXPECT_NE(finder.strOutput.find("Setting new master to: " + std::to_string(std::stoull(strFindUser, nullptr, 16)),
                                  uOwner),
            std::string::npos)
      << finder.strOutput;
  EXPECT_TRUE(service.Stop());
}

// A host's lobby flow runs all the same and fails through the leave states
// with -2 (no finder runs), beside the match; the program runs on past the
// failure, its match goes on, and it ends by itself at its time limit (or
// at its match's end, whichever comes first) with exit code 0.
TEST(ZarnsOnlineDevRunTest, WithoutAServiceEachOptionSaysOnlinePlayIsUnavailableAndTheMatchPlays) {
  constexpr const char* kHostingFailed = "OnlineDevRun: hosting ended with error -2";
  constexpr const char* kSecondTurn = "TurnLogic: turn 2,";
  for (const char* pszOption : {"/ONLINEHOST:2", "/ONLINEFIND"}) {
    SCOPED_TRACE(pszOption);
    const bool bHost = std::string(pszOption) != "/ONLINEFIND";
    ScratchData data("online_none", ScratchData::Copy::kHardLinks);
    const std::string strSocket = (data.Root() / "nobody.sock").string();
    const double dFactor = std::max(1.0, shelltest::LoadFactor());
    // The host's flow fails without waiting for its announce deadline (a
    // wall-clock one): no finder runs. Its failure comes within half a
    // second of a quiet machine's start and the match's second turn within
    // two; the time limit leaves it more than twice that, stretched by the
    // load, and nothing else but the match's own end stops the run.
    const RunResult run =
        bHost ? data.Run({pszOption, "/QUITAFTER:" + Seconds(5 * dFactor)},
                         {"ZARNS_STORE_SOCKET=" + strSocket}, 60.0)
              : data.RunUntil({pszOption, "/QUITAFTER:120"}, {"ZARNS_STORE_SOCKET=" + strSocket}, 120.0,
                              [](const std::string& strOutput) {
                                return strOutput.find("TurnLogic: turn 1,") != std::string::npos;
                              });
    EXPECT_FALSE(run.bHung) << run.HowFar();
    EXPECT_NE(run.strOutput.find("online play is unavailable: no store service answers on " + strSocket +
                                 "; the AutoExec match plays as before"),
              std::string::npos)
        << run.strOutput;
    EXPECT_EQ(run.strOutput.find("the AutoExec match is held back"), std::string::npos) << run.strOutput;
    EXPECT_NE(run.strOutput.find("round 1 starts"), std::string::npos) << run.HowFar();
    if (!bHost) {
      EXPECT_EQ(run.strOutput.find("OnlineDevRun: the lobby flow is in state"), std::string::npos) << run.strOutput;
      continue;
    }
    // It ran on past the failure and the turn that followed it, and its
    // time limit ended it through its clean shutdown, with success. The
    // limit is stretched by the load average, which may make the run out
    // much slower than it is (one pinned to two processors counts the whole
    // machine's load): then the match may reach its own end first, which
    // ends the run as cleanly.
    EXPECT_EQ(run.iExitCode, 0) << run.HowFar() << "\n" << OnlineLines(run.strOutput);
    constexpr const char* kTimeLimit = "QtShell_App: The run's time limit is up: asking the game to exit";
    constexpr const char* kMatchOver = "BaseMatchLogic: match over";
    const bool bMatchEndedFirst = run.strOutput.find(kMatchOver) < run.strOutput.find(kTimeLimit);
    EXPECT_EQ(shelltest::FirstOutOfOrder(
                  run.strOutput, {kHostingFailed, kSecondTurn, bMatchEndedFirst ? kMatchOver : kTimeLimit,
                                  "QtShell_Main: Clean shutdown"}),
              "")
        << run.HowFar();
    EXPECT_EQ(run.strOutput.find("received: asking the game to exit"), std::string::npos) << run.HowFar();
    EXPECT_EQ(shelltest::FirstOutOfOrder(run.strOutput, {"OnlineDevRun: the lobby flow is in state 19 (error 0)",
                                                         "OnlineDevRun: the lobby flow is in state 26 (error -2)",
                                                         "OnlineDevRun: the lobby flow is in state 27 (error -2)",
                                                         "OnlineDevRun: the lobby flow is in state 28 (error -2)",
                                                         "OnlineDevRun: the lobby flow is in state 29 (error -2)",
                                                         "OnlineDevRun: the lobby flow is in state 0 (error -2)",
                                                         kHostingFailed}),
              "")
        << OnlineLines(run.strOutput);
  }
}

// The store service goes while the host waits in its lobby (in the online
// menus): the store target raises the connection-lost dialog once and the
// program runs on; the service comes back and the store's servers with it,
// and no second dialog is raised before the run's time limit.
TEST(ZarnsOnlineDevRunTest, LosingTheStoreServiceInTheLobbyRaisesOneDialogAndTheServersComeBack) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  const std::vector<std::string> env = {"ZARNS_STORE_SOCKET=" + service.GetSocket()};
  ScratchData data("online_lost", ScratchData::Copy::kHardLinks);
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  const ScratchData::Started host = data.Start({"/ONLINEHOST:2", "/QUITAFTER:" + Seconds(60 * dFactor)}, env);
  constexpr const char* kRaised = "SystemSteam: dialog \"GamerOnlineConnectionLost\" raised";
  constexpr const char* kBack = "SystemSteam: the store's servers are connected again";
  constexpr const char* kLoggedOn = " logged on as ";
  int iStage = 0;
  bool bRestarted = false;
  size_t uLogBeforeRestart = 0;
  // Once the program is back on the new service (connected again and
  // logged on there), it has shown all this test looks for: it is asked to
  // stop (SIGTERM, through its clean shutdown) rather than left to its time
  // limit, the ceiling of a run that never gets back.
  const RunResult run = data.Wait(host, 120.0, [&](pid_t pid, const std::string& strOutput) {
    if (iStage == 0 && strOutput.find(" created; data: ") != std::string::npos) {
      service.Stop();
      iStage = 1;
    } else if (iStage == 1 && strOutput.find(kRaised) != std::string::npos) {
      uLogBeforeRestart = service.GetLog().size();
      bRestarted = service.Restart();
      iStage = 2;
    } else if (iStage == 2 && strOutput.find(kBack) != std::string::npos &&
               service.GetLog().find(kLoggedOn, uLogBeforeRestart) != std::string::npos) {
      ::kill(pid, SIGTERM);
      iStage = 3;
    }
  });
  ASSERT_EQ(iStage, 3) << run.HowFar() << "\n" << run.strOutput << "\n" << service.GetLog();
  EXPECT_EQ(run.iExitCode, 128 + SIGTERM) << run.HowFar() << "\n" << run.strOutput;
  EXPECT_NE(run.strOutput.find("Clean shutdown"), std::string::npos) << run.strOutput;
  EXPECT_TRUE(bRestarted) << service.GetLog();
  const std::string& strOut = run.strOutput;
  const size_t uRaised = strOut.find(kRaised);
  EXPECT_EQ(strOut.find(kRaised, uRaised + 1), std::string::npos) << strOut;
  EXPECT_EQ(strOut.find("GamerOnlineConnectionLostInGame"), std::string::npos) << strOut;
  EXPECT_LT(strOut.find("SystemSteam: the store's servers are lost"), uRaised) << strOut;
  const size_t uBack = strOut.find(kBack);
  EXPECT_NE(uBack, std::string::npos) << strOut;
  EXPECT_GT(uBack, uRaised) << strOut;
  // The program logged on again to the new service (the service's log goes
  // on from where it was before the restart).
  EXPECT_NE(service.GetLog().find(kLoggedOn, uLogBeforeRestart), std::string::npos) << service.GetLog();
}

}  // namespace

namespace {

// The turn times a run's lobby logged, in order.
std::vector<std::string> LobbyTurnTimes(const std::string& strOutput, size_t uFrom = 0) {
  std::vector<std::string> times;
  const std::string strKey = "OnlineDevRun: the lobby's turn time is ";
  for (size_t uAt = strOutput.find(strKey, uFrom); uAt != std::string::npos; uAt = strOutput.find(strKey, uAt + 1)) {
    const std::string strLine = LineAfter(strOutput.substr(uAt), strKey);
    times.push_back(strLine.substr(0, strLine.find(' ')));
  }
  return times;
}

// A host's scheme ("/ONLINESCHEME:", a turn time of its own, not the
// default scheme's) goes into its lobby's options, and with them to the
// finder who joins: the finder's lobby turns from its own table's turn
// time to the host's. Read from the shared lobby pair, whose finder goes on
// past its lobby into its match.
TEST(ZarnsOnlineDevRunTest, AHostsSchemeReachesTheFinderWithTheLobbysOptions) {
  const LobbyPair& pair = TheLobbyPair();
  ASSERT_TRUE(pair.bServiceReady) << pair.strServiceLog;
  const RunResult& hoster = pair.host;
  const RunResult& finder = pair.finder;
  ASSERT_TRUE(pair.bCreated) << pair.strServiceLog << hoster.strOutput;
  // The finder was stopped only once its lobby's turn time had changed (its
  // own table's first, the host's then) and its match had begun.
  EXPECT_TRUE(pair.bFinderAsked) << finder.HowFar() << "\n" << OnlineLines(finder.strOutput);
  EXPECT_NE(
      hoster.strOutput.find("OnlineDevRun: the lobby plays the scheme \"" + std::string(kLobbyScheme) + "\""),
      std::string::npos)
      << OnlineLines(hoster.strOutput);
  const std::vector<std::string> hostTimes = LobbyTurnTimes(hoster.strOutput);
  const std::vector<std::string> findTimes = LobbyTurnTimes(finder.strOutput);
  ASSERT_FALSE(hostTimes.empty()) << OnlineLines(hoster.strOutput);
  ASSERT_GE(findTimes.size(), 2u) << OnlineLines(finder.strOutput);
  std::printf("the host's lobby turn time: %s; the finder's: %s, then %s\n", hostTimes.back().c_str(),
              findTimes.front().c_str(), findTimes.back().c_str());
  EXPECT_NE(findTimes.front(), hostTimes.back()) << "the finder's own table plays the default scheme";
  EXPECT_EQ(findTimes.back(), hostTimes.back()) << OnlineLines(finder.strOutput);
  // The change came with the join (the lobby flow's join states).
  const size_t uJoining = finder.strOutput.find("OnlineDevRun: the lobby flow is in state 23");
  ASSERT_NE(uJoining, std::string::npos) << OnlineLines(finder.strOutput);
  EXPECT_EQ(LobbyTurnTimes(finder.strOutput, uJoining).back(), hostTimes.back());
  for (const RunResult* pRun : {&hoster, &finder})
    EXPECT_NE(pRun->strOutput.find("QtShell_Main: Clean shutdown"), std::string::npos) << pRun->strOutput;
}

// The scheme the host's lobby plays is the match's: the host takes the
// lobby's rules into the level's match before its set-up goes, and the
// finder plays that set-up; each program's match says the lobby's turn time.
// Read from the shared lobby pair, each of whose programs is stopped once
// its match has said its turn time.
TEST(ZarnsOnlineDevRunTest, AHostsSchemesTurnTimeIsTheMatchsOnBothPrograms) {
  const LobbyPair& pair = TheLobbyPair();
  ASSERT_TRUE(pair.bServiceReady) << pair.strServiceLog;
  const RunResult& hoster = pair.host;
  const RunResult& finder = pair.finder;
  // The level's own match: the turn time it would play without the lobby.
  const std::string& strLevel = pair.strLevel;
  const size_t uField = strLevel.find("TurnTimeSecs");
  const size_t uValue = uField == std::string::npos ? std::string::npos : strLevel.find("Value = ", uField);
  const std::string strLevelTime =
      uValue == std::string::npos ? "" : strLevel.substr(uValue + 8, strLevel.find(';', uValue) - uValue - 8);
  ASSERT_TRUE(pair.bCreated) << pair.strServiceLog << hoster.strOutput;
  ASSERT_TRUE(pair.bFinderAsked) << finder.HowFar() << "\n" << OnlineLines(finder.strOutput);
  // The host is watched only once the finder has ended, and the finder's
  // departure ends the host's match: on a loaded machine, where the
  // finder's shutdown is slow, the host may have ended by itself before
  // it could be asked, its turn time said all the same.
  ASSERT_TRUE(pair.bHostAsked || hoster.strOutput.find(kTurnLine) != std::string::npos)
      << hoster.HowFar() << "\n"
      << OnlineLines(hoster.strOutput);
  const std::vector<std::string> hostTimes = LobbyTurnTimes(hoster.strOutput);
  ASSERT_FALSE(hostTimes.empty()) << OnlineLines(hoster.strOutput);
  const std::string strLobbyTime = hostTimes.back();
  ASSERT_FALSE(strLevelTime.empty());
  EXPECT_NE(strLobbyTime, strLevelTime) << "the scheme's turn time is the level's own";
  // The host took the rules before its set-up went.
  const size_t uTaken = hoster.strOutput.find("OnlineDevRun: the match takes the lobby's rules (turns of " +
                                              strLobbyTime + " s)");
  const size_t uSent = hoster.strOutput.find("OnlineDevRun: the match's set-up (2 teams) is sent");
  ASSERT_NE(uTaken, std::string::npos) << OnlineLines(hoster.strOutput);
  EXPECT_LT(uTaken, uSent);
  EXPECT_NE(finder.strOutput.find("OnlineDevRun: the master's match set-up has come"), std::string::npos)
      << OnlineLines(finder.strOutput);
  for (const RunResult* pRun : {&hoster, &finder}) {
    SCOPED_TRACE(pRun == &hoster ? "host" : "finder");
    const std::string strTurn = LineAfter(pRun->strOutput, kTurnLine);
    EXPECT_EQ(strTurn, strLobbyTime + " s") << pRun->strOutput;
  }
  std::printf("the level's turn time: %s; the lobby's: %s; the host's match: %s; the finder's: %s\n",
              strLevelTime.c_str(), strLobbyTime.c_str(), LineAfter(hoster.strOutput, kTurnLine).c_str(),
              LineAfter(finder.strOutput, kTurnLine).c_str());
}

// Both computer characters taken out of the level's match in a data copy,
// so that each device's keyboard plays its own team; false when the copy
// could not be changed.
bool MakeBothTeamsPersons(const std::filesystem::path& data) {
  return shelltest::EditFirstMatchAndRebake(data, [](std::string& strMatch) {
    return shelltest::TakeOutTheComputerCharacter(strMatch, "Earthzarn") != std::string::npos &&
           shelltest::TakeOutTheComputerCharacter(strMatch, "Tapezarn") != std::string::npos;
  });
}

// The chat of an online match, typed by keys at both programs: each team is
// a person's (both computer characters taken out of the level's match, so
// that each device's keyboard plays its own team), and each program's key
// script, on its match's ticks, works the match's chat box as a player
// does, each in its own turn (the finder's team opens; the host's second
// turn starts before its tick 2500). The finder opens its chat (PageDown),
// types "hi" and sends it (Return); the host, opening its chat in its own
// turn, sees the line under the finder's name; it answers "ok", which comes
// into the finder's box, standing open, under the host's name. Each sender
// sees its own line as its own ("Gui.Chat.You"). Both are stopped once the
// answer has come (SIGTERM, their clean shutdown).
TEST(ZarnsOnlineDevRunTest, AChatLineTypedInTheMatchShowsInTheOtherProgramsOpenMatchChat) {
  using shelltest::KeyScriptedPress;
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  const std::vector<std::string> env = {"ZARNS_STORE_SOCKET=" + service.GetSocket()};
  ScratchData hostData("online_chat_host", ScratchData::Copy::kBytes);
  ScratchData findData("online_chat_find", ScratchData::Copy::kBytes);
  ASSERT_TRUE(MakeBothTeamsPersons(hostData.Data()));
  ASSERT_TRUE(MakeBothTeamsPersons(findData.Data()));
  // The keys on each match's ticks (set-1 codes): PageDown (0xD1) opens
  // the chat and starts typing; the letters (H 0x23, I 0x17, O 0x18, K
  // 0x25) go into the entry; Return (0x1C) sends what it holds.
  // The host types in the finder's turn (match ticks about 1300 to 2200),
  // when its own team waits and the finder's plays from the network.
  hostData.Write("chat_keys.txt", "# tick key state\n" + KeyScriptedPress(0xD1, 1900, 1906) +
                                      KeyScriptedPress(0x18, 1930, 1934) +
                                      KeyScriptedPress(0x25, 1940, 1944) +
                                      KeyScriptedPress(0x1C, 1960, 1964));
  findData.Write("chat_keys.txt", "# tick key state\n" + KeyScriptedPress(0xD1, 600, 606) +
                                      KeyScriptedPress(0x23, 630, 634) + KeyScriptedPress(0x17, 640, 644) +
                                      KeyScriptedPress(0x1C, 660, 664));
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  const auto Keys = [](const ScratchData& data) {
    return "/KEYSCRIPT:" + (data.Data() / "chat_keys.txt").string();
  };
  const ScratchData::Started host =
      hostData.Start({"/ONLINEHOST:2", Keys(hostData), "/QUITAFTER:" + Seconds(240 * dFactor)}, env);
  const bool bCreated = service.WaitForLog(" created; owner", static_cast<int>(40000 * dFactor));
  const ScratchData::Started find =
      findData.Start({"/ONLINEFIND", Keys(findData), "/QUITAFTER:" + Seconds(240 * dFactor)}, env);
  constexpr const char* kComes = "HUD chat: a line comes into the shown chat box: ";
  bool bAnswered = false;
  const RunResult finder = findData.Wait(find, 300.0, [&bAnswered](pid_t pid, const std::string& strOutput) {
    if (bAnswered) return;
    for (size_t uAt = strOutput.find(kComes); uAt != std::string::npos && !bAnswered;
         uAt = strOutput.find(kComes, uAt + 1)) {
      const std::string strLine = LineAfter(strOutput.substr(uAt), kComes);
      const std::string strEnd = ": ok\"";
      bAnswered = strLine.size() > strEnd.size() &&
                  strLine.compare(strLine.size() - strEnd.size(), strEnd.size(), strEnd) == 0;
    }
    if (bAnswered) ::kill(pid, SIGTERM);
  });
  bool bHostAsked = false;
  const RunResult hoster = hostData.Wait(host, 60.0, [&bHostAsked](pid_t pid, const std::string&) {
    if (!bHostAsked) ::kill(pid, SIGTERM);
    bHostAsked = true;
  });
  ASSERT_TRUE(bCreated) << service.GetLog() << hoster.strOutput;
  for (const RunResult* pRun : {&hoster, &finder}) {
    SCOPED_TRACE(pRun == &hoster ? "host" : "finder");
    // The finder is stopped once the host's line came; the host may end on
    // its own first, its rival gone.
    if (pRun == &hoster && pRun->iExitCode == 0)
      EXPECT_NE(pRun->strOutput.find("UICB_Scene_WaitForGameToQuit: entered"), std::string::npos)
          << pRun->strOutput;
    else
      EXPECT_EQ(pRun->iExitCode, 128 + SIGTERM) << pRun->HowFar() << "\n" << pRun->strOutput;
    EXPECT_NE(pRun->strOutput.find("QtShell_Main: Clean shutdown"), std::string::npos) << pRun->strOutput;
    // Each device's keyboard plays its own team, a person's.
    EXPECT_EQ(pRun->strOutput.find(", the computer's\n"), std::string::npos) << pRun->strOutput;
  }
  {
    // The host's keys came while the other device's turn ran.
    const size_t uTurn1 = hoster.strOutput.find("TurnLogic: turn 1, team 1,");
    const size_t uTurn2 = hoster.strOutput.find("TurnLogic: turn 2, team 0,");
    const size_t uLast = hoster.strOutput.find("Key script: key 28 up at tick 1964");
    ASSERT_NE(uTurn1, std::string::npos) << hoster.strOutput;
    EXPECT_LT(uTurn1, hoster.strOutput.find("Key script: key 209 down at tick 1900")) << hoster.strOutput;
    EXPECT_NE(uLast, std::string::npos) << hoster.strOutput;
    EXPECT_LT(uLast, uTurn2) << hoster.strOutput;
  }
  ASSERT_TRUE(bAnswered) << OnlineLines(finder.strOutput) << finder.strOutput;
  // The players' codes and the names the service gave them, from the
  // host's confab (both rivals on one line).
  const std::string strHostUser = LineAfter(hoster.strOutput, "OnlineDevRun: logged on as ").substr(0, 18);
  const std::string strFindUser = LineAfter(finder.strOutput, "OnlineDevRun: logged on as ").substr(0, 18);
  ASSERT_EQ(strHostUser.size(), 18u) << hoster.strOutput;
  ASSERT_EQ(strFindUser.size(), 18u) << finder.strOutput;
  std::string strRivals;
  for (size_t uAt = hoster.strOutput.find("OnlineDevRun: confab kResult_Running; master yes; rivals: ");
       uAt != std::string::npos && CodesIn(strRivals) < 2;
       uAt = hoster.strOutput.find("OnlineDevRun: confab kResult_Running; master yes; rivals: ", uAt + 1))
    strRivals =
        LineAfter(hoster.strOutput.substr(uAt), "OnlineDevRun: confab kResult_Running; master yes; rivals: ");
  const auto NameOf = [&strRivals](const std::string& strUser) {
    const size_t uAt = strRivals.find(strUser + " \"");
    if (uAt == std::string::npos) return std::string();
    const size_t uFrom = uAt + strUser.size() + 2;
    return strRivals.substr(uFrom, strRivals.find('"', uFrom) - uFrom);
  };
  const std::string strHostName = NameOf(strHostUser);
  const std::string strFindName = NameOf(strFindUser);
  ASSERT_NE(strHostName, "") << strRivals;
  ASSERT_NE(strFindName, "") << strRivals;
  struct Side {
    const RunResult* pSender;
    const RunResult* pReceiver;
    std::string strSenderCode;
    std::string strSenderName;
    const char* pszLine;
    const char* pszShown;  // the start of the receiver's box's line that shows it
  };
  for (const Side& side : {Side{&finder, &hoster, strFindUser, strFindName, "hi", "HUD chat: "},
                           Side{&hoster, &finder, strHostUser, strHostName, "ok", kComes}}) {
    SCOPED_TRACE(std::string("the line \"") + side.pszLine + "\"");
    const std::string& strSent = side.pSender->strOutput;
    const std::string& strHeard = side.pReceiver->strOutput;
    const std::string strPlayer = std::to_string(std::stoull(side.strSenderCode, nullptr, 16));
    // Typed into the entry, the whole line went out and came back to the
    // sender as its own ("Gui.Chat.You" in the shipped texts is "You").
    const size_t uRound = strSent.find("BaseMatchLogic: round 1 starts");
    ASSERT_NE(uRound, std::string::npos) << strSent;
    const size_t uTyped = strSent.find("NetChat: a typed line of ", uRound);
    ASSERT_NE(uTyped, std::string::npos) << strSent;
    EXPECT_NE(strSent.find("\"You: " + std::string(side.pszLine) + "\"\n", uTyped), std::string::npos)
        << strSent;
    // The receiver's chat took it in under the sender's name, in the match,
    // and its box showed it.
    const std::string strText = side.strSenderName + ": " + side.pszLine;
    const size_t uChat = strHeard.find("NetChat: the chat box shows a line of player " + strPlayer + " in #");
    ASSERT_NE(uChat, std::string::npos) << strHeard;
    EXPECT_EQ(strHeard.substr(strHeard.find(": \"", uChat), strText.size() + 5), ": \"" + strText + "\"\n")
        << strHeard;
    EXPECT_LT(strHeard.find("BaseMatchLogic: round 1 starts"), uChat)
        << "a line of the match, not the lobby's";
    const size_t uShown = strHeard.find(side.pszShown, uChat);
    ASSERT_NE(uShown, std::string::npos) << strHeard;
    const std::string strShown = LineAfter(strHeard.substr(uShown), side.pszShown);
    EXPECT_NE(strShown.find(" line(s), the last \"" + strText + "\""), std::string::npos) << strShown;
  }
  EXPECT_TRUE(service.Stop());
}

// The level of a tone of the frequency in each tenth of a second of a
// loopback output's samples (stereo float at 48 kHz, both sides mixed): the
// amplitude of that frequency's part of the window.
std::vector<double> ToneLevels(const std::filesystem::path& samples, double dFrequency) {
  std::ifstream in(samples, std::ios::binary | std::ios::ate);
  std::vector<float> pcm(static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())) / sizeof(float));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * sizeof(float)));
  constexpr size_t kWindow = 4800;
  std::vector<double> levels;
  for (size_t uFrom = 0; (uFrom + kWindow) * 2 <= pcm.size(); uFrom += kWindow) {
    double dSin = 0.0;
    double dCos = 0.0;
    for (size_t u = 0; u < kWindow; ++u) {
      const double dSample = 0.5 * (pcm[(uFrom + u) * 2] + pcm[(uFrom + u) * 2 + 1]);
      const double dPhase = 2.0 * M_PI * dFrequency * static_cast<double>(u) / 48000.0;
      dSin += dSample * std::sin(dPhase);
      dCos += dSample * std::cos(dPhase);
    }
    levels.push_back(2.0 * std::sqrt(dSin * dSin + dCos * dCos) / kWindow);
  }
  return levels;
}

// Voice through the online match into the other program's sound output.
// The finder's capture device is SDL2's disk driver reading a 1,500 Hz tone
// (11,025 Hz 16-bit mono, as the store records); its players talk while
// they hold push-to-talk ("/MICMODE:3", hold to talk; the key NumPad * on
// the match's ticks, twice, 1,200 ticks each, 2,400 ticks apart). The host
// renders its sound into a loopback file (frame n x 800 at tick n). The
// finder records only while the key is held; the host hears the tone in two
// stretches as far apart as the presses, no longer than them, and nothing
// before, between or after.
TEST(ZarnsOnlineDevRunTest, TheFindersVoiceIsHeardInTheHostsSoundOutputOnlyWhilePushToTalkIsHeld) {
  using shelltest::KeyScriptedPress;
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  ScratchData hostData("online_voice_host", ScratchData::Copy::kBytes);
  ScratchData findData("online_voice_find", ScratchData::Copy::kBytes);
  ASSERT_TRUE(MakeBothTeamsPersons(hostData.Data()));
  ASSERT_TRUE(MakeBothTeamsPersons(findData.Data()));
  constexpr double kTone = 1500.0;
  {
    std::string strTone;
    for (uint32_t u = 0; u < 11025u * 120u; ++u) {
      const int16_t iSample = static_cast<int16_t>(12000.0 * std::sin(2.0 * M_PI * kTone * u / 11025.0));
      strTone += static_cast<char>(iSample & 0xFF);
      strTone += static_cast<char>((iSample >> 8) & 0xFF);
    }
    findData.Write("tone.raw", strTone);
  }
  constexpr uint32_t kPress = 1200;
  constexpr uint32_t kApart = 3600;  // from one press's start to the next's
  constexpr uint32_t kFirst = 600;
  constexpr uint32_t kPushToTalk = 0x37;  // NumPad * (set 1)
  findData.Write("voice_keys.txt",
                 "# tick key state\n" + KeyScriptedPress(kPushToTalk, kFirst, kFirst + kPress) +
                     KeyScriptedPress(kPushToTalk, kFirst + kApart, kFirst + kApart + kPress));
  const std::string strLastUp =
      "Key script: key 55 up at tick " + std::to_string(kFirst + kApart + kPress) + " of the match";
  const std::filesystem::path heard = hostData.Data() / "heard.f32";
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  const std::string strSocket = "ZARNS_STORE_SOCKET=" + service.GetSocket();
  const ScratchData::Started host = hostData.Start(
      {"/ONLINEHOST:2", "/AUDIOLOOPBACK:" + heard.string(), "/QUITAFTER:" + Seconds(240 * dFactor)},
      {strSocket, "ALSOFT_DRIVERS=null"});
  const bool bCreated = service.WaitForLog(" created; owner", static_cast<int>(40000 * dFactor));
  const ScratchData::Started find = findData.Start(
      {"/ONLINEFIND", "/MICMODE:3", "/KEYSCRIPT:" + (findData.Data() / "voice_keys.txt").string(),
       "/QUITAFTER:" + Seconds(240 * dFactor)},
      {strSocket, "ALSOFT_DRIVERS=null", "SDL_AUDIODRIVER=disk",
       "SDL_DISKAUDIOFILEIN=" + (findData.Data() / "tone.raw").string(), "SDL_DISKAUDIOFILE=/dev/null"});
  // The finder is stopped a second after its last release (what the host
  // hears then would have been sent with the key up).
  std::chrono::steady_clock::time_point released{};
  bool bStopped = false;
  const RunResult finder = findData.Wait(find, 300.0, [&](pid_t pid, const std::string& strOutput) {
    if (bStopped) return;
    if (released == std::chrono::steady_clock::time_point{} && strOutput.find(strLastUp) != std::string::npos)
      released = std::chrono::steady_clock::now();
    if (released != std::chrono::steady_clock::time_point{} &&
        std::chrono::steady_clock::now() - released > std::chrono::seconds(1)) {
      bStopped = true;
      ::kill(pid, SIGTERM);
    }
  });
  bool bHostAsked = false;
  const RunResult hoster = hostData.Wait(host, 60.0, [&bHostAsked](pid_t pid, const std::string&) {
    if (!bHostAsked) ::kill(pid, SIGTERM);
    bHostAsked = true;
  });
  ASSERT_TRUE(bCreated) << service.GetLog() << hoster.strOutput;
  ASSERT_TRUE(bStopped) << OnlineLines(finder.strOutput) << finder.strOutput;
  for (const RunResult* pRun : {&hoster, &finder})
    EXPECT_NE(pRun->strOutput.find("QtShell_Main: Clean shutdown"), std::string::npos) << pRun->strOutput;
  // The finder recorded from each press to its release, and only then.
  {
    const std::string& s = finder.strOutput;
    size_t uAt = 0;
    for (uint32_t uDown : {kFirst, kFirst + kApart}) {
      SCOPED_TRACE("the press at tick " + std::to_string(uDown));
      const size_t uPress =
          s.find("Key script: key 55 down at tick " + std::to_string(uDown) + " of the match");
      const size_t uRelease =
          s.find("Key script: key 55 up at tick " + std::to_string(uDown + kPress) + " of the match");
      const size_t uStarts = s.find("store: voice recording starts", uAt);
      ASSERT_NE(uRelease, std::string::npos) << s;
      EXPECT_LT(uPress, uStarts) << s;
      const size_t uStops = s.find("store: voice recording stops", uStarts);
      EXPECT_LT(uRelease, uStops) << s;
      uAt = uStops == std::string::npos ? s.size() : uStops;
    }
    EXPECT_EQ(s.find("store: voice recording starts", uAt), std::string::npos) << s;
  }
  // What the host heard: the windows holding the tone, each also clearly
  // more of the tone than of another frequency (not the match's own sounds).
  const std::vector<double> levels = ToneLevels(heard, kTone);
  const std::vector<double> others = ToneLevels(heard, 700.0);
  ASSERT_EQ(levels.size(), others.size());
  constexpr double kHeard = 0.02;
  std::vector<size_t> toneWindows;
  for (size_t u = 0; u < levels.size(); ++u)
    if (levels[u] > kHeard) {
      EXPECT_LT(others[u], 0.5 * levels[u]) << "window " << u;
      toneWindows.push_back(u);
    }
  ASSERT_FALSE(toneWindows.empty()) << "the host heard nothing of the finder's voice\n"
                                    << OnlineLines(hoster.strOutput) << hoster.strOutput;
  // Split where the tone pauses for longer than a press: one stretch a press.
  constexpr size_t kTicksPerWindow = 6;
  std::vector<std::pair<size_t, size_t>> stretches;
  for (size_t u : toneWindows) {
    if (stretches.empty() || u - stretches.back().second > kPress / kTicksPerWindow)
      stretches.push_back({u, u});
    else
      stretches.back().second = u;
  }
  std::string strStretches;
  for (const auto& [uFrom, uTo] : stretches)
    strStretches += " [" + std::to_string(uFrom) + ", " + std::to_string(uTo) + "]";
  ASSERT_EQ(stretches.size(), 2u) << "the tone's stretches (windows of 0.1 s):" << strStretches;
  // A window stands for 6 ticks of the host's clock, which also runs while
  // its match waits for the finder's turns (so at least as many as the
  // match's); the voice is polled every tenth of a second of the wall
  // clock, which an unwatched match outruns many times: a stretch may start
  // up to a poll late (and a capture block later). Between the stretches
  // lies the release, at least as long as it was on the match's ticks; each
  // stretch is as long as its press, a third of the distance between them.
  constexpr size_t kSlack = 600 / kTicksPerWindow;
  const size_t uApart = stretches[1].first - stretches[0].first;
  EXPECT_GT(uApart + kSlack, kApart / kTicksPerWindow) << strStretches;
  EXPECT_GT(stretches[1].first - stretches[0].second + kSlack, (kApart - kPress) / kTicksPerWindow)
      << strStretches;
  for (const auto& [uFrom, uTo] : stretches) EXPECT_LT(uTo - uFrom, uApart / 2) << strStretches;
  EXPECT_TRUE(service.Stop());
}

// The store id a run logged on with, from its own line.
std::string LoggedOnAs(const std::string& strLog) {
  const std::string kLine = "OnlineDevRun: logged on as ";
  const size_t uAt = strLog.find(kLine);
  return uAt == std::string::npos ? std::string() : strLog.substr(uAt + kLine.size(), 18);
}

// Where the service logs the two users' link ending ("unlinked A and B",
// either way round); npos while it has not.
size_t UnlinkedAt(const std::string& strService, const std::string& strA, const std::string& strB) {
  return std::min(strService.find("unlinked " + strA + " and " + strB),
                  strService.find("unlinked " + strB + " and " + strA));
}

// A host of three ("/ONLINEHOST:3 /ONLINEKICK"), a guest, and a third
// member who says a line once it is in: the host kicks the third before any
// ready-up; the third leaves with the kick's reason and runs on offline to
// its time limit; the guest's socket to it ends while the guest's to the
// host stays, and the match plays between host and guest.
TEST(ZarnsOnlineDevRunTest, AKickedThirdMemberLeavesAndOnlyTheSocketsToItEndBeforeHostAndGuestPlay) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  const std::vector<std::string> env = {"ZARNS_STORE_SOCKET=" + service.GetSocket()};
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  ScratchData hostData("online_kick_host", ScratchData::Copy::kHardLinks);
  ScratchData guestData("online_kick_guest", ScratchData::Copy::kHardLinks);
  ScratchData thirdData("online_kick_third", ScratchData::Copy::kHardLinks);
  const ScratchData::Started host =
      hostData.Start({"/ONLINEHOST:3", "/ONLINEKICK", "/QUITAFTER:" + Seconds(150 * dFactor)}, env);
  const bool bCreated = service.WaitForLog(" created; owner", static_cast<int>(40000 * dFactor));
  const ScratchData::Started guest =
      guestData.Start({"/ONLINEFIND", "/QUITAFTER:" + Seconds(150 * dFactor)}, env);
  // The third comes once the guest is in.
  const bool bGuestIn = bCreated && service.WaitForLog(" joined; owner", static_cast<int>(40000 * dFactor));
  const ScratchData::Started third =
      thirdData.Start({"/ONLINEFIND", "/ONLINESAY:bye", "/QUITAFTER:" + Seconds(150 * dFactor)}, env);
  // Host and guest are asked to stop (SIGTERM) once their match has begun;
  // the third, which stays on after the kick, once both have (it has then
  // stood by through the others' ready-up and start). The time limits are
  // the ceiling of a match that never begins.
  const auto StopAtTheMatch = [](bool& bAsked) {
    return [&bAsked](pid_t pid, const std::string& strOutput) {
      if (bAsked || strOutput.find("round 1 starts") == std::string::npos) return;
      bAsked = true;
      ::kill(pid, SIGTERM);
    };
  };
  bool bGuestAsked = false, bHostAsked = false;
  const RunResult guestRun = guestData.Wait(guest, 200.0, StopAtTheMatch(bGuestAsked));
  const RunResult hostRun = hostData.Wait(host, 200.0, StopAtTheMatch(bHostAsked));
  // The third is asked once both have begun their match, whether or not
  // they were asked (the host may have won and ended before its watch
  // began): left to its time limit it would idle on for minutes.
  const auto Began = [](const RunResult& run) { return run.strOutput.find("round 1 starts") != std::string::npos; };
  const bool bThirdAsked = Began(guestRun) && Began(hostRun) && ::kill(third.pid, SIGTERM) == 0;
  const RunResult thirdRun = thirdData.Wait(third, 200.0);
  const std::string strService = service.GetLog();
  ASSERT_TRUE(bGuestIn) << strService << hostRun.strOutput << guestRun.strOutput;

  const std::string strHost = LoggedOnAs(hostRun.strOutput), strGuest = LoggedOnAs(guestRun.strOutput),
                    strThird = LoggedOnAs(thirdRun.strOutput);
  ASSERT_EQ(strThird.size(), 18u) << thirdRun.strOutput;
  ASSERT_EQ(strGuest.size(), 18u) << guestRun.strOutput;
  ASSERT_EQ(strHost.size(), 18u) << hostRun.strOutput;
  // The host heard the third, kicked it, and only then readied; its lobby
  // was all ready before the match.
  EXPECT_EQ(shelltest::FirstOutOfOrder(hostRun.strOutput,
                                       {strThird + " says \"", "bye\"", strThird + " is kicked out of lobby ",
                                        strHost + " is ready", " is ready (revision ", "round 1 starts"}),
            "")
      << OnlineLines(hostRun.strOutput);
  // The third left with the kick's reason, never saw its lobby all ready,
  // played nothing, and ended at the stop signal (its time limit if the
  // others never began) through the clean shutdown.
  EXPECT_EQ(shelltest::FirstOutOfOrder(thirdRun.strOutput, {"says \"bye\"", "kicked out of lobby ",
                                                            " by its host: leaving the session (reason 10)",
                                                            "QtShell_Main: Clean shutdown"}),
            "")
      << OnlineLines(thirdRun.strOutput);
  EXPECT_EQ(thirdRun.strOutput.find("every player of lobby "), std::string::npos)
      << OnlineLines(thirdRun.strOutput);
  EXPECT_EQ(thirdRun.strOutput.find("round 1 starts"), std::string::npos) << OnlineLines(thirdRun.strOutput);
  EXPECT_EQ(thirdRun.iExitCode, bThirdAsked ? 128 + SIGTERM : 0) << thirdRun.HowFar() << "\n"
                                                                 << thirdRun.strOutput;
  // The guest's socket to the third ended (the confab's remote for it shut
  // down), and its confab went on with host and guest alone into the match.
  const size_t uShutdown = guestRun.strOutput.find("failed with 'kResult_SocketShutdown'");
  EXPECT_NE(uShutdown, std::string::npos) << OnlineLines(guestRun.strOutput);
  const size_t uRound = guestRun.strOutput.find("round 1 starts");
  ASSERT_NE(uRound, std::string::npos) << guestRun.HowFar() << "\n" << OnlineLines(guestRun.strOutput);
  EXPECT_LT(uShutdown, uRound);
  std::string strLastConfab;
  for (const std::string& strLine : LinesOf(guestRun.strOutput.substr(0, uRound)))
    if (strLine.find("OnlineDevRun: confab ") != std::string::npos) strLastConfab = strLine;
  EXPECT_EQ(CodesIn(strLastConfab.substr(strLastConfab.find("rivals:"))), 2u) << strLastConfab;
  EXPECT_NE(strLastConfab.find(strHost), std::string::npos) << strLastConfab;
  EXPECT_NE(strLastConfab.find(strGuest), std::string::npos) << strLastConfab;
  EXPECT_EQ(strLastConfab.find(strThird), std::string::npos) << strLastConfab;
  // The service: the third's links ended and it left the lobby while it was
  // still connected; the guest's link to the host stood on after that (until
  // the guest stopped).
  const size_t uThirdUnlinked = UnlinkedAt(strService, strGuest, strThird);
  ASSERT_NE(uThirdUnlinked, std::string::npos) << strService;
  EXPECT_NE(UnlinkedAt(strService, strHost, strThird), std::string::npos) << strService;
  EXPECT_LT(uThirdUnlinked, strService.find("(" + strThird + ") disconnected")) << strService;
  const size_t uThirdLeft = strService.find(" " + strThird + " left; owner " + strHost);
  ASSERT_NE(uThirdLeft, std::string::npos) << strService;
  EXPECT_LT(uThirdUnlinked, uThirdLeft) << strService;
  const size_t uGuestUnlinked = UnlinkedAt(strService, strHost, strGuest);
  EXPECT_NE(uGuestUnlinked, std::string::npos) << strService;
  EXPECT_GT(uGuestUnlinked, uThirdLeft) << strService;
  // The host led the lobby throughout.
  EXPECT_EQ(guestRun.strOutput.substr(0, uRound).find("Lobby owner changed"), std::string::npos)
      << OnlineLines(guestRun.strOutput);
  // The guest stopped at the signal; the host at it too, or first at its
  // match's end (the guest's team gone), each through the clean shutdown.
  EXPECT_EQ(guestRun.iExitCode, 128 + SIGTERM) << guestRun.HowFar() << "\n" << guestRun.strOutput;
  const bool bHostWon =
      hostRun.iExitCode == 0 &&
      hostRun.strOutput.find("BaseMatchLogic: match over after 1 round(s)") != std::string::npos;
  EXPECT_TRUE(bHostWon || (bHostAsked && hostRun.iExitCode == 128 + SIGTERM))
      << "exit code " << hostRun.iExitCode << ", " << hostRun.HowFar() << "\n"
      << hostRun.strOutput;
  for (const RunResult* pRun : {&hostRun, &guestRun})
    EXPECT_NE(pRun->strOutput.find("QtShell_Main: Clean shutdown"), std::string::npos) << pRun->strOutput;
  EXPECT_TRUE(service.Stop());
}

}  // namespace
