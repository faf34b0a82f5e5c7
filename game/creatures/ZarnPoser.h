// The creature's poser: turns the creature's movement and game state into a
// body action (idle, walk, jumps, blasted, dying, drowning...), picks clips
// from the animation groups, times them on logical clip lengths, and runs
// the holding of the creature's equipment (draw, hold, aim, fire...). All of
// it is the 600-byte logical block below, changed only on the logic tick:
// a run without rendering reaches the same block tick by tick as a drawn
// one. The poser owns the walk sound, two gadget sounds, the gravestone and
// the surrender flag (child entities with logical blocks of their own).
// Each frame the graphical update poses the creature's skinned mesh from
// the block: the action's clip at the main slot's time, the tail, the
// tints and the team colour, the held equipment's mesh in the hand (and a
// held hat in the head slot) with the gadget clips on all of them, and the
// death plunger. Where a locator lies is answered from the meshes' rest
// poses and the block, so the logic may use it with or without drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/creatures/ZarnAnimGroups.h"
#include "game/creatures/ZarnPoserCore.h"
#include "qeb/xapp/XRandomLatch.h"
#include "qeb/xbase/QebPtr.h"

class BaseMesh;
class BaseSound;
class XMeshDescriptor;
class XResourceInstance;
struct XMatrix43f;
inline constexpr GUID CLSID_ZarnPoser = {0x6B1F4C92, 0x2E5A, 0x4D07, {0xB8, 0x3E, 0x91, 0x0C, 0x5F, 0x6A, 0x27, 0xD4}};

class ZarnPoser : public ZarnPoserCore {
  QEB_DECLARE_CLASS_RECORD(ZarnPoser, XEntityClass)

 public:
  // Body actions.
  enum Action : uint32_t {
    kIdle = 0, kWalk, kJumpStart, kJump, kJumpUp, kBackflip, kForwardflip, kAction7, kFall, kBlasted,
    kDying, kDrowning, kRecover, kSlide, kNinjaRope, kTarzan, kSurrender, kAction17, kElectrocuted,
    kAction19, kAction20, kDance, kSkidToStop, kNumActions
  };
  // Gadget phases: the gadget clip being played, 11 waiting to draw, 12 none.
  enum GadgetPhase : uint32_t {
    kDraw = 0, kHold, kHoldIdle, kAim, kPreFire, kFire, kPreLoop, kLoop, kLeftRight, kOverlay,
    kAwaitDraw = 11, kNoGadget = 12, kNumGadgetClips = 10
  };
  // State flag bits.
  enum : uint32_t {
    kFlag_Poisoned = 0, kFlag_LowHealth, kFlag_FallDamage, kFlag_FirstDying, kFlag_Gravestone,
    kFlag_TeleportOut, kFlag_SurrenderDone, kFlag_BurnTint
  };
  static constexpr int32_t kMaxThreadedRands = 16;
  static constexpr uint32_t kOwnDataSize = 600;
  static constexpr float kDepth = 4.32f;
  // Played once, where the creature is drawn, by the update after the
  // recovery starts or the surrender's teleport-out begins.
  static constexpr const char* kRecoverSound = "Zarns/Weapons/ZarnRecover";
  static constexpr const char* kTeleportOutSound = "Zarns/Weapons/TeleporterOut";
  // Particle effects: a one-shot burst where a jump lands, the dust of a
  // slide (a handle of the effects manager, kept in the block, that goes on
  // while the creature touches ground and fades kSkidFadeSecs after it
  // leaves it) and the surrender's teleport-out.
  static constexpr const char* kLandEffect = "PFX_LandSmall";
  static constexpr const char* kSkidEffect = "PFX_Skid";
  static constexpr const char* kTeleportOutEffect = "PFX_TeleportOut";
  static constexpr int32_t kEffectLayer = 16;
  // The walk sound restarts each loop time while the creature walks.
  static constexpr const char* kWalkSound = "Zarns/Weapons/ZarnWalk";
  // The gravestone a team without one of its own leaves, the surrender
  // flag's mesh, and the layer both are drawn in.
  static constexpr const char* kDefaultGravestone = "CU_Gravestone_01";
  static constexpr const char* kSurrenderFlagMesh = "Surrender";
  static constexpr const char* kGameMidLayer = "FWDP_Transparent:WS_RenderGeometry_GameMID";
  // The bubble over a computer-controlled creature: it opens, loops with
  // the current thought's clip inside it, and closes.
  static constexpr const char* kThoughtBubbleMesh = "HU_ThoughtBubble_01";
  static constexpr int32_t kNumThoughts = 16;
  static const char* const kThoughtNames[kNumThoughts];
  static constexpr float kSkidFadeSecs = 0.25f;

