// The laser strikes (gadget kind 20: VEVEvivud, DADOVADidadu): a satellite
// comes into view high above the owner and follows the target cursor along
// a fixed height; on the choice it charges and fires a tilted, widening beam
// through the target. Every entity inside the beam takes damage once, except
// those wholly in the shadow of another hit entity, and the landscape inside
// the beam is cut away except behind the hit entities. Then the satellite
// leaves and the gadget completes.
//
// States: 0 start targeting, 1 targeting, 2 charging, 3 firing, 4 leaving,
// 5 done. The clip lengths that time the phases come from the satellite
// mesh's clip library, which drawn and headless runs share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/worldsystem/WS_DestructionObjects.h"
#include "game/gadgets/BaseGadget.h"
#include "game/gadgets/StrikeSupport.h"
#include "game/render/PostEffectDesc.h"

class XPrimitiveSystem;
class BaseMesh;
class BaseSound;
class PhysicsEntity;
class XCamera;

class LaserStrikeGadget : public BaseGadget {
  QEB_DECLARE_CLASS_RECORD(LaserStrikeGadget, XEntityClass)

 public:
  static constexpr uint32_t kMaxHits = 64;
  static constexpr int32_t kMaxTopSteps = 1000000;
  enum State : int32_t {
    kState_StartTargeting,
    kState_Targeting,
    kState_Charging,
    kState_Firing,
    kState_Leaving,
    kState_Done,
    kNumStates
  };
  // A hit entity's shadow: the trapezoid behind it, away from the top point
  // (world coordinates, corners in order round the edge).
  struct ShadowQuad {
    float m_Corners[4][2];
  };
  struct LaserData {
    int32_t m_State;
    float m_CurrentTime;
    float m_FireTime;
    float m_LeaveEnd;
    float m_ArrivalTime;
    float m_ChargeLength, m_FireLength, m_LeaveLength;
    float m_LastMoveTime;
    float m_MoveHoldTime;
    float m_FireAngle;    // degrees
    float m_MinusTop;     // the top height in landscape coordinates
    float m_LaserWidth, m_LaserLength;
    float m_HalfAngle;    // radians
    uint32_t m_HitCount;  // at most 64
    uint32_t m_ObjectDamage;
    float m_LastTargetX, m_LastTargetY;  // landscape
    float m_DirX, m_DirY;                // world, unit
    uint8_t m_DamageNow;
    uint8_t m_ListenerNotified;
    uint8_t m_IdleStarted;
    uint8_t m_Pad;
    ShadowQuad m_Shadows[kMaxHits];
    int32_t m_HitIDs[kMaxHits];
  };
  static_assert(offsetof(LaserData, m_HitCount) == 60 && offsetof(LaserData, m_DamageNow) == 84);
  static_assert(offsetof(LaserData, m_Shadows) == 88 && sizeof(LaserData) == 88 + 64 * 32 + 64 * 4);
  static constexpr uint32_t kOwnDataSize = sizeof(LaserData);

  LaserStrikeGadget();
  ~LaserStrikeGadget() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  bool IsReadyToSuspend() override;
  void PreRestoreSnapshot() override;
  // The occluder pass draws again exactly when the restored gadget is
  // selected.
  void PostRestoreSnapshot() override;
  TASK_DECLARE_LOGICAL_DATA()

  void Deselect(GadgetParams* pParams) override;
  void SetUp(int32_t iEquip, const QebScript::Datum* pEquipDatum) override;
  void Select(GadgetParams* pParams) override;
  void CancelHelpers() override;
  void UpdateGadget(GadgetParams& rParams) override;
  void OnTurnEnding() override;

  virtual void Advance();
  virtual void UpdateStartTargeting(GadgetParams& rParams);
  virtual void UpdateTargeting(GadgetParams& rParams);
  virtual void UpdateCharging(GadgetParams& rParams);
  virtual void UpdateFiring(GadgetParams& rParams);
  virtual void UpdateLeaving(GadgetParams& rParams);
  virtual void Abort();
  virtual void ApplyBeamDamage();
  // Whether the entity (its position or a corner of its box) lies inside
  // the beam's wedge from the top point (world coordinates).
  virtual bool IsInBeam(float fTopX, float fTopY, float fDirX, float fDirY, float fHalfAngle, PhysicsEntity* pEntity);

  // The beam's direction for a strike direction: (sin a, -cos a), tilted
  // the other way for direction 0, straight down for any other value.
  static void BeamDirection(float fFireAngleDegs, int32_t iStrikeDirection, float& fAngle, float& fDirX, float& fDirY);
  // The top point: the target stepped back along the beam, one unit at a
  // time, to the first point at or above the top height. The step count is
  // computed in closed form; a beam that never climbs (or needs more than
  // kMaxTopSteps) leaves the target where it is and answers false.
  static bool FindTopPoint(float fTargetX, float fTargetY, float fDirX, float fDirY, float fTop, float& fOutX,
                           float& fOutY);
  static bool IsInQuad(const ShadowQuad& quad, float x, float y);

