// Our sound output: WAV clips converted to the output's format, voices
// rendered through OpenAL Soft's loopback device into memory (gain, place,
// loops, fades, pauses, pitch, streams, reverbs), and the machine without a
// device, where every call works and nothing is heard.
#include "sys/audio/SysAudioOutput.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "tests/sys/audio/WavBytes.h"

namespace {

constexpr float kHalf = 16384.0f / 32768.0f;

SysAudioOutput::ClipPtr ClipOf(uint32_t uRate, uint16_t uChannels, uint32_t uFrames, int16_t iValue = 16384) {
  const std::vector<uint8_t> bytes = audiotest::Wav16(uRate, uChannels, uFrames, iValue);
  std::string strError;
  SysAudioOutput::ClipPtr pClip = SysAudioOutput::LoadWavMemory(bytes.data(), bytes.size(), &strError);
  EXPECT_NE(pClip, nullptr) << strError;
  return pClip;
}

// The clip comes in the output's format: mono at 48 kHz, whatever the
// file's rate and channels, with its length in milliseconds.
TEST(SysAudioOutputTest, ClipsAreConvertedToTheOutputsRateAndChannels) {
  struct Case {
    uint32_t uRate;
    uint16_t uChannels;
    uint32_t uFrames;
    uint32_t uLengthMs;
  };
  for (const Case& c : {Case{48000, 2, 4800, 100}, Case{24000, 1, 2400, 100}, Case{44100, 1, 22050, 500},
                        Case{16000, 2, 16000, 1000}}) {
    SysAudioOutput::ClipPtr pClip = ClipOf(c.uRate, c.uChannels, c.uFrames);
    ASSERT_NE(pClip, nullptr) << c.uRate;
    EXPECT_NEAR(static_cast<double>(pClip->GetLengthMs()), c.uLengthMs, 2.0) << c.uRate;
    // The middle of the sound keeps its level.
    EXPECT_NEAR(pClip->m_Samples[pClip->m_Samples.size() / 2], kHalf, 0.01f) << c.uRate;
  }
}

// Data that is no usable WAV is refused with a reason, never a clip.
TEST(SysAudioOutputTest, BadWavDataIsRefusedWithAReason) {
  const std::vector<uint8_t> good = audiotest::Wav16(22050, 1, 100, 1000);
  std::vector<uint8_t> truncated(good.begin(), good.begin() + 30);
  std::vector<uint8_t> noData = audiotest::Wav16(22050, 1, 0, 0);
  std::vector<uint8_t> zeroRate = good;
  zeroRate[24] = zeroRate[25] = zeroRate[26] = zeroRate[27] = 0;
  std::vector<uint8_t> noChannels = good;
  noChannels[22] = noChannels[23] = 0;
  const std::string strText = "not a sound at all";
  std::vector<uint8_t> text(strText.begin(), strText.end());
  // A data chunk that claims 2 GB in a file of a few bytes: refused before
  // anything is reserved for it.
  std::vector<uint8_t> overclaim = good;
  overclaim[40] = 0x20;
  overclaim[41] = overclaim[42] = 0x00;
  overclaim[43] = 0x80;
  for (const std::vector<uint8_t>* pBytes : {&truncated, &noData, &zeroRate, &noChannels, &text, &overclaim}) {
    std::string strError;
    EXPECT_EQ(SysAudioOutput::LoadWavMemory(pBytes->data(), pBytes->size(), &strError), nullptr);
    EXPECT_FALSE(strError.empty());
  }
  std::string strError;
  EXPECT_EQ(SysAudioOutput::LoadWavMemory(nullptr, 0, &strError), nullptr);
  EXPECT_EQ(SysAudioOutput::LoadWavFile("/nonexistent/folder/sound.wav", &strError), nullptr);
  EXPECT_FALSE(strError.empty());
}

// A sound file is opened through the data door: a FIFO in its place (which
// a plain open would wait on for ever), a folder or a file above the cap is
// refused at once with what it is, and a good file gives the clip its
// bytes give.
TEST(SysAudioOutputTest, ASoundFileThatIsNoRegularFileIsRefusedWithoutWaiting) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("sys_audio_file_" + std::to_string(static_cast<long>(::getpid())));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "Folder.wav");
  ASSERT_EQ(::mkfifo((folder / "Fifo.wav").c_str(), 0600), 0);
  const std::vector<uint8_t> good = audiotest::Wav16(22050, 1, 100, 1000);
  std::ofstream((folder / "Good.wav"), std::ios::binary)
      .write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size()));
  std::ofstream((folder / "Huge.wav"), std::ios::binary).put('R');
  std::filesystem::resize_file(folder / "Huge.wav", 65ull << 20);
  struct Row {
    const char* pszFile;
    const char* pszSays;
  };
  for (const Row& row : {Row{"Fifo.wav", "not a regular file"}, Row{"Folder.wav", "not a regular file"},
                         Row{"Huge.wav", "too large"}, Row{"Missing.wav", "not found"}}) {
    SCOPED_TRACE(row.pszFile);
    std::string strError;
    EXPECT_EQ(SysAudioOutput::LoadWavFile((folder / row.pszFile).string(), &strError), nullptr);
    EXPECT_EQ(strError, row.pszSays);
  }
  std::string strError;
  const SysAudioOutput::ClipPtr pFile = SysAudioOutput::LoadWavFile((folder / "Good.wav").string(), &strError);
  const SysAudioOutput::ClipPtr pMemory = SysAudioOutput::LoadWavMemory(good.data(), good.size(), &strError);
  ASSERT_NE(pFile, nullptr);
  ASSERT_NE(pMemory, nullptr);
  EXPECT_EQ(pFile->m_Samples, pMemory->m_Samples);
  std::filesystem::remove_all(folder);
}

