// The fuse helper: stepping and picking fuse times by input, the index it
// starts at, the message it shows, and its snapshot block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GadgetTestSupport.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/BaseGadget.h"
#include "game/gadgets/FuseTimeHelper.h"
#include "game/input/LogicalGuiInput.h"
#include "qeb/qebscript/Datum.h"

namespace {

using gadgettest::GadgetManFixture;
using namespace GadgetInputEvents;

QebPtr<QebScript::Datum> FuseTimeHelperTestDatum(const std::vector<float>& times) {
  std::string text = "Gadget = {\n  FuseTimeHelper = {";
  for (size_t i = 0; i < times.size(); ++i) text += " t" + std::to_string(i) + " = " + std::to_string(times[i]) + ";";
  text += " }\n}\n";
  return QebScript::Datum::Parse("Gadget.txt", text.data(), text.data() + text.size());
}

// A press and release of a named input, then one tick of the helper.
void FuseTimeHelperTestTap(FuseTimeHelper& rHelper, const char* pszInput) {
  gadgettest::Send(kPositive, pszInput, 1.0f);
  gadgettest::Send(kLeftPositive, pszInput, 0.0f);
  rHelper.Update();
}

class FuseTimeHelperFixture : public GadgetManFixture {
 protected:
  FuseTimeHelper& Helper() { return *m_pMan->GetFuseTimeHelper(); }
  void SelectTimes(const std::vector<float>& times, uint32_t uIndex) {
    m_pDatum = FuseTimeHelperTestDatum(times);
    ASSERT_TRUE(m_pDatum);
    Helper().Select(m_pDatum.Get(), uIndex);
  }
  QebPtr<QebScript::Datum> m_pDatum;
};

TEST_F(FuseTimeHelperFixture, TheManagerMakesOneHelperAndHandsItToEveryGadget) {
  ASSERT_NE(m_pMan->GetFuseTimeHelper(), nullptr);
  std::vector<TaskObject*> children;
  ForEachTaskChild(m_pMan.Get(), [&](TaskObject* p) { children.push_back(p); });
  ASSERT_FALSE(children.empty());
  EXPECT_EQ(children[1], m_pMan->GetFuseTimeHelper());
  // At construction one fuse time of 1 s at index 0.
  EXPECT_EQ(Helper().GetFuseCount(), 1u);
  EXPECT_EQ(Helper().GetFuseTime(), 1.0f);
  EXPECT_EQ(FuseTimeHelper::kOwnDataSize, 116u);
}

TEST_F(FuseTimeHelperFixture, FuseNextStepsRoundTheListAndDirectInputsCountFromTheShortest) {
  SelectTimes({1, 2, 3, 4, 5}, 2);
  EXPECT_EQ(Helper().GetFuseIndex(), 2u);
  FuseTimeHelperTestTap(Helper(), "FuseNext");
  EXPECT_EQ(Helper().GetFuseIndex(), 3u);
  EXPECT_EQ(Helper().GetFuseTime(), 4.0f);
  FuseTimeHelperTestTap(Helper(), "FuseNext");
  EXPECT_EQ(Helper().GetFuseIndex(), 4u);
  FuseTimeHelperTestTap(Helper(), "FuseNext");
  EXPECT_EQ(Helper().GetFuseIndex(), 0u);
  FuseTimeHelperTestTap(Helper(), "FuseTime3");
  EXPECT_EQ(Helper().GetFuseIndex(), 2u);

  // (3, 4, 5, 1, 2): the shortest is at index 3 and the list wraps.
  SelectTimes({3, 4, 5, 1, 2}, 0);
  EXPECT_EQ(Helper().GetBaseIndex(), 3u);
  const struct {
    const char* m_pszInput;
    uint32_t m_uIndex;
    float m_fSeconds;
  } kCases[] = {{"FuseTime1", 3, 1.0f}, {"FuseTime2", 4, 2.0f}, {"FuseTime3", 0, 3.0f}, {"FuseTime5", 2, 5.0f}};
  for (const auto& c : kCases) {
    FuseTimeHelperTestTap(Helper(), c.m_pszInput);
    EXPECT_EQ(Helper().GetFuseIndex(), c.m_uIndex) << c.m_pszInput;
    EXPECT_EQ(Helper().GetFuseTime(), c.m_fSeconds) << c.m_pszInput;
  }
}

TEST_F(FuseTimeHelperFixture, InputsBeyondTheListDoNothingAndEveryTickConsumesTheEvents) {
  SelectTimes({2, 3, 4}, 1);
  for (const char* psz : {"FuseTime4", "FuseTime5", "FuseTime6"}) {
    FuseTimeHelperTestTap(Helper(), psz);
    EXPECT_EQ(Helper().GetFuseIndex(), 1u) << psz;
  }
  // A press without its release does not act, and the next tick has
  // forgotten it.
  gadgettest::Send(kPositive, "FuseNext", 1.0f);
  Helper().Update();
  EXPECT_EQ(Helper().GetFuseIndex(), 1u);
  Helper().Update();
  EXPECT_EQ(Helper().GetFuseIndex(), 1u);

  SelectTimes({5}, 0);
  FuseTimeHelperTestTap(Helper(), "FuseTime1");
  EXPECT_EQ(Helper().GetFuseIndex(), 0u);
  FuseTimeHelperTestTap(Helper(), "FuseNext");
  EXPECT_EQ(Helper().GetFuseIndex(), 0u);
}

TEST_F(FuseTimeHelperFixture, SelectStartsAtTheLastTimeForAnIndexBeyondTheListAndKeepsTimesWithoutAList) {
  SelectTimes({1, 2, 3}, 7);
  EXPECT_EQ(Helper().GetFuseIndex(), 2u);
  Helper().SetFuseTime(9);
  EXPECT_EQ(Helper().GetFuseIndex(), 2u);
  Helper().SetFuseTime(0);
  EXPECT_EQ(Helper().GetFuseIndex(), 0u);
  Helper().SelectNearestFuseTime(2.4f);
  EXPECT_EQ(Helper().GetFuseIndex(), 1u);
  m_pMan->SetFuseTime(2);
  EXPECT_EQ(Helper().GetFuseIndex(), 2u);
  // No list: no times, input does nothing, and the old time is still read.
  const char* pszEmpty = "Gadget = { Other = 1; }\n";
  QebPtr<QebScript::Datum> pEmpty = QebScript::Datum::Parse("Gadget.txt", pszEmpty, pszEmpty + std::strlen(pszEmpty));
  ASSERT_TRUE(pEmpty);
  Helper().Select(pEmpty.Get(), 0);
  EXPECT_EQ(Helper().GetFuseCount(), 0u);
  FuseTimeHelperTestTap(Helper(), "FuseNext");
  EXPECT_EQ(Helper().GetFuseIndex(), 2u);
  EXPECT_EQ(Helper().GetFuseTime(), 3.0f);
}

TEST(FuseTimeHelperTest, TheMessageTakesTheWholeSecondsByTokenReplacement) {
  const struct {
    const char* m_pszText;
    float m_fSeconds;
    const char* m_pszWant;
  } kCases[] = {
      {"%s sec", 2.9f, "2 sec"},          {"Fuse: %i", 5.0f, "Fuse: 5"},   {"%ls s", 3.0f, "3 s"},
      {"100%% %s %s %n", 1.0f, "100% 1 %s %n"},  // only the first token; the rest stays text
      {"no token", 4.0f, "no token"},     {"trailing %", 1.0f, "trailing %"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(FuseTimeHelper::FormatFuseMessage(c.m_pszText, c.m_fSeconds), c.m_pszWant) << c.m_pszText;
}

TEST_F(FuseTimeHelperFixture, TheBlockRoundTripsAndABadBlockIsRefusedWhole) {
  SelectTimes({1, 2, 3, 4}, 2);
  std::vector<uint8_t> saved(Helper().GetDataSize());
  ASSERT_EQ(Helper().SaveData(saved.data()), saved.size());
  const uint32_t uSum = Helper().GetDataChecksum();
  Helper().SetFuseTime(0);
  EXPECT_NE(Helper().GetDataChecksum(), uSum);
  Helper().RestoreData(saved.data());
  EXPECT_EQ(Helper().GetFuseIndex(), 2u);
  EXPECT_EQ(Helper().GetDataChecksum(), uSum);
  uint32_t uDiffs = 0;
  std::vector<uint8_t> again(saved.size());
  Helper().SaveData(again.data());
  Helper().CompareData(saved.data(), again.data(), &uDiffs, 0);
  EXPECT_EQ(uDiffs, 0u);

  // An index past the count, or a count past the array, is refused.
  for (uint32_t uOffset : {76u, 80u, 72u}) {
    std::vector<uint8_t> bad = saved;
    const uint32_t uValue = 9;
    std::memcpy(bad.data() + uOffset, &uValue, 4);
    Helper().SetFuseTime(1);
    Helper().RestoreData(bad.data());
    EXPECT_EQ(Helper().GetFuseIndex(), 1u) << uOffset;
    EXPECT_EQ(Helper().GetFuseCount(), 4u) << uOffset;
  }
}

TEST_F(FuseTimeHelperFixture, AGadgetSelectsTheFuseOfItsEquipmentWhenSetUp) {
  ASSERT_TRUE(m_pMan->RequestEquip(EquipEnum::kEquip_SkipGo, nullptr));
  BaseGadget* pGadget = m_pMan->GetCurrentGadget();
  ASSERT_NE(pGadget, nullptr);
  // Skip go has no fuse list: its set-up leaves the helper without times
  // (it starts with one).
  EXPECT_EQ(Helper().GetFuseCount(), 0u);
}

}  // namespace
