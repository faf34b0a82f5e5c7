// The air strikes (gadget kind 3: AirStrike, Donkey, CarpetBomb, the bunker
// busters, MineStrike...): the player places the target cursor and may flip
// the strike direction; then a plane crosses the sky and releases its bombs
// so that they fall onto the target, or, without a plane, the bombs appear
// high above the target and fall, one per tick.
//
// The strike runs as a state machine advanced once per logic tick by
// UpdateGadget: 0 start targeting, 1 targeting, 2 plane arriving, 3 dropping,
// 4 plane leaving, 5 reset, 6 done. The owner is held still from the start
// of targeting to the end of the strike. An AI simulation has no plane: it
// skips 2 and 4 and releases one bomb per tick.
//
// The plane is a mesh child whose logical position times the releases; the
// "Open" clip's length comes from the mesh's clip library, which drawn and
// headless runs share, so both release on the same tick.
//
// Its 136-byte logical block goes before the BaseGadget block.
//
// DelayedBombDropGadget is the same strike with a submarine for the plane:
// the bombs fall from far above the world carrying the fuse the player set
// while aiming. It shares this class's steps and block (at most five bombs,
// the plane flag always set); no equipment uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/gadgets/BaseGadget.h"
#include "game/gadgets/TargetHelper.h"

class BaseMesh;
class BaseSound;
struct PayloadDrop;

class BombDropGadget : public BaseGadget {
  QEB_DECLARE_CLASS_RECORD(BombDropGadget, XEntityClass)

 public:
  static constexpr uint32_t kMaxBombs = 20;
  enum State : int32_t {
    kState_StartTargeting,
    kState_Targeting,
    kState_PlaneArriving,
    kState_Dropping,
    kState_PlaneLeaving,
    kState_Reset,
    kState_Done,
    kNumStates
  };

  struct BombDropData {
    int32_t m_State;
    uint8_t m_DroppedByPlane;
    uint8_t m_Pad0[3];
    uint32_t m_BombsDropped;
    float m_ReleaseX, m_ReleaseY;  // world
    float m_Deadline;
    float m_ResetTime;
    int32_t m_ActivityHandle;
    uint8_t m_TrailPending;
    uint8_t m_Pad1[3];
    uint32_t m_NumBombsPerDrop;
    float m_PlaneXMovement;
    int32_t m_TrailEffect;
    int32_t m_PayloadKinds[kMaxBombs];  // 0: the equipment's own kind
    uint8_t m_DoorsOpen;
    uint8_t m_Pad2[3];
    float m_DoorX;
  };
  static_assert(sizeof(BombDropData) == 136);
  static_assert(offsetof(BombDropData, m_BombsDropped) == 8 && offsetof(BombDropData, m_ActivityHandle) == 28);
  static_assert(offsetof(BombDropData, m_NumBombsPerDrop) == 36 && offsetof(BombDropData, m_PayloadKinds) == 48);
  static_assert(offsetof(BombDropData, m_DoorsOpen) == 128 && offsetof(BombDropData, m_DoorX) == 132);
  static constexpr uint32_t kOwnDataSize = sizeof(BombDropData);

  // The helper asks the gadget (a kind may refuse places).
  class TargetCallback : public TargetHelperCallback {
   public:
    explicit TargetCallback(BombDropGadget* pGadget) : m_pGadget(pGadget) {}
    bool IsValidTarget(float fX, float fY) override { return m_pGadget->IsValidTarget(fX, fY); }

   private:
    BombDropGadget* m_pGadget;
  };

  BombDropGadget();
  ~BombDropGadget() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override;
  bool IsReadyToSuspend() override;
  void PreRestoreSnapshot() override;
  TASK_DECLARE_LOGICAL_DATA()

  void Deselect(GadgetParams* pParams) override;
  void SetUp(int32_t iEquip, const QebScript::Datum* pEquipDatum) override;
  void Select(GadgetParams* pParams) override;
  void CancelHelpers() override;
  void UpdateGadget(GadgetParams& rParams) override;