// Renders the loopback device's next frames (stereo).
std::vector<float> Render(SysAudioOutput& output, uint32_t uFrames) {
  std::vector<float> frames(size_t{uFrames} * 2, -9.0f);
  EXPECT_TRUE(output.Render(frames.data(), uFrames));
  return frames;
}

// The mean absolute level of one side (0 left, 1 right).
float Level(const std::vector<float>& frames, int iSide) {
  double fSum = 0.0;
  for (size_t u = static_cast<size_t>(iSide); u < frames.size(); u += 2) fSum += std::fabs(frames[u]);
  return static_cast<float>(fSum / static_cast<double>(frames.size() / 2));
}

bool Silent(const std::vector<float>& frames) {
  for (float f : frames)
    if (f != 0.0f) return false;
  return true;
}

// Gain: where nothing plays the render is exactly silent; a voice from the
// centre is heard alike on both sides, its gain and the master gain scale it.
TEST(SysAudioOutputTest, TheLoopbackRendersVoicesByTheirGain) {
  SysAudioOutput output;
  ASSERT_TRUE(output.OpenLoopback()) << output.GetStatus();
  EXPECT_EQ(output.GetStatus(), "OpenAL Soft, device 'loopback'");
  EXPECT_TRUE(Silent(Render(output, 4800)));
  SysAudioOutput::ClipPtr pClip = ClipOf(48000, 1, 48000);
  const SysAudioOutput::VoiceId uVoice = output.Start(pClip, true, 1.0f);
  ASSERT_NE(uVoice, SysAudioOutput::kNoVoice);
  Render(output, 1024);  // past the start
  const std::vector<float> full = Render(output, 4800);
  ASSERT_GT(Level(full, 0), 0.05f);
  EXPECT_NEAR(Level(full, 0), Level(full, 1), 1.0e-4f);
  output.SetGain(uVoice, 0.5f);
  Render(output, 1024);
  EXPECT_NEAR(Level(Render(output, 4800), 0), Level(full, 0) * 0.5f, Level(full, 0) * 0.02f);
  output.SetGain(uVoice, 1.0f);
  output.SetMasterGain(0.25f);
  Render(output, 1024);
  EXPECT_NEAR(Level(Render(output, 4800), 0), Level(full, 0) * 0.25f, Level(full, 0) * 0.02f);
  output.Stop(uVoice, false);
  EXPECT_FALSE(output.IsVoiceLive(uVoice));
  Render(output, 1024);
  EXPECT_TRUE(Silent(Render(output, 4800)));
}

