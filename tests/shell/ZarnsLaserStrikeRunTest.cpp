// The program itself in a window (an X server of the test's own, Mesa's
// software OpenGL), on a copy of the data whose first match (baked into the
// level again) arms one computer team with nothing but the laser strike
// and leaves the other its shipped weapons, whose explosions rumble. The
// laser team's turn switches the strike's occluder pass on as it selects
// the strike, binds the pass's own camera, draws the shadow quads of the
// entities in the beam while the beam shows and switches the pass off as
// the strike is put away; the strike's held rumble and the other team's
// explosion rumbles reach the pads' rumble output, which (no pad attached)
// says once that they are not felt. The beam's cut reaches the triggers laid
// across the island as a cone. Every gadget taken finds its owner.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

namespace fs = std::filesystem;

// Every payload's explosion rumbles (the shipped explosions have none): the
// equipment defaults every file completes itself from.
constexpr const char* kBazookaRumble =
    "    Rumble_Small = 120;\n    Rumble_Large = 230;\n    RumbleDuration = 0.5;\n"
    "    RumbleDropoffStart = 600.0;\n    RumbleDropoffEnd = 3000.0;\n";
bool MakeTheExplosionsRumble(const fs::path& file) {
  return shelltest::ReplaceFirstInFile(file, "    ShockDamageMax = 45.0;",
                                       std::string(kBazookaRumble) + "    ShockDamageMax = 45.0;");
}

