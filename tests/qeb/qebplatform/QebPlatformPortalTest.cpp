#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformOnlineSteam.h"
#include "qeb/qebplatform/QebPlatformTargetImpl.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "sys/store/SysStore.h"
#include "tests/qeb/qebplatform/QebPlatformStackSupport.h"
#include "tests/qeb/qebplatform/QebPlatformTestSupport.h"

namespace {

using namespace QebPlatform;

constexpr uint64_t kPortalTestUser = 0x0110000100000777ull;

// The offline stack of the program, brought up to the storage, with pages
// the test plays as if the target sent them.
class QebPlatformPortalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QebScript::Datum::InitSystem();
    m_pStack = new QebPlatformTest::OfflineStack("store_user_id = " + std::to_string(kPortalTestUser) + ";\n");
  }
  void TearDown() override {
    delete m_pStack;
    QebScript::Datum::ShutdownSystem();
  }
  MatronImpl* Matron() const { return m_pStack->m_Matron.GetImpl(); }
  // A page from the target, as the switch's main queue delivers it, routed
  // at once.
  void FromTarget(const char* pszForm, const std::function<void(Docket&)>& fill) {
    Docket docket = m_pStack->m_Matron.CreateDocket(pszForm);
    ASSERT_TRUE(docket.IsValid()) << pszForm;
    fill(docket);
    ImplPtr<DataPageImpl> page = docket.GetImpl();
    docket = Docket();
    Matron()->GetSwitch()->PostMain(page);
    m_pStack->m_Matron.Update();
  }
  const OnlineSteam* Online() const {
    return static_cast<const OnlineSteam*>(Matron()->GetSwitch()->GetTarget()->GetOnline());
  }
  Gamer FirstGamer() const {
    const std::vector<Gamer> gamers = m_pStack->m_Portal.GetGamers();
    return gamers.empty() ? Gamer() : gamers[0];
  }

  QebPlatformTest::OfflineStack* m_pStack = nullptr;
};

TEST_F(QebPlatformPortalTest, TheStackComesUpOfflineAndGoesDownAgain) {
  ASSERT_TRUE(m_pStack->Open(true));
  // The bridge got the store's user as its login, the portal its gamer.
  const std::vector<Login> logins = m_pStack->m_Bridge.GetLogins();
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].GetCode(), kPortalTestUser);
  const Gamer gamer = FirstGamer();
  ASSERT_TRUE(gamer.IsValid());
  EXPECT_EQ(gamer.GetCode(), kPortalTestUser);
  EXPECT_EQ(gamer.GetResult(), kResult_Running);
  EXPECT_STREQ(gamer.GetName().GetText(), logins[0].GetName().GetText());
  EXPECT_TRUE(gamer.GetLogin() == logins[0]);
  // The pad binding waits for the game, with no pad.
  Docket binding;
  ASSERT_TRUE(m_pStack->m_Matron.TakePage("PadBinding", binding));
  uint64_t uCode = 0;
  uint32_t uPad = 0;
  XtsString operation;
  binding.GetUint64("GamerCode", uCode);
  binding.GetUint32("PadIndex", uPad);
  binding.GetString("Operation", operation);
  EXPECT_EQ(uCode, kPortalTestUser);
  EXPECT_EQ(uPad, 0xFFFFFFFFu);
  EXPECT_STREQ(operation.GetText(), "Insert");
  EXPECT_FALSE(m_pStack->m_Matron.TakePage("PadBinding", binding));
  // Every method closes with the matron.
  m_pStack->Close();
  EXPECT_FALSE(sys::IsStoreStarted());  // the bridge's kill shut the store down
}

TEST_F(QebPlatformPortalTest, AStoreThatIsNotRunningRefusesTheBridge) {
  delete m_pStack;
  m_pStack = new QebPlatformTest::OfflineStack("store_not_running = true;\n");
  EXPECT_FALSE(m_pStack->OpenBridge());
  EXPECT_EQ(m_pStack->m_Bridge.GetResult(), kResult_Steam_ClientNotRunning);
  // The set-up's dialog and the acknowledgement's both reach the game.
  Docket dialog;
  EXPECT_TRUE(m_pStack->m_Matron.TakePage("DialogReq", dialog));
  EXPECT_TRUE(m_pStack->PumpUntil([&] { return m_pStack->m_Matron.TakePage("DialogReq", dialog); }));
}

