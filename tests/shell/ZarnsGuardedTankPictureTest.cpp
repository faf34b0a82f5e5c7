// The guarded level (GuardedTankLevel.h) as `zarns` draws it: the frame two
// ticks after the first gun opens fire (its shell effect out, its first
// tracer on the way), taken in a window under Xvfb and off screen, matches
// one golden picture, and the drawn runs play the same ticks as each other.
// Its KX7 level's frame two ticks after the KX7's first rocket leaves
// matches another.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "tests/shell/DrawnTicksRun.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/GuardedTankLevel.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace guarded_tank_picture {

using shelltest::DrawnTicksRun;

// The match tick of the first shot of the level's first burst (the log
// says it), and the frame that is pictured.
constexpr uint32_t kFirstShotTick = 6402;
constexpr uint32_t kPictureTick = kFirstShotTick + 2;
constexpr const char* kGolden = "GuardedTankBurstTick006404.png";

// The tick the log gives for the first burst, or 0.
uint32_t FirstShotTick(const std::string& strLog) {
  const size_t uAt = strLog.find("SentryGunPayload: gun ");
  for (size_t u = uAt; u != std::string::npos; u = strLog.find("SentryGunPayload: gun ", u + 1)) {
    unsigned uGun = 0, uTick = 0;
    if (std::sscanf(strLog.c_str() + u, "SentryGunPayload: gun %u opens fire at tick %u", &uGun, &uTick) == 2)
      return uTick;
  }
  return 0;
}

TEST(ZarnsGuardedTankPictureTest, TheFirstBurstLooksTheSameInAWindowAndOffScreen) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  zarnstest::ScratchData window("guarded_tank_window");
  zarnstest::ScratchData offscreen("guarded_tank_offscreen");
  // The grenade keeps one fixed 3 s fuse, as in the guarded level's own
  // test: when the first gun fires rests on the computer's play of the
  // match, and a fuse drawn from the shipped choice plays another match, in
  // which no gun ever fires.
  for (const zarnstest::ScratchData* pData : {&window, &offscreen}) {
    ASSERT_TRUE(shelltest::GiveTheGrenadeOneFixedFuse(pData->Data()));
    ASSERT_TRUE(shelltest::EditFirstMatchAndRebake(pData->Data(), &guardedtank::GuardTheTank));
  }
  std::unique_ptr<DrawnTicksRun> pWindow;
  std::thread windowThread([&] {
    pWindow = std::make_unique<DrawnTicksRun>(shelltest::RunDrawnToTicks(
        window, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY"},
        {"/WIN", "/W:800", "/H:600", "/AA:None"}, {kPictureTick}, "", "opens fire at tick"));
  });
  const DrawnTicksRun headless =
      shelltest::RunDrawnToTicks(offscreen, {}, {"/AA:None"}, {kPictureTick}, "", "opens fire at tick");
  windowThread.join();
  ASSERT_TRUE(pWindow);
  for (const DrawnTicksRun* pRun : {static_cast<const DrawnTicksRun*>(pWindow.get()), &headless}) {
    ASSERT_FALSE(pRun->run.bHung) << pRun->run.HowFar();
    // The picture is timed by the burst: a level that fires at another
    // tick needs its picture tick moved (and the golden taken again).
    EXPECT_EQ(FirstShotTick(pRun->run.strOutput), kFirstShotTick) << pRun->run.strOutput;
  }
  EXPECT_NE(pWindow->run.strOutput.find("Qt started on platform \"xcb\""), std::string::npos);
  // Drawing changes no logic: every tick both runs played is the same.
  const auto windowSums = shelltest::ReadTickSumLines(pWindow->tickSums);
  const auto headlessSums = shelltest::ReadTickSumLines(headless.tickSums);
  size_t uCompared = 0;
  for (const auto& [key, strLine] : headlessSums) {
    const auto it = windowSums.find(key);
    if (it == windowSums.end()) continue;
    ASSERT_EQ(it->second, strLine) << "the window's run parts from the off-screen one at tick " << key.second;
    ++uCompared;
  }
  EXPECT_GE(uCompared, kPictureTick);
  const std::string strPicture = shelltest::TickPictureName(kPictureTick);
  goldentest::ExpectGoldenPicture(pWindow->pictures / strPicture, kGolden, "the first burst in a window", 8, 0.01);
  goldentest::ExpectGoldenPicture(headless.pictures / strPicture, kGolden, "the first burst off screen", 8, 0.01);
}

// The KX7 level (a computer creature lays a sentry gun and crafts it into
// its KX7 variant): the tick its log gives for the KX7's first rocket, and
// the frame two ticks later, off screen.
constexpr uint32_t kKX7LaunchTick = 5437;
constexpr uint32_t kKX7PictureTick = kKX7LaunchTick + 2;
constexpr const char* kKX7Golden = "GuardedTankKX7LaunchTick005439.png";

uint32_t FirstLaunchTick(const std::string& strLog) {
  for (size_t u = strLog.find(" launches kPayload_KX7Bazooka from "); u != std::string::npos;
       u = strLog.find(" launches kPayload_KX7Bazooka from ", u + 1)) {
    float x = 0.0f, y = 0.0f;
    unsigned uTick = 0;
    if (std::sscanf(strLog.c_str() + u, " launches kPayload_KX7Bazooka from (%f, %f) at tick %u", &x, &y,
                    &uTick) == 3)
      return uTick;
  }
  return 0;
}

TEST(ZarnsGuardedTankPictureTest, TheKX7sFirstRocketLeavesItsPod) {
  zarnstest::ScratchData data("guarded_tank_kx7_picture");
  ASSERT_TRUE(guardedtank::PrepareTheKX7Level(data.Data()));
  const DrawnTicksRun run =
      shelltest::RunDrawnToTicks(data, {}, {"/AA:None"}, {kKX7PictureTick}, "", "kPayload_KX7Bazooka from");
  ASSERT_FALSE(run.run.bHung) << run.run.HowFar();
  EXPECT_EQ(FirstLaunchTick(run.run.strOutput), kKX7LaunchTick) << run.run.strOutput;
  goldentest::ExpectGoldenPicture(run.pictures / shelltest::TickPictureName(kKX7PictureTick), kKX7Golden,
                                  "the KX7's first rocket", 8, 0.01);
}

}  // namespace guarded_tank_picture
