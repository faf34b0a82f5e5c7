// The hit-scan guns (gadget kind 11, and the timed variant, kind 12): a
// bullet is no payload; when it is fired one ray is cast at once from the
// muzzle along the aim, and the nearest creature, object or landscape pixel
// within range takes the gadget's explosion. A deployment fires a fixed
// number of bullets, at a fixed interval or one per press.
//
// Its 80-byte logical block goes before the angled block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/effects/BulletTracers.h"
#include "game/gadgets/AngledGadget.h"
#include "qeb/xmath/XVector2.h"

class BaseMesh;
class BaseSound;

class DirectFireGadget : public AngledGadget {
  QEB_DECLARE_CLASS_RECORD(DirectFireGadget, XEntityClass)

 public:
  static constexpr int32_t kDeploymentCountdown = 3;
  // Owner flag 12: the owner shows its laser sight.
  static constexpr int32_t kOwner_ShowsLaser = 12;
  static constexpr const char* kLaserLayer = "FWDP_Transparent:WS_RenderGeometry_GameFG";
  // The flares' clip, played from its start as each flare appears.
  static constexpr const char* kFlareAnim = "Go";

  struct DirectData {
    float m_NextBulletTime;
    uint32_t m_BulletsRemaining;
    uint32_t m_BulletsAtStart;
    int32_t m_LastHitKind;  // 0 nothing, a TaskType otherwise
    float m_LaserDirX, m_LaserDirY;
    float m_LaserLength;
    float m_MuzzleX, m_MuzzleY;  // world
    float m_BarrelX, m_BarrelY;  // world
    int32_t m_ShellEffect;
    float m_HitRadius;
    uint8_t m_Tracer;
    uint8_t m_Pad0[3];
    float m_LastImpactX, m_LastImpactY;  // world
    uint8_t m_ImpactLandDue, m_ImpactVehicleDue, m_ImpactWaterDue, m_ReleaseDue;
    uint8_t m_PushUpApplied;
    uint8_t m_Pad1[3];
    uint32_t m_PushUpWait;
    int32_t m_DeployCountdown;
  };
  static_assert(sizeof(DirectData) == 80);
  static_assert(offsetof(DirectData, m_LaserDirX) == 16 && offsetof(DirectData, m_MuzzleX) == 28);
  static_assert(offsetof(DirectData, m_ShellEffect) == 44 && offsetof(DirectData, m_Tracer) == 52);
  static_assert(offsetof(DirectData, m_LastImpactX) == 56 && offsetof(DirectData, m_ImpactLandDue) == 64);
  static_assert(offsetof(DirectData, m_PushUpWait) == 72 && offsetof(DirectData, m_DeployCountdown) == 76);
  static constexpr uint32_t kOwnDataSize = sizeof(DirectData);

  DirectFireGadget();

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  TASK_DECLARE_LOGICAL_DATA()

  bool HasLaserSight() override { return !m_strLaserSightMesh.empty(); }
  void Deselect(GadgetParams* pParams) override;
  // The tracers advance once per frame; with debug drawing on, circles
  // mark the muzzle point and the barrel end.
  float GraphicalUpdate(float fTime) override;
  void SetUp(int32_t iEquip, const QebScript::Datum* pEquipDatum) override;
  void Select(GadgetParams* pParams) override;
  void UpdateGadget(GadgetParams& rParams) override;
  uint32_t GetShotsRemaining() override { return m_DirLd.m_BulletsRemaining; }

  void AdvanceState(GadgetParams* pParams) override;
  void UpdateReady(GadgetParams& rParams) override;
  void UpdateDeploying(GadgetParams& rParams) override;
  void UpdateFiring(GadgetParams& rParams) override;
  void UpdateShutdown(GadgetParams& rParams) override;
  void ShowMuzzleFlash(GadgetParams& rParams) override;

  virtual float GetFirstBulletDelay() { return 0.0f; }
  virtual float GetBulletDelay() { return m_fActiveDelay; }
  virtual uint32_t GetNumBullets();
  virtual void FireBullet(GadgetParams& rParams);

