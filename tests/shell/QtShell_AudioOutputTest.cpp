// The program as `zarns` runs it, on the data folder's own first match: the
// audio manager starts its sound system on our output and says once what it
// plays to; the creatures' equipment plays its hold sound from the game's
// own sound files, and the level's sound node plays the surf on the shore
// over and over, heard from the listener that the game's camera places (to
// the side the shore lies on). SDL's dummy driver stands for a machine with a sound
// device, a driver that does not exist for one without (as on CI): the
// match sounds the same either way, only what is heard differs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace {

std::vector<std::string> RunWithDriver(const char* pszDriver, const char* pszTag) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string strOut = std::string("audio_output_") + pszTag + ".txt";
  EXPECT_EXIT(
      {
        setenv("SDL_AUDIODRIVER", pszDriver, 1);
        // The surf plays from the level's load, the equipment is first
        // taken up in the second turn: the third turn's start ends the run.
        shelltest::InstallExitOnceLogged({"TurnLogic: turn 3,"});
        shelltest::RunProgramKeepingLines((std::string("audio_output_data_") + pszTag).c_str(), "60", "XAudio",
                                          strOut.c_str(), pszTag);
      },
      ::testing::ExitedWithCode(0), std::string(pszTag) + "-OK");
  return shelltest::ReadLines(strOut.c_str());
}

size_t CountStarting(const std::vector<std::string>& lines, const std::string& strStart) {
  size_t uCount = 0;
  for (const std::string& s : lines) uCount += s.rfind(strStart, 0) == 0 ? 1u : 0u;
  return uCount;
}

// The surf's placement, said once: heard from the camera's view (the
// listener above the world plane), panned to the side where the shore lies
// from it, not louder than its own volume.
void ExpectTheSurfHeardFromTheView(const std::vector<std::string>& lines) {
  const std::string strStart = "XAudioOutput: Zarns/Ambience/Surf at (1380, -90, 0) is heard from the listener at (";
  ASSERT_EQ(CountStarting(lines, strStart), 1u);
  for (const std::string& s : lines) {
    if (s.rfind(strStart, 0) != 0) continue;
    float x = 0.0f, y = 0.0f, z = 0.0f, fGain = -1.0f, fPan = -2.0f;
    ASSERT_EQ(std::sscanf(s.c_str() + strStart.size(), "%f, %f, %f): gain %f, pan %f", &x, &y, &z, &fGain, &fPan), 5)
        << s;
    EXPECT_GT(z, 0.0f) << "the listener is the camera's view: " << s;
    EXPECT_GT(fGain, 0.0f);
    EXPECT_LE(fGain, 1.0f);
    EXPECT_NE(fPan, 0.0f) << s;
    EXPECT_EQ(fPan > 0.0f, 1380.0f > x) << "panned to the shore's side: " << s;
  }
}

TEST(QtShellAudioOutputTest, WithADeviceTheGameOpensItAndPlaysItsSounds) {
  const std::vector<std::string> lines = RunWithDriver("dummy", "AUDIO-DEVICE");
  EXPECT_EQ(CountStarting(lines, "XAudioManager: sound output: audio device open (driver dummy, 48000 Hz stereo)"),
            1u);
  EXPECT_EQ(CountStarting(lines, "XAudioManager: no sound output"), 0u);
  // Taking up equipment plays its hold sound; the event's file is read once.
  EXPECT_EQ(CountStarting(lines, "XAudioOutput: event Zarns/Weapons/Equip ("), 1u);
  EXPECT_EQ(CountStarting(lines, "XAudioOutput: event Zarns/Ambience/Surf ("), 1u);
  ExpectTheSurfHeardFromTheView(lines);
}

TEST(QtShellAudioOutputTest, WithoutADeviceTheGameRunsSilentAndSaysSoOnce) {
  const std::vector<std::string> lines = RunWithDriver("no-such-driver", "AUDIO-NONE");
  EXPECT_EQ(CountStarting(lines, "XAudioManager: no sound output (no audio driver"), 1u);
  EXPECT_EQ(CountStarting(lines, "XAudioManager: sound output:"), 0u);
  // The sounds are made all the same: nothing is heard.
  EXPECT_EQ(CountStarting(lines, "XAudioOutput: event Zarns/Weapons/Equip ("), 1u);
  EXPECT_EQ(CountStarting(lines, "XAudioOutput: event Zarns/Ambience/Surf ("), 1u);
  ExpectTheSurfHeardFromTheView(lines);
}

}  // namespace
