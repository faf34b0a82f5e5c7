// Our sound output: WAV clips converted to the output's format, the mix of
// voices (volume, pan, loops, fades, pauses), and the device: SDL's dummy
// driver stands for a machine with a sound device, a driver that does not
// exist for one without.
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

// The clip comes in the output's format: stereo at 48 kHz, whatever the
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
    EXPECT_EQ(pClip->m_Samples.size() % 2, 0u);
    // The middle of the sound keeps its level on both sides.
    const size_t uMiddle = pClip->m_Samples.size() / 4 * 2;
    EXPECT_NEAR(pClip->m_Samples[uMiddle], kHalf, 0.01f) << c.uRate;
    EXPECT_NEAR(pClip->m_Samples[uMiddle + 1], kHalf, 0.01f) << c.uRate;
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

// Volume and equal-power pan: centre keeps the level on both sides, a full
// pan puts it all on one side at +3 dB; the master volume scales all.
TEST(SysAudioOutputTest, TheMixAppliesVolumeAndPan) {
  SysAudioOutput::ClipPtr pClip = ClipOf(48000, 2, 480);
  struct Case {
    float fVolume, fPan, fMaster;
    float fLeft, fRight;
  };
  const float fSqrt2 = std::sqrt(2.0f);
  for (const Case& c : {Case{1.0f, 0.0f, 1.0f, kHalf, kHalf}, Case{0.5f, 0.0f, 1.0f, kHalf / 2, kHalf / 2},
                        Case{1.0f, -1.0f, 1.0f, kHalf * fSqrt2, 0.0f}, Case{1.0f, 1.0f, 1.0f, 0.0f, kHalf * fSqrt2},
                        Case{1.0f, 0.0f, 0.25f, kHalf / 4, kHalf / 4},
                        // Out of range and not-a-number values are held.
                        Case{3.0f, 5.0f, 1.0f, 0.0f, kHalf * fSqrt2}, Case{NAN, 0.0f, 1.0f, 0.0f, 0.0f}}) {
    SysAudioOutput output;
    output.SetMasterVolume(c.fMaster);
    ASSERT_NE(output.Start(pClip, false, c.fVolume, c.fPan), SysAudioOutput::kNoVoice);
    std::vector<float> mix(2 * 16, 0.0f);
    output.Mix(mix.data(), 16);
    EXPECT_NEAR(mix[2], c.fLeft, 1e-4f) << c.fVolume << " " << c.fPan;
    EXPECT_NEAR(mix[3], c.fRight, 1e-4f) << c.fVolume << " " << c.fPan;
  }
}

// A one-shot leaves the mix at its end; a loop wraps until stopped; a fade
// ends within 20 ms; a paused voice holds its place and stays live.
TEST(SysAudioOutputTest, VoicesEndLoopFadeAndPause) {
  SysAudioOutput output;
  SysAudioOutput::ClipPtr pClip = ClipOf(48000, 2, 100);
  const SysAudioOutput::VoiceId uOnce = output.Start(pClip, false, 1.0f, 0.0f);
  const SysAudioOutput::VoiceId uLoop = output.Start(pClip, true, 1.0f, 0.0f);
  const SysAudioOutput::VoiceId uPaused = output.Start(pClip, false, 1.0f, 0.0f);
  output.SetPaused(uPaused, true);
  std::vector<float> mix(2 * 250, 0.0f);
  output.Mix(mix.data(), 250);
  EXPECT_FALSE(output.IsVoiceLive(uOnce));
  EXPECT_TRUE(output.IsVoiceLive(uLoop));
  EXPECT_TRUE(output.IsVoiceLive(uPaused));
  // Past the one-shot's end only the loop sounds.
  EXPECT_NEAR(mix[2 * 99], 2 * kHalf, 1e-4f);
  EXPECT_NEAR(mix[2 * 150], kHalf, 1e-4f);
  // The paused voice resumes where it was: it plays all of its 100 frames.
  output.SetPaused(uPaused, false);
  output.Stop(uLoop, true);
  std::vector<float> more(2 * 1200, 0.0f);
  output.Mix(more.data(), 1200);
  EXPECT_FALSE(output.IsVoiceLive(uLoop));
  EXPECT_GT(more[2 * 99], kHalf * 0.9f);  // the paused one, and the fading loop
  EXPECT_EQ(more[2 * 1100], 0.0f);
  EXPECT_EQ(output.GetLiveVoiceCount(), 0u);
  // An immediate stop ends at once; unknown voices are ignored.
  const SysAudioOutput::VoiceId uNow = output.Start(pClip, true, 1.0f, 0.0f);
  output.Stop(uNow, false);
  output.Stop(12345, false);
  EXPECT_FALSE(output.IsVoiceLive(uNow));
  EXPECT_EQ(output.Start(nullptr, false, 1.0f, 0.0f), SysAudioOutput::kNoVoice);
}

TEST(SysAudioOutputTest, AStartBeyondTheVoiceLimitIsRefused) {
  SysAudioOutput output;
  SysAudioOutput::ClipPtr pClip = ClipOf(48000, 1, 10);
  for (uint32_t u = 0; u < SysAudioOutput::kMaxVoices; ++u)
    ASSERT_NE(output.Start(pClip, true, 1.0f, 0.0f), SysAudioOutput::kNoVoice);
  EXPECT_EQ(output.Start(pClip, true, 1.0f, 0.0f), SysAudioOutput::kNoVoice);
}

// SDL's dummy driver is a device that plays nothing: the output opens on it
// and the device takes frames from the mix. A driver that does not exist
// is a machine without sound: Open fails with a reason and the voices work
// all the same.
TEST(SysAudioOutputTest, TheDeviceOpensWhereOneExistsAndTheOutputWorksWithoutOne) {
  {
    SysAudioOutput output;
    ASSERT_TRUE(output.Open("dummy")) << output.GetStatus();
    EXPECT_TRUE(output.IsOpen());
    EXPECT_NE(output.GetStatus().find("driver dummy"), std::string::npos) << output.GetStatus();
    const SysAudioOutput::VoiceId uVoice = output.Start(ClipOf(48000, 2, 48000 * 5), false, 1.0f, 0.0f);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (output.GetMixedFrames() == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(output.GetMixedFrames(), 0u);
    EXPECT_TRUE(output.IsVoiceLive(uVoice));
    output.Close();
    EXPECT_FALSE(output.IsOpen());
  }
  SysAudioOutput none;
  EXPECT_FALSE(none.Open("no-such-driver"));
  EXPECT_FALSE(none.IsOpen());
  EXPECT_NE(none.GetStatus().find("no audio"), std::string::npos) << none.GetStatus();
  const SysAudioOutput::VoiceId uVoice = none.Start(ClipOf(48000, 2, 100), false, 1.0f, 0.0f);
  EXPECT_TRUE(none.IsVoiceLive(uVoice));
  EXPECT_EQ(none.GetMixedFrames(), 0u);
}

}  // namespace
