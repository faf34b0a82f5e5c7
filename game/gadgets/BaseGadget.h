// The logic behind one kind of equipment while a creature, vehicle or static
// gun holds it: its tweak data, its seven logical inputs, deployment
// counting, payload bookkeeping, chaining into another gadget and the
// completion rules that end, extend or continue the turn.
//
// The gadget manager makes one object per kind when it initialises and
// drives the current one: SetUp (on every equipment change), Select, then
// UpdateGadget once per logic tick with the owner's GadgetParams, and
// Deselect. A kind calls OnDeployed when it fires or uses itself and
// OnCompletion when its work is done.
//
// Every byte that snapshots, comparisons and checksums see is in the
// 532-byte block m_Ld; the tweak data is found again by its tweak-cache
// handle after a restore.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/gadgets/GadgetParams.h"
#include "game/input/PropertyInput.h"
#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XRandomLatch.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xmath/XVector3.h"

namespace QebScript {
class Datum;
}
struct XColor4f;
class FuseTimeHelper;
struct ActivityOwner;
class TargetHelper;
class AimAngleHelper;
class ZarnSelectHelper;
class ZarnPoser;
class DestructibleEntity;
class PhysicsMan;
class BaseSound;
struct ExplosionDesc;

// Told when the current gadget deploys and when it completes (the AI).
class GadgetWatcher {
 public:
  virtual ~GadgetWatcher() = default;
  virtual void OnDeployed() = 0;
  virtual void OnCompleted() = 0;
};