TEST_F(QebPlatformPortalTest, GamersSendInvolvementOnlyWhenItChanges) {
  ASSERT_TRUE(m_pStack->Open(false));
  Gamer gamer = FirstGamer();
  ASSERT_TRUE(gamer.IsValid());
  // One page at the gamer's creation.
  ASSERT_TRUE(m_pStack->PumpUntil([&] { return Online()->GetLeaderboard().GetInvolvedPages() == 1; }));
  const uint32_t uChanges = gamer.GetChangeCount();
  gamer.InsertInvolved(kInvolvedType_OnlineMatch);
  EXPECT_EQ(gamer.GetChangeCount(), uChanges + 1);
  gamer.InsertInvolved(kInvolvedType_OnlineMatch);  // already set: nothing
  EXPECT_EQ(gamer.GetChangeCount(), uChanges + 1);
  gamer.InsertInvolved(kInvolvedType_LoadingScreen);
  // Pages arrive in order: the third carries both bits, so no page was sent
  // for the repeated one.
  ASSERT_TRUE(m_pStack->PumpUntil([&] { return Online()->GetLeaderboard().GetInvolved() == 0x24u; }));
  EXPECT_EQ(Online()->GetLeaderboard().GetInvolvedPages(), 3u);
}

TEST_F(QebPlatformPortalTest, TheTargetsNoticesChangeGamersBansAndCapabilities) {
  ASSERT_TRUE(m_pStack->Open(false));
  Gamer gamer = FirstGamer();
  ASSERT_TRUE(gamer.IsValid());
  // Bans by gamer code; a type past the mask's eight is refused.
  QebAssertCapture asserts;
  FromTarget("PortalInsertBan", [](Docket& d) {
    d.SetUint64("GamerCode", kPortalTestUser);
    d.SetSint32("BanType", 7);
  });
  EXPECT_TRUE(gamer.HasBan(7));
  const uint32_t uChanges = gamer.GetChangeCount();
  for (int32_t iType : {8, -1, 40}) {
    FromTarget("PortalInsertBan", [iType](Docket& d) {
      d.SetUint64("GamerCode", kPortalTestUser);
      d.SetSint32("BanType", iType);
    });
    EXPECT_FALSE(gamer.HasBan(iType)) << iType;
  }
  EXPECT_EQ(gamer.GetChangeCount(), uChanges);
  EXPECT_EQ(asserts.Count(), 3u);
  FromTarget("PortalRemoveBan", [](Docket& d) {
    d.SetUint64("GamerCode", kPortalTestUser);
    d.SetSint32("BanType", 7);
  });
  EXPECT_FALSE(gamer.HasBan(7));
  // Capabilities: only bits 0 and 1 are ever asked.
  FromTarget("PortalSocialNetworkCaps", [](Docket& d) { d.SetUint32("SocialNetworkCaps", 0xFFFFFFFFu); });
  EXPECT_TRUE(m_pStack->m_Portal.HasSocialNetworkCap(0));
  EXPECT_TRUE(m_pStack->m_Portal.HasSocialNetworkCap(1));
  EXPECT_FALSE(m_pStack->m_Portal.HasSocialNetworkCap(2));
  // A party of one is no party, even for its member.
  auto party = [this](std::vector<uint64_t> codes) {
    FromTarget("PortalPartyMembers", [this, codes](Docket& d) {
      std::vector<Docket> members;
      for (uint64_t uCode : codes) {
        Docket member = m_pStack->m_Matron.CreateDocket("PortalRemoveGamer");
        member.SetUint64("GamerCode", uCode);
        members.push_back(member);
      }
      d.SetVector("Members", members);
    });
  };
  party({kPortalTestUser, 5});
  EXPECT_TRUE(gamer.IsPartyMember());
  party({kPortalTestUser});
  EXPECT_FALSE(gamer.IsPartyMember());
  // A real name is kept beside the gamer name.
  FromTarget("PortalUpdateGamer", [](Docket& d) {
    d.SetUint64("GamerCode", kPortalTestUser);
    d.SetUint32("Result", kResult_Running);
    d.SetString("GamerName", "Real Name");
    d.SetBool("IsRealName", true);
  });
  EXPECT_STREQ(gamer.GetName().GetText(), "Real Name");
  EXPECT_STRNE(gamer.GetName(true).GetText(), "Real Name");
}

