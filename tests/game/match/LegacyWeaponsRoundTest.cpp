// The weapon hot keys in a round of the program's flow: each key cycles its
// section of the weapon panel for the playing creature, skipping what its
// team cannot use now; the panel's choice and the starting weapon go to the
// creature the same way, and nothing moves while a gadget is busy with
// selection closed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "MatchFlowTestSupport.h"
#include "game/audio/ChromaEffect.h"
#include "game/audio/ChromaEffectData.h"
#include "game/audio/ChromaHardwareData.h"
#include "game/audio/ChromaMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GadgetMan.h"
#include "game/input/InputDevice.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "game/input/PropertyInput.h"
#include "game/input/UserMan.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "game/teams/TeamLogic.h"
#include "game/world/LegacyWeaponData.h"
#include "game/world/LegacyWeapons.h"
#include "tests/support/RecordingLightingLibrary.h"
#include "tests/game/input/LogicalGuiInputFeed.h"

namespace {

using namespace matchflow_test;
using namespace EquipEnum;

class LegacyWeaponsRoundTest : public OpenRoundTest {
 protected:
  void StartInTurn() {
    for (const char* psz : {"Weapon1", "Weapon2", "Weapon3", "Weapon4", "Weapon5", "Weapon6", "Weapon7", "Weapon8"})
      if (InputSystem::FindChannel(psz) < 0) InputSystem::AddChannel(psz);
    SpecOptions o;
    o.uTurnTimeSecs = 30;
    Start(o);
    ASSERT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }));
    m_uTeam = BaseTurnStats::GetInstance()->GetCurrentTeamIndex();
    // Nothing in stock but what each test gives.
    for (int32_t e = 0; e < kEquip_Max; ++e) {
      if (e == kEquip_Nothing) continue;
      Teams().SetAmmo(m_uTeam, e, 0);
      Teams().SetEquipDelay(m_uTeam, e, 0);
    }
  }
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }
  static TeamLogic& Teams() { return *TeamLogic::GetInstance(); }
  static Zarn* Current() { return ZarnMan::GetInstance()->GetCurrentZarnEntity(); }
  // A key goes down and comes up again, then a tick takes it and the
  // creature takes the chosen weapon on its next update.
  void Press(const char* pszKey) {
    const int32_t iChannel = InputSystem::FindChannel(pszKey);
    logicalinputtest::Send(GadgetInputEvents::kPositive, iChannel, 1.0f);
    logicalinputtest::Send(GadgetInputEvents::kLeftPositive, iChannel, 0.0f);
    m_pHarness->Tick(2);
  }
  uint32_t m_uTeam = 0;
};

TEST_F(LegacyWeaponsRoundTest, TheRoundBringsUpTheWeaponTableAndTheHotKeys) {
  StartInTurn();
  LegacyWeaponData* pData = LegacyWeaponData::PeekInstance();
  ASSERT_NE(pData, nullptr);
  EXPECT_EQ(pData->GetLegacyWeapon(1)->GetFireClass(), LegacyWeaponData::kFire_Projectile);
  LegacyWeapons* pWeapons = LegacyWeapons::PeekInstance();
  ASSERT_NE(pWeapons, nullptr);
  EXPECT_TRUE(LogicalGuiInput::IsInNode(LogicalGuiInput::kNode_Zarn, "LegacyWeapons", 0));
  // Its block is part of the round's logical state.
  EXPECT_GT(pWeapons->GetDataSize(), LegacyWeapons::kOwnDataSize);
}

