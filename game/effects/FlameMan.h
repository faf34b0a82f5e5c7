// FlameMan: the sound of burning fire. Every flame of the match is a pooled
// fire payload (64 of each of the three flame kinds); the manager keeps a
// slot for each, and every logic step clusters the flames in play into at
// most eight groups of neighbours. Each group drives one looping fire sound
// at the centre of the group's box, louder ("Size") the more flames it has.
// It also hands each registered flame its set of pre-drawn random numbers.
//
// The groups are rebuilt from the flames every step: the manager has no
// logical data of its own (its sounds carry theirs).
#pragma once

#include <cstdint>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/QebPtr.h"

class BaseSound;
class FirePayload;

class FlameMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(FlameMan, XEntityClass)

 public:
  static constexpr uint32_t kFlameMax = 192;
  static constexpr uint32_t kMaxGroups = 8;
  static constexpr float kGroupDistanceSq = 400.0f;
  static constexpr float kSizePerFlame = 0.015625f;
  static constexpr const char* kFireSound = "Zarns/Weapons/Fire";

  struct FireGroup {
    float m_MinX, m_MinY, m_MaxX, m_MaxY;
    int32_t m_Count;
    bool m_bPlaying;
  };

  FlameMan();
  ~FlameMan() override;
  static FlameMan* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override {}

  // Puts the flame into the lowest empty slot and gives it the random set
  // slot mod 64. Past the last slot it is reported and left unregistered.
  void RegisterFlame(FirePayload* pFlame);

  uint32_t GetNumFlames() const;
  uint32_t GetGroupCount() const { return m_GroupCount; }
  const FireGroup& GetGroup(uint32_t uIndex) const { return m_Groups[uIndex % kMaxGroups]; }
  BaseSound* GetGroupSound(uint32_t uIndex) const;

 private:
  // The flames burning this step, in slot order, with their positions and
  // groups read once: the grouping compares every pair of them.
  // The ungrouped ones are also chained in slot order (next and previous
  // list index), so a search for neighbours passes over grouped flames.
  struct Burning {
    float m_X, m_Y;
    int32_t m_Group;
    uint32_t m_Slot;
    uint32_t m_Next, m_Prev;
  };
  void Unchain(uint32_t uIndex);
  void GroupFlame(uint32_t uIndex);

  QebPtr<FirePayload> m_pFlames[kFlameMax];
  Burning m_Burning[kFlameMax];
  uint32_t m_BurningCount = 0;
  uint32_t m_FirstUngrouped = 0;
  uint32_t m_GroupCount = 0;
  FireGroup m_Groups[kMaxGroups];
  QebPtr<BaseSound> m_pSounds[kMaxGroups];
  static inline FlameMan* c_pTheInstance = nullptr;
};
