// One recorded turn of an instant replay: the logical state when its
// recording began, the turn's input changes frame by frame, the weapon
// selections made during it, the notable events that decide whether the
// turn earns an automatic replay, and the GUI users' input state at the
// first recorded frame.
//
// A segment is recorded (Reset, then appends), sealed when its turn ends,
// and played any number of times (Rewind before each playback). While its
// start snapshot is queued for capture or restore the segment is busy and
// nothing is recorded into or read from it.
//
// Input stream: per logic frame, zero or more change entries and then the
// byte 255. An entry is a channel byte c (bit 7 clear, c below 127) and the
// channel's new f32 value (4 bytes, little-endian), or a byte with bit 7 set
// (its low bits the channel) and one byte naming another channel whose
// current value the channel takes.
//
// Every buffer is capped (SetBufferLimit). A buffer that cannot grow stops
// the segment's recording: it is then incomplete (IsComplete false), and a
// turn cut short is never offered for a replay, since a truncated stream
// would play a different turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/tasktree/DataSnapshot.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebObject.h"

class ReplaySeg : public QebAutoObject {
 public:
  // Event kinds.
  enum : uint32_t {
    kType_ZarnBlasted = 1,
    kType_WeaponTravel = 2,
    kType_EscapeDeath = 3,
    kType_ForceReplay = 4,
    kType_TeamEliminated = 5,
    kType_ZarnDamage = 6,
    kType_ZarnKilled = 7,
    kType_RandomStrike = 8,
    kType_GadgetFired = 9,
    kType_GadgetFirstShot = 10,
    kType_WeaponsPanel = 11,
  };

  // 28 bytes, as recorded.
  struct Event {
    uint32_t m_uKind;
    uint32_t m_uZarnIndex;
    uint32_t m_uValue2;
    uint32_t m_uAmount;
    float m_fTime;
    float m_fX;
    float m_fY;
  };
  static_assert(sizeof(Event) == 28);

  // A weapon selection: the logical time it was made at and its value.
  struct Equip {
    float m_fTime;
    int32_t m_iValue;
  };
  static_assert(sizeof(Equip) == 8);

  static constexpr uint8_t kFrameEnd = 255;
  static constexpr uint8_t kReferenceBit = 0x80;
  static constexpr uint32_t kMaxChannels = 0x7F;
  static constexpr uint32_t kInputGrowth = 256;  // bytes
  static constexpr uint32_t kEquipGrowth = 2;    // records
  static constexpr uint32_t kEventGrowth = 64;   // records (1,792 bytes)
  static constexpr size_t kDefaultBufferLimit = 16u * 1024u * 1024u;

  // The GUI users' part of the start state.
  static constexpr uint32_t kGuiUsers = 10;
  struct StartStateHooks {
    // Copies user u's input state out of the GUI core into the bytes, or back.
    HRESULT (*pfnCapture)(uint32_t uUser, std::vector<uint8_t>& bytes) = nullptr;
    HRESULT (*pfnRestore)(uint32_t uUser, const std::vector<uint8_t>& bytes) = nullptr;
  };
  static void SetStartStateHooks(const StartStateHooks& hooks);

  ReplaySeg() = default;
  ~ReplaySeg() override;

  // The start snapshot is queued for capture or restore.
  bool IsBusy() const { return m_Snapshot.IsPending(); }
  // No buffer failed to grow since the last Reset.
  bool IsComplete() const { return !m_bTruncated; }

  // Recording. AppendInput copies n bytes at the input tail; AddEquip
  // appends a weapon selection. A buffer that cannot grow drops the append
  // and marks the segment incomplete.
  void AppendInput(const uint8_t* pBytes, uint32_t n);
  void AddEquip(float fTime, int32_t iValue);
  // E_OUTOFMEMORY when the event buffer cannot grow: the event is lost and
  // the earlier ones remain.
  HRESULT AddEvent(uint32_t uKind, float fTime, float fX, float fY, uint32_t uZarn, uint32_t uValue2,
                   uint32_t uAmount);

