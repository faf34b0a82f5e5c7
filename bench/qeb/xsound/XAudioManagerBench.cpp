// The audio manager's update with 64 live sounds in space, and the loopback
// device rendering a second of 32 voices with a reverb zone against a
// second of silence rendered the same way.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xsound/XAudioManager.h"
#include "qeb/xsound/XAudioOutput.h"
#include "qeb/xsound/XListener.h"
#include "sys/audio/SysAudioOutput.h"

namespace {

namespace fs = std::filesystem;

// A second of a 16-bit mono tone at 22050 Hz as WAV bytes.
std::string ToneWav() {
  const uint32_t uFrames = 22050;
  std::string s = "RIFF";
  // RIFF numbers are little-endian, so the low byte goes first: 22050 (0x5622) is written as 22 56
  // 00 00.
  auto put32 = [&s](uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto put16 = [&s](uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
  };
  // The RIFF size counts what follows this field: 36 bytes of header and 44,100 of samples, 44,136
  // in all.
  put32(36 + uFrames * 2);
  s += "WAVEfmt ";
  put32(16);
  put16(1);
  put16(1);
  put32(22050);
  // Bytes a second: 22,050 frames of one 2-byte sample. It must agree with the rate, channels and
  // sample width around it.
  put32(44100);
  put16(2);
  put16(16);
  s += "data";
  put32(uFrames * 2);
  // The phase moves 0.05 radians a frame, a tone of about 175 Hz. The sample passes through
  // int16_t first, because converting a negative double straight to an unsigned type is undefined.
  for (uint32_t u = 0; u < uFrames; ++u)
    put16(static_cast<uint16_t>(static_cast<int16_t>(8000.0 * std::sin(u * 0.05))));
  return s;
}

struct Media {
  fs::path root = fs::temp_directory_path() / "bench_xsound";
  Media() {
    fs::create_directories(root / "Zarns");
    // The unnamed stream closes at the end of the statement, so the whole file is written before
    // Started loads the project.
    std::ofstream(root / "Zarns" / "Hum.loop.wav", std::ios::binary) << ToneWav();
    std::ofstream(root / "Zarns.fev") << R"({"project": "Zarns", "events": [{"path": "Zarns/Hum"}],
        "reverbs": {"Building": "STONEROOM"}})";
  }
  ~Media() { fs::remove_all(root); }
};

// The output choice is static, so it is set before the system comes up and put back to the device
// afterwards; otherwise it would carry over to the next manager. The media path must be set before
// the project is loaded by its bare name.
QebPtr<XAudioManager> Started(const Media& media, XAudioManager::Output eOutput) {
  QebPtr<XAudioManager> pAudio = new XAudioManager;
  pAudio->Initialise();
  XAudioManager::SetOutput(eOutput);
  pAudio->InitialiseSystem();
  XAudioManager::SetOutput(XAudioManager::Output::kDevice);
  pAudio->SetMediaPath((media.root.string() + "/").c_str());
  pAudio->LoadProject("Zarns.fev");
  return pAudio;
}

void BM_UpdateWith64PositionedInstances(benchmark::State& state) {
  Media media;
  QebPtr<XAudioManager> pAudio = Started(media, XAudioManager::Output::kLoopback);
  std::vector<XSoundInstancePtr> sounds;
  for (int i = 0; i < 64; ++i) {
    sounds.push_back(pAudio->CreateSound("Zarns/Hum", nullptr));
    sounds.back()->SetPosition(XVector3f{static_cast<float>(i * 50), 0.0f, 0.0f});
    sounds.back()->Play(-1);
  }
  float fTime = 0.0f;
  for (auto _ : state) {
    fTime += 1.0f / 60.0f;
    // The listener moves 100 units a second along the row of sounds (x from 0 to 3150) and starts
    // again at 3000, so each update has new distances to work out.
    pAudio->GetListener()->SetPosition({std::fmod(fTime * 100.0f, 3000.0f), 0.0f, 600.0f});
    pAudio->GetListener()->SetOrientation({0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f});
    pAudio->Update(fTime);
  }
  // The instances are let go while the manager is still up; the media folder, declared first, goes
  // last.
  sounds.clear();
  pAudio->Shutdown();
}
BENCHMARK(BM_UpdateWith64PositionedInstances)->Unit(benchmark::kMicrosecond);

// One second of the loopback device: with 32 voices and a reverb zone the
// listener stands in, or with nothing playing.
void RenderASecond(benchmark::State& state, bool bVoices) {
  Media media;
  QebPtr<XAudioManager> pAudio = Started(media, XAudioManager::Output::kLoopback);
  std::vector<XSoundInstancePtr> sounds;
  if (bVoices) {
    for (int i = 0; i < 32; ++i) {
      sounds.push_back(pAudio->CreateSound("Zarns/Hum", nullptr));
      // The voices stand 80 units apart from x = -1280 to 1200, on both sides of the reverb zone's
      // centre.
      sounds.back()->SetPosition(XVector3f{static_cast<float>(i * 80 - 1280), 0.0f, 0.0f});
      sounds.back()->Play(-1);
    }
    const int32_t iZone = pAudio->CreateReverb("Building");
    const float afAt[3] = {0.0f, 0.0f, 0.0f};
    pAudio->SetReverbAttributes(iZone, afAt, 2000.0f, 4000.0f);
    pAudio->SetReverbActive(iZone, true);
  }
  pAudio->Update(0.0f);
  // Render is asked for kRate frames, one second, and the buffer holds kChannels floats for each
  // of them.
  std::vector<float> frames(SysAudioOutput::kRate * SysAudioOutput::kChannels);
  for (auto _ : state) {
    pAudio->GetOutput()->GetOutput().Render(frames.data(), SysAudioOutput::kRate);
    benchmark::DoNotOptimize(frames.data());
  }
  sounds.clear();
  pAudio->Shutdown();
}
void BM_LoopbackSecondOf32VoicesAndAReverbZone(benchmark::State& state) { RenderASecond(state, true); }
void BM_LoopbackSecondOfSilence(benchmark::State& state) { RenderASecond(state, false); }
BENCHMARK(BM_LoopbackSecondOf32VoicesAndAReverbZone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopbackSecondOfSilence)->Unit(benchmark::kMillisecond);

}  // namespace
