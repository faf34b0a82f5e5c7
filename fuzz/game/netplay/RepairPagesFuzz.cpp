// The state repair's pages come from other devices: the bytes make a run of
// "SyncTest", "Ballot", "DataSync", "BuffHash", "BuffData" and "BuffStop"
// pages from either device of a two-device session (any sizes, offsets,
// hashes and codes), while both devices run a repair over small states. No
// step may write outside the state, allocate past the size cap or hang.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "game/netplay/NetSyncBlocks.h"
#include "game/netplay/NetSyncRepair.h"
#include "fuzz/game/netplay/TwoDeviceSession.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformDocket.h"

namespace repair_pages_fuzz {

constexpr char kForms[] =
    "data_forms = { SyncTest = { DeviceCode = kClassId_Uint64; StateHash = kClassId_Uint32; Bribe = kClassId_Uint32; }\n"
    "  Ballot = { DeviceCode = kClassId_Uint64; Elect = kClassId_Uint64; Bribe = kClassId_Uint32; }\n"
    "  DataSync = { DeviceCode = kClassId_Uint64; DataSize = kClassId_Uint32; DataHash = kClassId_Uint32; }\n"
    "  BuffHash = { DeviceCode = kClassId_Uint64; Hash = kClassId_Buffer; }\n"
    "  BuffData = { Offs = kClassId_Uint32; Data = kClassId_Buffer; } BuffStop = { } }\n";
constexpr const char* kPageForms[] = {"SyncTest", "Ballot", "DataSync", "BuffHash", "BuffData", "BuffStop"};
// The two players, nobody, and a player of no device.
constexpr uint64_t kCodes[] = {fuzz_support::TwoDeviceSession::kCodes[0], fuzz_support::TwoDeviceSession::kCodes[1], 0, 0x999};

class FuzzSnapshot final : public NetSyncRepair::Snapshot {
 public:
  void Capture() override { data = state; }
  bool IsBusy() const override { return false; }
  const uint8_t* GetData() const override { return data.data(); }
  uint32_t GetSize() const override { return static_cast<uint32_t>(data.size()); }
  uint32_t GetDataHash() const override { return data.empty() ? 0 : data[0]; }
  void Resize(uint32_t uSize) override {
    if (!NetSyncBlocks::IsDataSizeAllowed(uSize)) std::abort();
    data.resize(uSize);
  }
  void Write(uint32_t uOffset, const uint8_t* p, uint32_t uLength) override {
    if (static_cast<uint64_t>(uOffset) + uLength > data.size()) std::abort();
    std::memcpy(data.data() + uOffset, p, uLength);
  }
  void Restore() override { state = data; }
  std::vector<uint8_t> state;
  std::vector<uint8_t> data;
};

int Run(const uint8_t* pData, size_t uSize) {
  fuzz_support::TwoDeviceSession s(kForms, sizeof(kForms) - 1);
  FuzzSnapshot snapshots[2];
  for (uint32_t d = 0; d < 2; ++d) snapshots[d].state.assign(3000 + 100 * d, static_cast<uint8_t>(d));
  std::vector<NetSyncRepair> repairs;
  for (uint32_t d = 0; d < 2; ++d) repairs.emplace_back(snapshots[d], NetSyncRepair::Hooks());
  for (uint32_t d = 0; d < 2; ++d) repairs[d].Start(s.confabs[d], d == 0);
  // Sixteen bytes a page: form and sender, two numbers, a code, a length.
  size_t i = 0;
  for (int iTick = 0; iTick < 200; ++iTick) {
    if (i + 16 <= uSize) {
      const uint8_t* p = pData + i;
      i += 16;
      const uint32_t uDevice = (p[0] >> 4) & 1;
      QebPlatform::Docket page = s.confabs[uDevice].CreateDocket(kPageForms[(p[0] & 0x0F) % 6]);
      uint32_t uA = 0, uB = 0;
      std::memcpy(&uA, p + 1, 4);
      std::memcpy(&uB, p + 5, 4);
      page.SetUint64("DeviceCode", kCodes[p[9] % 4]);
      page.SetUint64("Elect", kCodes[p[10] % 4]);
      page.SetUint32("StateHash", uA);
      page.SetUint32("Bribe", uB);
      page.SetUint32("DataSize", uA);
      page.SetUint32("DataHash", uB);
      page.SetUint32("Offs", uA);
      uint16_t uLength = 0;
      std::memcpy(&uLength, p + 11, 2);
      QebPlatform::DataBuffer bytes;
      bytes.SetCount(std::min<uint32_t>(uLength, 4096));
      page.SetBuffer("Hash", bytes);
      page.SetBuffer("Data", bytes);
      s.confabs[uDevice].Send(page);
    }
    for (NetSyncRepair& repair : repairs) repair.Update();
    if (repairs[0].IsIdle() && repairs[1].IsIdle() && i + 16 > uSize) break;
  }
  return 0;
}

}  // namespace repair_pages_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) { return repair_pages_fuzz::Run(pData, uSize); }
