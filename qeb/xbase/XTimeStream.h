// XTimeStream: puts the milliseconds since the engine's first timer reading
// at the start of every line it passes on (format "%7d | " unless replaced).
//
// It is a full stream (seek, size and stat are not supported) so that it
// can be the debugger target of the log channels.
#pragma once

#include <atomic>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"

class XTimeStream : public QebObject<IXStream, QEB::OnHeapNoDestroy> {
 public:
  // Keeps a reference on the stream; null is reported ("pStream != 0").
  explicit XTimeStream(IXSequentialStream* pStream);
  ~XTimeStream() override;

  QEB_BEGIN_INTERFACE_MAP(XTimeStream)
  QEB_INTERFACE_ENTRY(IID_IXStream, IXStream)
  QEB_INTERFACE_ENTRY(IID_IXSequentialStream, IXStream)
  QEB_END_INTERFACE_MAP()

  HRESULT Read(void* pBuffer, uint32_t uSize, uint32_t* puRead) override;
  HRESULT Write(const void* pData, uint32_t uSize, uint32_t* puWritten) override;
  HRESULT Seek(int32_t, uint32_t, uint32_t*) override { return E_NOTIMPL; }
  HRESULT SetSize(uint32_t) override { return E_NOTIMPL; }
  HRESULT Stat(XStreamStats*) override { return E_NOTIMPL; }
  bool QueryFlag() override { return false; }

  // A printf format taking one int (the milliseconds).
  void SetTimeFormat(const XString& strFormat) { m_strFormat = strFormat; }
  const XString& GetTimeFormat() const { return m_strFormat; }
  IXSequentialStream* GetWrappedStream() const { return m_pStream; }

 private:
  IXSequentialStream* m_pStream;
  XString m_strFormat;
  std::atomic<bool> m_bAtLineStart{true};
};
