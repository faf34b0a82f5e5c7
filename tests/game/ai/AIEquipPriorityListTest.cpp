// The equipment priority list: its two data files, the ammunition factor,
// the list's weights and the weighted draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ai/AIDebug.h"
#include "game/ai/AIEquipPriorityList.h"
#include "game/ai/AIInfluenceMap.h"
#include "game/app/GameOptions.h"
#include "game/equipment/EquipEnum.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/equipment/EquipTestSupport.h"

namespace {

// The trace hook is a plain function pointer and can carry no state, so the lines it receives go
// into this one static list, which the fixture and the tests read through the same reference.
std::vector<std::string>& EquipListTraces() {
  static std::vector<std::string> s_Lines;
  return s_Lines;
}
void EquipListTrace(const char* pszLine) { EquipListTraces().push_back(pszLine); }

// The caller owns the parsed tree through the returned pointer. Where a test passes .Get() of the
// unnamed result, the tree lives until that whole statement ends, so the raw pointer holds for the
// call but must not be kept by the test.
QebPtr<QebScript::Datum> EquipListParse(const std::string& text) {
  return QebScript::Datum::Parse("test", text.data(), text.data() + text.size());
}

class AIEquipPriorityListTest : public ::testing::Test {
 protected:
  // The trace list outlives each test, so it is emptied here, before the hook goes in; otherwise
  // the counts below would include lines from earlier tests. SetTraceHook hands back the previous
  // hook, which TearDown puts back.
  void SetUp() override {
    GameOptions::Create();
    EquipListTraces().clear();
    m_pOldHook = AIDebug::SetTraceHook(&EquipListTrace);
  }
  void TearDown() override {
    AIDebug::SetTraceHook(m_pOldHook);
    GameOptions::Release();
  }
  // GoogleTest builds a new fixture object for each test, so every test starts with its own
  // capture.
  QebAssertCapture m_Asserts;
  AIDebug::TraceHook m_pOldHook = nullptr;
};

TEST_F(AIEquipPriorityListTest, TheShippedFilesGiveEveryEquipmentItsValues) {
  equiptest::MountScripts();
  AIEquipPriorityList list;
  EXPECT_EQ(m_Asserts.Count(), 0u);
  // A getter traces when its value is missing, so asking both for every equipment and finding no
  // trace shows that neither table has a gap. The front() in the failure message is evaluated only
  // when the list is not empty.
  for (int32_t e = 0; e < AIEquipPriorityList::kNumEquip; ++e) {
    list.GetNumTestsPerWeapon(e);
    list.GetNumSimUpdatesPerWeapon(e);
  }
  EXPECT_TRUE(EquipListTraces().empty()) << EquipListTraces().front();
  EXPECT_GT(list.GetNumTestsPerWeapon(EquipEnum::kEquip_Bazooka), 0);
  EXPECT_GT(list.GetWeight(0, EquipEnum::kEquip_Bazooka), 0.0f);
  EXPECT_EQ(list.GetWeight(1, EquipEnum::kEquip_Bazooka), list.GetWeight(0, EquipEnum::kEquip_Bazooka));
}

TEST_F(AIEquipPriorityListTest, BlocksAreTakenByPositionAndMissingValuesTakeTheirDefaults) {
  AIEquipPriorityList list(false);
  // The index passed to GetWeight is the block's position, whatever its name: "Any" is 0 and "B"
  // is 1. The word given for GrenadeWeight is no number and reads as 0.
  list.LoadWeights(
      EquipListParse(
          "W = { Any = { BazookaWeight = 7; GrenadeWeight = nonsense; } B = { BazookaWeight = 3; } }")
          .Get());
  EXPECT_EQ(list.GetWeight(0, EquipEnum::kEquip_Bazooka), 7.0f);
  EXPECT_EQ(list.GetWeight(1, EquipEnum::kEquip_Bazooka), 3.0f);
  EXPECT_EQ(list.GetWeight(0, EquipEnum::kEquip_Grenade), 0.0f);
  // Counts are whole numbers and the fraction is cut off, so 12.9 gives 12. Grenade is left out of
  // both blocks for the checks on missing values.
  list.LoadTestSettings(EquipListParse("T = { NumberOfTestsPerWeapon = { Bazooka = 12.9; } "
                                       "NumberOfSimUpdatesPerWeapon = { Bazooka = 240; } }")
                            .Get());
  EXPECT_EQ(list.GetNumTestsPerWeapon(EquipEnum::kEquip_Bazooka), 12);
  EXPECT_EQ(list.GetNumSimUpdatesPerWeapon(EquipEnum::kEquip_Bazooka), 240);
  EXPECT_TRUE(EquipListTraces().empty());
  // A missing value: -1 (no bound) and one trace, however often it is asked.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.GetNumSimUpdatesPerWeapon(EquipEnum::kEquip_Grenade), -1);
  ASSERT_EQ(EquipListTraces().size(), 1u);
  EXPECT_EQ(
      EquipListTraces()[0],
      "MISSING value for equip Grenade[1] in WeaponTestSettings.NumberOfSimUpdatesPerWeapon. Please add it!");
  // A missing test count gives 0, not -1. It brings a second trace although Grenade was already
  // reported for the other table, so the report is made once per table and equipment.
  EXPECT_EQ(list.GetNumTestsPerWeapon(EquipEnum::kEquip_Grenade), 0);
  EXPECT_EQ(EquipListTraces().size(), 2u);
  // Files that did not load, or lack their blocks, are reported.
  list.LoadWeights(nullptr);
  // The first block is there but empty, and the second is absent; the absent one raises the
  // assert.
  list.LoadTestSettings(EquipListParse("T = { NumberOfTestsPerWeapon = { } }").Get());
  EXPECT_TRUE(m_Asserts.HasExpression("Tweaks != 0 && \"WeaponPriorityWeights File failed to load\""));
  EXPECT_TRUE(m_Asserts.HasExpression(
      "pSimUpdatesPerWeapon != nullptr && \"NumberOfSimUpdatesPerWeapon values missing\""));
}

TEST_F(AIEquipPriorityListTest, ShortAmmunitionLowersTheWeight) {
  // Weight 20, no ammunition, risk 0.5, full health, own <= enemy.
  const float f = AIEquipPriorityList::GetLowAmmoFactor(0, 0.5f, 100.0f, 100.0f);
  // The factor is the share of the weight taken away: 20 * (1 - 0.5) = 10, the weight expected of
  // entry 0 below.
  EXPECT_FLOAT_EQ(f, 0.5f);
  AIEquipPriorityList list(false);
  list.AppendEntry(EquipEnum::kEquip_Bazooka, 20.0f, f);
  // With risk 0 the factor is 1 and the equipment is left out.
  list.AppendEntry(EquipEnum::kEquip_Grenade, 20.0f,
                   AIEquipPriorityList::GetLowAmmoFactor(0, 0.0f, 100.0f, 100.0f));
  // Three or more, or unlimited (255): unchanged.
  list.AppendEntry(EquipEnum::kEquip_Shotgun, 20.0f,
                   AIEquipPriorityList::GetLowAmmoFactor(3, 0.0f, 100.0f, 100.0f));
  list.AppendEntry(EquipEnum::kEquip_Uzi, 20.0f,
                   AIEquipPriorityList::GetLowAmmoFactor(255, 0.0f, 100.0f, 100.0f));
  // A stronger team saves ammunition less: factor scaled by enemy / own.
  EXPECT_FLOAT_EQ(AIEquipPriorityList::GetLowAmmoFactor(0, 0.0f, 200.0f, 100.0f), 0.5f);
  // Bazooka, Shotgun and Uzi remain. Grenade, whose weight fell to 0, takes no slot, so Shotgun is
  // entry 1.
  ASSERT_EQ(list.GetListCount(), 3u);
  EXPECT_EQ(list.GetEntry(0).m_Weight, 10);
  EXPECT_EQ(list.GetEntry(1).m_Equip, EquipEnum::kEquip_Shotgun);
  EXPECT_EQ(list.GetEntry(1).m_Weight, 20);
}

TEST_F(AIEquipPriorityListTest, NegativeWeightsComeFirstAndZeroWeightsNever) {
  // The pointer keeps the map alive for the whole test, so one exists during every pick.
  AIInfluenceMap* pMap = new AIInfluenceMap;
  QebPtr<AIInfluenceMap> hold(pMap);
  AIEquipPriorityList list(false);
  list.AppendEntry(EquipEnum::kEquip_Bazooka, 0.9f, 0.0f);  // truncates to 0: left out
  list.AppendEntry(EquipEnum::kEquip_Grenade, 5.0f, 0.0f);
  list.AppendEntry(EquipEnum::kEquip_Shotgun, -1.0f, 0.0f);
  list.AppendEntry(EquipEnum::kEquip_Uzi, -3.0f, 0.0f);
  list.AppendEntry(EquipEnum::kEquip_Dynamite, 1.0e12f, 0.0f);  // clamped, no overflow
  ASSERT_EQ(list.GetListCount(), 4u);
  int32_t e = -1;
  // False means an equipment was picked and removed. Among negative weights the list order
  // decides, not the size: Shotgun at -1 goes before Uzi at -3.
  EXPECT_FALSE(list.PickNextEquip(e));
  EXPECT_EQ(e, EquipEnum::kEquip_Shotgun);
  // The last entry took the picked one's place.
  EXPECT_EQ(list.GetEntry(1).m_Equip, EquipEnum::kEquip_Dynamite);
  EXPECT_FALSE(list.PickNextEquip(e));
  EXPECT_EQ(e, EquipEnum::kEquip_Uzi);
  EXPECT_TRUE(list.IsEquipAllowed(EquipEnum::kEquip_Grenade));
  // Clearing sets the weight to 0 but leaves the entry in place, which is why the count is still 2
  // after the failed pick.
  list.ClearWeight(EquipEnum::kEquip_Grenade);
  list.ClearWeight(EquipEnum::kEquip_Dynamite);
  EXPECT_FALSE(list.IsEquipAllowed(EquipEnum::kEquip_Grenade));
  EXPECT_TRUE(list.PickNextEquip(e));  // all weights 0: nothing removed
  EXPECT_EQ(list.GetListCount(), 2u);
}

TEST_F(AIEquipPriorityListTest, CraftedVariantsAndTheDebugWeaponDecideWhatIsAllowed) {
  AIEquipPriorityList list(false);
  list.AppendEntry(EquipEnum::kEquip_CombatParachute, 10.0f, 0.0f);  // id 50
  list.AppendEntry(EquipEnum::kEquip_Bazooka, 10.0f, 0.0f);
  EXPECT_FALSE(list.IsEquipAllowed(EquipEnum::kEquip_CombatParachute));
  // Minigun was not appended, yet it is allowed, while CombatParachute is refused although it is
  // in the list with weight 10.
  EXPECT_TRUE(list.IsEquipAllowed(EquipEnum::kEquip_Minigun));  // 51, a plannable variant
  EXPECT_TRUE(list.IsEquipAllowed(EquipEnum::kEquip_Bazooka));
  EXPECT_FALSE(list.IsEquipAllowed(EquipEnum::kEquip_Grenade));  // not in the list
  EXPECT_FALSE(list.IsEquipAllowed(EquipEnum::kEquip_Nothing));
  EXPECT_FALSE(list.IsEquipAllowed(200));
  // A named debug weapon overrides the list both ways: Grenade is allowed without an entry, and
  // Bazooka is refused despite its weight of 10.
  GameOptions::SetText("AIDebugWeapon", "Grenade");
  EXPECT_TRUE(list.IsEquipAllowed(EquipEnum::kEquip_Grenade));
  EXPECT_FALSE(list.IsEquipAllowed(EquipEnum::kEquip_Bazooka));
}

}  // namespace
