// The camera manager: where the game camera looks during a round.
//
// The round logic creates it by class id when it builds a round; the round
// and turn flows tell it what happens (round built and opened, a turn
// starts, follow the current target or not, centre on it, show the rising
// water) and it keeps the camera's goal, its position, the intro animation
// of the round and any shake.
//
// This build draws nothing: the camera's state is kept and advanced on the
// logic tick (the intro animation and the shake run on logic time, so the
// turn flow that waits for the intro is the same in a drawn and a headless
// run), and the most recent calls are kept in a short history that tools
// and tests read. None of it is logical data: it is presentation and stays
// out of the snapshots.
#pragma once

#include <array>
#include <cstdint>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_CameraMan = {
    0xB3D27EF6, 0x27FA, 0x43D6, {0x89, 0x4F, 0x59, 0xAE, 0x49, 0x6D, 0x30, 0x46}};

class CameraMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(CameraMan, XEntityClass)

 public:
  // The operations the history records.
  enum Call : uint8_t {
    kCall_OnRoundBuilt,
    kCall_OnRoundOpen,
    kCall_OnTurnStart,
    kCall_Reset,
    kCall_Update,
    kCall_SetFollow,
    kCall_CentreOnTarget,
    kCall_SetIntroCameraAnimation,
    kCall_ResumeIntroCam,
    kCall_StartShake,
    kCall_ShowWaterRise,
    kCall_EndWaterRise,
    kCall_DisplayChanged,
    kNumCalls
  };
  static constexpr uint32_t kHistorySize = 64;

  // The intro animation of a round, as the round set-up gives it.
  struct IntroAnimation {
    float m_Position[2] = {0.0f, 0.0f};
    int32_t m_Zoom = 0;
    float m_Hold = 0.0f;
    float m_Target[2] = {0.0f, 0.0f};
    int32_t m_TargetZoom = 0;
    float m_Time = 0.0f;
    float m_CustomZoom = 0.0f;
  };
  struct Shake {
    float m_Magnitude[2] = {0.0f, 0.0f};
    float m_Frequency[2] = {0.0f, 0.0f};
    float m_Duration = 0.0f;
    float m_FadeOff = 0.0f;
  };

  CameraMan();
  ~CameraMan() override;
  // The camera manager, or null before the round set-up creates it.
  static CameraMan* GetInstance() { return c_pTheInstance; }

  // Advances the intro animation and the shake by one logic step and moves
  // the position to the goal while following.
  float LogicUpdate(float fLogicalTime) override;

  // Round and turn calls.
  void OnRoundBuilt();
  void OnRoundOpen();
  void OnTurnStart();
  void Reset();
  void Update();
  void SetFollow(bool bFollow);
  bool IsFollowing() const { return m_bFollow; }
  // The tracked target (world position) that CentreOnTarget and following
  // use; the turn's current creature sets it when creatures have positions.
  void SetTarget(float fX, float fY);
  void CentreOnTarget();
  void ShowWaterRise();
  void EndWaterRise();
  bool IsShowingWaterRise() const { return m_bShowingWaterRise; }

  // The intro animation: held for its hold time, then moved from its
  // position to its target over its time. A paused one waits for
  // ResumeIntroCam.
  void SetIntroCameraAnimation(const float afPosition[2], int32_t iZoom, float fHold, const float afTarget[2],
                               int32_t iTargetZoom, float fTime, float fCustomZoom, bool bStartPaused);
  void ResumeIntroCam();
  bool IsIntroCameraAnimating() const { return m_bIntroActive; }
  bool IsIntroCameraPaused() const { return m_bIntroActive && m_bIntroPaused; }
  const IntroAnimation& GetIntroAnimation() const { return m_Intro; }

  void StartShake(float fMagnitudeX, float fMagnitudeY, float fFrequencyX, float fFrequencyY, float fDuration,
                  float fFadeOff);
  bool IsShaking() const { return m_fShakeLeft > 0.0f; }
  const Shake& GetShake() const { return m_Shake; }

  // The display changed size or mode.
  void OnDisplayChange(uint32_t uWidth, uint32_t uHeight, bool bFullScreen);
  uint32_t GetDisplayWidth() const { return m_uWidth; }
  uint32_t GetDisplayHeight() const { return m_uHeight; }

  // The camera's current position (x, y and zoom) and its goal.
  void GetPosition(float afOut[3]) const;
  void GetGoal(float afOut[2]) const;

  // How often each operation was called, and the most recent calls, oldest
  // first (at most kHistorySize).
  uint32_t GetCallCount(Call eCall) const { return eCall < kNumCalls ? m_aCounts[eCall] : 0; }
  uint32_t GetHistory(Call* pOut, uint32_t uCapacity) const;
  // The position of the most recent eCall in the history, or -1.
  int32_t FindLastCall(Call eCall) const;

 private:
  void Record(Call eCall);

  static inline CameraMan* c_pTheInstance = nullptr;

  std::array<uint32_t, kNumCalls> m_aCounts{};
  std::array<Call, kHistorySize> m_aHistory{};
  uint32_t m_uHistory = 0;  // calls recorded in all

  bool m_bRoundBuilt = false;
  bool m_bRoundOpen = false;
  bool m_bFollow = false;
  bool m_bShowingWaterRise = false;
  float m_Position[3] = {0.0f, 0.0f, 0.0f};
  float m_Goal[2] = {0.0f, 0.0f};
  float m_Target[2] = {0.0f, 0.0f};

  IntroAnimation m_Intro;
  bool m_bIntroActive = false;
  bool m_bIntroPaused = false;
  float m_fIntroClock = 0.0f;

  Shake m_Shake;
  float m_fShakeLeft = 0.0f;

  uint32_t m_uWidth = 0;
  uint32_t m_uHeight = 0;
  bool m_bFullScreen = false;
};
