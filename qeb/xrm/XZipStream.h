// A stream over one entry of a zip archive: stored bytes are passed
// through, deflated ones inflated (raw deflate, 32 KiB window) into the
// caller's buffer. Reading only, forward only: the only seeks that succeed
// are those to the current position.
//
// Every entry stream of an archive reads through the archive's one stream
// and seeks it before each read, so streams of one archive may be read
// alternately from one thread; two threads at once are not supported.
#pragma once

#include <zlib.h>

#include <cstdint>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebObject.h"

class XZipArchive;

class XZipStream : public QebObject<IXStream, QEB::OnHeap> {
 public:
  static constexpr uint32_t kInputBufferSize = 32768;

  QEB_BEGIN_INTERFACE_MAP(XZipStream)
  QEB_INTERFACE_ENTRY(IID_IXStream, IXStream)
  QEB_INTERFACE_ENTRY(IID_IXSequentialStream, IXStream)
  QEB_END_INTERFACE_MAP()

  XZipStream() = default;
  // Ends the inflater and releases the archive and its stream.
  ~XZipStream() override;

  // Binds the stream to an entry whose data (uCompressedSize bytes) starts
  // at uDataOffset of the archive's stream. Stored entries have equal sizes.
  // E_FAIL when the inflater cannot start.
  HRESULT Init(XZipArchive* pParent, uint32_t uDataOffset, uint32_t uCompressedSize,
               uint32_t uUncompressedSize, bool bStored);

  // Delivers up to uSize bytes. After the last byte: 0 bytes and
  // XSTREAM_E_READFAILED. Damaged data (a deflate error, deflate data that
  // ends before the entry's size, a failed read of the archive) answers
  // E_FAIL, then and on every later read.
  HRESULT Read(void* pBuffer, uint32_t uSize, uint32_t* puRead) override;
  // E_NOTIMPL with 0 bytes written.
  HRESULT Write(const void* pData, uint32_t uSize, uint32_t* puWritten) override;
  // Reports the position; origin 0 to the position and origin 1 by 0
  // succeed and change nothing. Other origin-0 seeks and origin-2 seeks
  // answer E_NOTIMPL, anything else XSTREAM_E_BADORIGIN.
  HRESULT Seek(int32_t iOffset, uint32_t uOrigin, uint32_t* puPrevious) override;
  HRESULT SetSize(uint32_t uSize) override;
  // The uncompressed size, no name, kind 2.
  HRESULT Stat(XStreamStats* pStats) override;
  bool QueryFlag() override { return false; }

  uint32_t GetPosition() const { return m_uPosition; }

 private:
  HRESULT ReadStored(void* pBuffer, uint32_t uSize, uint32_t* puRead);
  HRESULT ReadDeflated(void* pBuffer, uint32_t uSize, uint32_t* puRead);
  void EndInflate();

  XZipArchive* m_pArchive = nullptr;
  IXStream* m_pStream = nullptr;
  uint32_t m_uDataOffset = 0;
  uint32_t m_uCompressedSize = 0;
  uint32_t m_uUncompressedSize = 0;
  uint32_t m_uPosition = 0;
  uint32_t m_uConsumed = 0;  // compressed bytes handed to the inflater
  bool m_bStored = false;
  bool m_bInflating = false;
  bool m_bDamaged = false;
  z_stream m_Inflate{};
  uint8_t m_aInput[kInputBufferSize];
};
