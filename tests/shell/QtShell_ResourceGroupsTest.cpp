// The program as `zarns` runs it finds its content through the resource
// groups: the scheme list, then the boot descriptors in their order, the
// enabled equipment and vehicles, and the vehicle trees completed from
// their defaults.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/vehicles/VehicleData.h"
#include "qeb/qebscript/DatumAccess.h"
#include "tests/shell/FirstMatchRun.h"
#include "tests/shell/ShellProgramRun.h"

namespace {

void ResourceGroupsRunAndCheck() {
  std::string strLog;
  // The boot reads the groups: a minute of the match is enough (the match's
  // end is the shared run's, below).
  shelltest::InstallExitAfterMatchTicks(60 * 60);
  const int iExit = shelltest::RunProgramOnDataCopy("shellgroups_data", "300", nullptr, strLog);
  shelltest::InstallExitAfterMatchTicks(0);
  std::string strResult;
  // Read in the boot's order, each listing its groups.
  size_t uAt = 0;
  for (const char* pszFile :
       {"scripts:/Scripts/Schemes/SchemeList.txt: 3 groups", "Scripts/Campaigns_PC.txt: 3 groups",
        "Scripts/Speech.txt: 2 groups", "Scripts/Themes.txt: 4 groups", "Scripts/ProgressLocks.txt: 1 groups",
        "Scripts/ZarnAttachments.txt: 2 groups", "Scripts/Gravestones.txt: 2 groups",
        "Scripts/VictoryDances.txt: 1 groups", "Scripts/FanFares.txt: 1 groups",
        "Scripts/Equip/EquipEnabled.txt: 126 groups", "Scripts/Equip/EquipEnabled_PC.txt: 0 groups",
        "Scripts/Vehicles/VehicleEnabled.txt: 9 groups"}) {
    const size_t uFound = strLog.find(pszFile, uAt);
    if (uFound == std::string::npos) strResult += std::string("MISSING-OR-OUT-OF-ORDER[") + pszFile + "] ";
    else uAt = uFound;
  }
  for (const char* pszText : {"Vehicle data: loaded; 126 equipment and 9 vehicle types enabled",
                              "Loading scheme: scripts:/Scripts/Schemes/Pro.txt"})
    if (strLog.find(pszText) == std::string::npos) strResult += std::string("MISSING[") + pszText + "] ";
  for (const char* pszText : {"Type Not Defined", "pDefaults != 0", "g_Data[VehicleID] != 0",
                              "engine service ResourceGroupMan is not"})
    if (strLog.find(pszText) != std::string::npos) strResult += std::string("UNEXPECTED[") + pszText + "] ";
  // The tank's own health won over the defaults, which filled its camera.
  const QebScript::Datum* pTank = VehicleData::GetDatum(kVehicle_Tank);
  const QebScript::Datum* pHealth = pTank ? QebScript::Lookup(pTank, "Health") : nullptr;
  const QebScript::Datum* pHeight = pTank ? QebScript::Lookup(pTank, "Camera", "Height") : nullptr;
  if (!pHealth || !pHeight || std::string(pHealth->GetValueText()) != "150" ||
      std::string(pHeight->GetValueText()) != "120.0")
    strResult += std::string("TANK-DEFAULTS[") + (pTank ? pTank->ToText().c_str() : "none") + "] ";
  // The data copy is large: it goes as soon as the run is judged.
  std::error_code ec;
  std::filesystem::remove_all("shellgroups_data", ec);
  std::fprintf(stderr, "%s\n", strResult.empty() ? "GROUPS-OK" : strResult.c_str());
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellResourceGroupsTest, TheBootReadsEveryDescriptorInOrderAndFindsItsContentThroughTheGroups) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ResourceGroupsRunAndCheck(), ::testing::ExitedWithCode(0), "GROUPS-OK");
  // And the match that data set up plays to its end (the suite's shared
  // play of the first match, FirstMatchRun.h).
  const shelltest::FirstMatchRun run = shelltest::ReadFirstMatchRun();
  ASSERT_EQ(run.strError, "");
  EXPECT_NE(run.strManyLog.find("BaseMatchLogic: match over"), std::string::npos);
  EXPECT_EQ(run.strManyLog.find("engine service ResourceGroupMan is not"), std::string::npos);
}

}  // namespace
