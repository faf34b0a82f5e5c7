// XCircularBuffer: the engine's byte ring buffer behind IXDataBuffer.
//
// N bytes of storage (8193 at creation) of which one always stays free, so
// the buffer holds at most N - 1 bytes; read = write means empty. Created by
// class id through the root object manager. No lock: one producer and one
// consumer must be serialised by the owner.
#pragma once

#include <cstdint>

#include "qeb/xbase/IXDataBuffer.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

inline constexpr GUID CLSID_XCircularBuffer = {
    0xC9D8C5A1, 0xD0BE, 0x4512, {0xBA, 0x5E, 0xAE, 0x08, 0xDC, 0x57, 0x34, 0x45}};

class XCircularBuffer : public QebObject<IXDataBuffer, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XCircularBuffer)
  QEB_BEGIN_INTERFACE_MAP(XCircularBuffer)
  QEB_INTERFACE_ENTRY(IID_IXDataBuffer, IXDataBuffer)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXDataBuffer)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr uint32_t kInitialSize = 8193;

  XCircularBuffer();
  ~XCircularBuffer() override;

  // A size whose allocation (size + 1) cannot be made is refused with
  // E_OUTOFMEMORY and the buffer stays as it was.
  HRESULT SetCapacity(uint32_t uSize, uint32_t* puPrevious) override;
  HRESULT Write(const void* pData, uint32_t uSize, uint32_t* puWritten) override;
  HRESULT GetReadRegions(const void** ppFirst, uint32_t* puFirstLength, const void** ppSecond,
                         uint32_t* puSecondLength) override;
  HRESULT Consume(uint32_t uSize, uint32_t* puConsumed) override;
  HRESULT Read(void* pDestination, uint32_t uSize, uint32_t* puRead, bool bConsume) override;
  uint32_t GetBufferSize() override { return m_uAllocSize; }
  uint32_t GetUsedSize() override;
  uint32_t GetFreeSize() override { return m_uAllocSize - GetUsedSize() - 1; }

 private:
  uint8_t* m_pStorage;
  uint32_t m_uAllocSize;
  uint8_t* m_pRead;
  uint8_t* m_pWrite;
};
