// The program as `zarns` runs it, on the data folder's own first match,
// with its sound rendered by OpenAL Soft's loopback device into a file
// ("/AUDIOLOOPBACK:<file>", stereo float at 48 kHz, frame n x 800 at tick
// n): the file is silent until the first event starts, and carries the
// bazooka's launch and its explosion from the frames the log names, the
// explosion louder on the side of the camera it lies on. The same match
// with "/NOSOUND" on a machine without a device (the no-sound output) plays
// the same ticks: sound never reaches the logic. Each run is held, tick for
// tick, to the suite's shared play of the first match (FirstMatchRun.h),
// which plays with neither, so each test stands alone. (One run per test:
// a death test's child runs its test again up to its run.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/shell/FirstMatchRun.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/TickSumLines.h"

namespace {

namespace fs = std::filesystem;

// Runs the first match to its third turn (the bazooka is fired in the
// second) with the options; the lines from "audio: " on are kept.
std::vector<std::string> RunTheMatch(const char* pszTag, const std::string& strOptions, const char* pszDrivers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string strOut = std::string("audio_output_") + pszTag + ".txt";
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", pszDrivers, 1);
        shelltest::InstallExitOnceLogged({"TurnLogic: turn 3,"});
        shelltest::RunProgramKeepingLines((std::string("audio_output_data_") + pszTag).c_str(), "240", "audio: ",
                                          strOut.c_str(), pszTag, strOptions.c_str());
      },
      ::testing::ExitedWithCode(0), std::string(pszTag) + "-OK");
  return shelltest::ReadLines(strOut.c_str());
}

struct Start {
  std::string strEvent;
  unsigned long long uFrame = 0;
  float x = 0.0f, fListenerX = 0.0f;
};

std::vector<Start> Starts(const std::vector<std::string>& lines) {
  std::vector<Start> starts;
  for (const std::string& s : lines) {
    char szEvent[256] = {};
    Start start;
    unsigned long long uTick = 0;
    float y = 0.0f, z = 0.0f, ly = 0.0f, lz = 0.0f;
    if (std::sscanf(s.c_str(),
                    "audio: %255s starts at frame %llu (tick %llu), at (%f, %f, %f), the listener at (%f, %f, %f)",
                    szEvent, &start.uFrame, &uTick, &start.x, &y, &z, &start.fListenerX, &ly, &lz) != 9)
      continue;
    EXPECT_EQ(start.uFrame, uTick * 800) << s;
    start.strEvent = szEvent;
    starts.push_back(start);
  }
  return starts;
}

std::vector<float> ReadSamples(const std::string& strFile) {
  std::ifstream in(strFile, std::ios::binary | std::ios::ate);
  std::vector<float> samples(static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())) / sizeof(float));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
  return samples;
}

// The mean level of one side over the frames [uFrom, uFrom + uCount).
float Level(const std::vector<float>& samples, unsigned long long uFrom, unsigned long long uCount, int iSide) {
  double fSum = 0.0;
  for (unsigned long long u = uFrom; u < uFrom + uCount && (u * 2 + 1) < samples.size(); ++u)
    fSum += std::fabs(samples[u * 2 + static_cast<size_t>(iSide)]);
  return static_cast<float>(fSum / static_cast<double>(uCount));
}

// Every tick the run played (its third turn is well past 600 ticks) is the
// same as the shared first match's.
void ExpectTheFirstMatchsTicks(const std::string& strTicks) {
  const shelltest::FirstMatchRun shared = shelltest::ReadFirstMatchRun();
  ASSERT_EQ(shared.strError, "");
  shelltest::ExpectTheSameSharedTicks(shared.manyTicks.string(), strTicks, 600u);
}

TEST(QtShellAudioOutputTest, TheLoopbackRunCarriesTheBazookaAndItsExplosion) {
  const std::string strSamples = fs::absolute("audio_loopback.f32").string();
  const std::string strLoopTicks = fs::absolute("audio_ticks_loopback.txt").string();
  fs::remove(strLoopTicks);
  const std::vector<std::string> lines =
      RunTheMatch("AUDIO-LOOPBACK", "/AUDIOLOOPBACK:" + strSamples + " /TICKSUMS:" + strLoopTicks, "null");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "audio: OpenAL Soft, device 'loopback'");
  const std::vector<Start> starts = Starts(lines);
  ASSERT_FALSE(starts.empty());
  const std::vector<float> samples = ReadSamples(strSamples);
  ASSERT_GT(samples.size(), starts.back().uFrame * 2);
  // Nothing is heard before the first event starts.
  for (unsigned long long u = 0; u < starts.front().uFrame * 2; ++u)
    ASSERT_EQ(samples[u], 0.0f) << "sample " << u << " before " << starts.front().strEvent;
  // The launch, then its explosion: each louder than what was heard just
  // before it, the explosion on its side of the camera.
  size_t uLaunch = 0;
  while (uLaunch < starts.size() && starts[uLaunch].strEvent != "Zarns/Weapons/BazookaLaunch") ++uLaunch;
  ASSERT_LT(uLaunch, starts.size()) << "the bazooka was fired";
  size_t uBoom = uLaunch;
  while (uBoom < starts.size() && starts[uBoom].strEvent != "Weapons/Explosion/Medium") ++uBoom;
  ASSERT_LT(uBoom, starts.size()) << "the bazooka's shell exploded";
  constexpr unsigned long long kWindow = 4800;
  for (size_t u : {uLaunch, uBoom}) {
    const Start& s = starts[u];
    const float fBefore =
        Level(samples, s.uFrame - kWindow, kWindow, 0) + Level(samples, s.uFrame - kWindow, kWindow, 1);
    const float fAfter = Level(samples, s.uFrame, kWindow, 0) + Level(samples, s.uFrame, kWindow, 1);
    EXPECT_GT(fAfter, 0.01f) << s.strEvent;
    EXPECT_GT(fAfter, fBefore * 1.5f) << s.strEvent << " at frame " << s.uFrame;
  }
  const Start& boom = starts[uBoom];
  const float fLeftRise = Level(samples, boom.uFrame, kWindow, 0) - Level(samples, boom.uFrame - kWindow, kWindow, 0);
  const float fRightRise =
      Level(samples, boom.uFrame, kWindow, 1) - Level(samples, boom.uFrame - kWindow, kWindow, 1);
  ASSERT_NE(boom.x, boom.fListenerX);
  EXPECT_EQ(fLeftRise > fRightRise, boom.x < boom.fListenerX)
      << "explosion at x " << boom.x << ", listener at x " << boom.fListenerX << ": left rises " << fLeftRise
      << ", right " << fRightRise;
  fs::remove(strSamples);
  ExpectTheFirstMatchsTicks(strLoopTicks);
}

// No device and "/NOSOUND": said once, and the same ticks as the loopback
// run (the test before): both are the shared match's.
TEST(QtShellAudioOutputTest, WithoutADeviceAndWithNoSoundTheMatchPlaysTheSameTicks) {
  const std::string strSilentTicks = fs::absolute("audio_ticks_nosound.txt").string();
  fs::remove(strSilentTicks);
  const std::vector<std::string> silent =
      RunTheMatch("AUDIO-NOSOUND", "/NOSOUND /TICKSUMS:" + strSilentTicks, "none");
  ASSERT_FALSE(silent.empty());
  EXPECT_EQ(silent[0], "audio: no-sound output (no audio device)");
  EXPECT_TRUE(Starts(silent).empty()) << "starts are logged only while a file is written";
  ExpectTheFirstMatchsTicks(strSilentTicks);
}

}  // namespace