  // A clip slot: which clip plays, where and how fast.
  struct Slot {
    int32_t m_iClip;
    float m_fTime;
    float m_fWeight;
    float m_fSpeed;
    float m_fLength;
    int32_t m_iSpeech;
    uint8_t m_bSpeechPlayed;
    uint8_t m_Pad[3];
  };
  static_assert(sizeof(Slot) == 28);

  struct Data {
    uint32_t m_uZarnIndex;
    uint32_t m_Facing;
    Slot m_GadgetSlot;
    uint32_t m_RequestedPose;
    uint32_t m_ShownPose;
    uint8_t m_ForceRefresh;
    uint8_t m_Held;
    uint8_t m_AlwaysShow;
    uint8_t m_ShowDuringFire;
    uint8_t m_WalkStop;
    uint8_t m_HasHoldIdle;
    uint8_t m_HoldWhileInvisible;
    uint8_t m_Powered;
    uint8_t m_DrawRestart;
    uint8_t m_StayInFired;
    uint8_t m_Overlay;
    uint8_t m_PendingRemoval;
    uint32_t m_GadgetPhase;
    float m_AimParam;
    uint8_t m_ThoughtShown;
    uint8_t m_ThoughtStartDone;
    uint8_t m_ThoughtEndDone;
    uint8_t m_Pad0;
    int32_t m_Thought;
    uint32_t m_Action;
    Slot m_Main;
    float m_BlastTilt;
    float m_SoundPos[2];
    float m_MeshRot[3];
    float m_MeshScale[3];
    uint8_t m_Visible;
    uint8_t m_Pad1[3];
    float m_WalkBlend;
    float m_LogicalPos[2];
    int32_t m_SkidEffect;
    float m_MeshPos[3];
    float m_GravePos[3];
    float m_Tail[3];  // smoothing value, then the two tail values
    float m_fOverriddenTailAngle;
    uint8_t m_TailOverride;
    uint8_t m_Pad2[3];
    float m_LandingTime;
    float m_SkidToStandTime;
    int32_t m_GadgetClips[kNumGadgetClips];
    float m_DepthOffset;
    int32_t m_FireMode;
    float m_AimTime;
    float m_PowerTime;
    float m_DrawDelay;
    float m_HoldIdleWait;
    float m_AimRamp;
    float m_HoldTimer;
    int32_t m_LastPhase;
    int32_t m_PrevPhase;
    float m_ActingTime;
    int32_t m_ForcedGroup;
    uint8_t m_Flags;
    uint8_t m_IdleRestart;
    uint8_t m_DoneFlag;
    uint8_t m_OnGround;
    XRandomLatch m_Rands[kMaxThreadedRands];
    uint32_t m_RandTag;
    float m_PendingRemovalTime;
    Slot m_Tint;
    uint8_t m_RecoverSound;
    uint8_t m_TeleportSound;
    uint8_t m_OverlayClipFound;
    uint8_t m_Pad3;
    float m_BlastDelay;
    float m_OverlayTime;
    float m_SkidFade;
    float m_FallTime;
    float m_WalkSoundTimer;
    int32_t m_OverlayClip;
    float m_OverlayClipTime;
    float m_RenderPos[2];
    uint8_t m_HasBubble;
    uint8_t m_Pad4[3];
    float m_ThoughtTime;  // seconds since the bubble's "Start" or "End" began
    uint8_t m_JetThrust;  // a jet pack held by the creature is thrusting
    uint8_t m_TorchOn;    // the body aims a burning torch at m_TorchAngle
    uint8_t m_Pad5[2];
    float m_TorchAngle;  // degrees, as the aim
    uint8_t m_Reserved[76];
  };

  // The gadget pose record, read from a "Poser" block.
  struct PoseRecord {
    std::string m_Resource, m_AttachPoint, m_Clips[kNumGadgetClips], m_FireType, m_HatMesh, m_HatAttachPoint,
        m_MeshLayer;
    bool m_bAlwaysShow = false, m_bShowDuringFire = true, m_bHoldWhileInvisible = false, m_bStayInFired = false;
    float m_fDrawDelay = 0.0f, m_fRecoilTime = 0.0f, m_fZOffset = 0.0f, m_fHoldIdleWait = 0.0f,
          m_fRemoveDelay = 0.0f;
  };

