// The criteria manager as the event tallies reach it: criterion events, each
// an event id and a vector of typed values, sent for one gamer.
//
// Least form: it keeps, per event id, how many events arrived and a copy of
// the latest event's values; no criterion is loaded or evaluated yet. The
// boot does not create it, so tallies other than level events change
// nothing in the running game until the criteria arrive.
#pragma once

#include <array>
#include <cstdint>

namespace QebPlatform {
class Gamer;
}

// One typed value of a criterion event, pointing at the sender's storage.
struct CriterionValue {
  enum : int32_t { kCVT_bool = 0, kCVT_uint32 = 1, kCVT_float32 = 2, kCVT_xstringP = 3, kCVT_Unset = 4 };
  int32_t m_eType = kCVT_Unset;
  const void* m_pValue = nullptr;
};

// Criterion event ids.
enum CriterionEvent : uint32_t {
  kCE_CrateCollected = 0,
  kCE_CrateDestroyed,
  kCE_LevelStarted,
  kCE_LevelEnded,
  kCE_LevelFailed,
  kCE_LevelCompleted,
  kCE_LevelRestarted,
  kCE_ZarnKilled,
  kCE_ZarnDrowned,
  kCE_ZarnDamaged,
  kCE_ZarnHealed,
  kCE_WeaponFired,
  kCE_VehicleEntered,
  kCE_VehicleExited,
  kCE_ZarnPoisoned,
  kCE_BuildingEntered,
  kCE_BuildingLeft,
  kCE_TurnStarted,
  kCE_TurnEnded,
  kCE_SuddenDeathStarted,
  kCE_WeaponCrafted,
  kCE_WeaponDismantled,
  kCE_VehicleDamaged,
  kCE_VehicleDestroyed,
  kCE_RankReached,
  kCE_ObjectiveCompleted,
  kCE_RewardUnlocked,
  kCE_TeamSaved,
  kCE_TeamCreated,
  kCE_TeamSelected,
  kCE_CraftingStarted,
  kCE_DismantlingStarted,
  kNumCriterionEvents = 32
};

class CriteriaMan {
 public:
  static constexpr uint32_t kMaxValues = 7;

  // A copied value: the type and the scalar it held.
  struct StoredValue {
    int32_t m_eType = CriterionValue::kCVT_Unset;
    uint32_t m_uValue = 0;  // bool and uint32 values
    float m_fValue = 0.0f;  // float32 values
  };

  CriteriaMan();
  ~CriteriaMan();
  CriteriaMan(const CriteriaMan&) = delete;
  CriteriaMan& operator=(const CriteriaMan&) = delete;

  static CriteriaMan* GetInstance() { return c_pTheInstance; }

  // Hands an event to the gamer's criteria; an id past the last event is
  // ignored, values past the seventh are not kept.
  void SendEvent(const QebPlatform::Gamer& gamer, uint32_t uEvent, const CriterionValue* pValues, uint32_t uCount);

  uint32_t GetEventCount(uint32_t uEvent) const { return uEvent < kNumCriterionEvents ? m_auCounts[uEvent] : 0; }
  uint32_t GetTotalEventCount() const { return m_uTotal; }
  // The latest event: its id (kNumCriterionEvents before any), value count
  // and values.
  uint32_t GetLastEvent() const { return m_uLastEvent; }
  uint32_t GetLastValueCount() const { return m_uLastCount; }
  const StoredValue& GetLastValue(uint32_t uIndex) const;

 private:
  static inline CriteriaMan* c_pTheInstance = nullptr;

  std::array<uint32_t, kNumCriterionEvents> m_auCounts{};
  std::array<StoredValue, kMaxValues> m_aLast{};
  uint32_t m_uTotal = 0;
  uint32_t m_uLastEvent = kNumCriterionEvents;
  uint32_t m_uLastCount = 0;
};
