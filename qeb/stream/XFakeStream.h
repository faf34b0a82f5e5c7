// A stream that accepts writes without storing them and only tracks the
// position and the size, so that a writer can be run once to learn how many
// bytes it would produce.
#pragma once

#include <cstdint>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

inline constexpr GUID CLSID_XFakeStream = {0xC44D5342, 0x79CE, 0x4A2D, {0xB8, 0xD5, 0xFD, 0x37, 0x3F, 0xBA, 0x10, 0xB2}};

class XFakeStream : public QebObject<IXStream, QEB::OnHeap> {
 public:
  static QebClass c_class;
  virtual QebClass* GetClass() { return &c_class; }
  // A new fake stream through its class record (count 0).
  static XFakeStream* Create();

  XFakeStream() = default;

  QEB_BEGIN_INTERFACE_MAP(XFakeStream)
  QEB_INTERFACE_ENTRY(IID_IXStream, IXStream)
  QEB_INTERFACE_ENTRY(IID_IXSequentialStream, IXStream)
  QEB_END_INTERFACE_MAP()

  HRESULT Read(void* pBuffer, uint32_t nByteCount, uint32_t* pnRead) override;
  HRESULT Write(const void* pData, uint32_t nByteCount, uint32_t* pnWritten) override;
  HRESULT Seek(int32_t nOffset, uint32_t uOrigin, uint32_t* pnPrevious) override;
  HRESULT SetSize(uint32_t nSize) override;
  HRESULT Stat(XStreamStats* pStats) override;
  bool QueryFlag() override { return false; }

  uint32_t GetSize() const { return m_nSize; }
  uint32_t GetPosition() const { return m_nPosition; }

 private:
  uint32_t m_nSize = 0;
  uint32_t m_nPosition = 0;
};
