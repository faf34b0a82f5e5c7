// "/RESOURCELOG:<file>": the first match played headless and drawn to its
// fourth turn, then ended, writes the list of every resource it asked for by
// name (of the graphical resource manager, of the UI's resources and of the
// world's textures) with its kind and state, and says so in its log. The
// list is in its form, agrees with the log's counts, and holds the painted
// land-and-water textures and the content tool's models as found: every
// vehicle's damage levels and wreck (all asked for as the match is built),
// every flying payload it asks for, and the ropes' meshes (empty frames in
// their bundle, which the rope manager gives the ribbon's shape at run time
// and tells the log so). Any resource missing or a placeholder (a UI
// picture of one colour among them) fails the test, naming it. The front end started as `zarns` starts it and run to its
// home screen, and its whole road through a local match, find everything
// they ask for.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/shell/KeyScriptedTurn.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/ResourceLogFile.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/StartScreenKeys.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/SourceData.h"

namespace {

namespace fs = std::filesystem;
using zarnstest::RunResult;
using zarnstest::ScratchData;

using shelltest::ExpectAllFound;
using shelltest::ReadResourceLog;
using shelltest::ResourceLogEntry;

TEST(ZarnsResourceLogTest, TheFirstMatchListsEveryResourceItAskedForWithItsKindAndState) {
  ScratchData data("resource_log");
  // The run ends on the match's progress, not on the clock: once the fourth
  // turn starts, the first three shots (the tank's and two bazookas') have
  // flown, burst and thrown their giblets, whatever the machine's speed (a
  // run ended at a fixed time got past one bazooka or two by the load).
  // The quit time only ends a run that never gets there.
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(300.0) + "\n");
  const fs::path log = data.Root() / "resources.txt";
  // Every frame is drawn, so that whatever a frame asks for is listed; no
  // picture is looked at: a small screen, whose frames the processor draws
  // in a fraction of the default's time, asks for the same resources.
  const RunResult run = data.RunUntil({"/DRAWHEADLESS", zarnstest::kSmallViewWidth,
                                       zarnstest::kSmallViewHeight, "/RESOURCELOG:" + log.string()},
                                      {"LP_NUM_THREADS=2"}, 400.0, [](const std::string& s) {
                                        return s.find("TurnLogic: turn 4,") != std::string::npos;
                                      });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  ASSERT_EQ(run.iExitCode, 128 + SIGTERM) << run.HowFar();
  ASSERT_NE(run.strOutput.find("TurnLogic: turn 4,"), std::string::npos) << run.HowFar();
  std::vector<ResourceLogEntry> entries;
  ASSERT_NO_FATAL_FAILURE(ReadResourceLog(log, run, entries));

