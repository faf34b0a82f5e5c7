// The creature class of the AI's phantoms: a Zarn that stands in for a live
// creature inside one AI simulation. It never takes part in desynchronisation
// reports and forgets what it gathered when a snapshot is put into it.
#pragma once

#include <cstdint>

#include "game/creatures/Zarn.h"

inline constexpr GUID CLSID_AIPhantomZarn = {
    0x3BAF4746, 0x4DDA, 0x423D, {0x9C, 0x84, 0x21, 0x45, 0xC1, 0xED, 0xF2, 0x59}};

class AIPhantomZarn : public Zarn {
  QEB_DECLARE_CLASS_RECORD(AIPhantomZarn, XEntityClass)

 public:
  AIPhantomZarn() = default;
  // Its simulation's physics manager is not its own to leave.
  ~AIPhantomZarn() override { ForgetPhysicsMan(); }
  bool IsDesyncReported() override { return false; }
  void PostRestoreSnapshot() override;
  bool IsSimulatable() override { return true; }
  // Passes the parts of the vehicle it was told to pass; as the turn's
  // creature, passes the crates it may collect (its alliance's or
  // anyone's) except the one it was placed standing on.
  bool IgnoresCollisionWith(PhysicsEntity* pOther) override;
  // Records the collected crate's bit as well.
  void RequestSpeech(int32_t iCrateType) override;
  // Placed anew by the AI: nothing gathered, no vehicle passed, and on foot
  // the next ground test runs afresh.
  void OnVehicleChanged() override;

  // Collected-crate bits of the node planner for a crate type.
  static uint32_t CrateEventBit(int32_t iCrateType);
  void AddCrateEvent(int32_t iCrateType) { m_Events |= CrateEventBit(iCrateType); }
  uint32_t GetEvents() const { return m_Events; }
  void SetPassVehicleIndex(int32_t i) { m_PassVehicleIndex = i; }
  // The creature tunables (walk, jump, fall) that a live creature reads when
  // it is set up; a phantom reads them before it first moves.
  void ReadTunablesOnce() {
    if (m_bTunablesRead) return;
    ReadTunables();
    m_bTunablesRead = true;
  }
  int32_t GetPassVehicleIndex() const { return m_PassVehicleIndex; }
  // Placed at rest where the live creature stands on a crate: a creature at
  // rest does not touch what it stands on, so it stands on that crate as
  // the live one does (it still passes any other crate it may collect).
  // Looks for the crate right below it (its collision id is kept; -1
  // none).
  void StandOnCrateBelow();

 private:
  uint32_t m_Events = 0;
  int32_t m_PassVehicleIndex = -1;
  int32_t m_StandingCrateID = -1;
  bool m_bSeekingCrate = false;  // while StandOnCrateBelow looks
  bool m_bTunablesRead = false;
};
