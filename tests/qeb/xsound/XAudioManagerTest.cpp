// The audio manager over our project and output: volumes and categories,
// events and instances, programmer banks, pending releases, music cues,
// groups with their lip-sync data, voice channels and reverbs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebRenderGate.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XCircularBuffer.h"
#include "qeb/xsound/XAudioManager.h"
#include "qeb/xsound/XAudioOutput.h"
#include "qeb/xsound/XListener.h"
#include "qeb/xsound/XMusicInstance.h"
#include "qeb/xsound/XSoundInstance.h"
#include "qeb/xsound/XSoundUnit.h"
#include "tests/qeb/xsound/AudioTestProject.h"
#include "tests/qeb/xsound/RecordedSound.h"
#include "tests/sys/audio/WavBytes.h"

namespace {

namespace fs = std::filesystem;

// A media folder: a looping hum, a 100 ms click, speech variations, a
// programmer bank folder and a music cue, with the project naming them.
struct Media {
  fs::path root;
  explicit Media(const char* pszName) : root(fs::temp_directory_path() / pszName) {
    fs::remove_all(root);
    fs::create_directories(root / "PC");
    audiotest::WriteFile(root / "PC" / "Zarns" / "Weapons" / "Click.wav", audiotest::Wav16(22050, 1, 2205, 3000));
    audiotest::WriteFile(root / "PC" / "Zarns" / "Weapons" / "Hum.loop.wav", audiotest::Wav16(22050, 1, 441, 3000));
    // Variations of 20, 40 and 60 ms.
    uint32_t uFrames = 441;
    for (const char* pszFile : {"Hello0.wav", "Hello1.wav", "Hello2.wav"}) {
      audiotest::WriteFile(root / "PC" / "Speech" / pszFile, audiotest::Wav16(22050, 1, uFrames, 2000));
      uFrames += 441;
    }
    audiotest::WriteFile(root / "PC" / "Bank" / "Greeting.WAV", audiotest::Wav16(22050, 1, 441, 1000));
    audiotest::WriteFile(root / "PC" / "Music" / "Theme.wav", audiotest::Wav16(22050, 1, 441, 1000));
    const std::string strProject = R"({"project": "Zarns", "events": [
        {"path": "Zarns/Weapons/Click"}, {"path": "Zarns/Weapons/Hum", "category": 2},
        {"path": "Zarns/Speech/Hello", "category": 4,
         "variations": ["Speech/Hello0.wav", "Speech/Hello1.wav", "Speech/Hello2.wav"]},
        {"path": "Zarns/Speech/Greeting", "category": 4}],
      "groups": [{"path": "Zarns/Weapons"}, {"path": "Zarns/Speech", "LipSync": true}],
      "music": [{"id": 7, "file": "Music/Theme.wav"}],
      "reverbs": {"Building": "STONEROOM", "Cave": "CAVE"}})";
    audiotest::WriteFile(root / "PC" / "Zarns.fev", std::vector<uint8_t>(strProject.begin(), strProject.end()));
  }
  ~Media() { fs::remove_all(root); }
  std::string MediaPath() const { return (root / "PC").string() + "/"; }
};

// A manager started on the no-sound output with the media's project.
QebPtr<XAudioManager> Started(const Media& media) {
  QebPtr<XAudioManager> pAudio = new XAudioManager;
  pAudio->Initialise();
  XAudioManager::SetOutput(XAudioManager::Output::kNone);
  pAudio->InitialiseSystem();
  XAudioManager::SetOutput(XAudioManager::Output::kDevice);
  pAudio->SetMediaPath(media.MediaPath().c_str());
  EXPECT_EQ(pAudio->LoadProject("Zarns.fev"), S_OK) << pAudio->GetProjectError();
  return pAudio;
}

// The instances from the first live one on.
std::vector<const IXSoundInstance*> LiveInstances() {
  std::vector<const IXSoundInstance*> live;
  for (XSoundInstance* p = XSoundInstance::GetFirst(); p != nullptr; p = p->GetNext()) live.push_back(p);
  return live;
}

// The mean loudness of the next frames the loopback output renders.
float Loudness(XAudioManager& audio, uint32_t uFrames) {
  std::vector<float> frames(size_t{uFrames} * SysAudioOutput::kChannels);
  audio.GetOutput()->GetOutput().Render(frames.data(), uFrames);
  float fSum = 0.0f;
  for (float f : frames) fSum += std::fabs(f);
  return fSum / static_cast<float>(frames.size());
}

