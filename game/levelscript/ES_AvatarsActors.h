// The actors: level-script functions that change the game when their event
// runs (an explosion, the mission's end, commentary, the clocks, the wind,
// the time scale, the pause, a team's inventory, sounds and particles, world
// nodes shown, hidden, moved and animated, a criterion awarded, sequences
// paused or moved). An actor keeps nothing but its arguments; the sequence
// goes on with the following event once it has run.
#pragma once

#include <cstdint>

#include "common/eventsystem/ES_BaseFunction.h"
#include "common/eventsystem/XID.h"
#include "qeb/xbase/XString.h"

class ES_AvatarRegistrySystem;
class ES_EventSequence;
struct ExplosionDesc;

class ES_Actor : public ES_BaseFunction {
 public:
  void AcquireIDs() override {}
};

// "Explosion".
class ES_TriggerExplosion : public ES_Actor {
 public:
  // The longest sound name an explosion keeps.
  static constexpr uint32_t kMaxSoundName = 62;
  ES_TriggerExplosion();
  bool Execute() override;
  // The explosion's place (y turned to the explosion's axis), reach, damage,
  // push, gouge, particle and sound, before it takes its handle.
  void FillDesc(ExplosionDesc& desc) const;

 private:
  float m_ExplosionCoordinates[2] = {0.0f, 0.0f};
  float m_ShockRange[2] = {1.0f, 10.0f};
  float m_EpicentreOffset[2] = {0.0f, 0.0f};
  float m_Radius = 10.0f;
  float m_ShockDamage[2] = {1.0f, 45.0f};
  float m_PushRange[2] = {1.0f, 20.0f};
  float m_PushForce[2] = {1.0f, 10.0f};
  float m_PushYOffset = 0.0f;
  XString m_ParticleName = "PFX_MediumExplosion";
  XString m_SoundName = "Zarns/Weapons/Explosion";
};

// "End Mission".
class ES_EndMission : public ES_Actor {
 public:
  ES_EndMission();
  bool Execute() override;

 private:
  bool m_FailMission = false;
  XString m_FailReason;
};

// "Display Commentary Message".
class ES_DisplayCommentaryMessage : public ES_Actor {
 public:
  ES_DisplayCommentaryMessage();
  bool Execute() override;
  const XString& GetMessage() const { return m_Message; }

 private:
  XString m_Message;
  float m_Delay = 3.0f;
  bool m_LocaliseMessage = false;
  bool m_FlushQueue = false;
  bool m_IsAPrirorityMessage = false;
};

// "Trigger Sudden Death": five seconds left on the round clock.
class ES_SuddenDeath : public ES_Actor {
 public:
  ES_SuddenDeath() { m_Name = "Trigger Sudden Death"; }
  bool Execute() override;
};

// "Spawn Transient Particle": done once the effects manager queued it.
class ES_TransientParticle : public ES_Actor {
 public:
  // The render layer the particle draws in.
  static constexpr int32_t kLayer = 15;
  ES_TransientParticle();
  bool Execute() override;

 private:
  float m_Location[2] = {0.0f, 0.0f};
  XString m_ParticleName;
  float m_Colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// "Edit Inventory": a team's ammunition and delay of one equipment, set,
// added, subtracted, multiplied or divided (-1 leaves a value alone).
class ES_AlterInventory : public ES_Actor {
 public:
  ES_AlterInventory();
  bool Execute() override;

 private:
  int32_t m_Equip = 35;
  XID m_TeamID;
  int32_t m_Operation = 0;
  int32_t m_Ammo = -1;
  int32_t m_Delay = -1;
};

// "Set Time Scale".
class ES_SetTimeScale : public ES_Actor {
 public:
  ES_SetTimeScale();
  bool Execute() override;

 private:
  float m_Amount = 1.0f;
};

// "Pause Game": one pause reference, when not paused already.
class ES_PauseGame : public ES_Actor {
 public:
  ES_PauseGame() { m_Name = "Pause Game"; }
  bool Execute() override;
};

// "Unpause Game".
class ES_UnpauseGame : public ES_Actor {
 public:
  ES_UnpauseGame() { m_Name = "Unpause Game"; }
  bool Execute() override;
};

// "Set Round Timer" / "Set Turn Timer": seconds on the clock.
class ES_SetRoundTime : public ES_Actor {
 public:
  ES_SetRoundTime();
  bool Execute() override;

 private:
  float m_Time = 1.0f;
};

class ES_SetTurnTime : public ES_Actor {
 public:
  ES_SetTurnTime();
  bool Execute() override;

 private:
  float m_Time = 1.0f;
};

// "Alter Wind": a strength of 1..10 tenths (0 random) and a direction (0
// random, 1 left to right, 2 right to left).
class ES_AlterWind : public ES_Actor {
 public:
  ES_AlterWind();
  bool Execute() override;

 private:
  int32_t m_Speed = 0;
  int32_t m_Direction = 0;
};

// "Play Sound": fire and forget; a reset silences what still plays.
class ES_PlaySound : public ES_Actor {
 public:
  ES_PlaySound();
  bool Execute() override;
  void Reset() override;

 private:
  XString m_SoundName;
};

// "Respawn Node": the world node answers events again, at the position.
class ES_RespawnNode : public ES_Actor {
 public:
  ES_RespawnNode();
  bool Execute() override;

 private:
  XID m_ID;
  float m_Position[2] = {0.0f, 0.0f};
};

// "Set Visibility": a hidden node stops answering events, a shown node is
// re-armed. Chains the next event in the same step.
class ES_SetVisibility : public ES_Actor {
 public:
  ES_SetVisibility();
  bool Execute() override;

 private:
  XID m_ID;
  bool m_IsVisible = false;
};

// "Play QEB Animation" / "Stop QEB Animation": a world object's animation;
// both run on every update of the every-update type.
class ES_PlayQEBAnimation : public ES_Actor {
 public:
  ES_PlayQEBAnimation();
  bool Execute() override;
  // The animation stops.
  void Reset() override;

 private:
  XID m_ID;
  XString m_AnimName;
  bool m_Looping = false;
};

class ES_StopQEBAnimation : public ES_Actor {
 public:
  ES_StopQEBAnimation();
  bool Execute() override;

 private:
  XID m_ID;
};

// "Unlock Mission": completes the criterion of a campaign mission, a
// training mission or a challenge for the primary user.
class ES_UnlockMission : public ES_Actor {
 public:
  ES_UnlockMission();
  bool Execute() override;
  // The criterion's name; empty for a type that names none.
  static XString CriterionName(int32_t iMissionType, int32_t iMissionID);

 private:
  int32_t m_MissionType = 3;
  int32_t m_MissionID = 0;
};

// "Pause Sequence" / "Set Sequence Position": another sequence (or its own)
// paused, or moved to a position.
class ES_PauseSequence : public ES_Actor {
 public:
  ES_PauseSequence();
  bool Execute() override;

 private:
  uint32_t m_EventSequence = 0;
  bool m_Pause = true;
};

class ES_SetSequencePosition : public ES_Actor {
 public:
  ES_SetSequencePosition();
  bool Execute() override;

 private:
  uint32_t m_EventSequence = 0;
  uint32_t m_EventPosition = 0;
};

namespace ES_AvatarsActors {
// The 20 actors under ES_TYPE_FUNC_ACTOR, indices 1 to 20.
void Register(ES_AvatarRegistrySystem& rRegistry);
}  // namespace ES_AvatarsActors
