// A stream that reads another stream in aligned blocks (65536 bytes by
// default), so that many small reads cost one inner read per block. The
// inner stream is sought only when it does not already stand at the block
// wanted. Writes go straight to the inner stream (at its own position) and
// drop the buffered block.
//
// Class id: CLSID_XBufferedStream (qeb/xbase/Qebmo.h).
#pragma once

#include <cstdint>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

class XBufferedStream : public QebObject<IXStream, QEB::OnHeap> {
 public:
  static constexpr uint32_t kDefaultBlockSize = 65536;

  static QebClass c_class;
  virtual QebClass* GetClass() { return &c_class; }
  // A new buffered stream through its class record (count 0).
  static XBufferedStream* Create();

  XBufferedStream() = default;
  ~XBufferedStream() override;

  QEB_BEGIN_INTERFACE_MAP(XBufferedStream)
  QEB_INTERFACE_ENTRY(IID_IXStream, IXStream)
  QEB_INTERFACE_ENTRY(IID_IXSequentialStream, IXStream)
  QEB_END_INTERFACE_MAP()

  // Sets the inner stream once (reported as "m_pOutput == 0" otherwise);
  // takes a reference.
  void SetStream(IXStream* pStream);
  IXStream* GetStream() const { return m_pOutput; }
  // Only before the first read ("m_pBuffer == 0"); a power of two.
  void SetBlockSize(uint32_t nBlockSize);
  uint32_t GetBlockSize() const { return m_nBlockSize; }

  HRESULT Read(void* pBuffer, uint32_t nByteCount, uint32_t* pnRead) override;
  HRESULT Write(const void* pData, uint32_t nByteCount, uint32_t* pnWritten) override;
  HRESULT Seek(int32_t nOffset, uint32_t uOrigin, uint32_t* pnPrevious) override;
  HRESULT SetSize(uint32_t nSize) override;
  HRESULT Stat(XStreamStats* pStats) override;
  bool QueryFlag() override { return false; }

 private:
  HRESULT Fill(uint32_t nBlockStart);

  IXStream* m_pOutput = nullptr;
  uint32_t m_nBlockSize = kDefaultBlockSize;
  uint8_t* m_pBuffer = nullptr;
  uint32_t m_nBlockStart = 0;
  uint32_t m_nValid = 0;
  uint32_t m_nPosition = 0;
};
