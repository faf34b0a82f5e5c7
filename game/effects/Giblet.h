// One piece of debris: a physics entity that its pool made once, keeps
// suspended, and launches again and again. It flies with its description's
// mass, bounce, friction, wind and gravity values, spins and drifts in
// depth with its mesh, plays its impact sound when it hits something fast
// enough, turns spent (falling through the land) when its time is up or it
// has bounced enough, and leaves play when it falls out of the world.
//
// Its 36-byte block stands in front of the physics entity's data. The
// return to its pool is decided by the logical update that takes it out of
// play (the suspension is immediate), never by whether its mesh is ready or
// drawn, so a run without rendering keeps the same pools.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/effects/GibletDesc.h"
#include "game/world/PhysicsEntity.h"
#include "qeb/xapp/XEntityClass.h"

class BaseMesh;

inline constexpr GUID CLSID_Giblet = {
    0x5B0E6E2C, 0x7A41, 0x4C39, {0x8F, 0x52, 0x1D, 0x3B, 0x94, 0xC6, 0x27, 0xE8}};

class Giblet : public PhysicsEntity {
  QEB_DECLARE_CLASS_RECORD(Giblet, XEntityClass)

 public:
  enum State : uint32_t { kState_Idle = 0, kState_Flying = 1, kState_Spent = 2 };
  // Collides with the land and the sea; a spent piece only with the sea.
  static constexpr int32_t kFilter_Flying = (1 << TaskType_Land) | (1 << TaskType_Ocean);
  static constexpr int32_t kFilter_Spent = 1 << TaskType_Ocean;
  static constexpr float kImpactSpeed = 2.0f;
  static constexpr float kImpactScale = 20.0f;
  static constexpr float kBounceGrace = 1.0f;
  static constexpr float kMaxDepthSpeed = 20.0f;
  static constexpr const char* kMeshLayer = "FWDP_Transparent:WS_RenderGeometry_GameMID";

  struct Data {
    uint32_t m_State;
    uint32_t m_BounceCount;
    float m_SpinAngle;  // turns
    float m_LaunchTime;
    float m_ExpiryTime;
    float m_DepthSpeed;
    float m_DepthOffset;
    uint8_t m_ImpactPending;
    uint8_t m_Pad[3];
    float m_ImpactStrength;
  };
  static constexpr uint32_t kOwnDataSize = 36;

  Giblet();
  ~Giblet() override;

  // Copies the description, makes the mesh, sets the physics type and mask
  // and waits, suspended, in its pool.
  void Configure(const GibletDesc& desc, uint32_t uSerial);
  // Launches from a legacy position with a world velocity (not zero) until
  // the logical time fExpiry.
  void Launch(const CollisionVec2& legacyPosition, const CollisionVec2& worldVelocity, float fExpiry);
  // Gives the physics step the description's values; false (and a report)
  // when the placement check refuses the current position.
  bool MakeDynamic();
  void PlayImpactSound(float fStrength);

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void ReleaseGraphics() override;
  void RemoveFromPlay() override;
  bool Collide(PhysicsEntity* pOther, int32_t iDirection) override;
  // A spare its pool never launched is out of the physics step and only its
  // pool reaches it, by launching it (which resumes it).
  bool KeepsDataWhileResting() const override { return !HasBeenInPlay(); }
  void OnEnteredSea() override;
  TASK_DECLARE_LOGICAL_DATA()
  // A giblet out of play is a free entry of its pool (the pool launches any
  // that is not active): its flags and state only, as what it last did
  // counts for nothing until it is launched again.
  uint32_t SaveSummedData(uint8_t* pOut) override;
  void StreamSummedData(TickSums::Stream& rStream) override;
  // That form changes only by marked writes: the flags and every write of
  // the state mark the giblet.
  bool MarksLogicalWrites() const override { return (GetFlags() & kActive) == 0; }

  // Physics rotation phase: the fraction of a turn of the step's angle.
  float GetRotationPhase() const;
  const GibletDesc& GetDesc() const { return m_Desc; }
  uint32_t GetSerial() const { return m_uSerial; }
  const Data& GetGibletData() const { return m_GLd; }
  uint32_t GetState() const { return m_GLd.m_State; }
  BaseMesh* GetMesh() const { return m_pMesh.Get(); }
  bool IsActive() const { return (GetFlags() & kActive) != 0; }
  // True for a block from outside that may be used.
  static bool IsValidData(const Data& d);

 private:
  Data m_GLd;
  GibletDesc m_Desc;
  uint32_t m_uSerial = 0;
  QebPtr<BaseMesh> m_pMesh;
};

static_assert(sizeof(Giblet::Data) == Giblet::kOwnDataSize);
static_assert(offsetof(Giblet::Data, m_ImpactPending) == 28);
static_assert(offsetof(Giblet::Data, m_ImpactStrength) == 32);
