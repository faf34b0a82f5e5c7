// Builds zip archives byte by byte for the zip tests, benchmarks and
// end-to-end tests, including the damaged and unusual forms a reader must
// refuse or survive: local extra fields, foreign methods, encryption flags,
// 64-bit size markers, long names and comments.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ziptest {

// Raw deflate (no zlib header), as zip entries hold it.
inline std::string Deflate(const std::string& strData, int iLevel = Z_DEFAULT_COMPRESSION) {
  z_stream s{};
  if (deflateInit2(&s, iLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string strOut(deflateBound(&s, static_cast<uLong>(strData.size())), '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(strData.data()));
  s.avail_in = static_cast<uInt>(strData.size());
  s.next_out = reinterpret_cast<Bytef*>(strOut.data());
  s.avail_out = static_cast<uInt>(strOut.size());
  deflate(&s, Z_FINISH);
  strOut.resize(s.total_out);
  deflateEnd(&s);
  return strOut;
}

// Bytes that do not compress (a fixed pseudo-random sequence).
inline std::string NoiseBytes(size_t uCount, uint32_t uSeed = 12345) {
  std::string s(uCount, '\0');
  for (char& c : s) {
    uSeed = uSeed * 1664525u + 1013904223u;
    c = static_cast<char>(uSeed >> 24);
  }
  return s;
}

// Text that compresses well.
inline std::string TextBytes(size_t uCount) {
  static const char kWords[] = "the zarn on the landscape fires a banana bomb at the sheep ";
  std::string s;
  s.reserve(uCount);
  for (size_t i = 0; s.size() < uCount; ++i) s += kWords[i % (sizeof(kWords) - 1)];
  s.resize(uCount);
  return s;
}

struct ZipEntrySpec {
  std::string strName;
  std::string strData;
  uint16_t uMethod = 8;  // 0 stored, 8 deflated; other methods are written stored
  uint16_t uFlags = 0;
  std::string strLocalExtra;
  std::string strCentralExtra;
  // When set, written in place of the real sizes or offset (e.g. 0xFFFFFFFF).
  bool bOverrideSizes = false;
  uint32_t uCompressedSize = 0;
  uint32_t uUncompressedSize = 0;
  // When set, replaces the compressed bytes (e.g. a damaged deflate stream).
  bool bOverrideBytes = false;
  std::string strBytes;
};

class ZipBuilder {
 public:
  ZipBuilder& Add(const std::string& strName, const std::string& strData, uint16_t uMethod = 8) {
    ZipEntrySpec e;
    e.strName = strName;
    e.strData = strData;
    e.uMethod = uMethod;
    m_Entries.push_back(e);
    return *this;
  }
  ZipBuilder& Add(const ZipEntrySpec& e) {
    m_Entries.push_back(e);
    return *this;
  }
  ZipBuilder& Comment(const std::string& strComment) {
    m_strComment = strComment;
    return *this;
  }

  // The whole archive. The central directory's place within it is kept
  // for tests that damage it.
  std::string Build() {
    std::string out;
    std::string central;
    for (const ZipEntrySpec& e : m_Entries) {
      const std::string bytes = e.bOverrideBytes ? e.strBytes
                                : e.uMethod == 8 ? Deflate(e.strData)
                                                 : e.strData;
      const uint32_t uCrc = static_cast<uint32_t>(
          crc32(0, reinterpret_cast<const Bytef*>(e.strData.data()), static_cast<uInt>(e.strData.size())));
      const uint32_t uCompressed = e.bOverrideSizes ? e.uCompressedSize : static_cast<uint32_t>(bytes.size());
      const uint32_t uUncompressed =
          e.bOverrideSizes ? e.uUncompressedSize : static_cast<uint32_t>(e.strData.size());
      const uint32_t uOffset = static_cast<uint32_t>(out.size());
      // The fields both headers share, from the flags to the extra length.
      auto SharedFields = [&](std::string& s, const std::string& strExtra) {
        U16(s, e.uFlags);
        U16(s, e.uMethod);
        U32(s, 0);  // time and date
        U32(s, uCrc);
        U32(s, uCompressed);
        U32(s, uUncompressed);
        U16(s, static_cast<uint16_t>(e.strName.size()));
        U16(s, static_cast<uint16_t>(strExtra.size()));
      };
      U32(out, 0x04034b50);
      U16(out, 20);
      SharedFields(out, e.strLocalExtra);
      out += e.strName;
      out += e.strLocalExtra;
      out += bytes;
      U32(central, 0x02014b50);
      U32(central, 20 | (20u << 16));  // versions made by and needed
      SharedFields(central, e.strCentralExtra);
      U32(central, 0);  // comment length and disk
      U32(central, 0);  // internal and external attributes (6 bytes)
      U16(central, 0);
      U32(central, e.bOverrideSizes && e.uCompressedSize == 0xFFFFFFFFu ? 0xFFFFFFFFu : uOffset);
      central += e.strName;
      central += e.strCentralExtra;
    }
    m_uDirectoryOffset = static_cast<uint32_t>(out.size());
    m_uDirectorySize = static_cast<uint32_t>(central.size());
    out += central;
    m_uEndOffset = static_cast<uint32_t>(out.size());
    U32(out, 0x06054b50);
    U16(out, 0);
    U16(out, 0);
    U16(out, static_cast<uint16_t>(m_Entries.size()));
    U16(out, static_cast<uint16_t>(m_Entries.size()));
    U32(out, m_uDirectorySize);
    U32(out, m_uDirectoryOffset);
    U16(out, static_cast<uint16_t>(m_strComment.size()));
    out += m_strComment;
    return out;
  }

  uint32_t DirectoryOffset() const { return m_uDirectoryOffset; }
  uint32_t DirectorySize() const { return m_uDirectorySize; }
  uint32_t EndOffset() const { return m_uEndOffset; }

  static void U16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  }
  static void U32(std::string& s, uint32_t v) {
    U16(s, static_cast<uint16_t>(v & 0xFFFF));
    U16(s, static_cast<uint16_t>(v >> 16));
  }
  // Overwrites little-endian values in built bytes.
  static void Put16(std::string& s, size_t uAt, uint16_t v) {
    s[uAt] = static_cast<char>(v & 0xFF);
    s[uAt + 1] = static_cast<char>(v >> 8);
  }
  static void Put32(std::string& s, size_t uAt, uint32_t v) {
    Put16(s, uAt, static_cast<uint16_t>(v & 0xFFFF));
    Put16(s, uAt + 2, static_cast<uint16_t>(v >> 16));
  }

 private:
  std::vector<ZipEntrySpec> m_Entries;
  std::string m_strComment;
  uint32_t m_uDirectoryOffset = 0;
  uint32_t m_uDirectorySize = 0;
  uint32_t m_uEndOffset = 0;
};

}  // namespace ziptest
