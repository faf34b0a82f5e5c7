// Helpers of the baked-world tests: little-endian byte building, memory
// streams over bytes, and pictures of the whole baked area.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/worldsystem/WS_BakedLayer.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_BakingStates.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/stream/XMemoryStream.h"

namespace bakedtest {

constexpr uint32_t kWidth = 8192;
constexpr uint32_t kHeight = 4096;

inline void PutU32(std::vector<uint8_t>& bytes, uint32_t uValue) {
  for (uint32_t i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(uValue >> (8 * i)));
}

inline uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t uAt) {
  return static_cast<uint32_t>(bytes[uAt]) | (static_cast<uint32_t>(bytes[uAt + 1]) << 8) |
         (static_cast<uint32_t>(bytes[uAt + 2]) << 16) | (static_cast<uint32_t>(bytes[uAt + 3]) << 24);
}

// A stream (one reference, released by the holder) over a copy of the bytes.
struct Stream {
  IXMemoryMappedStream* p;
  explicit Stream(const std::vector<uint8_t>& bytes)
      : p(QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()))) {}
  Stream() : p(QebCreateMemoryStream(false)) {}
  ~Stream() { p->Release(); }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  std::vector<uint8_t> Bytes() const {
    XStreamBuffer buffer;
    p->GetBuffer(&buffer);
    XStreamStats stats;
    p->Stat(&stats);
    return std::vector<uint8_t>(buffer.pData, buffer.pData + stats.uSize);
  }
};

// A transparent picture of the whole baked area, RGBA, bottom row first.
struct Picture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight * 4, 0);
  // Paints world rectangle [x0, x1) x [y0, y1).
  void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t uAlpha) {
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) {
        uint8_t* p = &pixels[(static_cast<size_t>(y + 2048) * kWidth + static_cast<size_t>(x + 4096)) * 4];
        p[0] = 200;
        p[1] = 100;
        p[2] = 50;
        p[3] = uAlpha;
      }
  }
};

// The world system as a loaded baked world leaves it for the queries of its
// land state: set up as the program's (with its baker) unless it is, and a
// middle layer over the whole area. Answers the land-state grid to fill, or
// null when it cannot be set up; *pbSetUp tells whether this call set the
// system up (its owner destroys it then).
inline WS_BakingStates* PrepareBakedGrid(bool* pbSetUp) {
  WS_System* pWorld = WS_System::GetInstance();
  if (pbSetUp != nullptr) *pbSetUp = false;
  if (pWorld->GetBaker() == nullptr) {
    if (!pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false)) return nullptr;
    if (pbSetUp != nullptr) *pbSetUp = true;
  }
  WS_Baker* pBaker = pWorld->GetBaker();
  WS_BakedLayer* pMid = pBaker != nullptr ? pBaker->GetBakedLayer(WS_BakedLayer::WS_BAKEDLAYER_MID) : nullptr;
  if (pMid == nullptr || !pMid->GetGrid().Initialise(WS_BakingStates::kWidth, WS_BakingStates::kHeight)) return nullptr;
  return &pBaker->GetStates();
}

}  // namespace bakedtest