TEST_F(QebPlatformPortalTest, AFailedGamerKeepsItsDataButSendsNothing) {
  ASSERT_TRUE(m_pStack->Open(false));
  Gamer gamer = FirstGamer();
  ASSERT_TRUE(gamer.IsValid());
  const XtsString name = gamer.GetName();
  FromTarget("PortalUpdateGamer", [&name](Docket& d) {
    d.SetUint64("GamerCode", kPortalTestUser);
    d.SetUint32("Result", kResult_Failure);
    d.SetString("GamerName", name);
  });
  EXPECT_EQ(gamer.GetResult(), kResult_Failure);
  EXPECT_EQ(gamer.GetCode(), kPortalTestUser);
  EXPECT_STREQ(gamer.GetName().GetText(), name.GetText());
  const uint32_t uGophers = Matron()->GetPendingGopherCount();
  gamer.SetPresence("Menus");
  EXPECT_EQ(Matron()->GetPendingGopherCount(), uGophers);  // no request was made
  // A later success does not revive it.
  FromTarget("PortalUpdateGamer", [](Docket& d) {
    d.SetUint64("GamerCode", kPortalTestUser);
    d.SetUint32("Result", kResult_Running);
  });
  EXPECT_EQ(gamer.GetResult(), kResult_Failure);
  // Removal leaves the handle usable and the portal empty.
  FromTarget("PortalRemoveGamer", [](Docket& d) {
    d.SetUint64("GamerCode", kPortalTestUser);
    d.SetUint32("Result", kResult_Success);
  });
  EXPECT_TRUE(m_pStack->m_Portal.GetGamers().empty());
  EXPECT_EQ(gamer.GetCode(), kPortalTestUser);
}

TEST_F(QebPlatformPortalTest, StorageRequestsListTheDeclaredFiles) {
  ASSERT_TRUE(m_pStack->Open(true));
  StorageImpl* pStorage = m_pStack->m_Storage.GetImpl();
  GamerImpl* pGamer = FirstGamer().GetImpl();
  ASSERT_NE(pGamer, nullptr);
  // The persistence part lists remote files as there, without asking, and
  // answers with the list it was sent: the gopher receives the list the
  // storage built.
  auto names = [this](const ImplPtr<GopherImpl>& gopher) {
    EXPECT_TRUE(m_pStack->PumpUntil([&] { return gopher->GetResult() != kResult_Pending; }));
    EXPECT_EQ(gopher->GetResult(), kResult_Success);
    std::string text;
    const DataVector& files = gopher->GetAnswers();
    for (uint32_t i = 0; i < files.GetCount(); ++i) {
      const auto* pFile = static_cast<const DataPageImpl*>(files[i].GetImpl());
      EXPECT_TRUE(pFile->IsKindOf(kClassId_FileData));
      XtsString name;
      XtsString area;
      uint64_t uGamer = 0;
      pFile->Get("Name", name);
      pFile->Get("Area", area);
      pFile->Get("GamerCode", uGamer);
      EXPECT_EQ(uGamer, kPortalTestUser);
      text += std::string(name.GetText()) + ":" + area.GetText() + " ";
    }
    return text;
  };
  EXPECT_EQ(names(pStorage->EnumerateArray(pGamer, "slot", 3)), "Slot1:user Slot2:user Slot3:user ");
  {
    QebAssertCapture asserts;  // an empty list is reported by the part
    EXPECT_EQ(names(pStorage->EnumerateArray(pGamer, "Slot", 0)), "");
  }
  EXPECT_EQ(names(pStorage->Enumerate(pGamer, {"Options", "Stats"}, "dat")), "Keys:user Audio:shared Stats:user ");
  EXPECT_EQ(names(pStorage->Enumerate(pGamer, {"Saves"}, "dat")), "Slot:user Keys:user Audio:shared ");
  EXPECT_EQ(pStorage->GetPendingGopherCount(), 0u);
  {
    QebAssertCapture asserts;
    EXPECT_EQ(names(pStorage->EnumerateArray(pGamer, "Missing", 2)), "");
    EXPECT_TRUE(asserts.HasExpression("dat"));
  }
  // An acknowledgement whose gopher id nobody waits for still ends the wait.
  ImplPtr<GopherImpl> gopher = pStorage->Load(pGamer, DataVector());
  Docket stray = m_pStack->m_Matron.CreateDocket("StorageLoadAck");
  stray.SetUint32("Gophid", gopher->GetGophid() + 1000);
  stray.SetUint32("Result", kResult_Success);
  EXPECT_TRUE(pStorage->HandlePage(stray.GetImpl()));
  EXPECT_EQ(pStorage->GetTickerExpect(), 0u);
  EXPECT_EQ(pStorage->GetPendingGopherCount(), 1u);
  EXPECT_EQ(gopher->GetResult(), kResult_Pending);
}

std::vector<std::string>& StorageTraces() {
  static std::vector<std::string> s_Lines;
  return s_Lines;
}
void KeepStorageTrace(const char* pszLine) { StorageTraces().emplace_back(pszLine); }

