// The criteria manager as the event tallies reach it: criterion events, each
// an event id and a vector of typed values, sent for one gamer.
//
// An engine service and a singleton; the boot starts it, so every tally
// reaches it in the running game.
//
// Least form: it keeps, per event id, how many events arrived and a copy of
// the latest event's values; no criterion is loaded or evaluated yet.
#pragma once

#include <array>
#include <cstdint>

#include "qeb/xapp/Service.h"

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

inline constexpr GUID CLSID_CriteriaMan = {0x3E8A51C4, 0x6D27, 0x4B90, {0x9F, 0x1B, 0x72, 0xC4, 0x05, 0xE8, 0x3A, 0xD6}};

class CriteriaMan : public Service {
  QEB_DECLARE_CLASS_RECORD(CriteriaMan, XServiceClass)

 public:
  static constexpr uint32_t kMaxValues = 7;

  // A copied value: the type and the scalar it held.
  struct StoredValue {
    int32_t m_eType = CriterionValue::kCVT_Unset;
    uint32_t m_uValue = 0;  // bool and uint32 values
    float m_fValue = 0.0f;  // float32 values
  };

  // A second instance is reported and takes the first one's place.
  CriteriaMan();
  ~CriteriaMan() override;
  // The start-up log's line for this least form.
  static const char* GetLeastFormNote();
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
