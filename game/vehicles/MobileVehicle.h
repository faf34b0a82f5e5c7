// The driven vehicle: its occupant steers it with the creature's own
// movement controls. Six inputs (Up, Down, Left, Right, JumpPrimary,
// JumpSecondary) come through the logical input tree while the vehicle's
// weapon is the active gadget; every tick they become a drive vector for the
// vehicle's physical parts and run the jump sequence (pre-jump, jump, double
// jump in the air). The parts do the moving: the walking part rolls along
// the land, the hover part flies.
//
// Its 104-byte block goes before the vehicle base's. The move, turn and jump
// clips play on the vehicle's channels (when its mesh names them), the
// engine, land-move and jump sounds fire as events, and a landing shakes the
// camera; no particle effects are started, and the pad rumble goes to the
// pad interaction manager, which answers no handle here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/input/PropertyInput.h"
#include "game/vehicles/BaseVehicle.h"

class MobileVehicle : public BaseVehicle {
  QEB_DECLARE_CLASS_RECORD(MobileVehicle, XEntityClass)

 public:
  static constexpr const char* kInputKey = "MobileVehicle";

  enum Input : int32_t {
    kInput_Up,
    kInput_Down,
    kInput_Left,
    kInput_Right,
    kInput_JumpPrimary,
    kInput_JumpSecondary,
    kNumInputs
  };
  enum JumpState : int32_t { kJumpState_None, kJumpState_PreJump, kJumpState_Jumping };
  enum JumpKind : int32_t { kJumpKind_None, kJumpKind_Up, kJumpKind_Forward, kJumpKind_Double };
  // Flags of the block.
  static constexpr uint8_t kMobile_Moving = 0x01;
  static constexpr uint8_t kMobile_Jumping = 0x02;
  static constexpr uint8_t kMobile_JumpingChanged = 0x04;
  static constexpr uint8_t kMobile_InputEnabled = 0x08;
  static constexpr uint8_t kMobile_DoubleJumping = 0x10;
  // Input permissions of the vehicle's gadget params.
  static constexpr int32_t kPermit_Move = 1, kPermit_Jump = 2, kPermit_Turn = 3, kPermit_AirControl = 17;

  using InputBlock = PropertyInput<kNumInputs>;
  struct MobileData {
    InputBlock m_Input;
    int32_t m_DriveFacing;
    float m_DriveVelocity[2];
    float m_LastReportedPos[2];
    uint8_t m_Flags;
    uint8_t m_Pad[3];
    float m_PreJumpTimer;
    int32_t m_JumpState;
    int32_t m_JumpKind;
    int32_t m_JumpAnimState;
    uint32_t m_TicksWithoutDoubleJump;
    float m_DoubleJumpEffectEnd;
  };
  static_assert(sizeof(MobileData) == 104);
  static_assert(offsetof(MobileData, m_DriveFacing) == 56 && offsetof(MobileData, m_Flags) == 76 &&
                offsetof(MobileData, m_DoubleJumpEffectEnd) == 100);
  static constexpr uint32_t kOwnDataSize = sizeof(MobileData);

  MobileVehicle();
  ~MobileVehicle() override;

  // --- task tree, pool and turn ---
  void Initialize() override;
  void OnRemoved() override;
  float LogicUpdate(float fLogicalTime) override;
  void SetUpVehicle(const CollisionVec2& position, int32_t iFacing, int32_t iHealth,
                    int32_t iMaxHealth) override;
  void OnTurnStart() override;
  void OnTurnEnd() override;
  void PlaceAt(const CollisionVec2& position, const CollisionVec2& velocity, int32_t iMoveKind,
               int32_t iFacing) override;
  void SetGadgetActive(bool bActive) override;
  void Sink() override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()

  // --- what the kinds change ---
  virtual bool CanJump();
  // The engine sound's parameter (none in the base) and its value.
  virtual const char* GetEngineSoundParamName() { return nullptr; }
  virtual float GetEngineSoundParamValue() { return 0.0f; }
  // An occupant, not sinking, and the pool's effects not released.
  virtual bool ShouldPlayEngineSound();
  // A move clip, a rising jump clip plays on the main channel.
  bool IsBusyA() override;
  bool IsBusyB() override;
  void UpdateAnimations(float fTime) override;
  void UpdateSounds() override;
  // The landing: the camera shakes by the kind's "LandingShake".
  void OnSettleImpact() override;
  // A shown vehicle's engine, move, jump, landing and double-jump effects.
  void UpdateEffects(float fTime) override;
  // The move effects on the side the vehicle faces while a move clip plays.
  virtual void UpdateMoveParticles(float fTime);
  virtual int32_t GetDoubleJumpInput() { return kInput_Up; }
  bool IsDriving() override;

