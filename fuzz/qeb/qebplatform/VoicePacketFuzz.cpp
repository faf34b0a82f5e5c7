// A voice packet from a peer: its kind, sender and data, and the data
// decompressed into the one-second buffer the online part gives it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qeb/qebplatform/QebPlatformOnlineSteamVoice.h"
#include "sys/store/SysStoreVoice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > QebPlatform::OnlineSteamVoice::kPacketSize) return 0;  // the pump reads at most a packet
  uint64_t uSender = 0;
  const uint8_t* pData = nullptr;
  uint32_t uData = 0;
  if (!QebPlatform::OnlineSteamVoice::ParsePacket(data, static_cast<uint32_t>(size), uSender, pData, uData)) return 0;
  if (pData != data + QebPlatform::OnlineSteamVoice::kHeaderSize || uData + 9 != size) std::abort();
  std::vector<uint8_t> out(QebPlatform::OnlineSteamVoice::kDecompressSize);
  uint32_t uWritten = 0;
  const sys::StoreVoiceResult eResult =
      sys::DecompressStoreVoice(pData, uData, out.data(), static_cast<uint32_t>(out.size()), &uWritten, 11025);
  if (eResult == sys::kStoreVoice_OK ? uWritten != 2 * uData : uWritten != 0) std::abort();
  return 0;
}
