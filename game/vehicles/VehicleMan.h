// The match-wide manager of vehicle objects. It never creates or destroys a
// vehicle during a match: at initialisation it builds a pool of 54 vehicles
// (six of each of the nine kinds, kind k at indices (k-1)*6 .. (k-1)*6+5),
// parks them out of play, and takes the match specification's vehicles from
// that pool. Every vehicle is addressed by its pool index, which creatures,
// crates, the AI and snapshots store. Its only logical data is one byte:
// whether the vehicles' looping effects have been released.
#pragma once

#include <cstdint>

#include "game/tasktree/BaseManager.h"
#include "game/vehicles/VehicleEnum.h"
#include "game/world/CollisionMask.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/QebPtr.h"

class BaseVehicle;
class DestructibleEntity;

class VehicleMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(VehicleMan, XEntityClass)

 public:
  static constexpr int32_t kMaxVehiclesCreated = 54;
  static constexpr int32_t kVehiclesPerKind = 6;

  struct Data {
    uint8_t m_EffectsReleased;
  };
  static constexpr uint32_t kOwnDataSize = 1;

  VehicleMan();
  ~VehicleMan() override;
  static VehicleMan* GetInstance() { return c_pTheInstance; }

  // Builds the pool and places the MatchSpec's vehicles (at most six mobile
  // vehicles, six static guns and six of any one kind).
  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override;

  // Every indexed access reports "OUT-OF-BOUNDS vehicle index" for an index
  // outside 0..53 and answers null, false or kVehicle_None.
  // With a simulation id and an AI simulation manager: that simulation's
  // phantom of the vehicle (else the real one).
  BaseVehicle* GetVehicle(int32_t iIndex, int32_t iSimID = -1) const;
  VehicleID GetVehicleIDAt(int32_t iIndex) const;
  static bool GetVehicleClassID(int32_t iKind, GUID& out);
  // The first of the kind's six whose in-play state equals bInPlay.
  BaseVehicle* FindVehicleOfKind(int32_t iKind, bool bInPlay) const;
  int32_t CountVehiclesInPlay() const;
  int32_t CountVehiclesInPlayByMobility(bool bMobile) const;
  // The nearest enterable vehicle ahead of the point (world), else the
  // nearest behind it; facing 1 is right.
  BaseVehicle* FindVehicleToEnter(const CollisionVec2& point, int32_t iFacing) const;
  int32_t FindVehicleToDestroy() const;
  bool ScheduleVehicleDeath(int32_t iIndex);
  float GetWeakVehicleDamage(DestructibleEntity* pEntity, const CollisionVec2& position, float fThreshold) const;

  void OnTurnStart();
  void OnTurnEnd();
  void ResetVehiclesAfterTurn();
  void ApplyPendingDamageToAll();
  void FreezeAllVehicles();
  void ReleaseAllEffects();
  // Every live vehicle is taken out of player control: its occupant gets
  // out (a mission that ends from its script).
  void ReleaseAllVehicles();
  void ResetMeshDepths();
  void SetDubstepDanceAll(bool bDance);
  bool AreEffectsReleased() const { return m_Ld.m_EffectsReleased != 0; }
  // The round is over: the looping effects go.
  void OnRoundEnd() { ReleaseAllEffects(); }

  // The pool index of the vehicle one of whose parts has the collision id,
  // or -1.
  int32_t GetVehicleOfPart(int32_t iCollisionID) const;
  bool HasOccupantZarn(int32_t iIndex) const;
  uint32_t GetPartCount(int32_t iIndex) const;
  // The collision id of the vehicle's n-th part, or -1.
  int32_t GetPartCollisionID(int32_t iIndex, uint32_t uPart) const;

  TASK_DECLARE_LOGICAL_DATA()
  // Its block is written by Initialize and ReleaseAllEffects, which mark it:
  // a quiet manager keeps its per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }

 private:
  bool CheckIndex(int32_t iIndex, int iLine) const;

  Data m_Ld;
  QebPtr<BaseVehicle> m_Vehicles[kMaxVehiclesCreated];
  static inline VehicleMan* c_pTheInstance = nullptr;
};
