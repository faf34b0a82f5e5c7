// SheepOnARopePayload: a sheep that carries its own ninja rope. Its owner
// steers it with the left, right, up and down controls and fires, swings
// on and lets go of the rope with the fire control, as a creature uses a
// ninja rope; the rope controller (a child of the payload) does the roping.
// Hanging on the rope it passes through what it meets; once it has let go
// it goes off at its first contact. The rope points it hangs from are part
// of its 1,124-byte block, in front of the animal's, so snapshots and
// replays carry them. The sheep on a long rope and the goat on a rope
// derive from it.
#pragma once

#include <cstddef>

#include "game/equipment/AnimalPayload.h"
#include "game/equipment/PayloadInputLink.h"
#include "game/input/PropertyInput.h"
#include "qeb/xbase/XString.h"

class NinjaRopePhysics;

class SheepOnARopePayload : public AnimalPayload {
  QEB_DECLARE_CLASS_RECORD(SheepOnARopePayload, XEntityClass)

 public:
  static constexpr const char* kInputKey = "SheepOnARopePayload";
  enum Input : int32_t { kInput_Left = 0, kInput_Right, kInput_Up, kInput_Down, kInput_Fire };
  // Below this (|vx| + |vy|) a rebound with the rope flag is helped on.
  static constexpr float kSlowRebound = 16.0f;

  struct RopeBlock {
    PropertyInput<5> m_Input;
    int32_t m_LinkID;
    RopePoint m_Rope[kMaxRopePoints];
    uint8_t m_RopeAnimOn;
    uint8_t m_ImpactNoted;
    uint8_t m_FireNoted;
    uint8_t m_LetGoOnce;
    int32_t m_Controls[4];
    float m_Spin;
    float m_SpinSpeed;
    uint8_t m_RopeFlag;
    uint8_t m_HasFireAnim;
    uint8_t m_FireSoundPending;
    uint8_t m_ImpactSoundPending;
    int32_t m_SwishDirection;
    uint8_t m_SwishPending;
    uint8_t m_Pad0[3];
    float m_SoundPosition[2];
  };
  static constexpr uint32_t kOwnDataSize = 1124;

  SheepOnARopePayload();
  ~SheepOnARopePayload() override;

  void Initialize() override;
  void OnRemoved() override;
  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float fGraphicalTime) override;
  TASK_DECLARE_LOGICAL_DATA()
  // The block, its rope points (finite) and, behind the bases' blocks, the
  // physics block's point count (at most the block's 128 points).
  bool IsValidRestore(const uint8_t* pData);
  static bool IsValidBlock(const uint8_t* pBlock);
  void RemoveFromPlay() override;
  bool Collide(PhysicsEntity* pOther, int32_t iDirection) override;
  void Rebound(PhysicsEntity* pOther) override;
  RopePoint* GetRopeData() override { return m_Rope.m_Rope; }
  const RopePoint* GetRopeDataConst() const override { return m_Rope.m_Rope; }
  float PayloadLogicUpdate(float fLogicalTime) override;
  int32_t GetEquipID() override { return 30; }
  void Drop(const PayloadDrop& drop) override;
  void HandleGadgetInput(PayloadInputQuery& rQuery) override;

  // --- new operations ---
  virtual bool GetRopeFlag() { return m_Rope.m_RopeFlag != 0; }
  virtual void SetRopeFlag(bool b) { m_Rope.m_RopeFlag = b ? 1 : 0; }
  virtual void CreateRopePhysics();

  void OnTriggerEvent(const LogicalGuiInput::Event& rEvent);
  const RopeBlock& GetRopeBlock() const { return m_Rope; }
  NinjaRopePhysics* GetRopePhysics() const { return m_pRopePhysics; }
  int32_t GetRopeState() const;
  // The sounds played so far (for the swish's count).
  uint32_t GetSwishCount() const { return m_uSwishes; }

 protected:
  // The rope's class; the goat's is the stretchy one.
  void MakeRopePhysics(const GUID& clsid);
  NinjaRopePhysics* m_pRopePhysics = nullptr;
  float m_DeadZones[4] = {0.0f, 0.0f, 0.0f, 0.0f};

 private:
  RopeBlock m_Rope;
  PayloadInputLink m_Link;
  XString m_FireSound, m_ImpactSound, m_ImpactEffect, m_SwishSound;
  bool m_bInGraphicalStep = false;
  uint32_t m_uSwishes = 0;
  // The rope state the match log last named (presentation only: a restored
  // or replayed block never reads it).
  int32_t m_iLoggedRopeState = 0;
  void LogRopeState(int32_t iState, bool bSwished);
};

static_assert(sizeof(SheepOnARopePayload::RopeBlock) == SheepOnARopePayload::kOwnDataSize);
static_assert(offsetof(SheepOnARopePayload::RopeBlock, m_LinkID) == 48);
static_assert(offsetof(SheepOnARopePayload::RopeBlock, m_Rope) == 52);
static_assert(offsetof(SheepOnARopePayload::RopeBlock, m_RopeAnimOn) == 1076);
static_assert(offsetof(SheepOnARopePayload::RopeBlock, m_Controls) == 1080);
static_assert(offsetof(SheepOnARopePayload::RopeBlock, m_SwishDirection) == 1108);
