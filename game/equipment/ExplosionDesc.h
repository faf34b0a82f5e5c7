// ExplosionDesc: the plain record of one explosion (where, how far and how
// hard it hurts and pushes, whether it gouges land, how the camera shakes,
// its sound and particle effect, who caused it), with the fall-off
// computations every entity kind and the AI's shot simulation share.
//
// It is copied by value into the explosion queue, payloads and snapshot
// blocks, so it holds no pointers: names are a fixed buffer or a hash, and
// copies are byte copies (padding included). Positions are legacy landscape
// coordinates (y grows downwards).
#pragma once

#include <cstddef>
#include <cstdint>

#include "qeb/xmath/XVector2.h"

namespace QebScript {
class Datum;
}

// The explosion manager's numbering: (the manager, serial). A match has one
// explosion manager, named kMatchManager: the number is logical data and
// never holds a process-wide trackable handle.
struct ExplosionHandle {
  static constexpr uint32_t kMatchManager = 0;
  uint32_t m_Owner;  // 0xFFFFFFFF: invalid
  uint32_t m_Serial;
  bool IsValid() const { return m_Owner != 0xFFFFFFFFu; }
};

struct ExplosionDesc {
  static constexpr uint32_t kMaxNameLen = 63;
  static constexpr int32_t kInvalidSimID = -1;

  // Filled with 0xCD, then Reset: the padding keeps the fill.
  ExplosionDesc();
  ExplosionDesc(float x, float y);
  ExplosionDesc(const ExplosionDesc& other);
  ExplosionDesc& operator=(const ExplosionDesc& other);

  // Sets every field to its default; the shock, push and gouge fields and
  // the range to 0 (no reach).
  void Reset();
  // Builds the record from an explosion block of equipment data, with its
  // epicentre at (x, y) moved by the block's epicentre offset. Missing
  // required keys are reported by the data reader and keep the reset value.
  void ConstructFromDatum(const QebScript::Datum* pDatum, float x, float y);

  // At most 63 characters are kept; 63 or more are reported.
  void SetSoundName(const char* pszName);
  // "" gives hash 0 (no effect).
  void SetParticleName(const char* pszName);
  static uint32_t HashParticleName(const char* pszName);
  // -1 (the real match) also takes a new handle from the explosion manager.
  void SetSimulationID(int32_t iSimID);

  // Moving clears the range: CalculateRange must follow.
  void SetPosition(float x, float y);
  XVector2f GetPosition() const { return XVector2f{m_X, m_Y}; }
  XVector2f GetWorldPosition() const { return XVector2f{m_X, -m_Y}; }
  void CalculateRange();
  // Reports a record without a handle or simulation, or without its range.
  float GetRange() const;

  bool GougesLand() const { return m_LandGougeRadius > 0.0f; }
  bool HasPush() const { return m_PushForceMax > 1e-9f; }
  bool HasHandle() const { return m_Handle.IsValid(); }
  bool IsSameExplosion(const ExplosionDesc& other) const;

  // --- fall-off: the entity measures the distances ---
  // Strictly inside the range.
  bool IsInRange(float fDistSq) const;
  // Shock damage at a squared distance (from the epicentre to the entity's
  // collision box, or to a point of it); 0 outside the range.
  float GetShockDamageAt(float fDistSq) const;
  // The distance at which the shock damage falls to the value.
  float GetShockRangeForDamage(float fDamage) const;
  // The point push distances are measured from: the epicentre, or with the
  // legacy y-offset mode the epicentre moved by the push y offset.
  XVector2f GetPushOrigin(bool bLegacyYOffsetMode) const;
  // The push for an entity at entityPos whose squared distance from the
  // push origin is fDistSq. No range test: beyond the push range the force
  // is the minimum.
  XVector2f GetPushVector(const XVector2f& entityPos, float fDistSq) const;

  ExplosionHandle m_Handle;
  int32_t m_Interest;  // camera interest level
  int32_t m_Cause;     // payload kind whose explosion this is
  float m_X, m_Y;
  float m_PushYOffset;
  float m_LandGougeRadius;
  float m_DirX, m_DirY;
  float m_ShockRangeMin, m_ShockRangeMax;
  float m_ShockDamageMin, m_ShockDamageMax;
  float m_PushRangeMin, m_PushRangeMax;
  float m_PushForceMin, m_PushForceMax;
  float m_RepeatHitTimer;  // negative: none
  float m_MaxRepeatDamage;
  uint32_t m_ParticleHash;
  bool m_LimitDamage;
  bool m_DegradeDamage;
  char m_SoundName[kMaxNameLen + 1];
  int32_t m_SimulationID;
  float m_ShakeDuration;
  float m_ShakeFadeOffDuration;
  XVector2f m_ShakeMagnitude;
  XVector2f m_ShakeFrequency;
  float m_GibletFrequencyScale;
  uint32_t m_RumbleSmall;
  uint32_t m_RumbleLarge;
  float m_RumbleDuration;
  float m_RumbleDropoffStart;
  float m_RumbleDropoffEnd;
  bool m_ZarnFlag;  // copied into each creature hit: it takes fall damage on landing
  // The be-hit mark, set by the first creature of the real match that
  // reacts (speaks) so that one explosion makes one creature speak at most.
  // Entities take the explosion as const; the mark is all they may change.
  mutable bool m_ZarnReacted;
  int32_t m_DamageGroup;
  bool m_RangeSet;
  float m_Range;
};

static_assert(sizeof(ExplosionDesc) == 220);
static_assert(offsetof(ExplosionDesc, m_Interest) == 8);
static_assert(offsetof(ExplosionDesc, m_X) == 16);
static_assert(offsetof(ExplosionDesc, m_DirX) == 32);
static_assert(offsetof(ExplosionDesc, m_RepeatHitTimer) == 72);
static_assert(offsetof(ExplosionDesc, m_ParticleHash) == 80);
static_assert(offsetof(ExplosionDesc, m_SoundName) == 86);
static_assert(offsetof(ExplosionDesc, m_SimulationID) == 152);
static_assert(offsetof(ExplosionDesc, m_GibletFrequencyScale) == 180);
static_assert(offsetof(ExplosionDesc, m_ZarnFlag) == 204);
static_assert(offsetof(ExplosionDesc, m_DamageGroup) == 208);
static_assert(offsetof(ExplosionDesc, m_RangeSet) == 212);
static_assert(offsetof(ExplosionDesc, m_Range) == 216);