  ZarnPoser();
  ~ZarnPoser() override;

  void Initialize() override;
  void ResetAnimationState() override;
  using ZarnPoserCore::LogicUpdate;
  bool IsReadyToSuspend() override;
  void PostRestoreSnapshot() override;
  TASK_DECLARE_LOGICAL_DATA()
  // A block from outside: actions, phases, groups and slots in range.
  static bool IsValidData(const Data& d);

  // Binds the poser to the creature of that index; a creature of a
  // computer-controlled team gets a thought bubble. The team's gravestone
  // is set up here (its "Go" clip starts at a logical random time).
  // The creature's place in its team (-1 when unknown) decides the vital
  // flag.
  void SetUp(uint32_t uZarnIndex, int32_t iTeam = -1, int32_t iUnit = -1);
  // The lengths of the bubble's "Start" and "End" clips (from the
  // "HU_ThoughtBubble_01" mesh resource when it is loaded).
  void SetBubbleClipLengths(float fStart, float fEnd) {
    m_fBubbleStart = fStart;
    m_fBubbleEnd = fEnd;
  }
  void SetHasThoughtBubble(bool b) { m_Ld.m_HasBubble = b ? 1 : 0; }
  // The groups from a tree already loaded (tests, tools); SetUp reads the file.
  void LoadAnimGroups(const QebScript::Datum* pRoot);
  void LoadBodyClips();

  // Body actions.
  void SetAction(uint32_t uAction);
  uint32_t GetAction() const { return m_Ld.m_Action; }
  // What the drawn creature shows, for the log of a picture: whether it
  // walks (or the action it is in) and the equipment mesh in sight at its
  // attachment point, if any, with the phase that poses it and its aim.
  std::string DescribeShown() const;
  void PlayGroupNext(int32_t iGroup);
  void PlayCraftingAnimation();
  // A finished craft: the creature that shows it recovers (action 12, its
  // gadget put away); nothing in a simulation.
  void SetCraftingPose();
  // Kind kBurnTint starts the burn tint; other kinds do nothing.
  static constexpr int32_t kBurnTint = 7;
  void StartTint(int32_t iKind);
  void SetFlag(uint32_t uBit, bool bOn);
  bool GetFlag(uint32_t uBit) const;
  void SetIdleRestart() { m_Ld.m_IdleRestart = 1; }
  // Seconds the dying clip takes (the main slot's length while dying).
  float GetDeathDelay() const;
  bool IsAnimationFinished() const;

  // Random draws from the sixteen latches the logic update refills.
  float GetThreadedRand(uint32_t uTag);
  uint32_t RandomIndex(uint32_t n, uint32_t uTag);
  // The group's entry for the next clip; null (reported) for an empty group.
  const ZarnAnimGroups::Entry* PickFromGroup(int32_t iGroup);
  void RefreshRandomLatches();

  // Gadget holding, as the gadget logic drives it.
  void GadgetDraw();
  void GadgetHold();
  void GadgetPreFire();
  void GadgetFire();
  void GadgetPreLoop();
  void GadgetLoop();
  void GadgetLeftRight();
  void RemoveGadgetLater();
  void SetGadgetPose(uint32_t uPose, bool bForce);
  void SetAimParameter(float x);
  // The creature mesh's rotation in radians (a rope swing or a kamikaze
  // flight turns the whole body); applied on the next graphical update.
  void SetMeshRotation(float x, float y, float z);
  // Whether a jet pack held by the creature is thrusting this tick.
  void SetJetThrust(bool bOn);
  bool IsJetThrust() const { return m_Ld.m_JetThrust != 0; }
  // Aims the body with a burning torch (or stops): an angle of 45 to 135
  // degrees either way is kept, any other is held at 90 on its side.
  void SetTorchAngle(bool bOn, float fDegrees);
  void SetOverlay(bool bOn) { m_Ld.m_Overlay = bOn ? 1 : 0; }
  void SetPowerTime(float t) { m_Ld.m_PowerTime = t; }
  bool IsHoldingPhase() const { return m_Ld.m_GadgetPhase >= kHold && m_Ld.m_GadgetPhase <= kAim; }
  void PutAwayGadget();
  void AwaitDraw();
  void RefreshGadgetPose();
  void ClearGadgetPose();
  void UpdateGadgetLogical(float dt);
  const PoseRecord& GetPoseRecord() const { return m_Record; }

