// A running match for the weapons panel's fields: the in-match fixture's
// three teams with the equipment data, the team logic and the crafting
// manager, and the panel's crafting mode and panel team back to their
// start values around each test.
#pragma once

#include "tests/game/uicallbacks/InGameFieldsTestSupport.h"
#include "game/equipment/CraftingMan.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/frontend/WeaponPanelTeam.h"
#include "game/teams/TeamLogic.h"
#include "game/uicallbacks/UICB_Scene_MainGame.h"
#include "tests/game/equipment/EquipTestSupport.h"

namespace panelfields_test {


class PanelFieldsTest : public ingame_fields_test::InGameFieldsTest {
 protected:
  void SetUp() override {
    equiptest::MountScripts();
    EquipData::Load();
    InGameFieldsTest::SetUp();
    m_pTeams = new TeamLogic;
    m_pTeams->Initialize();
    m_pCrafting = new CraftingMan;
    m_pCrafting->Initialize();
    g_bCraftingMode = false;
    WeaponPanelTeam::Set(-1);
  }
  void TearDown() override {
    g_bCraftingMode = false;
    WeaponPanelTeam::Set(-1);
    m_pCrafting = nullptr;
    m_pTeams = nullptr;
    InGameFieldsTest::TearDown();
    EquipData::Unload();
  }
  static XID Equip(int32_t iEquip) { return XID(ES_Types::GAME_EQUIP, static_cast<uint16_t>(iEquip + 1)); }
  void Give(uint32_t uTeam, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    const uint32_t au[4] = {a, b, c, d};
    m_pTeams->AddIngredients(uTeam, au);
  }

  QebPtr<TeamLogic> m_pTeams;
  QebPtr<CraftingMan> m_pCrafting;
};

}  // namespace panelfields_test
