// The base of every object of the game's task tree.
//
// A task object is a counted engine object and a node of the tree that
// TaskMan owns: it holds a reference to its first child and to its next
// sibling, the number of its children, and a flags byte (active, suspended,
// finished...). The tree walks call its logical and graphical updates as its
// flags allow; snapshots save and restore its logical data, which for a plain
// task object is the flags byte alone. A subclass with logical data puts its
// own block in front of its base's data.
//
// New task objects are allocated with every byte set to 0xCD before they are
// constructed, so padding inside logical blocks is the same on every machine.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "game/tasktree/TickSums.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"

// Declares, inside a class, the overrides of the logical-data operations
// that every class with its own logical block provides.
#define TASK_DECLARE_LOGICAL_DATA()                                                                          \
  uint32_t GetDataSize() override;                                                                           \
  uint32_t SaveData(uint8_t* pOut) override;                                                                 \
  void StreamData(TickSums::Stream& rStream) override;                                                       \
  uint32_t RestoreData(const uint8_t* pIn) override;                                                         \
  uint32_t CompareData(const uint8_t* pThis, const uint8_t* pOther, uint32_t* pDifferences, uint32_t uFrame) \
      override;                                                                                              \
  std::string GetDataMemberName(uint32_t uOffset) override;                                                  \
  uint32_t GetDataChecksum() override;                                                                       \
  void GetChecksumText(std::string& strOut) override;

// A task object's flags byte (and its suspension flags byte): reads as the
// byte, and counts every change of any object's flags (GetChanges), so that
// the logical and graphical walks can keep which children of a long list
// they have to visit for as long as no flags changed.
class TaskFlags {
 public:
  TaskFlags() = default;
  TaskFlags(uint8_t uFlags) : m_uFlags(uFlags) {}  // NOLINT: implicit by design
  TaskFlags(const TaskFlags&) = default;
  TaskFlags& operator=(const TaskFlags& other) {
    Set(other.m_uFlags);
    return *this;
  }
  operator uint8_t() const { return m_uFlags; }  // NOLINT: implicit by design
  TaskFlags& operator=(uint8_t uFlags) {
    Set(uFlags);
    return *this;
  }
  TaskFlags& operator|=(uint8_t uFlags) {
    Set(m_uFlags | uFlags);
    return *this;
  }
  TaskFlags& operator&=(uint8_t uFlags) {
    Set(m_uFlags & uFlags);
    return *this;
  }
  TaskFlags& operator^=(uint8_t uFlags) {
    Set(m_uFlags ^ uFlags);
    return *this;
  }
  // Changes of any object's flags so far (a write of the same value is none).
  static uint32_t GetChanges() { return s_uChanges.load(std::memory_order_relaxed); }

 private:
  void Set(uint32_t uFlags) {
    const auto uNew = static_cast<uint8_t>(uFlags);
    if (uNew == m_uFlags) return;
    m_uFlags = uNew;
    s_uChanges.fetch_add(1, std::memory_order_relaxed);
  }

  uint8_t m_uFlags;
  static inline std::atomic<uint32_t> s_uChanges{0};
};