TEST_F(LegacyWeaponsRoundTest, AHotKeyCyclesItsSectionSkippingWhatTheTeamCannotUse) {
  StartInTurn();
  Teams().SetAmmo(m_uTeam, kEquip_Bazooka, 3);
  Teams().SetAmmo(m_uTeam, kEquip_Grenade, 1);
  // No cluster bombs; bananas on delay.
  Teams().SetAmmo(m_uTeam, kEquip_BananaBomb, 2);
  Teams().SetEquipDelay(m_uTeam, kEquip_BananaBomb, 2);
  Teams().SetAmmo(m_uTeam, kEquip_HolyHandGrenade, 1);
  ASSERT_NE(Current(), nullptr);
  std::vector<int32_t> seen;
  for (int i = 0; i < 4; ++i) {
    Press("Weapon1");
    seen.push_back(Current()->GetCurrentEquip());
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{kEquip_Bazooka, kEquip_Grenade, kEquip_HolyHandGrenade, kEquip_Bazooka}));
  EXPECT_EQ(LegacyWeapons::PeekInstance()->GetData().m_LastSelected, kEquip_Bazooka);

  // Another section starts at its first column.
  Teams().SetAmmo(m_uTeam, kEquip_NinjaRope, 1);
  Teams().SetAmmo(m_uTeam, kEquip_Teleport, 1);
  Press("Weapon7");
  EXPECT_EQ(Current()->GetCurrentEquip(), kEquip_NinjaRope);
  EXPECT_EQ(LegacyWeapons::PeekInstance()->GetData().m_Section, 6u);
  EXPECT_EQ(LegacyWeapons::PeekInstance()->GetData().m_Column, 0u);

  // A section with nothing usable changes nothing.
  Press("Weapon4");
  EXPECT_EQ(Current()->GetCurrentEquip(), kEquip_NinjaRope);
  // With no crafted weapons the eighth key does nothing either.
  for (int32_t iEntry : LegacyWeapons::PeekInstance()->GetData().m_Crafted) EXPECT_EQ(iEntry, kEquip_Nothing);
  Press("Weapon8");
  EXPECT_EQ(Current()->GetCurrentEquip(), kEquip_NinjaRope);
}

TEST_F(LegacyWeaponsRoundTest, CraftedWeaponsFillTheEighthSectionOnceReady) {
  StartInTurn();
  Teams().AddUpgradedWeapon(m_uTeam, kEquip_Sheep);
  m_pHarness->Tick();
  EXPECT_EQ(LegacyWeapons::PeekInstance()->GetData().m_Crafted[0], kEquip_Nothing);
  Teams().CompleteUpgradedWeapon(m_uTeam, kEquip_Sheep);
  Teams().SetAmmo(m_uTeam, kEquip_Sheep, 1);
  Press("Weapon8");
  EXPECT_EQ(LegacyWeapons::PeekInstance()->GetData().m_Crafted[0], kEquip_Sheep);
  EXPECT_EQ(Current()->GetCurrentEquip(), kEquip_Sheep);
}

TEST_F(LegacyWeaponsRoundTest, KeysAndPanelChoicesWaitWhileAGadgetIsBusyWithSelectionClosed) {
  StartInTurn();
  Teams().SetAmmo(m_uTeam, kEquip_Grenade, 1);
  Teams().SetAmmo(m_uTeam, kEquip_Shotgun, 1);
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  LegacyWeapons* pWeapons = LegacyWeapons::PeekInstance();
  const int32_t iBefore = Current()->GetCurrentEquip();
  pStats->SetGadgetBusy(true);
  pStats->SetWeaponSelectAllowed(false);
  pWeapons->SetPendingEquip(kEquip_Shotgun);
  Press("Weapon1");
  m_pHarness->Tick();
  EXPECT_EQ(Current()->GetCurrentEquip(), iBefore);
  EXPECT_EQ(pWeapons->GetPendingEquip(), kEquip_Shotgun);
  // Selection opens: the waiting key press and then the panel's choice go
  // through in that tick, the panel's last.
  pStats->SetGadgetBusy(false);
  pStats->SetWeaponSelectAllowed(true);
  m_pHarness->Tick(2);
  EXPECT_EQ(Current()->GetCurrentEquip(), kEquip_Shotgun);
  EXPECT_EQ(pWeapons->GetData().m_LastSelected, kEquip_Grenade);
  EXPECT_EQ(pWeapons->GetPendingEquip(), kEquip_Nothing);
}

TEST_F(LegacyWeaponsRoundTest, TheStartingWeaponIsTheOneAskedForOrTheFirstAutoSelectedInStock) {
  StartInTurn();
  LegacyWeapons* pWeapons = LegacyWeapons::PeekInstance();
  Teams().SetAmmo(m_uTeam, kEquip_Shotgun, 1);
  pWeapons->SelectStartingWeapon(kEquip_Shotgun, false);
  EXPECT_TRUE(Current()->IsEquipRequestPending());
  m_pHarness->Tick();
  EXPECT_EQ(Current()->GetCurrentEquip(), kEquip_Shotgun);
  EXPECT_EQ(pWeapons->GetData().m_Section, 1u);
  EXPECT_EQ(pWeapons->GetData().m_Column, 0u);
  // Out of stock and no first choice wanted: nothing changes.
  pWeapons->SelectStartingWeapon(kEquip_Bazooka, false);
  EXPECT_FALSE(Current()->IsEquipRequestPending());
  EXPECT_EQ(Current()->GetCurrentEquip(), kEquip_Shotgun);
  EXPECT_EQ(pWeapons->GetData().m_LastSelected, kEquip_Shotgun);
  // A first choice is made only among weapons marked for automatic
  // selection, and the equipment data marks none.
  Teams().SetAmmo(m_uTeam, kEquip_Grenade, 1);
  pWeapons->SelectStartingWeapon(kEquip_Bazooka, true);
  EXPECT_FALSE(Current()->IsEquipRequestPending());
  EXPECT_EQ(Current()->GetCurrentEquip(), kEquip_Shotgun);
}

