/*
 * Tests the Steam system part by offering it request pages and reading the pages it posts in
 * return. In the first fixture the switch has no pump thread: answers stay in it until a test
 * drains them, and delayed work moves only when the test calls Update, so the number of updates is
 * exact. The store runs offline there, with a local user. The second fixture builds the whole
 * stack against a store service process and follows an award and a friend request from end to end.
 * The store and the achievement queue are shared by the process, so each fixture shuts them down
 * again.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <memory>
#include <sstream>

#include "qeb/qebplatform/QebPlatformAchievementQueue.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebplatform/QebPlatformSystemSteam.h"
#include "qeb/stream/XFileSystemStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "sys/store/SysStore.h"
#include "sys/store/SysStoreClient.h"
#include "tests/qeb/qebplatform/QebPlatformStackFiles.h"
#include "tests/qeb/qebplatform/QebPlatformStackSupport.h"
#include "tests/qeb/qebplatform/QebPlatformTestSupport.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/StoreServiceProcess.h"

namespace {

using namespace QebPlatform;

// A system part with pumps of its own, to fill the pump list.
class PumpedSystem : public SystemSteam {
 public:
  // The four pumps do the same thing but are separate functions, because the pump list tells its
  // entries apart by member pointer.
  void P1() { ++m_iRuns; }
  void P2() { ++m_iRuns; }
  void P3() { ++m_iRuns; }
  void P4() { ++m_iRuns; }
  // One counter for all four pumps, so one Update raises it by the number of them still in the
  // list.
  int m_iRuns = 0;
};

class QebPlatformSystemSteamTest : public QebPlatformTest::PlatformDataFixture {
 protected:
  // The forms come first, because the switch and the system part are handed the dictionary. The
  // switch comes before the system part, which posts its answers there.
  void SetUp() override {
    PlatformDataFixture::SetUp();
    Import("Applet",
           "data_forms = { AppletMsg = { Text = kClassId_String; }\n"
           "  DialogReq = AppletMsg { DialogCode = kClassId_Uint32; TitleIdent = kClassId_String;"
           " BodyIdent = kClassId_String; Button1Ident = kClassId_String; Highlight = kClassId_String;"
           " Pri = kClassId_Uint32; }\n"
           "  GopherAnswer = { Gophid = kClassId_Uint32; Result = kClassId_Uint32; Answer = kClassId_Vector; } }\n");
    Import("Bridge", QebPlatformTest::StackForms());
    Import("Keyboard", (std::string("data_forms = {\n") + QebPlatformTest::KeyboardForms() + "}\n").c_str());
    // "Win" is the only achievement with a store name. The two dialogs differ in their title,
    // which lets a test tell which one was raised.
    m_Config = QebPlatformTest::ParseTree(
        "Target = { AchievementsDefs = { Win = \"ACH_WIN\"; } dialogs = {\n"
        "  GamerOnlineConnectionLost = { TitleIdent = \"Lost\"; }\n"
        "  GamerOnlineConnectionLostInGame = { TitleIdent = \"LostInGame\"; } } }");
    ASSERT_TRUE(m_Config);
    m_Settings = new QebScript::Datum;
    m_Switch = new QebPlatformTest::PumplessSwitch(m_Config.Get(), m_Dict.Get());
    m_System = new PumpedSystem;
    m_System->Initialise(m_Config.Get(), m_Dict.Get(), m_Settings.Get(), m_Switch.Get());
    sys::StoreInit();  // offline: the local user, no statistics
  }
  // The system part goes first because it was given the switch, the settings and the
  // configuration; the store is shut down once nothing here uses it.
  void TearDown() override {
    m_System.Reset();
    m_Switch.Reset();
    m_Config.Release();
    m_Settings.Release();
    sys::StoreShutdown();
    PlatformDataFixture::TearDown();
  }
  // Takes the pages out of the switch, so each call returns only what was posted since the last
  // one.
  std::vector<ImplPtr<DataPageImpl>> Drain() { return m_Switch->TakeAll(); }
  ImplPtr<DataPageImpl> Page(const char* pszForm) { return m_Switch->CreatePage(pszForm); }
  // Returns whether the system part took the page; false leaves it to the next part.
  bool Offer(const ImplPtr<DataPageImpl>& page) { return m_System->HandlePage(page.Get()); }
  static uint32_t U32(const ImplPtr<DataPageImpl>& page, const char* pszField) {
    uint32_t u = 0;
    page->Get(pszField, u);
    return u;
  }
  static std::string Str(const ImplPtr<DataPageImpl>& page, const char* pszField) {
    XtsString text;
    page->Get(pszField, text);
    return text.GetText();
  }
  static DataVector Vec(const ImplPtr<DataPageImpl>& page, const char* pszField) {
    DataVector v;
    page->Get(pszField, v);
    return v;
  }
  // The cast is not checked: the entry must be a page and i must be below the count.
  static ImplPtr<DataPageImpl> At(const DataVector& v, uint32_t i) { return static_cast<DataPageImpl*>(v[i].GetImpl()); }
  // Builds a request with one item page per name. An empty list gives a valid request with an
  // empty vector.
  ImplPtr<DataPageImpl> AwardRequest(uint32_t uGophid, const std::vector<const char*>& names) {
    ImplPtr<DataPageImpl> page = Page("PortalAwardAchievements");
    page->Set("Gophid", uGophid);
    DataVector items;
    for (const char* pszName : names) {
      ImplPtr<DataPageImpl> item = Page("AchievementsDataItem");
      item->Set("AchievementName", XtsString(pszName));
      items.Add(Object(item.Get()));
    }
    page->Set("AchievementsData", items);
    return page;
  }
  // The mask replaces the previous one. In these tests 0x2 leads to the menu dialog and 0x8 to the
  // in-game one. The page is taken even when it names another gamer, whose mask is then ignored.
  void SetInvolvement(uint64_t uGamer, uint32_t uMask) {
    ImplPtr<DataPageImpl> page = Page("TargetUpdateInvolved");
    page->Set("GamerCode", uGamer);
    page->Set("Involved", uMask);
    EXPECT_TRUE(Offer(page));
  }
  // Raising only queues the event; running the callbacks delivers it, here on the test's own
  // thread.
  void Servers(int32_t iCallback) {
    sys::RaiseStoreCallback(iCallback);
    sys::RunStoreCallbacks();
  }

  QebPtr<QebScript::Datum> m_Config;
  QebPtr<QebScript::Datum> m_Settings;
  ImplPtr<QebPlatformTest::PumplessSwitch> m_Switch;
  ImplPtr<PumpedSystem> m_System;
};

TEST_F(QebPlatformSystemSteamTest, TheAwardAnswerLeavesOnTheTenthUpdateAndASecondAwardFailsMeanwhile) {
  // "Unknown" has no store name and counts as awarded; "Win" cannot be set
  // offline and is left out.
  EXPECT_TRUE(Offer(AwardRequest(5, {"Unknown", "Win"})));
  EXPECT_TRUE(m_System->HasPump(&SystemSteam::AwardPump));
  // Only one award can be in progress. The second is still taken, but is answered at once with a
  // failure, its own id and an empty answer, and the first goes on undisturbed.
  EXPECT_TRUE(Offer(AwardRequest(6, {"Other"})));
  std::vector<ImplPtr<DataPageImpl>> pages = Drain();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(U32(pages[0], "Gophid"), 6u);
  EXPECT_EQ(U32(pages[0], "Result"), kResult_Failure);
  EXPECT_EQ(Vec(pages[0], "Answer").GetCount(), 0u);
  // Nine updates pass without an answer and the tenth posts it, so the delay is counted in updates
  // and not in time.
  for (int i = 0; i < 9; ++i) m_System->Update();
  EXPECT_TRUE(Drain().empty());
  m_System->Update();
  pages = Drain();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(U32(pages[0], "Gophid"), 5u);
  // The result is a success although "Win" was not set; which names were awarded has to be read
  // from the answer list.
  EXPECT_EQ(U32(pages[0], "Result"), kResult_Success);
  const DataVector answer = Vec(pages[0], "Answer");
  ASSERT_EQ(answer.GetCount(), 1u);
  EXPECT_EQ(Str(At(answer, 0), "AchievementName"), "Unknown");
  // The pump removes itself with its answer, and that is what makes room for the next award.
  EXPECT_FALSE(m_System->HasPump(&SystemSteam::AwardPump));
  // The next award is taken again.
  EXPECT_TRUE(Offer(AwardRequest(7, {})));
  // No immediate failure page means the award was accepted and is waiting for its own ten updates.
  EXPECT_TRUE(Drain().empty());
}

TEST_F(QebPlatformSystemSteamTest, ThePumpListRefusesASixthPumpAndADuplicate) {
  QebAssertCapture asserts;
  using P = SystemSteam::Pump;
  // The casts turn pointers to members of PumpedSystem into the base class's pump type. Calling
  // them is valid because m_System really is a PumpedSystem.
  for (P pump : {static_cast<P>(&PumpedSystem::P1), static_cast<P>(&PumpedSystem::P2),
                 static_cast<P>(&PumpedSystem::P3), static_cast<P>(&PumpedSystem::P4)})
    EXPECT_TRUE(m_System->AddPump(pump));
  // The list holds four pumps and still has a free place, so it is the duplicate that is refused
  // here and not a full list.
  EXPECT_FALSE(m_System->AddPump(static_cast<P>(&PumpedSystem::P2)));
  EXPECT_TRUE(asserts.HasExpression("attempting to add the same pump twice in SystemSteam::AddPump"));
  // The fifth pump fills the list.
  EXPECT_TRUE(m_System->AddPump(&SystemSteam::NewsPump));
  // A full list: the award is answered at once with a failure.
  EXPECT_TRUE(Offer(AwardRequest(3, {"Unknown"})));
  EXPECT_TRUE(asserts.HasExpression("SystemSteam pump list has overflowed"));
  const std::vector<ImplPtr<DataPageImpl>> pages = Drain();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(U32(pages[0], "Result"), kResult_Failure);
  m_System->Update();
  // Four pumps ran once each.
  EXPECT_EQ(m_System->m_iRuns, 4);
  m_System->RemovePump(static_cast<P>(&PumpedSystem::P3));
  // The second removal finds nothing and only asserts; the rest of the list stays as it was.
  m_System->RemovePump(static_cast<P>(&PumpedSystem::P3));
  EXPECT_TRUE(asserts.HasExpression("failed to find specified pump in SystemSteam::RemovePump"));
  m_System->Update();
  // P1, P2 and P4 are left: 4 + 3 = 7.
  EXPECT_EQ(m_System->m_iRuns, 7);
}

TEST_F(QebPlatformSystemSteamTest, TheNewsQueueKeepsTheLastSixteenForOneCheck) {
  for (uint32_t i = 1; i <= 17; ++i) {
    // One page of the other form is mixed in, to show that both go into the same queue and come
    // out as NewsDataRecv.
    ImplPtr<DataPageImpl> news = Page(i == 9 ? "NewsDataSend" : "NewsDataRecv");
    news->Set("TextHash", i);
    news->Set("Priority", i * 10);
    EXPECT_TRUE(Offer(news));
  }
  // The seventeenth page pushed out the oldest, number 1.
  EXPECT_EQ(m_System->GetNewsCount(), 16);
  ImplPtr<DataPageImpl> check = Page("NewsDataCheck");
  check->Set("Gophid", 40u);
  EXPECT_TRUE(Offer(check));
  // The check only adds the pump; the queue is handed over in the next Update.
  EXPECT_TRUE(Drain().empty());
  m_System->Update();
  std::vector<ImplPtr<DataPageImpl>> pages = Drain();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(U32(pages[0], "Gophid"), 40u);
  const DataVector answer = Vec(pages[0], "Answer");
  ASSERT_EQ(answer.GetCount(), 16u);
  for (uint32_t i = 0; i < 16; ++i) {
    EXPECT_EQ(At(answer, i)->GetCode(), FieldKey("NewsDataRecv"));
    // Number 1 is gone, so index 0 holds 2 and index 15 holds 17, oldest first.
    EXPECT_EQ(U32(At(answer, i), "TextHash"), i + 2);
    EXPECT_EQ(U32(At(answer, i), "Priority"), (i + 2) * 10);
  }
  // Answering empties the queue, so the same news is not delivered twice.
  EXPECT_EQ(m_System->GetNewsCount(), 0);
  // An empty queue: the check waits for the next page; a second check
  // replaces the id and reports the duplicate pump.
  QebAssertCapture asserts;
  check->Set("Gophid", 41u);
  EXPECT_TRUE(Offer(check));
  // The pump runs but finds no news, so it posts nothing and stays in the list.
  m_System->Update();
  EXPECT_TRUE(Drain().empty());
  check->Set("Gophid", 42u);
  EXPECT_TRUE(Offer(check));
  EXPECT_TRUE(asserts.HasExpression("attempting to add the same pump twice"));
  EXPECT_TRUE(Offer(Page("NewsDataRecv")));
  m_System->Update();
  pages = Drain();
  ASSERT_EQ(pages.size(), 1u);
  // Only the latest id is answered; the check with id 41 gets no page.
  EXPECT_EQ(U32(pages[0], "Gophid"), 42u);
  // The pump left the list with its answer, so one check brings one answer.
  m_System->Update();
  EXPECT_TRUE(Drain().empty());
  // A stop without a check only reports it.
  asserts.Clear();
  // The page is taken even though there was no check to stop.
  EXPECT_TRUE(Offer(Page("NewsDataCheckStop")));
  EXPECT_TRUE(asserts.HasExpression("failed to find specified pump"));
}

TEST_F(QebPlatformSystemSteamTest, LosingTheServersInTheOnlineMenusRaisesOneDialogUntilItIsAcknowledged) {
  const uint64_t uUser = sys::GetStoreUserId();
  ASSERT_NE(uUser, 0u);
  // The mask counts only for the store's own user, so a code one higher must leave the involvement
  // at 0.
  SetInvolvement(uUser + 1, 0x2u | 0x8u);  // another gamer: nothing changes
  EXPECT_EQ(m_System->GetInvolvement(), 0u);
  SetInvolvement(uUser, 0x2u | 0x8u);
  m_System->Update();
  EXPECT_TRUE(Drain().empty());  // the servers are there
  Servers(sys::kStoreCallback_ServersDisconnected);
  EXPECT_FALSE(m_System->IsServersConnected());
  m_System->Update();
  std::vector<ImplPtr<DataPageImpl>> pages = Drain();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0]->GetCode(), FieldKey("DialogReq"));
  // Both bits are set and the in-game dialog wins; only one page is raised.
  EXPECT_EQ(Str(pages[0], "TitleIdent"), "LostInGame");
  const uint32_t uCode = U32(pages[0], "DialogCode");
  EXPECT_EQ(m_System->GetInGameDialogCode(), uCode);
  // Raising the dialog cleared bit 0x2 and left 0x8: 0xA becomes 0x8. With the bit gone, later
  // updates do not raise the dialog again.
  EXPECT_EQ(m_System->GetInvolvement(), 0x8u);
  // Bit 1 set again: nothing until the dialog's acknowledgement.
  SetInvolvement(uUser, 0x2u | 0x8u);
  m_System->Update();
  EXPECT_TRUE(Drain().empty());
  ImplPtr<DataPageImpl> ack = Page("DialogAck");
  ack->Set("DialogCode", uCode + 1);
  // Refusing a foreign code matters, because the acknowledgement may belong to a dialog that
  // another part has raised.
  EXPECT_FALSE(Offer(ack));  // another dialog's: not taken
  ack->Set("DialogCode", uCode);
  EXPECT_TRUE(Offer(ack));
  pages = Drain();
  ASSERT_EQ(pages.size(), 1u);
  // The acknowledgement is answered with a request for the in-game menu, and clearing the stored
  // code allows the next dialog.
  EXPECT_EQ(pages[0]->GetCode(), FieldKey("InGameMenuReq"));
  EXPECT_EQ(m_System->GetInGameDialogCode(), SystemSteam::kNoDialog);
  // Bit 0x2 was set again while the dialog was open and the servers are still away, so this update
  // raises a new one at once.
  m_System->Update();
  pages = Drain();
  ASSERT_EQ(pages.size(), 1u);  // the next loss after the acknowledgement
  // The menu dialog, and the menu's answer.
  SetInvolvement(uUser, 0x2u);
  m_System->Update();
  pages = Drain();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Str(pages[0], "TitleIdent"), "Lost");
  ack->Set("DialogCode", U32(pages[0], "DialogCode"));
  EXPECT_TRUE(Offer(ack));
  pages = Drain();
  ASSERT_EQ(pages.size(), 1u);
  // The code decides the follow-up: the menu dialog leads to the main menu and not to the in-game
  // one.
  EXPECT_EQ(pages[0]->GetCode(), FieldKey("MainMenuReq"));
  // Regained servers raise nothing.
  Servers(sys::kStoreCallback_ServersConnected);
  SetInvolvement(uUser, 0x2u);
  m_System->Update();
  EXPECT_TRUE(Drain().empty());
  // The bit is cleared only when a dialog is raised, so with the servers back it stays set.
  EXPECT_EQ(m_System->GetInvolvement(), 0x2u);
}

// Requests and data of one naming family are turned into the matching form of the other, in both
// directions. Each page taken posts exactly one page.
TEST_F(QebPlatformSystemSteamTest, TheKeyboardAndPadPagesAreRelayed) {
  ImplPtr<DataPageImpl> open = Page("OskOpenReq");
  open->Set("GamerUsed", true);
  open->Set("GamerCode", uint64_t{99});
  open->Set("MaxLen", 12u);
  open->Set("Title", XtsString("T"));
  open->Set("Instructions", XtsString("I"));
  open->Set("Description", XtsString("D"));
  open->Set("Default", XtsString("F"));
  open->Set("ForceFocus", true);
  EXPECT_TRUE(Offer(open));
  std::vector<ImplPtr<DataPageImpl>> pages = Drain();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0]->GetCode(), FieldKey("VkInputOpenReq"));
  bool bUsed = false, bFocus = false;
  uint64_t uGamer = 0;
  pages[0]->Get("GamerUsed", bUsed);
  pages[0]->Get("ForceFocus", bFocus);
  pages[0]->Get("GamerCode", uGamer);
  EXPECT_TRUE(bUsed && bFocus);
  EXPECT_EQ(uGamer, 99u);
  EXPECT_EQ(U32(pages[0], "MaxLen"), 12u);
  // Four different letters joined in a fixed order catch a missing text as well as two texts that
  // were swapped.
  EXPECT_EQ(Str(pages[0], "Title") + Str(pages[0], "Instructions") + Str(pages[0], "Description") +
                Str(pages[0], "Default"),
            "TIDF");
  const struct {
    const char* pszIn;
    const char* pszOut;
  } kRelays[] = {{"VkInputDataSyn", "OskDataSyn"},  {"OskDataDen", "VkInputDataDen"},
                 {"VkInputOpenAck", "OskOpenAck"},  {"VkInputKillAck", "OskKillAck"},
                 {"OskKillReq", "VkInputKillReq"}};
  // Both fields are set on each incoming page, and the name of the outgoing form decides which is
  // checked: Data pages carry Input, Ack pages carry Result, and the kill request is checked by
  // its code alone.
  for (const auto& relay : kRelays) {
    ImplPtr<DataPageImpl> in = Page(relay.pszIn);
    in->Set("Input", XtsString("typed"));
    in->Set("Result", uint32_t{kResult_Running});
    EXPECT_TRUE(Offer(in)) << relay.pszIn;
    pages = Drain();
    ASSERT_EQ(pages.size(), 1u) << relay.pszIn;
    EXPECT_EQ(pages[0]->GetCode(), FieldKey(relay.pszOut)) << relay.pszIn;
    if (std::string(relay.pszOut).find("Data") != std::string::npos) {
      EXPECT_EQ(Str(pages[0], "Input"), "typed");
    }
    if (std::string(relay.pszOut).find("Ack") != std::string::npos) {
      EXPECT_EQ(U32(pages[0], "Result"), kResult_Running);
    }
  }
  ImplPtr<DataPageImpl> pad = Page("ControllerConnection");
  pad->Set("GamerCode", uint64_t{99});
  pad->Set("Arg", int32_t{-1});
  pad->Set("ArgUint", 3u);
  EXPECT_TRUE(Offer(pad));
  pages = Drain();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0]->GetCode(), FieldKey("PadBinding"));
  EXPECT_EQ(Str(pages[0], "Operation"), "Update");
  // The signed -1 in Arg arrives in an unsigned field, where it reads as 0xFFFFFFFF.
  EXPECT_EQ(U32(pages[0], "PadIndex"), 0xFFFFFFFFu);
  EXPECT_EQ(U32(pages[0], "ArgUint"), 3u);
}

// These requests are answered within HandlePage, so no Update is needed before the pages are
// drained.
TEST_F(QebPlatformSystemSteamTest, OverlayAppFriendAndContentRequestsAreAnswered) {
  const struct {
    const char* pszForm;
    Result expected;
    uint32_t uAnswers;
  } kCases[] = {
      {"AchievementsReq", kResult_Success, 0},
      {"CommunityPlaceReq", kResult_Success, 0},
      {"GamerDetailsReq", kResult_Success, 0},
      // Nothing is launched: this platform has no other store applications.
      {"OpenAppReq", kResult_Failure, 0},
      // Offline: no friends, and without a data root no content folders.
      {"FriendListReq", kResult_Success, 1},
      {"ListDLCEnumReq", kResult_Success, 0},
  };
  uint32_t uGophid = 100;
  for (const auto& c : kCases) {
    ImplPtr<DataPageImpl> request = Page(c.pszForm);
    // Each request gets a new id, 101 to 106, so an answer left over from an earlier case cannot
    // pass for the current one.
    request->Set("Gophid", ++uGophid);
    EXPECT_TRUE(Offer(request)) << c.pszForm;
    const std::vector<ImplPtr<DataPageImpl>> pages = Drain();
    ASSERT_EQ(pages.size(), 1u) << c.pszForm;
    EXPECT_EQ(U32(pages[0], "Gophid"), uGophid);
    EXPECT_EQ(U32(pages[0], "Result"), c.expected) << c.pszForm;
    EXPECT_EQ(Vec(pages[0], "Answer").GetCount(), c.uAnswers) << c.pszForm;
  }
  // The friend list is one page, with no entries offline.
  ImplPtr<DataPageImpl> request = Page("FriendListReq");
  request->Set("GamerCode", uint64_t{5});
  EXPECT_TRUE(Offer(request));
  const std::vector<ImplPtr<DataPageImpl>> pages = Drain();
  // at() throws if no page came, where an index would read past the end of the vector.
  const ImplPtr<DataPageImpl> data = At(Vec(pages.at(0), "Answer"), 0);
  EXPECT_EQ(data->GetCode(), FieldKey("FriendListData"));
  EXPECT_EQ(Vec(data, "FriendData").GetCount(), 0u);
  // Unknown pages are left to the next part.
  EXPECT_FALSE(Offer(Page("TextData")));
}

// The folders are found through the default file system, so the test puts a storage of its own in
// place with "root" pointing at a temporary folder.
TEST_F(QebPlatformSystemSteamTest, TheContentFoldersUnderTheRootAreListedInNameOrder) {
  // The process id keeps test runs that go on at the same time out of each other's folder;
  // anything left under the same name is removed first.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("qeb_system_dlc_" + std::to_string(static_cast<long>(::getpid())));
  std::filesystem::remove_all(root);
  // Pack2 is created before Pack1, so a listing in order of creation would fail the check.
  std::filesystem::create_directories(root / "DLC" / "Pack2");
  std::filesystem::create_directories(root / "DLC" / "Pack1");
  // A plain file beside the folders must not appear in the answer.
  std::ofstream(root / "DLC" / "notes.txt") << "a file, not a folder";
  // The default file system is shared by the whole process. This reference keeps the old one alive
  // while it is replaced.
  QebPtr<IXStorage> previous = QebGetDefaultFileSystem();
  QebPtr<XMultiStorage> multi{XMultiStorage::Create()};
  QebPtr<XFileSystemStorage> host{new XFileSystemStorage()};
  multi->AddStorage(host);
  multi->AddAlias("root", (root.string() + "/").c_str(), nullptr);
  QebSetDefaultFileSystem(multi.Get());
  ImplPtr<DataPageImpl> request = Page("ListDLCEnumReq");
  request->Set("Gophid", 12u);
  EXPECT_TRUE(Offer(request));
  // Restored before the first ASSERT, which could leave the test early and pass the temporary
  // storage on to later tests. The answer has already been built inside HandlePage.
  QebSetDefaultFileSystem(previous.Get());
  const std::vector<ImplPtr<DataPageImpl>> pages = Drain();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(U32(pages[0], "Result"), kResult_Success);
  const DataVector answer = Vec(pages[0], "Answer");
  ASSERT_EQ(answer.GetCount(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    const std::string strPath = Str(At(answer, i), "Path");
    EXPECT_EQ(strPath, Str(At(answer, i), "DisplayName"));
    // Index 0 is Pack1 and index 1 is Pack2. Comparing as paths and not as text ignores doubled
    // separators.
    EXPECT_EQ(std::filesystem::path(strPath), std::filesystem::absolute(root / "DLC" / ("Pack" + std::to_string(i + 1))));
    bool bValid = false;
    At(answer, i)->Get("Valid", bValid);
    EXPECT_TRUE(bValid);
  }
  std::filesystem::remove_all(root);
}

TEST(QebPlatformSystemSteamPathTest, AnAppPathIsCutToItsBufferAndJoinedWithASeparator) {
  // The arguments are the folder, its reported length, the size of its buffer and the application
  // name. The 16 is the exact length of this folder, so nothing is cut.
  EXPECT_EQ(SystemSteam::BuildAppPath("/opt/games/other", 16, 1024, "run"), "/opt/games/other/run.exe");
  const std::string strLong(2000, 'a');
  const std::string strPath = SystemSteam::BuildAppPath(strLong.c_str(), 2000, 2001, "x");
  // 2000 characters are cut to 1023, which is 1024 with the terminator; the separator, the name
  // and ".exe" are added after the cut.
  EXPECT_EQ(strPath, std::string(1023, 'a') + "/x.exe");
  // A length past the buffer is never read past it.
  const char szShort[8] = "abc";
  // The length claims 5000 in a buffer of 8, and the copy ends at the terminator after "abc".
  EXPECT_EQ(SystemSteam::BuildAppPath(szShort, 5000, sizeof szShort, "y"), "abc/y.exe");
  // A null folder and a null name count as empty, which leaves the separator and the extension.
  EXPECT_EQ(SystemSteam::BuildAppPath(nullptr, 10, 10, nullptr), "/.exe");
}

// The whole stack on the store service: a gamer's award goes from the
// queue through the portal to the system part, which sets and stores it in
// the service; the queue learns that it is held. The friend list names the
// service's other users.
class QebPlatformSystemSteamStackTest : public ::testing::Test {
 protected:
  // The stack goes first because it uses the store, then the store is shut down, and the socket
  // setting is dropped last. Resetting an already closed or never opened stack is harmless.
  void TearDown() override {
    m_pStack.reset();
    sys::StoreShutdown();
    m_StoreSocket.reset();
  }
  void Open(const std::string& strSocket) {
    // The variable must be set before the stack opens, since that is when the store looks for its
    // service. An empty name leaves the environment as it is.
    if (!strSocket.empty()) m_StoreSocket.emplace("ZARNS_STORE_SOCKET", strSocket);
    m_pStack = std::make_unique<QebPlatformTest::OfflineStack>("AchievementsDefs = { Win = \"ACH_WIN\"; }\n");
    ASSERT_TRUE(m_pStack->Open(false));
  }
  // Returns -1 both for a gamer without an entry and for a name not in the queue, so a wait on a
  // state simply goes on until the item appears.
  int32_t QueueState(uint64_t uGamer, const char* pszName) const {
    const AchievementQueue::Entry* pEntry = AchievementQueue::Get().FindEntry(uGamer);
    if (pEntry != nullptr)
      for (const AchievementQueue::Item& item : pEntry->items)
        if (std::string(item.name.GetText()) == pszName) return item.iState;
    return -1;
  }
  std::unique_ptr<QebPlatformTest::OfflineStack> m_pStack;
  std::optional<test_support::ScopedEnvironment> m_StoreSocket;
};

TEST_F(QebPlatformSystemSteamStackTest, AnAwardIsStoredInTheServiceAndConfirmedToTheQueue) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  // A second user, connected before the stack opens, so that the friend list has somebody to name.
  sys::StoreClient other;
  ASSERT_TRUE(other.Connect(service.GetSocket(), 0, "Other", 5000));
  Open(service.GetSocket());
  // Without this check the test could run against the offline store, where "Win" cannot be set and
  // the wait below would not end well.
  ASSERT_TRUE(sys::IsStoreOnline());
  std::vector<Gamer> gamers = m_pStack->m_Portal.GetGamers();
  ASSERT_EQ(gamers.size(), 1u);
  Gamer gamer = gamers[0];
  EXPECT_TRUE(AchievementQueue::Get().IsStartedOn(m_pStack->m_Portal.GetImpl()));
  gamer.AwardAchievement("Win");
  gamer.AwardAchievement("Unlisted");  // no store name: counts as awarded
  // The gamer counts as having the achievement as soon as it is queued, before the service has
  // confirmed it.
  EXPECT_TRUE(gamer.HasAchievement("Win"));
  ASSERT_TRUE(m_pStack->PumpUntil([&] {
    return QueueState(gamer.GetCode(), "Win") == AchievementQueue::kItem_Confirmed &&
           QueueState(gamer.GetCode(), "Unlisted") == AchievementQueue::kItem_Confirmed;
  }));
  // Two awards were confirmed but one was stored, as "Unlisted" has no store name. The service is
  // another process, so its log line is waited for before its file is read.
  ASSERT_TRUE(service.WaitForLog("stored its statistics (1 achievements)")) << service.GetLog();
  char szName[64];
  // The file is named after the user id as 16 upper-case hex digits, padded with zeros.
  std::snprintf(szName, sizeof szName, "/stats-%016llX.json", static_cast<unsigned long long>(sys::GetStoreUserId()));
  std::ifstream file(service.GetFolder() + szName);
  std::ostringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("\"ACH_WIN\""), std::string::npos) << text.str();

  // The friend list: the service's other user.
  Docket request = m_pStack->m_Matron.CreateDocket("FriendListReq");
  request.SetUint64("GamerCode", gamer.GetCode());
  Gopher answer = m_pStack->m_Portal.Send(request);
  // The answer comes back through the pumped stack, so its result and length are read only once it
  // is no longer pending.
  ASSERT_TRUE(m_pStack->PumpUntil([&] { return !answer.IsPending(); }));
  EXPECT_EQ(answer.GetResult(), kResult_Success);
  ASSERT_EQ(answer.GetLength(), 1u);
  Docket data(static_cast<DataPageImpl*>(answer.GetAnswer(0).GetImpl()));
  std::vector<Docket> friends;
  ASSERT_TRUE(data.GetVector("FriendData", friends));
  // The service knows two users, and the one who asks is not listed among the friends.
  ASSERT_EQ(friends.size(), 1u);
  uint64_t uFriend = 0;
  XtsString name;
  friends[0].GetUint64("ServerCode", uFriend);
  friends[0].GetString("Name", name);
  EXPECT_EQ(uFriend, other.GetUserId());
  EXPECT_STREQ(name.GetText(), "Other");
  // The portal's close stops the queue.
  m_pStack->Close();
  // The queue is one object for the whole process, so entries left here would carry over into the
  // next test.
  EXPECT_TRUE(AchievementQueue::Get().GetEntries().empty());
}

}  // namespace
