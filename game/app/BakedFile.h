// The section container of a baked world (".bkw"): u32 version 3, u32 table
// size 7 (one more than its entries), six (u32 section id, u32 offset)
// entries for ids 1 to 6, then the sections from byte 56 in the order they
// were written. A writer writes the header with zero offsets, records each
// section's offset when it is begun and rewrites the header when closed; a
// reader reads the table and seeks to a section on request. Every offset is
// checked against the bytes present. One thread at a time.
#pragma once

#include <cstdint>

class IXStream;

class BakedFile {
 public:
  static constexpr uint32_t BAKED_FILE_VERSION = 3;
  static constexpr uint32_t kSectionCount = 6;
  static constexpr uint32_t kHeaderSize = 8 + 8 * kSectionCount;

  static const char* GetLeastFormNote() {
    return "BakedFile: least form, it opens baked worlds from streams and storage paths only; the front end's "
           "hand-offs of baked levels are not built";
  }

  BakedFile() = default;
  ~BakedFile();
  BakedFile(const BakedFile&) = delete;
  BakedFile& operator=(const BakedFile&) = delete;

  // Takes a reference to the stream and writes the header at its position.
  bool OpenForWriting(IXStream* pStream);
  // Records the section's offset (the stream's position); the stream to
  // write it, or null for an unknown id or a reader.
  IXStream* BeginSection(uint32_t uID);
  // A writer rewrites the header with the recorded offsets and leaves the
  // stream at its end. Both kinds drop their stream.
  bool Close();

  // Takes a reference and reads the header. Refused (false, nothing kept):
  // another version, a table that is not 1 to 6 entries within the bytes
  // present, or an offset beyond the end.
  bool OpenForReading(IXStream* pStream);
  // Opens a storage path ("worlds:/x.bkw") for reading.
  bool OpenForReading(const char* pszPath);
  // The stream at the section's start; null for a section not in the table.
  IXStream* GetSection(uint32_t uID);
  uint32_t GetSectionOffset(uint32_t uID) const;
  bool IsOpen() const { return m_pStream != nullptr; }

 private:
  bool WriteHeader();
  void Drop();

  IXStream* m_pStream = nullptr;
  bool m_bWriting = false;
  uint32_t m_uBase = 0;
  uint32_t m_aIDs[kSectionCount] = {};
  uint32_t m_aOffsets[kSectionCount] = {};
  uint32_t m_uEntries = 0;
};
