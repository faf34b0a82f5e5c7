// The program itself on damaged copies of its data folder, odd command lines,
// a dead display and signals: a clear message naming the file, a non-zero
// exit where it cannot go on, never a hang, and the data left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/shell/ZarnsProcessSupport.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
using zarnstest::RandomBytes;

// Options that run no match, for runs that must start and stop cleanly.
constexpr const char* kNoMatchOptions = "GameOptions = { AutoExec = false; }\n";

std::string DeepNesting(int iDepth) {
  std::string str;
  for (int i = 0; i < iDepth; ++i) str += "a={";
  return str;
}

std::string Utf16(const std::string& strAscii) {
  std::string str = "\xFF\xFE";
  for (char c : strAscii) {
    str += c;
    str += '\0';
  }
  return str;
}


// How a file of the data folder is damaged.
struct Damage {
  const char* pszCase;
  enum Kind { kBytes, kFolder, kFifo } eKind;
  std::string strBytes;
};

void Apply(const ScratchData& data, const char* pszFile, const Damage& damage) {
  switch (damage.eKind) {
    case Damage::kBytes:
      data.Write(pszFile, damage.strBytes);
      break;
    case Damage::kFolder:
      data.MakeFolder(pszFile);
      break;
    case Damage::kFifo:
      data.MakeFifo(pszFile);
      break;
  }
}

// The run stopped by itself with a non-zero exit, named the file and left
// the data as it found it.
void ExpectRefused(const ScratchData& data, const RunResult& run, const std::map<std::string, std::string>& before,
                   const std::vector<std::string>& mustSay) {
  EXPECT_FALSE(run.bHung) << run.strOutput;
  EXPECT_NE(run.iExitCode, 0) << run.strOutput;
  EXPECT_LT(run.iExitCode, 128) << "ended by a signal\n" << run.strOutput;
  for (const std::string& strText : mustSay) EXPECT_NE(run.strOutput.find(strText), std::string::npos) << strText << "\n" << run.strOutput;
  EXPECT_EQ(run.strOutput.find("Clean shutdown"), std::string::npos) << run.strOutput;
  EXPECT_TRUE(zarnstest::SnapshotFolder(data.Data()) == before) << "the data folder changed";
}

TEST(ZarnsBadInputTest, DamagedOptionFileStopsStartUpWithItsPath) {
  const std::string strGood = "GameOptions = { AutoExec = true; Level = \"x\"; }\n";
  const Damage kDamages[] = {
      {"random bytes", Damage::kBytes, RandomBytes(4000, 7)},
      {"truncated", Damage::kBytes, strGood.substr(0, strGood.size() / 2)},
      {"empty", Damage::kBytes, ""},
      {"200,000 levels deep", Damage::kBytes, DeepNesting(200000)},
      {"NULs", Damage::kBytes, std::string(64, '\0')},
      {"UTF-16", Damage::kBytes, Utf16(strGood)},
      {"a folder", Damage::kFolder, ""},
      {"a FIFO", Damage::kFifo, ""},
  };
  ScratchData data("options");
  const std::string strFull = (data.Data() / "Scripts" / "GameOptions.txt").string();
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.pszCase);
    Apply(data, "Scripts/GameOptions.txt", damage);
    const auto before = zarnstest::SnapshotFolder(data.Data());
    const RunResult run = data.Run({});
    ExpectRefused(data, run, before, {"GameOptions.txt could not be read", strFull, "ZARNS_DATA_ROOT"});
  }
}

