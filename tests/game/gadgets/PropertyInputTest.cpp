// The logical input blocks of gadgets and helpers: event kinds, the per-frame
// clear, the reset, and channels outside the table.
#include <gtest/gtest.h>

#include <cstring>

#include "GadgetTestSupport.h"
#include "game/input/PropertyInput.h"

namespace {

using namespace GadgetInputEvents;

TEST(PropertyInputTest, EachEventKindSetsItsStateAndEdgeBits) {
  struct Case {
    int32_t iKind;
    uint8_t uBefore;
    uint8_t uAfter;
  };
  const Case kCases[] = {
      {kPositive, 0x02, 0x84},  // zero -> positive, just went positive
      {kZero, 0x04, 0x42},      // positive -> zero, just came to rest
      {kNegative, 0x02, 0x21},  // zero -> negative, just went negative
      {kLeftPositive, 0x04, 0x14},
      {kLeftNegative, 0x01, 0x09},
      {kValue, 0x04, 0x04},  // the value only
  };
  for (const Case& c : kCases) {
    PropertyInput<7> in;
    in.Clear();
    in.m_States[3] = c.uBefore;
    in.Apply(c.iKind, 3, 0.75f);
    EXPECT_EQ(in.m_States[3], c.uAfter) << c.iKind;
    EXPECT_FLOAT_EQ(in.m_Values[3], 0.75f) << c.iKind;
  }
}

TEST(PropertyInputTest, TheClearKeepsHeldStatesAndTheResetMakesEveryInputReadZero) {
  PropertyInput<7> in;
  in.Clear();
  in.Apply(kPositive, 0, 1.0f);
  in.Apply(kNegative, 2, -1.0f);
  in.m_Mask = 0x01;  // input 2 hidden
  EXPECT_EQ(in.GetState(0), 0x84);
  EXPECT_EQ(in.GetState(2), 0x00);
  in.Apply(kClear, 0, 0.0f);
  EXPECT_EQ(in.m_States[0], 0x04);
  EXPECT_EQ(in.m_States[2], 0x01);
  in.m_RestValues[0] = 0.25f;
  in.Apply(kReset, 0, 0.0f);
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(in.GetState(i), 0) << i;
  EXPECT_FLOAT_EQ(in.m_Values[0], 0.25f);
  EXPECT_EQ(in.m_Mask, 0xFF);
  // A synthetic value sets the state by its sign; a used press reads 0.
  in.SetValue(1, -0.5f);
  EXPECT_EQ(in.GetState(1), 0x21);
  in.SetValue(1, 1.0e-10f);
  EXPECT_EQ(in.GetState(1) & 0x07, 0x02);
  in.Consume(1);
  EXPECT_EQ(in.GetState(1), 0);
  EXPECT_FLOAT_EQ(in.GetValue(1), 0.0f);
}

TEST(PropertyInputTest, ChannelsMapByNameAndChannelsPastTheTableAreDroppedWithAReport) {
  gadgettest::PrepareOnce();
  static const char* const kNames[2] = {"FuseNext", "ZarnLeft"};
  GadgetChannelMap map(kNames, 2);
  PropertyInput<2> in;
  in.Clear();
  QebAssertCapture asserts;
  LogicalGuiInput::Event e;
  e.m_Kind = kPositive;
  e.m_Channel = gadgettest::Channel("ZarnLeft");
  in.OnEvent(e, map, "Test", "Channel < LOGICAL_GUI_INPUT_LIMIT");
  EXPECT_EQ(in.GetState(1), 0x84);
  // A channel no name maps changes nothing.
  e.m_Channel = gadgettest::Channel("ZarnFireWeapon");
  PropertyInput<2> before = in;
  in.OnEvent(e, map, "Test", "Channel < LOGICAL_GUI_INPUT_LIMIT");
  EXPECT_EQ(std::memcmp(&before, &in, sizeof(in)), 0);
  EXPECT_EQ(asserts.Count(), 0u);
  // Network frames carry channels up to 126: 124 and above never read the
  // table.
  for (int32_t iChannel : {124, 125, 126, -1}) {
    e.m_Channel = iChannel;
    in.OnEvent(e, map, "Test", "Channel < LOGICAL_GUI_INPUT_LIMIT");
  }
  EXPECT_EQ(std::memcmp(&before, &in, sizeof(in)), 0);
  EXPECT_EQ(asserts.Count(), 4u);
  EXPECT_TRUE(asserts.HasExpression("Channel < LOGICAL_GUI_INPUT_LIMIT"));
}

}  // namespace
