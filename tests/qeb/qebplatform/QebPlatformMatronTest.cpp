/*
 * Runs whole platform sessions on four small configuration files in a scratch folder: the applet
 * file names the matron file, which names the switch file and the target files. The tests advance
 * a session by calling Update, usually once to begin opening and once more to open. Replies of the
 * target are played by posting pages to the switch's main pipe, and the next Update routes them to
 * a waiting gopher, the bridge or the game's queue. Stop only asks for the end, so further updates
 * follow until the result is neither pending nor running.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "qeb/qebplatform/QebPlatformBridgeImpl.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/qeb/qebplatform/QebPlatformTestSupport.h"

namespace {

using namespace QebPlatform;

// Writes the four configuration files of a platform session into a scratch
// folder of the test's own.
class QebPlatformMatronTest : public QebPlatformTest::PlatformDataFixture {
 protected:
  void SetUp() override {
    PlatformDataFixture::SetUp();
    // The test's name is part of the folder's, so different tests do not overwrite each other's
    // files.
    m_Dir = std::filesystem::temp_directory_path() /
            ("qeb_matron_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    WriteFiles();
  }
  // The four files of a working session.
  void WriteFiles() const {
    // Clears the folder first, so a test that removed or replaced a file can call this again and
    // get the complete set back.
    std::filesystem::remove_all(m_Dir);
    std::filesystem::create_directories(m_Dir);
    // AppletChat derives from AppletMsg, which the queue test uses to tell a form from its
    // descendant. Menus holds one entry inside __applet_data__ and one beside it, to show which
    // configuration tree each ends up in.
    Write("AppletConfig.txt",
          "Applet = {\n"
          "  matron_config = \"" + Path("Matron.txt") + "\";\n"
          "  data_forms = { AppletMsg = { Text = kClassId_String; } AppletChat = AppletMsg { } }\n"
          "  Menus = { __applet_data__ = { MenuColour = red; } Other = 1; }\n"
          "  __switch_Mswin__ = { WindowsOnly = yes; }\n"
          "  __switch_Xb360__ = { XboxOnly = yes; }\n"
          "  dialogs = { AppletDialog = { TitleIdent = \"A\"; } }\n"
          "}\n");
    // Both platform sections are named in switch_vector, though just one of them applies to a
    // session. Dadur points at the same file as Steam, so opening it reads real target forms while
    // no target object is built and the test can answer in its place.
    Write("Matron.txt",
          "Matron = {\n"
          "  switch_vector = { __switch_Mswin__; __switch_Xb360__; }\n"
          "  target_vector = { Steam = \"" + Path("Steam.txt") + "\"; }\n"
          "  switch_config = \"" + Path("Switch.txt") + "\";\n"
          "  targets = { Steam = \"" + Path("Steam.txt") + "\"; Dadur = \"" + Path("Steam.txt") + "\"; }\n"
          "  data_forms = { MatronStopRst = { Result = kClassId_Uint32; Dialog = kClassId_DataPage; }\n"
          "    Ping = { Gophid = kClassId_Uint32; }\n"
          "    GopherAnswer = { Gophid = kClassId_Uint32; Result = kClassId_Uint32; Answer = kClassId_Vector; } }\n"
          "  Deep = { Inner = { __switch_Mswin__ = { Kept = 1; } __switch_Xb360__ = { Dropped = 1; } } }\n"
          "  dialogs = { MatronDialog = { TitleIdent = \"M\"; } }\n"
          "}\n");
    Write("Switch.txt",
          "Switch = {\n"
          "  auto_bridge = true;\n"
          "  data_forms = { DialogReq = { DialogCode = kClassId_Uint32; } }\n"
          "  dialogs = { SwitchDialog = { TitleIdent = \"S\"; } }\n"
          "}\n");
    // These forms are not part of an opened matron: they arrive when a bridge opens or when
    // LoadTargetConfig is called, and the tests look for BridgeOpenAck or BridgeOpenReq to tell
    // whether the file was read.
    Write("Steam.txt",
          "Target = {\n"
          "  data_forms = { BridgeOpenReq = { } BridgeKillReq = { }\n"
          "    BridgeOpenAck = { Result = kClassId_Uint32; Dialog = kClassId_DataPage; }\n"
          "    BridgeKillAck = BridgeOpenAck { } BridgeStopRst = BridgeOpenAck { }\n"
          "    BridgeInsertLogin = { LoginCode = kClassId_Uint64; LoginName = kClassId_String;"
          " TargetLoginData = kClassId_DataPage; }\n"
          "    BridgeUpdateLogin = { LoginCode = kClassId_Uint64; TargetLoginData = kClassId_DataPage; }\n"
          "    BridgeRemoveLogin = { LoginCode = kClassId_Uint64; } }\n"
          "  app_id = 480;\n"
          "}\n");
  }
  void TearDown() override {
    std::filesystem::remove_all(m_Dir);
    PlatformDataFixture::TearDown();
  }
  std::string Path(const char* pszName) const { return (m_Dir / pszName).string(); }
  void Write(const char* pszName, const std::string& text) const { std::ofstream(m_Dir / pszName) << text; }
  // Updates until the matron is dead (at most 20 s: the pump thread ends).
  static void UpdateUntilDead(Matron& matron) {
    for (int i = 0; i < 20000; ++i) {
      matron.Update();
      const Result result = matron.GetResult();
      // Any other result is final, failures included. Running out of turns is not reported here,
      // so a test that cares must check GetResult afterwards.
      if (result != kResult_Pending && result != kResult_Running) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // A running matron.
  void OpenMatron(Matron& matron) {
    matron.Create(Path("AppletConfig.txt").c_str());
    matron.Update();
    matron.Update();
    ASSERT_EQ(matron.GetResult(), kResult_Running);
  }
  // A page from the target, as the switch's main pipe delivers it.
  static void FromTarget(Matron& matron, const char* pszForm, Result result, uint64_t uLogin = 0) {
    Docket docket = matron.CreateDocket(pszForm);
    ASSERT_TRUE(docket.IsValid()) << pszForm;
    // No form used here declares all three fields: BridgeOpenAck has only the result and
    // BridgeInsertLogin only the login fields. Setters for undeclared names just answer false,
    // which is ignored.
    docket.SetUint32("Result", result);
    docket.SetUint64("LoginCode", uLogin);
    docket.SetString("LoginName", "Player");
    ImplPtr<DataPageImpl> page = docket.GetImpl();
    // Lets go of the docket's reference, so that page is the only one held here when it is posted.
    docket = Docket();
    matron.GetImpl()->GetSwitch()->PostMain(page);
  }
  // The length is given because a digest is raw bytes and may contain a zero, which would end a C
  // string early.
  static std::string Digest(const uint8_t* pDigest) { return std::string(reinterpret_cast<const char*>(pDigest), 24); }

  std::filesystem::path m_Dir;
};

TEST_F(QebPlatformMatronTest, OpensMergesTheConfigurationAndStops) {
  Matron matron;
  matron.Create(Path("AppletConfig.txt").c_str());
  EXPECT_EQ(matron.GetResult(), kResult_Pending);
  matron.Update();  // started: begins opening
  matron.Update();  // opening, all in one update
  ASSERT_EQ(matron.GetResult(), kResult_Running);
  // Stays usable after the stop, since the handle keeps the object until Release at the end of the
  // test.
  MatronImpl* pImpl = matron.GetImpl();
  EXPECT_TRUE(matron.IsAutoBridge());
  const QebScript::Datum* pConfig = pImpl->GetConfig();
  // This platform's sections are unwrapped in place at any depth, the other
  // platform's are dropped.
  EXPECT_NE(pConfig->Find("Deep.Inner.Kept"), nullptr);
  EXPECT_EQ(pConfig->Find("Deep.Inner.Dropped"), nullptr);
  EXPECT_NE(pConfig->FindChild("WindowsOnly"), nullptr);
  EXPECT_EQ(pConfig->FindChild("XboxOnly"), nullptr);
  // The lists and forms that drive the opening are used up by it and do not remain in the merged
  // tree.
  EXPECT_EQ(pConfig->FindChild("switch_vector"), nullptr);
  EXPECT_EQ(pConfig->FindChild("data_forms"), nullptr);
  // The "dialogs" of all three files end up in one node.
  int iDialogs = 0;
  for (uint32_t i = 0; i < pConfig->GetChildCount(); ++i)
    iDialogs += std::strcmp(pConfig->GetChild(i)->GetNameText(), "dialogs") == 0;
  EXPECT_EQ(iDialogs, 1);
  EXPECT_NE(pConfig->Find("dialogs.AppletDialog"), nullptr);
  EXPECT_NE(pConfig->Find("dialogs.MatronDialog"), nullptr);
  EXPECT_NE(pConfig->Find("dialogs.SwitchDialog"), nullptr);
  // An entry inside __applet_data__ moves to the applet's own tree under the same path,
  // Menus.MenuColour, while its neighbour Other stays in the merged tree.
  EXPECT_NE(pImpl->GetAppletConfig()->Find("Menus.MenuColour"), nullptr);
  EXPECT_EQ(pImpl->GetAppletConfig()->Find("Menus.Other"), nullptr);
  EXPECT_NE(pConfig->Find("Menus.Other"), nullptr);
  // Forms of each file, under their groups.
  EXPECT_NE(pImpl->GetDataDict()->FindFormCode("AppletMsg"), 0u);
  EXPECT_NE(pImpl->GetDataDict()->FindFormCode("MatronStopRst"), 0u);
  EXPECT_NE(pImpl->GetDataDict()->FindFormCode("DialogReq"), 0u);
  EXPECT_TRUE(matron.CreateDocket("Ping").IsValid());
  EXPECT_FALSE(matron.CreateDocket("Pong").IsValid());

  matron.Stop();
  UpdateUntilDead(matron);
  EXPECT_EQ(matron.GetResult(), kResult_Success);
  EXPECT_EQ(pImpl->GetSwitch(), nullptr);
  // Forms are dropped by group: stopping removes those of the matron file but keeps those the
  // applet declared.
  EXPECT_EQ(pImpl->GetDataDict()->FindFormCode("MatronStopRst"), 0u);  // the "Matron" group went
  EXPECT_NE(pImpl->GetDataDict()->FindFormCode("AppletMsg"), 0u);
  matron.Release();
  EXPECT_FALSE(matron.IsValid());
}

TEST_F(QebPlatformMatronTest, DigestsFollowEveryFile) {
  auto digests = [&] {
    Matron matron;
    matron.Create(Path("AppletConfig.txt").c_str());
    matron.Update();
    matron.Update();
    // Reads the target file directly, so its digest can be checked without opening a bridge.
    EXPECT_TRUE(matron.GetImpl()->LoadTargetConfig(Path("Steam.txt").c_str()));
    // Three digests of 24 bytes in a row: configuration at 0, switch at 24, target at 48. The
    // substr calls below rely on this layout.
    std::string all = Digest(matron.GetImpl()->GetConfigDigest()) + Digest(matron.GetImpl()->GetSwitchDigest()) +
                      Digest(matron.GetImpl()->GetTargetDigest());
    EXPECT_EQ(matron.GetImpl()->GetSwitch()->GetConfigDigest().GetCount(), 24u);
    EXPECT_NE(matron.GetImpl()->GetConfig()->FindChild("app_id"), nullptr);
    matron.Stop();
    UpdateUntilDead(matron);
    return all;
  };
  const std::string first = digests();
  EXPECT_EQ(digests(), first);
  EXPECT_NE(first.substr(0, 24), first.substr(24, 24));
  for (const char* pszFile : {"Steam.txt", "Switch.txt", "Matron.txt"}) {
    std::ifstream in(m_Dir / pszFile);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Cuts the text at its last brace, the one closing the outermost node, and closes it again
    // after one more key, so the file still parses but its contents differ.
    Write(pszFile, text.substr(0, text.rfind('}')) + " Extra = 1; }\n");
    const std::string changed = digests();
    // Only the target digest is compared, and it must change whichever of the three files did: it
    // covers the matron and switch files as well as the target's own.
    EXPECT_NE(changed.substr(48), first.substr(48)) << pszFile;
    // Restores the file, so each round differs from the first run in one file only.
    Write(pszFile, text);
  }
}

TEST_F(QebPlatformMatronTest, AStopBeforeTheFirstUpdateEndsWithoutOpening) {
  Matron matron;
  matron.Create(Path("AppletConfig.txt").c_str());
  matron.Stop();
  // A stopped matron still needs updates to reach its final result; the empty dictionary shows
  // that it read no forms on the way.
  matron.Update();
  matron.Update();
  EXPECT_EQ(matron.GetResult(), kResult_Success);
  EXPECT_EQ(matron.GetImpl()->GetSwitch(), nullptr);
  EXPECT_EQ(matron.GetImpl()->GetDataDict()->GetCount(), 0u);
}

TEST_F(QebPlatformMatronTest, AMissingFileOrKeyEndsWithFailure) {
  struct Row {
    const char* pszCase;
    const char* pszFile;
    std::string text;
    const char* pszReport;
  };
  // An empty text means the file is deleted rather than written empty. The last column is the
  // assertion expression expected in the report.
  const Row kRows[] = {
      {"no applet file", "AppletConfig.txt", "", "Import != 0"},
      {"no matron_config", "AppletConfig.txt", "Applet = { }\n", "Search != 0"},
      {"no switch_vector", "Matron.txt", "Matron = { target_vector = { } }\n", "Index != ~0"},
      {"no switch file", "Switch.txt", "", "Switch != 0"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    WriteFiles();
    if (row.text.empty())
      std::filesystem::remove(m_Dir / row.pszFile);
    else
      Write(row.pszFile, row.text);
    // Made anew for each row, before the matron, so that it sees the asserts of this row's
    // opening.
    QebAssertCapture capture;
    Matron matron;
    matron.Create(Path("AppletConfig.txt").c_str());
    UpdateUntilDead(matron);
    EXPECT_EQ(matron.GetResult(), kResult_Failure);
    EXPECT_TRUE(capture.HasExpression(row.pszReport));
    EXPECT_EQ(matron.GetImpl()->GetSwitch(), nullptr);
  }
}

TEST_F(QebPlatformMatronTest, PagesAreRoutedToGophersAndTheGame) {
  Matron matron;
  matron.Create(Path("AppletConfig.txt").c_str());
  matron.Update();
  matron.Update();
  MatronImpl* pImpl = matron.GetImpl();
  SwitchImpl* pSwitch = pImpl->GetSwitch();
  ASSERT_NE(pSwitch, nullptr);

  ImplPtr<DataPageImpl> ping = matron.CreateDocket("Ping").GetImpl();
  ImplPtr<GopherImpl> first = pImpl->CreateGopher(ping);
  // The variable is reused for a second page; each gopher gets a request of its own, and ids count
  // up from 1.
  ping = matron.CreateDocket("Ping").GetImpl();
  ImplPtr<GopherImpl> second = pImpl->CreateGopher(ping);
  EXPECT_EQ(first->GetGophid(), 1u);
  EXPECT_EQ(second->GetGophid(), 2u);
  EXPECT_EQ(pImpl->GetPendingGopherCount(), 2u);
  // The target answers the second request.
  for (int i = 0; i < 2; ++i) {
    ImplPtr<DataPageImpl> answer = matron.CreateDocket("GopherAnswer").GetImpl();
    // Both answers carry id 2. The first completes the second gopher, ahead of the older one, and
    // the other then finds nobody waiting and is counted as unhandled.
    answer->Set("Gophid", uint32_t{2});
    answer->Set("Result", kResult_Success);
    pSwitch->PostMain(answer);
  }
  matron.Update();
  EXPECT_EQ(Gopher(second.Get()).GetResult(), kResult_Success);
  EXPECT_TRUE(Gopher(first.Get()).IsPending());
  EXPECT_EQ(pImpl->GetPendingGopherCount(), 1u);
  EXPECT_EQ(pImpl->GetUnhandledCount(), 1u);  // the second answer found no gopher

  // Applet messages, derived ones too, wait for the game in arrival order.
  for (const char* pszForm : {"AppletMsg", "AppletChat", "AppletMsg"}) {
    ImplPtr<DataPageImpl> message = matron.CreateDocket(pszForm).GetImpl();
    message->Set("Text", XtsString(pszForm));
    pSwitch->PostMain(message);
  }
  matron.Update();
  EXPECT_EQ(pImpl->GetClientQueueLength(), 3u);
  Docket taken;
  EXPECT_TRUE(matron.TakePage("AppletMsg", taken));
  Docket again;
  EXPECT_TRUE(matron.TakePage("AppletMsg", again));
  EXPECT_NE(taken.GetImpl(), again.GetImpl());
  // The AppletChat page is still queued, but TakePage matches the exact form and does not accept a
  // derived one.
  EXPECT_FALSE(matron.TakePage("AppletMsg", again));
  // Taking a page does not shorten the queue at once. The next update removes the two taken, which
  // leaves 1 of 3.
  EXPECT_EQ(pImpl->GetClientQueueLength(), 3u);
  matron.Update();
  EXPECT_EQ(pImpl->GetClientQueueLength(), 1u);
  Docket sent = matron.CreateDocket("Ping");
  matron.Send(sent);
  EXPECT_FALSE(sent.IsValid());

  // A stop notice with a failure ends the whole layer with that result.
  ImplPtr<DataPageImpl> stop = matron.CreateDocket("MatronStopRst").GetImpl();
  stop->Set("Result", kResult_Steam_Shutdown);
  pSwitch->PostMain(stop);
  UpdateUntilDead(matron);
  EXPECT_EQ(matron.GetResult(), kResult_Steam_Shutdown);

  // A handle without a matron answers with defaults: success as its result, and no page to take.
  Matron empty;
  Docket dropped = matron.CreateDocket("Ping");
  empty.Send(dropped);
  EXPECT_FALSE(dropped.IsValid());
  EXPECT_EQ(empty.GetResult(), kResult_Success);
  EXPECT_FALSE(empty.TakePage("AppletMsg", dropped));
}

TEST_F(QebPlatformMatronTest, GopherIdsWrapAndSkipThoseStillWaiting) {
  Matron matron;
  OpenMatron(matron);
  MatronImpl* pImpl = matron.GetImpl();
  auto next = [&] {
    ImplPtr<DataPageImpl> ping = matron.CreateDocket("Ping").GetImpl();
    return pImpl->CreateGopher(ping);
  };
  // Sets the id last given out, so the next gopher starts looking one above it.
  pImpl->SetLastGopherCode(0xFFFFFFFDu);
  const ImplPtr<GopherImpl> last = next();
  EXPECT_EQ(last->GetGophid(), 0xFFFFFFFEu);
  const ImplPtr<GopherImpl> top = next();
  EXPECT_EQ(top->GetGophid(), 0xFFFFFFFFu);
  // The test drops these two gophers at once, yet ids 0 and 1 remain in use, because the matron
  // itself keeps unanswered gophers.
  EXPECT_EQ(next()->GetGophid(), 0u);  // after the largest id comes 0
  EXPECT_EQ(next()->GetGophid(), 1u);
  // Once more round: ids whose gophers still wait are passed over.
  pImpl->SetLastGopherCode(0xFFFFFFFDu);
  // Starting again after 0xFFFFFFFD, the ids 0xFFFFFFFE, 0xFFFFFFFF, 0 and 1 are all waiting, so 2
  // is the first one free.
  EXPECT_EQ(next()->GetGophid(), 2u);
  // An answered gopher frees its id.
  ImplPtr<DataPageImpl> answer = matron.CreateDocket("GopherAnswer").GetImpl();
  answer->Set("Gophid", 0xFFFFFFFFu);
  answer->Set("Result", kResult_Success);
  pImpl->GetSwitch()->PostMain(answer);
  matron.Update();
  EXPECT_EQ(top->GetResult(), kResult_Success);
  pImpl->SetLastGopherCode(0xFFFFFFFDu);
  // 0xFFFFFFFE still waits and is skipped; 0xFFFFFFFF was answered and can be given out again.
  EXPECT_EQ(next()->GetGophid(), 0xFFFFFFFFu);
  matron.Stop();
  UpdateUntilDead(matron);
}

TEST_F(QebPlatformMatronTest, ABridgeOpensListsLoginsAndClosesWithAKillRequest) {
  Matron matron;
  OpenMatron(matron);
  Bridge bridge;
  bridge.Open(matron, "Dadur");
  EXPECT_EQ(bridge.GetResult(), kResult_Pending);
  matron.Update();
  matron.Update();  // the target file is merged and the target selected
  // Only the store target is built: the test plays the target itself.
  EXPECT_EQ(matron.GetImpl()->GetSwitch()->GetTarget(), nullptr);
  DataDictImpl* pDict = matron.GetImpl()->GetDataDict();
  EXPECT_NE(pDict->FindFormCode("BridgeOpenAck"), 0u);
  EXPECT_EQ(matron.GetImpl()->GetSwitch()->GetConfigDigest().GetCount(), 24u);
  // Sent while the bridge awaits its open answer. If it were taken for that answer, the bridge
  // would leave the pending state too early.
  FromTarget(matron, "BridgeKillAck", kResult_Success);  // not awaited: swallowed
  matron.Update();
  EXPECT_EQ(bridge.GetResult(), kResult_Pending);
  // An open is accepted with kResult_Running, not kResult_Success; the bridge takes this over as
  // its own result.
  FromTarget(matron, "BridgeOpenAck", kResult_Running);
  matron.Update();
  EXPECT_EQ(bridge.GetResult(), kResult_Running);

  // One update handles all six pages in order. The second 5 is ignored, giving 5, 6, 7; removing 5
  // moves the last entry into its place, giving 7, 6; removing the unknown 99 changes nothing.
  FromTarget(matron, "BridgeInsertLogin", 0, 5);
  FromTarget(matron, "BridgeInsertLogin", 0, 5);
  FromTarget(matron, "BridgeInsertLogin", 0, 6);
  FromTarget(matron, "BridgeInsertLogin", 0, 7);
  FromTarget(matron, "BridgeRemoveLogin", 0, 5);
  FromTarget(matron, "BridgeRemoveLogin", 0, 99);
  matron.Update();
  std::vector<Login> logins = bridge.GetLogins();
  ASSERT_EQ(logins.size(), 2u);
  EXPECT_EQ(logins[0].GetCode(), 7u);  // the last login took the removed one's place
  EXPECT_EQ(logins[1].GetCode(), 6u);
  EXPECT_STREQ(logins[1].GetName().GetText(), "Player");

  bridge.Close();
  matron.Update();
  matron.Update();  // the kill request goes out
  matron.Update();
  // However many updates pass, the bridge stays pending and remains the matron's child until the
  // kill answer arrives.
  EXPECT_EQ(bridge.GetResult(), kResult_Pending);
  EXPECT_EQ(matron.GetImpl()->GetChildCount(), 1u);
  FromTarget(matron, "BridgeKillAck", kResult_Success);
  matron.Update();
  EXPECT_EQ(bridge.GetResult(), kResult_Success);
  EXPECT_EQ(matron.GetImpl()->GetChildCount(), 0u);
  EXPECT_EQ(pDict->FindFormCode("BridgeOpenAck"), 0u);  // the "Bridge" forms went with it
  matron.Stop();
  UpdateUntilDead(matron);
  EXPECT_EQ(matron.GetResult(), kResult_Success);
}

TEST_F(QebPlatformMatronTest, ABridgeEndsWithoutAKillRequestWhenRefusedOrStopped) {
  struct Row {
    const char* pszCase;
    const char* pszForm;
    Result answer;
    Result expected;
  };
  // The first row refuses the open; the other two stop the bridge while it is still opening. Each
  // time the bridge takes over the result in the page and leaves the matron, without any kill
  // answer being posted.
  const Row kRows[] = {
      {"open refused", "BridgeOpenAck", kResult_ConfabFailed, kResult_ConfabFailed},
      {"stopped by the target", "BridgeStopRst", kResult_Steam_Shutdown, kResult_Steam_Shutdown},
      {"closed by the target", "BridgeStopRst", kResult_Success, kResult_Success},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    Matron matron;
    OpenMatron(matron);
    Bridge bridge;
    bridge.Open(matron, "Dadur");
    {
      // Covers just the two opening updates and ends with this block, so asserts raised while the
      // answer is handled are not captured.
      QebAssertCapture capture;
      matron.Update();
      matron.Update();
    }
    FromTarget(matron, row.pszForm, row.answer);
    for (int i = 0; i < 3; ++i) matron.Update();
    EXPECT_EQ(bridge.GetResult(), row.expected);
    EXPECT_EQ(matron.GetImpl()->GetChildCount(), 0u);
    matron.Stop();
    UpdateUntilDead(matron);
  }
}

TEST_F(QebPlatformMatronTest, ABridgeClosedBeforeItsFirstUpdateSendsNothing) {
  Matron matron;
  OpenMatron(matron);
  Bridge bridge;
  bridge.Open(matron, "Dadur");
  // The close comes before any update, but the bridge still takes a few to finish: it is pending
  // after the first and done by the third.
  bridge.Close();
  matron.Update();
  EXPECT_EQ(bridge.GetResult(), kResult_Pending);
  matron.Update();
  matron.Update();
  EXPECT_EQ(bridge.GetResult(), kResult_Success);
  EXPECT_EQ(matron.GetImpl()->GetChildCount(), 0u);
  EXPECT_EQ(matron.GetImpl()->GetDataDict()->FindFormCode("BridgeOpenReq"), 0u);  // the target file was never read
  Bridge empty;
  EXPECT_EQ(empty.GetResult(), kResult_Success);
  EXPECT_TRUE(empty.GetLogins().empty());
  matron.Stop();
  UpdateUntilDead(matron);
}

}  // namespace
