// Streams that live wholly in memory: the growable memory stream and the
// static stream over a caller's buffer.
//
// A memory stream owns a heap buffer whose capacity grows in steps of 16384
// bytes (the next multiple of 16384 strictly above the size asked for); the
// heap block beneath it is reserved ahead by half again as it grows. With the
// single-allocation flag the buffer is meant to be allocated once. Bytes
// between the data size and the capacity always read as zero, so a stream
// that grows never exposes uninitialised memory.
//
// XMemoryStream is made on the heap by QebCreateMemoryStream;
// XLocalMemoryStream is the same stream constructed in place (an automatic
// or member object whose memory its owner keeps).
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebObject.h"

template <class Policy>
class XMemoryStreamT : public QebObject<IXMemoryMappedStream, Policy> {
 public:
  static constexpr uint32_t kGrowthStep = 16384;

  explicit XMemoryStreamT(bool bSingleAllocation = false);
  ~XMemoryStreamT() override;

  QEB_BEGIN_INTERFACE_MAP(XMemoryStreamT)
  QEB_INTERFACE_ENTRY(IID_IXMemoryMappedStream, IXMemoryMappedStream)
  QEB_INTERFACE_ENTRY(IID_IXStream, IXMemoryMappedStream)
  QEB_INTERFACE_ENTRY(IID_IXSequentialStream, IXMemoryMappedStream)
  QEB_END_INTERFACE_MAP()

  HRESULT Read(void* pBuffer, uint32_t nByteCount, uint32_t* pnRead) override;
  HRESULT Write(const void* pData, uint32_t nByteCount, uint32_t* pnWritten) override;
  HRESULT Seek(int32_t nOffset, uint32_t uOrigin, uint32_t* pnPrevious) override;
  HRESULT SetSize(uint32_t nSize) override;
  HRESULT Stat(XStreamStats* pStats) override;
  bool QueryFlag() override { return false; }
  HRESULT GetBuffer(XStreamBuffer* pBuffer) override;

  uint32_t GetPosition() const { return m_nPosition; }
  uint32_t GetDataSize() const { return m_nDataSize; }
  uint32_t GetCapacity() const { return m_nCapacity; }
  const uint8_t* GetData() const { return m_pBuffer; }

 private:
  uint8_t* m_pBuffer = nullptr;
  uint32_t m_nCapacity = 0;
  // Bytes of the block m_pBuffer points at (at least m_nCapacity).
  uint32_t m_nReserved = 0;
  uint32_t m_nPosition = 0;
  uint32_t m_nDataSize = 0;
  bool m_bSingleAllocation;
};

using XMemoryStream = XMemoryStreamT<QEB::OnHeap>;
using XLocalMemoryStream = XMemoryStreamT<QEB::OnStack>;

extern template class XMemoryStreamT<QEB::OnHeap>;
extern template class XMemoryStreamT<QEB::OnStack>;

// A new memory stream holding a copy of the n bytes (an empty one for null
// bytes), position 0, with one reference for the caller.
IXMemoryMappedStream* QebCreateMemoryStream(const void* pBytes, uint32_t nCount);
// A new empty memory stream carrying the single-allocation flag.
IXMemoryMappedStream* QebCreateMemoryStream(bool bSingleAllocation);
// A copy of the bytes a memory stream holds (what a writer put in it).
std::vector<uint8_t> QebMemoryStreamBytes(IXMemoryMappedStream* pStream);

// A stream over the caller's buffer of a fixed size: it reads and writes in
// place and never grows. A write that would run past the end writes what
// fits, reports the refused growth and fails. The caller keeps the buffer
// alive while the stream lives.
class XStaticStream : public QebObject<IXMemoryMappedStream, QEB::OnHeap> {
 public:
  XStaticStream(void* pBuffer, uint32_t nSize);
  ~XStaticStream() override = default;

  QEB_BEGIN_INTERFACE_MAP(XStaticStream)
  QEB_INTERFACE_ENTRY(IID_IXMemoryMappedStream, IXMemoryMappedStream)
  QEB_INTERFACE_ENTRY(IID_IXStream, IXMemoryMappedStream)
  QEB_INTERFACE_ENTRY(IID_IXSequentialStream, IXMemoryMappedStream)
  QEB_END_INTERFACE_MAP()

  HRESULT Read(void* pBuffer, uint32_t nByteCount, uint32_t* pnRead) override;
  HRESULT Write(const void* pData, uint32_t nByteCount, uint32_t* pnWritten) override;
  // A positive offset from the end counts back from the end.
  HRESULT Seek(int32_t nOffset, uint32_t uOrigin, uint32_t* pnPrevious) override;
  // Static streams cannot be resized: reported, nothing changes.
  HRESULT SetSize(uint32_t nSize) override;
  HRESULT Stat(XStreamStats* pStats) override;
  bool QueryFlag() override { return false; }
  HRESULT GetBuffer(XStreamBuffer* pBuffer) override;

  uint32_t GetPosition() const { return m_nPosition; }

 private:
  uint8_t* m_pBuffer;
  uint32_t m_nSize;
  uint32_t m_nPosition = 0;
  uint32_t m_nDataSize;
};

// A new static stream over the buffer, with one reference for the caller.
IXMemoryMappedStream* QebCreateStaticStream(void* pBuffer, uint32_t nSize);
