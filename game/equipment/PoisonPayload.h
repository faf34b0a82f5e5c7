// PoisonPayload: a cloud of gas released as a chained payload. It drifts
// with the wind and a random wobble while it rises, grows from its minimum
// to its maximum radius over its life, and poisons every creature on foot
// that it reaches. It moves itself (it is never in the collision lists);
// a cloud dropped inside land leaves play at once.
//
// Its look: the mesh loops "Float" and poses "Lifetime" at the cloud's life;
// the gas sound ("GasSound") follows it until it leaves play; with
// "DebugLinesOn" a green circle of the poisoning radius is drawn each frame.
//
// Its 36-byte logical block goes into the snapshot in front of the base
// payload's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/equipment/BasePayload.h"

class BaseSound;

class PoisonPayload : public BasePayload {
  QEB_DECLARE_CLASS_RECORD(PoisonPayload, XEntityClass)

 public:
  // Creatures on foot: Zarn, ZarnMoving, ZarnJumping, ZarnRoping, ZarnBatting.
  static constexpr uint32_t kPoisonedTypes = 0x13Cu;
  static constexpr float kFallbackGrowthRate = 0.015f;

  struct PoisonBlock {
    float m_Life;
    float m_GrowthRate;
    uint32_t m_MinRadius;
    uint32_t m_MaxRadius;
    int32_t m_PoisonPoints;
    float m_Drag;
    float m_Lift;
    int32_t m_FloatAnimId;
    int32_t m_LifetimeAnimId;
  };
  static constexpr uint32_t kOwnDataSize = 36;

  PoisonPayload();
  ~PoisonPayload() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float fGraphicalTime) override;
  void RemoveFromPlay() override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()
  // A poison block from outside: life and growth numbers in range, radii
  // ordered and below the landscape's size, animation ids -1 or more.
  static bool IsValidBlock(const uint8_t* pBlock);

  // The cloud moves itself: it never joins the collision lists.
  void SetCollisionActive(bool) override {}
  int32_t GetEquipID() override { return 39; }
  void Drop(const PayloadDrop& drop) override;
  uint32_t GetDropCollisionTypes() override { return 1u << TaskType_Land; }

  // The radius at the life fraction t: min + (max - min) x t.
  float GetRadius(float fLife) const;
  const PoisonBlock& GetPoisonBlock() const { return m_Poison; }
  BaseSound* GetGasSound() const { return m_pGasSound; }
  bool AreDebugLinesOn() const { return m_bDebugLines; }
  // The layer the debug circle is drawn in.
  static constexpr const char* kDebugLayer = "PostProcessA:PPL_Debug";
  static constexpr uint32_t kDebugCircleSegments = 12;
  // For tests that tune the cloud without equipment data (applied at the
  // next drop in place of the data's values).
  struct Tuning {
    float m_GrowthRateBase, m_GrowthRateVariance, m_Drag, m_Lift;
    uint32_t m_MinRadius, m_MaxRadius;
    int32_t m_PoisonPoints;
  };
  void SetTuning(const Tuning& tuning);

 private:
  void PoisonCreatures();
  void DrawDebugCircle();

  PoisonBlock m_Poison;
  // Presentation, outside the snapshot.
  BaseSound* m_pGasSound = nullptr;
  bool m_bDebugLines = false;
  Tuning m_Tuning;
  bool m_bTuned = false;
};

static_assert(sizeof(PoisonPayload::PoisonBlock) == PoisonPayload::kOwnDataSize);
static_assert(offsetof(PoisonPayload::PoisonBlock, m_MinRadius) == 8);
static_assert(offsetof(PoisonPayload::PoisonBlock, m_Drag) == 20);
static_assert(offsetof(PoisonPayload::PoisonBlock, m_LifetimeAnimId) == 32);
