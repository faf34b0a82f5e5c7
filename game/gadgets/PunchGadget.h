// The melee gadget (gadget kind 8, and the base of the fire punch, mech
// slam, kamikaze and blow torch): after a wind-up the owner strikes a
// rectangle in front of it a given number of times; every creature, crate,
// object or vehicle whose collision rectangle overlaps it takes the
// gadget's explosion directly and is pushed away. A punched creature that
// leaves the world or lands in the sea can set off a fanfare.
//
// Its 40-byte logical block goes before the BaseGadget block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/gadgets/BaseGadget.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/render/PostEffectDesc.h"
#include "game/world/CollisionMask.h"
#include "qeb/xmath/XVector2.h"

class BaseMesh;
class BaseSound;
class PhysicsEntity;

class PunchGadget : public BaseGadget {
  QEB_DECLARE_CLASS_RECORD(PunchGadget, XEntityClass)

 public:
  enum PunchState : int32_t { kPunch_Ready, kPunch_WindUp, kPunch_Punching, kPunch_BackFlip, kPunch_Completing,
                              kPunch_Done, kPunch_Max };
  // An entity moving faster than this on an axis counts as moving.
  static constexpr float kMovingEpsilon = 1.52587890625e-05f;

  struct PunchData {
    int32_t m_State;
    uint8_t m_PlaysFanfare;
    uint8_t m_FanfareDone;
    uint8_t m_Pad0[2];
    int32_t m_FanfareCreature;  // -1 none
    uint8_t m_DebugLines;
    uint8_t m_FixedOffset;
    uint8_t m_Pad1[2];
    int32_t m_PunchesThrown;
    uint32_t m_PunchesAllowed;
    float m_Timer;
    uint8_t m_Moved;
    uint8_t m_SwingSoundDue;
    uint8_t m_ImpactSoundDue;
    uint8_t m_FanfareDue;
    float m_SoundX, m_SoundY;  // world
  };
  static_assert(sizeof(PunchData) == 40);
  static_assert(offsetof(PunchData, m_FanfareCreature) == 8 && offsetof(PunchData, m_PunchesThrown) == 16);
  static_assert(offsetof(PunchData, m_Timer) == 24 && offsetof(PunchData, m_SoundX) == 32);
  static constexpr uint32_t kOwnDataSize = sizeof(PunchData);

  PunchGadget();

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  // The secondary mesh follows its locator on the owner and shows while the
  // owner holds the equipment.
  float GraphicalUpdate(float fGraphicalTime) override;
  bool IsReadyToSuspend() override;
  TASK_DECLARE_LOGICAL_DATA()

  void Deselect(GadgetParams* pParams) override;
  void SetUp(int32_t iEquip, const QebScript::Datum* pEquipDatum) override;
  void Select(GadgetParams* pParams) override;
  void UpdateGadget(GadgetParams& rParams) override;

  virtual void UpdateFanfare(GadgetParams& rParams);
  virtual void PlayFanfare();

  // The centre of the target area for an owner at a world position.
  XVector2f GetTargetCentre(const XVector2f& worldPos, int32_t iFacing) const;
  XVector2f GetTargetCentreFor(const GadgetParams& rParams) const;
  // The same for the params' facing at another landscape (y-down) point.
  XVector2f GetTargetCentreFor(const GadgetParams& rParams, float fLegacyX, float fLegacyY) const;
  XVector2f GetTargetSize() const;
  // With the kind's "DebugLines", two red lines cross the target area
  // through its centre (world) on the layer; never inside a simulation.
  void DrawTargetCross(bool bDebugLines, const XVector2f& c, float fWidth, const char* pszLayer);
  // One punch; the flag places the landing particle at the owner.
  void Punch(GadgetParams& rParams, bool bOwnerParticle);
  bool CanPunchSelf() const { return m_bCanPunchSelf; }
  // A mesh the equipment shows besides the one in the hand (a trail, a
  // glow), graphical only (not in the logical data); null in a simulation.
  BaseMesh* GetSecondaryMesh() const { return m_pSecondaryMesh; }
  static constexpr const char* kSecondaryMeshLayer = "FWDP_Transparent:WS_RenderGeometry_GameFG";

