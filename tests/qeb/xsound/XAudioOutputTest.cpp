// The audio manager's output: the project's events play WAV files in the
// media folder, instances play by the logic clock, and the loopback device
// and a machine without a device see the same instances in the same states.
#include "qeb/xsound/XAudioOutput.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <utility>
#include <string>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xsound/XAudioManager.h"
#include "qeb/xsound/XListener.h"
#include "tests/sys/audio/WavBytes.h"

namespace {

namespace fs = std::filesystem;

// A media folder with a 100 ms one-shot, a looping event and a broken file,
// and the project naming them (and events without files).
fs::path MakeMedia(const char* pszName) {
  const fs::path root = fs::temp_directory_path() / pszName;
  fs::remove_all(root);
  audiotest::WriteFile(root / "Zarns" / "Weapons" / "Click.wav", audiotest::Wav16(22050, 1, 2205, 3000));
  audiotest::WriteFile(root / "Zarns" / "Weapons" / "Hum.loop.wav", audiotest::Wav16(22050, 1, 441, 3000));
  audiotest::WriteFile(root / "Broken.wav", std::vector<uint8_t>{'R', 'I', 'F', 'F', 1, 2});
  const std::string strProject = R"({"project": "Zarns", "events": [
      {"path": "Zarns/Weapons/Click"}, {"path": "Zarns/Weapons/Hum"}, {"path": "Broken"},
      {"path": "Zarns/Folder"}, {"path": "Zarns/Fifo"}, {"path": "Zarns/Nothing"},
      {"path": "Weapons/Click"}, {"path": "Zarns/Weapons/Silent", "category": 4}]})";
  audiotest::WriteFile(root / "Zarns.fev", std::vector<uint8_t>(strProject.begin(), strProject.end()));
  return root;
}

std::shared_ptr<XAudioOutput> OutputOn(const fs::path& media) {
  auto pOutput = std::make_shared<XAudioOutput>();
  pOutput->SetMediaPath(media.string());
  std::string strError;
  EXPECT_TRUE(pOutput->LoadProject("Zarns.fev", strError)) << strError;
  return pOutput;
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
  auto pOutput = OutputOn(media);
  // Events the project does not have make no instance.
  for (const char* pszUnknown : {"Zarns/Weapons/Nothing", "../xaudio_output_clock/Broken", ""})
    EXPECT_EQ(pOutput->CreateSound(pszUnknown), nullptr) << pszUnknown;
  XAudioEventPtr pClick = pOutput->CreateSound("Zarns/Weapons/Click");
  XAudioEventPtr pHum = pOutput->CreateSound("Zarns/Weapons/Hum");
  ASSERT_NE(pClick, nullptr);
  ASSERT_NE(pHum, nullptr);
  EXPECT_EQ(pClick->GetLengthMs(), 100);
  EXPECT_EQ(pHum->GetLengthMs(), IXSoundInstance::kLengthLooping);
  EXPECT_TRUE(pHum->IsLooping());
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
  // Its category's pause holds it as its own does.
  pClick->Play(-1);
  pOutput->SetCategoryPaused(1, true);
  pOutput->SetTime(11.0f);
  EXPECT_TRUE(pClick->IsPlaying());
  pOutput->SetCategoryPaused(1, false);
  pOutput->SetTime(11.09f);
  EXPECT_TRUE(pClick->IsPlaying());
  pOutput->SetTime(11.2f);
  EXPECT_FALSE(pClick->IsPlaying());
  pOutput->SetTime(100.0f);
  EXPECT_TRUE(pHum->IsPlaying());
  // A new folder forgets the files known.
  pOutput->SetMediaPath((media / "Zarns").string());
  EXPECT_EQ(pOutput->GetKnownEventCount(), 0u);
  ASSERT_NE(pOutput->CreateSound("Weapons/Click"), nullptr);
  EXPECT_EQ(pOutput->GetKnownEventCount(), 1u);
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
  auto pOutput = OutputOn(media);
  g_XAudioOutputTestLines.clear();
  pOutput->SetLogSink([](const char* pszLine) { g_XAudioOutputTestLines.push_back(pszLine); });
  // The events are the project's: their instances play nothing, for no time.
  for (int i = 0; i < 2; ++i)
    for (const char* pszEvent : {"Zarns/Folder", "Zarns/Fifo", "Broken", "Zarns/Nothing"}) {
      XAudioEventPtr pSound = pOutput->CreateSound(pszEvent);
      ASSERT_NE(pSound, nullptr) << pszEvent;
      pSound->Play(-1);
      EXPECT_FALSE(pSound->IsPlaying()) << pszEvent;
    }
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
// plays to. On the loopback device it can play sound; without a device it
// cannot; both make the same instances, which pass through the same states
// tick by tick.
TEST(XAudioOutputTest, WithAndWithoutADeviceTheInstancesAreTheSame) {
  const fs::path media = MakeMedia("xaudio_output_devices");
  static std::vector<std::string> lines;
  XAudioManager::SetLogSink([](const char* pszLine) { lines.push_back(pszLine); });
  std::string histories[2];
  for (int iCase = 0; iCase < 2; ++iCase) {
    lines.clear();
    XAudioManager::SetOutput(iCase == 0 ? XAudioManager::Output::kLoopback : XAudioManager::Output::kNone);
    QebPtr<XAudioManager> pAudio = new XAudioManager;
    pAudio->Initialise();
    EXPECT_EQ(pAudio->CreateSound("Zarns/Weapons/Click", nullptr), nullptr);  // no system yet
    ASSERT_EQ(pAudio->InitialiseSystem(), 0);
    pAudio->SetMediaPath((media.string() + "/").c_str());
    ASSERT_EQ(pAudio->LoadProject("Zarns.fev"), S_OK) << pAudio->GetProjectError();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(pAudio->CanPlaySound(), iCase == 0) << lines[0];
    EXPECT_EQ(lines[0], iCase == 0 ? "audio: OpenAL Soft, device 'loopback'" : "audio: no-sound output (closed)");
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
      if (iTick == 20) pHum->Stop();
      history += pClick->IsPlaying() ? 'C' : '.';
      history += pHum->IsPlaying() ? 'H' : '.';
    }
    pAudio->Shutdown();
    EXPECT_FALSE(pAudio->CanPlaySound());
    // Instances outlive the manager's output safely.
    pClick->Play(0);
    pClick->StopImmediately();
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
  XAudioManager::SetOutput(XAudioManager::Output::kDevice);
  XAudioManager::SetLogSink(nullptr);
  fs::remove_all(media);
}

}  // namespace

