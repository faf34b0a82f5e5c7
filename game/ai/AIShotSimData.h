// What one shot simulation knows about its candidate and records of its
// outcome: the candidate's launch values copied from the shot, the phase of
// the test, where the payload is and how far it went, the entities it
// affected with their damage, how close its explosions came to the shooter
// and its friends, and the creature blasted away by it.
#pragma once

#include <cstdint>

#include "game/equipment/ExplosionHitHistory.h"

class DestructibleEntity;
struct ExplosionDesc;
class Zarn;

struct AIShotSimData {
  static constexpr uint32_t kMaxAffected = 64;
  struct Affected {
    DestructibleEntity* m_pEntity;
    float m_Damage;
    float m_Push[2];  // summed knock-back of the explosions (world)
    // Its damage reached its health: it is gone from the simulation (never
    // followed as a blasted creature; an oil drum went off).
    bool m_Destroyed;
  };

  int32_t m_SimID;
  int32_t m_Phase;  // 0..4
  bool m_PayloadsLaunched;
  bool m_LaunchDone;
  int32_t m_EquipID;
  float m_LaunchPos[2];
  int32_t m_Facing;
  float m_AimAngle;
  float m_Power;
  float m_FuseTime;
  float m_TargetPos[2];
  bool m_FollowBlasted;
  uint32_t m_RandomSeed;
  uint32_t m_StrikeDirection;
  float m_RunTime;
  float m_ElapsedTime;
  float m_PayloadPos[2];
  float m_TravelDistance;
  Affected m_Affected[kMaxAffected];
  // Per affected slot, the repeat-hit rules as the entity itself keeps them.
  ExplosionHitHistory m_HitHistory[kMaxAffected];
  float m_ClosestToCurrent;  // squared clearance of an explosion to the shooter
  float m_ClosestToFriend;   // and to its friends
  float m_LandVolume;
  // The first crater estimate of the test: its radius, whether one was
  // made, and whether it was assessed at all (a hit on a vehicle or static
  // gun assesses it as none).
  float m_FirstCraterRadius;
  bool m_CraterAssessed;
  bool m_CraterMade;
  float m_Bore;
  uint32_t m_OverheadPasses;
  bool m_AffectedByMagnet;
  int32_t m_BlastedIndex;         // index in the affected list; -1 none
  int32_t m_BlastedPhantomIndex;  // its phantom in the simulation; -1 none
  float m_BlastedStart[2];
  float m_BlastedEnd[2];
  float m_BlastTime;
  uint32_t m_ExtraBullets;
  // The first gun hit: its point, the spacing of further bullets and their
  // direction (unit; zero without one).
  bool m_HasGunHit;
  float m_GunHitPos[2];
  float m_GunHitSpacing;
  float m_GunHitDir[2];
  // The flying payload of this build's simulation: velocity per step (world,
  // y up), its per-step gravity, wind and air friction, the fuse left
  // (-1 none), and whether it goes off on contact, has come to rest, has
  // left the shooter's box, and has finished (exploded or left play).
  float m_PayloadVel[2];
  float m_Gravity, m_Wind, m_AirFriction;
  float m_FuseLeft;
  bool m_ExplodesOnContact;
  bool m_Resting;
  bool m_LeftShooter;
  bool m_PayloadOver;
  // The shot flies as a point (its kind has no pooled payload here); such a
  // point comes to rest without going off (a magnet or a fire), or walks
  // on along the land in its facing once it rests (an animal).
  bool m_PointFlight;
  bool m_PointRests;
  bool m_PointWalks;

  void Reset();
  // The physics task type of an entity; vehicles and static guns keep
  // theirs in their parts, so they are told by their class.
  static int32_t TaskTypeOf(DestructibleEntity& entity);
  // One entity affected by an explosion of the simulation, with the shock
  // damage and the push (world) it takes where it stands in the simulation.
  // The hit goes through the explosion's repeat-hit rules (this turn, the
  // test's elapsed time) and adds to the entity's entry (a new entry when
  // it has none). False when nothing was recorded: no damage and no push,
  // a hit the rules refuse, or a full list (reported for creatures,
  // vehicles and static guns).
  // The lethal results of the shot: every recorded entity whose damage
  // reached its health (creatures, sentry guns, electromagnets, vehicles,
  // crates, oil drums) is marked destroyed in the simulation; answers the
  // task type of the entry (TaskType_Invalid for an empty one).
  int32_t MarkIfDestroyed(uint32_t uSlot);
  bool RecordHit(DestructibleEntity* pEntity, const ExplosionDesc& explosion, float fDamage, float fPushX = 0.0f,
                 float fPushY = 0.0f);
  // The crater the explosion would leave (its radius; 0 on indestructible
  // or protected land, without a gouge or without land in reach); adds its
  // volume to the land removed, and the first call of a test sets the
  // first crater.
  float RecordCrater(const ExplosionDesc& explosion);
  uint32_t CountAffected() const;
  // The live creature of the blasted slot (null, after a report, when the
  // slot holds none), and its phantom in the simulation (made again when
  // the simulation was reset since).
  Zarn* GetBlastedZarn() const;
  Zarn* GetBlastedSimZarn();
};