class TaskObject : public QebObject<IXSerializable, QEB::OnHeap> {
  QEB_DECLARE_CLASS(TaskObject)
  QEB_BEGIN_INTERFACE_MAP(TaskObject)
  QEB_INTERFACE_ENTRY(IID_IXSerializable, IXSerializable)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXSerializable)
  QEB_END_INTERFACE_MAP()

 public:
  // Flags byte.
  static constexpr uint8_t kActive = 0x01;
  static constexpr uint8_t kSuspended = 0x02;
  static constexpr uint8_t kFinished = 0x04;
  static constexpr uint8_t kLogicSuspended = 0x08;
  static constexpr uint8_t kEnabledDeferredSuspend = 0x10;
  static constexpr uint8_t kRestoreFlags = 0x20;
  static constexpr uint8_t kSuspendChildren = 0x80;
  // Suspension flags byte.
  static constexpr uint8_t kSuspendPending = 0x01;
  // Update flags.
  static constexpr uint32_t kUpdateLogical = 1;
  static constexpr uint32_t kUpdateGraphical = 2;

  static constexpr uint32_t kBaseSnapshotDataSize = 1;

  static void* operator new(std::size_t uSize);
  static void operator delete(void* p) noexcept;

  TaskObject();
  ~TaskObject() override;

  HRESULT SerialiseOut(IXObjectOutputStream* pStream) override;
  HRESULT SerialiseIn(IXObjectInputStream* pStream) override;

  virtual void Initialize() {}
  virtual uint32_t GetUpdateFlags();
  virtual float LogicUpdate(float fLogicalTime);
  virtual float GraphicalUpdate(float fGraphicalTime);
  virtual void SuspendedLogicUpdate(float /*fLogicalTime*/) {}
  // True for a class that overrides SuspendedLogicUpdate: the logical walk
  // passes over the others while their logic is suspended.
  virtual bool HasSuspendedLogicUpdate() const { return false; }
  virtual void OnRemoved() {}
  virtual void ReleaseGraphics() {}
  virtual void Shutdown() {}
  virtual void Suspend();
  virtual void Resume();
  virtual void Finish();
  virtual void SuspendNow();
  virtual bool IsReadyToSuspend();
  virtual bool IsDeferredSuspendEnabled();
  virtual uint32_t GetDataSize();
  virtual bool IsDesyncReported() { return true; }
  virtual bool HasLogicalData() { return true; }
  virtual void PreSaveSnapshot() {}
  virtual void PreRestoreSnapshot() {}
  virtual uint32_t SaveData(uint8_t* pOut);
  // The bytes the per-tick checksums hash (TickSums), at most GetDataSize():
  // what SaveData writes, unless a class leaves out logical data that does
  // not count while it lies unused (an unused pool entry's leftovers, a
  // list's free slots) and writes a shorter form that holds the rest.
  virtual uint32_t SaveSummedData(uint8_t* pOut) { return SaveData(pOut); }
  // What SaveData and SaveSummedData write, added to the checksums' hash
  // from where it lies, block by block in the same order (no copy). A class
  // whose SaveData or SaveSummedData is its own gives its own stream beside
  // it; one that does not is found at its first read (the stream differs
  // from the copy) and copied from then on.
  virtual void StreamData(TickSums::Stream& rStream) {
    const uint8_t uFlags = m_Flags;
    rStream.Add(&uFlags, 1);
  }
  virtual void StreamSummedData(TickSums::Stream& rStream) { StreamData(rStream); }
  // The summed form of an unused pool entry: its flags and the state that
  // says it is unused (little-endian), 5 bytes.
  static constexpr uint32_t kUnusedEntrySize = 5;
  uint32_t SaveUnusedEntry(uint8_t* pOut, uint32_t uState) const {
    pOut[0] = m_Flags;
    for (uint32_t i = 0; i < 4; ++i) pOut[1 + i] = static_cast<uint8_t>(uState >> (8 * i));
    return kUnusedEntrySize;
  }
  void StreamUnusedEntry(TickSums::Stream& rStream, uint32_t uState) const {
    uint8_t entry[kUnusedEntrySize];
    rStream.Add(entry, SaveUnusedEntry(entry, uState));
  }
  virtual uint32_t RestoreData(const uint8_t* pIn);
  virtual void PostRestoreSnapshot();
  virtual uint32_t CompareData(const uint8_t* pThis, const uint8_t* pOther, uint32_t* pDifferences,
                               uint32_t uFrame);
  virtual std::string GetDataMemberName(uint32_t uOffset);
  virtual uint32_t GetDataChecksum() { return 0; }
  virtual void GetChecksumText(std::string& strOut) { strOut.clear(); }
  virtual void RegisterLogicalRanges() {}
  // True for a class whose logical data changes only in its own functions,
  // each of which calls MarkLogicalDataWritten: the per-tick checksums then
  // keep its hash while it is in play too (TickSums). The answer may depend
  // on the object's state as it is read (what it sums in that state changes
  // only by marked writes): it is asked again whenever the object is read.
  virtual bool MarksLogicalWrites() const { return false; }
  // Whether the object's data stays as it is while it is not active until
  // its flags change or a restore writes it: its hash is then kept while it
  // rests. Off unless a class is known to hold to it: objects that are not
  // active are written by others all the time (a drum hit by a blast after
  // it burst, every sentry of the pools at a turn's start, a particle effect
  // while suspended), and a kept hash that is stale makes the sums lie (the
  // check of ZARNS_TICKSUMS_CHECK finds such writes). The classes that hold
  // to it answer !HasBeenInPlay(): a pool's spare that nobody but its pool
  // reaches until the pool puts it in play.
  virtual bool KeepsDataWhileResting() const { return false; }
  virtual int32_t GetSimulationID() { return -1; }
  virtual bool IsInSimulation();

  // Makes the object the last child of this one.
  void AddChild(TaskObject* pChild);
  void EnableDeferredSuspend() {
    m_Flags |= kEnabledDeferredSuspend;
    MarkLogicalDataWritten();
  }
  // Marks this object and its subtree as it stands now.
  void SetSuspendPropagates();
  void SetRestoreFlags(bool bRestore);

  static void SetCreationEnabled(bool bEnabled);
  static bool IsCreationEnabled();

  uint8_t GetFlags() const { return m_Flags; }
  uint8_t GetSuspensionFlags() const { return m_SuspensionFlags; }
  // Whether the per-tick checksums' next hash reads this object's data
  // again (a write marked it, or its hash is not kept).
  bool IsLogicalDataMarked() const { return TickSums::IsMarked(m_uTickSumSlot); }
  TaskObject* GetFirstChild() const { return m_pFirstChild.Get(); }
  TaskObject* GetNextSibling() const { return m_pNextSibling.Get(); }
  int32_t GetChildCount() const { return m_ChildCount; }

 protected:
  friend class TaskMan;
  friend class TickSums;

  // Makes the per-tick checksums read this object's data again (its flags,
  // whether it has logical data, or the data itself changed).
  void MarkLogicalDataWritten() { TickSums::MarkWritten(m_uTickSumSlot); }
  // Writes a logical value (a field or an array of them), marking the
  // object only when a byte changes: a write of the same value leaves the
  // kept hash as it is, and -0 over 0 (equal as numbers) still marks.
  template <class T>
  void SetLogical(T& rDest, const std::type_identity_t<T>& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (std::memcmp(&rDest, &value, sizeof(T)) == 0) return;
    std::memcpy(&rDest, &value, sizeof(T));
    MarkLogicalDataWritten();
  }
  // Marks the object when it ends if a byte of the block changed while it
  // lived: held over a function that writes the block in many places (a
  // state machine's update), so that none of them can forget the mark. The
  // block is compared while it is still in the caches from that function.
  template <class T>
  class LogicalWatch {
   public:
    LogicalWatch(TaskObject* pObject, const T& rBlock) : m_pObject(pObject), m_rBlock(rBlock) {
      static_assert(std::is_trivially_copyable_v<T>);
      std::memcpy(&m_Before, &rBlock, sizeof(T));
    }
    ~LogicalWatch() {
      if (std::memcmp(&m_Before, &m_rBlock, sizeof(T)) != 0) m_pObject->MarkLogicalDataWritten();
    }
    LogicalWatch(const LogicalWatch&) = delete;
    LogicalWatch& operator=(const LogicalWatch&) = delete;

   private:
    TaskObject* m_pObject;
    const T& m_rBlock;
    T m_Before;
  };
  template <class T>
  [[nodiscard]] LogicalWatch<T> WatchLogical(const T& rBlock) {
    return LogicalWatch<T>(this, rBlock);
  }
  // Whether the object was ever updated by the logical walk, active at a
  // tick's end, resumed or restored since it was made: a pool's spare that
  // never was waits as its pool set it up, and a class whose spares nobody
  // else writes keeps their hashes while this is false
  // (KeepsDataWhileResting).
  bool HasBeenInPlay() const { return m_bTickSumInPlay; }

  TaskFlags m_Flags;
  TaskFlags m_SuspensionFlags;
  QebPtr<TaskObject> m_pFirstChild;   // released after the sibling
  QebPtr<TaskObject> m_pNextSibling;  // released first
  int32_t m_ChildCount;
  // The object's place in the per-tick checksums' order (TickSums), where
  // its marks go; not logical data.
  uint32_t m_uTickSumSlot;
  bool m_bTickSumInPlay;
  // How the checksums read the object's summed bytes: not yet known (the
  // first read compares the stream with the copy), streamed, or copied.
  static constexpr uint8_t kTickSumUnknown = 0;
  static constexpr uint8_t kTickSumStreamed = 1;
  static constexpr uint8_t kTickSumCopied = 2;
  uint8_t m_uTickSumWay;
  // How many of the task manager's walks are inside this object (its update
  // or its subtree's) now: one taken out of the tree then is kept alive
  // until the walk steps past it (TaskMan::LeaveWalked). Not logical data.
  uint8_t m_uWalkDepth;
};

// Calls fn on every child of pParent, first to last. A reference is held on
// the child while fn runs, and its next sibling is read only afterwards.
template <class Fn>
void ForEachTaskChild(TaskObject* pParent, Fn&& fn) {
  QebPtr<TaskObject> pChild = pParent->GetFirstChild();
  while (pChild) {
    fn(pChild.Get());
    pChild = pChild->GetNextSibling();
  }
}
