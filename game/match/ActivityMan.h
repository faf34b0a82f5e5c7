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

// An activity's owner: a trackable handle and a second word.
struct ActivityOwner {
  uint32_t m_Handle;
  uint32_t m_Word;
  static ActivityOwner None() { return {Trackable::kInvalidIndex, 0}; }
  bool operator==(const ActivityOwner& o) const { return m_Handle == o.m_Handle && m_Word == o.m_Word; }
  bool IsNone() const { return m_Handle == Trackable::kInvalidIndex && m_Word == 0; }
};

class ActivityMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(ActivityMan, XEntityClass)

 public:
  static constexpr int32_t kMaxActivities = 256;
  static constexpr int32_t kInvalidHandle = -1;

  struct Record {
    int32_t m_Handle;
    uint8_t m_Flag;
    uint8_t m_Pad[3];
    int32_t m_Interest;
    float m_Value;
    ActivityOwner m_Owner;
  };
  static_assert(sizeof(Record) == 24);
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

  // Activity in progress, as the turn flow waits for it: a live activity
  // whose flag is set. (Activities with a clear flag only draw interest.)
  bool IsActivityInProgress() { return AnyActivityFlagged(); }
  int32_t GetCount() const { return m_Ld.m_Count; }
  const Record& GetRecord(int32_t iSlot) const { return m_Ld.m_Records[iSlot]; }
  float GetInterestStart(int32_t iSlot) const { return m_afInterestStart[iSlot]; }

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
};
