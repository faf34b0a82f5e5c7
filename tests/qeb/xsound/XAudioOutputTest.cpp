// The audio manager's output: events are WAV files in the media folder,
// instances play by the logic clock, and a machine with a sound device
// (SDL's dummy driver) and one without see the same instances in the same
// states.
#include "qeb/xsound/XAudioOutput.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <utility>
#include <string>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xsound/XAudioManager.h"
#include "qeb/xsound/XListener.h"
#include "tests/sys/audio/WavBytes.h"

namespace {

namespace fs = std::filesystem;

// A media folder with a 100 ms one-shot and a looping event.
fs::path MakeMedia(const char* pszName) {
  const fs::path root = fs::temp_directory_path() / pszName;
  fs::remove_all(root);
  audiotest::WriteFile(root / "Zarns" / "Weapons" / "Click.wav", audiotest::Wav16(22050, 1, 2205, 3000));
  audiotest::WriteFile(root / "Zarns" / "Weapons" / "Hum.loop.wav", audiotest::Wav16(22050, 1, 441, 3000));
  audiotest::WriteFile(root / "Broken.wav", std::vector<uint8_t>{'R', 'I', 'F', 'F', 1, 2});
  return root;
}

TEST(XAudioOutputTest, EventNamesThatWouldLeaveTheMediaFolderNameNoEvent) {
  struct Case {
    const char* pszName;
    const char* pszPath;  // null: no event
  };
  for (const Case& c : {Case{"Zarns/Weapons/Click", "Zarns/Weapons/Click"}, Case{"Click", "Click"},
                        Case{"Zarns\\Click", "Zarns/Click"}, Case{"Zarns/./Click", "Zarns/Click"}, Case{"", nullptr},
                        Case{"/etc/passwd", nullptr}, Case{"../secret", nullptr}, Case{"Zarns/../../x", nullptr},
                        Case{"C:/x", nullptr}, Case{"./", nullptr}}) {
    std::string strPath;
    const bool bEvent = XAudioOutput::EventPath(c.pszName, strPath);
    EXPECT_EQ(bEvent, c.pszPath != nullptr) << c.pszName;
    if (bEvent && c.pszPath != nullptr) {
      EXPECT_EQ(strPath, c.pszPath) << c.pszName;
    }
  }
  std::string strPath;
  EXPECT_FALSE(XAudioOutput::EventPath(nullptr, strPath));
  EXPECT_FALSE(XAudioOutput::EventPath(std::string(300, 'a').c_str(), strPath));
}

// A one-shot plays for its length by the logic clock, a paused one holds
// its time, a loop plays until stopped; unknown, broken and unsafe names
// make no instance.
TEST(XAudioOutputTest, InstancesPlayByTheLogicClock) {
  const fs::path media = MakeMedia("xaudio_output_clock");
  auto pOutput = std::make_shared<XAudioOutput>();
  pOutput->SetMediaPath(media.string());
  for (const char* pszMissing : {"Zarns/Weapons/Nothing", "Broken", "../xaudio_output_clock/Broken", ""})
    EXPECT_EQ(pOutput->CreateSound(pszMissing), nullptr) << pszMissing;
  XSoundInstancePtr pClick = pOutput->CreateSound("Zarns/Weapons/Click");
  XSoundInstancePtr pHum = pOutput->CreateSound("Zarns/Weapons/Hum");
  ASSERT_NE(pClick, nullptr);
  ASSERT_NE(pHum, nullptr);
  EXPECT_EQ(pClick->GetLengthMs(), 100);
  EXPECT_EQ(pHum->GetLengthMs(), XSoundInstance::kLengthLooping);
  EXPECT_EQ(pOutput->GetKnownEventCount(), 2u);
  pOutput->SetTime(10.0f);
  EXPECT_FALSE(pClick->IsPlaying());
  pClick->Play(-1);
  pHum->Play(-1);
  EXPECT_EQ(pOutput->GetOutput().GetLiveVoiceCount(), 2u);
  pOutput->SetTime(10.05f);
  EXPECT_TRUE(pClick->IsPlaying());
  // Paused for 0.2 s: the one-shot's end moves on as long.
  pClick->Pause();
  EXPECT_TRUE(pClick->IsPaused());
  pOutput->SetTime(10.25f);
  pClick->Resume();
  pOutput->SetTime(10.29f);
  EXPECT_TRUE(pClick->IsPlaying());
  pOutput->SetTime(10.31f);
  EXPECT_FALSE(pClick->IsPlaying());
  pOutput->SetTime(100.0f);
  EXPECT_TRUE(pHum->IsPlaying());
  pHum->Stop(XSoundInstance::kStopImmediate);
  EXPECT_FALSE(pHum->IsPlaying());
  // A new folder forgets the events known.
  pOutput->SetMediaPath((media / "Zarns").string());
  EXPECT_EQ(pOutput->GetKnownEventCount(), 0u);
  EXPECT_NE(pOutput->CreateSound("Weapons/Click"), nullptr);
  fs::remove_all(media);
}

// An event's file that is there but cannot be used (a folder, a FIFO that
// a plain open would wait on, bytes that are no WAV) is said once with its
// path and reason, and the event plays nothing; an event with no file at
// all is no fault of the data and says nothing.
std::vector<std::string> g_XAudioOutputTestLines;

TEST(XAudioOutputTest, AnEventsFileThatCannotBeUsedIsSaidOnceWithItsPath) {
  const fs::path media = MakeMedia("xaudio_output_unusable");
  fs::create_directories(media / "Zarns" / "Folder.wav");
  ASSERT_EQ(::mkfifo((media / "Zarns" / "Fifo.loop.wav").c_str(), 0600), 0);
  auto pOutput = std::make_shared<XAudioOutput>();
  g_XAudioOutputTestLines.clear();
  pOutput->SetLogSink([](const char* pszLine) { g_XAudioOutputTestLines.push_back(pszLine); });
  pOutput->SetMediaPath(media.string());
  for (int i = 0; i < 2; ++i)
    for (const char* pszEvent : {"Zarns/Folder", "Zarns/Fifo", "Broken", "Zarns/Nothing"})
      EXPECT_EQ(pOutput->CreateSound(pszEvent), nullptr) << pszEvent;
  const std::vector<std::string> expected = {
      "XAudioOutput: the sound file " + (media / "Zarns" / "Folder.wav").string() +
          " cannot be used (not a regular file): the event Zarns/Folder plays nothing",
      "XAudioOutput: the sound file " + (media / "Zarns" / "Fifo.loop.wav").string() +
          " cannot be used (not a regular file): the event Zarns/Fifo plays nothing",
      "XAudioOutput: the sound file " + (media / "Broken.wav").string() +
          " cannot be used (not a RIFF WAVE file): the event Broken plays nothing",
  };
  EXPECT_EQ(g_XAudioOutputTestLines, expected);
  fs::remove_all(media);
}

// The manager starts its output on InitialiseSystem and says once what it
// plays to. With a device (the dummy driver) it can play sound; without one
// (a driver that does not exist) it cannot; both make the same instances,
// which pass through the same states tick by tick.
TEST(XAudioOutputTest, WithAndWithoutADeviceTheInstancesAreTheSame) {
  const fs::path media = MakeMedia("xaudio_output_devices");
  static std::vector<std::string> lines;
  XAudioManager::SetLogSink([](const char* pszLine) { lines.push_back(pszLine); });
  std::string histories[2];
  for (int iCase = 0; iCase < 2; ++iCase) {
    lines.clear();
    XAudioManager::SetOutputDriver(iCase == 0 ? "dummy" : "no-such-driver");
    QebPtr<XAudioManager> pAudio = new XAudioManager;
    pAudio->Initialise();
    EXPECT_EQ(pAudio->CreateSound("Zarns/Weapons/Click", nullptr), nullptr);  // no system yet
    ASSERT_EQ(pAudio->InitialiseSystem(), 0);
    pAudio->SetMediaPath(media.string().c_str());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(pAudio->CanPlaySound(), iCase == 0) << lines[0];
    EXPECT_NE(lines[0].find(iCase == 0 ? "sound output: audio device open (driver dummy" : "no sound output ("),
              std::string::npos)
        << lines[0];
    EXPECT_TRUE(pAudio->EventExists("Zarns/Weapons/Hum"));
    XSoundInstancePtr pClick = pAudio->CreateSound("Zarns/Weapons/Click", nullptr);
    XSoundInstancePtr pHum = pAudio->CreateSound("Zarns/Weapons/Hum", nullptr);
    ASSERT_NE(pClick, nullptr);
    ASSERT_NE(pHum, nullptr);
    std::string& history = histories[iCase];
    for (int iTick = 0; iTick < 30; ++iTick) {
      pAudio->Update(static_cast<float>(iTick) / 60.0f);
      if (iTick == 2) pClick->Play(0);
      if (iTick == 3) pHum->Play(0);
      if (iTick == 20) pHum->Stop(XSoundInstance::kStopFadeOut);
      history += pClick->IsPlaying() ? 'C' : '.';
      history += pHum->IsPlaying() ? 'H' : '.';
    }
    // The master category's volume reaches the output.
    EXPECT_EQ(pAudio->SetCategoryVolume(0, 0.5f), 0);
    pAudio->Shutdown();
    EXPECT_FALSE(pAudio->CanPlaySound());
    // Instances outlive the manager's output safely.
    pClick->Play(0);
    pClick->Stop(XSoundInstance::kStopImmediate);
  }
  EXPECT_EQ(histories[0], histories[1]);
  // The click sounds from tick 2 for its 100 ms (six ticks, give or take
  // the clock's rounding); the hum from tick 3 until its stop at tick 20.
  const std::string& h = histories[0];
  EXPECT_EQ(h.substr(0, 6), "....C.");
  size_t uClicks = 0, uHums = 0;
  for (size_t u = 0; u < h.size(); u += 2) {
    uClicks += h[u] == 'C' ? 1u : 0u;
    uHums += h[u + 1] == 'H' ? 1u : 0u;
  }
  EXPECT_GE(uClicks, 6u);
  EXPECT_LE(uClicks, 7u);
  EXPECT_EQ(uHums, 17u);
  XAudioManager::SetOutputDriver(nullptr);
  XAudioManager::SetLogSink(nullptr);
  fs::remove_all(media);
}

}  // namespace

