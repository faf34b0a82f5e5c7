// The chunk container of a baked level (".bkw"): u32 version 3, u32 table
// count 7 (the table holds count - 1 entries), six (u32 chunk id, u32 byte
// offset) entries for ids 1 to 6, then the chunks from byte 56 at their
// recorded offsets. Chunks carry no length: each chunk's reader knows its
// format. A writer writes the header with zero offsets, records a chunk's
// offset when the chunk is begun and rewrites the header when closed; a
// reader reads the table and moves to a chunk on request.
//
// Bad files: a wrong version is reported and the table still read; the
// table never holds more entries than the bytes present allow (at most
// kMaxEntries); a chunk whose offset is 0, inside the header or at or past
// the end of the file is refused when it is asked for. One thread at a
// time.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class IXStream;

class BakedFile {
 public:
  static constexpr uint32_t BAKED_FILE_VERSION = 3;
  static constexpr uint32_t kChunkCount = 6;
  static constexpr uint32_t kHeaderSize = 8 + 8 * kChunkCount;
  // The most table entries a reader takes from a file.
  static constexpr uint32_t kMaxEntries = 64;
  enum Mode : int32_t { kMode_Read = 0, kMode_Write = 1 };

  BakedFile() = default;
  // Opens a storage path ("level:/x.bkw") in a mode; a failed open leaves
  // the object closed (reported).
  BakedFile(const char* pszPath, int32_t iMode);
  // As Close.
  ~BakedFile();
  BakedFile(const BakedFile&) = delete;
  BakedFile& operator=(const BakedFile&) = delete;

  bool Open(const char* pszPath, int32_t iMode);
  // The same over a stream (a reference is taken); the file starts at the
  // stream's position. Reading needs the header's 8 first bytes.
  bool OpenStream(IXStream* pStream, int32_t iMode);

  // Write mode: records the position as the chunk's offset and answers the
  // stream to write the chunk to; null for an id outside 1 to 6 or a reader.
  IXStream* GetChunkForWriting(uint32_t uID);
  // Read mode: the stream at the chunk's start; null for a writer or a
  // chunk that is absent or whose offset cannot be a chunk's. A file opened
  // by its path logs each chunk it is asked for, so the log tells which
  // parts of a level were loaded and in what order.
  IXStream* GetChunkForReading(uint32_t uID);
  // What a chunk holds ("terrain", "match set-up", ...; "unknown" past 6).
  static const char* GetChunkName(uint32_t uID);
  // A writer rewrites the header with the recorded offsets and leaves the
  // stream at its end; both modes then drop their stream. False when the
  // header could not be rewritten.
  bool Close();

  // The recorded offset of a chunk (0 when it has none).
  uint32_t GetChunkOffset(uint32_t uID) const;
  uint32_t GetVersion() const { return m_uVersion; }
  bool IsOpen() const { return m_pStream != nullptr; }
  bool IsWriting() const { return m_iMode == kMode_Write; }

 private:
  // Whether the stream seeks anywhere (an archive's entry does not).
  static bool CanSeek(IXStream* pStream);
  // The stream's bytes in a memory stream (one reference), or null with a
  // log line when it cannot be read whole.
  static IXStream* ReadIntoMemory(IXStream* pStream);
  bool WriteHeader();
  bool ReadHeader();
  void Drop();

  IXStream* m_pStream = nullptr;
  int32_t m_iMode = kMode_Read;
  uint32_t m_uBase = 0;
  uint32_t m_uSize = 0;
  uint32_t m_uVersion = 0;
  std::map<int32_t, int32_t> m_Offsets;
  std::string m_strPath;
};