TEST(ZarnsLaserStrikeRunTest, ALaserStrikeDrawsItsShadowsThroughItsOwnPassAndTheRumblesReachTheOutput) {
  // The log is what is looked at, not the frames: a small screen.
  test_support::XvfbServer server(test_support::XvfbServer::kSmallScreen);
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  zarnstest::ScratchData data("laser_strike");
  ASSERT_TRUE(shelltest::ArmTheSecondTeamWithOnly(data.Data() / "Scripts" / "MatchSpecs" / "FirstMatch.txt", "VEVEvivud"));
  // The computer players try the laser strike before any other equipment.
  ASSERT_TRUE(shelltest::MakeTheComputerTryFirst(data.Data(), "VEVEvivud"));
  ASSERT_TRUE(MakeTheExplosionsRumble(data.Data() / "Scripts" / "equip" / "defaults.txt"));
  // A row of small triggers across the island at the creatures' height that
  // anything of the explosion kind fires: the other team's blasts (circles)
  // and the strike's beam (a cone). A cone takes a trigger when its centre or
  // a corner of a square twice its width lies within the beam's half-angle
  // (under 2 degrees here), so they stand 100 apart with corners 50 from
  // their centres: wherever the beam crosses the island it passes within 25
  // of one of their points.
  {
    std::ofstream level(data.Data() / "Missions" / "FirstWorld.txt", std::ios::app);
    for (int x = 0; x <= 1600; x += 100) level << "trigger " << x << " -60 25 0 2 BeamSeen\n";
  }
  ASSERT_TRUE(shelltest::RebakeFirstWorld(data.Data())) << "the level could not be baked again";
  // Each team plays a turn (the windowed run plays in real time). Once the
  // log holds all that is looked at below (a strike fired and put away, the
  // other team's explosion rumble, the pads' answer, the beam's cone in a
  // trigger and the strike in the shot simulations), the run is ended by a
  // SIGTERM through the program's clean shutdown; "/QUITAFTER:" ends one
  // that has not got so far.
  bool bSent = false;
  const zarnstest::RunResult run = data.Run(
      {"/QUITAFTER:" + shelltest::ScaledSeconds(220.0)},
      {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY"}, 480.0,
      [&bSent](pid_t pid, const std::string& strOutput) {
        if (bSent) return;
        const size_t uUse = strOutput.find(") uses VEVEvivud");
        if (uUse == std::string::npos ||
            strOutput.find("LaserStrikeGadget: the occluder pass Pass_OMGOccluder is off", uUse) ==
                std::string::npos)
          return;
        for (const char* pszText :
             {"for 0.50 s, fading from 600 to 3000", "QebRumbleOutput: no pad attached",
              "cone probe of entity type 2", "AIShotMan: VEVEvivud fired from the phantom's hand"})
          if (strOutput.find(pszText) == std::string::npos) return;
        ::kill(pid, SIGTERM);
        bSent = true;
      });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  if (bSent) {
    EXPECT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
    EXPECT_NE(run.strOutput.find("SIGTERM received"), std::string::npos) << run.strOutput;
  } else {
    EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  }
  EXPECT_NE(run.strOutput.find("Clean shutdown"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("Headless"), std::string::npos);

  const std::vector<std::string> lines =
      shelltest::LinesFrom(run.strOutput, {"LaserStrikeGadget: ", "QebRumbleOutput: ", "BaseGadget: creature "});
  const std::string kOn = "LaserStrikeGadget: the occluder pass Pass_OMGOccluder is on";
  const std::string kOff = "LaserStrikeGadget: the occluder pass Pass_OMGOccluder is off";
  const std::string kCamera =
      "LaserStrikeGadget: the occluder camera (orthographic, 8192 x 4096) is bound to Pass_OMGOccluder and "
      "Pass_OMGOccluder:Layer_OMGOccluder: ";
  const std::string kShadows = "LaserStrikeGadget: the beam's shadows are drawn on Pass_OMGOccluder:Layer_OMGOccluder: ";
  const std::string kNoPad = "QebRumbleOutput: no pad attached: rumbles are not felt";

  // Every strike: on at Select, then (the first strike) the camera, the
  // shadows while the beam shows, the team's use of it and its rumble, off
  // at Deselect; nothing of the strike outside its time.
  bool bOn = false, bCamera = false, bOtherTeamFired = false, bWeaponFired = false, bFiredWhileOn = false;
  uint32_t uStrikes = 0, uShadowStrikes = 0, uLaserUses = 0, uLaserRumbles = 0, uExplosionRumbles = 0, uNoPad = 0;
  uint32_t uFiredAndPutAway = 0;
  for (const std::string& strLine : lines) {
    int iZarn = -1, iTeam = -1;
    char szEquip[32] = {};
    unsigned uDrawn = 0, uOf = 0, uSmall = 0, uLarge = 0;
    int iRest = 0;
    float x = 0.0f, y = 0.0f;
    if (strLine == kOn) {
      EXPECT_FALSE(bOn) << "switched on twice";
      bOn = true;
      ++uStrikes;
    } else if (strLine == kOff) {
      EXPECT_TRUE(bOn) << "switched off while off";
      bOn = false;
      if (bFiredWhileOn) ++uFiredAndPutAway;
      bFiredWhileOn = false;
    } else if (strLine.rfind(kCamera, 0) == 0) {
      EXPECT_TRUE(bOn) << strLine;
      EXPECT_FALSE(bCamera) << "the pass camera is made once: " << strLine;
      EXPECT_EQ(strLine.substr(kCamera.size()), "yes");
      bCamera = true;
    } else if (std::sscanf(strLine.c_str(),
                           "LaserStrikeGadget: the beam's shadows are drawn on Pass_OMGOccluder:Layer_OMGOccluder: "
                           "%u of %u quads",
                           &uDrawn, &uOf) == 2) {
      EXPECT_TRUE(bOn) << "shadows drawn with the pass off: " << strLine;
      EXPECT_TRUE(bCamera) << "shadows drawn before the pass camera was bound: " << strLine;
      EXPECT_GE(uDrawn, 1u);
      EXPECT_EQ(uDrawn, uOf) << "every quad in the beam is drawn: " << strLine;
      // The land's textures are loaded: the shadow image is found.
      EXPECT_NE(strLine.find(" quads, textured (state "), std::string::npos) << strLine;
      ++uShadowStrikes;
    } else if (std::sscanf(strLine.c_str(), "BaseGadget: creature %d (team %d) uses %31s", &iZarn, &iTeam, szEquip) ==
               3) {
      const std::string strEquip = szEquip;
      if (strEquip == "VEVEvivud") {
        EXPECT_EQ(iTeam, 1) << strLine;
        EXPECT_TRUE(bOn) << "the strike fired with its pass off: " << strLine;
        ++uLaserUses;
        bFiredWhileOn = true;
      } else if (strEquip == "TankGun" && iTeam == 1) {
        // A laser creature that starts its turn in the tank fires the
        // tank's gun: it cannot call a strike from inside.
        bWeaponFired = true;
      } else {
        EXPECT_EQ(iTeam, 0) << strLine;
        bOtherTeamFired = bWeaponFired = true;
      }
    } else if (std::sscanf(strLine.c_str(), "QebRumbleOutput: a rumble starts at (%f, %f): small %u, large %u, %n", &x,
                           &y, &uSmall, &uLarge, &iRest) == 4 &&
               iRest > 0) {
      const std::string strRest = strLine.substr(static_cast<size_t>(iRest));
      if (strRest == "until stopped, fading from 800 to 2500") {
        // The strike's, held from its top point while it fires.
        EXPECT_EQ(uSmall, 90u) << strLine;
        EXPECT_EQ(uLarge, 200u) << strLine;
        EXPECT_TRUE(bOn) << strLine;
        EXPECT_GT(uLaserUses, 0u) << "the strike rumbled before it fired: " << strLine;
        ++uLaserRumbles;
      } else {
        // The explosion's as the data copy gives it, from its epicentre.
        EXPECT_EQ(strRest, "for 0.50 s, fading from 600 to 3000") << strLine;
        EXPECT_EQ(uSmall, 120u) << strLine;
        EXPECT_EQ(uLarge, 230u) << strLine;
        EXPECT_TRUE(bWeaponFired) << "an explosion rumbled before a weapon fired: " << strLine;
        ++uExplosionRumbles;
      }
    } else if (strLine == kNoPad) {
      EXPECT_GT(uLaserRumbles + uExplosionRumbles, 0u) << "no rumble had started";
      ++uNoPad;
    } else {
      ADD_FAILURE() << "an unexpected line: " << strLine;
    }
  }
  std::string strSeen;
  for (const std::string& strLine : lines) strSeen += strLine + "\n";
  std::printf("the run's strike and rumble lines:\n%s", strSeen.c_str());
  // The laser team's turn came and its strike ran to its end.
  ASSERT_GE(uStrikes, 1u) << strSeen << "\n" << run.strOutput;
  // The run quits at a fixed time, which may fall in a laser turn: the
  // strike then selected is never put away. Every other one was, and one
  // at least after it fired.
  EXPECT_GE(uFiredAndPutAway, 1u) << "no strike was put away after it fired\n" << strSeen;
  EXPECT_TRUE(bCamera) << strSeen;
  EXPECT_GE(uLaserUses, 1u) << strSeen;
  EXPECT_GE(uShadowStrikes, 1u) << strSeen;
  EXPECT_GE(uLaserRumbles, 1u) << strSeen;
  // The other team's turns: an explosion of its weapons rumbled.
  EXPECT_TRUE(bOtherTeamFired) << strSeen;
  EXPECT_GE(uExplosionRumbles, 1u) << strSeen;
  // No pad here: said once.
  EXPECT_EQ(uNoPad, 1u) << strSeen;
  // The computer fired the strike in its shot simulations and every one
  // ran to its end there.
  uint32_t uSimulationPasses = 0;
  for (const std::string& strLine :
       shelltest::LinesFrom(run.strOutput,
                            {"AIShotMan: VEVEvivud fired from the phantom's hand in the shot simulations"})) {
    unsigned uFired = 0, uHanged = 0;
    ASSERT_EQ(std::sscanf(strLine.c_str(),
                          "AIShotMan: VEVEvivud fired from the phantom's hand in the shot simulations for %u "
                          "candidates (%u hanged)",
                          &uFired, &uHanged),
              2)
        << strLine;
    EXPECT_GT(uFired, 0u) << strLine;
    EXPECT_EQ(uHanged, 0u) << strLine;
    ++uSimulationPasses;
  }
  EXPECT_GE(uSimulationPasses, 1u);
  // The beam's cut reached the level's triggers over the island as a cone
  // from its top point (each shape's first firing of a trigger is noted
  // once).
  const std::vector<std::string> fired = shelltest::LinesFrom(run.strOutput, {"WS_RSGNodeTrigger: "});
  std::string strFired;
  for (const std::string& strLine : fired) strFired += strLine + "\n";
  uint32_t uConeFirings = 0;
  for (const std::string& strLine : fired) {
    int iX = 0;
    char szRest[64] = {};
    if (std::sscanf(strLine.c_str(), "WS_RSGNodeTrigger: [%*[^]]] first fired \"BeamSeen\" at (%d, -60) for a %63[^\n]",
                    &iX, szRest) == 2 &&
        std::string(szRest) == "cone probe of entity type 2") {
      EXPECT_TRUE(iX >= 0 && iX <= 1600 && iX % 100 == 0) << strLine;
      ++uConeFirings;
    }
  }
  EXPECT_GE(uConeFirings, 1u) << strFired;
  std::printf("the run's trigger lines:\n%s", strFired.c_str());
  // Every gadget the creatures took found its owner, and every thinking
  // player's gadget its own simulation's world (none of their reports).
  for (const char* pszReport : {"GetOwner() != 0", "BaseGadget with no owner set",
                                "Missing physics manager for AI sim!", "m_ZarnSelectHelper == nullptr"})
    EXPECT_EQ(run.strOutput.find(pszReport), std::string::npos) << pszReport;
}

}  // namespace
