/*
 * Tests the awarder end to end without a real service: the awarder works against a test channel
 * that holds the clock, records each page sent and lets the test play the answering side. An award
 * enters the awarder's list, goes out in a request at an update, and stays due until a successful
 * answer names it. An answer given between updates is collected by the next one, so the tests
 * alternate answers with clock steps. The last test covers the handle and the enumeration names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/qebplatform/QebPlatformAwarderImpl.h"
#include "tests/qeb/qebplatform/QebPlatformAwardTestChannel.h"
#include "tests/qeb/qebplatform/QebPlatformTestSupport.h"

namespace {

using namespace QebPlatform;
using Names = std::vector<std::string>;

class QebPlatformAwarderTest : public QebPlatformTest::PlatformDataFixture {
 protected:
  void SetUp() override {
    PlatformDataFixture::SetUp();
    Import("Portal", QebPlatformTest::AwardForms());
    m_Awarder = Awarder(new AwarderImpl(&m_Channel, 77, XString("Ann")));
  }
  // The handle goes before the pages and the base fixture, so no awarder is left while what it
  // used is taken down.
  void TearDown() override {
    m_Awarder = Awarder();
    m_Channel.m_Sent.clear();
    PlatformDataFixture::TearDown();
  }
  void UpdateAt(float fNow) {
    m_Channel.m_fNow = fNow;
    m_Awarder.GetImpl()->Update();
  }
  // The index is unchecked, so callers assert the size of m_Sent first.
  Names SentNames(size_t i) const {
    return QebPlatformTest::TestAwardChannel::Names(*m_Channel.m_Sent[i].page, "AwardsList", "AwardName");
  }
  void AnswerSent(size_t i, Result result, const Names& names) {
    m_Channel.m_Sent[i].gopher->Answer(result, m_Channel.Answers("AwardDataItem", "AwardName", names));
  }
  // Confirmed awards stay in this list too; only the sent pages leave them out.
  Names Order() const {
    Names names;
    for (const AwarderImpl::Record& award : m_Awarder.GetImpl()->GetAwards()) names.emplace_back(static_cast<const char*>(award.name));
    return names;
  }

  // Declared before m_Awarder so that it is destroyed after it: the awarder is given this
  // channel's address.
  QebPlatformTest::TestAwardChannel m_Channel{m_Dict.Get()};
  Awarder m_Awarder;
};

TEST_F(QebPlatformAwarderTest, NewAwardsGoFirstAndEachNameIsKeptOnce) {
  m_Awarder.Award("OLD");
  m_Awarder.Award("NEW");
  // The repeat is dropped and does not move the name forward, or the order would be OLD, NEW.
  m_Awarder.Award("OLD");
  EXPECT_EQ(Order(), (Names{"NEW", "OLD"}));
  UpdateAt(1.0f);
  ASSERT_EQ(m_Channel.m_Sent.size(), 1u);
  EXPECT_EQ(m_Channel.m_Sent[0].page->GetCode(), FieldKey("PortalGivePlayerAwards"));
  uint64_t uGamer = 0;
  m_Channel.m_Sent[0].page->Get("GamerCode", uGamer);
  EXPECT_EQ(uGamer, 77u);
  EXPECT_EQ(SentNames(0), (Names{"NEW", "OLD"}));
  UpdateAt(2.0f);  // in flight: nothing more
  EXPECT_EQ(m_Channel.m_Sent.size(), 1u);
}

TEST_F(QebPlatformAwarderTest, UnansweredAwardsAreRetriedAfterTheDelayAndRefusedOnesGoLast) {
  m_Channel.m_uDelayMs = 1000;
  m_Awarder.Award("C");
  m_Awarder.Award("B");
  m_Awarder.Award("A");  // list order A, B, C
  UpdateAt(1.0f);
  AnswerSent(0, kResult_Success, {"B"});
  UpdateAt(2.0f);  // collected; the retry waits until after 3 s
  EXPECT_FALSE(m_Awarder.GetImpl()->IsRequestInFlight());
  UpdateAt(3.0f);
  // The delay counts from the collection at 2 s, not from the send at 1 s, and 2 + 1 = 3 s itself
  // is still too early.
  EXPECT_EQ(m_Channel.m_Sent.size(), 1u);
  UpdateAt(3.1f);
  ASSERT_EQ(m_Channel.m_Sent.size(), 2u);
  EXPECT_EQ(SentNames(1), (Names{"A", "C"}));
  // A refused award moves behind the others.
  AnswerSent(1, kResult_Failure, {"A"});
  UpdateAt(4.0f);
  // C was not named in the answer, so it keeps its place and stays due; confirmed B is not moved
  // either.
  EXPECT_EQ(Order(), (Names{"B", "C", "A"}));
  // All confirmed: updates send nothing.
  UpdateAt(5.5f);
  // Collected at 4 s, so the retry is due after 5 s.
  ASSERT_EQ(m_Channel.m_Sent.size(), 3u);
  EXPECT_EQ(SentNames(2), (Names{"C", "A"}));
  AnswerSent(2, kResult_Success, {"C", "A"});
  UpdateAt(6.0f);
  UpdateAt(60.0f);
  EXPECT_EQ(m_Channel.m_Sent.size(), 3u);
  // Resending puts every award back, sent at the next update.
  m_Awarder.ResendAll();
  UpdateAt(60.5f);
  ASSERT_EQ(m_Channel.m_Sent.size(), 4u);
  EXPECT_EQ(SentNames(3), (Names{"B", "C", "A"}));
}

TEST_F(QebPlatformAwarderTest, TheHandleAndTheEnumerationNames) {
  EXPECT_EQ(m_Awarder.GetGamerCode(), 77u);
  EXPECT_STREQ(static_cast<const char*>(m_Awarder.GetName()), "Ann");
  const Awarder empty;
  EXPECT_FALSE(empty.IsValid());
  EXPECT_EQ(empty.GetGamerCode(), 0u);
  EXPECT_STREQ(static_cast<const char*>(empty.GetName()), "[Invalid Awarder]");
  Awarder(empty).Award("X");  // nothing
  const Object object(m_Awarder.GetImpl());
  Awarder typed;
  typed = object;
  EXPECT_TRUE(typed.IsValid());

  struct Case {
    int32_t iValue;
    const char* pszBan;
    const char* pszInvolved;
  };
  // Each value is looked up in both enumerations because their names end at different points: 6
  // has no ban name but is still an involved type.
  const Case cases[] = {
      {0, "kBanType_NoTextChat", "kInvolvedType_Active"},
      {5, "kBanType_TooYoung", "kInvolvedType_LoadingScreen"},
      {6, "[Invalid BanTypeEnum]", "kInvolvedType_ResultsScreen"},
      {8, "[Invalid BanTypeEnum]", "kInvolvedType_OnlineMatchWithTwoOrMoreActivePlayers"},
      {9, "[Invalid BanTypeEnum]", "[Invalid InvolvedTypeEnum]"},
      {-1, "[Invalid BanTypeEnum]", "[Invalid InvolvedTypeEnum]"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(GetBanTypeName(c.iValue), c.pszBan) << c.iValue;
    EXPECT_STREQ(GetInvolvedTypeName(c.iValue), c.pszInvolved) << c.iValue;
  }
  // Parsing ignores case, and an unknown or null involved type gives 9, the first value past the
  // named ones.
  EXPECT_EQ(ParseBanType("KBANTYPE_NOAVATARS"), 2);
  EXPECT_EQ(ParseBanType("kBanType_NoUGC"), 8);
  EXPECT_EQ(ParseInvolvedType("kinvolvedtype_onlinemenus"), 1);
  EXPECT_EQ(ParseInvolvedType("nothing"), 9);
  EXPECT_EQ(ParseInvolvedType(nullptr), 9);
}

}  // namespace
