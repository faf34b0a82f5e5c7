// Voice data of any length, written into a channel and read by its stream:
// the ring never holds more than its 65536 bytes, a read gives what was
// written in order and then zeros, and an unknown voice id changes nothing.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

#include "fuzz/support/FuzzByteReader.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XCircularBuffer.h"
#include "qeb/xsound/XAudioManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static XAudioManager* s_pAudio = [] {
    auto* p = new XAudioManager;
    p->AddRef();
    p->Initialise();
    XAudioManager::SetOutput(XAudioManager::Output::kNone);
    p->InitialiseSystem();
    return p;
  }();
  fuzzsupport::ByteReader in{data, size};
  if (s_pAudio->StartVoice(5, 0, 11025) != S_OK) std::abort();
  std::deque<uint8_t> model;
  std::vector<uint8_t> out;
  while (in.n > 0) {
    const uint8_t uOp = in.Read<uint8_t>();
    const uint32_t uLength = in.Read<uint16_t>() % 70000u;
    if (uOp % 3 == 0) {
      std::vector<uint8_t> bytes(uLength);
      for (uint8_t& b : bytes) b = in.Read<uint8_t>();
      s_pAudio->WriteVoiceData(5, bytes.data(), uLength);
      s_pAudio->WriteVoiceData(6, bytes.data(), uLength);
      const size_t uTaken = std::min<size_t>(uLength, XAudioManager::kVoiceBufferBytes - model.size());
      model.insert(model.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(uTaken));
    } else {
      out.assign(uLength, 0xEE);
      s_pAudio->ReadVoiceData(0, out.data(), uLength);
      for (uint32_t u = 0; u < uLength; ++u) {
        const uint8_t uWant = model.empty() ? 0 : model.front();
        if (!model.empty()) model.pop_front();
        if (out[u] != uWant) std::abort();
      }
    }
    if (s_pAudio->GetVoiceChannel(0).m_pBuffer->GetUsedSize() != model.size()) std::abort();
  }
  s_pAudio->StopVoice(5);
  return 0;
}
