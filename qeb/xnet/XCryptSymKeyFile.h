// A stream that enciphers what it writes and deciphers what it reads with
// an AES-256 key in counter mode, over a stream opened through the default
// storage.
//
// Each Read or Write of n bytes runs its own keystream from the counter
// block for n (at keystream position n mod 16), wherever the stream stands:
// an enciphered data file is the encryption of its whole content with one
// Write, and is read back with one Read of the file's size. Reading in
// pieces gives other bytes.
//
// Constructed in place by its users (a local or a member); one user at a time.
#pragma once

#include <cstdint>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"

class IXCryptSymKey;

class XCryptSymKeyFile : public QebObject<IXStream, QEB::OnStack> {
 public:
  XCryptSymKeyFile() = default;
  ~XCryptSymKeyFile() override;

  QEB_BEGIN_INTERFACE_MAP(XCryptSymKeyFile)
  QEB_INTERFACE_ENTRY(IID_IXStream, IXStream)
  QEB_INTERFACE_ENTRY(IID_IXSequentialStream, IXStream)
  QEB_END_INTERFACE_MAP()

  // Opens the name through the default storage with the flags unchanged; a
  // negative result from the storage comes back at once (the stream stays
  // closed, the previous key stays). Then a new key of the 32 bytes at pKey.
  HRESULT Open(const char* pszName, uint32_t uFlags, const uint8_t* pKey);
  // 0, or E_FAIL when no stream is open.
  HRESULT Close();
  bool IsOpen() const { return m_Inner.Get() != nullptr; }

  // The inner read's result; all uSize bytes go through the keystream that
  // starts at uSize. Bytes past the count read come back as zero. E_FAIL
  // when closed, E_OUTOFMEMORY (nothing read) when no buffer can be had.
  HRESULT Read(void* pBuffer, uint32_t uSize, uint32_t* puRead) override;
  // Enciphers with the keystream that starts at uSize, then one inner write.
  HRESULT Write(const void* pData, uint32_t uSize, uint32_t* puWritten) override;
  HRESULT Seek(int32_t iOffset, uint32_t uOrigin, uint32_t* puPrevious) override;
  HRESULT SetSize(uint32_t uSize) override;
  HRESULT Stat(XStreamStats* pStats) override;
  bool QueryFlag() override { return false; }
  // The inner stream's Flush, or E_NOTIMPL when it has none (or is closed).
  HRESULT Flush();

 private:
  QebPtr<IXStream> m_Inner;
  QebPtr<IXCryptSymKey> m_Key;
};

class IXMemoryMappedStream;

// The largest enciphered data file read whole into memory.
inline constexpr uint32_t kQebCryptFileMaxBytes = 256u << 20;

// Reads an enciphered data file whole (one Read of the size Stat gives) into
// a new memory stream at position 0 (*ppOut, one reference for the caller).
// The storage's code when the file cannot be opened; E_FAIL when its size
// cannot be had or passes the cap; the read's code when it fails.
HRESULT QebReadCryptFile(const char* pszName, const uint8_t* pKey, IXMemoryMappedStream** ppOut);
