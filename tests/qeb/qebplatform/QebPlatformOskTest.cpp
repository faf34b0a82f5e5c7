/*
 * Drives the on-screen keyboard through its exchange of pages with the game: an open request and
 * its answer, typed text, the refusal of a text, then a close request and its answer. The
 * fixture's helpers take the game's part, one pumping the stack until a named page reaches the
 * matron, the other sending a page back. An answer shows on the keyboard handle after further
 * pumping, so the tests pump until the handle's result or text changes before they check anything
 * else.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "qeb/qebplatform/QebPlatformOskImpl.h"
#include "sys/store/SysStore.h"
#include "tests/qeb/qebplatform/QebPlatformStackSupport.h"

namespace {

using namespace QebPlatform;

// The keyboard on the offline stack, the test playing the game's side of
// the relay (the virtual keyboard pages in the matron's client queue).
class QebPlatformOskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pStack = std::make_unique<QebPlatformTest::OfflineStack>();
    ASSERT_TRUE(m_pStack->Open(false));
  }
  void TearDown() override {
    // The stack goes before the store layer is shut down, the reverse of the order in which a test
    // would use them.
    m_pStack.reset();
    sys::StoreShutdown();
  }
  // The next page of the form the system part relayed to the game.
  Docket Relayed(const char* pszForm) {
    Docket page;
    // The outcome of the pumping is dropped: if the page never comes, the docket stays empty and
    // the caller's IsValid check fails.
    m_pStack->PumpUntil([&] { return m_pStack->m_Matron.TakePage(pszForm, page); });
    return page;
  }
  void Answer(const char* pszForm, const char* pszInput, Result result = kResult_Success) {
    Docket page = m_pStack->m_Matron.CreateDocket(pszForm);
    page.SetString("Input", pszInput);
    page.SetUint32("Result", result);
    m_pStack->m_Matron.Send(page);
  }
  static OskRequest Request() {
    OskRequest request;
    request.title = "Name";
    request.defaultText = "Zarn";
    request.instructions = "Type";
    request.description = "Your team";
    request.uMaxLength = 16;
    request.bForceFocus = true;
    return request;
  }
  std::unique_ptr<QebPlatformTest::OfflineStack> m_pStack;
};

TEST_F(QebPlatformOskTest, TheTypedTextIsTakenOnceAndARefusalSendsTheReplacement) {
  Osk osk;
  osk.Open(m_pStack->m_Bridge, Request());
  const Docket open = Relayed("VkInputOpenReq");
  ASSERT_TRUE(open.IsValid());
  // The three values start out different from what is expected, so a field missing from the page
  // cannot pass by accident.
  bool bGamerUsed = true;
  uint64_t uGamer = 1;
  uint32_t uMax = 0;
  XtsString title;
  open.GetBool("GamerUsed", bGamerUsed);
  open.GetUint64("GamerCode", uGamer);
  open.GetUint32("MaxLen", uMax);
  open.GetString("Title", title);
  EXPECT_FALSE(bGamerUsed);  // opened without a gamer: no gamer code either
  EXPECT_EQ(uGamer, 0u);
  EXPECT_EQ(uMax, 16u);
  EXPECT_STREQ(title.GetText(), "Name");
  // Nothing typed yet: an empty text, nothing marked taken.
  EXPECT_STREQ(osk.GetText().GetText(), "");
  EXPECT_FALSE(osk.GetImpl()->IsInputTaken());
  osk.SetText("ignored");  // no taken input: nothing is sent
  Answer("VkInputOpenAck", "", kResult_Running);
  ASSERT_TRUE(m_pStack->PumpUntil([&] { return osk.GetResult() == kResult_Running; }));
  Answer("VkInputDataSyn", "hello");
  // Reading the text is what takes it, so the call inside this condition that sees "hello" has
  // already used it up, and the next read gives an empty text.
  ASSERT_TRUE(m_pStack->PumpUntil([&] { return std::string(osk.GetText().GetText()) == "hello"; }));
  EXPECT_STREQ(osk.GetText().GetText(), "");  // taken until refused
  osk.SetText("fixed");
  const Docket refusal = Relayed("VkInputDataDen");
  ASSERT_TRUE(refusal.IsValid());
  XtsString input;
  refusal.GetString("Input", input);
  EXPECT_STREQ(input.GetText(), "fixed");
  Docket none;
  EXPECT_FALSE(m_pStack->m_Matron.TakePage("VkInputDataDen", none));  // "ignored" never went
  // The next text comes in again.
  Answer("VkInputDataSyn", "again");
  ASSERT_TRUE(m_pStack->PumpUntil([&] { return std::string(osk.GetText().GetText()) == "again"; }));
  EXPECT_FALSE(osk.IsCanceled());
  EXPECT_FALSE(osk.TakeInputReady());
  osk.Close();
  ASSERT_TRUE(Relayed("VkInputKillReq").IsValid());
  Answer("VkInputKillAck", "", kResult_Success);
  // Closing is complete once the kill request has been acknowledged: the result goes from running
  // to success and the method is flagged finished.
  ASSERT_TRUE(m_pStack->PumpUntil([&] { return osk.GetResult() == kResult_Success; }));
  EXPECT_TRUE(osk.GetImpl()->HasFlags(kMethodFlag_Finished));
}

// With a gamer the open request carries the gamer's code, while a default-made handle has no
// keyboard behind it and still answers each call made here: success, not canceled, an empty text,
// no input ready.
TEST_F(QebPlatformOskTest, AKeyboardForAGamerNamesItAndAnEmptyHandleAnswersTheDefaults) {
  const std::vector<Gamer> gamers = m_pStack->m_Portal.GetGamers();
  ASSERT_EQ(gamers.size(), 1u);
  Osk osk;
  osk.Open(gamers[0], Request());
  const Docket open = Relayed("VkInputOpenReq");
  ASSERT_TRUE(open.IsValid());
  bool bGamerUsed = false;
  uint64_t uGamer = 0;
  open.GetBool("GamerUsed", bGamerUsed);
  open.GetUint64("GamerCode", uGamer);
  EXPECT_TRUE(bGamerUsed);
  EXPECT_EQ(uGamer, gamers[0].GetCode());
  EXPECT_EQ(m_pStack->m_Portal.GetImpl()->GetChildCount(), 1u);  // the gamer's portal is its parent
  Answer("VkInputOpenAck", "", kResult_Running);
  ASSERT_TRUE(m_pStack->PumpUntil([&] { return osk.GetResult() == kResult_Running; }));
  osk.Close();
  ASSERT_TRUE(Relayed("VkInputKillReq").IsValid());
  Answer("VkInputKillAck", "", kResult_Success);
  ASSERT_TRUE(m_pStack->PumpUntil([&] { return osk.GetResult() == kResult_Success; }));
  const Osk empty;
  EXPECT_EQ(empty.GetResult(), kResult_Success);
  EXPECT_FALSE(empty.IsCanceled());
  Osk copy = empty;
  EXPECT_STREQ(copy.GetText().GetText(), "");
  EXPECT_FALSE(copy.TakeInputReady());
}

}  // namespace
