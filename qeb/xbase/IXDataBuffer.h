// IXDataBuffer: a byte buffer between a producer and a consumer (network
// connections, the telnet console, audio streaming).
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

inline constexpr GUID IID_IXDataBuffer = {0xBED72227, 0x1ED4, 0x44B8, {0x81, 0x86, 0xB5, 0x50, 0x99, 0xB9, 0x04, 0xCB}};

class IXDataBuffer : public IXTypedObject {
 public:
  // Gives the buffer room for uSize bytes (*puPrevious: the room it had) and
  // empties it. S_OK.
  virtual HRESULT SetCapacity(uint32_t uSize, uint32_t* puPrevious) = 0;
  // Stores as many bytes as fit (*puWritten: how many). S_OK when all fit,
  // else E_OUTOFMEMORY.
  virtual HRESULT Write(const void* pData, uint32_t uSize, uint32_t* puWritten) = 0;
  // The stored bytes as one or two regions, oldest first; nothing moves.
  virtual HRESULT GetReadRegions(const void** ppFirst, uint32_t* puFirstLength, const void** ppSecond,
                                 uint32_t* puSecondLength) = 0;
  // Drops up to uSize of the oldest bytes (*puConsumed: how many). S_FALSE
  // when fewer than uSize were stored.
  virtual HRESULT Consume(uint32_t uSize, uint32_t* puConsumed) = 0;
  // Copies up to uSize of the oldest bytes (*puRead: how many) and drops
  // them when bConsume is set. S_FALSE when fewer than uSize were stored.
  virtual HRESULT Read(void* pDestination, uint32_t uSize, uint32_t* puRead, bool bConsume) = 0;
  // N, the allocation size (one byte more than the buffer can hold).
  virtual uint32_t GetBufferSize() = 0;
  virtual uint32_t GetUsedSize() = 0;
  // N - used - 1.
  virtual uint32_t GetFreeSize() = 0;
};
