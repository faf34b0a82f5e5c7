// A device's state for the state repair's tests and benchmarks: a capture
// copies it, a restore writes the copy back (unless the device ignores
// restores); either is done at the end of the tick.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/netplay/NetSyncRepair.h"
#include "qeb/qebhelp/QebCrc32.h"

namespace lobby_support {

class ByteSnapshot final : public NetSyncRepair::Snapshot {
 public:
  void Capture() override {
    data = state;
    bBusy = true;  // done at the end of the tick
  }
  bool IsBusy() const override { return bBusy; }
  const uint8_t* GetData() const override { return data.data(); }
  uint32_t GetSize() const override { return static_cast<uint32_t>(data.size()); }
  uint32_t GetDataHash() const override {
    return CrcUpdateUnchecked(0, data.data(), static_cast<uint32_t>(data.size()));
  }
  void Resize(uint32_t uSize) override { data.resize(uSize); }
  void Write(uint32_t uOffset, const uint8_t* p, uint32_t uLength) override {
    std::copy(p, p + uLength, data.begin() + uOffset);
  }
  void Restore() override {
    if (!bIgnoreRestore) state = data;
    ++uRestores;
    bBusy = true;
  }
  void EndOfTick() { bBusy = false; }

  std::vector<uint8_t> state;
  std::vector<uint8_t> data;
  bool bBusy = false;
  bool bIgnoreRestore = false;
  uint32_t uRestores = 0;
};

}  // namespace lobby_support