// A voice in space is heard from the listener: from its side, and at twice
// the reference distance at half the level.
TEST(SysAudioOutputTest, AVoiceInSpaceIsHeardFromItsSideAndQuieterWithDistance) {
  SysAudioOutput output;
  ASSERT_TRUE(output.OpenLoopback());
  const float afAt[3] = {0.0f, 0.0f, 0.0f}, afForward[3] = {0.0f, 0.0f, -1.0f}, afUp[3] = {0.0f, 1.0f, 0.0f};
  output.SetListener(afAt, afForward, afUp);
  SysAudioOutput::ClipPtr pClip = ClipOf(48000, 1, 48000);
  const SysAudioOutput::VoiceId uVoice = output.Start(pClip, true, 1.0f);
  struct Row {
    float x;
    bool bLeftLouder;
  };
  float fNear = 0.0f;
  for (const Row& row : {Row{-SysAudioOutput::kReferenceDistance, true}, Row{SysAudioOutput::kReferenceDistance, false}}) {
    output.SetPosition(uVoice, row.x, 0.0f, 0.0f);
    Render(output, 1024);
    const std::vector<float> frames = Render(output, 4800);
    EXPECT_EQ(Level(frames, 0) > Level(frames, 1), row.bLeftLouder) << row.x;
    fNear = Level(frames, 0) + Level(frames, 1);
  }
  output.SetPosition(uVoice, 2.0f * SysAudioOutput::kReferenceDistance, 0.0f, 0.0f);
  Render(output, 1024);
  const std::vector<float> far = Render(output, 4800);
  EXPECT_NEAR(Level(far, 0) + Level(far, 1), fNear * 0.5f, fNear * 0.03f);
}

// A one-shot ends by itself at its end (sooner at a higher pitch), a loop
// goes on, a paused voice is silent and goes on where it was, and a fading
// stop lasts three updates.
TEST(SysAudioOutputTest, VoicesEndLoopFadePauseAndChangePitch) {
  SysAudioOutput output;
  ASSERT_TRUE(output.OpenLoopback());
  SysAudioOutput::ClipPtr pClip = ClipOf(48000, 1, 4800);
  const SysAudioOutput::VoiceId uOnce = output.Start(pClip, false, 1.0f);
  const SysAudioOutput::VoiceId uFast = output.Start(pClip, false, 1.0f);
  const SysAudioOutput::VoiceId uLoop = output.Start(pClip, true, 1.0f);
  output.SetPitch(uFast, 2.0f);
  Render(output, 3600);
  output.Update();
  EXPECT_TRUE(output.IsVoiceLive(uOnce));
  EXPECT_FALSE(output.IsVoiceLive(uFast));
  Render(output, 2400);
  output.Update();
  EXPECT_FALSE(output.IsVoiceLive(uOnce));
  EXPECT_TRUE(output.IsVoiceLive(uLoop));
  EXPECT_EQ(output.GetLiveVoiceCount(), 1u);
  output.SetPaused(uLoop, true);
  Render(output, 1024);
  EXPECT_TRUE(Silent(Render(output, 4800)));
  EXPECT_TRUE(output.IsVoiceLive(uLoop));
  output.SetPaused(uLoop, false);
  Render(output, 1024);
  EXPECT_GT(Level(Render(output, 4800), 0), 0.05f);
  output.Stop(uLoop, true);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(output.IsVoiceLive(uLoop)) << i;
    output.Update();
  }
  EXPECT_FALSE(output.IsVoiceLive(uLoop));
  EXPECT_EQ(output.Start(nullptr, false, 1.0f), SysAudioOutput::kNoVoice);
}

// A stream plays what its fill function gives, refilled on each update.
TEST(SysAudioOutputTest, AStreamPlaysWhatItIsFed) {
  SysAudioOutput output;
  ASSERT_TRUE(output.OpenLoopback());
  uint32_t uAsked = 0;
  const SysAudioOutput::VoiceId uStream = output.StartStream(11025, [&uAsked](uint8_t* pData, uint32_t uBytes) {
    uAsked += uBytes;
    for (uint32_t u = 0; u + 1 < uBytes; u += 2) {
      pData[u] = 0x00;
      pData[u + 1] = 0x40;  // 16384
    }
  });
  ASSERT_NE(uStream, SysAudioOutput::kNoVoice);
  const uint32_t uFirst = uAsked;
  EXPECT_GT(uFirst, 0u);
  for (int i = 0; i < 8; ++i) {
    Render(output, 800);
    output.Update();
  }
  EXPECT_GT(uAsked, uFirst);
  EXPECT_GT(Level(Render(output, 800), 0), 0.05f);
  EXPECT_EQ(output.StartStream(11025, nullptr), SysAudioOutput::kNoVoice);
}

