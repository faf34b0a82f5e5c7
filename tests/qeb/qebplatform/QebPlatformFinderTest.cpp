#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformFinder.h"
#include "qeb/qebplatform/QebPlatformFinderImpl.h"
#include "qeb/qebplatform/QebPlatformMatch.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebTimer.h"
#include "sys/store/SysStore.h"
#include "sys/store/SysStoreClient.h"
#include "tests/qeb/qebplatform/QebPlatformStackSupport.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/StoreServiceProcess.h"

namespace {

using namespace QebPlatform;

class QebPlatformFinderTest : public ::testing::Test {
 protected:
  void TearDown() override {
    m_pStack.reset();
    sys::StoreShutdown();
    m_StoreSocket.reset();
  }
  // The whole stack up to the portal, the store online when a service runs.
  void Open(const std::string& strSocket = "") {
    if (!strSocket.empty()) m_StoreSocket.emplace("ZARNS_STORE_SOCKET", strSocket);
    m_pStack = std::make_unique<QebPlatformTest::OfflineStack>("finder_operations = { FinderDiscoverReq = { } }\n");
    ASSERT_TRUE(m_pStack->Open(false));
  }
  ImplPtr<FinderImpl> StartFinder(const char* pszForm, const std::function<void(Docket&)>& fill) {
    Docket request = m_pStack->m_Matron.CreateDocket(pszForm);
    fill(request);
    ImplPtr<FinderImpl> finder = new FinderImpl;
    PortalImpl* pPortal = m_pStack->m_Portal.GetImpl();
    finder->Initialise(pPortal, pPortal->GetGamers(), request.GetImpl());
    finder->Start();
    return finder;
  }
  Docket Page(const char* pszForm, uint64_t uCode) {
    Docket page = m_pStack->m_Matron.CreateDocket(pszForm);
    page.SetUint64("ConfabCode", uCode);
    return page;
  }
  static std::vector<uint64_t> Codes(const FinderImpl& finder) {
    std::vector<uint64_t> codes;
    for (const ImplPtr<MatchImpl>& match : finder.GetMatches()) codes.push_back(match->GetCode());
    return codes;
  }

  std::unique_ptr<QebPlatformTest::OfflineStack> m_pStack;
  std::optional<test_support::ScopedEnvironment> m_StoreSocket;
};

TEST_F(QebPlatformFinderTest, WithoutAStoreAnAnnouncementFailsAndTheFinderDies) {
  Open();
  ImplPtr<FinderImpl> finder = StartFinder("FinderAnnounceReq", [](Docket& request) {
    request.SetSint32("PubSlots", 2);
    request.SetString("Mode", "Public");
  });
  ASSERT_TRUE(m_pStack->PumpUntil([&] { return finder->HasFlags(kMethodFlag_Finished); }));
  EXPECT_EQ(finder->GetResult(), kResult_FailedToAnnounceMatch);
  EXPECT_EQ(finder->GetRevision(), 2u);  // the death
  EXPECT_TRUE(finder->GetMatches().empty());
}

TEST_F(QebPlatformFinderTest, AnAnnouncedMatchIsTheFindersAndAnotherUsersSearchFindsIt) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady());
  Open(service.GetSocket());
  ASSERT_TRUE(sys::IsStoreOnline());
  ImplPtr<FinderImpl> host = StartFinder("FinderAnnounceReq", [](Docket& request) {
    request.SetSint32("PubSlots", 2);
    request.SetSint32("PriSlots", 0);
    request.SetString("Mode", "Public");
  });
  ASSERT_TRUE(m_pStack->PumpUntil([&] { return host->GetResult() == kResult_Running && !host->GetMatches().empty(); }));
  const uint64_t uLobby = host->GetMatches()[0]->GetCode();
  EXPECT_NE(uLobby, 0u);
  EXPECT_EQ(host->GetMatches()[0]->GetInvitedGamerCode(), 0u);
  EXPECT_EQ(host->GetRevision(), 2u);

  // A finder of the same program would search with the lobby's version:
  // a second user's client reads it and searches.
  sys::StoreClient other;
  ASSERT_TRUE(other.Connect(service.GetSocket(), 0, "Other", 5000));
  other.AddLobbyFilter("_NumSlots", 2, 0);
  other.RequestLobbyList();
  std::vector<sys::StoreEvent> events;
  // The host's lobby data goes to the service on the host's own connection:
  // a search answered before it arrived finds the lobby without it, and is
  // asked again.
  uint32_t uPumps = 0;
  ASSERT_TRUE(m_pStack->PumpUntil([&] {
    other.Poll(events);
    if (other.GetFoundLobbies().empty()) return false;
    if (!other.GetLobbyData(uLobby, "_Version").empty()) return true;
    if (++uPumps % 20 == 0) other.RequestLobbyList();
    return false;
  }));
  EXPECT_EQ(other.GetFoundLobbies(), std::vector<uint64_t>{uLobby});
  const std::string version = other.GetLobbyData(uLobby, "_Version");
  EXPECT_FALSE(version.empty());

  // The other user hosts too; a discovering finder of this program finds
  // both lobbies of its version.
  other.CreateLobby(2, 4);
  uint64_t uOther = 0;
  ASSERT_TRUE(m_pStack->PumpUntil([&] {
    for (const sys::StoreEvent& e : events)
      if (e.iId == sys::kStoreCallback_LobbyEnter) uOther = e.uLobby;
    other.Poll(events);
    return uOther != 0;
  }));
  other.SetLobbyData(uOther, "_NumSlots", "4");
  other.SetLobbyData(uOther, "_Version", version);
  // One finder at a time takes the target's match pages: the host's goes
  // first (its lobby stays).
  host->Stop();
  ASSERT_TRUE(m_pStack->PumpUntil([&] { return host->HasFlags(kMethodFlag_Finished); }));
  EXPECT_EQ(host->GetResult(), kResult_Success);
  ImplPtr<FinderImpl> seeker = StartFinder("FinderDiscoverReq", [](Docket& request) {
    request.SetSint32("MinSlots", 2);
    request.SetSint32("MaxSlots", 6);
    request.SetString("Mode", "Public");
  });
  ASSERT_TRUE(m_pStack->PumpUntil([&] { return seeker->GetMatches().size() == 2; })) << seeker->GetMatches().size();
  EXPECT_EQ(seeker->GetResult(), kResult_Running);
  EXPECT_TRUE(service.WaitForLog("members"));

  std::vector<uint64_t> found = Codes(*seeker);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<uint64_t>{uLobby, uOther}));
  seeker->Stop();
  ASSERT_TRUE(m_pStack->PumpUntil([&] { return seeker->HasFlags(kMethodFlag_Finished); }));
  EXPECT_EQ(seeker->GetResult(), kResult_Success);
}

