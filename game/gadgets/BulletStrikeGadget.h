// The bullet strike (gadget kind 25): a satellite flies in high above the
// target and fires a burst of hit-scan bullets down a tilted line through
// it. While targeting, "FuseNext" switches between rapid fire (the
// "StrikeNarrow" settings) and magazine discharge ("StrikeWide"); cycling
// through both flips the strike direction. Each bullet is traced like a
// direct-fire shot: an explosion where it hits, a splash at the water line
// when it points down and hits nothing.
//
// States: 0 start targeting, 1 targeting, 2 fly-in, 3 firing, 4 leaving,
// 5 done. Its 108-byte block goes before the BaseGadget block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/effects/BulletTracers.h"
#include "game/gadgets/BaseGadget.h"
#include "game/gadgets/StrikeSupport.h"
#include "qeb/xmath/XVector2.h"

class BaseMesh;
class BaseSound;

class BulletStrikeGadget : public BaseGadget {
  QEB_DECLARE_CLASS_RECORD(BulletStrikeGadget, XEntityClass)

 public:
  enum State : int32_t {
    kState_StartTargeting,
    kState_Targeting,
    kState_FlyIn,
    kState_Firing,
    kState_Leaving,
    kState_Done,
    kNumStates
  };
  enum FireMove : int32_t { kMove_RapidFire, kMove_MagazineDischarge };

  struct BulletStrikeData {
    int32_t m_State;
    int32_t m_FireMove;
    float m_Time;
    float m_LeaveEnd;
    float m_FlyInEnd;
    float m_FireEnd;
    int32_t m_StrikeDirection;
    float m_FireAngle;  // degrees
    float m_MinusTop;   // the strike height in landscape coordinates
    float m_StrikeX, m_StrikeY;  // landscape
    float m_TargetX, m_TargetY;  // landscape
    float m_DirX, m_DirY;        // world, unit
    uint8_t m_WatcherNotified;
    uint8_t m_InSoundDue;
    uint8_t m_Pad0[2];
    int32_t m_ShellEffect;
    uint32_t m_BulletsLeft;
    float m_Delay;
    float m_Cone;  // degrees
    int32_t m_LastHitKind;
    float m_HitRadius;
    float m_LastImpactX, m_LastImpactY;  // world
    uint8_t m_LandImpactDue;
    uint8_t m_WaterImpactDue;
    uint8_t m_Pad1[2];
    float m_NextBulletTime;
    int32_t m_ActivityHandle;
  };
  static_assert(sizeof(BulletStrikeData) == 108);
  static_assert(offsetof(BulletStrikeData, m_StrikeX) == 36 && offsetof(BulletStrikeData, m_WatcherNotified) == 60);
  static_assert(offsetof(BulletStrikeData, m_BulletsLeft) == 68 && offsetof(BulletStrikeData, m_LandImpactDue) == 96);
  static constexpr uint32_t kOwnDataSize = sizeof(BulletStrikeData);

  // A move's settings.
  struct MoveSettings {
    uint32_t m_NumBullets = 0;
    float m_Cone = 0.0f;
    float m_Delay = 0.0f;
  };

  BulletStrikeGadget();
  ~BulletStrikeGadget() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  bool IsReadyToSuspend() override;
  void PreRestoreSnapshot() override;
  TASK_DECLARE_LOGICAL_DATA()

  void Deselect(GadgetParams* pParams) override;
  // The tracers advance once per frame.
  float GraphicalUpdate(float fTime) override;
  void SetUp(int32_t iEquip, const QebScript::Datum* pEquipDatum) override;
  void Select(GadgetParams* pParams) override;
  void CancelHelpers() override;
  void UpdateGadget(GadgetParams& rParams) override;
  void OnTurnEnding() override;

  virtual void Advance();
  virtual void UpdateStartTargeting(GadgetParams& rParams);
  virtual void UpdateTargeting(GadgetParams& rParams);
  virtual void UpdateFlyIn(GadgetParams& rParams);
  virtual void UpdateFiring(GadgetParams& rParams);
  virtual void UpdateLeaving(GadgetParams& rParams);
  virtual void Abort();
  virtual void FireBullet(GadgetParams& rParams);

  int32_t GetState() const { return m_BulletLd.m_State; }
  const BulletStrikeData& GetBulletData() const { return m_BulletLd; }
  // The last bullet's start and end (world), for tests and the AI.
  const XVector2f& GetLastTracerStart() const { return m_LastTracerStart; }
  const XVector2f& GetLastTracerEnd() const { return m_LastTracerEnd; }
  const BulletTracers& GetTracers() const { return m_Tracers; }
  BaseMesh* GetSpotlightMesh() const { return m_pSpotlightMesh; }
  static bool IsValidData(const BulletStrikeData& d);
  static bool IsValidChain(const uint8_t* pIn);
  // The key of the last move shown on the commentary (null before any).
  const char* GetLastAnnouncement() const { return m_pszLastAnnouncement; }

 private:
  void UpdateStrikePoint();
  void ComputeDirection(int32_t iStrikeDirection);
  void TakeMove(int32_t iMove);
  // Outside an AI simulation the spotlight stands under the satellite at a
  // height that follows the camera's position and zoom.
  void UpdateSpotlight();
  // A two-float entry of the gadget's data ({ x; y; }), or the fallback.
  XVector2f ReadTweakPair(const char* pszName, const XVector2f& fallback) const;
  // Outside an AI simulation the commentary shows the current move's name
  // for a second, in place of whatever waited.
  void AnnounceMove();
  const std::string& GetFireAnim() const;
  const std::string& GetSpotlightFireAnim() const;
  int32_t FireMoveSlot() const;

  BulletStrikeData m_BulletLd;
  StrikeSupport::AnyTargetCallback m_Callback;
  BaseMesh* m_pSatelliteMesh = nullptr;
  BaseMesh* m_pSpotlightMesh = nullptr;
  BaseSound* m_apInSounds[2] = {nullptr, nullptr};
  BaseSound* m_apFireSounds[2] = {nullptr, nullptr};
  MoveSettings m_Moves[2];
  float m_fStrikeTop = 0.0f;
  XVector2f m_SpotlightOffset{0.0f, 0.0f};
  XVector2f m_SpotlightScale{1.0f, 1.0f};
  float m_fMaxRange = 0.0f;
  float m_fVehiclePushScalar = 1.0f;
  int32_t m_iInterest = 2;
  std::string m_strInAnim, m_strLeaveAnim, m_astrFireAnim[2];
  std::string m_strSpotInAnim, m_strSpotLeaveAnim, m_astrSpotFireAnim[2];
  std::string m_astrInSound[2], m_astrFireSound[2], m_astrToggleSound[2];
  std::string m_strExplosionParticle, m_strShellEffect, m_strSatelliteMesh, m_strSpotlightMesh;
  const char* m_pszLastAnnouncement = nullptr;
  XVector2f m_LastTracerStart{0.0f, 0.0f};
  XVector2f m_LastTracerEnd{0.0f, 0.0f};
  BulletTracers m_Tracers;
};
