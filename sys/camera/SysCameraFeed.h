// A source of camera frames: a fixed frame size, and the newest frame read
// without waiting, as B, G, R, A bytes (top row first, rows packed).
//
// One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

class SysCameraFeed {
 public:
  virtual ~SysCameraFeed() = default;

  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  // Writes the newest frame that came since the last call into pOut
  // (uBytes of at least width x height x 4): true when one was written,
  // false when none came (pOut is then untouched). Never blocks.
  virtual bool ReadFrame(uint8_t* pOut, size_t uBytes) = 0;
};
