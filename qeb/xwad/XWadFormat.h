// The WAD file's records, shared by the reader and by the writer tool.
//
// All integers are little-endian; offsets are byte offsets from the start
// of the file. A 32-byte header at offset 0 names the first of a chain of
// records: directory records (144 bytes), each followed in the chain by its
// file records (192 bytes). Every record carries the offset of the next one
// counted from its own first byte. Packed files lie wherever their records
// say.
#pragma once

#include <cstdint>
#include <cstring>

namespace XWadFormat {

constexpr uint32_t kHeaderSize = 32;
constexpr uint32_t kDirectoryRecordSize = 144;
constexpr uint32_t kFileRecordSize = 192;
constexpr uint32_t kDirectoryNameSize = 132;
constexpr uint32_t kFileNameSize = 128;
// Where the checksum's samples start, and their spacing.
constexpr uint32_t kDataStart = 64;
constexpr uint32_t kChecksumStep = 1000;

// File record flags.
constexpr uint32_t kFlag_Atlas = 0x1;             // the file is an atlas, registered by its key
constexpr uint32_t kFlag_AlternativeAtlas = 0x2;  // the file is the alternative texture of an atlas

inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline void Put16(uint8_t* p, uint16_t u) {
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
}
inline void Put32(uint8_t* p, uint32_t u) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
// Copies a name field into a buffer of field size + 1, always terminated
// inside it: a field without its own terminator is cut at the field's end.
inline void GetName(const uint8_t* pField, uint32_t uFieldSize, char* pszOut) {
  uint32_t n = 0;
  while (n < uFieldSize && pField[n] != 0) ++n;
  std::memcpy(pszOut, pField, n);
  pszOut[n] = '\0';
}
// Writes a name into its field, terminated inside it (cut when too long).
inline void PutName(uint8_t* pField, uint32_t uFieldSize, const char* pszName) {
  std::memset(pField, 0, uFieldSize);
  const size_t n = std::strlen(pszName);
  std::memcpy(pField, pszName, n < uFieldSize ? n : uFieldSize - 1);
}

struct Header {
  uint32_t dataStart = kDataStart;
  uint32_t directoryOffset = 0;
  uint32_t directoryCount = 0;
  uint32_t tag = 0;
  uint32_t checksum = 0;

  void Read(const uint8_t* p) {
    dataStart = Get32(p + 0);
    directoryOffset = Get32(p + 12);
    directoryCount = Get32(p + 20);
    tag = Get32(p + 24);
    checksum = Get32(p + 28);
  }
  void Write(uint8_t* p) const {
    std::memset(p, 0, kHeaderSize);
    Put32(p + 0, dataStart);
    Put32(p + 12, directoryOffset);
    Put32(p + 20, directoryCount);
    Put32(p + 24, tag);
    Put32(p + 28, checksum);
  }
};

struct DirectoryRecord {
  uint32_t nextRecordOffset = 0;
  char name[kDirectoryNameSize + 1] = {};
  uint32_t fileCount = 0;

  void Read(const uint8_t* p) {
    nextRecordOffset = Get32(p + 0);
    GetName(p + 8, kDirectoryNameSize, name);
    fileCount = Get32(p + 140);
  }
  void Write(uint8_t* p) const {
    std::memset(p, 0, kDirectoryRecordSize);
    Put32(p + 0, nextRecordOffset);
    PutName(p + 8, kDirectoryNameSize, name);
    Put32(p + 140, fileCount);
  }
};

struct FileRecord {
  uint32_t userValue[2] = {0, 0};
  uint32_t nextRecordOffset = 0;
  char name[kFileNameSize + 1] = {};
  uint32_t userWord = 0;
  uint32_t dataOffset = 0;
  uint32_t dataSize = 0;
  uint32_t flags = 0;
  uint32_t atlasKey = 0;
  uint16_t rectX = 0, rectY = 0, rectWidth = 0, rectHeight = 0;
  uint16_t atlasWidth = 0, atlasHeight = 0;
  uint32_t textureFormat = 0;
  uint32_t tag = 0;

  void Read(const uint8_t* p) {
    userValue[0] = Get32(p + 0);
    userValue[1] = Get32(p + 4);
    nextRecordOffset = Get32(p + 8);
    GetName(p + 16, kFileNameSize, name);
    userWord = Get32(p + 144);
    dataOffset = Get32(p + 148);
    dataSize = Get32(p + 152);
    flags = Get32(p + 156);
    atlasKey = Get32(p + 164);
    rectX = Get16(p + 168);
    rectY = Get16(p + 170);
    rectWidth = Get16(p + 172);
    rectHeight = Get16(p + 174);
    atlasWidth = Get16(p + 176);
    atlasHeight = Get16(p + 178);
    textureFormat = Get32(p + 180);
    tag = Get32(p + 184);
  }
  void Write(uint8_t* p) const {
    std::memset(p, 0, kFileRecordSize);
    Put32(p + 0, userValue[0]);
    Put32(p + 4, userValue[1]);
    Put32(p + 8, nextRecordOffset);
    PutName(p + 16, kFileNameSize, name);
    Put32(p + 144, userWord);
    Put32(p + 148, dataOffset);
    Put32(p + 152, dataSize);
    Put32(p + 156, flags);
    Put32(p + 164, atlasKey);
    Put16(p + 168, rectX);
    Put16(p + 170, rectY);
    Put16(p + 172, rectWidth);
    Put16(p + 174, rectHeight);
    Put16(p + 176, atlasWidth);
    Put16(p + 178, atlasHeight);
    Put32(p + 180, textureFormat);
    Put32(p + 184, tag);
  }
};

// The sparse checksum: the wrapping sum of the bytes at 64, 1064, 2064, ...
// below the size.
inline uint32_t Checksum(const uint8_t* pFile, uint64_t uSize) {
  uint32_t uSum = 0;
  for (uint64_t u = kDataStart; u < uSize; u += kChecksumStep) uSum += pFile[u];
  return uSum;
}

}  // namespace XWadFormat