TEST_F(QebPlatformFinderTest, MatchPagesKeepOneMatchPerCodeAndRemovalMovesTheLast) {
  Open();
  // A request no part answers: the finder waits (forever, as it may).
  ImplPtr<FinderImpl> finder = StartFinder("Unanswered", [](Docket& request) { request.SetBool("AllowForeverSearching", true); });
  for (int i = 0; i < 20; ++i) m_pStack->m_Matron.Update();
  ASSERT_TRUE(finder->HasFlags(kMethodFlag_Opening));
  EXPECT_NE(finder->GetTickerExpect(), 0u);

  const uint32_t uStart = finder->GetRevision();
  EXPECT_TRUE(finder->HandlePage(Page("FinderInsertMatch", 1).GetImpl()));
  EXPECT_TRUE(finder->HandlePage(Page("FinderInsertMatch", 1).GetImpl()));
  EXPECT_EQ(finder->GetRevision(), uStart + 1);
  EXPECT_EQ(Codes(*finder), std::vector<uint64_t>{1});
  finder->HandlePage(Page("FinderInsertMatch", 2).GetImpl());
  finder->HandlePage(Page("FinderInsertMatch", 3).GetImpl());
  finder->HandlePage(Page("FinderRemoveMatch", 1).GetImpl());
  EXPECT_EQ(Codes(*finder), (std::vector<uint64_t>{3, 2}));
  // Codes it does not hold change nothing.
  const uint32_t uBefore = finder->GetRevision();
  finder->HandlePage(Page("FinderRemoveMatch", 9).GetImpl());
  finder->HandlePage(Page("FinderUpdateMatch", 9).GetImpl());
  EXPECT_EQ(finder->GetRevision(), uBefore);
  finder->HandlePage(Page("FinderUpdateMatch", 2).GetImpl());
  EXPECT_EQ(finder->GetRevision(), uBefore + 1);

  // Stopped while it waits: the wait ends, the kill goes out, and it dies
  // on the next pass.
  finder->Stop();
  m_pStack->m_Matron.Update();  // stopping
  EXPECT_FALSE(finder->HasFlags(kMethodFlag_Finished));
  m_pStack->m_Matron.Update();  // the kill
  EXPECT_EQ(finder->GetTickerExpect(), FieldKey("FinderKillAck"));
  EXPECT_FALSE(finder->HasFlags(kMethodFlag_Finished));
  m_pStack->m_Matron.Update();
  EXPECT_TRUE(finder->HasFlags(kMethodFlag_Finished));
}

