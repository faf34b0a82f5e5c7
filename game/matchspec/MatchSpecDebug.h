// The engine that every operation on the MatchSpec record goes
// through: the field walk, the per-field marks and the checked reads and
// writes.
//
// Field walk: the record's walk announces each field with Push (type name,
// width, field name, default text), then its address with Visit, then Pop;
// arrays announce their elements with PushIndex. Visit does to the field
// whatever the current mode asks: mark it, check it, write it into a data
// tree, read it from one, or repair it from its default text.
//
// Marks: one byte per registered field address (AddrMap) saying whether the
// field holds a value, which chunk of the record it belongs to, and whether
// it is obsolete or absent from the stream being read.
//
// Checked access: CheckGet refuses to read a field that was never set;
// CheckSet refuses to write a field outside the open chunk or twice. Those
// are developer failures: they are reported (through the failure hook) and
// the caller goes on.
//
// Main thread only: the marks and the stacks are process-wide and unlocked.
#pragma once

#include <cstdint>
#include <vector>

#include "sys/base/SysTypes.h"

struct QebCallStack;

class AddrMap;
class StreamWriter;
class StreamReader;

namespace QebScript {
class Datum;
}

class MatchSpecDebug {
 public:
  // Walk modes.
  enum Mode : uint32_t {
    kMode_None = 0,
    kMode_Mark = 1,          // give the field the current chunk's bits
    kMode_Check = 2,         // completeness check
    kMode_ClearPresent = 3,  // clear bit 0x20
    kMode_SetPresent = 4,    // set bit 0x20
    kMode_ClearSet = 5,      // clear bit 0x01
    kMode_WriteTree = 6,     // write set fields into the attached tree
    kMode_ReadTree = 7,      // read fields from the attached tree
    kMode_Repair = 8,        // fill unset fields from their default texts
    kMode_MarkClearSet = 9,  // the current chunk's bits and bit 0x01 cleared, in one pass
  };

  // Chunks of the record.
  enum Chunk : uint32_t { kChunk_Match = 0, kChunk_Final = 1, kChunk_Taboo = 2 };

  // Mark bits.
  static constexpr uint8_t kMark_Set = 0x01;
  static constexpr uint8_t kMark_Chunk0 = 0x02;
  static constexpr uint8_t kMark_ChunkVariant = 0x04;
  static constexpr uint8_t kMark_Chunk1 = 0x08;
  static constexpr uint8_t kMark_Chunk2 = 0x10;
  static constexpr uint8_t kMark_Present = 0x20;
  static constexpr uint8_t kMark_Absent = 0x40;
  static constexpr uint8_t kMark_Obsolete = 0x80;

  static constexpr uint32_t kMaxStack = 64;

  // Chunk bits of chunk index 0 to 5 (0 for any other index).
  static uint8_t ChunkBits(uint32_t uChunk);

  // --- walk protocol ---
  static void Push(const char* pszType, uint32_t uSize, const char* pszName, const char* pszDefault);
  static void PushIndex(int32_t nIndex);
  static void Visit(void* pAddress);
  static void Pop();
  // True while a tree is read and the innermost open frame has no node in
  // it: nothing below that frame can be read, so a walk may pass it by.
  static bool IsReadingAbsentNode();
  static uint32_t GetDepth();

  static void SetMode(uint32_t uMode);
  static uint32_t GetMode();
  static void SetChunk(uint32_t uChunk);
  static uint32_t GetChunk();
  static void SetEnabled(bool bEnabled);
  static bool IsEnabled();

  // Attaches the tree that modes 6 and 7 write and read (null detaches).
  static void AttachTree(QebScript::Datum* pRoot);
  // The tree that mode 8 reports into (null: none).
  static void SetErrorTree(QebScript::Datum* pRoot);

  // --- registration ---
  static void Register(const void* pAddress);
  static void Unregister(const void* pAddress);
  static void MarkExtra(const void* pAddress, uint8_t uBits);
  static bool IsSet(const void* pAddress);
  // The mark of an address (0 when unknown).
  static uint8_t GetMark(const void* pAddress);
  static AddrMap& GetMarkMap();

  // The chunk recorded in the last binary stream read.
  static void SetStreamChunk(uint32_t uChunk);
  static uint32_t GetStreamChunk();

  // --- access checks ---
  static void CheckGet(const void* pAddress);
  static void CheckSet(const void* pAddress);
  static void BeginHack();
  static void EndHack();
  static int32_t GetHackMode();

  // --- binary trailer (the stream layout is the MatchSpec's) ---
  static void BeginTrailer();
  // Lowers the nesting counter; true when it reached 0 and the caller is
  // the outermost writer or reader, which then handles the marks.
  static bool EndTrailer();
  static uint32_t GetTrailerNesting();
  // Writes the enabled byte, the mark count and the marks of every entry
  // without the obsolete bit. The count is the number of bytes written.
  static HRESULT WriteTrailer(StreamWriter& writer);
  // Reads a trailer into marks (a copy of the map's marks, in map order),
  // checking its count against uObsolete + uAbsent. Nothing outside marks
  // is changed. A missing trailer (the enabled byte cannot be read) is not
  // a failure; *pbHadTrailer tells.
  static HRESULT ReadTrailer(StreamReader& reader, std::vector<uint8_t>& marks, uint32_t uObsolete, uint32_t uAbsent,
                             uint32_t uVersion, bool* pbHadTrailer);

  static bool IsValidVehicleId(uint32_t uId);

  // --- developer failures ---
  // An uninitialised read, a write outside the open chunk, a second write
  // and a failed completeness check call this hook with the message. The
  // default prints the message to the program's error output and goes on.
  using FailureHook = void (*)(const char* pszMessage);
  static FailureHook SetFailureHook(FailureHook pfnHook);
  static uint32_t GetFailureCount();
  // The return addresses (at most 15) recorded at the last failure.
  static void GetLastBackTrace(QebCallStack* pOut);

  // Resets the mode, the stacks, the trees and the counters (not the marks).
  static void ResetWalkState();
};