  // --- the meshes and their locators (ZarnPoserMesh.cpp) ---
  static constexpr const char* kZarnMesh = "Zarn";
  // Where a named locator lies in the world: the held equipment's mesh is
  // asked first (while a pose number names equipment), then the creature's
  // own. It comes
  // from the meshes' rest poses and the block's placement, so it is the same
  // whether or not anything is drawn. False and zero when neither mesh has
  // the locator (or the meshes are not loaded).
  bool GetLocatorPosition(const char* pszLocator, float afOut[3]) const;
  // The same, zero when unknown.
  void GetLocatorPosition(const char* pszLocator, float& rX, float& rY, float& rZ) const;
  // A clip of the held equipment's own mesh, by name, that the graphical
  // update then plays on that mesh at the time given (weight 1) for as long
  // as it is found; false (and no clip driven) when the mesh has none of
  // that name. Ignored in a simulation.
  bool FindGadgetOverlayClip(const char* pszName);
  void SetGadgetOverlayTime(float t);
  // A locator of the held equipment's mesh only; zero without equipment
  // posed or without that locator.
  void GetGadgetLocatorPosition(const char* pszLocator, float afOut[3]) const;
  // Hangs another entity's mesh instance at a locator: the held equipment's
  // mesh when it has the locator, else the creature's. Any parent it had is
  // left first. False (nothing attached) without the meshes or the locator.
  bool AttachMesh(XResourceInstance* pInstance, const char* pszLocator);
  void DetachMesh(XResourceInstance* pInstance);
  // At a locator of the held equipment's mesh only (asserted when it fails;
  // nothing without a gadget mesh).
  bool AttachToGadgetMesh(XResourceInstance* pInstance, const char* pszLocator);
  void DetachFromGadgetMesh(XResourceInstance* pInstance);
  // A mesh entity's instance at a locator of the creature's mesh (asserted
  // when it fails). Our meshes carry no skeletal curves, so a request to copy
  // the animation state is refused (reported once) and the mesh hangs alone.
  bool AttachMeshToCreature(BaseMesh* pMesh, const char* pszLocator, bool bCopyAnimations);
  float GraphicalUpdate(float fGraphicalTime) override;
  void ReleaseGraphics() override;
  // The mesh, its tail and team clips and its cosmetic attachments (or the
  // vital hat) from the creature's team.
  void CreateMesh() override;
  // The instances (null until a graphical update made them).
  XResourceInstance* GetCreatureMeshInstance() const { return m_pMesh; }
  XResourceInstance* GetGadgetMeshInstance() const { return m_pGadgetMesh; }
  // The held hat in the head slot (null without one).
  XResourceInstance* GetHatMeshInstance() const;
  XResourceInstance* GetDeathPlungerInstance() const { return m_pPlunger; }
  // The hat mesh's clip of each gadget phase (-1 when missing).
  int32_t GetHatMeshClip(uint32_t uPhase) const {
    return uPhase < kNumGadgetClips ? m_aiHatMeshClips[uPhase] : kInvalidAnimID;
  }
  // The clip the team colour plays ("Team<n>", -1 when missing) and the
  // tint chosen by the last graphical update (0..5).
  int32_t GetTeamColourClip() const { return m_iTeamClip; }
  int32_t GetShownTint() const { return m_iShownTint; }
  static constexpr const char* kDeathPlungerMesh = "IO_DeathPlunger_01";
  static constexpr const char* kDeathPlungerLocator = "Zarn1";
  // The gadget mesh's clip of each gadget phase (-1 when missing).
  int32_t GetGadgetMeshClip(uint32_t uPhase) const {
    return uPhase < kNumGadgetClips ? m_aiGadgetMeshClips[uPhase] : kInvalidAnimID;
  }

  // Look.
  void SetOverriddenTailAngle(bool bOn, float fAngle);
  void ShowThoughtBubble(bool bOn);
  void SetThought(int32_t iKind);

  // The logic update the creature runs every tick (the tail input is in
  // [-1, 1]; facing 1 is one way, anything else the other).
  void LogicUpdate(float fPosX, float fPosY, float fRenderX, float fRenderY, float fTailInput, uint32_t uFacing,
                   bool bVisible, bool bIsCurrent);
  // Where the creature is drawn this tick (its render position): the mesh,
  // sound and gravestone places follow it. The creature gives it before the
  // tick's action, so that what the action starts (a landing's dust, the
  // skid's) starts where the creature is now; the logic update gives it
  // again.
  void SetDrawnPosition(float fRenderX, float fRenderY);
  void UpdateActionLogical(float dt);
  // What the creature knows of its motion this tick: its velocity (for the
  // blast tilt) and whether it touches ground (for the skid).
  void SetCreatureMotion(float vx, float vy, bool bOnGround) {
    m_fVelX = vx;
    m_fVelY = vy;
    m_bGroundContact = bOnGround;
  }