TEST_F(QebPlatformPortalTest, EachAcknowledgedFileRecordIsTracedWithItsNameExistsAndResult) {
  ASSERT_TRUE(m_pStack->Open(true));
  StorageTraces().clear();
  const StorageImpl::TraceHook pfnOld = StorageImpl::SetTraceHook(&KeepStorageTrace);
  StorageImpl* pStorage = m_pStack->m_Storage.GetImpl();
  GamerImpl* pGamer = FirstGamer().GetImpl();
  ASSERT_NE(pGamer, nullptr);
  // An enumeration the target answers: one line per record, in list order.
  ImplPtr<GopherImpl> listed = pStorage->EnumerateArray(pGamer, "Slot", 2);
  ASSERT_TRUE(m_pStack->PumpUntil([&] { return listed->GetResult() != kResult_Pending; }));
  EXPECT_EQ(StorageTraces(), (std::vector<std::string>{"file 0 'Slot1' Exists true Result kResult_Success",
                                                       "file 1 'Slot2' Exists true Result kResult_Success"}));
  // An acknowledgement nobody awaits is taken without a trace; the awaited
  // one traces its records, a failed file and a page that is no file record
  // among them (reported, still traced).
  StorageTraces().clear();
  // The target reads the load's request on its own thread and reports the
  // empty list there. A report on another thread while this one's is made
  // is dropped, so the acknowledgement below waits for the target's report.
  QebAssertCapture targetReports;
  ImplPtr<GopherImpl> loading = pStorage->Load(pGamer, DataVector());
  for (int i = 0; i < 10000 && !targetReports.HasExpression("StorageFileDataList"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(targetReports.HasExpression("StorageFileDataList"));
  auto ack = [&](const char* pszForm) {
    Docket page = m_pStack->m_Matron.CreateDocket(pszForm);
    Docket missing = m_pStack->m_Matron.CreateDocket("StorageFileData");
    missing.SetString("Name", XtsString("MainData"));
    missing.SetUint32("Result", kResult_Failure);
    DataVector files;
    files.Add(Object(missing.GetImpl()));
    files.Add(Object(m_pStack->m_Matron.CreateDocket("StorageLoadAck").GetImpl()));
    page.GetImpl()->Set("StorageFileDataList", files);
    page.SetUint32("Gophid", loading->GetGophid());
    page.SetUint32("Result", kResult_Failure);
    return page;
  };
  EXPECT_TRUE(pStorage->HandlePage(ack("StorageSaveAck").GetImpl()));
  EXPECT_TRUE(StorageTraces().empty());
  {
    QebAssertCapture asserts;
    EXPECT_TRUE(pStorage->HandlePage(ack("StorageLoadAck").GetImpl()));
    EXPECT_TRUE(asserts.HasExpression("Object->IsKindOf(kClassId_FileData)"));
  }
  EXPECT_EQ(StorageTraces(), (std::vector<std::string>{"file 0 'MainData' Exists false Result kResult_Failure",
                                                       "file 1 '' Exists false Result kResult_Success"}));
  EXPECT_EQ(loading->GetResult(), kResult_Failure);
  // The storage's end is traced with its result.
  StorageTraces().clear();
  m_pStack->m_Storage.Close();
  ASSERT_TRUE(m_pStack->PumpUntil([&] { return !StorageTraces().empty(); }));
  EXPECT_EQ(StorageTraces().back().rfind("stopped: ", 0), 0u) << StorageTraces().back();
  StorageImpl::SetTraceHook(pfnOld);
}

TEST_F(QebPlatformPortalTest, AnOpenedDialogIsShownThroughTheIncomingPipeAsACopy) {
  ASSERT_TRUE(m_pStack->OpenBridge());
  QebAssertCapture asserts;
  const Docket opened = m_pStack->m_Matron.OpenDialog("SteamNotRunning");
  ASSERT_TRUE(opened.IsValid());
  uint32_t uCode = 0;
  EXPECT_TRUE(opened.GetUint32("DialogCode", uCode));
  EXPECT_NE(uCode & 0x80000000u, 0u);
  m_pStack->m_Matron.Update();
  // The game's queue has a page of its own with the same contents.
  Docket shown;
  ASSERT_TRUE(m_pStack->m_Matron.TakePage("DialogReq", shown));
  EXPECT_NE(shown.GetImpl(), opened.GetImpl());
  uint32_t uShownCode = 0;
  XtsString title;
  shown.GetUint32("DialogCode", uShownCode);
  shown.GetString("TitleIdent", title);
  EXPECT_EQ(uShownCode, uCode);
  EXPECT_STREQ(title.GetText(), "Steam");
  EXPECT_EQ(opened.GetImpl()->GetRefs(), 1u);
  EXPECT_EQ(asserts.Count(), 0u);  // no shared page went through a pipe
  EXPECT_FALSE(m_pStack->m_Matron.OpenDialog("NoSuchDialog").IsValid());
  EXPECT_FALSE(QebPlatform::Matron().OpenDialog("SteamNotRunning").IsValid());
}

}  // namespace
