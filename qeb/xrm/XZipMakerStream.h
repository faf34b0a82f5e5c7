// The stream of the open entry of a zip maker: write only. Releasing it
// does not close its entry; once the entry is closed it must not be
// written any more.
#pragma once

#include <cstdint>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

class XZipMaker;

inline constexpr GUID CLSID_XZipMakerStream = {
    0x3A77B85E, 0x178D, 0x4CCD, {0xB9, 0x83, 0x80, 0x3B, 0x20, 0xC6, 0x37, 0xB0}};

class XZipMakerStream : public QebObject<IXStream, QEB::OnHeap> {
 public:
  static QebClass c_class;
  QEB_BEGIN_INTERFACE_MAP(XZipMakerStream)
  QEB_INTERFACE_ENTRY(IID_IXStream, IXStream)
  QEB_INTERFACE_ENTRY(IID_IXSequentialStream, IXStream)
  QEB_END_INTERFACE_MAP()

 public:
  XZipMakerStream() = default;
  // Releases the maker.
  ~XZipMakerStream() override;

  // Holds a reference to the maker; writes go to its archive's open entry.
  void Bind(XZipMaker* pMaker, void* pZip);
  // The entry the stream writes (the maker's serial of it).
  void SetEntry(uint32_t uSerial) { m_uEntry = uSerial; }

  HRESULT Read(void* pBuffer, uint32_t uSize, uint32_t* puRead) override;
  // All bytes or none: a minizip error reports 0 written and E_FAIL.
  HRESULT Write(const void* pData, uint32_t uSize, uint32_t* puWritten) override;
  HRESULT Seek(int32_t, uint32_t, uint32_t*) override { return E_NOTIMPL; }
  HRESULT SetSize(uint32_t) override { return E_NOTIMPL; }
  HRESULT Stat(XStreamStats*) override { return E_NOTIMPL; }
  bool QueryFlag() override { return false; }
  QebClass* GetClass() { return &c_class; }

 private:
  XZipMaker* m_pMaker = nullptr;
  void* m_pZip = nullptr;
  uint32_t m_uEntry = 0;
};
