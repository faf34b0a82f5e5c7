/*
 * Turns the stream's result codes into plain bool answers, so callers can chain them with &&. The
 * u32 helpers go through the byte helpers, which hold the null-stream and short-transfer checks in
 * one place.
 */
#include "common/worldsystem/WS_BakedStream.h"

#include "qeb/stream/IXStream.h"

namespace WS_BakedStream {

bool ReadBytes(IXStream* pStream, void* pBuffer, uint32_t uCount) {
  if (!pStream) return false;
  if (uCount == 0) return true;
  uint32_t uRead = 0;
  // A call that succeeds but moves fewer bytes than asked counts as a failure, so callers never
  // work on a half-filled buffer.
  return SUCCEEDED(pStream->Read(pBuffer, uCount, &uRead)) && uRead == uCount;
}

bool WriteBytes(IXStream* pStream, const void* pData, uint32_t uCount) {
  if (!pStream) return false;
  if (uCount == 0) return true;
  uint32_t uWritten = 0;
  return SUCCEEDED(pStream->Write(pData, uCount, &uWritten)) && uWritten == uCount;
}

// Joins the bytes by shifting, so the host's byte order does not matter: 2C 01 00 00 gives 300. On
// failure *puValue keeps its old value.
bool ReadU32(IXStream* pStream, uint32_t* puValue) {
  uint8_t a[4] = {};
  if (!ReadBytes(pStream, a, 4)) return false;
  *puValue = static_cast<uint32_t>(a[0]) | (static_cast<uint32_t>(a[1]) << 8) | (static_cast<uint32_t>(a[2]) << 16) |
             (static_cast<uint32_t>(a[3]) << 24);
  return true;
}

bool WriteU32(IXStream* pStream, uint32_t uValue) {
  const uint8_t a[4] = {static_cast<uint8_t>(uValue), static_cast<uint8_t>(uValue >> 8),
                        static_cast<uint8_t>(uValue >> 16), static_cast<uint8_t>(uValue >> 24)};
  return WriteBytes(pStream, a, 4);
}

bool Tell(IXStream* pStream, uint32_t* puPosition) {
  return pStream && SUCCEEDED(pStream->Seek(0, XSTREAM_SEEK_CUR, puPosition));
}

bool SeekTo(IXStream* pStream, uint32_t uPosition) {
  // Stream offsets are signed 32-bit: a position beyond that cannot be a
  // place in a baked world.
  if (!pStream || uPosition > 0x7FFFFFFFu) return false;
  return SUCCEEDED(pStream->Seek(static_cast<int32_t>(uPosition), XSTREAM_SEEK_SET, nullptr));
}

bool SeekToEnd(IXStream* pStream) { return pStream && SUCCEEDED(pStream->Seek(0, XSTREAM_SEEK_END, nullptr)); }

uint32_t Remaining(IXStream* pStream) {
  uint32_t uPosition = 0;
  XStreamStats stats;
  // A position past the end answers 0; the unsigned subtraction would otherwise wrap to a huge
  // count.
  if (!Tell(pStream, &uPosition) || FAILED(pStream->Stat(&stats)) || stats.uSize < uPosition) return 0;
  return stats.uSize - uPosition;
}

}  // namespace WS_BakedStream