// Volumes: before the system only stored; applied to categories 1..9 at
// the system's start and each project load, never to 0; a change of 0.01 or
// less is ignored and not stored; category 10 refused.
TEST(XAudioManagerTest, CategoryVolumesReachTheOutputByTheirRules) {
  Media media("xaudio_manager_volumes");
  QebPtr<XAudioManager> pAudio = new XAudioManager;
  pAudio->Initialise();
  EXPECT_EQ(pAudio->SetCategoryVolume(0, 0.5f), S_OK);
  EXPECT_EQ(pAudio->SetCategoryVolume(3, 0.25f), S_OK);
  EXPECT_EQ(pAudio->SetCategoryVolume(10, 0.5f), E_INVALIDARG);
  EXPECT_EQ(pAudio->GetCategoryVolume(10), 0.0f);
  EXPECT_EQ(pAudio->GetCategoryVolume(3), 0.25f);
  XAudioManager::SetOutput(XAudioManager::Output::kNone);
  ASSERT_EQ(pAudio->InitialiseSystem(), S_OK);
  XAudioManager::SetOutput(XAudioManager::Output::kDevice);
  XAudioOutput* pOutput = pAudio->GetOutput();
  EXPECT_EQ(pOutput->GetCategoryGain(3), 0.25f);
  EXPECT_EQ(pOutput->GetCategoryGain(0), 1.0f) << "the master is never applied";
  // Within 0.01: nothing at all, not even stored.
  EXPECT_EQ(pAudio->SetCategoryVolume(3, 0.255f), S_OK);
  EXPECT_EQ(pAudio->GetCategoryVolume(3), 0.25f);
  EXPECT_EQ(pAudio->SetCategoryVolume(3, 0.75f), S_OK);
  EXPECT_EQ(pAudio->GetCategoryVolume(3), 0.75f);
  EXPECT_EQ(pOutput->GetCategoryGain(3), 0.75f);
  // A project load applies them again.
  pOutput->SetCategoryGain(3, 0.1f);
  pAudio->SetMediaPath(media.MediaPath().c_str());
  EXPECT_EQ(pAudio->LoadProject("Zarns.fev"), S_OK);
  EXPECT_EQ(pOutput->GetCategoryGain(3), 0.75f);
}

// Events: without a system S_OK and the output untouched; an unknown path
// nulls the output and fails, PlaySound of it fails, EventExists is false;
// the project's events exist. An instance stands in for IsPaused/IsPlaying
// of an event that plays nothing.
TEST(XAudioManagerTest, EventsComeFromTheProjectOnly) {
  Media media("xaudio_manager_events");
  QebPtr<XAudioManager> pIdle = new XAudioManager;
  pIdle->Initialise();
  XSoundInstancePtr pKept = soundtest::RecordedSound::Instance("kept");
  IXSoundInstance* pWas = pKept.Get();
  EXPECT_EQ(pIdle->CreateSound("Zarns/Weapons/Click", pKept, nullptr), S_OK);
  EXPECT_EQ(pKept.Get(), pWas) << "no system: the output is left as it was";

  QebPtr<XAudioManager> pAudio = Started(media);
  EXPECT_EQ(pAudio->CreateSound("Zarns/Weapons/Nothing", pKept, nullptr), E_FAIL);
  EXPECT_EQ(pKept, nullptr);
  EXPECT_EQ(pAudio->PlaySound("Zarns/Weapons/Nothing", {}, 1.0f, -1, 0, nullptr, nullptr, nullptr, nullptr), E_FAIL);
  EXPECT_FALSE(pAudio->EventExists("Zarns/Weapons/Nothing"));
  EXPECT_TRUE(pAudio->EventExists("Zarns/Weapons/Click"));
  EXPECT_TRUE(pAudio->IsProjectLoaded("Zarns"));
  EXPECT_FALSE(pAudio->IsProjectLoaded("Zarns.fev"));
  int32_t iLength = 0;
  EXPECT_EQ(pAudio->PlaySound("Zarns/Weapons/Click", {10.0f, 0.0f, 0.0f}, 1.0f, -1, 0, nullptr, nullptr, &iLength,
                              nullptr),
            S_OK);
  EXPECT_EQ(iLength, 100);
  EXPECT_EQ(pAudio->GetPlayingCount(), 1u) << "played to its end";
  pAudio->Update(1.0f);
  EXPECT_EQ(pAudio->GetPlayingCount(), 0u);
  EXPECT_EQ(pAudio->StopSound(nullptr, 0), E_FAIL);
  // A category pause and stop reach the category's instances only.
  XSoundInstancePtr pClick = pAudio->CreateSound("Zarns/Weapons/Click", nullptr);
  XSoundInstancePtr pHum = pAudio->CreateSound("Zarns/Weapons/Hum", nullptr);
  ASSERT_NE(pHum, nullptr);
  pHum->Play(-1);
  pClick->Play(-1);
  EXPECT_EQ(pAudio->StopCategory(2), S_OK);
  EXPECT_FALSE(pHum->IsPlaying());
  EXPECT_TRUE(pClick->IsPlaying());
  EXPECT_EQ(pAudio->StopAllSounds(), S_OK);
  EXPECT_FALSE(pClick->IsPlaying());
  // Pitch in octaves or semitones.
  EXPECT_EQ(pHum->SetPitch(12.0f, true, true), S_OK);
  EXPECT_EQ(pHum->GetPitch(true), 1.0f);
  EXPECT_EQ(pHum->SetPitch(-0.5f, true, false), S_OK);
  EXPECT_EQ(pHum->GetPitch(true), -0.5f);
}

// SilenceEvent silences the first 32 live instances of the event only.
TEST(XAudioManagerTest, SilenceEventSilencesTheFirstThirtyTwoInstances) {
  Media media("xaudio_manager_silence");
  QebPtr<XAudioManager> pAudio = Started(media);
  std::vector<XSoundInstancePtr> hums;
  for (int i = 0; i < 40; ++i) hums.push_back(pAudio->CreateSound("Zarns/Weapons/Hum", nullptr));
  XSoundInstancePtr pClick = pAudio->CreateSound("Zarns/Weapons/Click", nullptr);
  EXPECT_EQ(pAudio->SilenceEvent("Zarns/Weapons/Hum"), S_OK);
  EXPECT_EQ(pAudio->SilenceEvent("Zarns/Weapons/Nothing"), E_FAIL);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(hums[i]->GetVolume(true), i < 32 ? 0.0f : 1.0f) << i;
  EXPECT_EQ(pClick->GetVolume(true), 1.0f);
}

