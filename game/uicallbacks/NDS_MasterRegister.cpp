/*
 * Fills the callback registry with the primers that answer UI data queries, and gives those
 * primers shared helpers. NDS_MasterRegister passes one registry to each field file in turn,
 * through the file's own registrar or by handing its row table to NDS_RegisterPrimers;
 * NDS_CheckRegistration can then compare that registry with the database's fields. The lock-group
 * helpers reach the scene through the query's item and work on the scene's one modified lock
 * group: a write notes it, and it is later cleared or released.
 */
#include "game/uicallbacks/NDS_MasterRegister.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Field.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Report.h"
#include "game/uicallbacks/nds_blank_field.h"
#include "game/uicallbacks/nds_controls.h"
#include "game/uicallbacks/nds_crafting.h"
#include "game/uicallbacks/nds_debug.h"
#include "game/uicallbacks/nds_game_lobby_chat.h"
#include "game/uicallbacks/nds_game_settings.h"
#include "game/uicallbacks/nds_gamer.h"
#include "game/uicallbacks/nds_help_topics.h"
#include "game/uicallbacks/nds_in_game_equip.h"
#include "game/uicallbacks/nds_in_game_team.h"
#include "game/uicallbacks/nds_in_game_zarn.h"
#include "game/uicallbacks/nds_leaderboard_entry.h"
#include "game/uicallbacks/nds_leaderboards.h"
#include "game/uicallbacks/nds_lobby.h"
#include "game/uicallbacks/nds_lobby_player_name.h"
#include "game/uicallbacks/nds_matchmaking.h"
#include "game/uicallbacks/nds_mission.h"
#include "game/uicallbacks/nds_network_game.h"
#include "game/uicallbacks/nds_news.h"
#include "game/uicallbacks/nds_offline_lobby.h"
#include "game/uicallbacks/nds_pause.h"
#include "game/uicallbacks/nds_player_profile.h"
#include "game/uicallbacks/nds_profile.h"
#include "game/uicallbacks/nds_random_landscape_settings.h"
#include "game/uicallbacks/nds_reserved_a.h"
#include "game/uicallbacks/nds_reserved_b.h"
#include "game/uicallbacks/nds_reward_categories.h"
#include "game/uicallbacks/nds_rewards.h"
#include "game/uicallbacks/nds_rivals.h"
#include "game/uicallbacks/nds_scheme.h"
#include "game/uicallbacks/nds_system.h"
#include "game/uicallbacks/nds_turn_logic.h"
#include "game/uicallbacks/nds_unserved_field.h"
#include "game/uicallbacks/nds_user.h"
#include "game/uicallbacks/nds_user_team.h"
#include "game/uicallbacks/nds_volume.h"
#include "game/uicallbacks/nds_weapon_ingredients.h"

int NDSPRIMER_Placeholder(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  // Answered, with nothing set: the item shows the query's reset values.
  return 1;
}

// Each index becomes a full XID of the field type, passed as a signed 32-bit key.
// NDS_CheckRegistration looks primers up by the same type and index, so a change to the key here
// must be made there too. A count of 0 registers nothing.
void NDS_RegisterPrimers(cVI2_CBRegistry& reg, const NDS_PrimerRow* pRows, size_t uCount) {
  for (size_t i = 0; i < uCount; ++i)
    reg.RegisterCallback(pRows[i].pfn, static_cast<int32_t>(XID(cNDS_System::kFieldType, pRows[i].uIndex).ToU32()),
                         0);
}

bool NDS_IsUserAction(const cNDS_Query* pQuery) {
  return pQuery != nullptr && (pQuery->m_Flags & cNDS_Query::NDSQUERY_USER_ACTION) != 0;
}