  // --- the strike's own slots ---
  virtual void ComputeReleasePoint(float fAngleDegs, float afOut[2]);
  virtual bool IsValidTarget(float /*fX*/, float /*fY*/) { return true; }
  virtual void SetState(int32_t iState) { m_BombLd.m_State = iState; }
  virtual int32_t GetState() const { return m_BombLd.m_State; }
  // Called before each bomb goes to the payload manager.
  virtual void CustomisePayloadDrop(PayloadDrop& /*drop*/, GadgetParams& /*rParams*/) {}
  virtual void StartStrike(float fTime);

  const BombDropData& GetBombData() const { return m_BombLd; }
  BaseMesh* GetPlaneMesh() const { return m_pPlaneMesh; }
  int32_t GetStrikeDirection() const;
  // The last bomb handed over (world position and velocity), for tests and
  // the AI.
  const float* GetLastDrop() const { return m_afLastDrop; }
  // bDelayed: the submarine's block (the flag set, at most five bombs).
  static bool IsValidData(const BombDropData& d, bool bDelayed = false);
  static bool IsValidChain(const uint8_t* pIn, bool bDelayed = false);
  // The keys SetUp reads that the equipment's "Gadget" block (completed
  // from the defaults) lacks, in reading order; empty when it has them all.
  // The plane's own keys are needed only by a plane run (always by the
  // submarine's).
  static std::vector<std::string> FindMissingKeys(const QebScript::Datum* pEquipDatum, bool bDelayed = false);

 protected:
  void UpdateStartTargeting(GadgetParams& rParams);
  void UpdateTargeting(GadgetParams& rParams);
  void UpdatePlaneArriving(GadgetParams& rParams);
  void UpdateDropping(GadgetParams& rParams);
  void UpdatePlaneLeaving(GadgetParams& rParams);
  void UpdateReset(GadgetParams& rParams);
  void StartPlaneFlight();
  bool MovePlane(float fTime);
  bool DropBombs(GadgetParams& rParams);
  void DropBomb(GadgetParams& rParams, float fX, float fY);
  void BeginDropping();
  void FinishTargeting(float fTime);
  // A plane run needs the plane: without its mesh (an AI simulation, or a
  // mesh that could not be made) the bombs drop as from a strike without one.
  bool HasPlane() { return m_BombLd.m_DroppedByPlane != 0 && m_pPlaneMesh != nullptr && !IsInSimulation(); }
  float PlaneX() const;
  void RemovePlaneActivity();

  // The submarine variant's differences are taken where the steps differ.
  bool IsDelayed() const { return m_bDelayed; }
  uint32_t MaxBombs() const { return m_bDelayed ? kMaxDelayedBombs : kMaxBombs; }
  const char* ClassText() const { return m_bDelayed ? "DelayedBombDropGadget" : "BombDropGadget"; }
  static constexpr uint32_t kMaxDelayedBombs = 5;

  BombDropData m_BombLd;
  bool m_bDelayed = false;
  float m_fSubOffsetOffLandscape = 0.0f;  // the submarine's height above the world bottom
  TargetCallback m_Callback{this};
  BaseMesh* m_pPlaneMesh = nullptr;  // a child of the gadget, which owns it
  BaseSound* m_pFlightSound = nullptr;
  BaseSound* m_pStrikeSound = nullptr;
  std::string m_strPlaneTrail;
  // Tweak values.
  float m_afPlaneMeshScale[2] = {0.0f, 0.0f};
  bool m_bOverrideTargetPosition = false;
  float m_fPlaneOffsetAboveLandscape = 0.0f;
  bool m_bAutoBombDrop = false;
  float m_fBombGapX = 0.0f;
  float m_fBombWindowSizeBefore = 0.0f;
  float m_fInitialSpeed = 0.0f;
  float m_fBombDropAngleDegs = 0.0f;
  float m_fFlyTime = 0.0f;
  float m_fResetDelaySecs = 0.0f;
  std::string m_strStrikeSound;
  // The bombs of the current strike the payload manager put into play (for
  // the strike's log line; not logical data).
  uint32_t m_uBombsInPlay = 0;
  int32_t m_iInterest = 2;  // kInterest_None
  float m_afLastDrop[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