// Programmer banks: loaded twice, two unloads; sound names match in any
// case; a loaded bank without the event's sound fails (after stopping the
// event), one not loaded leaves the event's own sound; the open gives up
// after its limit.
TEST(XAudioManagerTest, ProgrammerBanksStandInForTheEventsSound) {
  Media media("xaudio_manager_banks");
  QebPtr<XAudioManager> pAudio = Started(media);
  EXPECT_EQ(pAudio->LoadProgrammerBank("Bank", "Mine"), S_OK);
  EXPECT_EQ(pAudio->LoadProgrammerBank("Bank", "Mine"), S_OK);
  int32_t iSlot = -5;
  EXPECT_TRUE(pAudio->IsProgrammerBankLoaded("Mine", &iSlot));
  EXPECT_EQ(iSlot, 0);
  XSoundInstancePtr pGreeting = pAudio->CreateSound("Zarns/Speech/Greeting", "Mine");
  ASSERT_NE(pGreeting, nullptr) << "Greeting.WAV is the bank's greeting";
  EXPECT_EQ(pGreeting->GetLengthMs(), 20);
  XSoundInstancePtr pKept = soundtest::RecordedSound::Instance("kept");
  IXSoundInstance* pWas = pKept.Get();
  EXPECT_EQ(pAudio->CreateSound("Zarns/Weapons/Click", pKept, "Mine"), E_FAIL);
  EXPECT_EQ(pKept.Get(), pWas);
  EXPECT_EQ(pAudio->PlaySound("Zarns/Weapons/Click", {}, 1.0f, -1, 0, nullptr, nullptr, nullptr, "Mine"), E_FAIL);
  EXPECT_NE(pAudio->CreateSound("Zarns/Weapons/Click", "NotLoaded"), nullptr);
  EXPECT_EQ(pAudio->UnloadProgrammerBank("Mine"), S_OK);
  EXPECT_TRUE(pAudio->IsProgrammerBankLoaded("Mine"));
  EXPECT_EQ(pAudio->UnloadProgrammerBank("Mine"), S_OK);
  EXPECT_FALSE(pAudio->IsProgrammerBankLoaded("Mine", &iSlot));
  EXPECT_EQ(iSlot, -1);
  EXPECT_EQ(pAudio->UnloadProgrammerBank("Mine"), E_FAIL);
  // A bank whose files do not come (its listing held until the load has
  // given up): E_FAIL after the limit, said once. The shipped 5 s limit is
  // cut to a fifth of a second here.
  static std::vector<std::string> lines;
  static std::atomic<bool> bReleased{false};
  lines.clear();
  bReleased = false;
  XAudioManager::SetLogSink([](const char* pszLine) { lines.push_back(pszLine); });
  XAudioManager::SetBankLister([](const std::string&) {
    while (!bReleased) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::vector<std::string>{};
  });
  XAudioManager::SetBankOpenLimitMs(200);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(pAudio->LoadProgrammerBank("Slow", "Slow"), E_FAIL);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  bReleased = true;
  EXPECT_FALSE(pAudio->IsProgrammerBankLoaded("Slow"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("did not open within 0.2 s; it is not loaded"), std::string::npos) << lines[0];
  XAudioManager::SetBankOpenLimitMs(0);
  XAudioManager::SetBankLister(nullptr);
  XAudioManager::SetLogSink(nullptr);
}

// Pending releases stop at the next update; before Initialise nothing is
// queued.
TEST(XAudioManagerTest, PendingReleasesStopAtTheNextUpdate) {
  using soundtest::RecordedSound;
  QebPtr<XAudioManager> pAudio = new XAudioManager;
  XSoundInstancePtr pEarly = RecordedSound::Instance("early");
  pEarly->Play(-1);
  pAudio->AddPendingRelease(std::move(pEarly));
  EXPECT_EQ(pAudio->GetPendingReleaseCount(), 0u);
  EXPECT_TRUE(RecordedSound::made.empty()) << "dropped at once";
  pAudio->Initialise();
  XSoundInstancePtr pLate = RecordedSound::Instance("late");
  pLate->Play(-1);
  pAudio->AddPendingRelease(std::move(pLate));
  EXPECT_EQ(pAudio->GetPendingReleaseCount(), 1u);
  ASSERT_EQ(RecordedSound::made.size(), 1u);
  EXPECT_TRUE(RecordedSound::made[0]->bPlaying);
  pAudio->Update(0.0f);
  EXPECT_EQ(pAudio->GetPendingReleaseCount(), 0u);
  EXPECT_TRUE(RecordedSound::made.empty());
}

// Music: Stop of an inactive cue answers S_OK; after stopping an active cue
// Play and Stop answer E_FAIL; an unknown cue still hands out an instance.
TEST(XAudioManagerTest, MusicCuesBeginEndAndCannotBeReplayed) {
  Media media("xaudio_manager_music");
  QebPtr<XAudioManager> pAudio = Started(media);
  QebPtr<IXMusicInstance> pCue;
  ASSERT_EQ(pAudio->CreateMusic(7, pCue), S_OK);
  ASSERT_NE(pCue, nullptr);
  EXPECT_FALSE(pCue->IsPlaying());
  EXPECT_EQ(pCue->Stop(-1), S_OK);
  EXPECT_EQ(pCue->Play(-1), S_OK);
  EXPECT_TRUE(pCue->IsPlaying());
  QebPtr<IXMusicInstance> pOther;
  ASSERT_EQ(pAudio->CreateMusic(7, pOther), S_OK);
  EXPECT_EQ(pOther->Play(-1), S_OK);
  EXPECT_EQ(pCue->Stop(-1), S_OK);
  EXPECT_FALSE(pCue->IsPlaying());
  EXPECT_FALSE(pOther->IsPlaying()) << "the reset ends all music";
  EXPECT_EQ(pCue->Play(-1), E_FAIL);
  EXPECT_EQ(pCue->Stop(-1), E_FAIL);
  QebPtr<IXMusicInstance> pUnknown;
  EXPECT_EQ(pAudio->CreateMusic(99, pUnknown), E_FAIL);
  ASSERT_NE(pUnknown, nullptr);
  EXPECT_EQ(pUnknown->Play(-1), E_FAIL);
  QebPtr<XAudioManager> pIdle = new XAudioManager;
  QebPtr<IXMusicInstance> pUntouched;
  EXPECT_EQ(pIdle->CreateMusic(7, pUntouched), S_OK);
  EXPECT_EQ(pUntouched, nullptr);
}

// Groups: the highest free of 32 slots; the 33rd fails; an unknown group 1;
// a loaded one again S_OK; no system E_FAIL. The lip-sync folder is the
// media path's parent.
TEST(XAudioManagerTest, GroupsTakeTheHighestFreeSlot) {
  std::vector<std::string> groups;
  for (int i = 0; i < 33; ++i) groups.push_back("G" + std::to_string(i));
  QebPtr<XAudioManager> pAudio = new XAudioManager;
  pAudio->Initialise();
  EXPECT_EQ(pAudio->LoadGroup("G0", 1), E_FAIL);
  EXPECT_FALSE(pAudio->IsGroupLoaded("G0"));
  ASSERT_TRUE(soundtest::StartWithProject(*pAudio, "xaudio_groups", soundtest::ProjectText(groups)));
  EXPECT_EQ(pAudio->LoadGroup("Unknown", 1), 1);
  for (int i = 0; i < 32; ++i) ASSERT_EQ(pAudio->LoadGroup(groups[i].c_str(), 1), S_OK) << i;
  EXPECT_EQ(pAudio->LoadGroup("G3", 1), S_OK);
  EXPECT_EQ(pAudio->LoadGroup("G32", 1), E_FAIL);
  std::vector<std::string> names;
  EXPECT_EQ(pAudio->GetGroupNames(names), S_OK);
  ASSERT_EQ(names.size(), 32u);
  EXPECT_EQ(names.front(), "G31") << "slot 0 took the last";
  EXPECT_EQ(names.back(), "G0") << "slot 31 took the first";
  EXPECT_EQ(pAudio->UnloadGroup("G5"), S_OK);
  EXPECT_FALSE(pAudio->IsGroupLoaded("G5"));
  EXPECT_EQ(pAudio->GetGroupCount(), 32u) << "paths stay";
  EXPECT_EQ(pAudio->UnloadAllGroups(), S_OK);
  EXPECT_FALSE(pAudio->IsGroupLoaded("G0"));
  struct Row {
    const char* pszMedia;
    const char* pszFolder;
  };
  for (const Row& row : {Row{"data/audio/PC/", "data/audio/"}, Row{"data\\audio\\PC\\", "data\\audio\\"},
                         Row{"data/audio\\PC/", "data/audio\\"}, Row{"PC/", ""}, Row{"", ""}}) {
    pAudio->SetMediaPath(row.pszMedia);
    EXPECT_EQ(pAudio->GetLipSyncFolder(), row.pszFolder) << row.pszMedia;
  }
}

// Lip sync: a marked group reads "<folder><group>.lsd"; a play draws a
// variation of the event and records its id; the group's events are named
// by index.
TEST(XAudioManagerTest, AMarkedGroupsLipSyncIdsFollowThePlayedVariation) {
  Media media("xaudio_manager_lipsync");
  const std::string strLsd = "<name>Zarns/Speech/Hello</name>\n100\n0x65\n102\n;\n";
  audiotest::WriteFile(media.root / "Zarns" / "Speech.lsd", std::vector<uint8_t>(strLsd.begin(), strLsd.end()));
  QebPtr<XAudioManager> pAudio = Started(media);
  // A play asks the audio manager of the program for the id.
  XAudioManager::c_pTheInstance = pAudio.Get();
  ASSERT_EQ(pAudio->LoadGroup("Zarns/Speech", 8), S_OK);
  EXPECT_EQ(pAudio->GetGroupEventCount("Zarns/Speech"), 2u);
  std::string strName;
  EXPECT_EQ(pAudio->GetGroupEventName("Zarns/Speech", 0, strName), S_OK);
  EXPECT_EQ(strName, "Hello");
  EXPECT_EQ(pAudio->GetGroupEventName("Zarns/Speech", 5, strName), E_FAIL);
  EXPECT_EQ(strName, "");
  XSoundInstancePtr pHello = pAudio->CreateSound("Zarns/Speech/Hello", nullptr);
  ASSERT_NE(pHello, nullptr);
  int32_t iId = 0;
  EXPECT_EQ(pHello->GetLipSyncId(iId), E_FAIL) << "-1 until a play";
  std::vector<bool> seen(3, false);
  for (int i = 0; i < 200; ++i) {
    pHello->Play(-1);
    ASSERT_EQ(pHello->GetLipSyncId(iId), S_OK);
    const float fValue = pHello->GetParameter("MultiSelect");
    ASSERT_GE(fValue, 0.0f);
    ASSERT_LT(fValue, 3.0f);
    ASSERT_EQ(iId, 100 + static_cast<int32_t>(fValue));
    seen[static_cast<size_t>(fValue)] = true;
    // The game times its sound entities by the length: the event's own,
    // whichever variation the ear gets.
    ASSERT_EQ(pHello->GetLengthMs(), 20) << "variation " << fValue;
  }
  EXPECT_EQ(seen, std::vector<bool>(3, true));
  // A variation past the ids: reported, -1, E_FAIL; an event in no loaded
  // group: E_FAIL.
  QebAssertCapture capture;
  EXPECT_EQ(pAudio->GetLipSyncId(pHello, 3, iId), E_FAIL);
  EXPECT_EQ(iId, -1);
  EXPECT_TRUE(capture.HasExpression("__n < size()"));
  XSoundInstancePtr pGreeting = pAudio->CreateSound("Zarns/Speech/Greeting", nullptr);
  EXPECT_EQ(pAudio->GetLipSyncId(pGreeting, 0, iId), E_FAIL);
  pAudio->UnloadGroup("Zarns/Speech");
  EXPECT_EQ(pAudio->GetLipSyncId(pHello, 0, iId), E_FAIL);
  XAudioManager::c_pTheInstance = nullptr;
}

// Voice: 100 bytes queued against 4096 asked give those bytes and 3996
// zeros; the ring holds 65536 bytes; a ninth channel is refused; masks and
// flags; StopVoice of an unknown id does nothing.
TEST(XAudioManagerTest, VoiceChannelsPlayTheirRingThenSilence) {
  Media media("xaudio_manager_voice");
  QebPtr<XAudioManager> pAudio = Started(media);
  ASSERT_EQ(pAudio->StartVoice(11, 1, 11025), S_OK);
  std::vector<uint8_t> bytes(100);
  for (size_t u = 0; u < bytes.size(); ++u) bytes[u] = static_cast<uint8_t>(u + 1);
  EXPECT_EQ(pAudio->WriteVoiceData(11, bytes.data(), 100), S_OK);
  std::vector<uint8_t> out(4096, 0xEE);
  pAudio->ReadVoiceData(0, out.data(), 4096);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), out.begin()));
  EXPECT_EQ(std::count(out.begin() + 100, out.end(), 0), 3996);
  std::vector<uint8_t> big(70000, 7);
  pAudio->WriteVoiceData(11, big.data(), static_cast<uint32_t>(big.size()));
  EXPECT_EQ(pAudio->GetVoiceChannel(0).m_pBuffer->GetUsedSize(), 65536u);
  EXPECT_EQ(pAudio->WriteVoiceData(99, bytes.data(), 100), S_OK) << "no channel: nothing";
  // Both ids on one channel: its own bit.
  pAudio->SetVoiceMask(11, 11, true);
  EXPECT_EQ(pAudio->GetVoiceChannel(0).m_uMask, 1u);
  ASSERT_EQ(pAudio->StartVoice(12, 2, 11025), S_OK);
  pAudio->SetVoiceMask(12, 11, true);
  EXPECT_EQ(pAudio->GetVoiceChannel(0).m_uMask, 3u);
  pAudio->SetVoiceFlag(12, true);
  EXPECT_EQ(pAudio->GetVoiceChannel(1).m_uFlags, 3u);
  for (int32_t i = 13; i < 19; ++i) ASSERT_EQ(pAudio->StartVoice(i, 0, 11025), S_OK);
  {
    QebAssertCapture capture;
    EXPECT_EQ(pAudio->StartVoice(19, 0, 11025), E_FAIL);
    EXPECT_TRUE(capture.HasExpression("pVoiceInfo != 0"));
  }
  pAudio->StopVoice(99);
  pAudio->StopVoice(12);
  EXPECT_EQ(pAudio->GetVoiceChannel(1).m_uFlags & 1u, 0u);
  EXPECT_EQ(pAudio->GetVoiceChannel(0).m_uMask, 1u) << "the stopped channel's bit goes";
  EXPECT_EQ(pAudio->StartVoice(20, 0, 11025), S_OK) << "its slot serves again";
}