// A finder stopped for the one that replaces it stays among the portal's
// children until its last update, and a pass hands out its pages before the
// updates: the old finder's kill answer, the new one's open answer and the
// new one's first match can come in one pass. The answers go to the finder
// that awaits each, and the match to the finder still searching, whichever
// of the two sits first among the portal's children.
TEST_F(QebPlatformFinderTest, APassesPagesGoToTheFinderThatAwaitsThemNotToTheStoppedOneBesideIt) {
  Open();
  PortalImpl* pPortal = m_pStack->m_Portal.GetImpl();
  const auto forever = [](Docket& request) { request.SetBool("AllowForeverSearching", true); };
  const auto answer = [this](const char* pszForm, Result result) {
    Docket page = m_pStack->m_Matron.CreateDocket(pszForm);
    page.SetUint32("Result", result);
    return page;
  };
  const auto orderOf = [pPortal](const FinderImpl* pOld, const FinderImpl* pNew) {
    std::vector<const MethodImpl*> finders;
    for (uint32_t i = 0; i < pPortal->GetChildCount(); ++i)
      if (pPortal->GetChild(i) == pOld || pPortal->GetChild(i) == pNew)
        finders.push_back(pPortal->GetChild(i));
    return finders;
  };
  for (const bool bNewFirst : {false, true}) {
    SCOPED_TRACE(bNewFirst ? "the new finder first" : "the stopped finder first");
    // The new finder takes the place of one that ends before the old
    // finder stops, as a finished child gives its place to the last (one
    // stopped before it opened, which sends no kill).
    ImplPtr<FinderImpl> gone = bNewFirst ? StartFinder("Unanswered", forever) : ImplPtr<FinderImpl>();
    if (gone) gone->Stop();
    ImplPtr<FinderImpl> old = StartFinder("Unanswered", forever);
    ImplPtr<FinderImpl> fresh = StartFinder("Unanswered", forever);
    ASSERT_TRUE(m_pStack->PumpUntil([&] {
      return old->GetTickerExpect() == FieldKey("FinderOpenAck") &&
             fresh->GetTickerExpect() == FieldKey("FinderOpenAck") &&
             (!gone || gone->HasFlags(kMethodFlag_Finished));
    }));
    old->Stop();
    m_pStack->m_Matron.Update();  // stopping
    m_pStack->m_Matron.Update();  // the kill
    ASSERT_EQ(old->GetTickerExpect(), FieldKey("FinderKillAck"));
    ASSERT_FALSE(old->HasFlags(kMethodFlag_Finished));
    using Order = std::vector<const MethodImpl*>;
    ASSERT_EQ(orderOf(old.Get(), fresh.Get()),
              (bNewFirst ? Order{fresh.Get(), old.Get()} : Order{old.Get(), fresh.Get()}));

    EXPECT_TRUE(pPortal->HandlePage(answer("FinderKillAck", kResult_Success).GetImpl()));
    EXPECT_EQ(old->GetTickerExpect(), 0u);
    EXPECT_EQ(fresh->GetTickerExpect(), FieldKey("FinderOpenAck"));
    EXPECT_TRUE(pPortal->HandlePage(answer("FinderOpenAck", kResult_Running).GetImpl()));
    EXPECT_EQ(fresh->GetTickerResult(), kResult_Running);
    EXPECT_TRUE(pPortal->HandlePage(Page("FinderInsertMatch", 7).GetImpl()));
    EXPECT_EQ(Codes(*fresh), std::vector<uint64_t>{7});
    EXPECT_TRUE(old->GetMatches().empty());

    ASSERT_TRUE(m_pStack->PumpUntil(
        [&] { return old->HasFlags(kMethodFlag_Finished) && fresh->GetResult() == kResult_Running; }));
    EXPECT_EQ(old->GetResult(), kResult_Success);
    // Once it stops, the finder passes its match pages on too.
    fresh->Stop();
    EXPECT_FALSE(fresh->HandlePage(Page("FinderRemoveMatch", 7).GetImpl()));
    EXPECT_EQ(Codes(*fresh), std::vector<uint64_t>{7});
    ASSERT_TRUE(m_pStack->PumpUntil([&] { return fresh->HasFlags(kMethodFlag_Finished); }));
  }
}