  // What our tools make, asked for by the match and found: the sea's maps
  // and the damaged land the world draws with, the models of the content
  // tool (the muzzle flash, the giblets of the rocket and of China's
  // buildings, China's hills among them, the hills a background object
  // shows when its world names none and the back and front of the world's
  // fish tank), the loading screen's plate, the
  // name plates' art, the HUD's wind indicator (its UI scene resource and
  // the engine object it names).
  const std::set<std::pair<std::string, std::string>> made = {{"world", "WaterBump"},
                                                              {"world", "WaterNMB"},
                                                              {"world", "Water Fresnel_RGB"},
                                                              {"world", "DamagedLand"},
                                                              {"grm", "DamagedLand"},
                                                              {"grm", "Zarn"},
                                                              {"grm", "Bazooka"},
                                                              {"grm", "Gravestone"},
                                                              {"grm", "MuzzleFlash"},
                                                              {"grm", "Giblet_Bazooka_Casing"},
                                                              {"grm", "Giblet_Bazooka_Fin"},
                                                              {"grm", "Giblet_China_Paving"},
                                                              {"grm", "Giblet_China_Splinter"},
                                                              {"grm", "Giblet_China_Tile"},
                                                              {"grm", "ChinaHills1"},
                                                              {"grm", "Silhouette"},
                                                              {"grm", "FishTankBack"},
                                                              {"grm", "FishTank"},
                                                              {"ui", "uidata:textures/loading_plate.png"},
                                                              {"ui", "HU_NamePanel_01.png"},
                                                              {"ui", "HU_NamePanel_02.png"},
                                                              {"ui", "HU_NamePanel_03.png"},
                                                              {"ui", "HU_WindIndicator_01.xDesc"},
                                                              {"grm", "HU_WindIndicator_01"},
                                                              {"grm", "NinjaRope"},
                                                              {"grm", "NinjaRope_002"},
                                                              {"grm", "NinjaRope_003"},
                                                              {"grm", "GoatRope"}};
  // The weapon icons and the HUD's art come with the UI archive, listed
  // by id and name: whatever of them the match asks for is found.
  EXPECT_NE(run.strOutput.find("The icon list uidata:/system/ui_iconlist.txt was read"), std::string::npos)
      << run.HowFar();
  for (const ResourceLogEntry& e : entries)
    if (e.strAsker == "ui" && (e.strName.rfind("HU_", 0) == 0 || e.strName.find("weaponicon_") != std::string::npos ||
                               e.strName.rfind("FE_Craft_", 0) == 0) &&
        e.strName.find(".xDesc") == std::string::npos) {
      EXPECT_EQ(e.strState, "found") << e.strName;
      EXPECT_EQ(e.strKind, "Texture") << e.strName;
    }
  std::set<std::pair<std::string, std::string>> seen;
  for (const ResourceLogEntry& e : entries) {
    if (!made.count({e.strAsker, e.strName})) continue;
    seen.insert({e.strAsker, e.strName});
    EXPECT_EQ(e.strState, "found") << e.strAsker << " " << e.strName;
  }
  // The China giblets fly only when a blast carves the land, which the
  // first match's early turns need not do: found whenever asked for.
  const std::set<std::pair<std::string, std::string>> askedOnlyByChance = {
      {"grm", "Giblet_China_Paving"}, {"grm", "Giblet_China_Splinter"}, {"grm", "Giblet_China_Tile"}};
  for (const auto& [strAsker, strName] : made) {
    if (askedOnlyByChance.count({strAsker, strName})) continue;
    EXPECT_EQ(seen.count({strAsker, strName}), 1u) << strAsker << " " << strName << " was not asked for";
  }

  // Every vehicle's meshes, as its file names them, and every payload that
  // flew: found.
  std::set<std::string> vehicleMeshes;
  const std::regex level("Mesh[0-4] = \\{ Mesh = \"([^\"]+)\";");
  for (const auto& file : fs::directory_iterator(test_support::SourceDataFolder() + "/Scripts/Vehicles")) {
    std::ifstream vehicle(file.path());
    const std::string strText((std::istreambuf_iterator<char>(vehicle)), std::istreambuf_iterator<char>());
    for (auto it = std::sregex_iterator(strText.begin(), strText.end(), level); it != std::sregex_iterator(); ++it)
      vehicleMeshes.insert((*it)[1]);
  }
  EXPECT_EQ(vehicleMeshes.size(), 45u);
  for (const std::string& strMesh : vehicleMeshes) {
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const ResourceLogEntry& e) {
      return e.strAsker == "grm" && e.strName == strMesh;
    });
    ASSERT_NE(it, entries.end()) << strMesh << " was not asked for";
    EXPECT_EQ(it->strState, "found") << strMesh;
  }
  for (const ResourceLogEntry& e : entries)
    if (e.strAsker == "grm" && e.strName.rfind("IO_", 0) == 0) {
      EXPECT_EQ(e.strState, "found") << e.strName;
    }

  // The blasts, the trails, the crates' effects and the theme's wind effect
  // are the catalogue's, and the emitters' shaders the particle shader
  // library's: the blast's fire, sparks, ground and smoke among them.
  for (const char* pszName : {"Explosion_Medium", "Trail_Smoke", "Crate_SpawnEffect", "PFX_EnvJungle", "PS_Spark_FireBall",
                              "PS_Spark_SparkGlow", "PS_Smoke_Debris", "PS_Smoke_SmokePuff"}) {
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const ResourceLogEntry& e) {
      return e.strAsker == "particles" && e.strName == pszName;
    });
    ASSERT_NE(it, entries.end()) << pszName << " was not asked for";
    EXPECT_EQ(it->strState, "found") << pszName;
  }
  ExpectAllFound(entries);
}