// Reverbs: the same preset twice the same zone; the lowest free slot; eight
// at most; the ambient reverb by the project's names.
TEST(XAudioManagerTest, ReverbsTakeTheLowestFreeSlotAndTheAmbientOneFollowsItsPreset) {
  Media media("xaudio_manager_reverbs");
  QebPtr<XAudioManager> pIdle = new XAudioManager;
  EXPECT_EQ(pIdle->SetAmbientReverb("Cave"), E_FAIL) << "no system";
  QebPtr<XAudioManager> pAudio = Started(media);
  EXPECT_EQ(pAudio->CreateReverb(""), -1);
  EXPECT_EQ(pAudio->CreateReverb("Building"), 0);
  EXPECT_EQ(pAudio->CreateReverb("Building"), 0);
  EXPECT_EQ(pAudio->GetReverbCount(), 1u);
  EXPECT_EQ(pAudio->CreateReverb("Cave"), 1);
  EXPECT_EQ(pAudio->CreateReverb("Unknown"), 2) << "a zone all the same";
  const float afAt[3] = {1.0f, 2.0f, 3.0f};
  EXPECT_EQ(pAudio->SetReverbAttributes(1, afAt, 0.0f, 500.0f), S_OK);
  EXPECT_EQ(pAudio->SetReverbActive(1, true), S_OK);
  ASSERT_NE(pAudio->GetReverb(1), nullptr);
  EXPECT_EQ(pAudio->GetReverb(1)->m_fMaxDistance, 500.0f);
  EXPECT_TRUE(pAudio->GetReverb(1)->m_bActive);
  // Released out of order: the next takes the lowest free slot, never a
  // live one.
  EXPECT_EQ(pAudio->ReleaseReverb(0), S_OK);
  EXPECT_EQ(pAudio->SetReverbActive(0, true), E_INVALIDARG);
  EXPECT_EQ(pAudio->ReleaseReverb(7), E_INVALIDARG);
  EXPECT_EQ(pAudio->CreateReverb("Hangar"), 0);
  EXPECT_EQ(pAudio->GetReverb(1)->m_Preset, "Cave");
  for (int i = 3; i < 8; ++i) EXPECT_EQ(pAudio->CreateReverb(("R" + std::to_string(i)).c_str()), i);
  EXPECT_EQ(pAudio->CreateReverb("Ninth"), -1);
  EXPECT_EQ(pAudio->SetAmbientReverb("Cave"), S_OK);
  EXPECT_EQ(pAudio->GetAmbientReverb(), "Cave");
  EXPECT_EQ(pAudio->SetAmbientReverb("mountains"), S_OK) << "an EFX preset by its own name";
  EXPECT_EQ(pAudio->SetAmbientReverb("NoSuchPlace"), E_FAIL);
  EXPECT_EQ(pAudio->GetAmbientReverb(), "");
  EXPECT_EQ(pAudio->SetAmbientReverb(""), S_OK);
}

