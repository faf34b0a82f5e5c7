// The hot keys' own state: the input block fed by the logical input tree,
// the section tables, and the snapshot block that indexes them.
#include "game/world/LegacyWeapons.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/equipment/EquipEnum.h"
#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/input/LogicalGuiInputFeed.h"

namespace {

using namespace GadgetInputEvents;

// Feeds messages in as the game does, through the logical input tree, and reads the result from
// the weapons' own data block.
class LegacyWeaponsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The channels are added first, so that they can be found when the input tree and the weapons
    // set themselves up.
    for (const char* psz : {"Weapon1", "Weapon2", "Weapon3", "Weapon4", "Weapon5", "Weapon6", "Weapon7", "Weapon8"})
      InputSystem::AddChannel(psz);
    LogicalGuiInput::Initialise();
    m_pWeapons = new LegacyWeapons;
    m_pWeapons->Initialize();
  }
  void TearDown() override { m_pWeapons = nullptr; }
  void Send(int32_t iKind, int32_t iChannel, float fValue = 1.0f) {
    logicalinputtest::Send(iKind, iChannel, fValue);
  }
  const PropertyInput<8>& Input() const { return m_pWeapons->GetData().m_Input; }

  QebPtr<LegacyWeapons> m_pWeapons;
};

TEST_F(LegacyWeaponsTest, TheHotKeyChannelsReachTheirInputsWithTheStateBitsOfEachMessage) {
  EXPECT_TRUE(LogicalGuiInput::IsInNode(LogicalGuiInput::kNode_Zarn, "LegacyWeapons", 0));
  const int32_t iWeapon3 = InputSystem::FindChannel("Weapon3");
  struct Case {
    int32_t iKind;
    // The three low bits hold the state and the higher ones mark the event. A positive message on
    // 0x03 clears 1 and 2, then sets 4 and 0x80, which gives 0x84. The two "left" kinds keep the
    // state and add a bit: 0x01 becomes 0x11. A plain value changes no bits.
    uint8_t uBefore, uAfter;
  };
  const Case kCases[] = {
      {kPositive, 0x03, 0x84},     {kZero, 0x05, 0x42},         {kNegative, 0x06, 0x21},
      {kLeftPositive, 0x01, 0x11}, {kLeftNegative, 0x04, 0x0C}, {kValue, 0x05, 0x05},
  };
  for (const Case& c : kCases) {
    // Clears what the case before left behind. The starting state is then written straight into
    // the block, because some of these, such as 0x03, mix states that the messages above set
    // singly.
    m_pWeapons->Initialize();
    // Reach the starting state, then the message under test.
    const_cast<PropertyInput<8>&>(Input()).m_States[2] = c.uBefore;
    Send(c.iKind, iWeapon3, 0.5f);
    EXPECT_EQ(Input().m_States[2], c.uAfter) << c.iKind;
    EXPECT_FLOAT_EQ(Input().m_Values[2], 0.5f) << c.iKind;
  }
  // The tree's per-tick update leaves a press waiting for the update that
  // takes it; a reset clears all.
  Send(kPositive, iWeapon3);
  Send(kClear, 0);
  EXPECT_EQ(Input().m_States[2], 0x84);
  Send(kReset, 0);
  EXPECT_EQ(Input().m_States[2], 0x00);
  // The reset clears the states but leaves all eight inputs enabled in the mask.
  EXPECT_EQ(Input().m_Mask, 0xFF);
}

TEST_F(LegacyWeaponsTest, OtherChannelsAndKindsChangeNothingAndNothingIsConsumed) {
  // A byte copy of the whole input block, so a change in any value, state or mask bit is noticed.
  const std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(&Input()),
                                    reinterpret_cast<const uint8_t*>(&Input()) + sizeof(PropertyInput<8>));
  auto Same = [&] { return std::memcmp(before.data(), &Input(), before.size()) == 0; };
  LogicalGuiInput::Event e;
  e.m_Channel = InputSystem::FindChannel("Weapon1");
  e.m_Kind = 12;
  EXPECT_FALSE(m_pWeapons->OnInput(e));
  EXPECT_TRUE(Same());
  e.m_Kind = kPositive;
  e.m_Channel = InputSystem::AddChannel("LegacyWeaponsTestOther");
  EXPECT_FALSE(m_pWeapons->OnInput(e));
  EXPECT_TRUE(Same());
  // A channel past the logical range is reported and never indexes the map.
  for (const int32_t iChannel : {124, 126, -1}) {
    QebAssertCapture capture;
    e.m_Channel = iChannel;
    EXPECT_FALSE(m_pWeapons->OnInput(e));
    EXPECT_EQ(capture.Count(), 1u) << iChannel;
    EXPECT_TRUE(Same());
  }
  e.m_Channel = InputSystem::FindChannel("Weapon8");
  // The message is taken, as the state shows, and yet the answer is false, so other listeners
  // still get it.
  EXPECT_FALSE(m_pWeapons->OnInput(e));
  EXPECT_EQ(Input().m_States[7], 0x84);
}

