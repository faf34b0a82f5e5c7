// XPrefixStream: a stream that puts a prefix at the start of every line it
// passes on to the stream it wraps.
//
// The prefix stands once at the start of every line, also when a line
// arrives in several writes; an empty write writes nothing. A write error of
// the wrapped stream is returned at once and the rest is not written.
//
// Log streams are owned by the logging web (their policy does not destroy
// them at a count of 0). No lock: lines written from several threads may
// interleave.
#pragma once

#include <atomic>
#include <cstdint>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XTextStream.h"

// Writes the block line by line to pOut. At the start of a line the prefix
// that makePrefix(&length) returns is written first. Returns the first
// failure of pOut, else S_OK.
template <class MakePrefix>
HRESULT QebWriteLinesPrefixed(IXSequentialStream* pOut, const void* pData, uint32_t uLength,
                              std::atomic<bool>& bAtLineStart, MakePrefix&& makePrefix) {
  const char* p = static_cast<const char*>(pData);
  const char* pEnd = p + uLength;
  while (p < pEnd) {
    const char* pLineEnd = p;
    while (pLineEnd < pEnd && *pLineEnd != '\n') ++pLineEnd;
    const bool bNewLine = pLineEnd < pEnd;
    if (bNewLine) ++pLineEnd;  // the line feed goes with its line
    if (bAtLineStart.exchange(false, std::memory_order_relaxed)) {
      uint32_t uPrefix = 0;
      const char* pszPrefix = makePrefix(&uPrefix);
      if (uPrefix != 0) {
        const HRESULT hr = pOut->Write(pszPrefix, uPrefix, nullptr);
        if (FAILED(hr)) return hr;
      }
    }
    const HRESULT hr = pOut->Write(p, static_cast<uint32_t>(pLineEnd - p), nullptr);
    if (FAILED(hr)) return hr;
    if (bNewLine) bAtLineStart.store(true, std::memory_order_relaxed);
    p = pLineEnd;
  }
  return S_OK;
}

class XPrefixStream : public QebObject<IXSequentialStream, QEB::OnHeapNoDestroy> {
 public:
  // Keeps a reference on the stream; a null stream is reported
  // ("pStream != 0").
  explicit XPrefixStream(IXSequentialStream* pStream);
  ~XPrefixStream() override;

  QEB_BEGIN_INTERFACE_MAP(XPrefixStream)
  QEB_INTERFACE_ENTRY(IID_IXSequentialStream, IXSequentialStream)
  QEB_END_INTERFACE_MAP()

  // Passed on to the wrapped stream.
  HRESULT Read(void* pBuffer, uint32_t uSize, uint32_t* puRead) override;
  // Prefixed as described above; *puWritten receives uSize on success.
  HRESULT Write(const void* pData, uint32_t uSize, uint32_t* puWritten) override;

  void SetPrefix(const XString& strPrefix) { m_strPrefix = strPrefix; }
  const XString& GetPrefix() const { return m_strPrefix; }
  IXSequentialStream* GetWrappedStream() const { return m_pStream; }
  bool IsAtLineStart() const { return m_bAtLineStart.load(std::memory_order_relaxed); }
  // Text formatted through it is prefixed too.
  XTextStream& GetTextStream() { return m_TextStream; }

 private:
  IXSequentialStream* m_pStream;
  XString m_strPrefix;
  std::atomic<bool> m_bAtLineStart{true};
  XTextStream m_TextStream;
};

// A prefix stream used as a log stream.
class XLogStream : public XPrefixStream {
 public:
  using XPrefixStream::XPrefixStream;
};

// The log streams of the engine: the global ones and those of the units.
class XEventLogStream : public XLogStream {
 public:
  using XLogStream::XLogStream;
  XEventLogStream& operator=(const XString& strPrefix) {
    SetPrefix(strPrefix);
    return *this;
  }
};
