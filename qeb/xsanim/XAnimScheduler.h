// XAnimScheduler: turns requests to play clips (now, after a delay or after
// everything scheduled; blending in over a time; looping or not) into clip
// weights and clip timings on one animation instance. Clips that animate
// the same attributes cross-fade; clips end or wrap at their end time. The
// owner sets the time and calls Update, then polls the queries: nothing is
// raised. One thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xsanim/XSAnimClassIds.h"

class IXAnimInstance;

inline constexpr GUID IID_IXAnimScheduler = {
    0x970AD78B, 0xF0B3, 0x43EF, {0x92, 0x19, 0xB5, 0x10, 0x79, 0xAA, 0x85, 0x6C}};

struct ScheduledAnim {
  enum State : uint32_t { kBlendingIn = 1, kBlendingOut = 2, kFull = 3, kFullToo = 4 };
  enum Options : uint32_t { kLoop = 0x1, kOption = 0x2, kManualWeight = 0x4 };
  static constexpr uint32_t kStateMask = 0x7;
  static constexpr uint32_t kIdShift = 3;
  static constexpr uint32_t kIdMask = 0xFFFFu << kIdShift;
  static constexpr uint32_t kClipMask = 0x3FF;

  uint32_t uClip = 0;     // 10 bits
  uint32_t uOptions = 0;  // 8 bits
  uint32_t uFlags = 0;    // bits 0-2 state, bits 3-18 uClipID
  float fStartTime = 0.0f;
  float fEndTime = 0.0f;
  float fStartTransitionTime = 0.0f;
  float fEndTransitionTime = 0.0f;

  uint32_t GetState() const { return uFlags & kStateMask; }
  void SetState(uint32_t uState) { uFlags = (uFlags & ~kStateMask) | (uState & kStateMask); }
  uint32_t GetId() const { return (uFlags & kIdMask) >> kIdShift; }
  bool Loops() const { return (uOptions & kLoop) != 0; }
  bool HasManualWeight() const { return (uOptions & kManualWeight) != 0; }
};

class IXAnimScheduler : public IXTypedObject {
 public:
  virtual HRESULT SetInstance(IXAnimInstance* pInstance) = 0;
  virtual int32_t Play(uint32_t uClip, bool bLoop, bool bOption, float fDelay, float fSpeed, float fBlendTime,
                       bool bManualWeight) = 0;
  virtual IXAnimInstance* GetInstance() = 0;
  virtual HRESULT Update() = 0;
  virtual void SetTime(float fTime) = 0;
  virtual bool GetTimeToEnd(float* pfTime) = 0;
  virtual bool GetTimeRemaining(int32_t iId, float* pfTime) = 0;
  virtual bool IsScheduled(int32_t iId) = 0;
  virtual bool IsPlaying(int32_t iId) = 0;
  virtual bool SetLooping(int32_t iId, bool bLoop) = 0;
  virtual bool Stop(int32_t iId) = 0;
  virtual ScheduledAnim* FindAnim(int32_t iId) = 0;
};

class XAnimScheduler : public QebObject<IXAnimScheduler, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XAnimScheduler)
  QEB_BEGIN_INTERFACE_MAP(XAnimScheduler)
  QEB_INTERFACE_ENTRY(IID_IXAnimScheduler, IXAnimScheduler)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXAnimScheduler)
  QEB_INTERFACE_ENTRY(IID_IXUnknown, IXAnimScheduler)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr int32_t kStopAll = -1;
  static constexpr int32_t kStopQueued = -2;

  XAnimScheduler() = default;
  ~XAnimScheduler() override;

  // Stops everything and builds the per-clip attribute masks.
  HRESULT SetInstance(IXAnimInstance* pInstance) override;
  // The animation's id (ids wrap at 16 bits, so every id issued can be
  // found), or -1: after-everything while something loops, a clip past the
  // library or no instance.
  int32_t Play(uint32_t uClip, bool bLoop, bool bOption, float fDelay, float fSpeed, float fBlendTime,
               bool bManualWeight) override;
  IXAnimInstance* GetInstance() override { return m_pInstance; }
  HRESULT Update() override;
  void SetTime(float fTime) override { m_fTime = fTime; }
  float GetTime() const { return m_fTime; }
  bool GetTimeToEnd(float* pfTime) override;
  bool GetTimeRemaining(int32_t iId, float* pfTime) override;
  bool IsScheduled(int32_t iId) override { return FindAnim(iId) != nullptr; }
  bool IsPlaying(int32_t iId) override;
  bool SetLooping(int32_t iId, bool bLoop) override;
  bool Stop(int32_t iId) override;
  ScheduledAnim* FindAnim(int32_t iId) override;

  uint32_t GetPlayingCount() const { return static_cast<uint32_t>(m_playingAnims.size()); }
  uint32_t GetQueuedCount() const { return static_cast<uint32_t>(m_queuedAnims.size()); }
  // Two clips conflict when they animate a common attribute.
  bool Conflict(uint32_t uClipA, uint32_t uClipB) const;

 private:
  void StartNow(ScheduledAnim anim);
  void SetWeight(uint32_t uClip, float fWeight);
  void SetClipTiming(const ScheduledAnim& anim);
  float ClipLength(uint32_t uClip) const;
  uint32_t ClipCount() const;
  void BuildClipMasks();
  void ZeroAllWeights();

  IXAnimInstance* m_pInstance = nullptr;  // counted
  float m_fTime = 0.0f;
  std::vector<ScheduledAnim> m_playingAnims;
  std::vector<ScheduledAnim> m_queuedAnims;
  uint32_t m_uNextId = 0;
  uint32_t m_uMaskWords = 0;
  std::vector<uint32_t> m_ClipMasks;  // m_uMaskWords words per clip
  std::vector<size_t> m_Rivals;       // scratch of Update
};
