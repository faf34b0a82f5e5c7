/*
 * Drives a page queue, a page-dispatching switch with its own pump thread, and the target and
 * parts that handle the pages. Pages are built from forms in a dictionary, posted to the switch,
 * and taken by the pump, which hands them to the target; the target offers them to its parts in
 * turn. The pump runs beside the test thread, so the tests see its progress through atomics and
 * polling. Hold flags park it at a chosen point. A target is attached once, a stop is requested
 * and then polled for, and the last reference released frees the objects.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformPagePipe.h"
#include "qeb/qebplatform/QebPlatformSwitchMsWin.h"
#include "qeb/qebplatform/QebPlatformTargetImpl.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/qeb/qebplatform/QebPlatformTestSupport.h"

namespace {

using namespace QebPlatform;

// PriDialogReq inherits DialogReq and adds no field, so the two kinds of dialog page differ in
// their page code only.
constexpr char kSwitchTestForms[] =
    "data_forms = {\n"
    "  Numbered = { Value = kClassId_Uint32; }\n"
    "  DialogReq = { DialogCode = kClassId_Uint32; TitleIdent = kClassId_String; BodyIdent = kClassId_String;"
    " Button1Ident = kClassId_String; Button2Ident = kClassId_String; Button3Ident = kClassId_String;"
    " Button1Lock = kClassId_Bool; Button2Lock = kClassId_Bool; Button3Lock = kClassId_Bool;"
    " Replacements = kClassId_Vector; Highlight = kClassId_String; Pri = kClassId_Uint32; }\n"
    "  PriDialogReq = DialogReq { }\n"
    "  SearchReplace = { Search = kClassId_String; Replace = kClassId_String; }\n"
    "  TranslationReq = { TranslationCode = kClassId_Uint32; }\n"
    "  BridgeOpenAck = { Result = kClassId_Uint32; }\n"
    "  TargetSetNamedValue = { Name = kClassId_String; Value = kClassId_String; }\n"
    "}\n";

// The first dialog gives neither Pri nor Highlight and so shows the defaults. The second gives
// both, with an empty Replacements section. They sit in two separate dialogs sections, and the
// lookup has to find both.
constexpr char kSwitchTestConfig[] =
    "Platform = {\n"
    "  auto_bridge = true;\n"
    "  auto_portal = true;\n"
    "  portal_return_to_title_on_logout = false;\n"
    "  auto_confab = true;\n"
    "  dialogs = { GamerOnlineConnectionLost = { TitleIdent = \"Lost\"; Button1Ident = \"OK\"; Button1Lock = true;"
    " Replacements = { Name = \"Bob\"; Game = \"Zarns\"; } } }\n"
    "  dialogs = { LeaderboardReadFailed = { Pri = 3; Highlight = Button1; Replacements = { } } }\n"
    "}\n";

// A part that counts its updates and takes the pages of one form.
template <class TPart>
class SwitchTestPart : public TPart {
 public:
  // The log is held by reference and the name by pointer, so both must outlive the part. With
  // uTakes 0 the part refuses the pages offered here, since their codes are not 0.
  SwitchTestPart(uint32_t uTakes, std::vector<std::string>& log, const char* pszName)
      : m_uTakes(uTakes), m_Log(log), m_pszName(pszName) {}
  void Update() override { m_Log.push_back(std::string(m_pszName) + " update"); }
  // The offer is logged before the decision, so a refused page leaves a trace too and the log
  // shows how far the page travelled.
  bool HandlePage(DataPageImpl* pPage) override {
    m_Log.push_back(std::string(m_pszName) + " offered");
    return pPage->GetCode() == m_uTakes;
  }

 private:
  uint32_t m_uTakes;
  std::vector<std::string>& m_Log;
  const char* m_pszName;
};

// A target that counts pages and can hold the pump thread in its update or
// in the page it handles.
class SwitchTestTarget : public TargetImpl {
 public:
  // The flag has to outlive the target, because the destructor writes to it and may run on the
  // pump thread after the test has dropped its own pointers.
  explicit SwitchTestTarget(std::atomic<bool>& destroyed) : m_Destroyed(destroyed) {}
  ~SwitchTestTarget() override { m_Destroyed = true; }
  // The flag is raised before the spin, so a test that sees m_bInUpdate knows the pump is inside
  // this call and stays there while m_bHold is set.
  void Update() override {
    m_bInUpdate = true;
    while (m_bHold.load()) std::this_thread::yield();
  }
  bool HandlePage(DataPageImpl* pPage) override {
    m_bInPage = true;
    while (m_bHoldPage.load()) std::this_thread::yield();
    uint32_t uValue = 0;
    pPage->Get("Value", uValue);
    // The sum is raised before the page count. A test that has waited for m_uPages to reach its
    // number can then read a sum that includes those pages.
    m_uSum += uValue;
    ++m_uPages;
    return true;
  }
  std::atomic<bool> m_bHold{false};
  std::atomic<bool> m_bInUpdate{false};
  std::atomic<bool> m_bHoldPage{false};
  std::atomic<bool> m_bInPage{false};
  std::atomic<uint32_t> m_uPages{0};
  std::atomic<uint32_t> m_uSum{0};

 private:
  std::atomic<bool>& m_Destroyed;
};

// Waits up to 20 s for the condition (never a timing check: a slow machine
// only waits longer).
template <class F>
bool SwitchTestWaitFor(F condition) {
  // The condition is evaluated once more after the loop, so it must be repeatable and must not
  // consume what it looks at.
  for (int i = 0; i < 20000 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return condition();
}

class QebPlatformSwitchTest : public QebPlatformTest::PlatformDataFixture {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so the tests can use m_pConfig without
  // checking it.
  void SetUp() override {
    PlatformDataFixture::SetUp();
    Import("Matron", kSwitchTestForms);
    m_pConfig = QebPlatformTest::ParseTree(kSwitchTestConfig);
    ASSERT_TRUE(m_pConfig);
  }
  void TearDown() override {
    m_pConfig = nullptr;
    PlatformDataFixture::TearDown();
  }
  // The page is returned with a single reference, which is what PagePipe::Push demands.
  ImplPtr<DataPageImpl> Numbered(uint32_t uValue) {
    ImplPtr<DataPageImpl> page = NewPage("Numbered");
    page->Set("Value", uValue);
    return page;
  }
  QebPtr<QebScript::Datum> m_pConfig;
};

TEST_F(QebPlatformSwitchTest, PipesGrowBy256AndKeepTheirOrder) {
  PagePipe pipe;
  EXPECT_EQ(pipe.GetCapacity(), 0u);
  EXPECT_TRUE(pipe.IsEmpty());
  uint32_t uNext = 0;
  uint32_t uExpected = 0;
  // Push takes the caller's reference and leaves the pointer empty, so the pipe becomes the only
  // owner.
  auto push = [&](uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      ImplPtr<DataPageImpl> page = Numbered(uNext++);
      pipe.Push(page);
      EXPECT_FALSE(page);
    }
  };
  // uExpected runs on across calls, so the order is checked over growth and wrap-around as well as
  // within one batch. The ASSERT leaves only this lambda, not the test.
  auto pop = [&](uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      ImplPtr<DataPageImpl> page;
      ASSERT_TRUE(pipe.Pop(page));
      uint32_t uValue = 0;
      page->Get("Value", uValue);
      EXPECT_EQ(uValue, uExpected++);
      // One reference means the pipe kept none when it handed the page over.
      EXPECT_EQ(page->GetRefs(), 1u);
    }
  };
  push(1);
  EXPECT_EQ(pipe.GetCapacity(), 256u);
  // Exactly 256 pages fit: a full pipe does not grow until one more page arrives.
  push(255);
  EXPECT_EQ(pipe.GetCapacity(), 256u);
  push(1);  // the 257th unconsumed page
  EXPECT_EQ(pipe.GetCapacity(), 512u);
  pop(257);
  EXPECT_TRUE(pipe.IsEmpty());
  // Wrap around (head past tail), fill up, grow: still first in, first out.
  push(400);
  // 400 - 350 leaves 50 pages, and 50 + 462 = 512 fills the pipe to the last slot without growth.
  // The next push makes 513 and adds another 256 slots.
  pop(350);
  push(462);
  EXPECT_EQ(pipe.GetCapacity(), 512u);
  push(1);
  EXPECT_EQ(pipe.GetCapacity(), 768u);
  pop(513);
  // The pointer starts out holding a page, to show that a failed Pop clears it instead of leaving
  // the old page in place.
  ImplPtr<DataPageImpl> none = Numbered(99);
  EXPECT_FALSE(pipe.Pop(none));
  EXPECT_FALSE(none);
  push(3);
  // Drain empties the pipe and returns how many pages it removed.
  EXPECT_EQ(pipe.Drain(), 3u);

  QebAssertCapture capture;
  ImplPtr<DataPageImpl> shared = Numbered(1);
  // The second pointer raises the count to 2, which breaks the rule that a pushed page has one
  // owner. A page still shared with the pushing thread could be changed while the other thread
  // reads it.
  ImplPtr<DataPageImpl> other = shared;
  pipe.Push(shared);
  EXPECT_TRUE(capture.HasExpression("(*DataPage)->GetRefs() == 1"));
}

// One thread pushes and one pops, with no lock in the test. The values rise by one, so a lost,
// doubled or reordered page shows as a mismatch.
TEST_F(QebPlatformSwitchTest, PushesAndPopsAcrossThreads) {
  PagePipe pipe;
  constexpr uint32_t kCount = 20000;
  std::thread producer([&] {
    for (uint32_t i = 0; i < kCount; ++i) {
      ImplPtr<DataPageImpl> page = Numbered(i);
      pipe.Push(page);
    }
  });
  uint32_t uExpected = 0;
  while (uExpected < kCount) {
    ImplPtr<DataPageImpl> page;
    // An empty pipe only means the producer is behind, so the loop tries again until it has seen
    // all 20000 pages.
    if (!pipe.Pop(page)) continue;
    uint32_t uValue = 0;
    page->Get("Value", uValue);
    // gtest evaluates the argument once, so the increment moves on by one for each page.
    ASSERT_EQ(uValue, uExpected++);
  }
  producer.join();
  EXPECT_TRUE(pipe.IsEmpty());
}

TEST_F(QebPlatformSwitchTest, ThePumpThreadDispatchesWorkPages) {
  ImplPtr<SwitchMsWin> pSwitch = SwitchMsWin::Create(m_pConfig.Get(), m_Dict.Get());
  EXPECT_TRUE(pSwitch->IsAutoBridge());
  EXPECT_FALSE(pSwitch->IsAutoPortal());  // no target yet
  // Without a target, work pages are dropped and counted.
  ImplPtr<DataPageImpl> early = Numbered(1);
  // Posting succeeds although nobody can handle the page; the drop happens later on the pump
  // thread and shows in the unhandled count.
  EXPECT_EQ(pSwitch->PostWork(early), kResult_Success);
  EXPECT_TRUE(SwitchTestWaitFor([&] { return pSwitch->GetUnhandledCount() == 1; }));
  // With no posts, passes still run.
  const uint32_t uPasses = pSwitch->GetPassCount();
  EXPECT_TRUE(SwitchTestWaitFor([&] { return pSwitch->GetPassCount() >= uPasses + 3; }));

  std::atomic<bool> destroyed{false};
  ImplPtr<SwitchTestTarget> target = new SwitchTestTarget(destroyed);
  // The target reads its settings here, before it is attached, because the switch answers
  // IsAutoPortal and IsAutoConfab from the target it holds.
  target->Initialise(m_pConfig.Get(), m_Dict.Get(), nullptr, nullptr, nullptr, nullptr, nullptr);
  pSwitch->SetTarget(target.Get());
  EXPECT_TRUE(pSwitch->IsAutoPortal());
  EXPECT_TRUE(pSwitch->IsAutoConfab());
  EXPECT_FALSE(pSwitch->IsPortalReturnToTitleOnLogout());
  EXPECT_EQ(pSwitch->GetPlayerAwardRetryDelay(), 0u);
  for (uint32_t i = 1; i <= 100; ++i) {
    ImplPtr<DataPageImpl> page = Numbered(i);
    pSwitch->PostWork(page);
  }
  EXPECT_TRUE(SwitchTestWaitFor([&] { return target->m_uPages.load() == 100; }));
  // 1 + 2 + ... + 100 = 100 * 101 / 2 = 5050, so no page was lost or handled twice.
  EXPECT_EQ(target->m_uSum.load(), 5050u);
  {
    QebAssertCapture capture;
    // A switch accepts a target once; even the same target again trips the assertion.
    pSwitch->SetTarget(target.Get());
    EXPECT_TRUE(capture.HasExpression("(m_Target == 0) && (Target != 0)"));
  }
  pSwitch->Stop();
  EXPECT_TRUE(SwitchTestWaitFor([&] { return pSwitch->IsStopped(); }));
  // A page posted after the stop is released with the switch.
  ImplPtr<DataPageImpl> late = Numbered(7);
  pSwitch->PostMain(late);
  // The test drops its own references first. The last one may be held by the pump thread, so the
  // destruction is waited for and not expected at once.
  target.Reset();
  pSwitch.Reset();
  EXPECT_TRUE(SwitchTestWaitFor([&] { return destroyed.load(); }));
}

TEST_F(QebPlatformSwitchTest, TheWorkIsDoneOnceThePumpHasHandledEveryPagePosted) {
  ImplPtr<SwitchMsWin> pSwitch = SwitchMsWin::Create(m_pConfig.Get(), m_Dict.Get());
  // With nothing posted there is nothing outstanding, so the work counts as done.
  EXPECT_TRUE(pSwitch->IsWorkDone());
  std::atomic<bool> destroyed{false};
  ImplPtr<SwitchTestTarget> target = new SwitchTestTarget(destroyed);
  // Set before the target is attached and the page is posted, or the pump could run through the
  // page before the test looks.
  target->m_bHoldPage = true;
  pSwitch->SetTarget(target.Get());
  ImplPtr<DataPageImpl> first = Numbered(5);
  pSwitch->PostWork(first);
  // Taken off the pipe and still being handled: its answer is not there yet.
  EXPECT_TRUE(SwitchTestWaitFor([&] { return target->m_bInPage.load(); }));
  EXPECT_FALSE(pSwitch->IsWorkDone());
  ImplPtr<DataPageImpl> second = Numbered(6);
  // This page waits in the pipe behind the held one, so now both a page in hand and a queued page
  // keep the work open.
  pSwitch->PostWork(second);
  EXPECT_FALSE(pSwitch->IsWorkDone());
  target->m_bHoldPage = false;
  EXPECT_TRUE(SwitchTestWaitFor([&] { return pSwitch->IsWorkDone(); }));
  // Done means handled: both pages, whenever the pump took them.
  EXPECT_EQ(target->m_uPages.load(), 2u);
  // 5 + 6 = 11.
  EXPECT_EQ(target->m_uSum.load(), 11u);
  pSwitch->Stop();
  EXPECT_TRUE(SwitchTestWaitFor([&] { return pSwitch->IsStopped(); }));
  target.Reset();
  pSwitch.Reset();
  EXPECT_TRUE(SwitchTestWaitFor([&] { return destroyed.load(); }));
}

// The clock values are passed in, so the ten seconds are tested without waiting for them.
TEST_F(QebPlatformSwitchTest, AHungPumpIsLeftBehindTenSecondsAfterTheStop) {
  ImplPtr<SwitchMsWin> pSwitch = SwitchMsWin::Create(m_pConfig.Get(), m_Dict.Get());
  std::atomic<bool> destroyed{false};
  ImplPtr<SwitchTestTarget> target = new SwitchTestTarget(destroyed);
  // Set before SetTarget, since the pump may call Update as soon as the target is there.
  target->m_bHold = true;
  pSwitch->SetTarget(target.Get());
  // The raw pointer stays usable after the reset because the switch holds a reference to the
  // target, and the running thread holds the switch.
  SwitchTestTarget* pTarget = target.Get();
  target.Reset();  // the switch keeps it
  EXPECT_TRUE(SwitchTestWaitFor([&] { return pTarget->m_bInUpdate.load(); }));
  pSwitch->Stop(100.0f);
  pSwitch->Stop(200.0f);  // the deadline does not move
  // The first stop at 100 sets the limit to 110. At 109.9 the pump is still waited for, at 110.1
  // it is given up; had the second call counted, the limit would be 210.
  EXPECT_FALSE(pSwitch->IsStopped(109.9f));
  EXPECT_TRUE(pSwitch->IsStopped(110.1f));
  pSwitch.Reset();  // the thread still holds the switch
  EXPECT_FALSE(destroyed.load());
  // Only now can the thread leave Update, finish and drop the last reference, which frees the
  // switch and the target with it.
  pTarget->m_bHold = false;
  EXPECT_TRUE(SwitchTestWaitFor([&] { return destroyed.load(); }));
}

TEST_F(QebPlatformSwitchTest, DialogPagesFromTheConfiguration) {
  ImplPtr<SwitchMsWin> pSwitch = SwitchMsWin::Create(m_pConfig.Get(), m_Dict.Get());
  ImplPtr<DataPageImpl> lost = pSwitch->CreateDialogPage("GamerOnlineConnectionLost");
  ImplPtr<DataPageImpl> failed = pSwitch->CreateDialogPage("LeaderboardReadFailed");
  ASSERT_TRUE(lost && failed);
  EXPECT_EQ(lost->GetCode(), FieldKey("DialogReq"));
  // Pri = 3 in the section leads to PriDialogReq; the section without Pri gives a plain DialogReq
  // whose Pri reads 1.
  EXPECT_EQ(failed->GetCode(), FieldKey("PriDialogReq"));
  Docket a(lost.Get());
  Docket b(failed.Get());
  uint32_t uCodeA = 0;
  uint32_t uCodeB = 0;
  uint32_t uPri = 0;
  XtsString text;
  bool bLock = false;
  EXPECT_TRUE(a.GetUint32("DialogCode", uCodeA) && b.GetUint32("DialogCode", uCodeB));
  // Dialog codes start at 0x80000001 and rise by one with each page created.
  EXPECT_EQ(uCodeA, 0x80000001u);
  EXPECT_EQ(uCodeB, 0x80000002u);
  EXPECT_TRUE(a.GetUint32("Pri", uPri));
  EXPECT_EQ(uPri, 1u);
  EXPECT_TRUE(a.GetString("Highlight", text));
  EXPECT_STREQ(text.GetText(), "Default");
  EXPECT_TRUE(a.GetString("TitleIdent", text));
  EXPECT_STREQ(text.GetText(), "Lost");
  EXPECT_TRUE(a.GetBool("Button1Lock", bLock) && bLock);
  std::vector<Docket> pairs;
  EXPECT_TRUE(a.GetVector("Replacements", pairs));
  // Each entry of Replacements becomes one Search and Replace pair in the order of the
  // configuration, so index 1 is Game with "Zarns".
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_TRUE(pairs[1].GetString("Replace", text));
  EXPECT_STREQ(text.GetText(), "Zarns");
  EXPECT_TRUE(b.GetUint32("Pri", uPri));
  EXPECT_EQ(uPri, 3u);
  EXPECT_TRUE(b.GetString("Highlight", text));
  EXPECT_STREQ(text.GetText(), "Button1");
  // pairs still holds the two entries of the first dialog, so the check also shows that the call
  // empties it.
  EXPECT_TRUE(b.GetVector("Replacements", pairs));
  EXPECT_TRUE(pairs.empty());  // an empty section writes no vector

  EXPECT_EQ(pSwitch->CreateDialogPage("NoSuchDialog").Get(), nullptr);
  EXPECT_EQ(pSwitch->ShowDialog("NoSuchDialog"), 0u);
  // The unknown names above used up no code: after 0x80000001 and 0x80000002 the next dialog gets
  // 0x80000003. ShowDialog also posts the page to the main pipe, where PopMain finds it.
  EXPECT_EQ(pSwitch->ShowDialog("GamerOnlineConnectionLost"), 0x80000003u);
  ImplPtr<DataPageImpl> shown;
  EXPECT_TRUE(pSwitch->PopMain(shown));
  EXPECT_EQ(shown->GetCode(), FieldKey("DialogReq"));
  uint32_t uTranslation = 0;
  // Translation codes have a counter of their own, which starts at 1 and is not moved by the
  // dialogs.
  EXPECT_EQ(pSwitch->CreateTranslationPage()->Get("TranslationCode", uTranslation), kResult_Success);
  EXPECT_EQ(uTranslation, 1u);
  pSwitch->PostMainResult("BridgeOpenAck", kResult_Running);
  EXPECT_TRUE(pSwitch->PopMain(shown));
  uint32_t uResult = 0;
  shown->Get("Result", uResult);
  EXPECT_EQ(uResult, kResult_Running);
  QebAssertCapture capture;
  // A name without a form asserts and posts nothing, so the main pipe stays empty.
  pSwitch->PostMainResult("NoSuchAck", kResult_Failure);
  EXPECT_TRUE(capture.HasExpression("DataForm != 0"));
  EXPECT_FALSE(pSwitch->PopMain(shown));
  pSwitch->Stop();
  EXPECT_TRUE(SwitchTestWaitFor([&] { return pSwitch->IsStopped(); }));
}

TEST_F(QebPlatformSwitchTest, TheTargetOffersPagesToItsPartsInOrder) {
  std::vector<std::string> log;
  const uint32_t uNumbered = FieldKey("Numbered");
  // The online part refuses the Numbered page and the other two would take it, so the log shows
  // both the passing on and the point where it ends.
  ImplPtr<OnlineImpl> online = new SwitchTestPart<OnlineImpl>(0, log, "online");
  ImplPtr<SystemImpl> system = new SwitchTestPart<SystemImpl>(uNumbered, log, "system");
  ImplPtr<PersistImpl> persist = new SwitchTestPart<PersistImpl>(uNumbered, log, "persist");
  QebPtr<QebScript::Datum> settings = QebPlatformTest::ParseTree("Settings = { Known = old; }");
  ImplPtr<TargetImpl> target = new TargetImpl;
  {
    QebAssertCapture capture;
    // This configuration lacks the settings the target reads. The read asserts, the flag stays
    // false, and the target still gets its parts and works below.
    QebPtr<QebScript::Datum> bare = QebPlatformTest::ParseTree("Bare = { }");
    target->Initialise(bare.Get(), m_Dict.Get(), online.Get(), system.Get(), persist.Get(), settings.Get(), nullptr);
    EXPECT_TRUE(capture.HasExpression("XSUCCEEDED(Qebres)"));
    EXPECT_FALSE(target->IsAutoPortal());
  }
  target->Update();
  EXPECT_EQ(log, (std::vector<std::string>{"online update", "system update", "persist update"}));
  log.clear();
  EXPECT_TRUE(target->HandlePage(Numbered(1).Get()));
  // The system part takes the page, so the persist part is not asked.
  EXPECT_EQ(log, (std::vector<std::string>{"online offered", "system offered"}));
  log.clear();
  ImplPtr<DataPageImpl> named = NewPage("TargetSetNamedValue");
  // The docket writes into the same page, so one page serves for all three named values.
  Docket docket(named.Get());
  docket.SetString("Name", "Known");
  docket.SetString("Value", "new");
  EXPECT_TRUE(target->HandlePage(named.Get()));
  docket.SetString("Name", "Fresh.Name");
  EXPECT_TRUE(target->HandlePage(named.Get()));
  EXPECT_TRUE(target->HandlePage(named.Get()));  // a dotted name is added again
  EXPECT_TRUE(log.empty());                       // never offered to a part
  EXPECT_STREQ(settings->Find("Known")->GetValueText(), "new");
  // Known was overwritten in place and Fresh.Name was added twice: 1 + 2 = 3.
  EXPECT_EQ(settings->GetChildCount(), 3u);
  // Neither the target nor a part takes this form, and the refusal is passed back to the caller.
  EXPECT_FALSE(target->HandlePage(NewPage("TranslationReq").Get()));
  EXPECT_TRUE(target->IsKindOf(kClassId_Common));
  EXPECT_EQ(target->GetClassId(), kClassId_Target);
  EXPECT_TRUE(online->IsKindOf(kClassId_Common));
  EXPECT_FALSE(online->IsKindOf(kClassId_System));
  EXPECT_EQ(persist->GetClassId(), kClassId_Persist);
  EXPECT_EQ(target->GetLossPercent(), 0.0f);
}

TEST_F(QebPlatformSwitchTest, PartsKnowTheCodesOfThePagesTheDictionaryHolds) {
  ImplPtr<OnlineImpl> online = new OnlineImpl;
  {
    // Each name missing from the dictionary asserts once, so the count tells how many were looked
    // up in vain: 131 - 1 = 130.
    QebAssertCapture capture;
    online->Initialise(m_pConfig.Get(), m_Dict.Get(), nullptr);
    // Of the 131 names, this dictionary holds "TargetSetNamedValue" only.
    EXPECT_EQ(capture.Count(), 130u);
    EXPECT_TRUE(capture.HasExpression("Code != 0"));
  }
  EXPECT_EQ(online->GetPageCode(kPage_TargetSetNamedValue), FieldKey("TargetSetNamedValue"));
  EXPECT_EQ(online->GetPageCode(kPage_StorageSaveReq), 0u);
  EXPECT_STREQ(CommonImpl::GetPageName(kPage_DialogAck), "DialogAck");
  EXPECT_STREQ(CommonImpl::GetPageName(kPage_UpdateClanRosterReq), "UpdateClanRosterReq");
  // TranslationReq is not one of the 131 names, so pages are created by looking the form up in the
  // dictionary and not through the code table.
  EXPECT_TRUE(online->CreatePage("TranslationReq"));
  EXPECT_FALSE(online->CreatePage("StorageSaveReq"));
  // Initialising again looks every name up in the new dictionary.
  ImplPtr<DataDictImpl> other = new DataDictImpl;
  QebPtr<QebScript::Datum> block = QebPlatformTest::ParseTree("data_forms = { StorageSaveReq = { } }");
  other->ImportForms("Test", *block);
  {
    // The capture only absorbs the assertions for the names this small dictionary lacks.
    QebAssertCapture capture;
    online->Initialise(m_pConfig.Get(), other.Get(), nullptr);
  }
  EXPECT_EQ(online->GetPageCode(kPage_StorageSaveReq), FieldKey("StorageSaveReq"));
  EXPECT_EQ(online->GetPageCode(kPage_TargetSetNamedValue), 0u);

  // The send load: (message bytes + used) / capacity.
  EXPECT_EQ(online->GetSendLoad(), 3.4028235e38f);
  online->AddMessageBytes(100);
  online->SetLinkFigures(300, 1000);  // clears the message bytes
  // The 100 bytes are gone, so (0 + 300) / 1000 = 0.3; with 200 new ones (200 + 300) / 1000 = 0.5.
  EXPECT_FLOAT_EQ(online->GetSendLoad(), 0.3f);
  online->AddMessageBytes(200);
  EXPECT_FLOAT_EQ(online->GetSendLoad(), 0.5f);
  // Message bytes weigh on the load but do not count as sent.
  EXPECT_EQ(online->GetBytesSent(), 0u);
}

}  // namespace
