// The gadget manager: makes one gadget of every kind when it initialises,
// keeps which kind is current, switches equipment on request, drives the
// current gadget once per logic tick with its owner's GadgetParams, follows
// hand-overs, deselection and re-equip requests, and answers questions about
// equipment.
//
// The round logic creates one per round and registers it as the main
// instance (GetInstance answers it). A gadget is active while the current
// kind is not kGadget_Null; putting it away makes the kind 0 and the
// equipment 35 ("Nothing"). AI simulations own further managers, stamped
// with their simulation id.
#pragma once

#include <cstdint>
#include <string>

#include "game/gadgets/BaseGadget.h"
#include "game/gadgets/GadgetParams.h"
#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xmath/XVector2.h"

class GadgetMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(GadgetMan, XEntityClass)

 public:
  // Gadget kinds (the equipment table's gadget-type column).
  static constexpr int32_t kGadget_Null = 0;
  static constexpr int32_t kGadget_Projectile = 1;
  static constexpr int32_t kGadget_Toss = 2;
  static constexpr int32_t kGadget_BombDrop = 3;
  static constexpr int32_t kGadget_Homing = 4;
  static constexpr int32_t kGadget_JetPack = 5;
  static constexpr int32_t kGadget_NinjaRope = 6;
  static constexpr int32_t kGadget_Parachute = 7;
  static constexpr int32_t kGadget_Punch = 8;
  static constexpr int32_t kGadget_FirePunch = 9;
  static constexpr int32_t kGadget_BlowTorch = 10;
  static constexpr int32_t kGadget_DirectFire = 11;
  static constexpr int32_t kGadget_TimedDirectFire = 12;
  static constexpr int32_t kGadget_SkipGo = 13;
  static constexpr int32_t kGadget_ZarnSelect = 14;
  static constexpr int32_t kGadget_MechSlam = 15;
  static constexpr int32_t kGadget_Teleport = 16;
  static constexpr int32_t kGadget_RandomStrike = 17;
  static constexpr int32_t kGadget_MagnetToss = 18;
  static constexpr int32_t kGadget_Girder = 19;
  static constexpr int32_t kGadget_LaserStrike = 20;
  static constexpr int32_t kGadget_Balloon = 21;
  static constexpr int32_t kGadget_JetPackDropTank = 22;
  static constexpr int32_t kGadget_Kamikaze = 23;
  static constexpr int32_t kGadget_MultiToss = 24;
  static constexpr int32_t kGadget_BulletStrike = 25;
  static constexpr int32_t kGadget_Max = 26;
  static constexpr int32_t kEquipNothing = 35;

  struct GadgetData {
    int32_t m_GadgetID;        // current gadget kind; kGadget_Null = none
    int32_t m_EquipID;         // equipment of the current gadget (35 = Nothing)
    int32_t m_RequestedEquip;  // last requested equipment (35 = Nothing)
    uint8_t m_AllowSelect;     // another equipment may be selected
    uint8_t m_Pad[3];
  };
  static_assert(sizeof(GadgetData) == 16);
  static constexpr uint32_t kOwnDataSize = sizeof(GadgetData);

  // The kinds in the order Initialise makes them, with their class ids.
  static const int32_t kCreationOrder[kGadget_Max];
  static const GUID& GetKindClassID(int32_t iKind);
  // The kind in words for the log ("launcher", "toss", "bomb drop" ...);
  // "unknown" outside the kinds.
  static const char* GetKindName(int32_t iKind);

  GadgetMan();
  ~GadgetMan() override;

  // The main instance.
  static GadgetMan* GetInstance() { return c_pMainInstance; }
  static void SetMainInstance(GadgetMan* pManager);

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override;
  int32_t GetSimulationID() override { return m_SimulationID; }
  // Before Initialize: the AI simulation this copy belongs to.
  void SetSimulationID(int32_t iSimID) { m_SimulationID = iSimID; }
  // Asks the helpers to register their logical ranges.
  void RegisterHelperRanges();

  // --- driving the current gadget ---
  bool RequestEquip(int32_t iEquip, GadgetParams* pParams);
  void UpdateGadget(GadgetParams& rParams);
  void DeselectGadget();
  void CancelCurrentGadget();
  void OnTurnStart();
  void OnRoundEnd();
  void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
  bool IsEnabled() const { return m_bEnabled; }

  // --- the current gadget ---
  int32_t GetCurrentGadgetType() const { return m_Ld.m_GadgetID; }
  int32_t GetCurrentEquip() const { return m_Ld.m_EquipID; }
  int32_t GetRequestedEquip() const { return m_Ld.m_RequestedEquip; }
  BaseGadget* GetCurrentGadget() const;
  BaseGadget* GetDeployedGadget() const;
  int32_t GetDeployedGadgetType() const;
  uint32_t GetShotsRemaining() const;
  bool IsCurrentGadgetInUse() const;
  std::string GetCurrentStatusText() const;
  bool CanChainTo(int32_t iEquip) const;
  bool AreCurrentPayloadsDone() const;
  bool IsSelectAllowed() const { return m_Ld.m_AllowSelect != 0; }
  bool IsGadgetActive() const { return m_Ld.m_GadgetID != kGadget_Null; }
  // Whether the current gadget is a tool still deployed (jet pack, rope,
  // parachute kinds): its IsInUse.
  bool IsCurrentToolActive() const { return IsCurrentGadgetInUse(); }
  // A gadget by kind (none outside 0..25).
  BaseGadget* GetGadget(int32_t iKind) const;

  // --- by equipment ---
  // True in match type 1; otherwise the equipment data's
  // "Gadget.AutoSelectNextTurn".
  static bool IsAutoSelectNextTurn(int32_t iEquip);
  float GetRetreatTime(int32_t iEquip) const;
  bool HasLaserSight(int32_t iEquip) const;
  float GetMaxTargetExtent() const { return m_fMaxTargetExtent; }
  // Each of these reads the gadget of the equipment's kind, which must be
  // set up for that equipment (a mismatch is reported and answered anyway);
  // a gadget of another class is reported and gives the stated fallback.
  // The distance along a world ray to the first hit within the gun's
  // range, -1 for none or for an equipment that is no gun.
  float GetGunHitDistance(int32_t iEquip, int32_t iZarn, int32_t iVehicle, const XVector2f& start,
                          const XVector2f& dir) const;
  float GetMaxGunRange(int32_t iEquip) const;                                              // 0 for no gun
  XVector2f GetTargetCentre(int32_t iEquip, const XVector2f& pos, int32_t iFacing) const;  // pos for no melee
  XVector2f GetTargetSize(int32_t iEquip) const;  // zero for no melee
  float GetBulletDelay(int32_t iEquip) const;
  float GetTotalFiringTime(int32_t iEquip) const;
  // With a payload kind, the payload's; else the gadget's own explosion.
  float GetMaxDamage(int32_t iEquip) const;
  float GetExplosionRange(int32_t iEquip) const;
  struct GadgetResources {
    std::string m_Mesh, m_AttachmentPoint, m_HoldAnim, m_AimAnim, m_FireAnim;
    float m_DeploymentTime = 0.0f;
  };
  // The equipment data's "Gadget" resource names; false (reported for an
  // id outside the table) when there is nothing to read.
  static bool GetGadgetResources(int32_t iEquip, GadgetResources& rOut);
  // Inside an AI simulation only: the equipment's explosion at a world
  // position, stamped with the simulation's id.
  bool ExplodeEquipAt(int32_t iEquip, float fX, float fY);
  void RegisterGadgetRanges(int32_t iEquip);
  // The jet pack's speed limit per axis.
  float GetJetPackMaxSpeed() const;

  // --- the AI's synthetic input ---
  bool SetGadgetInput(int32_t iInput, float fValue);
  bool ClearGadgetInput(int32_t iInput);
  void ResetGadgetInputs();
  void SetGadgetWatcher(GadgetWatcher* pWatcher);
  void SetFuseTime(uint32_t uFuseIndex);
  FuseTimeHelper* GetFuseTimeHelper() const { return m_pFuseTimeHelper; }
  void SetTargetInput(int32_t iInput, float fValue);
  void ClearTargetInput(int32_t iInput);
  void SetTargetPosition(float fX, float fY);
  void SetStrikeDirection(int32_t iDirection);
  TargetHelper* GetTargetHelper() const { return m_pTargetHelper; }
  void SetAimAngle(int32_t iFacing, float fAngle);
  float GetAimVector(int32_t iFacing, XVector2f* pOut) const;
  // The aim helper's base angle (the offset every aim angle is turned by),
  // 0 without a helper.
  float GetAimBaseAngle() const;
  AimAngleHelper* GetAimAngleHelper() const { return m_pAimAngleHelper; }

  // --- creature selection, through the selection helper (the main
  // instance's only; each reports "m_ZarnSelectHelper != nullptr" and does
  // nothing without it) ---
  void StartZarnSelection(uint32_t uTeam, uint32_t uUnit);
  void StartZarnSelectionAutomatic(uint32_t uTeam, uint32_t uUnit);
  void SetZarnSelectionFlags(bool bOn);
  void UpdateZarnSelection();
  void StopZarnSelection();
  bool ApplyZarnSelection();
  // A creature is being chosen (the helper is selecting).
  bool IsZarnSelectionActive() const;
  int32_t GetSelectedZarn() const;
  ZarnSelectHelper* GetZarnSelectHelper() const { return m_pZarnSelectHelper; }

  // Per-turn and per-round steps of the turn logic that no gadget needs:
  // the turn's request is forgotten with the turn.
  void OnTurnEnd();
  void OnRoundStart();

  TASK_DECLARE_LOGICAL_DATA()
  // Every function that writes its block watches it: a quiet one keeps its
  // per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }

 private:
  void DeselectCurrent(GadgetParams* pParams);
  bool HasSelectHelper(int32_t iLine) const;
  // The gadget of the equipment's kind (none outside the table), with the
  // set-up check reported.
  BaseGadget* GetGadgetForEquip(int32_t iEquip, int32_t iLine, const char* pszMismatch = nullptr) const;
  void ScanMeleeExtent();

  GadgetData m_Ld;
  BaseGadget* m_Gadgets[kGadget_Max] = {};          // children of the manager, which holds them
  TargetHelper* m_pTargetHelper = nullptr;          // a child of the manager, which holds it
  FuseTimeHelper* m_pFuseTimeHelper = nullptr;      // a child of the manager, which holds it
  AimAngleHelper* m_pAimAngleHelper = nullptr;      // a child of the manager, which holds it
  ZarnSelectHelper* m_pZarnSelectHelper = nullptr;  // a child of the manager, which holds it
  int32_t m_SimulationID = -1;
  float m_fSimulationTime = 0.0f;  // a simulation's: the time of its last step
  bool m_bEnabled = true;
  bool m_bEquipDataHeld = false;
  float m_fMaxTargetExtent = 0.0f;
  static inline GadgetMan* c_pMainInstance = nullptr;
};
