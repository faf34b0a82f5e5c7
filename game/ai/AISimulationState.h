// One AI simulation: a private world with its own physics and gadget
// managers, three phantom creatures and one phantom vehicle per vehicle
// type (only one of them in use at a time). In the phantom modes it starts from
// the live physics manager's data and entity table, with the acting
// creature (and any creature a candidate moves) replaced by a phantom whose
// logical data is copied from the live one. Payloads that enter play in it
// are registered as its dynamic entities (at most 42).
#pragma once

#include <cstdint>
#include <vector>

#include "game/tasktree/TaskObject.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/QebPtr.h"

class AIPayloadMan;
class AIPhantomZarn;
class BaseVehicle;
class GadgetMan;
class PhysicsEntity;
class PhysicsMan;
class Zarn;

inline constexpr GUID CLSID_AISimulationState = {
    0x64EB297C, 0x4F21, 0x45D6, {0xA0, 0x13, 0x7A, 0x0F, 0x13, 0x1D, 0x40, 0xD6}};

class AISimulationState : public TaskObject {
  QEB_DECLARE_CLASS_RECORD(AISimulationState, XEntityClass)

 public:
  static constexpr uint32_t kMaxPhantomZarns = 3;
  static constexpr uint32_t kMaxPhantomVehicles = 9;
  static constexpr uint32_t kMaxDynamicPhyEnts = 42;

  AISimulationState();
  ~AISimulationState() override;

  void Initialize() override;
  void OnRemoved() override;
  uint32_t GetUpdateFlags() override { return 0; }
  int32_t GetSimulationID() override { return m_SimulationID; }
  void SetSimulationID(int32_t iSimID);

  void Prepare();
  void Reset(bool bKeepPayloads);
  // The round restarts from its start snapshot, which holds nothing of the
  // simulation. Prepare copies the physics and the phantoms afresh from the
  // live match, but nothing copies the gadget manager: it and everything
  // under it (gadgets, helpers) go back to their data as made, and the
  // pooled payloads' random latches are emptied, as when the round began.
  void OnRoundRestart();
  void StartSimulation();
  void StopSimulation();
  bool IsSimulationRunning() const { return m_bSimulationRunning; }
  bool AddEntity(PhysicsEntity* pEntity);
  int32_t AddPhantomZarn(Zarn* pReal);
  // The creatures other than the turn's give up their phantoms (an occupant
  // of the phantom vehicle in use keeps its own): their live entities stand
  // in the simulation's table again, so that the next candidate meets them
  // where the live match has them, not where an earlier candidate's blast
  // left them. The turn's creature keeps phantom 0.
  void ReleaseOtherPhantomZarns();
  // The phantom vehicle in use gives up its place: the live vehicle's parts
  // stand in the simulation's table again, and the next candidate that
  // boards it copies it afresh from the live vehicle, not from where (and
  // as) an earlier candidate's blast or drive left it. Before
  // ReleaseOtherPhantomZarns, which then releases its occupant's phantom.
  void ReleasePhantomVehicle();
  // Makes the phantom of the live vehicle's type stand for it (its logical
  // data, its parts in the simulation's physics table, an occupant other
  // than the turn's creature placed in it as a phantom too). 0 when done;
  // -1 for no vehicle, a type outside 1..9 or a type without a phantom.
  int32_t AddPhantomVehicle(BaseVehicle* pReal);
  void ClearDynamicEntities();
  void SimulatePhysics();
  void Update(float fTime);
  // Copies the live object's logical data into its phantom.
  static bool CopyState(TaskObject* pPhantom, TaskObject* pReal);

  PhysicsMan* GetSimPhysicsMan() const;
  bool HasSimPhysicsMan() const { return static_cast<bool>(m_pSimPhysicsMan); }
  GadgetMan* GetSimGadgetMan() const;
  // The gadget manager without the report when there is none.
  GadgetMan* FindSimGadgetMan() const { return m_pSimGadgetMan.Get(); }
  // The payload manager, or null (no report) for a simulation without one.
  AIPayloadMan* FindSimPayloadMan() const { return m_pSimPayloadMan.Get(); }
  Zarn* GetCurrentPhantomZarn() const;
  Zarn* GetPhantomZarn(int32_t iIndex) const;
  Zarn* GetZarn(int32_t iZarnIndex) const;
  // Only the phantom vehicle in use is reachable, as index 0.
  BaseVehicle* GetPhantomVehicle(int32_t iIndex) const;
  BaseVehicle* GetCurrentPhantomVehicle() const { return m_pCurPhantomVehicle; }
  bool HasPhantomVehicleOfType(int32_t iType) const {
    return iType >= 1 && iType <= static_cast<int32_t>(kMaxPhantomVehicles) && m_PhantomVehicles[iType - 1];
  }
  // The phantom in use when it stands for the vehicle of that pool index,
  // else null.
  BaseVehicle* FindPhantomVehicle(int32_t iVehicleIndex) const;
  uint32_t GetNumPhantomZarns() const { return m_NumPhantomZarns; }
  uint32_t GetNumDynamicEntities() const { return m_NumDynamicPhyEnts; }

 private:
  void ReleasePhantomSlot(AIPhantomZarn* pPhantom);
  void CreatePhantomVehicles();
  // The phantom vehicles' parts leave this simulation's physics manager
  // alone when they go (it is not theirs, and may be gone first).
  void ForgetPhantomVehicleParts();
  // Keeps the logical data of the gadget manager and everything under it,
  // as they are now (once made).
  void KeepGadgetsAsMade();

  // An object of the gadget manager's subtree and its data as made.
  struct KeptData {
    QebPtr<TaskObject> pObject;
    std::vector<uint8_t> data;
  };

  int32_t m_SimulationID = -1;
  bool m_bSimulationRunning = false;
  QebPtr<PhysicsMan> m_pSimPhysicsMan;
  QebPtr<AIPayloadMan> m_pSimPayloadMan;
  QebPtr<GadgetMan> m_pSimGadgetMan;
  std::vector<KeptData> m_GadgetsAsMade;
  QebPtr<AIPhantomZarn> m_PhantomZarns[kMaxPhantomZarns];
  uint32_t m_NumPhantomZarns = 0;
  AIPhantomZarn* m_pCurPhantomZarn = nullptr;
  BaseVehicle* m_pCurPhantomVehicle = nullptr;
  QebPtr<BaseVehicle> m_PhantomVehicles[kMaxPhantomVehicles];
  uint32_t m_NumDynamicPhyEnts = 0;
  PhysicsEntity* m_pDynamicPhyEnts[kMaxDynamicPhyEnts];
};