// Loading the project before the system is reported; Shutdown takes the
// system and its project down.
TEST(XAudioManagerTest, TheProjectNeedsTheSystem) {
  Media media("xaudio_manager_system");
  QebPtr<XAudioManager> pAudio = new XAudioManager;
  pAudio->Initialise();
  {
    QebAssertCapture capture;
    EXPECT_EQ(pAudio->LoadProject("Zarns.fev"), E_FAIL);
    EXPECT_TRUE(capture.HasExpression("m_pFMOD != 0"));
  }
  pAudio = Started(media);
  EXPECT_TRUE(pAudio->IsSystemStarted());
  EXPECT_TRUE(pAudio->IsProjectLoaded("Zarns"));
  // A broken project is refused with its file named; the one before stays.
  audiotest::WriteFile(media.root / "PC" / "Broken.fev", std::vector<uint8_t>{'{', '"'});
  EXPECT_EQ(pAudio->LoadProject("Broken.fev"), E_FAIL);
  EXPECT_NE(pAudio->GetProjectError().find("Broken.fev cannot be used: it is not JSON"), std::string::npos)
      << pAudio->GetProjectError();
  EXPECT_TRUE(pAudio->IsProjectLoaded("Zarns"));
  pAudio->Shutdown();
  EXPECT_FALSE(pAudio->IsSystemStarted());
  EXPECT_FALSE(pAudio->IsProjectLoaded("Zarns"));
}

