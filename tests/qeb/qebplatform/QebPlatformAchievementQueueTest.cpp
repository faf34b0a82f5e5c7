/*
 * Checks the award queue against a fake channel that records each request and a clock that the
 * tests move by hand. Awards are only noted when made; an update sends what is due, one request
 * per gamer, and also collects the answers that have arrived. A test therefore awards, updates to
 * send, answers the recorded request and updates again before it looks at the item states.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/qebplatform/QebPlatformAchievementQueue.h"
#include "tests/qeb/qebplatform/QebPlatformAwardTestChannel.h"
#include "tests/qeb/qebplatform/QebPlatformTestSupport.h"

namespace {

using namespace QebPlatform;
using Names = std::vector<std::string>;

class QebPlatformAchievementQueueTest : public QebPlatformTest::PlatformDataFixture {
 protected:
  void SetUp() override {
    PlatformDataFixture::SetUp();
    // The channel creates its pages from these forms, and without them CreateAwardPage returns
    // null.
    Import("Portal", QebPlatformTest::AwardForms());
    m_Queue.Start(&m_Channel);
  }
  void TearDown() override {
    // The queue stops first, then the kept pages and gophers are released, both before the base
    // fixture is torn down.
    m_Queue.Stop();
    m_Channel.m_Sent.clear();
    PlatformDataFixture::TearDown();
  }
  // Moves the clock on and updates the queue.
  void UpdateAt(float fNow) {
    m_Channel.m_fNow = fNow;
    m_Queue.Update();
  }
  // The index is not range-checked, so tests assert the size of m_Sent before they read a request.
  Names SentNames(size_t i) const {
    return QebPlatformTest::TestAwardChannel::Names(*m_Channel.m_Sent[i].page, "AchievementsData", "AchievementName");
  }
  uint64_t SentGamer(size_t i) const {
    uint64_t uGamer = 0;
    m_Channel.m_Sent[i].page->Get("GamerCode", uGamer);
    return uGamer;
  }
  // Completes the request only; the queue takes the result in at its next update, so item states
  // change there and not here.
  void AnswerSent(size_t i, Result result, const Names& names) {
    m_Channel.m_Sent[i].gopher->Answer(result, m_Channel.Answers("AchievementsDataItem", "AchievementName", names));
  }
  // Gives -1 both for a gamer without an entry and for a name missing from the entry.
  int32_t StateOf(uint64_t uGamer, const char* pszName) const {
    const AchievementQueue::Entry* pEntry = m_Queue.FindEntry(uGamer);
    if (pEntry != nullptr)
      for (const AchievementQueue::Item& item : pEntry->items)
        if (std::string(item.name.GetText()) == pszName) return item.iState;
    return -1;
  }

  // Declared before the queue, so it is built first and destroyed last.
  QebPlatformTest::TestAwardChannel m_Channel{m_Dict.Get()};
  AchievementQueue m_Queue;
};

TEST_F(QebPlatformAchievementQueueTest, AwardsAreBatchedPerGamerAndANameIsQueuedOnce) {
  m_Queue.Award(7, "ACH_WIN");
  m_Queue.Award(7, "ACH_WIN");
  m_Queue.Award(9, "ACH_WIN");
  EXPECT_TRUE(m_Queue.Has(7, "ACH_WIN"));  // before any answer
  EXPECT_FALSE(m_Queue.Has(7, "ACH_LOSE"));
  EXPECT_FALSE(m_Queue.Has(8, "ACH_WIN"));
  EXPECT_TRUE(m_Channel.m_Sent.empty());
  // A send is due only once the clock has passed the award's time.
  UpdateAt(1.0f);
  // The channel's clock starts at 1.0, so the awards were made at 1.0 and an update at that same
  // time is not yet past it.
  EXPECT_TRUE(m_Channel.m_Sent.empty());
  UpdateAt(1.5f);
  ASSERT_EQ(m_Channel.m_Sent.size(), 2u);
  EXPECT_EQ(SentGamer(0), 7u);
  EXPECT_EQ(SentNames(0), Names{"ACH_WIN"});
  EXPECT_EQ(SentGamer(1), 9u);
  EXPECT_EQ(SentNames(1), Names{"ACH_WIN"});
  // Nothing more while the requests are in flight.
  m_Queue.Award(7, "ACH_LOSE");
  // ACH_LOSE is new, but gamer 7 still has an unanswered request, so it has to wait.
  UpdateAt(2.0f);
  EXPECT_EQ(m_Channel.m_Sent.size(), 2u);
}

TEST_F(QebPlatformAchievementQueueTest, APartlyConfirmingAnswerRetriesTheRestAfterTheDelay) {
  // The delay is in milliseconds and the clock in seconds: 500 adds 0.5 to the time of the update
  // that collects the answer.
  m_Channel.m_uDelayMs = 500;
  m_Queue.Award(7, "A");
  m_Queue.Award(7, "B");
  UpdateAt(2.0f);
  ASSERT_EQ(m_Channel.m_Sent.size(), 1u);
  EXPECT_EQ(SentNames(0), (Names{"A", "B"}));
  AnswerSent(0, kResult_Success, {"A"});
  UpdateAt(3.0f);  // the answer is collected: the retry is due at 3.5 s
  EXPECT_EQ(StateOf(7, "A"), AchievementQueue::kItem_Confirmed);
  EXPECT_EQ(StateOf(7, "B"), AchievementQueue::kItem_Queued);
  UpdateAt(3.4f);
  EXPECT_EQ(m_Channel.m_Sent.size(), 1u);
  UpdateAt(3.6f);
  ASSERT_EQ(m_Channel.m_Sent.size(), 2u);
  EXPECT_EQ(SentNames(1), Names{"B"});
  // A refusal marks the named item refused; with no delay it goes again
  // at the next update.
  m_Channel.m_uDelayMs = 0;
  AnswerSent(1, kResult_Failure, {"B"});
  UpdateAt(4.0f);
  EXPECT_EQ(StateOf(7, "B"), AchievementQueue::kItem_Refused);
  UpdateAt(4.1f);
  ASSERT_EQ(m_Channel.m_Sent.size(), 3u);
  EXPECT_EQ(SentNames(2), Names{"B"});
  // Sending turns a refused item back to queued, so this state also covers items whose request is
  // in flight.
  EXPECT_EQ(StateOf(7, "B"), AchievementQueue::kItem_Queued);
  // All confirmed: nothing is due any more.
  AnswerSent(2, kResult_Success, {"B"});
  UpdateAt(5.0f);
  UpdateAt(9.0f);
  EXPECT_EQ(m_Channel.m_Sent.size(), 3u);
  // Zero means that no send is scheduled; the entry itself stays and keeps its confirmed items.
  EXPECT_EQ(m_Queue.FindEntry(7)->fNextSend, 0.0f);
}

TEST_F(QebPlatformAchievementQueueTest, TheGamersHeldAchievementsAreReadOnceAndNotSentAgain) {
  m_Queue.ReadAchievements(7);
  m_Queue.ReadAchievements(7);  // one read in flight at a time
  // Unlike an award, a read goes out at once, without an update.
  ASSERT_EQ(m_Channel.m_Sent.size(), 1u);
  EXPECT_EQ(m_Channel.m_Sent[0].page->GetCode(), FieldKey("PortalReadAchievements"));
  EXPECT_EQ(SentGamer(0), 7u);
  m_Channel.m_Sent[0].gopher->Answer(kResult_Success,
                                     m_Channel.Answers("AchievementsDataItem", "AchievementName", {"OLD"}));
  UpdateAt(2.0f);
  EXPECT_EQ(StateOf(7, "OLD"), AchievementQueue::kItem_Confirmed);
  EXPECT_TRUE(m_Queue.Has(7, "OLD"));
  // The read has already confirmed OLD, so awarding it schedules no send, even after two updates.
  m_Queue.Award(7, "OLD");
  UpdateAt(3.0f);
  UpdateAt(4.0f);
  EXPECT_EQ(m_Channel.m_Sent.size(), 1u);
  // A failed read is dropped: nothing is learnt and nothing is asked again.
  m_Queue.ReadAchievements(9);
  ASSERT_EQ(m_Channel.m_Sent.size(), 2u);
  // The failed answer carries a name on purpose, to show that its list is ignored.
  m_Channel.m_Sent[1].gopher->Answer(kResult_Failure,
                                     m_Channel.Answers("AchievementsDataItem", "AchievementName", {"X"}));
  UpdateAt(5.0f);
  UpdateAt(6.0f);
  EXPECT_EQ(m_Channel.m_Sent.size(), 2u);
  EXPECT_FALSE(m_Queue.Has(9, "X"));
  EXPECT_FALSE(m_Queue.FindEntry(9)->read);
}

TEST_F(QebPlatformAchievementQueueTest, ResendAllSendsEveryAchievementAgainAtTheNextUpdate) {
  m_Queue.Award(7, "A");
  UpdateAt(2.0f);
  AnswerSent(0, kResult_Success, {"A"});
  UpdateAt(3.0f);
  ASSERT_EQ(StateOf(7, "A"), AchievementQueue::kItem_Confirmed);
  m_Queue.ResendAll();
  EXPECT_EQ(StateOf(7, "A"), AchievementQueue::kItem_Queued);
  // The clock stood at 3.0 when the resend was asked for, so 3.5 is past it and even the confirmed
  // item goes out again.
  UpdateAt(3.5f);
  ASSERT_EQ(m_Channel.m_Sent.size(), 2u);
  EXPECT_EQ(SentNames(1), Names{"A"});
}

TEST_F(QebPlatformAchievementQueueTest, StopForgetsEverythingAndAStoppedQueueSendsNothing) {
  m_Queue.Award(7, "A");
  m_Queue.StopFor(nullptr);  // not its channel
  EXPECT_TRUE(m_Queue.Has(7, "A"));
  m_Queue.StopFor(&m_Channel);
  EXPECT_FALSE(m_Queue.Has(7, "A"));
  m_Queue.Award(7, "A");
  UpdateAt(5.0f);
  EXPECT_TRUE(m_Channel.m_Sent.empty());
}

}  // namespace