// The front end as `zarns` starts it (the legal screen, the start screen
// answered by Enter, the auto-save warning and its dialog, the main menu),
// drawn headless in a small view (no picture is looked at) and ended
// (SIGTERM, through the clean shutdown that writes the list) once the menu
// has stood for 120 frames (two seconds of the program's own fixed steps,
// whatever the machine's speed; the key script's wait for a scene that never
// comes tells the frame): everything it asked for is found (the pointer's
// picture among them). The menu asks for nothing new while it stands: a run
// left at the menu to its time limit (45 s) lists the same resources. The
// menu's 3-D background follows the last played theme (China's factory from
// outside) on its stage.
TEST(ZarnsResourceLogTest, TheFrontEndToItsHomeScreenFindsEveryResourceItAskedFor) {
  ScratchData data("resource_log_front_end");
  shelltest::PrepareNormalStart(data, "# tick key state\n" ZARNS_START_SCREEN_KEYS
                                      "ui 70 wait Front End\n"
                                      "ui 120 wait Local Lobby\n");
  const int iSeconds = static_cast<int>(45.0 * shelltest::LoadFactor());
  shelltest::WriteStoppedFrontEndKeysStart(data);
  const fs::path log = data.Root() / "resources.txt";
  const RunResult run = data.RunUntil(
      {"/DRAWHEADLESS", zarnstest::kSmallViewWidth, zarnstest::kSmallViewHeight,
       "/RESOURCELOG:" + log.string()},
      {}, 3.0 * iSeconds, [&](const std::string& strOutput) {
        const size_t uShown = strOutput.find("the front end's background shows");
        return strOutput.find("UICB_Scene_Home: entered") != std::string::npos &&
               uShown != std::string::npos &&
               strOutput.find("it waits for the scene \"Local Lobby\"", uShown) != std::string::npos;
      });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  EXPECT_EQ(run.iExitCode, 128 + SIGTERM) << run.HowFar();
  EXPECT_NE(run.strOutput.find("QtShell_Main: Clean shutdown"), std::string::npos) << run.HowFar();
  ASSERT_NE(run.strOutput.find("UICB_Scene_Home: entered"), std::string::npos) << run.HowFar();
  std::vector<ResourceLogEntry> entries;
  ASSERT_NO_FATAL_FAILURE(ReadResourceLog(log, run, entries));
  EXPECT_NE(run.strOutput.find("the front end's background shows BG_FactoryExteriorTheme_02 on FE_Background_01"),
            std::string::npos)
      << run.HowFar();
  const std::set<std::pair<std::string, std::string>> made = {
      {"grm", "PointerCursor"}, {"grm", "BG_FactoryExteriorTheme_02"}, {"grm", "FE_Background_01"}};
  std::set<std::pair<std::string, std::string>> seen;
  for (const ResourceLogEntry& e : entries)
    if (made.count({e.strAsker, e.strName})) seen.insert({e.strAsker, e.strName});
  ExpectAllFound(entries);
  for (const auto& [strAsker, strName] : made)
    EXPECT_EQ(seen.count({strAsker, strName}), 1u) << strAsker << " " << strName << " was not asked for";
}