  // The walk speed the creature's walking gives (0..1); presentation only.
  void SetWalkSpeed(float f) { m_fWalkSpeed = f; }
  float GetWalkSpeed() const { return m_fWalkSpeed; }
  const Data& GetData() const { return m_Ld; }
  Data& GetDataForTest() { return m_Ld; }
  const ZarnAnimGroups& GetGroups() const { return m_Groups; }
  // The entities the poser owns (children in the task tree; null only when
  // one could not be made).
  BaseSound* GetWalkSound() const { return m_pWalkSound.Get(); }
  BaseSound* GetGadgetSound(uint32_t i) const { return i < 2 ? m_apGadgetSounds[i].Get() : nullptr; }
  BaseMesh* GetGravestoneMesh() const { return m_pGravestone.Get(); }
  BaseMesh* GetSurrenderFlagMesh() const { return m_pSurrenderFlag.Get(); }
  // Made at set-up for a creature of a computer-controlled team only.
  BaseMesh* GetThoughtBubbleMesh() const { return m_pThoughtBubble.Get(); }
  // The gravestone resource of a team (-1: none named): its group's
  // resource, else the default group's, else kDefaultGravestone.
  static std::string ResolveGravestoneResource(int32_t iTeam);
  // The game time of the tick (seconds), given by the creature at the start
  // of its logic update; timers of the poser are compared against it.
  void SetLogicalTime(float fNow) { m_fNow = fNow; }
  float Now() const { return m_fNow; }

 private:
  enum BodyClip : int32_t {
    kClip_Walk, kClip_Fall, kClip_Breathe, kClip_Jump, kClip_JumpUp, kClip_Backflip, kClip_Forwardflip,
    kClip_JumpStart, kClip_Land, kClip_SkidToStand, kClip_Recover, kClip_Surrender, kClip_RecoverBurried,
    kClip_Electrocuted, kClip_Blastflight, kClip_Skid, kClip_Ninjarope, kClip_Tarzan, kClip_UnderWater,
    kClip_UnderWaterMouth, kClip_Vault, kNumBodyClips
  };
  static const char* const kBodyClipNames[kNumBodyClips];
  static const char* const kTintNames[6];

  float Len(BodyClip c) const { return m_afBodyLength[c]; }
  void CreateOwnedEntities();
  void SetUpGravestone(int32_t iTeam);
  // The team and place the mesh takes its colour and attachments from,
  // then the gravestone.
  void SetUpLook(int32_t iTeam, int32_t iUnit);
  // The main slot's restart: the done flag of actions 17 and 20 cleared,
  // and every clip of the mesh started again by the next graphical update.
  void ClearDoneFlagAndRestartClips();
  void StopWalkSound();
  void RestartWalkSound();
  void StopGadgetSounds();
  void PlayGadgetSound(uint32_t i);
  void RestartMainSlot();
  // The effects (nothing in an AI simulation).
  void SpawnEffectAt(const char* pszEffect, const float afAt[2]);
  void StartSkidEffect();
  void StopSkidEffect();
  void AddReplacedClip(int32_t iClip);
  void TakeGroupEntry(int32_t iGroup, bool bFirstDyingRule);
  void CarryOutPendingRemoval();
  void StartGadgetPhase(float fWeight);
  void ReadPoseRecord(uint32_t uPose);
  void UpdateIdle(float dt, float fNow);
  void CreateThoughtBubble();
  void FindBubbleClips();
  void UpdateThoughtBubble(float dt, float fRenderX, float fRenderY);
  float CurrentLogicalTime() const { return m_fNow; }
  // A round ender has signalled the round's end.
  static bool IsRoundEnding();
  // The meshes' graphical side.
  void ApplyPlacement();
  void RestartAllClips();
  void UpdateActionGraphical();
  void UpdateTints();
  void PlaceHatMesh();
  void FindHatClips();
  void RemovePlunger();
  void ZeroClipOnAll(int32_t iCreatureClip);
  void UpdateGadgetMesh();
  void CreateGadgetMesh();
  void RemoveGadgetMesh();
  void HideGadget();
  void ZeroGadgetMeshWeights();
  void UpdateGadgetGraphical();
  // Plays a gadget clip at a time and weight on the creature's mesh and on
  // the gadget mesh (A); weight 0 on both (Z).
  void PlayGadgetClip(uint32_t uClip, float fTime, float fWeight);
  void ZeroGadgetClip(uint32_t uClip);
  void PlayCreatureClip(int32_t iClip, float fTime, float fWeight);
  // The rest transform of a locator of the shown gadget mesh relative to the
  // creature's mesh (its attachment point's transform included); false
  // without one.
  bool FindGadgetLocator(const char* pszLocator, XMatrix43f& rOut) const;
  // Where a point at that rest transform of the creature's mesh lies, the
  // mesh placed by the block (position, rotation, scale with the facing).
  void PlaceLocator(const XMatrix43f& mRest, float afOut[3]) const;

