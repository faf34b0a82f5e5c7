// The match-wide register of activities: things going on in the world that
// the camera and the turn flow watch (a creature aiming, a projectile in
// flight, an explosion, rising water). Each activity has an owner, an
// interest level, a flag byte and a free value; the register is logical
// data (snapshots, checksums, desync checks). Inside an AI simulation it
// accepts no changes.
//
// At most kMaxActivities live at once: a further AddActivity answers -1.
// Handles count up from 1 and are not reused until the next Initialize.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/tasktree/BaseManager.h"
#include "game/tasktree/Trackable.h"
#include "qeb/xapp/XEntityClass.h"

namespace Interest {

enum Level : int32_t {
  kInterest_Offscreen = 0,
  kInterest_NotInteresting = 1,
  kInterest_None = 2,
  kInterest_VeryLow = 3,
  kInterest_Low = 4,
  kInterest_Medium = 5,
  kInterest_ZarnAiming = 6,
  kInterest_ZarnFiring = 7,
  kInterest_High = 8,
  kInterest_VeryHigh = 9,
  kInterest_ZarnMoving = 10,
  kInterest_Max = 11,
};

// "kInterest_..." or "[unknown interest id]".
const char* GetName(int32_t iInterest);
// The name without its "kInterest_" prefix.
const char* GetShortName(int32_t iInterest);
// Case-insensitive (ASCII) over the 12 names; kInterest_Max when none matches.
int32_t FromName(const char* pszName);
int32_t FromShortName(const char* pszName);

}  // namespace Interest

// An activity's owner, as a logical reference: a source, an index that
// source gives its own objects, and a second word (the argument of the
// owner's peeks). Apart from kActivitySource_Trackable the reference does not
// depend on the process-wide trackable handles, so two matches in one
// process save the same register. The owning manager of each source
// installs the resolver that finds the object (ActivityMan::SetOwnerResolver).
enum ActivitySource : uint8_t {
  kActivitySource_Trackable = 0,  // the index is a trackable handle
  kActivitySource_Zarn = 1,       // a creature index
  kActivitySource_Payload = 2,    // a payload handle (kind x 256 + index)
  kActivitySource_Explosion = 3,  // the explosion manager; the word is its slot
  kActivitySource_Turn = 4,       // the turn logic holding the turn's activity
  kActivitySource_Gadget = 5,     // a gadget kind
  kActivitySource_Helper = 6,     // a gadget helper (ActivityOwner::kHelper_...)
  kActivitySource_Crate = 7,      // crate kind x 256 + pool slot
  kActivitySource_Vehicle = 8,    // a vehicle index
  kNumActivitySources = 9,
};

struct ActivityOwner {
  static constexpr uint32_t kHelper_Target = 0;
  static constexpr uint32_t kHelper_ZarnSelect = 1;
  static constexpr uint32_t kHelper_Placer = 2;  // the creature placer's target cursor

  uint32_t m_Index;
  uint32_t m_Word;
  uint8_t m_Source = kActivitySource_Trackable;
  static ActivityOwner None() { return {Trackable::kInvalidIndex, 0, kActivitySource_Trackable}; }
  static ActivityOwner Of(ActivitySource eSource, uint32_t uIndex, uint32_t uWord = 0) {
    return {uIndex, uWord, static_cast<uint8_t>(eSource)};
  }
  bool operator==(const ActivityOwner& o) const {
    return m_Index == o.m_Index && m_Word == o.m_Word && m_Source == o.m_Source;
  }
  bool IsNone() const { return *this == None(); }
  // A key for the owner that is never negative (source, low 16 bits of the
  // index, low 8 bits of the word).
  int32_t GetKey() const {
    return static_cast<int32_t>((static_cast<uint32_t>(m_Source & 0x7Fu) << 24) | ((m_Index & 0xFFFFu) << 8) |
                                (m_Word & 0xFFu));
  }
};

class ActivityMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(ActivityMan, XEntityClass)

 public:
  static constexpr int32_t kMaxActivities = 256;
  static constexpr int32_t kInvalidHandle = -1;

  // The owner is kept as its three fields (the source in what was padding),
  // so a record stays 24 bytes.
  struct Record {
    int32_t m_Handle;
    uint8_t m_Flag;
    uint8_t m_OwnerSource;  // ActivitySource
    uint8_t m_Pad[2];
    int32_t m_Interest;
    float m_Value;
    uint32_t m_OwnerIndex;
    uint32_t m_OwnerWord;
    ActivityOwner GetOwner() const { return {m_OwnerIndex, m_OwnerWord, m_OwnerSource}; }
    void SetOwner(const ActivityOwner& o) {
      m_OwnerIndex = o.m_Index;
      m_OwnerWord = o.m_Word;
      m_OwnerSource = o.m_Source;
    }
  };
  static_assert(sizeof(Record) == 24 && offsetof(Record, m_OwnerSource) == 5 && offsetof(Record, m_OwnerIndex) == 16);
  struct ActivityData {
    int32_t m_Count;
    int32_t m_LastHandle;
    Record m_Records[kMaxActivities];
  };
  static_assert(sizeof(ActivityData) == 6152);
  static_assert(offsetof(ActivityData, m_Records) == 8);
  static constexpr uint32_t kOwnDataSize = 6152;

  ActivityMan();
  ~ActivityMan() override;
  static ActivityMan* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;

  int32_t AddActivity(const ActivityOwner& owner);
  void RemoveActivity(int32_t iHandle);
  void SetInterest(int32_t iHandle, int32_t iInterest);
  void SetActivityFlag(int32_t iHandle, uint8_t uFlag);
  bool GetActivityFlag(int32_t iHandle);
  void SetActivityOwner(int32_t iHandle, const ActivityOwner& owner);
  void SetActivityValue(int32_t iHandle, float fValue);
  void ResetActivityValue(int32_t iHandle);
  int32_t GetInterestByOwner(const ActivityOwner& owner);
  bool GetFlagByOwner(const ActivityOwner& owner);
  // The flag byte of the owner's activity; 2 when the owner has none.
  int32_t GetFlagValueByOwner(const ActivityOwner& owner);
  float GetValueByOwner(const ActivityOwner& owner);
  float GetInterestStartByOwner(const ActivityOwner& owner);
  // The logical time at which the owner's activity first had an interest
  // above kInterest_None (0 until then); the largest float without one.
  float GetStartTime(const ActivityOwner& owner) { return GetInterestStartByOwner(owner); }
  // The activity's manual-control time-out override (its value when
  // positive), -1 when none or when no activity has that owner.
  float GetManualTimeout(const ActivityOwner& owner);
  bool AnyActivityFlagged();
  // Fills the scratch list with the owners of live records whose interest
  // lies in [min, max]; answers the list and stores its length.
  const ActivityOwner* GetOwnersByInterest(int32_t iMin, int32_t iMax, int32_t& iCountOut);
  void Clear();

  // The object an owner names: null for no owner, an unknown source, a
  // source whose manager is not there, or an index it does not know.
  using OwnerResolver = Trackable* (*)(uint32_t uIndex);
  static void SetOwnerResolver(ActivitySource eSource, OwnerResolver pfnResolver);
  static Trackable* ResolveOwner(const ActivityOwner& owner);
  // Peeks the owner's object with the owner's word; false when it cannot be
  // found or has no comment.
  static bool PeekOwner(const ActivityOwner& owner, uint32_t uFourCC, TrackableQuery& query);

  // Activity in progress, as the turn flow waits for it: a live activity
  // whose flag is set. (Activities with a clear flag only draw interest.)
  bool IsActivityInProgress() { return AnyActivityFlagged(); }
  int32_t GetCount() const { return m_Ld.m_Count; }
  const Record& GetRecord(int32_t iSlot) const { return m_Ld.m_Records[iSlot]; }
  float GetInterestStart(int32_t iSlot) const { return m_afInterestStart[iSlot]; }
  // The records change only in this class's functions, each of which marks
  // them: a quiet list keeps its per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }

  TASK_DECLARE_LOGICAL_DATA()

  // Whether activity is in progress now: false without a manager.
  static bool IsAnyActivity() { return c_pTheInstance != nullptr && c_pTheInstance->IsActivityInProgress(); }

 private:
  static void ResetRecord(Record& r);
  int32_t FindFirst(int32_t iHandle) const;
  int32_t FindLast(int32_t iHandle) const;
  int32_t FindOwner(const ActivityOwner& owner) const;
  static bool SlotOk(int32_t nIndex);

  ActivityData m_Ld;
  ActivityOwner m_aScratch[kMaxActivities];
  float m_afInterestStart[kMaxActivities];
  static inline ActivityMan* c_pTheInstance = nullptr;
  static inline OwnerResolver c_apfnResolvers[kNumActivitySources] = {};
};
