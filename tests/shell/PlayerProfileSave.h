// A save of this build for the program tests of the profile and rewards
// pages: the player's profile holds figures of every kind the profile page
// shows, the crafted counts name three weapons, and the top hat is unlocked
// but not yet looked at (the cross stays locked).
//
// What the pages make of it: level 2 with 250 XP of the 300 that level 3
// needs (the shipped brackets 100 and 200), 75% of the way; no mission
// done (the completions follow the save's missions); three ranked wins and
// one loss (75.00%), seven kills and two deaths (3.50); unranked five wins
// and no loss, kills but no deaths ("-"); 3725 s in the tank (01:02:05)
// over four uses, 90 s in the helicopter, the mech never used; the bazooka
// crafted most, then the shotgun, then the homing missile. The player has
// two saved teams, "Mud Larks" and "Tin Hats", and "Tin Hats" (with no hat)
// in use. The player answered the first-time question of the pad layout
// long ago.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/shell/OlderSaveFile.h"

namespace shelltest {

inline constexpr const char* kPlayerProfileSave =
    "MainFile = { VersionName = \"dystopia\"; MainData = { DefaultSibling = 0; SeenControlLayoutDialog = true; "
    "Profile = { current_level = 2; current_xp = 250; "
    "ranked_won_games = 3; ranked_lost_games = 1; "
    "ranked_kills = 7; ranked_deaths = 2; unranked_won_games = 5; unranked_lost_games = 0; unranked_kills = 4; "
    "unranked_deaths = 0; highest_rank_achieved = 6; "
    "VehicleStats = { vehicle = { id = 1; kills = 4; time = 3725.0; } vehicle = { id = 2; kills = 1; time = 90.0; } "
    "} } "
    "CraftedWeaponCount = { e0 = 9; e5 = 4; e22 = 2; } "
    "Rewards = { TopHat = true; } "
    "UserTeamList = { UserTeam = { TeamName = \"Mud Larks\"; NoUGCTeamName = \"Mud Larks\"; Editable = true; "
    "ZarnList = { Zarn = { Name = \"Pip\"; NoUGCName = \"Pip\"; } } } "
    "UserTeam = { TeamName = \"Tin Hats\"; NoUGCTeamName = \"Tin Hats\"; Editable = true; "
    "ZarnList = { Zarn = { Name = \"Bolt\"; NoUGCName = \"Bolt\"; } Zarn = { Name = \"Cog\"; NoUGCName = \"Cog\"; } "
    "Zarn = { Name = \"Nib\"; NoUGCName = \"Nib\"; } Zarn = { Name = \"Shim\"; NoUGCName = \"Shim\"; } } } } "
    "LastActiveTeam = \"Tin Hats\"; } SlotList = { } }";

// Writes that save for the player the offline store signs in, below the
// user data folder given.
inline void WritePlayerProfileSave(const std::filesystem::path& user) {
  std::string strImage;
  WriteSaveTextIn(user, kPlayerProfileSave, strImage);
}

// The name the player of that save goes by. Offline the store names the
// local user after the machine's account; the data's store settings name
// them this instead, so that every machine's run shows the same name.
inline constexpr const char* kPlayerProfileName = "Mira Quill";

// Names the store's local user kPlayerProfileName in the data folder's
// store settings; false when they cannot be read or written.
inline bool NamePlayerProfileUser(const std::filesystem::path& data) {
  const std::filesystem::path settings = data / "PlatformStore.txt";
  std::ifstream in(settings);
  std::string strStore((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const size_t uAppId = strStore.find("app_id = ");
  if (uAppId == std::string::npos) return false;
  strStore.insert(uAppId, std::string("store_user_name = \"") + kPlayerProfileName + "\";\n  ");
  std::filesystem::remove(settings);  // the copy may be a hard link to the shipped file
  std::ofstream out(settings);
  out << strStore;
  return static_cast<bool>(out);
}

}  // namespace shelltest