namespace {

// The left and right levels of what the output mixes now.
std::pair<float, float> MixedLevels(XAudioOutput& output) {
  std::vector<float> frames(2 * 32, 0.0f);
  output.GetOutput().Mix(frames.data(), 32);
  return {std::fabs(frames[20]), std::fabs(frames[21])};
}

// Sounds in space are heard from the listener: panned to the side they lie
// on and quieter with distance; moving the listener re-places the live
// voices; a sound never given a position stays in the centre.
TEST(XAudioOutputTest, PositionedSoundsAreHeardFromTheListener) {
  const fs::path media = MakeMedia("xaudio_output_listener");
  auto pOutput = std::make_shared<XAudioOutput>();
  pOutput->SetMediaPath(media.string());
  // The game's view: above the world plane, looking down -z.
  pOutput->SetListener({0.0f, 0.0f, 600.0f}, {0.0f, 0.0f, -2.0f}, {0.0f, 1.0f, 0.0f});
  struct Case {
    XVector3f point;
    float fGain;
    float fPan;
  };
  const float kSide = 600.0f / std::sqrt(600.0f * 600.0f * 2.0f);
  for (const Case& c : {Case{{0.0f, 0.0f, 0.0f}, 1.0f, 0.0f}, Case{{0.0f, 0.0f, 600.0f}, 1.0f, 0.0f},
                        Case{{600.0f, 0.0f, 0.0f}, 800.0f / std::sqrt(720000.0f), kSide},
                        Case{{-600.0f, 0.0f, 0.0f}, 800.0f / std::sqrt(720000.0f), -kSide},
                        Case{{0.0f, 20000.0f, 600.0f}, 0.1f, 0.0f}}) {
    const XAudioOutput::Placement placement = pOutput->Place(c.point);
    EXPECT_NEAR(placement.fGain, c.fGain, 1e-5f) << c.point.x << ", " << c.point.y;
    EXPECT_NEAR(placement.fPan, c.fPan, 1e-5f) << c.point.x << ", " << c.point.y;
  }
  // A zero forward keeps the orientation; a non-finite place is ignored.
  pOutput->SetListener({0.0f, 0.0f, 600.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  pOutput->SetListener({NAN, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f});
  EXPECT_NEAR(pOutput->Place({600.0f, 0.0f, 0.0f}).fPan, kSide, 1e-5f);

  XSoundInstancePtr pRight = pOutput->CreateSound("Zarns/Weapons/Hum");
  ASSERT_NE(pRight, nullptr);
  pRight->SetPosition(600.0f, 0.0f, 0.0f);
  pRight->Play(-1);
  const auto [fLeft, fRightLevel] = MixedLevels(*pOutput);
  EXPECT_GT(fRightLevel, fLeft * 2.0f) << "heard on the right";
  // The listener moves past it: the live voice is heard on the left.
  pOutput->SetListener({1200.0f, 0.0f, 600.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f});
  const auto [fLeftAfter, fRightAfter] = MixedLevels(*pOutput);
  EXPECT_GT(fLeftAfter, fRightAfter * 2.0f) << "heard on the left";
  pRight->Stop(XSoundInstance::kStopImmediate);
  // Without a position: the centre, wherever the listener is.
  XSoundInstancePtr pCentre = pOutput->CreateSound("Zarns/Weapons/Hum");
  pCentre->Play(-1);
  const auto [fL, fR] = MixedLevels(*pOutput);
  EXPECT_GT(fL, 0.0f);
  EXPECT_FLOAT_EQ(fL, fR);
  pCentre.reset();
  pRight.reset();
  fs::remove_all(media);
}

// The manager's listener: made by Initialise, looking along +z from the
// origin, its camera a second form of the same view; Update hands it to
// the output.
TEST(XListenerTest, TheManagersListenerReachesTheOutputOnUpdate) {
  XListener fresh;
  XVector3f forward, up;
  fresh.GetOrientation(forward, up);
  EXPECT_EQ(std::vector<float>({fresh.GetPosition().x, fresh.GetPosition().y, fresh.GetPosition().z}),
            (std::vector<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(std::vector<float>({forward.x, forward.y, forward.z, up.x, up.y, up.z}),
            (std::vector<float>{0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(fresh.GetCamera()->GetLookAt().z, 2.0f);
  // The look-at point uses the place held when the orientation is set.
  fresh.SetOrientation({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  fresh.SetPosition({10.0f, 0.0f, 0.0f});
  EXPECT_EQ(fresh.GetCamera()->GetLookAt().x, 2.0f);
  EXPECT_EQ(fresh.GetCamera()->GetPosition().x, 10.0f);

  QebPtr<XAudioManager> pManager = new XAudioManager;
  EXPECT_EQ(pManager->GetListener(), nullptr);
  ASSERT_EQ(pManager->Initialise(), 0);
  ASSERT_NE(pManager->GetListener(), nullptr);
  XAudioManager::SetOutputDriver("no-such-driver");
  ASSERT_EQ(pManager->InitialiseSystem(), 0);
  pManager->GetListener()->SetPosition({300.0f, -20.0f, 600.0f});
  pManager->GetListener()->SetOrientation({0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f});
  EXPECT_EQ(pManager->GetOutput()->GetListenerPosition().x, 0.0f) << "not before the update";
  ASSERT_EQ(pManager->Update(1.0f), 0);
  EXPECT_EQ(pManager->GetOutput()->GetListenerPosition().x, 300.0f);
  EXPECT_GT(pManager->GetOutput()->Place({900.0f, -20.0f, 0.0f}).fPan, 0.5f);
  pManager->Shutdown();
  XAudioManager::SetOutputDriver(nullptr);
}

}  // namespace