// Reverbs: presets by name in any case; the ambient reverb leaves a tail
// after a short sound; zones are heard by the listener's distance, eight at
// most.
TEST(SysAudioOutputTest, ReverbsLeaveATailAndZonesFollowTheListener) {
  SysAudioOutput::Reverb cave;
  EXPECT_TRUE(SysAudioOutput::FindReverbPreset("cave", cave));
  EXPECT_TRUE(SysAudioOutput::FindReverbPreset("UNDERWATER", cave));
  EXPECT_FALSE(SysAudioOutput::FindReverbPreset("NoSuchPlace", cave));
  EXPECT_FALSE(SysAudioOutput::FindReverbPreset(nullptr, cave));
  ASSERT_TRUE(SysAudioOutput::FindReverbPreset("CAVE", cave));
  auto tail = [&cave](bool bReverb) {
    SysAudioOutput output;
    EXPECT_TRUE(output.OpenLoopback());
    if (bReverb) output.SetAmbientReverb(&cave);
    output.Start(ClipOf(48000, 1, 2400), false, 1.0f);
    Render(output, 4800);
    return Level(Render(output, 4800), 0);
  };
  EXPECT_EQ(tail(false), 0.0f);
  EXPECT_GT(tail(true), 1.0e-4f);

  SysAudioOutput output;
  ASSERT_TRUE(output.OpenLoopback());
  const float afCentre[3] = {1000.0f, 0.0f, 0.0f};
  const int32_t iZone = output.CreateZone(cave);
  ASSERT_EQ(iZone, 0);
  output.SetZone(iZone, afCentre, 100.0f, 300.0f);
  EXPECT_EQ(output.GetZoneGain(iZone), 0.0f) << "inactive";
  output.SetZoneActive(iZone, true);
  const float afForward[3] = {0.0f, 0.0f, -1.0f}, afUp[3] = {0.0f, 1.0f, 0.0f};
  struct Row {
    float x;
    float fGain;
  };
  for (const Row& row : {Row{1050.0f, 1.0f}, Row{1200.0f, 0.5f}, Row{1400.0f, 0.0f}}) {
    const float afAt[3] = {row.x, 0.0f, 0.0f};
    output.SetListener(afAt, afForward, afUp);
    EXPECT_NEAR(output.GetZoneGain(iZone), row.fGain, 1.0e-5f) << row.x;
  }
  for (int32_t i = 1; i < static_cast<int32_t>(SysAudioOutput::kMaxZones); ++i) EXPECT_EQ(output.CreateZone(cave), i);
  EXPECT_EQ(output.CreateZone(cave), -1);
  output.ReleaseZone(3);
  EXPECT_EQ(output.CreateZone(cave), 3);
  EXPECT_EQ(output.GetZoneGain(-1), 0.0f);
  EXPECT_EQ(output.GetZoneGain(99), 0.0f);
}

// No device: the no-sound output says so, every call works, voices keep
// their states and nothing is rendered.
TEST(SysAudioOutputTest, WithoutADeviceEveryCallWorksSilently) {
  SysAudioOutput none;
  EXPECT_FALSE(none.Open("no such device"));
  EXPECT_FALSE(none.IsOpen());
  EXPECT_EQ(none.GetStatus().rfind("no-sound output (", 0), 0u) << none.GetStatus();
  const SysAudioOutput::VoiceId uVoice = none.Start(ClipOf(48000, 2, 100), false, 1.0f);
  ASSERT_NE(uVoice, SysAudioOutput::kNoVoice);
  EXPECT_TRUE(none.IsVoiceLive(uVoice));
  none.SetPosition(uVoice, 1.0f, 2.0f, 3.0f);
  none.SetPitch(uVoice, 2.0f);
  none.SetPaused(uVoice, true);
  SysAudioOutput::Reverb reverb;
  ASSERT_TRUE(SysAudioOutput::FindReverbPreset("ROOM", reverb));
  none.SetAmbientReverb(&reverb);
  EXPECT_EQ(none.CreateZone(reverb), 0);
  none.Update();
  std::vector<float> frames(64, 1.0f);
  EXPECT_FALSE(none.Render(frames.data(), 32));
  EXPECT_TRUE(Silent(frames));
  none.Stop(uVoice, true);
  EXPECT_FALSE(none.IsVoiceLive(uVoice));
}

}  // namespace