// An item without a valid group leaves the scene's current group as it was, so its write does not
// wipe a group another item noted; NDS_ClearModifiedLockGroup is there to empty it.
void NDS_NoteModifiedLockGroup(const cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pItem == nullptr) return;
  const XID group = XID::FromU32(pQuery->m_pItem->GetModifiedLockGroup());
  if (!group.IsValid()) return;
  if (cVI2_2DScene* pScene = pQuery->m_pItem->GetOwnerScene()) pScene->SetModifiedLockGroup(group);
}

namespace {
// Walks query, item, scene and stops at the first null. A non-null result proves the query and its
// item non-null too, which NDS_IsHoldingInputForItem relies on when it reads m_pItem again.
cVI2_2DScene* QueryScene(const cNDS_Query* pQuery) {
  return pQuery != nullptr && pQuery->m_pItem != nullptr ? pQuery->m_pItem->GetOwnerScene() : nullptr;
}
}  // namespace

void NDS_ClearModifiedLockGroup(const cNDS_Query* pQuery) {
  if (cVI2_2DScene* pScene = QueryScene(pQuery)) pScene->SetModifiedLockGroup(XID());
}

void NDS_ReleaseModifiedLockGroup(const cNDS_Query* pQuery) {
  if (cVI2_2DScene* pScene = QueryScene(pQuery)) pScene->ReleaseLockGroup();
}

// Compares the scene's group with the item's own ID, not with the group the item belongs to. When
// a field item whose modified lock group is X is written, X becomes the scene's group; while input
// is blocked this is then true for the item whose ID is X.
bool NDS_IsHoldingInputForItem(const cNDS_Query* pQuery) {
  const cVI2_2DScene* pScene = QueryScene(pQuery);
  return pScene != nullptr && pScene->IsInputBlocked() && pScene->GetModifiedLockGroup() == pQuery->m_pItem->GetID();
}

