// Playback of a recorded file: the contents of every file the engine read,
// in open order. Each entry is a little-endian u32 holding the absolute
// offset at which the entry's data ends, followed by the data. Offsets are
// checked against the recording's size: a corrupt entry ends playback
// instead of sending reads outside the recording.
#pragma once

#include <cstdint>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebObject.h"

class XLafStream : public QebObject<IXStream, QEB::OnHeap> {
 public:
  // Takes a reference to the recording's stream.
  explicit XLafStream(IXStream* pInner);
  ~XLafStream() override;

  QEB_BEGIN_INTERFACE_MAP(XLafStream)
  QEB_INTERFACE_ENTRY(IID_IXStream, IXStream)
  QEB_INTERFACE_ENTRY(IID_IXSequentialStream, IXStream)
  QEB_END_INTERFACE_MAP()

  // Moves to the next entry. E_FAIL at the end of the recording or on an
  // entry whose end lies outside it.
  HRESULT NextEntry();

  HRESULT Read(void* pBuffer, uint32_t nByteCount, uint32_t* pnRead) override;
  HRESULT Write(const void* pData, uint32_t nByteCount, uint32_t* pnWritten) override;
  // Moves nothing; asserts that the request names the current place.
  HRESULT Seek(int32_t nOffset, uint32_t uOrigin, uint32_t* pnPrevious) override;
  HRESULT SetSize(uint32_t nSize) override;
  HRESULT Stat(XStreamStats* pStats) override;
  bool QueryFlag() override { return false; }

  uint32_t GetHead() const { return m_nHead; }
  uint32_t GetTail() const { return m_nTail; }
  uint32_t GetCurrent() const { return m_nCurr; }

 private:
  IXStream* m_pInner;
  uint32_t m_nHead = 0;
  uint32_t m_nTail = 0;
  uint32_t m_nCurr = 0;
};