TEST(ZarnsBadInputTest, UnplayableMatchFileIsRefused) {
  ScratchData data("match");
  const std::string strMatch = data.Read("Scripts/MatchSpecs/FirstMatch.txt");
  auto WithTeamCount = [&](const char* pszCount) {
    std::string str = strMatch;
    const size_t uAt = str.find("Value = 2;", str.find("Teams = List"));
    return str.replace(uAt, 10, std::string("Value = ") + pszCount + ";");
  };
  struct Row {
    Damage damage;
    const char* pszSays;
  };
  const Row kRows[] = {
      {{"empty", Damage::kBytes, ""}, "Expected an identifier"},
      {{"random", Damage::kBytes, RandomBytes(3000, 11)}, "FirstMatch.txt"},
      {{"truncated", Damage::kBytes, strMatch.substr(0, strMatch.size() / 3)}, "FirstMatch.txt"},
      {{"a folder", Damage::kFolder, ""}, "not a regular file"},
      {{"a FIFO", Damage::kFifo, ""}, "not a regular file"},
      {{"no g_Ms", Damage::kBytes, data.Read("Scripts/Schemes/Default.txt")}, "not a match file"},
      {{"team count 0", Damage::kBytes, WithTeamCount("0")}, "a match needs at least 2"},
      {{"team count -1", Damage::kBytes, WithTeamCount("-1")}, "cannot be played"},
  };
  // Each case in a copy of its own, all running at once: the refusal comes
  // only once the game has booted.
  std::vector<std::unique_ptr<ScratchData>> copies;
  std::vector<std::map<std::string, std::string>> befores;
  std::vector<ScratchData::Started> runs;
  for (size_t i = 0; i < std::size(kRows); ++i) {
    copies.push_back(std::make_unique<ScratchData>("match" + std::to_string(i)));
    Apply(*copies.back(), "Scripts/MatchSpecs/FirstMatch.txt", kRows[i].damage);
    befores.push_back(zarnstest::SnapshotFolder(copies.back()->Data()));
    runs.push_back(copies.back()->Start({}));
  }
  for (size_t i = 0; i < std::size(kRows); ++i) {
    SCOPED_TRACE(kRows[i].damage.pszCase);
    const RunResult run = copies[i]->Wait(runs[i]);
    ExpectRefused(*copies[i], run, befores[i],
                  {"cannot be played", kRows[i].pszSays,
                   (copies[i]->Data() / "Scripts" / "MatchSpecs" / "FirstMatch.txt").string()});
    EXPECT_EQ(run.strOutput.find("match over"), std::string::npos) << run.strOutput;
  }
}

TEST(ZarnsBadInputTest, ABakedLevelThatCannotBeLoadedEndsTheAutoExecRun) {
  ScratchData source("level");
  const std::string strLevel = source.Read("Missions/FirstWorld.bkw");
  ASSERT_GT(strLevel.size(), 100u);
  // Chunk 2 (the match set-up) overwritten where its offset points.
  std::string strStale = strLevel;
  const uint32_t uChunk2 = static_cast<uint8_t>(strLevel[20]) | (static_cast<uint8_t>(strLevel[21]) << 8) |
                           (static_cast<uint8_t>(strLevel[22]) << 16) |
                           (static_cast<uint32_t>(static_cast<uint8_t>(strLevel[23])) << 24);
  ASSERT_LT(uChunk2 + 16u, strStale.size());
  for (uint32_t i = 0; i < 16; ++i) strStale[uChunk2 + i] = '\x7F';
  // The table's entry for chunk 1 with offset 0: a chunk never written.
  std::string strNoTerrain = strLevel;
  for (uint32_t i = 12; i < 16; ++i) strNoTerrain[i] = '\0';
  struct Row {
    Damage damage;
    const char* pszSays;
  };
  const Row kRows[] = {
      {{"empty", Damage::kBytes, ""}, "cannot be opened or holds no match set-up"},
      {{"header only", Damage::kBytes, strLevel.substr(0, 56)}, "cannot be opened or holds no match set-up"},
      {{"stale match set-up", Damage::kBytes, strStale}, "the level needs baking again"},
      {{"no terrain chunk", Damage::kBytes, strNoTerrain}, "its terrain (chunk 1) cannot be read"},
      {{"a folder", Damage::kFolder, ""}, "cannot be opened or holds no match set-up"},
  };
  std::vector<std::unique_ptr<ScratchData>> copies;
  std::vector<std::map<std::string, std::string>> befores;
  std::vector<ScratchData::Started> runs;
  for (size_t i = 0; i < std::size(kRows); ++i) {
    copies.push_back(std::make_unique<ScratchData>("level" + std::to_string(i)));
    Apply(*copies.back(), "Missions/FirstWorld.bkw", kRows[i].damage);
    befores.push_back(zarnstest::SnapshotFolder(copies.back()->Data()));
    runs.push_back(copies.back()->Start({}));
  }
  for (size_t i = 0; i < std::size(kRows); ++i) {
    SCOPED_TRACE(kRows[i].damage.pszCase);
    const RunResult run = copies[i]->Wait(runs[i], 120.0);
    ExpectRefused(*copies[i], run, befores[i], {"the level 'FirstWorld' cannot be loaded", kRows[i].pszSays});
    EXPECT_EQ(run.strOutput.find("match over"), std::string::npos) << run.strOutput;
  }
}