  int32_t GetState() const { return m_PunchLd.m_State; }
  const PunchData& GetPunchData() const { return m_PunchLd; }
  // Entities hit by the last punch, for tests and the AI.
  uint32_t GetLastHitCount() const { return m_uLastHits; }
  // The kind's own screen-effect records.
  const PostEffectDesc* GetScreenEffects() const { return m_aScreen; }

  static bool IsValidData(const PunchData& d);
  static bool IsValidChain(const uint8_t* pIn);

 protected:
  void ApplyMovedRule(GadgetParams& rParams);
  // A melee candidate that is not the owner's own (unless "CanPunchSelf").
  bool IsPunchCandidate(PhysicsEntity* pEntity, const GadgetParams& rParams) const;
  // The target area around the centre (world).
  CollisionRect GetPunchArea(const XVector2f& c) const {
    return {c.x - m_vTargetSize.x, c.y + m_vTargetSize.y, c.x + m_vTargetSize.x, c.y - m_vTargetSize.y};
  }
  // Whether the entity's collision rectangle (world) overlaps the target
  // area and its top reaches the owner's height less
  // "ObjectHeightOffset_Punch".
  bool IsInPunchArea(const CollisionRect& r, const CollisionRect& area, float fOwnerWorldY) const {
    return GadgetEntityScan::Overlaps(r, area) && r.top >= fOwnerWorldY - m_fObjectHeightOffset;
  }
  // The burning kinds (kamikaze, torch) while ready: the reticle is shown
  // and the aim moves; true (the fire channel consumed) on a fire edge.
  bool TakeAimedFireEdge(GadgetParams& rParams);
  // A burn starts: the deployment is booked (BookDeployment) and the torch
  // sound takes "TorchSound" at the owner (outside a simulation).
  void StartBurn(GadgetParams& rParams, BaseSound* pTorchSound);
  // The heavy melee kinds' deployment: counted and tallied; outside a
  // simulation the turn clock runs on and the equipment may be changed
  // again (the deployment itself forbade it).
  void BookDeployment();
  // The kind's own screen effects, up to five records of one list of the
  // gadget's "PostProcess" block ("ExplosionEffect" for the burning kinds,
  // "Fire" for the fire punch): emptied, then loaded outside a simulation;
  // started and stopped only outside one.
  static constexpr int32_t kNumScreenEffects = 5;
  void LoadScreenEffects(const char* pszList);  // null: emptied only
  void StartScreenEffects();
  void StopScreenEffects();

  PunchData m_PunchLd;
  bool m_bCanPunchSelf = false;
  bool m_bCanPunchMoving = false;
  XVector2f m_TargetOffset{0.0f, 0.0f};
  XVector2f m_vTargetSize{0.0f, 0.0f};
  float m_fObjectHeightOffset = 0.0f;
  bool m_bTargetOutwardForce = false;
  float m_fPrePunchLength = 0.0f;
  float m_fBackFlipLength = 0.0f;
  std::string m_strSwingSound, m_strImpactSound, m_strFanfareSound, m_strExplosionParticle;
  XVector2f m_ExplosionParticleOffset{0.0f, 0.0f};
  XVector2f m_DropRadialOffset{0.0f, 0.0f};
  XVector2f m_DropOriginOffset{0.0f, 0.0f};
  uint32_t m_uLastHits = 0;
  PostEffectDesc m_aScreen[kNumScreenEffects];
  BaseMesh* m_pSecondaryMesh = nullptr;  // a child in the task tree
  std::string m_strSecondaryMesh, m_strSecondaryLocator, m_strSecondaryAnim;
};
