// The round's broker for particle effects.
//
// Game code never owns a particle effect: it asks for a handle (0..255),
// starts, moves, stops and releases the effect through it, and fires
// one-shot effects (transients) that need no handle. The manager owns a
// fixed pool of kMaxEffects BaseParticleEffect and kMaxTransients
// TransientParticleEffect children, made once when it is initialised.
//
// The logical update moves followed effects, expires discarded handles and
// runs the queued start, stop and spawn commands; everything that decides
// which handle is in use, what follows what and when a discard expires
// lives in the logical block m_Ld, which takes part in snapshots. Destroyed
// handles are released, and become free, at the start of the next logical
// update, so that handle reuse does not depend on whether frames are drawn.
//
// Threads: job threads call the handle operations during the logic tick;
// the re-entrant lock guards the queue, the marked list, the follow and
// discard lists, handle creation and destruction, and the transient pool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/QebPtr.h"

class BaseParticleEffect;
class Trackable;
class TransientParticleEffect;

inline constexpr GUID CLSID_EffectsMan = {
    0x170EF64B, 0x9203, 0x4A6F, {0xAC, 0xDA, 0xDB, 0x2D, 0x79, 0x35, 0x11, 0x46}};

class EffectsMan : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(EffectsMan, XEntityClass)

 public:
  static constexpr int32_t kMaxEffects = 256;
  static constexpr int32_t kMaxTransients = 128;
  static constexpr float kDiscardDelay = 5.0f;

  enum CommandKind : int32_t {
    kEffectCommand_Start = 0,
    kEffectCommand_Stop = 1,
    kEffectCommand_SpawnTransient = 2,
    kEffectCommand_StopAllTransients = 3,
  };
  struct EffectCommand {
    std::string m_Name;
    int32_t m_DefinitionId;
    int32_t m_Layer;
    float m_Position[3];
    float m_Rotation[3];
    float m_Colour[4];
    int32_t m_Handle;
    int32_t m_Kind;
    uint8_t m_LetFinish;
    uint8_t m_Start;
  };

  // Who a followed effect follows. A trackable handle is process-wide, so
  // objects that live in the match's snapshots are followed by a logical
  // reference instead: a source that can find them (the payload manager
  // for payloads) and the source's own index (the payload's handle).
  enum FollowSource : uint8_t {
    kFollowSource_Trackable = 0,  // the words are a trackable handle and its argument
    kFollowSource_Payload = 1,    // the first word is a payload handle
    kNumFollowSources = 2,
  };
  // The object a source's index names, or null when it names none.
  using FollowResolver = Trackable* (*)(uint32_t uIndex);

  struct FollowInfo {
    int32_t m_Trackable[2];  // first word -1: none
    uint8_t m_RotateOffset;
    uint8_t m_Source;  // FollowSource
    uint8_t m_Pad[2];
  };
  static_assert(sizeof(FollowInfo) == 12);
  struct LogicalBlock {
    int32_t m_ParticleEffectCount;
    FollowInfo m_FollowInfo[kMaxEffects];
    int32_t m_FollowList[kMaxEffects];
    int32_t m_FollowCount;
    int32_t m_DiscardHandles[kMaxEffects];
    float m_DiscardTimes[kMaxEffects];
    int32_t m_DiscardCount;
  };
  static_assert(sizeof(LogicalBlock) == 6156);
  static_assert(offsetof(LogicalBlock, m_FollowList) == 3076);
  static_assert(offsetof(LogicalBlock, m_DiscardHandles) == 4104);
  static constexpr uint32_t kOwnDataSize = sizeof(LogicalBlock);

  EffectsMan();
  ~EffectsMan() override;
  static EffectsMan* GetInstance() { return c_pTheInstance; }

  // -- Queued operations ----------------------------------------------------------
  void StartParticleEffectAt(int32_t iHandle, const float afPosition[2], bool bStart);
  void StartParticleEffect(int32_t iHandle, bool bStart);
  void StartParticleEffectRotated(int32_t iHandle, const float afPosition[2], const float afRotation[3], bool bStart);
  void StopParticleEffect(int32_t iHandle, bool bLetFinish);
  // 0, or E_FAIL when the command cannot be made.
  int32_t SpawnTransientParticle(const char* pszName, int32_t iLayer, const float afPosition[2],
                                 const float afColour[4]);
  int32_t SpawnTransientParticleById(int32_t iId, int32_t iLayer, const float afPosition[2],
                                     const float afColour[4]);
  void StopAllTransientParticles();

  // -- Immediate operations ----------------------------------------------------------
  // The lowest free handle initialised with the effect, or -1.
  int32_t CreateParticleEffect(const char* pszName, int32_t iLayer, const float afColour[4]);
  void DestroyParticleEffect(int32_t iHandle);
  // Destroyed kDiscardDelay seconds of logical time after it stops.
  void DiscardParticleEffect(int32_t iHandle);
  void FollowTrackable(int32_t iHandle, int32_t iTrackable, int32_t iWord, bool bRotateOffset);
  // Follows an object named by a logical reference (see FollowSource); the
  // word is passed to its peeks.
  void FollowLogical(int32_t iHandle, FollowSource eSource, int32_t iIndex, int32_t iWord, bool bRotateOffset);
  // Installed by the owner of a source (null removes it).
  static void SetFollowResolver(FollowSource eSource, FollowResolver pfnResolver);
  void AttachToMesh(int32_t iHandle, BaseEntity* pMesh, const char* pszLocator, float fDegrees, bool bFlip,
                    bool bHierarchical);
  void DetachFromMesh(int32_t iHandle);
  void RefreshParentMesh(int32_t iHandle);
  void SetPosition(int32_t iHandle, const float afPosition[3]);
  void SetPosition2D(int32_t iHandle, const float afPosition[2]);
  void SetRotation(int32_t iHandle, const float afRotation[3]);
  void SetTargetAlphaOverride(int32_t iHandle, float fAlpha);
  void ClearTargetAlphaOverride(int32_t iHandle);
  void ExcludeFromSnapshot(int32_t iHandle);
  void SetEmittersEnabled(int32_t iHandle, bool bEnabled);
  void SetWindVector(int32_t iHandle, const float afWind[3]);
  void SetWindLimits(int32_t iHandle, float fStrength, float fMaxSideways);
  // -1 when the effect has no emitter (or the handle is refused).
  int32_t SetEmitterEdges(int32_t iHandle, int32_t iEdges);
  void ApplyWind(int32_t iHandle);
  // Drawing side only (no command, no logical data): the effect's enabled
  // emitters start their timing again, and whether its emitters are on.
  void RestartEmission(int32_t iHandle);
  bool AreEmittersEnabled(int32_t iHandle);
  bool IsParticleEffectAlive(int32_t iHandle);
  bool HaveAllEmittersFilled(int32_t iHandle);

  // -- Whole pool ------------------------------------------------------------------
  void ReleaseAllGraphics();
  void KillAllTransientParticles();

  // -- Inspection ------------------------------------------------------------------
  BaseParticleEffect* GetEffect(int32_t iHandle) const;
  TransientParticleEffect* GetTransient(int32_t iSlot) const;
  const LogicalBlock& GetLogicalBlock() const { return m_Ld; }
  // The block changes only in this class's functions, each of which marks
  // it: a manager whose lists stand still keeps its per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }
  // Counts within 0..256, every listed handle within 0..255 and every
  // followed handle's source known.
  static bool IsBlockValid(const LogicalBlock& block);
  size_t GetQueuedCount();
  size_t GetMarkedCount();
  int32_t CountBusyTransients() const;
  // Tallies of the round for its closing log line (not logical data):
  // handles made, effects following a payload, creations refused (no free
  // handle, or an effect the catalogue does not hold).
  uint32_t GetCreatedCount() const { return m_uCreated; }
  uint32_t GetPayloadFollowCount() const { return m_uPayloadFollows; }
  uint32_t GetRefusedCount() const { return m_uRefused; }

  // -- Task object ------------------------------------------------------------------
  void Initialize() override;
  uint32_t GetUpdateFlags() override { return kUpdateLogical | kUpdateGraphical; }
  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float fGraphicalTime) override;
  void OnRemoved() override;
  void PreRestoreSnapshot() override {}
  // Busy transients end, and the commands still queued go: they came from
  // the state the restore leaves.
  void PostRestoreSnapshot() override;
  TASK_DECLARE_LOGICAL_DATA()

 private:
  // The effect of a handle; null for -1 (silently) and for any other handle
  // outside 0..255 (reported).
  BaseParticleEffect* Checked(int32_t iHandle, bool bReport = true) const;
  static bool IsValidHandle(int32_t iHandle, bool bReport = true);
  void Queue(std::unique_ptr<EffectCommand> pCommand);
  int32_t QueueSpawn(const char* pszName, int32_t iId, int32_t iLayer, const float afPosition[2],
                     const float afColour[4]);
  std::unique_ptr<EffectCommand> MakeCommand(int32_t iKind, int32_t iHandle);
  void Follow(int32_t iHandle, uint8_t uSource, int32_t iFirst, int32_t iWord, bool bRotateOffset);
  void Unfollow(int32_t iHandle);
  void ReleaseMarked();
  void FollowPass();
  void DiscardPass(float fTime);
  void RunCommands();

  static inline EffectsMan* c_pTheInstance = nullptr;
  static inline FollowResolver c_apfnResolvers[kNumFollowSources] = {};

  std::deque<std::unique_ptr<EffectCommand>> m_Queue;
  QebPtr<BaseParticleEffect> m_Effects[kMaxEffects];
  QebPtr<TransientParticleEffect> m_Transients[kMaxTransients];
  std::recursive_mutex m_Lock;
  std::vector<int32_t> m_MarkedList;
  uint32_t m_uCreated = 0;
  uint32_t m_uPayloadFollows = 0;
  uint32_t m_uRefused = 0;
  LogicalBlock m_Ld;
};