// The land state every physics query reads is kept by the scene script's
// damage and collision passes: a world whose passes cannot be set up (a
// shader gone or not compiling) is refused as it loads, before its match
// starts, and the unattended run ends with the reason.
TEST(ZarnsBadInputTest, ALevelWhoseLandPassesCannotBeSetUpIsRefusedBeforeItsMatch) {
  struct Row {
    const char* pszFile;
    Damage damage;
    const char* pszSays;
  };
  const Row kRows[] = {
      {"Shaders/System/WSCollisionF.frag", {"empty", Damage::kBytes, ""}, "the collision pass cannot be set up"},
      {"Shaders/System/WSDamageV.vert",
       {"not compiling", Damage::kBytes, "#version 330 core\nvoid main() { this does not compile; }\n"},
       "the damage pass cannot be set up"},
  };
  std::vector<std::unique_ptr<ScratchData>> copies;
  std::vector<std::map<std::string, std::string>> befores;
  std::vector<ScratchData::Started> runs;
  for (size_t i = 0; i < std::size(kRows); ++i) {
    copies.push_back(std::make_unique<ScratchData>("landpass" + std::to_string(i)));
    Apply(*copies.back(), kRows[i].pszFile, kRows[i].damage);
    befores.push_back(zarnstest::SnapshotFolder(copies.back()->Data()));
    runs.push_back(copies.back()->Start({}));
  }
  for (size_t i = 0; i < std::size(kRows); ++i) {
    SCOPED_TRACE(kRows[i].pszFile);
    const RunResult run = copies[i]->Wait(runs[i], 120.0);
    ExpectRefused(*copies[i], run, befores[i],
                  {kRows[i].pszSays, "Not entering game due to Collision Manager not having Collision Data / Unsafe!",
                   "the level 'FirstWorld' cannot be loaded: its land state cannot be kept"});
    EXPECT_EQ(run.strOutput.find("BaseMatchLogic: match starts"), std::string::npos) << run.strOutput;
  }
}