class BaseGadget : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(BaseGadget, XEntityClass)

 public:
  static constexpr int32_t kNumInputs = 7;
  static constexpr int32_t kMaxPayloadHandles = 25;
  static constexpr int32_t kMaxThreadedRands = 3;
  static constexpr int32_t kNumGadgetKinds = 26;  // kGadget_Max
  static constexpr int32_t kEquipNone = 126;
  static constexpr int32_t kMaxVehiclesCreated = 54;

  // Inputs.
  enum Input : int32_t {
    kInput_Fire,
    kInput_AltFire,
    kInput_Left,
    kInput_Right,
    kInput_Up,
    kInput_Down,
    kInput_FuseNext
  };
  // Gadget flag bits (offset 68).
  static constexpr uint8_t kFlag_Selected = 0x01;
  static constexpr uint8_t kFlag_DeselectRequested = 0x02;
  static constexpr uint8_t kFlag_ReequipRequested = 0x04;
  static constexpr uint8_t kFlag_HandOver = 0x08;
  static constexpr uint8_t kFlag_AutoSelectNextTurn = 0x10;
  static constexpr uint8_t kFlag_ChainedSub = 0x20;
  // Completion modes ("OnCompletion").
  enum Completion : int32_t {
    kCompletion_RetreatTime,
    kCompletion_EndOfTurn,
    kCompletion_Deselect,
    kCompletion_Nothing,
    kCompletion_Reequip
  };

  // The 8-byte stream form of a pre-drawn random number.
  struct RandLatch {
    uint8_t m_Ready;
    uint8_t m_Pad[3];
    float m_Value;
  };
  struct GadgetData {
    PropertyInput<kNumInputs> m_Input;
    int32_t m_InputLinkKey;
    uint8_t m_Flags;
    uint8_t m_Pad0[3];
    int32_t m_EquipID;
    int32_t m_EquipTweak;
    int32_t m_PoserTweak;
    int32_t m_TeamIndex;
    int32_t m_UnitIndex;
    int32_t m_SetUpEquipID;
    int32_t m_Reserved[2];
    int32_t m_VehicleIndex;
    int32_t m_ChainedGadgetID;
    uint32_t m_DeploymentCount;
    uint32_t m_DeploymentLimit;
    int32_t m_PayloadsExpected;
    int32_t m_PayloadsCreated;
    int32_t m_PayloadsDestroyed;
    int32_t m_LiveCount;
    int32_t m_LiveHandles[kMaxPayloadHandles];
    uint8_t m_HelperSetUpPending;
    uint8_t m_Pad1[3];
    float m_TrackX, m_TrackY;
    float m_LastAimX, m_LastAimY;
    uint8_t m_Explosion[220];  // ExplosionDesc
    uint8_t m_TrailStarted;
    uint8_t m_ChainWindowOpen;
    uint8_t m_AimPoseRefresh;
    uint8_t m_Pad2;
    int32_t m_TrailHandle;
    RandLatch m_Rands[kMaxThreadedRands];
    int32_t m_ActivityHandle;
    uint8_t m_ReplayStartPending;
    uint8_t m_Pad3[3];
    float m_ReplayX, m_ReplayY;
    uint8_t m_ReplayMarkPending;
    uint8_t m_Pad4[3];
    int32_t m_OwnerCollisionID;
  };
  static_assert(sizeof(GadgetData) == 532);
  static_assert(offsetof(GadgetData, m_InputLinkKey) == 64 && offsetof(GadgetData, m_Flags) == 68);
  static_assert(offsetof(GadgetData, m_EquipID) == 72 && offsetof(GadgetData, m_VehicleIndex) == 104);
  static_assert(offsetof(GadgetData, m_ChainedGadgetID) == 108 && offsetof(GadgetData, m_LiveHandles) == 136);
  static_assert(offsetof(GadgetData, m_HelperSetUpPending) == 236 && offsetof(GadgetData, m_TrackX) == 240);
  static_assert(offsetof(GadgetData, m_Explosion) == 256 && offsetof(GadgetData, m_TrailStarted) == 476);
  static_assert(offsetof(GadgetData, m_TrailHandle) == 480 && offsetof(GadgetData, m_Rands) == 484);
  static_assert(offsetof(GadgetData, m_ActivityHandle) == 508 && offsetof(GadgetData, m_ReplayX) == 516);
  static_assert(offsetof(GadgetData, m_ReplayMarkPending) == 524 &&
                offsetof(GadgetData, m_OwnerCollisionID) == 528);
  static constexpr uint32_t kOwnDataSize = sizeof(GadgetData);

  BaseGadget();
  ~BaseGadget() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override;
  bool IsReadyToSuspend() override { return false; }
  void PostRestoreSnapshot() override;
  int32_t GetSimulationID() override { return m_SimulationID; }
  // A gadget never put in play waits as its manager set it up: its per-tick
  // checksum hash is kept until it is (an AI simulation's copy is always
  // read).
  bool KeepsDataWhileResting() const override { return m_SimulationID == -1 && !HasBeenInPlay(); }
  TASK_DECLARE_LOGICAL_DATA()

  // --- the kinds' operations ---
  virtual bool HasLaserSight() { return false; }
  virtual void Deselect(GadgetParams* pParams);
  virtual void SetUp(int32_t iEquip, const QebScript::Datum* pEquipDatum);
  // The posing data the owner's poser is handed: the equipment's "Poser"
  // block (a kind with several poses answers the one of its mode).
  virtual int32_t GetPoserTweakHandle() const { return m_Ld.m_PoserTweak; }
  virtual void Select(GadgetParams* pParams);
  virtual void CancelHelpers();
  virtual std::string GetStatusText() { return std::string(); }
  virtual void UpdateGadget(GadgetParams& rParams);
  // The deployment sound ("DeploymentSound") at the owner's position two
  // ticks on, when it has a name; stopping ends it with a key-off when
  // "StopDeploymentSoundWithKeyOff", else with a fade. Never in a simulation.
  virtual void PlayDeploymentSound();
  virtual void StopDeploymentSound();
  virtual bool IsInUse() { return false; }
  // The turn's instant replay records from here: at the next logic update
  // it starts where the owner stands now. Never in a simulation.
  virtual void StartReplay();
  virtual bool TryChainGadget(int32_t iEquip);
  virtual uint32_t GetShotsRemaining() { return 1; }
  virtual bool CanSwitchEquip(int32_t /*iEquip*/, GadgetParams* /*pParams*/) { return false; }
  virtual void OnTurnEnding() {}
  virtual void OnPayloadCreated(int32_t iHandle);
  virtual void OnPayloadDestroyed(int32_t iHandle);
  virtual void OnFirstPayloadCreated() { m_Ld.m_ReplayMarkPending = 1; }
  virtual void OnAllPayloadsCreated() {}
  virtual void OnFirstPayloadDestroyed() {}
  virtual void OnAllPayloadsDestroyed() {}

  // Resource names read from the gadget datum for whoever shows the held
  // equipment; without a datum, or for a key the datum lacks, the outputs
  // keep what they held.
  struct ResourceMeshNames {
    std::string m_Mesh, m_AttachmentPoint;
    bool m_bAlwaysShow = false, m_bShowDuringFire = false;
  };
  struct AnimationNames {
    std::string m_Draw, m_Hold, m_Aim, m_PreFire, m_Fire, m_PreLoop, m_Loop, m_LeftRight;
  };
  struct EffectNames {
    std::string m_Hold, m_HoldLocator, m_PreFire, m_PreFireLocator, m_Fire, m_FireLocator, m_Loop, m_LoopLocator;
    bool m_bParticleRotation = false;
  };
  virtual void GetResourceMesh(ResourceMeshNames& rOut) const;
  virtual void GetHatMesh(std::string& strMesh, std::string& strAttachmentPoint) const;
  virtual void GetAnimationNames(AnimationNames& rOut) const;
  virtual void GetSoundNames(std::string& strEquip, std::string& strHold) const;
  virtual void GetEffectNames(EffectNames& rOut) const;
  // Kept for kinds that must give their own answer: the base reports when
  // it is reached. No kind overrides it and nothing calls it.
  virtual void MustOverride() const { Report(__LINE__, "0&&\"THIS MUST BE OVERRIDDEN.\""); }
  // A hook kinds may take; empty in the base, called by nothing.
  virtual void ReservedHook() {}
  // True for a kind whose code is not in this build (it never deploys).
  virtual bool IsBuilt() const { return true; }
  // The gadget's own trail effect ("TrailEffect", white on layer 3): made on
  // the first call, started at the owner's position plus "TrailOffset" (x
  // mirrored for facing 0), moved there on later calls. Answers its handle,
  // -1 for none (nothing named, no free effect, or in a simulation).
  virtual int32_t UpdateTrailEffect(const GadgetParams& rParams);
  // Turns a made trail to the aim (about z, by minus the aim) and answers
  // that angle in radians; 0 without an aim helper.
  float TurnTrailWithAim(int32_t iTrail, const GadgetParams& rParams);
  // Stops the trail: destroyed at once, or left to fade out.
  virtual void StopTrailEffect(bool bImmediate);

  // --- set by the manager ---
  void SetHelpers(TargetHelper* pTarget, FuseTimeHelper* pFuse, AimAngleHelper* pAim);
  // One tick of aiming: the aim helper moves the aim; its place in the
  // wedge (and the value, when given) goes to the params.
  void ApplyAimInput(GadgetParams& rParams, float fValue, bool bHasValue);
  void SetZarnSelectHelper(ZarnSelectHelper* pHelper);
  void SetGadgetTable(BaseGadget* const* ppTable) { m_ppGadgets = ppTable; }
  void SetSimulationID(int32_t iSimID);
  void SetWatcher(GadgetWatcher* pWatcher) { m_pWatcher = pWatcher; }
  GadgetWatcher* GetWatcher() const { return m_pWatcher; }
  // Before Initialize: the number of the gadget's input links, the same on
  // every machine (the manager gives each kind its own).
  void SetInputLinkKey(int32_t iKey) { m_Ld.m_InputLinkKey = iKey; }

  // --- owner ---
  int32_t GetTeamIndex() const { return m_Ld.m_TeamIndex; }
  int32_t GetUnitIndex() const { return m_Ld.m_UnitIndex; }
  int32_t GetVehicleIndex() const { return m_Ld.m_VehicleIndex; }
  int32_t GetOwnerCollisionID() const { return m_Ld.m_OwnerCollisionID; }
  int32_t GetOwnerZarnIndex() const;
  // The owner entity as the gadget's own world sees it (an AI simulation's
  // copy inside a simulation): the vehicle of the vehicle index when there
  // is one, else the creature of the team and unit; null without either.
  DestructibleEntity* GetOwner() const;
  // The owner's world position; without an owner this is reported and
  // answers (0, 0).
  XVector2f GetOwnerPosition() const;
  // The owner's alliance, -1 without an owner.
  int32_t GetOwnerAlliance() const;
  // The physics manager of the gadget's world: the main game's, or its AI
  // simulation's own (null when no simulation answers for its id).
  PhysicsMan* GetOwnerPhysicsMan() const;
  void SetOwnerVehicle(int32_t iVehicle);
  void SetOwnerFromParams(GadgetParams& rParams);

  // --- equipment and data ---
  int32_t GetEquipID() const { return m_Ld.m_EquipID; }
  uint32_t GetPayloadID() const;
  const QebScript::Datum* GetEquipDatum() const { return m_pEquipDatum; }
  const QebScript::Datum* GetGadgetDatum() const { return m_pGadgetDatum; }
  float GetRetreatTime() const { return m_fRetreatTime; }
  int32_t GetCompletionMode() const { return m_iCompletion; }

  // Tweak readers on the gadget datum; a failed read is reported and
  // leaves the value (for an array, every element and the count) as it was.
  // Without a datum they answer false; only the text reader reports that.
  bool ReadTweakValue(const char* pszName, float& fOut);
  bool ReadTweakUInt(const char* pszName, uint32_t& uOut);
  bool ReadTweakBool(const char* pszName, bool& bOut);
  bool ReadTweakVector(const char* pszName, XVector2f& vOut);
  bool ReadTweakText(const char* pszName, std::string& strOut);
  bool ReadTweakColour(const char* pszName, XColor4f& cOut);
  // One element per child of the named list into pValues[0 .. uLimit);
  // a list of uLimit or more is reported and its first uLimit are kept.
  // uCount takes the number read.
  bool ReadTweakArray(const char* pszName, uint32_t& uCount, uint32_t* pValues, uint32_t uLimit);
  bool ReadTweakArray(const char* pszName, uint32_t& uCount, float* pValues, uint32_t uLimit);
  bool ReadTweakArray(const char* pszName, uint32_t& uCount, XVector3f* pValues, uint32_t uLimit);
  bool ReadTweakIndex(const char* pszName, int32_t& iOut, std::initializer_list<const char*> names);
  // The named child of the gadget datum, null when there is none (never
  // reported: the caller asks because the key is optional).
  const QebScript::Datum* FindTweakChild(const char* pszName) const;

  // --- inputs ---
  uint8_t GetInputState(int32_t iInput) const;
  float GetInputValue(int32_t iInput) const { return m_Ld.m_Input.GetValue(iInput); }
  bool SetInputValue(int32_t iInput, float fValue);
  bool SetInputZero(int32_t iInput) { return SetInputValue(iInput, 0.0f); }
  void ResetInputs() { m_Ld.m_Input.Reset(); }
  // One routed GUI event (the "BaseGadget" link's handler).
  void OnGuiInput(const LogicalGuiInput::Event& rEvent);

  // --- deployment and completion ---
  bool CanDeploy(const GadgetParams& rParams);
  // Whether the owner's motion (jumping, sliding, falling, off the ground)
  // lets the gadget deploy, as its data allow.
  bool AllowsOwnerMotion(const GadgetParams& rParams) const;
  bool CanDeployAgain();
  void OnDeployed();
  void OnCompletion();
  void TallyDeployment();
  float GetThreadedRand();
  void RefillThreadedRands();

  // --- chaining ---
  void SetChainedGadget(int32_t iEquip);
  void UpdateChainedGadget(GadgetParams& rParams);
  void HandOverToChainedGadget();
  int32_t GetChainedEquipID() const;
  int32_t GetChainedGadgetID() const { return m_Ld.m_ChainedGadgetID; }
  bool HasChainedGadget() const { return m_Ld.m_ChainedGadgetID != kNumGadgetKinds; }
  bool IsChainedGadgetDeployed() const;
  bool CanChainTo(int32_t iEquip) const;
  bool HasChainingDatum() const;
  void SetChainWindowOpen(bool bOpen) { m_Ld.m_ChainWindowOpen = bOpen ? 1 : 0; }

  // --- small accessors ---
  bool IsSelected() const { return (m_Ld.m_Flags & kFlag_Selected) != 0; }
  bool IsDeselectRequested() const { return (m_Ld.m_Flags & kFlag_DeselectRequested) != 0; }
  bool IsReequipRequested(const GadgetParams* pParams) const;
  bool IsHandOverRequested() const { return (m_Ld.m_Flags & kFlag_HandOver) != 0; }
  bool IsChainedSubGadget() const { return (m_Ld.m_Flags & kFlag_ChainedSub) != 0; }
  bool IsAutoSelectNextTurn() const { return (m_Ld.m_Flags & kFlag_AutoSelectNextTurn) != 0; }
  bool HasDeployed() const { return m_Ld.m_DeploymentCount > 0; }
  uint32_t GetDeploymentCount() const { return m_Ld.m_DeploymentCount; }
  void ClearDeploymentCount() { m_Ld.m_DeploymentCount = 0; }
  uint32_t GetDeploymentLimit() const { return m_Ld.m_DeploymentLimit; }
  void SetExpectedPayloadCount(int32_t n) { m_Ld.m_PayloadsExpected = n; }
  int32_t GetExpectedPayloadCount() const { return m_Ld.m_PayloadsExpected; }
  int32_t GetPayloadsCreatedCount() const { return m_Ld.m_PayloadsCreated; }
  int32_t GetLivePayloadCount() const { return m_Ld.m_LiveCount; }
  bool RequiresAimInterest() const { return m_bRequiresAimInterest; }
  bool RequiresUseInterest() const { return m_bRequiresUseInterest; }
  const GadgetData& GetLogicalData() const { return m_Ld; }

  // Whether a block from outside holds only values this class can use.
  static bool IsValidData(const GadgetData& d);

  // --- the owner creature's poses (presentation state of its poser) ---
  // The poser of the owner creature; none inside a simulation, for a
  // chained sub-gadget, without team, unit or team logic, or without a
  // creature or poser.
  ZarnPoser* GetOwnerPoser();
  // The world position of a named locator on the owner creature's meshes
  // (its held equipment's first); false and zero without a poser or without
  // that locator.
  bool GetOwnerLocatorPosition(const char* pszLocator, float afOut[3]);
  // Hands the poser this equipment's posing data (refreshed once after
  // Select) and the aim's place in the current aim wedge.
  void UpdateOwnerPose(GadgetParams& rParams);
  void UpdateOwnerPose();
  void ResetOwnerPose();
  // Back to pose 0 from any other pose.
  void EndOwnerPose();
  void StartOwnerPose1();
  void StartOwnerPose4();
  void StartOwnerFirePose();
  // True when a poser took the request.
  bool StartOwnerLoopPose();
  void StartOwnerPose7();
  void StartOwnerTurnPose();
  bool IsOwnerInTurnPose();
  // Turns the owner creature's whole body by an angle in radians about the
  // view axis (0 stands it upright again).
  void SetOwnerBodyRotation(float fAngle);
  // Marks the held weapon for putting away, stamped with the poser's clock.
  void HolsterOwnerWeapon();
  // The hold sound takes "EquipSound" (when it names one); it plays from
  // Select while the equipment is held and stops with a fade. Never in a
  // simulation, which has no sounds.
  void PlayEquipSound();
  void StopHoldSound();
  BaseSound* GetHoldSound() const { return m_pHoldSound; }
  BaseSound* GetDeploymentSound() const { return m_pDeploymentSound; }
  // What the payloads in play permit the owner this tick: its payload input
  // (flag 14) and its three movement permissions (flags 23 to 25).
  void UpdatePayloadFlags(GadgetParams& rParams);

  // The game option "LandscapeObjectDebug" as it stood when the gadget
  // joined the tree: kinds draw debug shapes while it is on, never inside a
  // simulation.
  bool IsDebugDrawing() const { return m_bDebugDrawing && m_SimulationID == -1; }
  void SetDebugDrawing(bool bOn) { m_bDebugDrawing = bOn; }

  // --- the gadget's camera activity (for its own trackable handle), kept in
  // its logical block; none inside a simulation ---
  void CreateActivity();
  // Who the gadget's activities name as owner: the gadget's kind (the key
  // its manager gave it), or its trackable handle outside a manager.
  ActivityOwner GetActivityOwner() const;
  void SetActivityFlag(uint8_t uFlag);
  // Clears the flag and removes the activity; the handle becomes -1.
  void RemoveActivity();
  bool HasActivity();
  int32_t GetActivityHandle() const { return m_Ld.m_ActivityHandle; }
  virtual void SetActivityInterest(int32_t iInterest);

  // --- tracking: peeks of "Pos2", "Pos3", "Off2", pokes of "Pos2", "Pos3" ---
  void Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) override;
  void Poke(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) override;
  // What "Pos3" answers and takes (the tracked position with z 0; z is not
  // kept), and the offset "Off2" answers (none); kinds that track more may
  // answer more.
  virtual XVector3f GetTrackPosition3() const { return XVector3f{m_Ld.m_TrackX, m_Ld.m_TrackY, 0.0f}; }
  virtual void SetTrackPosition3(float fX, float fY, float /*fZ*/) { SetTrackPosition(fX, fY); }
  virtual XVector2f GetTrackOffset() const { return XVector2f{0.0f, 0.0f}; }
  void SetTrackPosition(float fX, float fY) {
    m_Ld.m_TrackX = fX;
    m_Ld.m_TrackY = fY;
  }

  // --- damage and explosions for the kinds ---
  // Damage this turn: the turn's pending damage (or the simulation's own).
  bool IsDamageTakenThisTurn();
  // A later use inside one deployment: no motion or deployment-limit test,
  // only what forbids any use (an unbuilt kind, a requested turn end).
  bool CanDeployInMotion(const GadgetParams& rParams);
  // The logical explosion placed at a world position (its offset added),
  // source = the owner, range recalculated; stamped with the simulation id
  // (and a new handle) when asked.
  ExplosionDesc SetupExplosionDesc(float fWorldX, float fWorldY, bool bStamp);
  ExplosionDesc GetExplosionDescAt(float fWorldX, float fWorldY) const;
  // The gadget's explosion at a world position for the AI: a copy stamped
  // with the simulation id, handed to the explosion manager.
  void ExplodeAt(int32_t iEquip, float fWorldX, float fWorldY);
  // Outside a simulation the post-processor takes the explosion screen
  // effects of the gadget's "PostProcess" record (nothing without one).
  void LoadPostProcessEffects();
  ExplosionDesc GetExplosionDesc() const;
  // Tests and AI simulations: the answer of IsDamageTakenThisTurn inside a
  // simulation.
  void SetSimulationDamageTaken(bool b) { m_bSimDamageTaken = b; }


 protected:
  // A report from this class, with the gadget's class name.
  void Report(int32_t iLine, const char* pszExpr) const;
  BaseGadget* GetChainedGadget() const;
  static bool OnBaseGuiInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);
  // The input link goes with the gadget: no handler outlives its object.
  void UnregisterInput();

  GadgetData m_Ld;
  BaseGadget* const* m_ppGadgets = nullptr;
  TargetHelper* m_pTargetHelper = nullptr;
  FuseTimeHelper* m_pFuseTimeHelper = nullptr;
  AimAngleHelper* m_pAimAngleHelper = nullptr;
  ZarnSelectHelper* m_pZarnSelectHelper = nullptr;
  const QebScript::Datum* m_pEquipDatum = nullptr;
  const QebScript::Datum* m_pGadgetDatum = nullptr;
  const QebScript::Datum* m_pPostProcessDatum = nullptr;
  GadgetWatcher* m_pWatcher = nullptr;
  // Children of the gadget, which owns them; none in a simulation.
  BaseSound* m_pDeploymentSound = nullptr;
  BaseSound* m_pHoldSound = nullptr;
  bool m_bCanDeployWhileJumping = false;
  bool m_bCanDeployWhileWalking = false;
  bool m_bCanDeployWhileFallingFast = false;
  bool m_bCanDeployWhileFalling = false;
  bool m_bCanDeployWhileInAir = false;
  float m_fRetreatTime = 0.0f;
  float m_fDeadzoneWidth = 0.0f;
  float m_fDeadzoneHeight = 0.0f;
  float m_fTrackingSpeed = 0.0f;
  int32_t m_iCompletion = kCompletion_RetreatTime;
  bool m_bStopDeploymentSound = false;
  bool m_bWaitsForPayload = false;
  bool m_bAllowCancellingFire = false;
  bool m_bStartReplayOnDeployment = false;
  std::string m_strOnDeploymentSays;
  std::string m_strOnNoDamageSays;
  bool m_bStopDeploymentSoundWithKeyOff = false;
  bool m_bStopDeploymentSoundOnReset = false;
  bool m_bUndeployWhenComplete = false;
  bool m_bAllowReEquipWhenOffGround = false;
  bool m_bPlayDeploymentSpeechOnceOnly = false;
  bool m_bFallingDamageOnBlasted = false;
  bool m_bRequiresAimInterest = false;
  bool m_bRequiresUseInterest = false;
  bool m_bAllowTargetsInsideHiddenBuildings = false;
  std::string m_strTrailEffect;
  float m_fTrailOffsetX = 0.0f, m_fTrailOffsetY = 0.0f;
  float m_fExplosionOffsetX = 0.0f, m_fExplosionOffsetY = 0.0f;
  int32_t m_SimulationID = -1;
  bool m_bDebugDrawing = false;
  bool m_bSimDamageTaken = false;
};