// The front end's whole road as a person takes it (tests/shell/scripts/
// FrontEndRoad.txt: home, the local lobby, the farm's landscape grown and
// baked, the computer's turn and the person's through the weapons panel,
// the pause menu, quit, the round results and home again), headless:
// everything it asked for is found. The farm's own world, the lobby's
// screens, the HUD and the results ask for what the first match and the
// home screen do not. As in the road's own test, only the frames up to each
// of its six shots are drawn; a run drawing every frame lists the same
// resources.
TEST(ZarnsResourceLogTest, TheFrontEndsRoadThroughALocalMatchFindsEveryResourceItAskedFor) {
  ScratchData data("resource_log_road", ScratchData::Copy::kHardLinks);
  std::ifstream script(fs::path(test_support::SourceDataFolder()) / ".." / "tests" / "shell" / "scripts" /
                       "FrontEndRoad.txt");
  const std::string strKeys((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(strKeys.empty());
  shelltest::PrepareNormalStart(data, strKeys.c_str());
  shelltest::SetUserSeed(data, shelltest::kFarmSeed);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /QUITAFTER:" + shelltest::ScaledSeconds(900.0) +
                                " /PLACEMENTSEED:961 /KEYSCRIPT:" + (data.Data() / "keys.txt").string() + "\n");
  const fs::path log = data.Root() / "resources.txt";
  // The frames before the script's pictures are drawn; no picture is looked
  // at here: a small view asks for the same resources.
  const RunResult run = data.Run({"/DRAWNBEFORESHOTS:60", "/UNDRAWNAFTERSHOTS", zarnstest::kSmallViewWidth,
                                  zarnstest::kSmallViewHeight, "/RESOURCELOG:" + log.string()},
                                 {"XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2"},
                                 900.0 * shelltest::LoadFactor());
  ASSERT_FALSE(run.bHung) << run.HowFar();
  EXPECT_EQ(run.iExitCode, 0) << run.HowFar();
  for (const char* pszStep : {"Flow scene 'Local Lobby' entered", "the generated landscape is baked (",
                              "LegacyWeapons: the weapons panel chose Bazooka", "Flow scene 'Round Results' entered",
                              "Flow scene 'Front End' entered again", "The quit key (Alt+F4): the game exits"})
    ASSERT_NE(run.strOutput.find(pszStep), std::string::npos) << pszStep << "\n" << run.HowFar();
  std::vector<ResourceLogEntry> entries;
  ASSERT_NO_FATAL_FAILURE(ReadResourceLog(log, run, entries));
  std::set<std::string> asked;
  for (const ResourceLogEntry& e : entries) asked.insert(e.strName);
  ExpectAllFound(entries);
  // The farm's world, the match's HUD and the lobby's picture of the
  // landscape's theme were asked for, not only the menus.
  for (const char* pszName : {"Zarn", "Bazooka", "HU_WindIndicator_01", "FarmFrontend"})
    EXPECT_EQ(asked.count(pszName), 1u) << pszName << " was not asked for";
}

// A person's turns with what the first match's teams never use: the opening
// team made a person's, with a shotgun in place of its grenade and a rope in
// place of its skip, plays its first turn by a key script (as in
// ZarnsKeyScriptedTurnsTest: the shotgun aimed up and fired, or the rope
// shot down onto the land beyond the hut and hung on), every frame from the
// weapon's choice drawn headless in a small view, and ends after tick 1200
// (/QUITAFTERSHOTS).
// Each finds everything it asked for, and asks for what only its weapon
// asks for: the held shotgun, its muzzle flash and spent cartridges; the
// effect of the rope's hook biting into the land (the rope's meshes are
// asked for as every match starts).
TEST(ZarnsResourceLogTest, APersonsShotgunAndRopeTurnsFindEveryResourceTheyAskFor) {
  constexpr unsigned kKeyF2 = 0x3C, kKeyF7 = 0x41, kKeyRight = 0xCD, kKeyUp = 0xC8, kKeyDown = 0xD0, kKeySpace = 0x39;
  using shelltest::KeyScriptedPress;
  struct Turn {
    const char* pszName;
    const char* pszEquipment;
    std::string strKeys;
    std::vector<std::pair<std::string, std::string>> asked;
  };
  const Turn turns[] = {
      {"shotgun", "Shotgun",
       "# tick key state\n" + KeyScriptedPress(kKeyF2, 950, 956) + KeyScriptedPress(kKeyRight, 1000, 1003) +
           KeyScriptedPress(kKeyUp, 1010, 1040) + KeyScriptedPress(kKeySpace, 1100, 1106),
       {{"grm", "Shotgun"}, {"grm", "MuzzleFlash"}, {"grm", "Cartridge"}}},
      {"rope", "NinjaRope",
       "# tick key state\n" + KeyScriptedPress(kKeyF7, 950, 956) + KeyScriptedPress(kKeyRight, 1000, 1003) +
           KeyScriptedPress(kKeyDown, 1010, 1030) + KeyScriptedPress(kKeySpace, 1100, 1106),
       {{"particles", "NinjaRope_Impact"}}},
  };
  struct Played {
    std::unique_ptr<ScratchData> pData;
    bool bReady = false;
    RunResult run;
    fs::path log;
  };
  std::vector<Played> played(std::size(turns));
  std::vector<std::thread> threads;
  for (size_t i = 0; i < std::size(turns); ++i) {
    played[i].pData = std::make_unique<ScratchData>(std::string("resource_log_") + turns[i].pszName);
    threads.emplace_back([&turn = turns[i], &result = played[i]] {
      const ScratchData& data = *result.pData;
      result.bReady = shelltest::EditFirstMatchAndRebake(data.Data(), [](std::string& s) {
        return shelltest::MakeTheOpeningTeamAPersons(s, {{"Grenade", "Shotgun"}, {"SkipGo", "NinjaRope"}});
      });
      if (!result.bReady) return;
      data.Write("keys.txt", turn.strKeys);
      data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");
      result.log = data.Root() / "resources.txt";
      // Drawn from the panel's opening to the end: the frames from tick 940
      // on (two pictures, each with the 130 frames before it).
      result.run = data.Run({zarnstest::kSmallViewWidth, zarnstest::kSmallViewHeight,
                             "/KEYSCRIPT:" + (data.Data() / "keys.txt").string(), "/SCREENSHOTTICKS:1070,1200",
                             "/DRAWNBEFORESHOTS:130", "/QUITAFTERSHOTS", "/RESOURCELOG:" + result.log.string()},
                            {"LP_NUM_THREADS=2"}, 900.0);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < std::size(turns); ++i) {
    const Turn& turn = turns[i];
    const Played& result = played[i];
    SCOPED_TRACE(turn.pszName);
    ASSERT_TRUE(result.bReady) << "the level could not be baked with a person's team";
    ASSERT_FALSE(result.run.bHung) << result.run.HowFar();
    EXPECT_EQ(result.run.iExitCode, 0) << result.run.HowFar();
    const std::string strUses = std::string("BaseGadget: creature 4 (team 1) uses ") + turn.pszEquipment;
    EXPECT_NE(result.run.strOutput.find(strUses), std::string::npos) << strUses << "\n" << result.run.HowFar();
    std::vector<ResourceLogEntry> entries;
    ASSERT_NO_FATAL_FAILURE(ReadResourceLog(result.log, result.run, entries));
    for (const auto& asked : turn.asked) {
      const auto& strAsker = asked.first;
      const auto& strName = asked.second;
      const auto it = std::find_if(entries.begin(), entries.end(), [&](const ResourceLogEntry& e) {
        return e.strAsker == strAsker && e.strName == strName;
      });
      EXPECT_NE(it, entries.end()) << strAsker << " " << strName << " was not asked for";
    }
    ExpectAllFound(entries);
  }
}

}  // namespace