  // --- driving ---
  // The per-tick drive and jump step.
  void UpdateDriving(float fTime);
  // The AI's drive: the four direction inputs from the direction of a move
  // kind (AIMoveKind), one drive step, and the primary part at full speed
  // at once.
  void DriveInDirection(float fTime, int32_t iMoveKind);
  // The AI's presses: > 1e-9 positive, < -1e-9 negative, else a release.
  void SetInputValue(int32_t iInput, float fValue);
  void ClearInputValue(int32_t iInput);
  void ClearInputEdges();
  void ResetInput();
  bool IsPrimaryPartAtFullSpeed();
  CollisionVec2 GetDriveVelocity() const {
    return {m_MobileLd.m_DriveVelocity[0], m_MobileLd.m_DriveVelocity[1]};
  }
  bool IsPreJumping() const { return m_MobileLd.m_JumpState == kJumpState_PreJump; }
  void ResumeJumpLoop();
  // A pre-jump counts as jumping, as it does for a creature on foot.
  bool IsJumpUnderway() const override { return IsPreJumping() || BaseVehicle::IsJumpUnderway(); }
  bool IsInputEnabled() const { return (m_MobileLd.m_Flags & kMobile_InputEnabled) != 0; }

  // --- what the driver's unit answers (the creature's unit queries) ---
  // Landed: the vehicle's landed flag, or when forced a fresh ground test
  // of its primary part (a settled vehicle counts as landed).
  bool IsLandedNow(bool bForce);
  // Landed, not driving and no jump under way.
  bool IsAtRest(bool bForce);
  // Landed and not flying.
  bool IsStanding(bool bForce);
  // The primary part flies (a hover part taking off or under thrust).
  bool IsFlying();
  // The primary part's velocity (world, y up); zero without one.
  CollisionVec2 GetPrimaryPartVelocity();

  // A routed input event (the logical input tree's handler).
  void HandleInputEvent(const LogicalGuiInput::Event& rEvent);
  float GetInputValue(int32_t iInput) const;
  uint8_t GetInputState(int32_t iInput) const;

  const MobileData& GetMobileData() const { return m_MobileLd; }
  // The whole chain from this block to the vehicle base's: checked before
  // any of it is used.
  static bool IsValidData(const MobileData& d);
  static bool IsValidChain(const uint8_t* pIn);

  // The tweak values as read at set-up (tests).
  float GetPreJumpSecs() const { return m_fPreJumpSecs; }
  void SetPreJumpSecs(float f) { m_fPreJumpSecs = f; }

 protected:
  // A kind without parts of its own gets one carried part with its body mask.
  void CreateParts() override;
  // The jump clips (start, rising, loop, land) and the move clips (start,
  // left, right, end, turn) on the vehicle's channels.
  void UpdateJumpAnims(float fTime);
  virtual void UpdateMoveAnims(float fTime);
  // The jump clip of the jump clip state, moving the state on.
  virtual void SelectJumpAnim(bool bInJump, int32_t iCurrent, int32_t& iAnim, bool& bLoop);
  // Told once a jump clip has been asked for on its channel; the answer is
  // the kind's to give (the jump clips never wait on it).
  virtual bool OnJumpAnimStarted() { return true; }
  enum MoveAnim : int32_t { kMove_Left, kMove_Right, kMove_Start, kMove_End, kMove_Turn, kMoveAnimCount };
  // Entries 1 to 4 of the jump clip table (0 is the clip shown now).
  enum JumpAnim : int32_t { kJump_Start = 1, kJump_Right, kJump_Loop, kJump_Land, kJumpAnimCount };
  int32_t GetMoveAnim(int32_t i) const { return FindAnim(m_MoveAnimNames[i]); }
  int32_t GetJumpAnim(int32_t i) const { return i >= kJump_Start && i < kJumpAnimCount ? FindAnim(m_JumpAnimNames[i]) : -1; }
  void UpdateRumble();
  void PostTriggerProbe(const CollisionVec2& at);

  MobileData m_MobileLd;

 private:
  static bool OnInputMessage(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);
  bool CheckInput(int32_t iInput, int line) const;
  void LinkInput(bool bOn);
  bool HasAnyPartJumping();
  void PlayJumpSound(const std::string& strSound);

  float m_fPreJumpSecs = 0.0f;
  bool m_bFaceDrivingDirection = false;
  bool m_bCanJumpWhenFiring = false;
  bool m_bMatchAnimToSpeed = false;
  float m_fMoveAnimSpeedFactor = 0.0f;
  float m_fDriveMaxSpeed = 0.0f;
  float m_fRumbleDropoffStart = 0.0f;
  float m_fRumbleDropoffEnd = 0.0f;
  uint8_t m_uRumbleSmall = 0;
  uint8_t m_uRumbleLarge = 0;
  float m_afDeadZones[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // Left, Right, Up, DoubleJump
  bool m_bRumbleActive = false;
  int32_t m_iRumbleHandle = -1;
  bool m_bInputRegistered = false;
  std::string m_MoveAnimNames[kMoveAnimCount];
  std::string m_JumpAnimNames[kJumpAnimCount];
  std::string m_AfterTouchAnimName;
  // "EngineSound", "LandMoveSound", "JumpSound", "DoubleJumpSound"; whether
  // the two running sounds run (no sound can be asked).
  std::string m_EngineSound, m_LandMoveSound, m_JumpSound, m_DoubleJumpSound;
  // "DoubleJumpParticleDurtion": the double jump's effect lives at least so
  // long (seconds).
  float m_fDoubleJumpParticleDuration = 0.0f;
  bool m_bEngineSoundOn = false;
  bool m_bLandMoveSoundOn = false;
  // "LandingShake": duration, fade-off, magnitude x and y, frequency x and y.
  float m_afLandingShake[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
};