// The classes of the unit are engine objects: the manager is made once by
// its class (a second creation answers it, and after its last release a new
// one is made), and the instances CreateSound hands out are made by their
// class id.
TEST(XSoundInstanceTest, TheManagerAndItsInstancesAreMadeByClassId) {
  QebAudioRegisterClasses();
  QebClassManager::Start();
  Media media("xaudio_manager_classes");
  QebPtr<IXUnknown> pFirst = QebCreateObject(CLSID_XAudioManager);
  ASSERT_NE(pFirst, nullptr);
  QebPtr<IXUnknown> pSecond = QebCreateObject(CLSID_XAudioManager);
  EXPECT_EQ(pFirst.Get(), pSecond.Get());
  EXPECT_EQ(static_cast<IXUnknown*>(QebGetAudioManager()), pFirst.Get());
  IXAudioManager* pAudio = QebGetAudioManager();
  pAudio->Initialise();
  XAudioManager::SetOutput(XAudioManager::Output::kNone);
  ASSERT_EQ(pAudio->InitialiseSystem(), S_OK);
  XAudioManager::SetOutput(XAudioManager::Output::kDevice);
  pAudio->SetMediaPath(media.MediaPath().c_str());
  ASSERT_EQ(pAudio->LoadProject("Zarns.fev"), S_OK);
  const uint32_t uBefore = XSoundInstance::c_class.GetInstanceCount();
  {
    XSoundInstancePtr pClick = pAudio->CreateSound("Zarns/Weapons/Click", nullptr);
    ASSERT_NE(pClick, nullptr);
    EXPECT_EQ(pClick->GetClass(), &XSoundInstance::c_class);
    EXPECT_EQ(XSoundInstance::c_class.GetInstanceCount(), uBefore + 1);
    QebPtr<IXSoundInstance> pAsked;
    EXPECT_EQ(pClick->QueryInterface(IID_IXSoundInstance, pAsked.GetVoidAddressOf()), S_OK);
    EXPECT_EQ(pAsked.Get(), pClick.Get());
    EXPECT_STREQ(pClick->GetEventPath(), "Zarns/Weapons/Click");
    QebPtr<IXMusicInstance> pCue;
    ASSERT_EQ(pAudio->CreateMusic(7, pCue), S_OK);
    EXPECT_EQ(pCue->GetClass(), &XMusicInstance::c_class);
    EXPECT_EQ(pAudio->GetListener()->GetClass(), &XListener::c_class);
  }
  EXPECT_EQ(XSoundInstance::c_class.GetInstanceCount(), uBefore);
  pAudio->Shutdown();
  pFirst = nullptr;
  pSecond = nullptr;
  EXPECT_EQ(Qebmo::GetInstance()->ReleaseObject(CLSID_XAudioManager), S_OK);
  EXPECT_EQ(QebGetAudioManager(), nullptr);
  QebPtr<IXUnknown> pFresh = QebCreateObject(CLSID_XAudioManager);
  ASSERT_NE(pFresh, nullptr);
  EXPECT_EQ(static_cast<IXUnknown*>(QebGetAudioManager()), pFresh.Get());
  pFresh = nullptr;
  EXPECT_EQ(Qebmo::GetInstance()->ReleaseObject(CLSID_XAudioManager), S_OK);
}

