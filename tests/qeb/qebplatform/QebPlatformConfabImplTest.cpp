#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformConfabImpl.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/xbase/XCircularBuffer.h"
#include "qeb/xsound/XAudioManager.h"
#include "sys/store/SysStore.h"
#include "tests/qeb/qebplatform/QebPlatformStackSupport.h"
#include "tests/support/SourceData.h"

namespace {

using namespace QebPlatform;

float s_fNow = 1000.0f;
float TestClock() { return s_fNow; }

// The confab forms of data/PlatformStore.txt, as a "data_forms" block.
std::string ConfabForms() {
  std::ifstream file(test_support::SourceDataFolder() + "/PlatformStore.txt");
  std::stringstream text;
  text << file.rdbuf();
  const std::string s = text.str();
  const size_t uStart = s.find("  // Confabs on a match");
  const size_t uEnd = s.find('\n', s.find("ConfabVoiceData ="));
  if (uStart == std::string::npos || uEnd == std::string::npos) return "";
  return "data_forms = {\n" + s.substr(uStart, uEnd - uStart) + "\n  EventSmall = { Value = kClassId_Uint32; }\n}\n";
}

// A confab over the offline stack, updated by the test itself (the matron
// does not route the target's answers to it: the test hands it pages).
class QebPlatformConfabImplTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pStack = std::make_unique<QebPlatformTest::OfflineStack>();
    ASSERT_TRUE(m_pStack->Open(false));
    const std::string forms = ConfabForms();
    ASSERT_FALSE(forms.empty());
    QebPtr<QebScript::Datum> block = QebScript::Datum::Parse("forms.txt", forms.data(), forms.data() + forms.size());
    ASSERT_TRUE(block);
    Matron()->AddForms("Confab", *block);
    s_fNow = 1000.0f;
    ConfabImpl::SetClockForTesting(&TestClock);
  }
  void TearDown() override {
    // The target's stop lets it die at once, so the bridge can close.
    if (m_Confab) Finish();
    ConfabImpl::SetClockForTesting(nullptr);
    m_pStack.reset();
    sys::StoreShutdown();
  }
  MatronImpl* Matron() { return m_pStack->m_Matron.GetImpl(); }
  void Finish() {
    if (!m_Confab->HasFlags(kMethodFlag_Finished)) {
      Give(Answer("ConfabStopRst", kResult_Success));
      UpdateUntilDead(0.1f);
    }
    m_Confab.Reset();
  }
  void Open() {
    m_Confab = new ConfabImpl;
    ImplPtr<MatchImpl> match = new MatchImpl(0x1000, nullptr, nullptr, 0);
    m_Confab->Initialise(m_pStack->m_Portal.GetImpl(), match.Get());
    m_Confab->Start();
  }
  ImplPtr<DataPageImpl> Page(const char* pszForm) { return Matron()->GetSwitch()->CreatePage(pszForm); }
  void Give(const ImplPtr<DataPageImpl>& page) { EXPECT_TRUE(m_Confab->HandlePage(page.Get())); }
  ImplPtr<DataPageImpl> Insert(uint64_t uCode, uint64_t uDevice, const char* pszName, bool bIsRealName = false) {
    ImplPtr<DataPageImpl> page = Page("ConfabInsertRival");
    page->MustSetUint64("RivalCode", uCode);
    page->MustSetUint64("DeviceCode", uDevice);
    page->Set("RivalName", XtsString(pszName));
    page->Set("RivalRealName", XtsString("Real Name"));
    page->Set("IsRealName", bIsRealName);
    return page;
  }
  ImplPtr<DataPageImpl> Remove(uint64_t uCode, Result result, uint32_t uExtra = 0) {
    ImplPtr<DataPageImpl> page = Page("ConfabRemoveRival");
    page->MustSetUint64("RivalCode", uCode);
    page->MustSetUint32("Result", result);
    page->MustSetUint32("Extra", uExtra);
    return page;
  }
  ImplPtr<DataPageImpl> Answer(const char* pszForm, Result result) {
    ImplPtr<DataPageImpl> page = Page(pszForm);
    page->MustSetUint32("Result", result);
    return page;
  }
  std::vector<uint64_t> Codes() const {
    std::vector<uint64_t> codes;
    for (const ImplPtr<RivalImpl>& rival : m_Confab->GetRivals()) codes.push_back(rival->GetCode());
    return codes;
  }
  // Confabs of the test's own, each started; every one ends with the
  // guard, whatever failed: a live one would hold the stack's bridge open.
  struct Confabs {
    QebPlatformConfabImplTest& test;
    std::vector<ImplPtr<ConfabImpl>> all;
    ~Confabs() {
      for (ImplPtr<ConfabImpl>& confab : all) {
        test.m_Confab = confab;
        test.Finish();
      }
    }
    ImplPtr<ConfabImpl> Make(PortalImpl* pPortal) {
      ImplPtr<ConfabImpl> confab = new ConfabImpl;
      ImplPtr<MatchImpl> match = new MatchImpl(0x1000, nullptr, nullptr, 0);
      confab->Initialise(pPortal, match.Get());
      confab->Start();
      all.push_back(confab);
      return confab;
    }
  };
  // Updates until dead, the clock stepping; false after 200 steps.
  bool UpdateUntilDead(float fStep) {
    for (int i = 0; i < 200 && !m_Confab->HasFlags(kMethodFlag_Finished); ++i) {
      s_fNow += fStep;
      m_Confab->Update();
    }
    return m_Confab->HasFlags(kMethodFlag_Finished);
  }
  // Work pages nobody took so far, once the pump thread has handled all.
  // The pages counted once both the matron and the switch have handled all
  // they were given (the switch's pump runs on a thread of its own: read
  // sooner, a loaded machine counts a page late).
  uint32_t Unhandled() {
    m_pStack->PumpUntil([this] { return m_pStack->m_Matron.IsWorkDone() && Matron()->GetSwitch()->IsWorkDone(); });
    return Matron()->GetSwitch()->GetUnhandledCount();
  }

  std::unique_ptr<QebPlatformTest::OfflineStack> m_pStack;
  ImplPtr<ConfabImpl> m_Confab;
};