// Without "AllowForeverSearching" the open waits 60 s: once that passed
// the finder fails with kResult_Expired and dies without a kill request.
TEST_F(QebPlatformFinderTest, AnUnansweredOpenExpiresAfterSixtySeconds) {
  Open();
  ImplPtr<FinderImpl> finder = StartFinder("Unanswered", [](Docket&) {});
  for (int i = 0; i < 20; ++i) m_pStack->m_Matron.Update();
  ASSERT_TRUE(finder->HasFlags(kMethodFlag_Opening));
  ASSERT_EQ(finder->GetTickerExpect(), FieldKey("FinderOpenAck"));
  EXPECT_TRUE(finder->CheckTicker(QebGetTimeSeconds() + 59.0f));
  m_pStack->m_Matron.Update();
  EXPECT_TRUE(finder->HasFlags(kMethodFlag_Opening));
  EXPECT_FALSE(finder->CheckTicker(QebGetTimeSeconds() + 61.0f));  // the clock went past the wait
  ASSERT_TRUE(m_pStack->PumpUntil([&] { return finder->HasFlags(kMethodFlag_Finished); }));
  EXPECT_EQ(finder->GetResult(), kResult_Expired);
  EXPECT_EQ(finder->GetTickerExpect(), 0u);  // no kill awaited
}

// The game's handles: an empty finder or match answers its defaults; a
// finder made through its handle takes the request and runs on the portal;
// a match from a page carries its code and the game's data.
TEST_F(QebPlatformFinderTest, TheHandlesTakeTheRequestAndAnEmptyOneAnswersItsDefaults) {
  Open();
  Finder empty;
  empty.Stop();
  EXPECT_EQ(empty.GetResult(), kResult_Success);
  EXPECT_TRUE(empty.GetMatches().empty());
  EXPECT_FALSE(Match::Create(Docket()).IsValid());
  EXPECT_FALSE(Match().GetAppletMatchData().IsValid());

  Docket request = m_pStack->m_Matron.CreateDocket("Unanswered");
  Finder finder;
  finder.Create(m_pStack->m_Portal, m_pStack->m_Portal.GetGamers(), request);
  EXPECT_FALSE(request.IsValid());  // taken
  ASSERT_TRUE(finder.IsValid());
  ASSERT_TRUE(m_pStack->PumpUntil([&] { return finder.GetImpl()->HasFlags(kMethodFlag_Opening); }));
  EXPECT_EQ(finder.GetResult(), kResult_Pending);
  finder.GetImpl()->HandlePage(Page("FinderInsertMatch", 7).GetImpl());
  ASSERT_EQ(finder.GetMatches().size(), 1u);
  EXPECT_EQ(finder.GetMatches()[0].GetImpl()->GetCode(), 7u);
  finder.Stop();
  ASSERT_TRUE(m_pStack->PumpUntil([&] { return finder.GetImpl()->HasFlags(kMethodFlag_Finished); }));

  Docket applet = m_pStack->m_Matron.CreateDocket("FinderKillReq");
  Docket page = Page("FinderInsertMatch", 9);
  ASSERT_TRUE(page.SetDocket("AppletMatchData", applet));
  QebAssertCapture asserts;  // the form has no "InvitedGamerCode"
  const Match match = Match::Create(page);
  ASSERT_TRUE(match.IsValid());
  EXPECT_EQ(match.GetImpl()->GetCode(), 9u);
  EXPECT_EQ(match.GetAppletMatchData().GetImpl(), applet.GetImpl());
}

TEST_F(QebPlatformFinderTest, AMatchFromAPageTakesItsFieldsAndReportsAMissingOne) {
  Open();
  Docket page = m_pStack->m_Matron.CreateDocket("FinderInsertMatch");
  page.SetUint64("ConfabCode", 5);
  QebAssertCapture asserts;
  ImplPtr<MatchImpl> match = MatchImpl::FromPage(*page.GetImpl());
  EXPECT_EQ(match->GetCode(), 5u);
  // The form has no "InvitedGamerCode": reported, and the match came from no invitation.
  EXPECT_TRUE(asserts.HasExpression("Res == kResult_Success"));
  EXPECT_EQ(match->GetInvitedGamerCode(), 0u);
  EXPECT_TRUE(match->IsKindOf(kClassId_Match));
  EXPECT_FALSE(match->IsKindOf(kClassId_Finder));
}

}  // namespace