namespace {

// The mean left and right levels of what the loopback device renders next.
std::pair<float, float> MixedLevels(XAudioOutput& output) {
  std::vector<float> frames(2 * 2048, 0.0f);
  output.GetOutput().Render(frames.data(), 1024);  // past the change
  output.GetOutput().Render(frames.data(), 2048);
  float fLeft = 0.0f, fRight = 0.0f;
  for (size_t u = 0; u < frames.size(); u += 2) {
    fLeft += std::fabs(frames[u]);
    fRight += std::fabs(frames[u + 1]);
  }
  return {fLeft / 2048.0f, fRight / 2048.0f};
}

// Sounds in space are heard from the listener: panned to the side they lie
// on and quieter with distance; moving the listener re-places the live
// voices; a sound never given a position stays in the centre.
TEST(XAudioOutputTest, PositionedSoundsAreHeardFromTheListener) {
  const fs::path media = MakeMedia("xaudio_output_listener");
  auto pOutput = OutputOn(media);
  std::string strError;
  ASSERT_TRUE(pOutput->OpenLoopback("", strError)) << strError;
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

  XAudioEventPtr pRight = pOutput->CreateSound("Zarns/Weapons/Hum");
  ASSERT_NE(pRight, nullptr);
  pRight->SetPosition(600.0f, 0.0f, 0.0f);
  pRight->Play(-1);
  const auto [fLeft, fRightLevel] = MixedLevels(*pOutput);
  EXPECT_GT(fRightLevel, fLeft * 2.0f) << "heard on the right";
  // The listener moves past it: the live voice is heard on the left.
  pOutput->SetListener({1200.0f, 0.0f, 600.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f});
  const auto [fLeftAfter, fRightAfter] = MixedLevels(*pOutput);
  EXPECT_GT(fLeftAfter, fRightAfter * 2.0f) << "heard on the left";
  pRight->Stop(IXSoundInstance::kStopImmediate);
  // Without a position: the centre, wherever the listener is.
  XAudioEventPtr pCentre = pOutput->CreateSound("Zarns/Weapons/Hum");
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
  QebPtr<XListener> pFresh = new XListener;
  XListener& fresh = *pFresh;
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
  // Through its interface: the place held, and the camera's view matrix.
  QebPtr<IXListener> pAsked;
  ASSERT_EQ(pFresh->QueryInterface(IID_IXListener, pAsked.GetVoidAddressOf()), S_OK);
  XVector3f at;
  EXPECT_EQ(pAsked->GetPosition(at), S_OK);
  EXPECT_EQ(at.x, 10.0f);
  EXPECT_EQ(&pAsked->GetViewMatrix(), &fresh.GetCamera()->GetViewMatrix());

  QebPtr<XAudioManager> pManager = new XAudioManager;
  EXPECT_EQ(pManager->GetListener(), nullptr);
  ASSERT_EQ(pManager->Initialise(), 0);
  ASSERT_NE(pManager->GetListener(), nullptr);
  XAudioManager::SetOutput(XAudioManager::Output::kNone);
  ASSERT_EQ(pManager->InitialiseSystem(), 0);
  pManager->GetListener()->SetPosition({300.0f, -20.0f, 600.0f});
  pManager->GetListener()->SetOrientation({0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f});
  EXPECT_EQ(pManager->GetOutput()->GetListenerPosition().x, 0.0f) << "not before the update";
  ASSERT_EQ(pManager->Update(1.0f), 0);
  EXPECT_EQ(pManager->GetOutput()->GetListenerPosition().x, 300.0f);
  EXPECT_GT(pManager->GetOutput()->Place({900.0f, -20.0f, 0.0f}).fPan, 0.5f);
  // A zero forward is reported and the update goes on.
  {
    QebAssertCapture capture;
    pManager->GetListener()->SetOrientation({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    EXPECT_EQ(pManager->Update(2.0f), 0);
    EXPECT_TRUE(capture.HasExpression("x * x + y * y + z * z != 0.0f"));
    EXPECT_EQ(pManager->GetUpdateCount(), 2u);
  }
  pManager->Shutdown();
  XAudioManager::SetOutput(XAudioManager::Output::kDevice);
}

}  // namespace