// The engine's content files, removed or damaged in a copy each. A boot
// bundle that is not there is a missing game file, and without the world
// system's bundle or a readable scene script the land passes cannot be set
// up: the run stops with the file named and a non-zero exit before any
// match. The others (and a boot bundle that is there but does not load) are
// named in the log and the boot goes on to the match, where the run is
// stopped: none of them hangs it.
TEST(ZarnsBadInputTest, MissingOrBrokenEngineContentIsNamedAndNeverHangsTheBoot) {
  ScratchData source("content");
  auto Half = [&](const char* pszFile) {
    const std::string str = source.Read(pszFile);
    return str.substr(0, str.size() / 2);
  };
  struct Row {
    const char* pszCase;
    const char* pszFile;
    bool bRemove;
    std::string strBytes;
    bool bStops;
    std::string strSays;
  };
  const char* const kBundles = "DataPC/Bundles/";
  std::vector<Row> rows;
  for (const char* pszName : {"Startup", "Core", "Font", "SuperBundle"}) {
    rows.push_back({"missing", "", true, "", true,
                    std::string("Missing or Corrupt file 'bootBundles:/") + pszName + ".bdl'"});
    rows.back().pszFile = pszName;
  }
  const Row kOthers[] = {
      {"truncated", "Startup", false, "", false, "The boot bundle bootBundles:/Startup.bdl did not load"},
      {"missing", "WorldSystem", true, "", true, "The bundle WSBundles:/WorldSystem.bdl did not load"},
      {"truncated", "WorldSystem", false, "", true, "The bundle WSBundles:/WorldSystem.bdl did not load"},
      {"missing", "In-Game", true, "", false, "The bundle WSBundles:/In-Game.bdl did not load"},
      {"missing", "ShaderProgLibrary", true, "", false,
       "The shader program library WSBundles:/ShaderProgLibrary.qeb did not load"},
      {"truncated", "ShaderProgLibrary", false, "", false,
       "The shader program library WSBundles:/ShaderProgLibrary.qeb did not load"},
      {"missing", "Scripts/SceneScript.xss", true, "", true,
       "bootCommon:/Scripts/SceneScript.xss could not be opened"},
      {"random bytes", "Scripts/SceneScript.xss", false, RandomBytes(3000, 5), true,
       "bootCommon:/Scripts/SceneScript.xss: the definition at"},
  };
  rows.insert(rows.end(), std::begin(kOthers), std::end(kOthers));
  // A bundle row names the bundle; its file sits in the bundles folder.
  auto PathOf = [&](const Row& row) {
    const std::string str = row.pszFile;
    if (str.find('/') != std::string::npos) return str;
    return kBundles + str + (str == "ShaderProgLibrary" ? ".qeb" : ".bdl");
  };
  // A few copies at a time: each run goes as far as the match.
  constexpr size_t kBatch = 4;
  for (size_t uFirst = 0; uFirst < rows.size(); uFirst += kBatch) {
    std::vector<std::unique_ptr<ScratchData>> copies;
    std::vector<ScratchData::Started> runs;
    const size_t uEnd = std::min(rows.size(), uFirst + kBatch);
    for (size_t i = uFirst; i < uEnd; ++i) {
      const Row& row = rows[i];
      copies.push_back(std::make_unique<ScratchData>("content" + std::to_string(i)));
      const std::string strPath = PathOf(row);
      if (row.bRemove)
        std::filesystem::remove(copies.back()->Data() / strPath);
      else
        copies.back()->Write(strPath, row.strBytes.empty() ? Half(strPath.c_str()) : row.strBytes);
      runs.push_back(copies.back()->Start({}));
    }
    for (size_t i = uFirst; i < uEnd; ++i) {
      const Row& row = rows[i];
      SCOPED_TRACE(std::string(row.pszCase) + " " + PathOf(row));
      bool bStopped = false;
      const RunResult run = copies[i - uFirst]->Wait(runs[i - uFirst], 120.0, [&](pid_t pid, const std::string& str) {
        if (!bStopped && str.find("BaseMatchLogic: match starts") != std::string::npos) {
          ::kill(pid, SIGTERM);
          bStopped = true;
        }
      });
      EXPECT_FALSE(run.bHung) << run.strOutput;
      EXPECT_NE(run.strOutput.find(row.strSays), std::string::npos) << row.strSays << "\n" << run.strOutput;
      if (row.bStops) {
        EXPECT_EQ(run.iExitCode, 2) << run.strOutput;
        EXPECT_FALSE(bStopped) << "a match started\n" << run.strOutput;
        EXPECT_NE(run.strOutput.find("Stopped on a fatal error"), std::string::npos) << run.strOutput;
      } else {
        EXPECT_TRUE(bStopped) << "the boot did not reach the match\n" << run.strOutput;
        EXPECT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
      }
    }
  }
}

