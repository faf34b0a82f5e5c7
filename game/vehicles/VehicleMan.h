// The vehicle manager: the pool of vehicles and static guns (six of each of
// the nine kinds) with their health, pending damage and death sequences.
//
// At the round's start the MatchSpec's vehicles are taken from the pool and
// put in play with their health. Damage is collected (AddPendingDamage) and
// applied when the turn logic chooses; a vehicle whose health reaches 0
// stays in play until its death is played (StartVehicleDeath), which holds
// an activity for kDeathTicks logic ticks; then it is out of play and back
// in the pool. The vehicle that the current creature drives is given at
// each turn's preparation. This build has no vehicle entities (parts,
// collision, driving): a vehicle is its record.
#pragma once

#include <cstdint>
#include <vector>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"

class VehicleMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(VehicleMan, XEntityClass)

 public:
  static constexpr int32_t kPerType = 6;
  static constexpr int32_t kNumTypes = 9;
  static constexpr int32_t kMaxVehicles = kPerType * kNumTypes;  // 54
  static constexpr int32_t kDeathTicks = 30;

  enum VehicleState : uint8_t { kState_Alive = 0, kState_Dying = 1, kState_Dead = 2 };

  struct VehicleRecord {
    int32_t m_Health;
    int32_t m_PendingDamage;
    int32_t m_DeathTicks;
    int32_t m_Activity;  // activity handle while the death plays, or -1
    uint8_t m_InPlay;
    uint8_t m_State;
    uint8_t m_Parked;
    uint8_t m_Pad;
  };
  static_assert(sizeof(VehicleRecord) == 20);
  struct VehicleData {
    int32_t m_CurrentVehicle;  // the vehicle the current creature drives, or -1
    uint32_t m_DeathCount;
    VehicleRecord m_Vehicles[kMaxVehicles];
  };
  static_assert(sizeof(VehicleData) == 8 + 54 * 20);
  static constexpr uint32_t kOwnDataSize = sizeof(VehicleData);

  VehicleMan();
  ~VehicleMan() override;
  static VehicleMan* GetInstance() { return c_pTheInstance; }

  // Puts the MatchSpec's vehicles in play.
  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;

  // The kind (1..9) of a pool index.
  static int32_t GetType(int32_t iIndex) { return iIndex / kPerType + 1; }
  // A pooled vehicle of the kind (1..9) that is not in play, or -1.
  int32_t GetFreeVehicle(int32_t iType) const;
  // Puts a pooled vehicle in play with its health; false when it is in play
  // already or the index is bad.
  bool SetUpVehicle(int32_t iIndex, int32_t iHealth);
  // The vehicle of that index while in play, or null.
  const VehicleRecord* GetVehicle(int32_t iIndex) const;
  int32_t CountInPlay() const;

  void SetParked(int32_t iIndex, bool bParked);
  void AddPendingDamage(int32_t iIndex, int32_t iDamage);
  void ApplyPendingDamage();
  int32_t FindDyingVehicle() const;
  void StartVehicleDeath(int32_t iIndex);
  uint32_t GetDeathCount() const { return m_Ld.m_DeathCount; }

  // The current creature's vehicle state: its vehicle index + 1, 0 for none.
  void PrepareTurn(uint32_t uVehicleState);
  int32_t GetCurrentVehicle() const { return m_Ld.m_CurrentVehicle; }
  void EndTurn();
  void OnTurnEnd();
  // Parks every vehicle in play.
  void OnRoundEnd();

  // --- parts and occupants ---
  // Least form until the vehicle entities come: the entities that stand for
  // a vehicle's parts register their collision ids here, and the occupant
  // is recorded per vehicle. Neither is part of the snapshot yet.
  static constexpr const char* kLeastFormLine =
      "VehicleMan: least form, vehicle parts and occupants are records outside the snapshot: no vehicle entity "
      "drives, collides or carries a creature";
  void RegisterPart(int32_t iCollisionID, int32_t iVehicleIndex);
  // A creature index (below 48) or -1 for none.
  void SetOccupant(int32_t iVehicleIndex, int32_t iZarnIndex);
  // The vehicle whose part has that collision id, or -1.
  int32_t GetVehicleOfPart(int32_t iCollisionID) const;
  bool HasOccupantZarn(int32_t iVehicleIndex) const;
  uint32_t GetPartCount(int32_t iVehicleIndex) const;
  // The collision id of the vehicle's n-th part, or -1.
  int32_t GetPartCollisionID(int32_t iVehicleIndex, uint32_t uPart) const;

  TASK_DECLARE_LOGICAL_DATA()

 private:
  struct PartRecord {
    int32_t m_CollisionID;
    int32_t m_Vehicle;
  };
  std::vector<PartRecord> m_Parts;
  int32_t m_Occupants[kMaxVehicles];
  static void DeathJob(void* pContext, uint32_t uIndex);
  VehicleData m_Ld;
  static inline VehicleMan* c_pTheInstance = nullptr;
};