  Data m_Ld;
  ZarnAnimGroups m_Groups;
  PoseRecord m_Record;
  int32_t m_aiBodyClip[kNumBodyClips];
  float m_afBodyLength[kNumBodyClips];
  int32_t m_aiTint[6];
  float m_fTintBurntLength = 0.0f;
  int32_t m_aiPrevGadgetClips[kNumGadgetClips];
  int32_t m_aiReplaced[5];
  float m_fActingMin = 1.0f, m_fActingMax = 3.0f, m_fWalkSoundLoop = 0.5833f, m_fBlastedDelay = 0.0f;
  float m_fVelX = 0.0f, m_fVelY = 0.0f;
  bool m_bGroundContact = false;
  float m_fWalkSpeed = 1.0f;
  float m_fNow = 0.0f;
  float m_fBubbleStart = 0.0f, m_fBubbleEnd = 0.0f;
  bool m_bIsCurrent = false;
  bool m_bVisibilityApplied = false;
  bool m_bGroupsLoaded = false;
  QebPtr<BaseSound> m_pWalkSound;
  QebPtr<BaseSound> m_apGadgetSounds[2];
  QebPtr<BaseMesh> m_pGravestone;
  QebPtr<BaseMesh> m_pSurrenderFlag;
  QebPtr<BaseMesh> m_pThoughtBubble;
  // The bubble mesh's clips: "Start", "End", "Loop", then the thoughts.
  enum { kBubble_Start, kBubble_End, kBubble_Loop, kBubble_FirstThought, kNumBubbleClips = 3 + kNumThoughts };
  int32_t m_aiBubbleClip[kNumBubbleClips];
  const XAnimClipLibrary* m_pBubbleClipsOf = nullptr;
  // The meshes' graphical side (not logical: rebuilt from the block).
  XResourceInstance* m_pGadgetMesh = nullptr;  // counted
  XResourceInstance* m_pPlunger = nullptr;     // counted
  int32_t m_iPlungerDie = kInvalidAnimID;
  int32_t m_aiTailClip[2] = {kInvalidAnimID, kInvalidAnimID};
  int32_t m_iTeamClip = kInvalidAnimID;
  int32_t m_iShownTint = 5;
  int32_t m_iTeam = -1, m_iUnit = -1;
  uint32_t m_uShownAction = 0;
  bool m_bFirstGraphicalRun = true;
  // Marked by the logic update, applied once by the next graphical update.
  bool m_bApplyPlacement = false;
  bool m_bRestartAllClips = false;
  bool m_bGadgetWeightsDirty = false;
  bool m_bGadgetChanged = false;
  int32_t m_aiHatMeshClips[kNumGadgetClips] = {kInvalidAnimID, kInvalidAnimID, kInvalidAnimID, kInvalidAnimID,
                                               kInvalidAnimID, kInvalidAnimID, kInvalidAnimID, kInvalidAnimID,
                                               kInvalidAnimID, kInvalidAnimID};
  int64_t m_iMeshShownPose = -1;               // the pose number whose mesh is shown
  uint32_t m_uShownResourceHash = 0;
  bool m_bRecordChanged = false;
  int32_t m_aiGadgetMeshClips[kNumGadgetClips];
};

static_assert(sizeof(ZarnPoser::Data) == ZarnPoser::kOwnDataSize);
static_assert(offsetof(ZarnPoser::Data, m_Action) == 72);
static_assert(offsetof(ZarnPoser::Data, m_Main) == 76);
static_assert(offsetof(ZarnPoser::Data, m_Rands) == 304);
static_assert(sizeof(XRandomLatch) == 8);