// All live instances form one list, first made first, which a going
// instance leaves; the manager's stop, pause and resume of all sounds walk
// it, and a category's stop reaches its own instances on it.
TEST(XSoundInstanceTest, LiveInstancesFormTheManagersList) {
  Media media("xaudio_manager_live");
  QebPtr<XAudioManager> pAudio = Started(media);
  const std::vector<const IXSoundInstance*> before = LiveInstances();
  XSoundInstancePtr pClick = pAudio->CreateSound("Zarns/Weapons/Click", nullptr);
  XSoundInstancePtr pHum = pAudio->CreateSound("Zarns/Weapons/Hum", nullptr);
  XSoundInstancePtr pHello = pAudio->CreateSound("Zarns/Speech/Hello", nullptr);
  std::vector<const IXSoundInstance*> expected = before;
  expected.insert(expected.end(), {pClick.Get(), pHum.Get(), pHello.Get()});
  EXPECT_EQ(LiveInstances(), expected);
  EXPECT_EQ(XSoundInstance::GetLiveCount(), expected.size());
  pHum = nullptr;
  expected.erase(expected.end() - 2);
  EXPECT_EQ(LiveInstances(), expected) << "the middle one leaves, the links close over it";
  pHello = nullptr;
  expected.pop_back();
  EXPECT_EQ(LiveInstances(), expected) << "the last one leaves";
  pHum = pAudio->CreateSound("Zarns/Weapons/Hum", nullptr);
  expected.push_back(pHum.Get());
  EXPECT_EQ(LiveInstances(), expected) << "a new one is last";

  ASSERT_EQ(pClick->Play(-1), S_OK);
  ASSERT_EQ(pHum->Play(-1), S_OK);
  EXPECT_EQ(pAudio->PauseAllSounds(), S_OK);
  EXPECT_TRUE(pClick->IsPaused());
  EXPECT_TRUE(pHum->IsPaused());
  EXPECT_EQ(pAudio->ResumeAllSounds(), S_OK);
  EXPECT_FALSE(pClick->IsPaused());
  EXPECT_FALSE(pHum->IsPaused());
  // A category of 10 or more names none: nothing happens.
  for (uint32_t u : {10u, 99u}) {
    EXPECT_EQ(pAudio->StopCategory(u), S_OK);
    EXPECT_EQ(pAudio->PauseCategory(u), S_OK);
    EXPECT_FALSE(pAudio->IsCategoryPaused(u));
    EXPECT_EQ(pAudio->ResumeCategory(u), S_OK);
  }
  EXPECT_TRUE(pHum->IsPlaying());
  EXPECT_FALSE(pHum->IsPaused());
  EXPECT_EQ(pAudio->StopCategory(2), S_OK);
  EXPECT_FALSE(pHum->IsPlaying()) << "the hum is Music";
  EXPECT_TRUE(pClick->IsPlaying());
  EXPECT_EQ(pAudio->StopAllSounds(), S_OK);
  EXPECT_FALSE(pClick->IsPlaying());
  // A fire-and-forget sound is live while it plays.
  ASSERT_EQ(pAudio->PlaySound("Zarns/Weapons/Click", {}, 1.0f, -1, 0, nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(XSoundInstance::GetLiveCount(), expected.size() + 1);
  EXPECT_STREQ(LiveInstances().back()->GetEventPath(), "Zarns/Weapons/Click");
  pAudio->Update(1.0f);
  EXPECT_EQ(LiveInstances(), expected) << "gone once it has ended";
}

// An instance without an event answers its neutral values.
TEST(XSoundInstanceTest, AnInstanceWithoutAnEventAnswersNeutralValues) {
  QebPtr<XSoundInstance> pEmpty = new XSoundInstance;
  IXSoundInstance& s = *pEmpty;
  struct Case {
    const char* pszCall;
    HRESULT hr;
    HRESULT hrExpected;
  };
  for (const Case& c : {Case{"Play", s.Play(-1), E_FAIL}, Case{"Stop", s.Stop(), E_FAIL},
                        Case{"StopImmediately", s.StopImmediately(), E_FAIL}, Case{"KeyOff", s.KeyOff(), E_FAIL},
                        Case{"Pause", s.Pause(), E_FAIL}, Case{"Resume", s.Resume(), E_FAIL},
                        Case{"SetVolume", s.SetVolume(0.5f, true), E_FAIL},
                        Case{"SetPosition", s.SetPosition({1.0f, 2.0f, 3.0f}), E_FAIL},
                        Case{"SetPitch", s.SetPitch(1.0f, true, false), E_FAIL},
                        Case{"SetParameter", s.SetParameter("MultiSelect", 1.0f), E_FAIL},
                        Case{"SetParameterByIndex", s.SetParameterByIndex(0, 1.0f), E_FAIL},
                        Case{"StopIfPlaying", s.StopIfPlaying(), S_OK}, Case{"Reserved0", s.Reserved0(), E_FAIL},
                        Case{"Reserved1", s.Reserved1(), S_OK}})
    EXPECT_EQ(c.hr, c.hrExpected) << c.pszCall;
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_TRUE(s.IsPaused());
  EXPECT_FALSE(s.IsLooping());
  EXPECT_FALSE(s.Is3D());
  EXPECT_EQ(s.GetVolume(true), 0.0f);
  EXPECT_EQ(s.GetPitch(true), 0.0f);
  EXPECT_EQ(s.GetLengthMs(), 0);
  EXPECT_EQ(s.FindParameter("MultiSelect"), -1);
  EXPECT_EQ(s.GetParameter("MultiSelect"), 0.0f);
  const XVector3f at = s.GetPosition();
  EXPECT_EQ(std::vector<float>({at.x, at.y, at.z}), std::vector<float>(3, 0.0f));
  int32_t iId = 5;
  EXPECT_EQ(s.GetLipSyncId(iId), E_FAIL);
  EXPECT_EQ(iId, -1);
  QebAssertCapture capture;
  EXPECT_EQ(s.SetProgrammerSound(nullptr), E_FAIL);
  EXPECT_TRUE(capture.HasExpression("m_pEvent && \"Event has not been created yet\""));
  EXPECT_TRUE(capture.HasExpression("pSound && \"Must supply sound to play event from in callback\""));
}

// A key-off lets the event fade out as a fade-out stop does: the voice is
// still heard right after it and silent a few updates on, where an
// immediate stop is silent at once.
TEST(XSoundInstanceTest, AKeyOffFadesTheEventOut) {
  Media media("xaudio_manager_keyoff");
  XAudioManager::SetOutput(XAudioManager::Output::kLoopback);
  QebPtr<XAudioManager> pAudio = new XAudioManager;
  pAudio->Initialise();
  ASSERT_EQ(pAudio->InitialiseSystem(), S_OK);
  XAudioManager::SetOutput(XAudioManager::Output::kDevice);
  ASSERT_TRUE(pAudio->CanPlaySound());
  pAudio->SetMediaPath(media.MediaPath().c_str());
  ASSERT_EQ(pAudio->LoadProject("Zarns.fev"), S_OK);
  struct Case {
    const char* pszStop;
    HRESULT (*pfnStop)(IXSoundInstance&);
    bool bHeardRightAfter;
  };
  for (const Case& c : {Case{"KeyOff", [](IXSoundInstance& s) { return s.KeyOff(); }, true},
                        Case{"Stop", [](IXSoundInstance& s) { return s.Stop(); }, true},
                        Case{"StopImmediately", [](IXSoundInstance& s) { return s.StopImmediately(); }, false}}) {
    XSoundInstancePtr pHum = pAudio->CreateSound("Zarns/Weapons/Hum", nullptr);
    ASSERT_NE(pHum, nullptr);
    ASSERT_EQ(pHum->Play(-1), S_OK);
    EXPECT_TRUE(pHum->IsLooping());
    EXPECT_GT(Loudness(*pAudio, 800), 0.01f) << c.pszStop;
    EXPECT_EQ(c.pfnStop(*pHum), S_OK) << c.pszStop;
    EXPECT_FALSE(pHum->IsPlaying()) << c.pszStop;
    EXPECT_EQ(Loudness(*pAudio, 800) > 0.001f, c.bHeardRightAfter) << c.pszStop;
    for (int i = 0; i < 4; ++i) pAudio->Update(static_cast<float>(i) / 60.0f);
    EXPECT_EQ(Loudness(*pAudio, 800), 0.0f) << c.pszStop;
  }
  pAudio->Shutdown();
}

// The update runs inside the engine's use guard: once the engine has closed
// it for its final shutdown the update does nothing more than its pending
// releases, and answers S_OK.
TEST(XAudioManagerTest, UpdateRunsInsideTheUseGuard) {
  Media media("xaudio_manager_guard");
  QebPtr<XAudioManager> pAudio = Started(media);
  ASSERT_EQ(pAudio->Update(1.0f), S_OK);
  EXPECT_EQ(pAudio->GetUpdateCount(), 1u);
  XSoundInstancePtr pPending = soundtest::RecordedSound::Instance("pending");
  pPending->Play(-1);
  pAudio->AddPendingRelease(std::move(pPending));
  pAudio->GetListener()->SetPosition({300.0f, 0.0f, 0.0f});
  QebRenderGate::Close();
  EXPECT_EQ(pAudio->Update(2.0f), S_OK);
  EXPECT_EQ(QebRenderGate::GetRendersInProgress(), 0u) << "left again";
  QebRenderGate::Open();
  EXPECT_EQ(pAudio->GetUpdateCount(), 1u);
  EXPECT_EQ(pAudio->GetLastUpdateTime(), 1.0f);
  EXPECT_EQ(pAudio->GetPendingReleaseCount(), 0u);
  EXPECT_TRUE(soundtest::RecordedSound::made.empty()) << "released all the same";
  EXPECT_EQ(pAudio->GetOutput()->GetListenerPosition().x, 0.0f) << "the listener is not handed on";
  ASSERT_EQ(pAudio->Update(3.0f), S_OK);
  EXPECT_EQ(pAudio->GetUpdateCount(), 2u);
  EXPECT_EQ(pAudio->GetOutput()->GetListenerPosition().x, 300.0f);
}

}  // namespace
