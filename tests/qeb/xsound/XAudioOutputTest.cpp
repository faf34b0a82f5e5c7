// The audio manager's output: events are WAV files in the media folder,
// instances play by the logic clock, and a machine with a sound device
// (SDL's dummy driver) and one without see the same instances in the same
// states.
#include "qeb/xsound/XAudioOutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xsound/XAudioManager.h"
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