// The front end's files that the boot cannot go on without, removed or
// damaged in a copy each: the boot stops before any match with a non-zero
// exit and a line naming the file (its data path where the message gives
// one) and what is wrong with it. None waits for the run's time limit.
TEST(ZarnsBadInputTest, AnUnusableFrontEndFileStopsTheBootNamingIt) {
  ScratchData source("frontend");
  auto Half = [&](const char* pszFile) {
    const std::string str = source.Read(pszFile);
    return str.substr(0, str.size() / 2);
  };
  const char* const kCallbacks = "UIData/system/callbacks.jsn";
  const char* const kFlow = "UIData/system/system.flw";
  const char* const kLoading = "UIData/menus/PQX_LoadingScreen.scn";
  const char* const kQuit = "UIData/menus/PQX_WaitForGameToQuit.scn";
  const char* const kBoot = "UIData/menus/Boot.scn";
  const char* const kHud = "UIData/menus/PQX_HUD.scn";
  const char* const kResults = "UIData/menus/PQX_RoundResults.scn";
  const char* const kHome = "UIData/menus/PQX_Home.scn";
  struct Row {
    const char* pszCase;
    const char* pszFile;
    Damage damage;
    bool bRemove;
    std::string strSays;
    bool bNamesHostPath;
  };
  // The shipped UI archive is mounted: the UI names its files below
  // "uidata:", the loose folder UIData.
  const std::string strCallbacks = "The UI callback file uidata:/system/callbacks.jsn (";
  // A scene that holds one item: a menu named pszName with one event of
  // that type, which plays one command.
  auto OneItemScene = [](const char* pszName, int iEvent, int iCommand) {
    return "{\"scene\": {\"loopMax\": 3, \"list\": {\"2\": {\"general\": {\"m_id\": " +
           std::to_string((7002u << 16) | 2u) + ", \"m_Name\": \"" + pszName +
           "\"}, \"flags\": {\"m_bActive\": true, \"m_bParentActive\": true}, \"m_pEventSystem\": {\"list\": {\"" +
           std::to_string(iEvent) + "\": {\"m_event_type\": " + std::to_string(iEvent) +
           ", \"loopMax\": 1, \"list\": {\"0\": {\"aniType\": " + std::to_string(iCommand) +
           ", \"m_time_start\": 0, \"m_length\": 1}}}}}}}}}\n";
  };
  const Row kRows[] = {
      {"missing", kCallbacks, {"", Damage::kBytes, ""}, true, ") cannot be used: it is not there", true},
      {"empty", kCallbacks, {"", Damage::kBytes, ""}, false, ") cannot be used: it is empty or cannot be read", true},
      {"truncated JSON", kCallbacks, {"", Damage::kBytes, Half(kCallbacks)}, false,
       ") cannot be used: it is not JSON: * Line ", true},
      {"not an object", kCallbacks, {"", Damage::kBytes, "[1, 2, 3]\n"}, false,
       ") cannot be used: it is JSON but not an object", true},
      // Lists that are not objects, a count that is text, a record that is
      // a number: no callback finds its record.
      {"wrong types", kCallbacks,
       {"", Damage::kBytes,
        "{\"system\": {\"version\": \"one\"}, \"FlowQuestionList\": [1, 2], "
        "\"SceneList\": {\"count\": \"x\", \"CB_[0]\": 5}}\n"},
       false, ") cannot be used: it holds no record for 209 of the callbacks the game registers (the first: "
              "VI2CB_FLOW_QUESTION 1)",
       true},
      {"a folder", kCallbacks, {"", Damage::kFolder, ""}, false, ") cannot be used: it is", true},
      {"missing", kLoading, {"", Damage::kBytes, ""}, true, ") cannot be used: it is not there", true},
      {"empty", kLoading, {"", Damage::kBytes, ""}, false, ") cannot be used: it is empty or cannot be read as JSON",
       true},
      {"truncated JSON", kQuit, {"", Damage::kBytes, Half(kQuit)}, false, ") cannot be used: it is not JSON: * Line ",
       true},
      // JSON that describes no scene: each would leave the flow waiting in
      // the scene that shows it.
      {"an empty object", kLoading, {"", Damage::kBytes, "{}\n"}, false,
       ") cannot be used: it holds no scene (no \"scene\" object)", true},
      {"an array", kQuit, {"", Damage::kBytes, "[]\n"}, false, ") cannot be used: it is JSON but not an object", true},
      {"a foreign member", kHome, {"", Damage::kBytes, "{\"foo\": 1}\n"}, false,
       ") cannot be used: it holds no scene (no \"scene\" object)", true},
      {"scene members of the wrong kinds", kHud,
       {"", Damage::kBytes, "{\"scene\": {\"loopMax\": \"five\", \"list\": []}}\n"}, false,
       ") cannot be used: its scene's \"loopMax\" is a text, not a whole number from 0", true},
      {"a list that is an array", kResults, {"", Damage::kBytes, "{\"scene\": {\"loopMax\": 2, \"list\": []}}\n"},
       false, ") cannot be used: its scene's \"list\" is an array, not an object of items", true},
      {"too new", kResults,
       {"", Damage::kBytes, "{\"scene\": {\"loopMax\": 2, \"list\": {}}, \"system\": {\"version\": 2}}\n"}, false,
       ") cannot be used: it is too new: its \"system\" \"version\" is 2, above 1", true},
      // Scenes whose callback waits on an item the file does not give.
      {"no items", kQuit, {"", Damage::kBytes, "{\"scene\": {\"loopMax\": 2, \"list\": {}}}\n"}, false,
       ") cannot be used: it holds no item named \"MNU_Master\", which its scene's callback waits on (scene \"Wait "
       "For Game To Quit\")",
       true},
      {"the item under another name", kResults, {"", Damage::kBytes, OneItemScene("MNU_Quit2", 9, 8006)}, false,
       ") cannot be used: it holds no item named \"MNU_Quit\", which its scene's callback waits on (scene \"Round "
       "Results\")",
       true},
      {"the item without one of its events", kHud, {"", Damage::kBytes, OneItemScene("MNU_Quit", 9, 8006)}, false,
       ") cannot be used: its item \"MNU_Quit\" has no \"ON USER 4\" event, which its scene's callback waits on "
       "(scene \"Main Game\")",
       true},
      {"the event without an exit", kBoot, {"", Damage::kBytes, OneItemScene("Fade_Poly", 10, 8049)}, false,
       ") cannot be used: the \"ON USER 2\" event of its item \"Fade_Poly\" holds no exit, so the scene is "
       "never left (scene \"Legal\")",
       true},
      {"missing", kFlow, {"", Damage::kBytes, ""}, true, "Problem Initialising the UI Flow System", true},
      {"truncated JSON", kFlow, {"", Damage::kBytes, Half(kFlow)}, false, "Problem Parsing UI Scene JSON File", true},
      {"missing", "UIData/ui_fonts/specialchars_pc.txt", {"", Damage::kBytes, ""}, true,
       "Missing file: uidata:/ui_fonts/specialchars_pc.txt", false},
  };
  auto Prefix = [&](const Row& row) {
    const std::string strFile = row.pszFile;
    if (strFile == kCallbacks) return strCallbacks;
    if (strFile.starts_with("UIData/menus/")) return "The UI scene file uidata:/" + strFile.substr(7) + " (";
    return std::string();
  };
  constexpr size_t kBatch = 4;
  for (size_t uFirst = 0; uFirst < std::size(kRows); uFirst += kBatch) {
    std::vector<std::unique_ptr<ScratchData>> copies;
    std::vector<std::map<std::string, std::string>> befores;
    std::vector<ScratchData::Started> runs;
    const size_t uEnd = std::min(std::size(kRows), uFirst + kBatch);
    for (size_t i = uFirst; i < uEnd; ++i) {
      copies.push_back(std::make_unique<ScratchData>("frontend" + std::to_string(i)));
      if (kRows[i].bRemove)
        std::filesystem::remove(copies.back()->Data() / kRows[i].pszFile);
      else
        Apply(*copies.back(), kRows[i].pszFile, kRows[i].damage);
      befores.push_back(zarnstest::SnapshotFolder(copies.back()->Data()));
      runs.push_back(copies.back()->Start({}));
    }
    for (size_t i = uFirst; i < uEnd; ++i) {
      const Row& row = kRows[i];
      const ScratchData& copy = *copies[i - uFirst];
      SCOPED_TRACE(std::string(row.pszCase) + " " + row.pszFile);
      const RunResult run = copy.Wait(runs[i - uFirst], 120.0);
      const std::string strHost = (copy.Data() / row.pszFile).string();
      std::vector<std::string> says = {"Problem Initialising the Application --> Bailing out!"};
      if (!Prefix(row).empty()) {
        says.push_back(Prefix(row) + strHost + row.strSays);
      } else {
        says.push_back(row.strSays);
        if (row.bNamesHostPath) says.push_back(strHost);
      }
      ExpectRefused(copy, run, befores[i - uFirst], says);
      EXPECT_EQ(run.strOutput.find("BaseMatchLogic: match starts"), std::string::npos) << run.strOutput;
    }
  }
}

