// Field-by-field access to the baked world's little-endian streams: u32
// reads and writes, the position, and the bytes left to read. Every call
// answers false on a short read or write; nothing here allocates.
#pragma once

#include <cstdint>

class IXStream;

namespace WS_BakedStream {

bool ReadU32(IXStream* pStream, uint32_t* puValue);
bool WriteU32(IXStream* pStream, uint32_t uValue);
bool ReadBytes(IXStream* pStream, void* pBuffer, uint32_t uCount);
bool WriteBytes(IXStream* pStream, const void* pData, uint32_t uCount);
bool Tell(IXStream* pStream, uint32_t* puPosition);
bool SeekTo(IXStream* pStream, uint32_t uPosition);
bool SeekToEnd(IXStream* pStream);
// Bytes between the position and the end of the stream (0 when unknown).
uint32_t Remaining(IXStream* pStream);

}  // namespace WS_BakedStream
