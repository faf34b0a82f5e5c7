#include <gtest/gtest.h>

#include "common/ui/cVI2_RFlowSystem.h"

namespace {

// A start item (10003 << 16 | 1), a scene (10001 << 16 | 2) and an
// exception (10006 << 16 | 3), with an empty entry between them.
const char kGoodFlow[] = R"({
  // written by the UI editor
  "system": { "version": 1.0, "loopMax": 4 },
  "list": {
    "0": { "m_id": 655556609 },
    "1": {},
    "2": { "m_id": 655425538 },
    "3": { "m_id": 655753219 }
  }
})";

TEST(CVI2RFlowSystemTest, ReadsTheItemsAndFindsTheStart) {
  cVI2_RFlowSystem flow;
  ASSERT_TRUE(flow.LoadFromText(kGoodFlow, "system.flw")) << flow.GetError();
  EXPECT_TRUE(flow.IsInitialised());
  ASSERT_EQ(flow.GetItems().size(), 3u);
  ASSERT_NE(flow.GetStartItem(), nullptr);
  EXPECT_EQ(flow.GetStartItem()->GetType(), cVI2_RFlowSystem::FLOW_TYPE_START);
  EXPECT_EQ(flow.CountItemsOfType(cVI2_RFlowSystem::FLOW_TYPE_SCENE), 1u);
  EXPECT_EQ(flow.CountItemsOfType(cVI2_RFlowSystem::FLOW_TYPE_EXCEPTION), 1u);
  flow.Shutdown();
  EXPECT_FALSE(flow.IsInitialised());
  EXPECT_EQ(flow.GetStartItem(), nullptr);
}

TEST(CVI2RFlowSystemTest, RefusesFilesThatAreNotAUsableFlowGraph) {
  struct Case {
    const char* pszText;
    const char* pszWhy;
  } const kCases[] = {
      {"", "empty"},
      {"{ \"system\": ", "truncated"},
      {"[1, 2]", "not an object"},
      {R"({"system": {"version": 1.5, "loopMax": 1}, "list": {"0": {"m_id": 655556609}}})", "too new"},
      {R"({"system": {"version": 1.0, "loopMax": -1}, "list": {}})", "negative count"},
      {R"({"system": {"version": 1.0, "loopMax": 99999}, "list": {}})", "count beyond the table"},
      {R"({"system": {"version": 1.0, "loopMax": 1}, "list": {"0": {"m_id": 655425538}}})", "no start item"},
      {R"({"system": {"version": 1.0, "loopMax": 1}, "list": {"0": {"m_id": 655622145}}})",
       "a link as an item"},
      {R"({"system": {"version": 1.0, "loopMax": 2}, "list": {"0": {"m_id": 655556609}, "1": {"m_id": 655425537}}})",
       "an index used twice"},
      {R"({"system": {"version": 1.0, "loopMax": 1}, "list": {"0": {"m_id": "x"}}})",
       "an id that is not a number"},
      {R"({"system": {"version": 1.0, "loopMax": 1}, "list": {"0": 5}})", "an item that is not an object"},
      {R"({"system": {"version": 1.0, "loopMax": 1}, "list": {"0": {"m_id": -655556609}}})", "a negative id"},
      {R"({"system": {"version": 1.0, "loopMax": 1}, "list": {"0": {"m_id": 4295622145}}})",
       "an id beyond 32 bits"},
      {R"({"system": {"version": "1.0", "loopMax": 1}, "list": {}})", "a version that is text"},
      {R"({"system": {"version": 1.0, "loopMax": 1.5}, "list": {}})", "a count that is not whole"},
  };
  for (const Case& c : kCases) {
    cVI2_RFlowSystem flow;
    EXPECT_FALSE(flow.LoadFromText(c.pszText, "bad.flw")) << c.pszWhy;
    EXPECT_FALSE(flow.IsInitialised()) << c.pszWhy;
    EXPECT_FALSE(flow.GetError().empty()) << c.pszWhy;
    EXPECT_TRUE(flow.GetItems().empty()) << c.pszWhy;
  }
  cVI2_RFlowSystem flow;
  EXPECT_FALSE(flow.Initialise(nullptr));
}

}  // namespace
