// A whole-match replay file in memory: a header and an ordered list of typed
// chunks, and the cursors a playback walks them with.
//
// File layout (little-endian, no gaps):
//   0   4   magic 0x50515852 ("RXQP")
//   4   2   major version 1
//   6   2   minor version 1
//   8   8   reserved (written as zero, not read)
//   16  4   chunk count N
//   20  4   reserved
//   24  12N table of contents: {kind, size, offset from the chunk area}
//   24 + 12N: the chunk area, each chunk {kind, size, size data bytes}
//
// A replay file is outside input: the reader checks the count, every size and
// every offset against the file's length and the caps below before it
// allocates anything, checks each chunk's contents against its kind, and
// refuses a bad file whole, leaving the chunks already held untouched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qeb/xbase/QebDefs.h"

class DataSnapshot;
class XFile;

class ReplayFile {
 public:
  enum eChunk : uint32_t {
    kChunk_MatchSpec = 0,
    kChunk_String = 1,
    kChunk_Input = 2,
    kChunk_LevelUserSeed = 3,
    kChunk_Snapshot = 4,
    kChunk_SnapshotMark = 5,
    kChunk_RandomState = 6,
    kChunk_None = 8,
  };
  static constexpr uint32_t kMagic = 0x50515852;
  static constexpr uint16_t kMajorVersion = 1;
  static constexpr uint16_t kMinorVersion = 1;
  static constexpr uint32_t kHeaderSize = 24;
  static constexpr uint32_t kTocEntrySize = 12;
  static constexpr uint32_t kChunkHeaderSize = 8;
  static constexpr uint32_t kSnapshotHeaderSize = 12;
  static constexpr uint32_t kRandomStateSize = 24;
  static constexpr uint32_t kRandomStateChunkSize = 4 + kRandomStateSize;
  // Caps on what a file may claim: a whole file, one chunk and the count.
  static constexpr uint64_t kMaxFileSize = 1024ull * 1024ull * 1024ull;
  static constexpr uint32_t kMaxChunkSize = 128u * 1024u * 1024u;
  static constexpr uint32_t kMaxChunks = 4u * 1024u * 1024u;

  struct InputRecord {
    uint32_t uKey;  // (action index << 24) | (logical frame & 0xFFFFFF)
    float fValue;
  };
  struct SnapshotHeader {
    uint32_t uFrame;
    uint32_t uSize;
    uint32_t uCrc;
  };
  struct Chunk {
    uint32_t m_Type;
    uint32_t m_Size;
    std::unique_ptr<uint8_t[]> m_pData;
  };

  static uint32_t MakeInputKey(uint32_t uAction, uint32_t uFrame) { return (uAction << 24) | (uFrame & 0xFFFFFF); }

  ReplayFile() = default;
  ReplayFile(const ReplayFile&) = delete;
  ReplayFile& operator=(const ReplayFile&) = delete;

  // Appends a chunk; the file takes over the buffer (null only with size 0).
  void AddChunk(uint32_t uType, uint32_t uSize, std::unique_ptr<uint8_t[]> pData);
  void AddBytes(uint32_t uType, const void* pData, uint32_t uSize);
  void AddString(const char* pszText);
  // The MatchSpec as script data text; false (nothing added) when
  // there is no live MatchSpec or its text is empty.
  bool AddMatchSpec();
  // The random-landscape user seed text; false when the seed rules cannot
  // give one.
  bool AddLevelUserSeed();
  // The user-made level (its workshop id) a match was played on, as a text
  // chunk of its own ("UserLevel <id>"): the seed chunk describes only a
  // random landscape. Written only for such a match, so the files of every
  // other match are as they were.
  void AddUserLevel(uint64_t uPublishedId);
  // The first "UserLevel" text chunk's id: kUserLevel_None without one,
  // kUserLevel_Unreadable (with the text in pstrText) when its id is not a
  // non-zero decimal number.
  enum : uint64_t { kUserLevel_None = 0, kUserLevel_Unreadable = ~uint64_t{0} };
  uint64_t FindUserLevel(std::string* pstrText = nullptr) const;
  void AddInputs(const InputRecord* pRecords, uint32_t uCount);
  void AddSnapshot(const DataSnapshot& snapshot);
  void AddSnapshotMark(const DataSnapshot& snapshot);
  // The frame and the 24 bytes of the logical random state, given.
  void AddRandomState(uint32_t uFrame, const uint8_t* pState);
  // The current logical frame and random state (during a logical update).
  bool AddRandomState();

  // The n-th chunk of a kind (from 0) in list order; null and 0 when none.
  const uint8_t* FindChunk(uint32_t uType, uint32_t uIndex, uint32_t* puSize) const;
  uint32_t CountChunks(uint32_t uType) const;
  const std::vector<Chunk>& GetChunks() const { return m_Chunks; }
  void Clear() { m_Chunks.clear(); }