TEST(ZarnsBadInputTest, UnusableConfigurationFileNamesItsPathAndTheDataRoot) {
  const Damage kDamages[] = {
      {"10 MB", Damage::kBytes, std::string(10u << 20, ' ')},
      {"a folder", Damage::kFolder, ""},
      {"a FIFO", Damage::kFifo, ""},
  };
  const char* const kSays[] = {"too large", "not a regular file", "not a regular file"};
  ScratchData data("config");
  const std::string strFull = (data.Data() / "Default.cfg").string();
  for (size_t i = 0; i < std::size(kDamages); ++i) {
    SCOPED_TRACE(kDamages[i].pszCase);
    Apply(data, "Default.cfg", kDamages[i]);
    const auto before = zarnstest::SnapshotFolder(data.Data());
    const RunResult run = data.Run({});
    ExpectRefused(data, run, before, {"configuration file (Default.cfg)", kSays[i], strFull, "ZARNS_DATA_ROOT"});
  }
  // A file named by /CONFIG: that is not there.
  const auto before = zarnstest::SnapshotFolder(data.Data());
  const RunResult run = data.Run({"/CONFIG:Missing.cfg"});
  ExpectRefused(data, run, before,
                {"Error - configuration file (Missing.cfg) not found.", (data.Data() / "Missing.cfg").string()});
}

