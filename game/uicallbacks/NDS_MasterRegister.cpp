#include "game/uicallbacks/NDS_MasterRegister.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Report.h"
#include "game/uicallbacks/nds_controls.h"
#include "game/uicallbacks/nds_crafting.h"
#include "game/uicallbacks/nds_game_settings.h"
#include "game/uicallbacks/nds_in_game_equip.h"
#include "game/uicallbacks/nds_in_game_team.h"
#include "game/uicallbacks/nds_in_game_zarn.h"
#include "game/uicallbacks/nds_lobby.h"
#include "game/uicallbacks/nds_offline_lobby.h"
#include "game/uicallbacks/nds_pause.h"
#include "game/uicallbacks/nds_profile.h"
#include "game/uicallbacks/nds_system.h"
#include "game/uicallbacks/nds_turn_logic.h"
#include "game/uicallbacks/nds_unserved_field.h"
#include "game/uicallbacks/nds_volume.h"
#include "game/uicallbacks/nds_weapon_ingredients.h"

int NDSPRIMER_Placeholder(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  // Answered, with nothing set: the item shows the query's reset values.
  return 1;
}

void NDS_RegisterPrimers(cVI2_CBRegistry& reg, const NDS_PrimerRow* pRows, size_t uCount) {
  for (size_t i = 0; i < uCount; ++i)
    reg.RegisterCallback(pRows[i].pfn, static_cast<int32_t>(XID(cNDS_System::kFieldType, pRows[i].uIndex).ToU32()),
                         0);
}

bool NDS_IsUserAction(const cNDS_Query* pQuery) {
  return pQuery != nullptr && (pQuery->m_Flags & cNDS_Query::NDSQUERY_USER_ACTION) != 0;
}

void NDS_NoteModifiedLockGroup(const cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pItem == nullptr) return;
  const XID group = XID::FromU32(pQuery->m_pItem->GetModifiedLockGroup());
  if (!group.IsValid()) return;
  if (cVI2_2DScene* pScene = pQuery->m_pItem->GetOwnerScene()) pScene->SetModifiedLockGroup(group);
}

int32_t NDS_ButtonStep(const cVI2_2DP* pItem) {
  const char* pszName = pItem != nullptr ? pItem->GetName() : nullptr;
  std::string strName = pszName != nullptr ? pszName : "";
  std::transform(strName.begin(), strName.end(), strName.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (strName.find("down") != std::string::npos) return -1;
  if (strName.find("up") != std::string::npos) return 1;
  return 0;
}

bool NDS_MasterRegister(cVI2_CBRegistry& reg) {
  static bool s_bSaid = false;
  if (!s_bSaid) {
    s_bSaid = true;
    VUZ_Print(
        "NDS_MasterRegister: least form, only the system, game settings, control layout, in-match team, turn clock, creature, weapons "
        "panel, crafting, weapon ingredient, pause, profile team-name, volume, local lobby and online lobby fields "
        "and the placeholder primer are registered; no other field serves game data");
  }
  reg.RegisterCallback(&NDSPRIMER_Placeholder, static_cast<int32_t>(XID(cNDS_System::kFieldType, 1).ToU32()),
                       0);
  NDSInterface_system::__RegisterInterface(reg);
  NDSInterface_game_settings::__RegisterInterface(reg);
  NDSInterface_controls::__RegisterInterface(reg);
  NDSInterface_in_game_zarn::__RegisterInterface(reg);
  NDSInterface_in_game_team::__RegisterInterface(reg);
  NDSInterface_turn_logic::__RegisterInterface(reg);
  NDSInterface_profile::__RegisterInterface(reg);
  NDSInterface_in_game_equip::__RegisterInterface(reg);
  NDSInterface_crafting::__RegisterInterface(reg);
  NDSInterface_weapon_ingredients::__RegisterInterface(reg);
  NDSInterface_pause::__RegisterInterface(reg);
  NDSInterface_volume::__RegisterInterface(reg);
  NDSInterface_offline_lobby::__RegisterInterface(reg);
  NDSInterface_lobby::__RegisterInterface(reg);
  static const NDS_PrimerRow kUnserved[] = {
      {&NDSInterface_unserved_field::NDSPRIMER_UnservedField5F, NDSInterface_unserved_field::kFieldUnservedField5F}};
  NDS_RegisterPrimers(reg, kUnserved);
  return true;
}
