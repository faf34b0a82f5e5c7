// The animated scenery behind the landscape: up to four meshes that the
// current theme's "Background" describes, each with up to three clips played
// on game events or, while the mesh is idle, now and then at random, each
// clip with an optional sound. The background manager makes it for the
// theme and hands it game events. It is presentation only: nothing of it
// (nor of its meshes and sounds) is part of the match's snapshots, and its
// random draws are not the match's.
#pragma once

#include <cstdint>

#include "game/tasktree/BaseEntity.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"

class BaseMesh;
class BaseSound;
namespace QebScript {
class Datum;
}

inline constexpr GUID CLSID_BaseBackground = {
    0x3C9A51D2, 0x6E07, 0x4B8F, {0xA4, 0x1D, 0x7F, 0x25, 0xC8, 0x90, 0x3B, 0x6E}};

class BaseBackground : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(BaseBackground, XEntityClass)

 public:
  static constexpr uint32_t kMaxMeshes = 4;
  static constexpr uint32_t kMaxAnims = 3;
  // A mesh's current entry when none plays.
  static constexpr int32_t kNoAnim = 3;
  // The event an idle mesh raises for itself.
  static constexpr int32_t kEvent_Idle = 1;
  // Seconds after an idle event before the next one comes without chance.
  static constexpr float kIdleInterval = 100000.0f;

  struct Anim {
    XString m_SoundName;
    int32_t m_AnimId = -1;
    uint32_t m_State = 0xFFFFFFFFu;
    int32_t m_EventCode = -1;
    bool m_bInterruptible = true;
  };
  struct MeshRecord {
    Anim m_Anims[kMaxAnims];
    QebPtr<BaseMesh> m_pMesh;
    QebPtr<BaseSound> m_pSound;
    uint32_t m_AnimCount = 0;
    int32_t m_Current = kNoAnim;
    float m_fLastIdleTime = 0.0f;
    float m_fIdleInterval = 0.0f;
    int32_t m_Wait = -1;
  };

  BaseBackground();
  ~BaseBackground() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override;
  bool HasLogicalData() override { return false; }
  void PreRestoreSnapshot() override {}
  void PostRestoreSnapshot() override {}

  // A game event for the meshes' next update; with interrupt set it may cut
  // a clip that allows it.
  void SetEvent(int32_t iEventCode, uint8_t uInterrupt);
  void AddStateBits(uint32_t uMask) { m_uStateBits |= uMask; }
  bool HasStateBits(uint32_t uMask) const { return (m_uStateBits & uMask) != 0; }
  void ClearHold() { m_bHold = false; }

  uint32_t GetMeshCount() const { return m_uMeshCount; }
  const MeshRecord& GetMeshRecord(uint32_t uIndex) const {
    return m_Meshes[uIndex < kMaxMeshes ? uIndex : 0];
  }
  int32_t GetEvent() const { return m_iEvent; }
  float GetExtraBackgroundOffset() const { return m_fExtraOffset; }

  // The draws that pick idle events and clips (the C library's by default).
  using RandomSource = int (*)();
  static void SetRandomSource(RandomSource pfnRandom);

  // A mesh name from the theme formatted with the background index: one
  // integer conversion (%d, %i or %u, with flags and a width) and "%%" are
  // taken; anything else the data might ask of a format is refused (false).
  static bool FormatMeshName(const char* pszFormat, uint32_t uIndex, char* pszOut, uint32_t uOutSize);

 private:
  void LoadMeshes();
  bool LoadMesh(const QebScript::Datum& rEntry);
  void LoadAnimations(const QebScript::Datum& rEntry, MeshRecord& rRecord);
  void Choose(MeshRecord& rRecord, int32_t iEvent);
  void StopCurrent(MeshRecord& rRecord);
  void DropMeshes();

  MeshRecord m_Meshes[kMaxMeshes];
  float m_fExtraOffset = 0.0f;
  uint32_t m_uMeshCount = 0;
  uint32_t m_uStateBits = 1;
  int32_t m_iEvent = -1;
  uint8_t m_uInterrupt = 0;
  bool m_bStopRequest = false;
  bool m_bHold = false;
};
