// An object input stream over bytes in memory, laid out as the binary object
// stream holds them: values little-endian at their natural widths, strings
// as a 32-bit length and the bytes, counts in 7-bit groups, tags compared
// byte for byte. Object references read as null after their 4-byte index.
// Every read is checked against the bytes that remain. For fuzz targets and
// benchmarks, which have no GoogleTest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/XString.h"

class MemoryObjectIn final : public IXObjectInputStream {
 public:
  MemoryObjectIn(const uint8_t* p, size_t n, uint8_t uVersion = 0) : m_p(p), m_n(n), m_uVersion(uVersion) {}
  // Reads again from the first byte.
  void Rewind() { m_uPos = 0; }
  HRESULT QueryInterface(const GUID&, void** pp) override {
    if (pp) *pp = nullptr;
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  HRESULT BeginElement(const char*, uint32_t) override { return S_OK; }
  HRESULT EndElement(const char*) override { return S_OK; }
  HRESULT ReadObject(IXSerializable** pp, const char*, uint32_t) override {
    *pp = nullptr;
    return Get(nullptr, 4);
  }
  HRESULT ReadObjectReference(IXUnknown** pp, const char*) override {
    *pp = nullptr;
    return Get(nullptr, 4);
  }
  HRESULT ReadUint8(uint8_t* p, const char*) override { return Get(p, 1); }
  HRESULT ReadStrings(XString* p, uint32_t n, const char*) override {
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t uLen = 0;
      if (FAILED(Get(&uLen, 4)) || uLen > m_n - m_uPos) return E_FAIL;
      if (p) p[i] = XString(reinterpret_cast<const char*>(m_p + m_uPos), uLen);
      m_uPos += uLen;
    }
    return S_OK;
  }
  HRESULT ReadFloat64s(double* p, uint32_t n, const char*) override { return GetN(p, n); }
  HRESULT ReadFloat32s(float* p, uint32_t n, const char*) override { return GetN(p, n); }
  HRESULT ReadUint64s(uint64_t* p, uint32_t n, const char*) override { return GetN(p, n); }
  HRESULT ReadInt64s(int64_t* p, uint32_t n, const char*) override { return GetN(p, n); }
  HRESULT ReadUint32s(uint32_t* p, uint32_t n, const char*) override { return GetN(p, n); }
  HRESULT ReadInt32s(int32_t* p, uint32_t n, const char*) override { return GetN(p, n); }
  HRESULT ReadUint16s(uint16_t* p, uint32_t n, const char*) override { return GetN(p, n); }
  HRESULT ReadInt16s(int16_t* p, uint32_t n, const char*) override { return GetN(p, n); }
  HRESULT ReadUint8s(uint8_t* p, uint32_t n, const char*) override { return GetN(p, n); }
  HRESULT ReadInt8s(int8_t* p, uint32_t n, const char*) override { return GetN(p, n); }
  HRESULT ReadBools(uint8_t* p, uint32_t n, const char*) override { return GetN(p, n); }
  HRESULT ReadBytes(void* p, uint32_t n, const char*) override { return Get(p, n); }
  HRESULT ReadTag(const void* pExpected, uint32_t n, const char*) override {
    if (n > m_n - m_uPos) return E_FAIL;
    const bool bSame = std::memcmp(pExpected, m_p + m_uPos, n) == 0;
    m_uPos += n;
    return bSame ? S_OK : E_FAIL;
  }
  HRESULT ReadCount(uint32_t* p, const char*) override {
    uint32_t v = 0;
    for (uint32_t uShift = 0; uShift < 35; uShift += 7) {
      uint8_t b = 0;
      if (FAILED(Get(&b, 1))) return E_FAIL;
      v |= static_cast<uint32_t>(b & 0x7F) << uShift;
      if ((b & 0x80) == 0) {
        *p = v;
        return S_OK;
      }
    }
    return E_FAIL;
  }
  bool IsTextStream() override { return false; }
  uint8_t GetClassVersion(QebClass*) override { return m_uVersion; }

 private:
  HRESULT Get(void* p, size_t n) {
    if (n > m_n - m_uPos) return E_FAIL;
    if (p) std::memcpy(p, m_p + m_uPos, n);
    m_uPos += n;
    return S_OK;
  }
  template <class T>
  HRESULT GetN(T* p, uint32_t n) {
    if (static_cast<uint64_t>(n) * sizeof(T) > m_n - m_uPos) return E_FAIL;
    return Get(p, static_cast<size_t>(n) * sizeof(T));
  }
  const uint8_t* m_p;
  size_t m_n;
  size_t m_uPos = 0;
  uint8_t m_uVersion;
};