// One creature a team: each team's creature plays every other turn, and
// starts it with the weapon it held at the end of its last one while its
// team can still use it.
class StartingWeaponRoundTest : public LegacyWeaponsRoundTest {
 protected:
  void StartMatch(uint32_t uType) {
    SpecOptions o;
    o.uZarnsPerTeam = 1;
    o.uType = uType;
    o.equip = {kEquip_Bazooka, kEquip_Shotgun, kEquip_Grenade};
    Start(o);
    ASSERT_TRUE(NextInTurn());
  }
  // Ticks to the start of the next turn's in-turn phase (the tick the
  // creature's turn starts in).
  bool NextInTurn() {
    const uint32_t uTurns = BaseRoundStats::GetInstance()->GetNumTurnsPlayed();
    return TickUntil([&] {
      return BaseRoundStats::GetInstance()->GetNumTurnsPlayed() > uTurns &&
             Turn()->GetMainState() == TurnLogic::kMainState_InTurn;
    });
  }
  static int32_t GadgetEquip() { return GadgetMan::GetInstance()->GetCurrentEquip(); }
};

TEST_F(StartingWeaponRoundTest, ACreatureStartsItsTurnWithTheWeaponItLastHeldWhileItsTeamHasIt) {
  StartMatch(0);
  const uint32_t uTeamA = BaseTurnStats::GetInstance()->GetCurrentTeamIndex();
  Zarn* pA = Current();
  ASSERT_NE(pA, nullptr);
  // Nothing held before the first turn, and no weapon is marked for
  // automatic selection: the first turn starts empty-handed.
  EXPECT_EQ(pA->GetCurrentEquip(), kEquip_Nothing);
  EXPECT_FALSE(GadgetMan::GetInstance()->IsGadgetActive());
  LegacyWeapons::PeekInstance()->SetPendingEquip(kEquip_Shotgun);
  m_pHarness->Tick(2);
  ASSERT_EQ(pA->GetCurrentEquip(), kEquip_Shotgun);
  ASSERT_EQ(GadgetEquip(), kEquip_Shotgun);

  // The other team's turn: its creature held nothing.
  ASSERT_TRUE(NextInTurn());
  ASSERT_NE(BaseTurnStats::GetInstance()->GetCurrentTeamIndex(), uTeamA);
  EXPECT_FALSE(GadgetMan::GetInstance()->IsGadgetActive());

  // Back to the first creature: it asks for its shotgun as its turn starts.
  ASSERT_TRUE(NextInTurn());
  ASSERT_EQ(Current(), pA);
  m_pHarness->Tick();
  EXPECT_EQ(GadgetEquip(), kEquip_Shotgun);
  EXPECT_EQ(LegacyWeapons::PeekInstance()->GetData().m_LastSelected, kEquip_Shotgun);
  EXPECT_EQ(LegacyWeapons::PeekInstance()->GetData().m_Section, 1u);

  // Its team's shotguns are gone by its next turn: it starts with nothing.
  ASSERT_TRUE(NextInTurn());
  Teams().SetAmmo(uTeamA, kEquip_Shotgun, 0);
  ASSERT_TRUE(NextInTurn());
  ASSERT_EQ(Current(), pA);
  m_pHarness->Tick();
  EXPECT_FALSE(GadgetMan::GetInstance()->IsGadgetActive());
  EXPECT_EQ(pA->GetCurrentEquip(), kEquip_Shotgun) << "nothing new was asked for";
}

TEST_F(StartingWeaponRoundTest, InATrainingMatchAnEmptyHandedCreatureTakesTheFirstWeaponInStock) {
  // Every weapon counts as selectable for a new turn in match type 1.
  StartMatch(1);
  m_pHarness->Tick();
  EXPECT_EQ(Current()->GetCurrentEquip(), kEquip_Bazooka);
  EXPECT_EQ(GadgetEquip(), kEquip_Bazooka);
}

