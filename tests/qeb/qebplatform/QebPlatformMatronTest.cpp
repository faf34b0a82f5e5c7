#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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
    m_Dir = std::filesystem::temp_directory_path() /
            ("qeb_matron_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    WriteFiles();
  }
  // The four files of a working session.
  void WriteFiles() const {
    std::filesystem::remove_all(m_Dir);
    std::filesystem::create_directories(m_Dir);
    Write("AppletConfig.txt",
          "Applet = {\n"
          "  matron_config = \"" + Path("Matron.txt") + "\";\n"
          "  data_forms = { AppletMsg = { Text = kClassId_String; } AppletChat = AppletMsg { } }\n"
          "  Menus = { __applet_data__ = { MenuColour = red; } Other = 1; }\n"
          "  __switch_Mswin__ = { WindowsOnly = yes; }\n"
          "  __switch_Xb360__ = { XboxOnly = yes; }\n"
          "  dialogs = { AppletDialog = { TitleIdent = \"A\"; } }\n"
          "}\n");
    Write("Matron.txt",
          "Matron = {\n"
          "  switch_vector = { __switch_Mswin__; __switch_Xb360__; }\n"
          "  target_vector = { Steam = \"" + Path("Steam.txt") + "\"; }\n"
          "  switch_config = \"" + Path("Switch.txt") + "\";\n"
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
    Write("Steam.txt", "Target = { data_forms = { BridgeOpenReq = { } } app_id = 480; }\n");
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
      if (result != kResult_Pending && result != kResult_Running) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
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
  MatronImpl* pImpl = matron.GetImpl();
  EXPECT_TRUE(matron.IsAutoBridge());
  const QebScript::Datum* pConfig = pImpl->GetConfig();
  // This platform's sections are unwrapped in place at any depth, the other
  // platform's are dropped.
  EXPECT_NE(pConfig->Find("Deep.Inner.Kept"), nullptr);
  EXPECT_EQ(pConfig->Find("Deep.Inner.Dropped"), nullptr);
  EXPECT_NE(pConfig->FindChild("WindowsOnly"), nullptr);
  EXPECT_EQ(pConfig->FindChild("XboxOnly"), nullptr);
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
    EXPECT_TRUE(matron.GetImpl()->LoadTargetConfig(Path("Steam.txt").c_str()));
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
    Write(pszFile, text.substr(0, text.rfind('}')) + " Extra = 1; }\n");
    const std::string changed = digests();
    EXPECT_NE(changed.substr(48), first.substr(48)) << pszFile;
    Write(pszFile, text);
  }
}

TEST_F(QebPlatformMatronTest, AStopBeforeTheFirstUpdateEndsWithoutOpening) {
  Matron matron;
  matron.Create(Path("AppletConfig.txt").c_str());
  matron.Stop();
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
  ping = matron.CreateDocket("Ping").GetImpl();
  ImplPtr<GopherImpl> second = pImpl->CreateGopher(ping);
  EXPECT_EQ(first->GetGophid(), 1u);
  EXPECT_EQ(second->GetGophid(), 2u);
  EXPECT_EQ(pImpl->GetPendingGopherCount(), 2u);
  // The target answers the second request.
  for (int i = 0; i < 2; ++i) {
    ImplPtr<DataPageImpl> answer = matron.CreateDocket("GopherAnswer").GetImpl();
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
  EXPECT_FALSE(matron.TakePage("AppletMsg", again));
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

  Matron empty;
  Docket dropped = matron.CreateDocket("Ping");
  empty.Send(dropped);
  EXPECT_FALSE(dropped.IsValid());
  EXPECT_EQ(empty.GetResult(), kResult_Success);
  EXPECT_FALSE(empty.TakePage("AppletMsg", dropped));
}

}  // namespace
