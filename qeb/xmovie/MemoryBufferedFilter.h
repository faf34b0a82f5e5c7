// Where decoded movie frames meet the thread that uploads them: two frame
// buffers of 32-bit pixels (blue, green, red, unused), rows bottom-up as the
// texture takes them, under one lock (the frame lock).
//
// The decode thread hands each frame to DoRenderSample, which overwrites the
// buffer at the current index; the uploading thread holds the lock from
// LockFrame to UnlockFrame, which moves the index on. Frames delivered
// between two locks overwrite each other: the upload always takes the newest
// complete one.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "qeb/xbase/QebDefs.h"

inline constexpr GUID IID_IMemoryBufferedFilter = {
    0x4F770E1E, 0x2355, 0x464A, {0xA3, 0x32, 0xBE, 0x38, 0xA3, 0x16, 0x0E, 0x26}};
inline constexpr GUID CLSID_MemoryBufferedFilter = {
    0xEDB113F9, 0x8171, 0x49F3, {0x80, 0x04, 0xF9, 0xC8, 0xAD, 0x5A, 0xA0, 0x4F}};

class MemoryBufferedFilter {
 public:
  static constexpr const char* kFilterName = "Memory Buffered Filter";

  // The connection: S_OK for video the decoder can give as 32-bit BGRA,
  // S_FALSE for anything else.
  static HRESULT CheckMediaType(bool bVideo, bool bConvertibleToBgra);
  // E_FAIL for a format without a usable width and height (each 1..8192, at
  // most 64 MiB a frame); otherwise both buffers are made anew at
  // width × height × 4 zero bytes.
  HRESULT SetMediaType(int32_t iWidth, int32_t iHeight);
  // A top-down BGRA frame (uBytes = width × height × 4), stored bottom-up;
  // a buffer smaller than the frame grows to it. Any thread.
  HRESULT DoRenderSample(const uint8_t* pTopDown, uint32_t uBytes, int32_t iWidth, int32_t iHeight);

  // Takes the frame lock and keeps it; clears the new-frame flag. Each
  // non-null out pointer gets the current buffer, the width, the height.
  void LockFrame(uint8_t** ppBuffer, int32_t* piWidth, int32_t* piHeight);
  // Moves the index to the other buffer and leaves the lock.
  void UnlockFrame();
  bool HasNewFrame() const;
  void GetFrameSize(int32_t* piWidth, int32_t* piHeight) const;
  uint32_t GetBufferSize(uint32_t uIndex) const { return m_auSize[uIndex & 1u]; }
  uint32_t GetBufferIndex() const { return m_uIndex; }

 private:
  uint32_t m_uIndex = 0;
  std::vector<uint8_t> m_aBuffer[2];
  uint32_t m_auSize[2] = {0, 0};
  mutable std::recursive_mutex m_FrameLock;  // re-entered by its holder, as a critical section is
  int32_t m_iWidth = 0;
  int32_t m_iHeight = 0;
  uint8_t m_bNewFrame = 0;
};