  int32_t GetState() const { return m_LaserLd.m_State; }
  const LaserData& GetLaserData() const { return m_LaserLd; }
  const WS_DMOmgDesc& GetDamageRecord() const { return m_DamageSub; }
  float GetTopX() const { return m_fTopX; }
  float GetTopY() const { return m_fTopY; }
  uint32_t GetCutsApplied() const { return m_uCutsApplied; }
  // The "Idle", "Charge" and "Fire" screen effects of the post-process
  // record, five each.
  static constexpr int32_t kNumScreenEffects = 5;
  const PostEffectDesc* GetScreenEffects(int32_t iList) const { return m_aScreen[iList >= 0 && iList < 3 ? iList : 0]; }
  uint32_t GetScreenPulses() const { return m_uScreenPulses; }
  // The pad rumble of the firing (PadInteractionMan's handle; -1 none).
  int32_t GetRumbleHandle() const { return m_iRumbleHandle; }
  // The beam's look: the shadow quad of every entity in the beam at the
  // last scan (outside a simulation), drawn each frame the beam shows with
  // the "WE_OMGShadow" image on the occluder pass's layer, through a camera
  // of its own over the land the world system carves (the space of the
  // occluder canvas it shares). The pass draws from Select to Deselect.
  // Headless runs (no render manager) draw nothing.
  static constexpr const char* kOccluderPass = "Pass_OMGOccluder";
  static constexpr const char* kOccluderLayer = "Pass_OMGOccluder:Layer_OMGOccluder";
  static constexpr const char* kShadowImage = "WE_OMGShadow";
  // Whether the occluder pass draws (false without a scene script).
  static bool IsOccluderPassEnabled();
  // The occluder pass's camera (null until the first shadow frame).
  XCamera* GetOccluderCamera() const { return m_pOccluderCamera; }
  uint32_t GetBeamShadowCount() const { return m_uBeamShadows; }
  const ShadowQuad& GetBeamShadow(uint32_t u) const { return m_aBeamShadows[u < kMaxHits ? u : 0]; }
  float GraphicalUpdate(float fTime) override;
  // Queues the shadow quads for this frame; the number queued.
  uint32_t RenderShadows();
  // One shadow as kShadowStrips matrix quads covering it, the texture
  // stretched along its length; false when the layer gives no record.
  static constexpr uint32_t kShadowStrips = 8;
  static bool AddShadowStrips(XPrimitiveSystem& rPrimitives, int32_t iLayer, const ShadowQuad& quad,
                              uint32_t hTexture, const float afColour[4]);
  static bool IsValidData(const LaserData& d);
  static bool IsValidChain(const uint8_t* pIn);

 private:
  void UpdateBeam();
  void ComputeDirection();
  void PlaceMeshes();
  void PlayOnMeshes(const std::string& strAnim, bool bLoop);
  // Starts a list of screen effects; a period above 0 repeats it that often
  // (outside an AI simulation only).
  void PulseScreenEffects(int32_t iList, float fTime, float fPeriod);
  void EndRumble();
  // Switches the occluder pass (outside a simulation, with a scene script).
  void SetOccluderPass(bool bEnabled);
  // The pass camera and the shadow image, the first time shadows are drawn.
  void SetUpShadowRendering();

  LaserData m_LaserLd;
  StrikeSupport::AnyTargetCallback m_Callback;
  WS_DMOmgDesc m_DamageSub;
  PhysicsEntity* m_apHits[kMaxHits] = {};  // the scan's entities, this tick only
  int32_t m_iDirectionFor = -1;            // the strike direction the beam was turned for
  float m_fAngle = 0.0f;
  float m_fTopX = 0.0f, m_fTopY = 0.0f;    // world
  BaseMesh* m_pSatelliteMesh = nullptr;
  BaseMesh* m_pBeamMesh = nullptr;
  BaseSound* m_pIdleSound = nullptr;
  BaseSound* m_pMoveSound = nullptr;
  BaseSound* m_pInSound = nullptr;
  bool m_bPlayIn = false, m_bPlayFire = false, m_bPlayLeave = false;
  PostEffectDesc m_aScreen[3][kNumScreenEffects];
  float m_fIdlePulseSpeed = 0.0f, m_fFirePulseSpeed = 0.0f;
  float m_fNextPulse = 0.0f;      // presentation only: when a repeating list starts again
  uint32_t m_uScreenPulses = 0;   // lists started (presentation count)
  float m_fSatelliteX = 0.0f, m_fSatelliteY = 0.0f;
  uint32_t m_uCutsApplied = 0;
  float m_fStrikeTop = 0.0f;
  std::string m_strInAnim, m_strIdleAnim, m_strChargeAnim, m_strFireAnim, m_strLeaveAnim;
  std::string m_strInSound, m_strIdleSound, m_strMoveSound, m_strFireSound, m_strLeaveSound;
  std::string m_strSatelliteMesh, m_strBeamMesh;
  int32_t m_iInterest = 2;
  // The rumble while firing ("Rumble_Small", "Rumble_Large",
  // "RumbleDropoffStart", "RumbleDropoffEnd") and its handle.
  uint32_t m_uRumbleSmall = 0, m_uRumbleLarge = 0;
  float m_fRumbleDropoffStart = 0.0f, m_fRumbleDropoffEnd = 0.0f;
  int32_t m_iRumbleHandle = -1;
  ShadowQuad m_aBeamShadows[kMaxHits] = {};
  uint32_t m_uBeamShadows = 0;
  XCamera* m_pOccluderCamera = nullptr;  // one reference; the render manager holds another
  uint32_t m_hShadowImage = 0;
  bool m_bShadowSetUp = false;
  // The log tells of the first frame of each strike that drew shadows.
  bool m_bShadowsSaid = false;
};