TEST(ZarnsBadInputTest, DroppedAndMalformedArgumentsAreLogged) {
  ScratchData data("arguments");
  data.Write("Scripts/GameOptions.txt", kNoMatchOptions);
  data.Write("Short.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:0.5\n");
  // /CONFIG: replaces the command line: every other argument says it is unused.
  RunResult run = data.Run({"/W:800", "/CONFIG:Short.cfg", "/NOSOUND"});
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  EXPECT_NE(run.strOutput.find("\"/W:800\" is not used: /CONFIG:Short.cfg replaces the whole command line"),
            std::string::npos)
      << run.strOutput;
  EXPECT_NE(run.strOutput.find("\"/NOSOUND\" is not used"), std::string::npos) << run.strOutput;

  // An unbalanced quote in the configuration swallows what follows it; bad
  // sizes and time limits are ignored with a line each.
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:0.5 \"/NOMUSIC /W:640\n");
  run = data.Run({});
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  EXPECT_NE(run.strOutput.find("An unbalanced double quote in Default.cfg"), std::string::npos) << run.strOutput;
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:0.5\n");
  run = data.Run({"/QUITAFTER:soon", "/W:-5", "/H:wide"});
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  for (const char* pszArg : {"\"/QUITAFTER:soon\" is ignored", "\"/W:-5\" is ignored", "\"/H:wide\" is ignored"})
    EXPECT_NE(run.strOutput.find(pszArg), std::string::npos) << pszArg << "\n" << run.strOutput;
}