  // The whole file as bytes, and its reading from bytes. ParseBytes refuses
  // (E_FAIL, chunks unchanged) anything out of range, saying why in
  // *pstrWhy when given; on success the list is replaced.
  std::vector<uint8_t> ToBytes() const;
  HRESULT ParseBytes(const uint8_t* pData, uint64_t uSize, std::string* pstrWhy = nullptr);
  // Through the engine's file system ("root:..." names). Write: the open's
  // or the first failing write's code. Read: the open's or read's code, or
  // E_FAIL for a file refused by the checks ParseBytes makes; each chunk is
  // read straight into its own buffer. A failed read says in *pstrWhy which
  // host file it was and why ("the replay '/home/.../a.pqxr' cannot be read:
  // it is empty").
  HRESULT WriteReplayFile(const char* pszPath) const;
  HRESULT ReadReplayFile(const char* pszPath, std::string* pstrWhy = nullptr);
  // Writes the host file behind pszPath whole through pszPath + ".tmp"
  // renamed over it (see sys::WriteFileReplacing), so that a failure or a
  // kill mid-write keeps the previous file; a failure says in *pstrWhy
  // which file and why, and leaves no temporary.
  HRESULT WriteReplayFileSafely(const char* pszPath, std::string* pstrWhy = nullptr) const;
  // The host file behind a storage name ("replays:a.pqxr"); HostPath gives
  // the name itself when no storage serves it, ResolveHostPath false.
  static bool ResolveHostPath(const char* pszPath, std::string& strHost);
  static std::string HostPath(const char* pszPath);
  // "Chunk String %s" and "Chunk Level User Seed %s" on the debug channel.
  void DumpChunks() const;

  // Cursors: each reads the file's list in place and must not outlive it.
  class PlaybackChunk {
   public:
    PlaybackChunk(const ReplayFile* pFile, uint32_t uType) : m_pFile(pFile), m_uType(uType) {}
    virtual ~PlaybackChunk() = default;
    virtual void Next();
    virtual void Prev();
    virtual const uint8_t* GetChunk(uint32_t uIndex, uint32_t* puSize) const;
    // Applies the elements of exactly this frame.
    virtual void Update(uint32_t uFrame);
    virtual uint32_t GetFrame() const = 0;
    virtual void Apply() = 0;
    virtual void First();
    virtual bool HasCurrent() const { return m_pCurrent != nullptr; }
    uint32_t GetOrdinal() const { return m_uOrdinal; }
    uint32_t GetCurrentSize() const { return m_uCurrentSize; }

   protected:
    const ReplayFile* m_pFile;
    uint32_t m_uType;
    const uint8_t* m_pCurrent = nullptr;
    uint32_t m_uCurrentSize = 0;
    uint32_t m_uOrdinal = 0;
  };

  class PlaybackInput : public PlaybackChunk {
   public:
    using ApplyFn = void (*)(uint32_t uAction, float fValue);
    explicit PlaybackInput(const ReplayFile* pFile, ApplyFn pfnApply = nullptr)
        : PlaybackChunk(pFile, kChunk_Input), m_pfnApply(pfnApply) {}
    void Next() override;
    void Prev() override;
    uint32_t GetFrame() const override;
    void Apply() override;
    void First() override;
    bool HasCurrent() const override;
    // The current record; false when there is none.
    bool GetRecord(InputRecord& record) const;
    uint32_t GetRecordIndex() const { return m_uIndex; }

   private:
    uint32_t GetNumInputs() const;
    ApplyFn m_pfnApply;
    uint32_t m_uIndex = 0;
  };

  class PlaybackRandomState : public PlaybackChunk {
   public:
    explicit PlaybackRandomState(const ReplayFile* pFile) : PlaybackChunk(pFile, kChunk_RandomState) {}
    uint32_t GetFrame() const override;
    // Compares with the live logical random state ("diff == 0").
    void Apply() override;
    uint32_t GetMismatchCount() const { return m_uMismatches; }
    uint32_t GetCompareCount() const { return m_uCompares; }

   private:
    uint32_t m_uMismatches = 0;
    uint32_t m_uCompares = 0;
  };

  class PlaybackSnapshot : public PlaybackChunk {
   public:
    PlaybackSnapshot(const ReplayFile* pFile, DataSnapshot* pLive)
        : PlaybackChunk(pFile, kChunk_Snapshot), m_pLive(pLive) {}
    const uint8_t* GetChunk(uint32_t uIndex, uint32_t* puSize) const override;
    void Update(uint32_t uFrame) override;
    uint32_t GetFrame() const override;
    // Compares a kind-4 chunk with the live snapshot ("Replay desync %u bytes",
    // or the checksums when the tree comparison finds no difference).
    void Apply() override;
    uint32_t GetCurrentType() const;
    uint32_t GetDesyncCount() const { return m_uDesyncs; }
    uint32_t GetCompareCount() const { return m_uCompares; }
    // Recorded snapshots refused as damaged (not compared).
    uint32_t GetRefusedCount() const { return m_uRefused; }
    // Checksums of the recorded snapshots compared so far, in order.
    const std::vector<uint32_t>& GetComparedChecksums() const { return m_Checksums; }

   private:
    DataSnapshot* m_pLive;
    uint32_t m_uDesyncs = 0;
    uint32_t m_uCompares = 0;
    uint32_t m_uRefused = 0;
    std::vector<uint32_t> m_Checksums;
  };

 private:
  std::vector<uint8_t> HeaderAndTable() const;
  HRESULT ReadFromFile(XFile& file, std::string& strWhy);

  std::vector<Chunk> m_Chunks;
};