// Matching is by substring and "down" is tried first, which settles names holding both:
// "Group_Down" has "up" inside "group", yet gives -1.
int32_t NDS_ButtonStep(const cVI2_2DP* pItem) {
  const char* pszName = pItem != nullptr ? pItem->GetName() : nullptr;
  // A std::string must not be built from a null pointer; the empty name matches neither word and
  // gives 0.
  std::string strName = pszName != nullptr ? pszName : "";
  // std::tolower is undefined for negative values other than EOF, so each character goes in as
  // unsigned char.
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
    // Serves the log text alone. It follows the order of the registrations below, so a file added
    // or moved there needs the same change here.
    static const char* const kFiles[] = {
        "nds_mission", "nds_scheme", "nds_in_game_team", "nds_turn_logic", "nds_unserved_field", "nds_user_team",
        "nds_profile", "nds_game_settings", "nds_in_game_equip", "nds_in_game_zarn", "nds_user", "nds_lobby",
        "nds_gamer", "nds_pause", "nds_crafting", "nds_system", "nds_network_game", "nds_debug", "nds_leaderboards",
        "nds_reserved_a", "nds_blank_field", "nds_reserved_b", "nds_offline_lobby", "nds_random_landscape_settings",
        "nds_volume", "nds_game_lobby_chat", "nds_rivals", "nds_leaderboard_entry", "nds_lobby_player_name",
        "nds_help_topics", "nds_player_profile", "nds_controls", "nds_rewards", "nds_reward_categories",
        "nds_weapon_ingredients", "nds_news", "nds_matchmaking"};
    std::string strFiles;
    for (const char* pszFile : kFiles) {
      if (!strFiles.empty()) strFiles += ", ";
      strFiles += pszFile;
    }
    VUZ_Print("NDS_MasterRegister: the placeholder and the primers of %s", strFiles.c_str());
  }
  reg.RegisterCallback(&NDSPRIMER_Placeholder, static_cast<int32_t>(XID(cNDS_System::kFieldType, 1).ToU32()),
                       0);
  NDSInterface_mission::__RegisterInterface(reg);
  NDSInterface_scheme::__RegisterInterface(reg);
  NDSInterface_in_game_team::__RegisterInterface(reg);
  NDSInterface_turn_logic::__RegisterInterface(reg);
  static const NDS_PrimerRow kUnserved[] = {
      {&NDSInterface_unserved_field::NDSPRIMER_UnservedField5F, NDSInterface_unserved_field::kFieldUnservedField5F}};
  NDS_RegisterPrimers(reg, kUnserved);
  NDSInterface_user_team::__RegisterInterface(reg);
  NDSInterface_profile::__RegisterInterface(reg);
  NDSInterface_game_settings::__RegisterInterface(reg);
  NDSInterface_in_game_equip::__RegisterInterface(reg);
  NDSInterface_in_game_zarn::__RegisterInterface(reg);
  NDSInterface_user::__RegisterInterface(reg);
  NDSInterface_lobby::__RegisterInterface(reg);
  NDSInterface_gamer::__RegisterInterface(reg);
  NDSInterface_pause::__RegisterInterface(reg);
  NDSInterface_crafting::__RegisterInterface(reg);
  NDSInterface_system::__RegisterInterface(reg);
  NDSInterface_network_game::__RegisterInterface(reg);
  NDSInterface_debug::__RegisterInterface(reg);
  NDSInterface_leaderboards::__RegisterInterface(reg);
  NDSInterface_reserved_a::__RegisterInterface(reg);
  // kPrimers must be visible here as a real array: the template overload takes the row count from
  // its type, so a row added to the table needs no change to this call.
  NDS_RegisterPrimers(reg, NDSInterface_blank_field::kPrimers);
  NDS_RegisterPrimers(reg, NDSInterface_reserved_b::kPrimers);
  NDSInterface_offline_lobby::__RegisterInterface(reg);
  NDSInterface_random_landscape_settings::__RegisterInterface(reg);
  NDSInterface_volume::__RegisterInterface(reg);
  NDSInterface_game_lobby_chat::__RegisterInterface(reg);
  NDS_RegisterPrimers(reg, NDSInterface_rivals::kPrimers);
  NDSInterface_leaderboard_entry::__RegisterInterface(reg);
  NDS_RegisterPrimers(reg, NDSInterface_lobby_player_name::kPrimers);
  NDS_RegisterPrimers(reg, NDSInterface_help_topics::kPrimers);
  NDSInterface_player_profile::__RegisterInterface(reg);
  NDSInterface_controls::__RegisterInterface(reg);
  NDSInterface_rewards::__RegisterInterface(reg);
  NDS_RegisterPrimers(reg, NDSInterface_reward_categories::kPrimers);
  NDSInterface_weapon_ingredients::__RegisterInterface(reg);
  NDSInterface_news::__RegisterInterface(reg);
  NDSInterface_matchmaking::__RegisterInterface(reg);
  return true;
}

// Call it after the database's registry has been filled, or its fields count as unmatched. The two
// kinds of mismatch add up and do not cancel: field 7 without a primer and primer 9 without a
// field give 2, while a slot with both or neither adds nothing.
uint32_t NDS_CheckRegistration(const cNDS_System& db) {
  uint32_t uUnmatched = 0;
  // Slot 0 is not checked. The 32-bit counter is narrowed for the lookups, so kFieldSlots must not
  // exceed 65536.
  for (uint32_t u = 1; u < cNDS_System::kFieldSlots; ++u) {
    const uint16_t uIndex = static_cast<uint16_t>(u);
    const cNDS_Field* pField = db.GetFieldByIndex(uIndex);
    const bool bPrimer = db.GetRegistry().GetCallback(XID(cNDS_System::kFieldType, uIndex)) != nullptr;
    if (pField != nullptr && !bPrimer) {
      VUZ_Warning("NDS field [%s][%u] has no primer", pField->m_Name.c_str() ? pField->m_Name.c_str() : "",
                  u);
      ++uUnmatched;
    } else if (pField == nullptr && bPrimer) {
      VUZ_Warning("NDS primer [%u] has no field", u);
      ++uUnmatched;
    }
  }
  return uUnmatched;
}