// A key script (/KEYSCRIPT) that cannot be used stops start-up, naming the
// file and, for a bad line, the line and what is wrong with it.
TEST(ZarnsBadInputTest, AnUnusableKeyScriptStopsStartUpWithItsPathAndLine) {
  ScratchData data("keyscript");
  data.Write("Scripts/GameOptions.txt", kNoMatchOptions);
  data.Write("Keys.txt", "100 205 down\n200 Right up\n");
  data.Write("PadKeys.txt", "ui 40 28 down\nui 50 pad 0 attach\n600 pad 10 button a down\n");
  data.MakeFolder("KeyFolder");
  struct Case {
    const char* pszFile;
    const char* pszWhy;
  };
  const Case kCases[] = {
      {"Keys.txt", "cannot be used: line 2: the key must be an engine key code from 1 to 255"},
      {"PadKeys.txt", "cannot be used: line 3: the pad is a number from 0 to 9"},
      {"Missing.txt", "cannot be read: not found"},
      {"KeyFolder", "cannot be read: not a regular file"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszFile);
    const std::string strFull = (data.Data() / c.pszFile).string();
    const auto before = zarnstest::SnapshotFolder(data.Data());
    const RunResult run = data.Run({"/RUNMODE:GAME_ONLY", "/KEYSCRIPT:" + strFull});
    ExpectRefused(data, run, before, {"The key script '" + strFull + "' " + c.pszWhy});
  }
}

TEST(ZarnsBadInputTest, DamagedSchemeIsReportedWithItsPath) {
  ScratchData data("scheme");
  data.Write("Scripts/Schemes/Pro.txt", "Scheme = { Name = \"Pro\" ");
  // The schemes are read as the game boots; the match after them is not
  // needed.
  const RunResult run = data.Run({}, {}, 60.0, [](pid_t pid, const std::string& strOutput) {
    if (strOutput.find("Match:") != std::string::npos) ::kill(pid, SIGTERM);
  });
  EXPECT_FALSE(run.bHung);
  const std::string strFull = (data.Data() / "Scripts" / "Schemes" / "Pro.txt").string();
  const size_t uAt = run.strOutput.find(strFull);
  EXPECT_NE(uAt, std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find(strFull, uAt + 1), std::string::npos) << "reported more than once\n" << run.strOutput;
}

TEST(ZarnsBadInputTest, DeadDisplayFallsBackToOffscreenWithOneWarning) {
  ScratchData data("display");
  data.Write("Scripts/GameOptions.txt", kNoMatchOptions);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:0.5\n");
  // A display number no X server holds: outside the numbers the tests' own
  // servers take (XvfbServer), with neither a lock file nor a socket.
  int iDead = 240;
  while (iDead < 299 && (std::filesystem::exists("/tmp/.X" + std::to_string(iDead) + "-lock") ||
                         std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(iDead))))
    ++iDead;
  const std::string strDead = ":" + std::to_string(iDead);
  const RunResult run = data.Run({}, {"QT_QPA_PLATFORM", "DISPLAY=" + strDead});
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  const std::string strWarning = "The display \"" + strDead + "\" cannot be used";
  const size_t uAt = run.strOutput.find(strWarning);
  EXPECT_NE(uAt, std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find(strWarning, uAt + 1), std::string::npos) << run.strOutput;
  EXPECT_NE(run.strOutput.find("Qt started on platform \"offscreen\""), std::string::npos) << run.strOutput;
}

TEST(ZarnsBadInputTest, SigtermDuringAMatchShutsDownCleanly) {
  ScratchData data("signal");
  const auto before = zarnstest::SnapshotFolder(data.Data());
  bool bSent = false;
  std::chrono::steady_clock::time_point sentAt;
  const RunResult run = data.Run({}, {}, 60.0, [&](pid_t pid, const std::string& strOutput) {
    if (!bSent && strOutput.find("Match:") != std::string::npos) {
      ::kill(pid, SIGTERM);
      bSent = true;
      sentAt = std::chrono::steady_clock::now();
    }
  });
  ASSERT_TRUE(bSent) << run.strOutput;
  EXPECT_FALSE(run.bHung);
  EXPECT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
  EXPECT_NE(run.strOutput.find("SIGTERM received: asking the game to exit"), std::string::npos)
      << run.strOutput;
  EXPECT_NE(run.strOutput.find("Clean shutdown"), std::string::npos) << run.strOutput;
  EXPECT_TRUE(zarnstest::SnapshotFolder(data.Data()) == before);
}

}  // namespace