TEST_F(LegacyWeaponsRoundTest, EachSectionsKeysLightByWhatTheSectionHoldsNow) {
  test_support::RecordingLightingLibrary library;
  // The lighting manager goes before its library does.
  struct LightingOff {
    ~LightingOff() {
      if (ChromaMan::GetInstance() != nullptr) ChromaMan::Destroy();
    }
  } lightingOff;
  StartInTurn();
  ChromaMan* pChroma = ChromaMan::GetInstance();
  ASSERT_NE(pChroma, nullptr);
  // A keyboard with three keys, bound to the first three hot keys.
  QebPtr<InputDevice> pDevice = new InputDevice("Keyboard");
  pDevice->AddAction("F1", 0x3B);
  pDevice->AddAction("F2", 0x3C);
  pDevice->AddAction("F3", 0x3D);
  QebPtr<InputSource> pSource = new InputSource("Keyboard", pDevice.Get());
  ASSERT_EQ(InputSystem::AddDevice(pDevice.Get()), 0);
  ASSERT_EQ(InputSystem::AddSource(pSource.Get()), 0);
  struct Unregister {
    InputDevice* pDevice;
    InputSource* pSource;
    ~Unregister() {
      InputSystem::RemoveSource(pSource);
      InputSystem::RemoveDevice(pDevice);
    }
  } unregister{pDevice.Get(), pSource.Get()};
  if (UserMan::GetPrimaryPeep() == UserMan::kInvalidPeep) UserMan::SetPrimaryPeep(0);
  const PeepIndex uPeep = UserMan::GetPrimaryPeep();
  ASSERT_EQ(UserMan::AddGetBinding(uPeep, "Weapon1", "Keyboard", "F1"), 0);
  ASSERT_EQ(UserMan::AddGetBinding(uPeep, "Weapon2", "Keyboard", "F2"), 0);
  ASSERT_EQ(UserMan::AddGetBinding(uPeep, "Weapon3", "Keyboard", "F3"), 0);
  LegacyWeapons::RebuildKeyLighting();
  ASSERT_EQ(LegacyWeapons::GetSectionKeys(0), std::vector<uint16_t>{ChromaMan::GetKeyCode("F1")});
  EXPECT_EQ(LegacyWeapons::GetShownLightState(0), LegacyWeapons::kLight_NotShown);

  Teams().SetAmmo(m_uTeam, kEquip_Bazooka, 1);
  Teams().SetAmmo(m_uTeam, kEquip_Uzi, 1);
  Teams().SetEquipDelay(m_uTeam, kEquip_Uzi, 2);
  m_pHarness->Tick();
  EXPECT_EQ(LegacyWeapons::GetShownLightState(0), LegacyWeapons::kLight_Usable);
  EXPECT_EQ(LegacyWeapons::GetShownLightState(1), LegacyWeapons::kLight_Delayed);
  EXPECT_EQ(LegacyWeapons::GetShownLightState(2), LegacyWeapons::kLight_None);
  LegacyWeapons* pWeapons = LegacyWeapons::PeekInstance();
  auto Keys = [&](uint32_t uState) {
    std::vector<uint16_t> keys;
    const ChromaEffect* pEffect = pChroma->FindEffect(pWeapons->GetLightingEffectId(uState));
    if (pEffect == nullptr) return keys;
    const auto* pTarget = static_cast<const ChromaKeyboardKeyData*>(pEffect->GetTarget());
    for (uint32_t i = 0; i < pTarget->GetCount(); ++i) keys.push_back(pTarget->GetKey(i));
    return keys;
  };
  EXPECT_EQ(Keys(0), std::vector<uint16_t>{ChromaMan::GetKeyCode("F1")});
  EXPECT_EQ(Keys(1), std::vector<uint16_t>{ChromaMan::GetKeyCode("F2")});
  EXPECT_EQ(Keys(2), std::vector<uint16_t>{ChromaMan::GetKeyCode("F3")});
  EXPECT_EQ(static_cast<const ChromaSolidColorData*>(pChroma->FindEffect(pWeapons->GetLightingEffectId(1))
                                                          ->GetDescription())
                ->GetColour(),
            LegacyWeapons::kColourDelayed);

  // A usable weapon beside the delayed one turns the section green.
  Teams().SetAmmo(m_uTeam, kEquip_Shotgun, 1);
  m_pHarness->Tick();
  EXPECT_EQ(LegacyWeapons::GetShownLightState(1), LegacyWeapons::kLight_Usable);
  EXPECT_EQ(Keys(0), (std::vector<uint16_t>{ChromaMan::GetKeyCode("F1"), ChromaMan::GetKeyCode("F2")}));
  EXPECT_TRUE(Keys(1).empty());
}

}  // namespace
