// A stream that copies every write to a list of target streams, in list
// order, stopping at the first target that fails. Logging builds one per
// channel. Reads, seeks and sizes are not supported.
#pragma once

#include <cstdint>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

inline constexpr GUID CLSID_XMultiStream = {0x2109D20E, 0x991B, 0x435E, {0x9D, 0xC4, 0x11, 0x5E, 0xAA, 0xCE, 0x52, 0x90}};

class XMultiStream : public QebObject<IXStream, QEB::OnHeap> {
 public:
  static QebClass c_class;
  virtual QebClass* GetClass() { return &c_class; }
  // A new multi-stream through its class record (count 0).
  static XMultiStream* Create();

  XMultiStream() = default;
  ~XMultiStream() override;

  QEB_BEGIN_INTERFACE_MAP(XMultiStream)
  QEB_INTERFACE_ENTRY(IID_IXStream, IXStream)
  QEB_INTERFACE_ENTRY(IID_IXSequentialStream, IXStream)
  QEB_END_INTERFACE_MAP()

  HRESULT Read(void* pBuffer, uint32_t nByteCount, uint32_t* pnRead) override;
  HRESULT Write(const void* pData, uint32_t nByteCount, uint32_t* pnWritten) override;
  HRESULT Seek(int32_t nOffset, uint32_t uOrigin, uint32_t* pnPrevious) override;
  HRESULT SetSize(uint32_t nSize) override;
  HRESULT Stat(XStreamStats* pStats) override;
  bool QueryFlag() override { return false; }

  // Appends a target (duplicates allowed) and takes a reference; E_FAIL for
  // null or for the multi-stream itself.
  HRESULT AddStream(IXStream* pStream);
  // Removes and releases the first occurrence; E_FAIL when absent.
  HRESULT RemoveStream(IXStream* pStream);
  HRESULT RemoveAllStreams();
  uint32_t GetStreamCount() const { return m_nCount; }
  IXStream* GetStream(uint32_t nIndex) const { return nIndex < m_nCount ? m_ppStreams[nIndex] : nullptr; }

 private:
  IXStream** m_ppStreams = nullptr;
  uint32_t m_nCount = 0;
  uint32_t m_nCapacity = 0;
};