  // Reading. False when busy or at the end of the recorded data; the
  // destination is then left as it was.
  bool ReadInput(void* pDestination, uint32_t n);
  // The selection at the cursor when it was made at exactly this time.
  bool ReadEquip(float fTime, int32_t* piValue);

  // The events recorded so far, [begin, end).
  const Event* GetEventsBegin() const { return m_Events.data(); }
  const Event* GetEventsEnd() const { return m_Events.data() + m_uEventEnd; }
  uint32_t GetEventCount() const { return m_uEventEnd; }
  // Over the sealed events [begin, limit): the first event of exactly this
  // time and kind, scanning in order and stopping at the first later one.
  const Event* FindEvent(float fTime, uint32_t uKind) const;
  // The n-th event (from 0) of a kind, or null.
  const Event* GetEvent(uint32_t n, uint32_t uKind) const;

  // The segment covers exactly what was recorded.
  void Seal();
  // Back to the start of the recorded data; queues the restore of the start
  // snapshot (E_FAIL when it cannot be queued).
  HRESULT Rewind();
  // Frees the buffers and the start state, then queues a capture of the
  // start snapshot with these flags.
  HRESULT Reset(uint16_t uFlags);
  void FreeBuffers();

  bool HasStartState() const { return m_bHasStartBlock && m_bStartValid; }
  HRESULT CaptureStartState();
  // E_FAIL unless a start state was captured; with bClear the state is
  // used up.
  HRESULT RestoreStartState(bool bClear);

  // Caps each buffer (input bytes, or records times their size).
  void SetBufferLimit(size_t uBytes) { m_uBufferLimit = uBytes; }

  DataSnapshot& GetSnapshot() { return m_Snapshot; }
  const std::vector<uint8_t>& GetInput() const { return m_Input; }
  uint32_t GetInputTail() const { return m_uInputTail; }
  uint32_t GetInputStop() const { return m_uInputStop; }
  uint32_t GetInputLeft() const { return m_uInputStop - m_uInputTail; }

 private:
  // Makes room for n more items past uUsed, growing by uStep items at a
  // time within the buffer limit; false when it cannot.
  template <typename T>
  bool Reserve(std::vector<T>& buffer, uint32_t uUsed, uint32_t n, uint32_t uStep);

  DataSnapshot m_Snapshot;
  // The input stream: bytes [0, tail) recorded or read, stop the end of
  // what may be read (the buffer's end while recording).
  std::vector<uint8_t> m_Input;
  uint32_t m_uInputTail = 0;
  uint32_t m_uInputStop = 0;
  std::vector<Equip> m_Equip;
  uint32_t m_uEquipCursor = 0;
  uint32_t m_uEquipStop = 0;
  std::vector<Event> m_Events;
  uint32_t m_uEventEnd = 0;
  uint32_t m_uEventLimit = 0;
  // The start state: a valid flag and each GUI user's captured bytes.
  bool m_bHasStartBlock = false;
  bool m_bStartValid = false;
  std::vector<uint8_t> m_aStartState[kGuiUsers];

  bool m_bTruncated = false;
  size_t m_uBufferLimit = kDefaultBufferLimit;
};

// The input stream's frames, as the replay manager writes and reads them.
namespace ReplayInput {

// Appends one change entry: the value itself, or a reference to another
// channel holding it.
void AppendValue(ReplaySeg& seg, uint32_t uChannel, float fValue);
void AppendReference(ReplaySeg& seg, uint32_t uChannel, uint32_t uSource);
void AppendFrameEnd(ReplaySeg& seg);

// Reads one frame's entries up to its end byte into the channel values
// (uCount of them): a reference takes the other channel's value as it is
// at that point. An entry naming a channel at or past uCount, or one cut
// short by the end of the data, stops the frame and answers kCorrupt; the
// end of the data before any entry answers kEnd.
enum class FrameResult { kFrame, kEnd, kCorrupt };
FrameResult ReadFrame(ReplaySeg& seg, float* pValues, uint32_t uCount, uint32_t* puChanged = nullptr);

}  // namespace ReplayInput