TEST_F(QebPlatformConfabImplTest, TheOpenEndsByItsAnswerOrFailsAfterSixtySeconds) {
  struct Case {
    const char* pszWhat;
    bool bAnswer;
    Result answer;
    Result expected;
  };
  const Case cases[] = {
      {"answered running", true, kResult_Running, kResult_Running},
      {"answered with another code", true, kResult_MatchNotFound, kResult_MatchNotFound},
      {"not answered", false, kResult_Success, kResult_ConfabFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    Open();
    m_Confab->Update();  // started
    m_Confab->Update();  // the request goes out
    if (c.bAnswer) {
      ImplPtr<DataPageImpl> ack = Answer("ConfabOpenAck", c.answer);
      ack->MustSetUint64("DeviceCode", 77);
      ack->Set("Master", true);
      Give(ack);
      m_Confab->Update();
    } else {
      s_fNow += 59.0f;
      m_Confab->Update();
      EXPECT_EQ(m_Confab->GetResult(), kResult_Pending);
      s_fNow += 2.0f;
    }
    if (c.expected == kResult_Running) {
      EXPECT_EQ(m_Confab->GetResult(), kResult_Running);
      EXPECT_EQ(m_Confab->GetDeviceCode(), 77u);
      EXPECT_TRUE(m_Confab->IsMaster());
    } else {
      ASSERT_TRUE(UpdateUntilDead(0.5f));
      EXPECT_EQ(m_Confab->GetResult(), c.expected);
    }
    Finish();
  }
}

TEST_F(QebPlatformConfabImplTest, AKillNobodyAnswersEndsAfterSixtySecondsWithTheResultItHad) {
  Open();
  m_Confab->Update();
  m_Confab->Update();
  Give(Answer("ConfabOpenAck", kResult_Running));
  m_Confab->Update();
  ASSERT_EQ(m_Confab->GetResult(), kResult_Running);
  m_Confab->Stop();
  for (int i = 0; i < 4; ++i) {
    s_fNow += 10.0f;
    m_Confab->Update();
  }
  EXPECT_FALSE(m_Confab->HasFlags(kMethodFlag_Finished));  // still waiting for the kill's answer
  // A failure is no longer taken once it stops.
  Give(Answer("ConfabStopRst", kResult_MatchNotFound));
  ASSERT_TRUE(UpdateUntilDead(10.0f));
  EXPECT_EQ(m_Confab->GetResult(), kResult_Success);
}

// The target's open and kill answers name no confab, and the portal hands
// a page to its confabs in turn: a closed one winding down beside the one
// that replaced it takes only the answer it awaits. (It used to take every
// answer, so the new confab's open answer went to the old one when both
// arrived in one update, as on a loaded machine, and the join waited out
// its sixty seconds.)
TEST_F(QebPlatformConfabImplTest, AnAnswerGoesToTheConfabAwaitingItPastAClosedOneBesideIt) {
  Confabs confabs{*this, {}};
  PortalImpl* pPortal = m_pStack->m_Portal.GetImpl();
  MatronImpl* pMatron = Matron();  // hands a page to the stack's methods in turn
  // Closed before its request went out: it awaits nothing.
  ImplPtr<ConfabImpl> closed = confabs.Make(pPortal);
  closed->Stop();
  // Opened, answered, then killed: it awaits the kill's answer.
  ImplPtr<ConfabImpl> killed = confabs.Make(pPortal);
  killed->Update();
  killed->Update();
  ASSERT_TRUE(pMatron->HandlePage(Answer("ConfabOpenAck", kResult_Running).Get()));
  killed->Update();
  ASSERT_EQ(killed->GetResult(), kResult_Running);
  killed->Stop();
  killed->Update();
  killed->Update();
  ASSERT_NE(killed->GetTickerExpect(), 0u);
  // The confab that replaced both, its open request out.
  ImplPtr<ConfabImpl> fresh = confabs.Make(pPortal);
  fresh->Update();
  fresh->Update();
  ImplPtr<DataPageImpl> open = Answer("ConfabOpenAck", kResult_Running);
  open->MustSetUint64("DeviceCode", 0xD7);
  open->Set("Master", true);
  EXPECT_TRUE(pMatron->HandlePage(open.Get()));
  EXPECT_TRUE(pMatron->HandlePage(Answer("ConfabKillAck", kResult_Success).Get()));
  fresh->Update();
  EXPECT_EQ(fresh->GetResult(), kResult_Running);
  EXPECT_EQ(fresh->GetDeviceCode(), 0xD7u);
  EXPECT_TRUE(fresh->IsMaster());
  EXPECT_EQ(closed->GetDeviceCode(), 0u);
  EXPECT_FALSE(closed->IsMaster());
  EXPECT_EQ(killed->GetDeviceCode(), 0u);
  EXPECT_EQ(killed->GetTickerExpect(), 0u);  // its own answer taken
  // An answer nobody awaits is left to the matron's count of unhandled pages.
  EXPECT_FALSE(pMatron->HandlePage(Answer("ConfabOpenAck", kResult_Running).Get()));
  EXPECT_FALSE(pMatron->HandlePage(Answer("ConfabKillAck", kResult_Success).Get()));
}

// Two confabs await an open answer: one closed while its open was on its
// way (the target answers it "Aborted"), and the one that replaced it. The
// target answers in the order it was asked, so the one that asked first
// takes the first answer, also where the bridge keeps the newer one first
// (a confab that ended before them gave its place to the last one).
TEST_F(QebPlatformConfabImplTest, OfTwoConfabsAwaitingAnOpenAnswerTheOneThatAskedFirstTakesIt) {
  Confabs confabs{*this, {}};
  PortalImpl* pPortal = m_pStack->m_Portal.GetImpl();
  BridgeImpl* pBridge = pPortal->GetBridge();
  ASSERT_NE(pBridge, nullptr);
  const auto indexOf = [pBridge](const ImplPtr<ConfabImpl>& confab) {
    for (uint32_t i = 0; i < pBridge->GetChildCount(); ++i)
      if (pBridge->GetChild(i) == confab.Get()) return static_cast<int>(i);
    return -1;
  };
  ImplPtr<ConfabImpl> ended = confabs.Make(pPortal);
  ended->Stop();
  ImplPtr<ConfabImpl> closed = confabs.Make(pPortal);
  closed->Update();
  closed->Update();
  closed->Stop();
  closed->Update();
  ASSERT_NE(closed->GetTickerExpect(), 0u);  // its open's answer
  ImplPtr<ConfabImpl> fresh = confabs.Make(pPortal);
  fresh->Update();
  fresh->Update();
  ASSERT_EQ(fresh->GetTickerExpect(), closed->GetTickerExpect());
  for (int i = 0; i < 4 && !ended->HasFlags(kMethodFlag_Finished); ++i) ended->Update();
  ASSERT_TRUE(ended->HasFlags(kMethodFlag_Finished));
  pBridge->Update();  // takes the ended confab out: the last child moves into its place
  ASSERT_EQ(indexOf(ended), -1);
  ASSERT_LT(indexOf(fresh), indexOf(closed));

  EXPECT_TRUE(Matron()->HandlePage(Answer("ConfabOpenAck", kResult_Aborted).Get()));
  ImplPtr<DataPageImpl> open = Answer("ConfabOpenAck", kResult_Running);
  open->MustSetUint64("DeviceCode", 0xD7);
  open->Set("Master", true);
  EXPECT_TRUE(Matron()->HandlePage(open.Get()));
  fresh->Update();
  EXPECT_EQ(fresh->GetResult(), kResult_Running);
  EXPECT_EQ(fresh->GetDeviceCode(), 0xD7u);
  EXPECT_EQ(closed->GetDeviceCode(), 0u);
  for (int i = 0; i < 4 && !closed->HasFlags(kMethodFlag_Finished); ++i) closed->Update();
  EXPECT_TRUE(closed->HasFlags(kMethodFlag_Finished));  // no kill sent for an open it never had
}

TEST_F(QebPlatformConfabImplTest, RivalsAreKeptByCodeInTheirOrderWithRevisions) {
  Open();
  Give(Insert(1, 0xD1, "Ann"));
  Give(Insert(2, 0xD2, "Bob"));
  Give(Insert(3, 0xD1, "Cat", true));
  EXPECT_EQ(m_Confab->GetRevision(), 4u);
  // A known code changes nothing.
  Give(Insert(2, 0xD9, "Eve"));
  EXPECT_EQ(m_Confab->GetRevision(), 4u);
  EXPECT_STREQ(m_Confab->FindRival(2)->GetName(false).GetText(), "Bob");
  // A remote rival never keeps "IsRealName": its name is what shows.
  EXPECT_FALSE(m_Confab->FindRival(3)->IsRealName());
  EXPECT_STREQ(m_Confab->FindRival(3)->GetName(false).GetText(), "Cat");
  EXPECT_FALSE(m_Confab->FindRival(3)->IsLocal());
  EXPECT_EQ(m_Confab->GetDeviceCodes(), (std::vector<uint64_t>{0xD1, 0xD2}));

  // Removing the first of three: the last takes its place.
  ImplPtr<RivalImpl> first = m_Confab->FindRival(1);
  Give(Remove(1, kResult_RemoteKicked, 7));
  EXPECT_EQ(Codes(), (std::vector<uint64_t>{3, 2}));
  EXPECT_EQ(m_Confab->GetRevision(), 5u);
  EXPECT_EQ(first->GetResult(), kResult_RemoteKicked);
  EXPECT_EQ(first->GetExtra(), 7u);
  EXPECT_EQ(first->GetConfab(), nullptr);
  Give(Remove(2, kResult_Success));
  EXPECT_EQ(m_Confab->GetDeviceCodes(), (std::vector<uint64_t>{0xD1}));
  // Unknown codes are ignored.
  Give(Remove(99, kResult_Success));
  EXPECT_EQ(m_Confab->GetRevision(), 6u);

  ImplPtr<DataPageImpl> update = Page("ConfabUpdateRival");
  update->MustSetUint64("RivalCode", 3);
  update->Set("RivalName", XtsString("Catherine"));
  update->Set("IsRealName", false);
  Give(update);
  EXPECT_STREQ(m_Confab->FindRival(3)->GetName(true).GetText(), "Catherine");
  EXPECT_EQ(m_Confab->GetRevision(), 7u);
}

TEST_F(QebPlatformConfabImplTest, AfterDeathEveryRivalHasTheConfabsResult) {
  Open();
  m_Confab->Update();
  m_Confab->Update();
  Give(Answer("ConfabOpenAck", kResult_Running));
  m_Confab->Update();
  Give(Insert(1, 0xD1, "Ann"));
  Give(Insert(2, 0xD2, "Bob"));
  std::vector<ImplPtr<RivalImpl>> kept = m_Confab->GetRivals();
  const uint32_t uRevision = m_Confab->GetRevision();
  Give(Answer("ConfabStopRst", kResult_MatchNotFound));
  ASSERT_TRUE(UpdateUntilDead(0.1f));
  EXPECT_EQ(m_Confab->GetResult(), kResult_MatchNotFound);
  EXPECT_TRUE(m_Confab->GetRivals().empty());
  EXPECT_EQ(m_Confab->GetRevision(), uRevision + 1);
  for (const ImplPtr<RivalImpl>& rival : kept) {
    EXPECT_EQ(rival->GetResult(), kResult_MatchNotFound);
    EXPECT_FALSE(rival->HasNotFailed());
    // Its voice no longer reaches the target.
    rival->UseSpeakers(true);
  }
}

TEST_F(QebPlatformConfabImplTest, MessagesAreQueuedAndTakenByForm) {
  Open();
  Give(Insert(2, 0xD2, "Bob"));
  ImplPtr<DataPageImpl> inner = Page("EventSmall");
  inner->Set("Value", 5u);
  for (uint64_t uRival : {2u, 9u}) {
    ImplPtr<DataPageImpl> message = Page("ConfabRivalMessage");
    message->MustSetUint64("RivalCode", uRival);
    message->SetPage("Message", inner.Get());
    Give(message);
  }
  ImplPtr<DataPageImpl> all = Page("ConfabMatchMessage");
  all->SetPage("Message", inner.Get());
  Give(all);
  // The message of a rival nobody plays is dropped.
  EXPECT_EQ(m_Confab->GetMessageCount(), 2u);
  ImplPtr<DataPageImpl> got;
  EXPECT_FALSE(m_Confab->TakeMessage("ConfabOpenAck", got));
  EXPECT_TRUE(m_Confab->TakeMessage("EventSmall", got));
  uint32_t uValue = 0;
  got->Get("Value", uValue);
  EXPECT_EQ(uValue, 5u);
  EXPECT_TRUE(m_Confab->TakeMessage("EventSmall", got));
  EXPECT_FALSE(m_Confab->TakeMessage("EventSmall", got));
}

// The game's handles over a target's confab: the confab's result, master
// flag, rivals and messages, as the record has them; a page of the target's
// names no sender, so it is no device's; a rival's voice and result are its
// record's.
TEST_F(QebPlatformConfabImplTest, TheGamesHandlesShowTheTargetsConfabAndItsRivals) {
  // Without a match or a bridge nothing opens.
  EXPECT_EQ(Confab::Create(m_pStack->m_Portal, Match()).GetResult(), kResult_MatchNotFound);
  EXPECT_EQ(Confab::Create(Portal(), Match(new MatchImpl(0x1000, nullptr, nullptr, 0))).GetResult(),
            kResult_ConfabFailed);

  const Confab confab = Confab::Create(m_pStack->m_Portal, Match(new MatchImpl(0x1000, nullptr, nullptr, 0)));
  ASSERT_NE(confab.GetImpl(), nullptr);
  m_Confab = confab.GetImpl();
  EXPECT_EQ(confab.GetResult(), kResult_Pending);
  EXPECT_TRUE(confab.IsActive());
  EXPECT_EQ(confab.GetSessionCode(), 0x1000u);
  m_Confab->Update();
  m_Confab->Update();
  ImplPtr<DataPageImpl> ack = Answer("ConfabOpenAck", kResult_Running);
  ack->MustSetUint64("DeviceCode", 0xD1);
  ack->Set("Master", false);
  Give(ack);
  m_Confab->Update();
  EXPECT_EQ(confab.GetResult(), kResult_Running);
  EXPECT_FALSE(confab.IsMaster());
  EXPECT_EQ(confab.GetDeviceCode(), 0xD1u);
  EXPECT_EQ(confab.GetSenderCode(), 0xD1u);
  Give(Insert(1, 0xD1, "Ann"));
  Give(Insert(2, 0xD2, "Bob"));
  Give(Insert(3, 0xD2, "Cat"));
  EXPECT_EQ(confab.GetGeneration(), m_Confab->GetRevision());
  const std::vector<Rival> rivals = confab.GetRivals();
  ASSERT_EQ(rivals.size(), 3u);
  EXPECT_EQ(rivals[1].GetCode(), 2u);
  EXPECT_STREQ(rivals[1].GetName().GetText(), "Bob");
  EXPECT_FALSE(rivals[1].IsLocal());
  EXPECT_EQ(rivals[1].GetImpl(), m_Confab->FindRival(2));
  EXPECT_EQ(rivals[1].GetSessionCode(), 0x1000u);
  EXPECT_EQ(rivals[1].GetResult(), kResult_Pending);
  EXPECT_TRUE(rivals[1].IsOkay());
  EXPECT_EQ(confab.FindRival(3).GetCode(), 3u);
  EXPECT_FALSE(confab.FindRival(9).IsValid());
  // Devices are the rivals' device codes.
  EXPECT_TRUE(confab.IsSameDevice(2, 3));
  EXPECT_TRUE(confab.IsSameDevice(0xD2, 3));
  EXPECT_FALSE(confab.IsSameDevice(1, 2));
  EXPECT_FALSE(confab.IsSameDevice(0, 0xD1));

  // Messages: taken by form, each with the device the target received it
  // from; the master's device is the one whose message came marked so.
  EXPECT_FALSE(confab.IsMasterDevice(0xD2));
  const auto Message = [this](uint64_t uDevice, bool bFromMaster) {
    ImplPtr<DataPageImpl> inner = Page("EventSmall");
    inner->Set("Value", 5u);
    ImplPtr<DataPageImpl> all = Page("ConfabMatchMessage");
    all->SetPage("Message", inner.Get());
    all->SetOrigin(uDevice, bFromMaster);
    return all;
  };
  Give(Message(0xD2, true));
  Give(Message(0xD1, false));
  Give(Message(0, false));  // one the target did not mark
  EXPECT_EQ(confab.GetPendingCount(), 3u);
  const uint64_t expected[] = {0xD2, 0xD1, 0};
  for (const uint64_t uExpected : expected) {
    uint64_t uSender = 99;
    ASSERT_TRUE(confab.Receive("EventSmall", uSender).IsValid());
    EXPECT_EQ(uSender, uExpected);
    EXPECT_EQ(confab.IsMasterDevice(uSender), uExpected == 0xD2) << uExpected;
  }
  EXPECT_TRUE(confab.IsSameDevice(0xD2, 3));
  EXPECT_FALSE(confab.Receive("EventSmall").IsValid());
  // This device becomes the master: its own device is the master's.
  ImplPtr<DataPageImpl> syn = Page("ConfabMasterSyn");
  syn->Set("Master", true);
  Give(syn);
  EXPECT_TRUE(confab.IsMaster());
  EXPECT_TRUE(confab.IsMasterDevice(0xD1));
  EXPECT_FALSE(confab.IsMasterDevice(0xD2));
  // Sending goes to the target (which the offline stack does not take);
  // a rival nobody plays gets nothing.
  const uint32_t uBefore = Unhandled();
  EXPECT_TRUE(confab.Send(confab.CreateDocket("EventSmall")));
  EXPECT_TRUE(confab.SendTo(confab.CreateDocket("EventSmall"), 2));
  EXPECT_FALSE(confab.SendTo(confab.CreateDocket("EventSmall"), 9));
  EXPECT_EQ(Unhandled(), uBefore + 2);

  // A remote rival's microphone is not this device's to open.
  Rival bob = rivals[1];
  EXPECT_FALSE(bob.SetTalking(true));
  EXPECT_EQ(bob.GetVoiceState(), Rival::kVoiceState_Silent);
  ImplPtr<DataPageImpl> muted = Page("ConfabVoiceSetMuted");
  muted->MustSetUint64("RivalCode", 2);
  muted->Set("YesNo", true);
  Give(muted);
  EXPECT_TRUE(bob.IsPlatformMuted());
  // The voice tuning values are the record's headset ducking.
  bob.SetVoiceLevels(0.8f, 500.0f);
  EXPECT_FLOAT_EQ(bob.GetImpl()->GetDuckingLevel(), 0.8f);
  EXPECT_FLOAT_EQ(bob.GetImpl()->GetDuckingTime(), 500.0f);
  // A rival that left has its result and is out of the confab.
  Give(Remove(2, kResult_RemoteKicked));
  EXPECT_EQ(bob.GetResult(), kResult_RemoteKicked);
  EXPECT_FALSE(bob.IsOkay());
  EXPECT_EQ(confab.GetRivals().size(), 2u);

  // Closing asks the record to stop.
  Confab(confab).Close();
  EXPECT_TRUE(m_Confab->HasFlags(kMethodFlag_StopRequested));
}

TEST_F(QebPlatformConfabImplTest, SendingEmptiesTheDocketAndAnEmptyOneSendsNothing) {
  Open();
  // Its first update sends the watchdog, its second the open request; then
  // it waits, sending nothing while the clock stands. Left to the counts'
  // own matron updates, the first count could be read between the two (the
  // pump thread handling the watchdog at once on a loaded core), and the
  // open request would then count as one of the messages below.
  m_Confab->Update();
  m_Confab->Update();
  const uint32_t uBefore = Unhandled();
  ImplPtr<DataPageImpl> none;
  m_Confab->SendMatchMessage(none);
  m_Confab->SetMatchData(nullptr);
  EXPECT_EQ(Unhandled(), uBefore);
  ImplPtr<DataPageImpl> page = Page("EventSmall");
  m_Confab->SendMatchMessage(page);
  EXPECT_EQ(page, nullptr);
  page = Page("EventSmall");
  m_Confab->SendRivalMessage(page, 2);
  EXPECT_EQ(page, nullptr);
  // The offline target takes neither message.
  EXPECT_EQ(Unhandled(), uBefore + 2);
}

TEST_F(QebPlatformConfabImplTest, TheWatchdogGoesOutOnTheFirstUpdateThenOnceASecondWhileOpeningAndStopping) {
  // The offline target takes none of the confab's pages: each counts as
  // unhandled. (The matron updates the confab too, at the same time.)
  const uint32_t uBefore = Unhandled();
  Open();
  // However often it is updated while the clock stands: one watchdog and
  // the open request.
  m_Confab->Update();
  m_Confab->Update();
  m_Confab->Update();
  const uint32_t uOpening = Unhandled();
  EXPECT_EQ(uOpening, uBefore + 2);
  for (int i = 0; i < 12; ++i) {
    s_fNow += 0.25f;
    m_Confab->Update();
  }
  EXPECT_EQ(Unhandled(), uOpening + 3);
  // Stopping while the open waits: the kill goes out, the watchdog goes on.
  m_Confab->Stop();
  for (int i = 0; i < 12; ++i) {
    s_fNow += 0.25f;
    m_Confab->Update();
  }
  EXPECT_FALSE(m_Confab->HasFlags(kMethodFlag_Finished));
  EXPECT_EQ(Unhandled(), uOpening + 3 + 1 + 3);
}

TEST_F(QebPlatformConfabImplTest, VoicePagesSetTheRivalsStateAndTalkingEnds) {
  Open();
  Give(Insert(2, 0xD2, "Bob"));
  ImplPtr<DataPageImpl> voice = Page("ConfabVoiceData");
  voice->MustSetUint64("RivalCode", 2);
  Give(voice);
  EXPECT_TRUE(m_Confab->FindRival(2)->IsTalking());
  ImplPtr<DataPageImpl> mode = Page("ConfabVoiceSetMicMode");
  mode->MustSetUint64("RivalCode", 2);
  mode->Set("MicMode", static_cast<int32_t>(kMicMode_PushToTalk));
  Give(mode);
  EXPECT_EQ(m_Confab->FindRival(2)->GetMicMode(), kMicMode_PushToTalk);
  ImplPtr<DataPageImpl> muted = Page("ConfabVoiceSetMuted");
  muted->MustSetUint64("RivalCode", 2);
  muted->Set("YesNo", true);
  Give(muted);
  EXPECT_TRUE(m_Confab->FindRival(2)->IsMuted());
  s_fNow += 0.6f;
  m_Confab->Update();
  EXPECT_FALSE(m_Confab->FindRival(2)->IsTalking());
}

// The rivals' voice in the engine's audio manager (on its no-sound output):
// each rival's stream is keyed by its user slot; another device's voice
// data is written into it and read back by the stream; the speaker switch
// and headset routing set its flag and mask; a rival that leaves, and every
// rival once the confab is dead, frees its stream.
TEST_F(QebPlatformConfabImplTest, ARivalsVoicePlaysInTheAudioManagersStreamOfItsUserSlot) {
  QebPtr<XAudioManager> pAudio = new XAudioManager;
  pAudio->Initialise();
  XAudioManager::SetOutput(XAudioManager::Output::kNone);
  pAudio->InitialiseSystem();
  XAudioManager::SetOutput(XAudioManager::Output::kDevice);
  // The engine's one audio manager, as the application makes it, for this
  // test only.
  XAudioManager::c_pTheInstance = pAudio.Get();
  struct Uninstall {
    ~Uninstall() { XAudioManager::c_pTheInstance = nullptr; }
  } uninstall;
  ASSERT_EQ(QebGetAudioManager(), pAudio.Get());
  const auto InUse = [&pAudio](uint32_t uSlot) { return (pAudio->GetVoiceChannel(uSlot).m_uFlags & 1u) != 0; };
  Open();
  Give(Insert(2, 0xD2, "Bob"));
  Give(Insert(3, 0xD3, "Cid"));
  m_Confab->FindRival(2)->EnableVoice(4, 1);
  m_Confab->FindRival(3)->EnableVoice(5, 2);
  ASSERT_TRUE(InUse(0) && InUse(1));
  EXPECT_EQ(pAudio->GetVoiceChannel(0).m_iVoiceId, 4);
  EXPECT_EQ(pAudio->GetVoiceChannel(0).m_iSecondId, 1);
  EXPECT_EQ(pAudio->GetVoiceChannel(1).m_iVoiceId, 5);

  DataBuffer bytes;
  bytes.SetCount(100);
  for (uint32_t i = 0; i < 100; ++i) bytes.GetMutable(i) = static_cast<uint8_t>(i + 1);
  ImplPtr<DataPageImpl> voice = Page("ConfabVoiceData");
  voice->MustSetUint64("RivalCode", 2);
  voice->Set("VoiceData", bytes);
  Give(voice);
  std::vector<uint8_t> heard(120, 0xEE);
  pAudio->ReadVoiceData(0, heard.data(), static_cast<uint32_t>(heard.size()));
  for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(heard[i], i + 1) << i;
  EXPECT_EQ(heard[100], 0u);  // then silence
  EXPECT_EQ(pAudio->GetVoiceChannel(1).m_pBuffer->GetUsedSize(), 0u);

  const auto Speakers = [this](uint64_t uCode, bool bYesNo) {
    ImplPtr<DataPageImpl> page = Page("ConfabVoiceUseSpeakers");
    page->MustSetUint64("RivalCode", uCode);
    page->Set("YesNo", bYesNo);
    Give(page);
  };
  Speakers(2, true);
  EXPECT_EQ(pAudio->GetVoiceChannel(0).m_uFlags, 3u);
  Speakers(2, false);
  EXPECT_EQ(pAudio->GetVoiceChannel(0).m_uFlags, 1u);
  // Cid's voice to Bob's headset: Bob's stream carries Cid's channel bit.
  ImplPtr<DataPageImpl> headset = Page("ConfabVoiceUseHeadset");
  headset->MustSetUint64("SourceRivalCode", 3);
  headset->MustSetUint64("TargetRivalCode", 2);
  headset->Set("YesNo", true);
  Give(headset);
  EXPECT_EQ(pAudio->GetVoiceChannel(0).m_uMask, 2u);
  EXPECT_EQ(pAudio->GetVoiceChannel(1).m_uMask, 0u);

  Give(Remove(2, kResult_Success));
  EXPECT_FALSE(InUse(0));
  EXPECT_TRUE(InUse(1));
  Finish();
  EXPECT_FALSE(InUse(1));
}

}  // namespace
