/*
 * Checks the commentary manager's message queue, its separate priority slot, the lookup of comment
 * texts and the display time. Most tests share a fixture that builds and initialises a fresh
 * manager while capturing assertion reports, so misuse can be checked by the expression reported
 * as well as by the value returned. The last test builds a manager with a simulation id instead
 * and expects it to stay silent.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/app/GuiTextLib.h"
#include "tests/game/gui/GuiTestTexts.h"
#include "game/audio/CommentaryMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XRandom.h"

namespace {

// A commentary manager inside one of the AI's simulations.
class SimulatedCommentary : public CommentaryMan {
 public:
  int32_t GetSimulationID() override { return 3; }
};

std::string Text(const XString& str) { return str.c_str(); }

class CommentaryManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pCommentary = new CommentaryMan;
    // With no options loaded, this call already reports the missing display time into m_Asserts,
    // so tests that look for a report there clear it first.
    m_pCommentary->Initialize();
  }
  QebAssertCapture m_Asserts;  // the random draws report outside a logic tick
  QebPtr<CommentaryMan> m_pCommentary;
};

TEST_F(CommentaryManTest, AFullQueueDropsItsOldestTextAndFlushKeepsOnlyTheNewOne) {
  for (int i = 1; i <= 5; ++i)
    m_pCommentary->AddMessage(XString(("Text" + std::to_string(i)).c_str()), false);
  EXPECT_EQ(m_pCommentary->GetQueueSize(), CommentaryMan::kQueueSize);
  // Five texts went into four places: Text1 is gone and Text2 to Text5 come out in the order they
  // were added.
  for (int i = 2; i <= 5; ++i) {
    ASSERT_TRUE(m_pCommentary->HasMessages());
    EXPECT_EQ(Text(m_pCommentary->PopMessage().m_Text), "Text" + std::to_string(i));
  }
  EXPECT_FALSE(m_pCommentary->HasMessages());

  for (int i = 0; i < 4; ++i) m_pCommentary->AddMessage("Old", false);
  // The last argument asks for the flush: the four old entries go and the count is 1.
  m_pCommentary->AddTimedMessage("New", 4.5f, true);
  ASSERT_EQ(m_pCommentary->GetQueueSize(), 1u);
  const CommentaryMessage message = m_pCommentary->PopMessage();
  EXPECT_EQ(Text(message.m_Text), "New");
  EXPECT_EQ(message.m_DisplayTime, 4.5f);

  m_Asserts.Clear();
  // Popping an empty queue is reported but still returns a message with an empty text, and the
  // count stays at 0.
  EXPECT_EQ(Text(m_pCommentary->PopMessage().m_Text), "");
  EXPECT_TRUE(m_Asserts.HasExpression("Nothing to pop"));
  EXPECT_EQ(m_pCommentary->GetQueueSize(), 0u);
}

TEST_F(CommentaryManTest, APriorityMessageIsReplacedAndTakenOnce) {
  m_pCommentary->ShowPriorityMessage("First", 1.0f);
  m_pCommentary->ShowPriorityMessage("Second", 2.0f);
  ASSERT_TRUE(m_pCommentary->HasPriorityMessage());
  const CommentaryMessage message = m_pCommentary->TakePriorityMessage();
  EXPECT_EQ(Text(message.m_Text), "Second");
  EXPECT_EQ(message.m_DisplayTime, 2.0f);
  EXPECT_FALSE(m_pCommentary->HasPriorityMessage());
  EXPECT_FALSE(m_pCommentary->HasMessages());
}

TEST_F(CommentaryManTest, TextsComeFromTheKindsKeysAndRandomVariantsUseTheLogicalGenerator) {
  GuiTestTexts::Set("Com.TurnStart.1", "Go!");
  EXPECT_EQ(Text(m_pCommentary->GetComment(0, 0)), "Go!");
  EXPECT_EQ(Text(m_pCommentary->GetComment(27, 0)), "Comm.RopesLeft.1");  // no text: the key itself
  EXPECT_EQ(CommentaryMan::GetNumVariants(13), 3u);
  EXPECT_EQ(CommentaryMan::GetNumVariants(CommentaryMan::kNumKinds), 0u);

  // One variant: no draw.
  QebLogicalRandomSeed(77);
  // The first draw after the seed is the reference. After reseeding, a hidden draw inside
  // GetRandomComment would make the next value the second of the stream.
  const uint32_t uFirst = QebLogicalRandom();
  QebLogicalRandomSeed(77);
  EXPECT_EQ(Text(m_pCommentary->GetRandomComment(16)), "Com.CraftCrateDrop.1");
  EXPECT_EQ(QebLogicalRandom(), uFirst);

  // Several: one draw picks the variant.
  QebLogicalRandomSeed(77);
  const std::string strText = Text(m_pCommentary->GetRandomComment(21));
  // The drawn index counts from 0 and the keys from 1, so index 0 gives Com.SuddenDeath.1 and
  // index 11 gives Com.SuddenDeath.12.
  EXPECT_EQ(strText, "Com.SuddenDeath." + std::to_string(XRandom::ToIndex(uFirst, 12) + 1));
  EXPECT_NE(QebLogicalRandom(), uFirst);
  GuiTestTexts::Clear();
}

TEST_F(CommentaryManTest, FixedCommentsOfSeveralVariantsAndUnknownKindsAreReported) {
  m_Asserts.Clear();
  EXPECT_EQ(Text(m_pCommentary->GetFixedComment(0)), "Com.TurnStart.1");
  EXPECT_TRUE(m_Asserts.HasExpression("GetFixedComment called for comment with multiple options!"));
  m_Asserts.Clear();
  EXPECT_EQ(Text(m_pCommentary->GetComment(40, 0)), "");
  EXPECT_TRUE(m_Asserts.HasExpression("kuNumStrings[comment] > 0"));
  m_Asserts.Clear();
  // Kind 16 has one variant, so choice 4 is out of range: it is reported, yet the key is still
  // built as 4 + 1.
  EXPECT_EQ(Text(m_pCommentary->GetComment(16, 4)), "Com.CraftCrateDrop.5");
  EXPECT_TRUE(m_Asserts.HasExpression("uStrChoice < kuNumStrings[comment]"));
}

TEST_F(CommentaryManTest, TheDisplayTimeComesFromTheOptionsAndItsAbsenceIsReported) {
  // No options are loaded here: the default stays and the absence is told.
  QebAssertCapture capture;
  // Run again because SetUp's call came before this capture existed.
  m_pCommentary->Initialize();
  EXPECT_TRUE(capture.HasExpression("DefaultCommentaryDisplayTime should be defined in GameOption"));
  EXPECT_EQ(m_pCommentary->GetDefaultDisplayTime(), 2.0f);
  m_pCommentary->AddMessage("Line", false);
  EXPECT_EQ(m_pCommentary->PopMessage().m_DisplayTime, 2.0f);
}

TEST(CommentaryManSimulationTest, InsideTheAISimulationNothingIsQueuedAndTextsAreEmpty) {
  QebAssertCapture capture;
  QebPtr<SimulatedCommentary> pCommentary(new SimulatedCommentary);
  pCommentary->AddMessage("Line", false);
  pCommentary->ShowPriorityMessage("Line", 1.0f);
  EXPECT_FALSE(pCommentary->HasMessages());
  EXPECT_FALSE(pCommentary->HasPriorityMessage());
  // An ordinary manager answers this same call with a text or its key.
  EXPECT_EQ(Text(pCommentary->GetComment(0, 0)), "");
}

}  // namespace
