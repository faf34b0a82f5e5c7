// The rope controller of one physics entity (the roper: a creature on the
// ninja rope, or a payload that swings on a rope). It fires a hook along the
// aim, attaches the rope where the hook meets land, turns the owner's input
// into swinging and reeling, releases the rope and counts the ropes left.
//
// It has no update of its own: the owning gadget or payload calls SetInputs,
// Update and UpdateGraphics every tick. Its 88-byte block is logical data in
// front of the task object's; a restored block with a state outside 0..5 or
// a flag byte other than 0 or 1 is refused whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/tasktree/BaseEntity.h"

class PhysicsEntity;
namespace QebScript {
class Datum;
}

inline constexpr GUID CLSID_NinjaRopePhysics = {
    0x6FFEA6CD, 0xBB6A, 0x4D0F, {0xAD, 0x4A, 0xDC, 0xD6, 0x88, 0xE6, 0xD4, 0x85}};

class NinjaRopePhysics : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(NinjaRopePhysics, XEntityClass)

 public:
  enum State : int32_t {
    kState_Idle = 0,
    kState_Firing = 1,
    kState_Attached = 2,
    kState_Released = 3,
    kState_Finished = 4,
    kState_Finished2 = 5,
  };
  static constexpr int32_t kUnlimitedRopes = 255;
  static constexpr int32_t kUnlimitedRopesToo = 9999;
  // Restored lengths and places lie inside this (see IsValidData).
  static constexpr float kPlaceLimit = 16777216.0f;
  // The commentary line that shows the ropes left ("NumRopes").
  static constexpr uint32_t kCommentRopesLeft = 27;
  // A hook must take hold further away than this to attach.
  static constexpr int32_t kMinHookDistance = 8;

  struct Data {
    int32_t m_SwingLeft;
    int32_t m_SwingRight;
    int32_t m_ReelIn;
    int32_t m_ReelOut;
    int32_t m_FireRequest;
    uint8_t m_Reserved20[8];
    int32_t m_State;
    int32_t m_PrevState;
    uint8_t m_Attached;
    uint8_t m_Firing;
    uint8_t m_Reserved38[2];
    int32_t m_WholeLength;
    float m_AimAngle;  // turns: 0 down, 0.25 right, 0.5 up, 0.75 left (legacy)
    uint8_t m_Reserved48[4];
    uint8_t m_SwingApplied;
    uint8_t m_Reserved53[3];
    float m_Travelled;
    uint8_t m_Missed;
    uint8_t m_Hooked;
    uint8_t m_ReleaseRequest;
    uint8_t m_ReleaseRequest2;
    float m_HookX, m_HookY;
    float m_AimValue;  // 0 straight down .. 1 straight up
    int32_t m_FacingRight;
    int32_t m_RopesLeft;
    uint8_t m_Reserved84;
    uint8_t m_ReleasedOnce;
    uint8_t m_Reserved86[2];
  };
  static constexpr uint32_t kOwnDataSize = 88;

  NinjaRopePhysics();
  ~NinjaRopePhysics() override;

  void Initialize() override {}
  TASK_DECLARE_LOGICAL_DATA()
  // Every function that writes the rope's block watches it (or marks it):
  // an idle rope keeps its per-tick checksum hash. A subclass with a block
  // of its own says whether it marks that too.
  bool MarksLogicalWrites() const override { return true; }

  static bool IsValidData(const Data& d);

  virtual void UpdateFiring();
  virtual void UseNormalRopeLimit();
  virtual void Fire(float fAimTurns);
  virtual void FireAtAim();
  virtual void Cancel();
  virtual void ApplyInput();
  virtual void UpdateAimLine();

  // Reads the aim limits from the game options, clears the block (255 ropes)
  // and forgets the roper.
  void ResetRope();
  // The five rope settings of the owner's data; each missing one is reported.
  void ReadSettings(const QebScript::Datum* pDatum);
  void SetInputs(bool bLeft, bool bRight, bool bReelIn, bool bReelOut, bool bFire, bool bFacingRight);
  // Degrees from straight up (0 up, 90 level, 180 down).
  void SetAim(float fDegrees);
  void SetState(int32_t iState);
  void Detach();
  // The per-tick step; answers the logic tick.
  float Update();
  // The flying rope's line, then the roper's own graphics.
  float UpdateGraphics();

  void SetRoper(PhysicsEntity* pRoper) { m_pRoper = pRoper; }
  PhysicsEntity* GetRoper() const { return m_pRoper; }
  void SetRopesLeft(int32_t iRopes) { SetLogical(m_RopeLd.m_RopesLeft, iRopes); }
  void SetSettings(float fMinLength, float fMaxLength, float fFireSpeed, float fReelSpeed, float fSwingSpeed);
  const Data& GetRopeData() const { return m_RopeLd; }
  int32_t GetState() const { return m_RopeLd.m_State; }
  bool IsHooked() const { return m_RopeLd.m_Hooked != 0; }
  bool IsFiring() const { return m_RopeLd.m_Firing != 0; }
  // The flying rope's segment drawn last (legacy points).
  void GetAimLine(float (&afOut)[4]) const;

 protected:
  // The first of count + 1 steps from (x, y) that meets land, or -1.
  static int32_t FindLandStep(float x, float y, float dx, float dy, int32_t iCount);
  void EnterFinished();

  Data m_RopeLd;
  PhysicsEntity* m_pRoper = nullptr;
  float m_AimAngleMin = 0.0f;
  float m_AimAngleMax = 1.0f;
  float m_MinLength = 0.0f;
  float m_MaxLength = 0.0f;
  float m_FireSpeed = 0.0f;
  float m_ReelSpeed = 0.0f;
  float m_SwingSpeed = 0.0f;
  float m_AimLine[4] = {};
};

static_assert(sizeof(NinjaRopePhysics::Data) == NinjaRopePhysics::kOwnDataSize);
static_assert(offsetof(NinjaRopePhysics::Data, m_State) == 28);
static_assert(offsetof(NinjaRopePhysics::Data, m_Attached) == 36);
static_assert(offsetof(NinjaRopePhysics::Data, m_WholeLength) == 40);
static_assert(offsetof(NinjaRopePhysics::Data, m_AimAngle) == 44);
static_assert(offsetof(NinjaRopePhysics::Data, m_SwingApplied) == 52);
static_assert(offsetof(NinjaRopePhysics::Data, m_Travelled) == 56);
static_assert(offsetof(NinjaRopePhysics::Data, m_Missed) == 60);
static_assert(offsetof(NinjaRopePhysics::Data, m_HookX) == 64);
static_assert(offsetof(NinjaRopePhysics::Data, m_AimValue) == 72);
static_assert(offsetof(NinjaRopePhysics::Data, m_RopesLeft) == 80);
static_assert(offsetof(NinjaRopePhysics::Data, m_ReleasedOnce) == 85);
