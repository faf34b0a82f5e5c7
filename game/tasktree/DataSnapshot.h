// A snapshot of the game's logical state at one logical frame.
//
// The snapshot data holds, little-endian:
//   0   2   the request flags
//   2   24  with flag bit 0: the engine's logical random-generator state
//   26  ..  with flag bit 0: TaskMan's tree snapshot
//   header size .. end: a stream (the stream writer's byte-order mark first)
//       holding the world system's state (bit 4, not in network games), the
//       logical GUI input's state (always), and the state of each GUI user
//       whose bit (5 + user) is set, user 0 first (not in network games).
//
// Snapshots are never taken or applied inside the logic tick: requests are
// queued (at most kMaxToDos) and TaskMan carries them out at the end of the
// next tick (ProcessToDos). A snapshot that could not be taken whole is
// marked invalid; a restore checks every size against the running tree
// before it applies anything, and a refused restore changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/xbase/QebDefs.h"

class StreamReader;
class StreamWriter;

class DataSnapshot {
 public:
  // Request flags.
  static constexpr uint16_t kFlag_Tree = 0x0001;
  static constexpr uint16_t kFlag_Pending = 0x0002;
  static constexpr uint16_t kFlag_Checksum = 0x0004;
  static constexpr uint16_t kFlag_Kept = 0x0008;
  static constexpr uint16_t kFlag_World = 0x0010;
  static constexpr uint16_t kFlag_GuiUser0 = 0x0020;
  static constexpr uint32_t kMaxGuiUsers = 10;
  static constexpr uint32_t kRandomStateSize = 24;
  static constexpr uint32_t kTreeOffset = 26;
  static constexpr uint32_t kMaxToDos = 8;
  // Largest buffer accepted from a stream.
  static constexpr uint32_t kMaxSerialisedSize = 64u * 1024u * 1024u;

  // The states of other subsystems carried in the stream part. A writer or
  // reader answers S_OK, S_FALSE when it declines (world state only), or a
  // failure. Absent hooks write and read nothing.
  struct StateHooks {
    HRESULT (*pfnWriteWorld)(StreamWriter& writer) = nullptr;
    HRESULT (*pfnReadWorld)(StreamReader& reader) = nullptr;
    HRESULT (*pfnWriteGuiInput)(StreamWriter& writer) = nullptr;
    HRESULT (*pfnReadGuiInput)(StreamReader& reader) = nullptr;
    std::string (*pfnGuiInputDescription)() = nullptr;
    HRESULT (*pfnWriteGuiUser)(uint32_t uUser, StreamWriter& writer) = nullptr;
    HRESULT (*pfnReadGuiUser)(uint32_t uUser, StreamReader& reader) = nullptr;
  };
  static void SetStateHooks(const StateHooks& hooks);

  DataSnapshot();
  // From raw data (replays): copies the bytes and sets flags 5.
  DataSnapshot(uint32_t uFrame, float fTime, uint32_t uSnapSize, uint32_t uChecksumB, const uint8_t* pData);
  // Removes the snapshot from the to-do list if it is queued.
  ~DataSnapshot();
  DataSnapshot(const DataSnapshot&) = delete;
  DataSnapshot& operator=(const DataSnapshot&) = delete;

  // False (refused) when the flags are 0, the snapshot is queued already or
  // the list is full.
  bool QueueTake(uint16_t uFlags);
  bool QueueRestore();
  bool IsPending() const;

  // Both snapshots need the tree (bit 0), else 0; otherwise TaskMan's
  // comparison of the two tree snapshots.
  uint32_t Compare(const DataSnapshot& other, bool bHeaderOnly) const;
  void ComputeChecksum();

  HRESULT Write(StreamWriter& writer) const;
  // Reads the serialised form; refuses (changing nothing) sizes beyond the
  // cap, short data and inconsistent header sizes.
  HRESULT Read(StreamReader& reader);

  void SetSnapSize(uint32_t uSize) { m_SnapData.resize(uSize); }
  void SetLandSize(uint32_t uSize) { m_LandData.resize(uSize); }
  // Checked writes at an offset ("Offset + Size <= m_SnapSize").
  bool WriteSnapData(uint32_t uOffset, const void* pData, uint32_t uSize);
  bool WriteLandData(uint32_t uOffset, const void* pData, uint32_t uSize);

  uint32_t GetFrame() const { return m_Frame; }
  float GetTime() const { return m_Time; }
  uint16_t GetFlags() const { return m_Flags; }
  uint32_t GetSnapSize() const { return static_cast<uint32_t>(m_SnapData.size()); }
  const uint8_t* GetSnapData() const { return m_SnapData.data(); }
  const uint8_t* GetRandomState() const { return m_SnapData.size() >= kTreeOffset ? m_SnapData.data() + 2 : nullptr; }
  uint32_t GetLandSize() const { return static_cast<uint32_t>(m_LandData.size()); }
  const uint8_t* GetLandData() const { return m_LandData.data(); }
  uint32_t GetHeaderSize() const { return m_HeaderSize; }
  uint32_t GetChecksumA() const { return m_ChecksumA; }
  uint32_t GetChecksumB() const { return m_ChecksumB; }
  const std::string& GetDescription() const { return m_Description; }
  // False when the last take could not be completed whole.
  bool IsValid() const { return m_bValid; }
  // True when the last queued restore failed (until the next whole take):
  // such a snapshot is not worth queueing again.
  bool HasRestoreFailed() const { return m_bRestoreFailed; }

  // Carries out the queued requests, first to last (called by TaskMan at the
  // end of each logic tick).
  static void ProcessToDos();
  static uint32_t GetPendingCount();

  // The work of one request (ProcessToDos calls them).
  HRESULT Take(uint16_t uFlags);
  HRESULT Restore();

 private:
  bool Queue(uint16_t uFlags);
  HRESULT WriteStreamPart(StreamWriter& writer, uint16_t uFlags, bool bNetwork, bool& bDeclined) const;

  uint32_t m_Frame = 0;
  float m_Time = 0.0f;
  uint16_t m_Flags = 0;
  std::vector<uint8_t> m_SnapData;
  std::vector<uint8_t> m_LandData;
  bool m_bRestoreFailed = false;
  uint32_t m_HeaderSize = 0;
  uint32_t m_ChecksumA = 0;
  uint32_t m_ChecksumB = 0;
  std::string m_Description;
  bool m_bValid = true;
};