TEST_F(LegacyWeaponsTest, SectionsListThePanelInCyclingOrder) {
  using namespace EquipEnum;
  EXPECT_EQ(m_pWeapons->GetSectionEntry(0, 0), kEquip_Bazooka);
  EXPECT_EQ(m_pWeapons->GetSectionEntry(0, 4), kEquip_HolyHandGrenade);
  EXPECT_EQ(m_pWeapons->GetSectionEntry(3, 4), kEquip_OldLady);
  EXPECT_EQ(m_pWeapons->GetSectionEntry(6, 4), kEquip_SkipGo);
  // A section shorter than its columns is filled up with kEquip_Nothing, and section 7 is empty
  // throughout.
  EXPECT_EQ(m_pWeapons->GetSectionEntry(0, 5), kEquip_Nothing);
  EXPECT_EQ(m_pWeapons->GetSectionEntry(0, 6), kEquip_Nothing);
  for (uint32_t c = 0; c < LegacyWeapons::kSectionSize; ++c) EXPECT_EQ(m_pWeapons->GetSectionEntry(7, c), kEquip_Nothing);
  QebAssertCapture capture;
  EXPECT_EQ(m_pWeapons->GetSectionEntry(8, 0), kEquip_Nothing);
  EXPECT_EQ(capture.Count(), 1u);
  // Without a lighting manager nothing is lit and nothing is held.
  EXPECT_EQ(m_pWeapons->GetLightingEffectId(0), -1);
}

// The section and column index the tables later, so the check must happen on restoring. Sections 0
// to 7 and columns 0 to 5 are accepted, which makes {7, 5} the largest valid pair.
TEST_F(LegacyWeaponsTest, ARestoredBlockThatWouldIndexPastTheTablesIsRefusedWhole) {
  std::vector<uint8_t> block(m_pWeapons->GetDataSize());
  ASSERT_EQ(m_pWeapons->SaveData(block.data()), block.size());
  const uint32_t uChecksum = m_pWeapons->GetDataChecksum();
  struct Case {
    uint32_t uSection, uColumn;
    bool bTaken;
  };
  for (const Case& c : {Case{8, 0, false}, Case{0, 6, false}, Case{0xFFFFFFFFu, 0, false}, Case{7, 5, true}}) {
    std::vector<uint8_t> bad = block;
    std::memcpy(bad.data() + offsetof(LegacyWeapons::Data, m_Section), &c.uSection, 4);
    std::memcpy(bad.data() + offsetof(LegacyWeapons::Data, m_Column), &c.uColumn, 4);
    // A marker in a field that is valid by itself: if it arrives from a refused block, the block
    // was taken in part.
    bad[offsetof(LegacyWeapons::Data, m_LastSelected)] = 3;
    QebAssertCapture capture;
    // The full size is returned for a refused block as well, so whoever reads on from there stays
    // in step.
    EXPECT_EQ(m_pWeapons->RestoreData(bad.data()), bad.size());
    EXPECT_EQ(capture.Count(), c.bTaken ? 0u : 1u) << c.uSection << "," << c.uColumn;
    EXPECT_EQ(m_pWeapons->GetData().m_Section, c.bTaken ? c.uSection : 0u);
    EXPECT_EQ(m_pWeapons->GetData().m_LastSelected, c.bTaken ? 3 : EquipEnum::kEquip_Nothing);
    // Back to the good block, so that each case starts from the same state; the checksum confirms
    // it.
    m_pWeapons->RestoreData(block.data());
    EXPECT_EQ(m_pWeapons->GetDataChecksum(), uChecksum);
  }
}

}  // namespace