  // The distance along a world ray to the nearest hit within range, or -1;
  // the owner's creature and vehicle are not hit. On an entity hit the kind,
  // position and velocity are the entity's (landscape coordinates); on the
  // land TaskType_Land and zero vectors; on a miss the kind stays.
  float GetHitDistance(int32_t iZarn, int32_t iVehicle, const XVector2f& start, const XVector2f& dir,
                       int32_t& rKind, XVector2f& rPos, XVector2f& rVel);
  float GetDirectFireMaxRange() const;
  // The ray test on its own (world start and direction): the distance to
  // the first entity or land along the ray within the range, -1 for none.
  // With bStartTests an entity whose rectangle (or a further part's) holds
  // the start is passed by; without, an entity counts as soon as the ray
  // point level with it lies in its rectangle.
  static float TraceHit(int32_t iSimID, int32_t iZarn, int32_t iVehicle, const XVector2f& start, const XVector2f& dir,
                        float fHitRadius, float fMaxRange, bool bStartTests, int32_t& rKind, XVector2f& rPos,
                        XVector2f& rVel);
  XVector2f GetBarrelEnd() const { return {m_DirLd.m_BarrelX, m_DirLd.m_BarrelY}; }
  void SetLastHitKind(int32_t iKind) { m_DirLd.m_LastHitKind = iKind; }
  void StopShellEffect();
  // Every creature and vehicle dances, or stops (outside a simulation, for
  // a gun with "WeaponCausesDancing").
  void SetDancing(bool bOn);
  // The laser sight's beam and its two flares (null inside a simulation).
  BaseMesh* GetLaserMesh() const { return m_pLaserMesh; }
  BaseMesh* GetFlareMesh(int32_t i) const { return i >= 0 && i < 2 ? m_apFlareMesh[i] : nullptr; }
  // The firing sound (null inside a simulation).
  BaseSound* GetFireSound() const { return m_pFireSound; }

  const DirectData& GetDirectData() const { return m_DirLd; }
  // The end point of the last tracer (world), and how many bullets this
  // gadget fired: for tests and the AI.
  const XVector2f& GetLastTracerEnd() const { return m_LastTracerEnd; }
  const BulletTracers& GetTracers() const { return m_Tracers; }
  uint32_t GetBulletsFired() const { return m_uBulletsFired; }
  // The explosion of the last hit, as queued.
  float GetLastPushForceMax() const { return m_fLastPushForceMax; }

  static bool IsValidData(const DirectData& d);
  static bool IsValidChain(const uint8_t* pIn);

 protected:
  void GoToShutdown(GadgetParams* pParams) { SetState(pParams, kShutdown); }
  static float GetEntityHitDistance(int32_t iSimID, int32_t iZarn, int32_t iVehicle, const XVector2f& S,
                                    const XVector2f& d, float fRadius, bool bStartTests, int32_t& rKind, XVector2f& rPos,
                                    XVector2f& rVel);
  void UpdatePoints(const GadgetParams& rParams);
  // Shows, stretches and turns the laser sight along the aim.
  void UpdateLaserSight(const GadgetParams& rParams);
  void HideLaserSight();
  // The distance along the aim from a world point to what it meets, the
  // world's width on a miss; the kind of the hit goes to the last hit kind.
  float GetAimDistance(const GadgetParams& rParams, const XVector2f& start, const XVector2f& dir);
  void SetMovement(GadgetParams& rParams, bool b);
  // The firing sound at the owner (outside a simulation, with a sound id).
  void PlayFireSound(const GadgetParams& rParams);

  DirectData m_DirLd;
  std::string m_strLaserSightMesh, m_strLaserFlareMesh;
  float m_fLaserSightLength = 1.0f;
  float m_DirectFireMaxRange = 0.0f;
  XVector2f m_DropRadialOffset{0.0f, 0.0f};
  XVector2f m_DropOriginOffset{0.0f, 0.0f};
  bool m_bWeaponCausesDancing = false;
  float m_fDelayBetweenBullets = 0.0f;
  float m_fScatterAngle = 0.0f;
  bool m_bManualFireOfBullets = false;
  float m_fVehiclePushScalar = 1.0f;
  std::string m_strFireSound, m_strExplosionParticle, m_strShellEffect;
  bool m_bAlwaysPushUp = false;
  bool m_bAllowMoveBetweenShots = false;
  // The active copies, taken when firing starts.
  float m_fActiveDelay = 0.0f;
  float m_fActiveScatter = 0.0f;
  bool m_bActiveManual = false;
  float m_fActivePushScalar = 1.0f;
  XVector2f m_LastTracerEnd{0.0f, 0.0f};
  BulletTracers m_Tracers;
  uint32_t m_uBulletsFired = 0;
  float m_fLastPushForceMax = 0.0f;
  // Children of the gadget, which owns them; none inside a simulation.
  BaseMesh* m_pLaserMesh = nullptr;
  BaseMesh* m_apFlareMesh[2] = {nullptr, nullptr};
  BaseSound* m_pFireSound = nullptr;
  float m_fLaserDepth = 0.0f;
};
