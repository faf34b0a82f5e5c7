// The match camera: which live activity the game camera follows, the goal
// it moves to, the player's control of it, zoom, shake, scripted camera
// moves and the round's intro animation.
//
// Every logic tick the manager picks the most interesting activity of the
// activity manager, moves a goal towards it inside an on-screen border,
// yields to the player while the player drives the camera and falls back to
// following after a time-out. Its state is one plain block. Where the camera
// looks is the local player's view (the player may drive it), so positions
// stay out of snapshots; what steers the turn flow (the intro and the camera
// move's timing, which the turn waits on) is saved, restored and
// checksummed, so a restored round replays as the original did.
//
// Logic never reads the drawn camera: the conversions it makes (tracking,
// off-screen tests, the border clamp) use the camera as the last tick
// placed it, and every tick counts as having a drawn frame, so a headless
// run and a drawn one place the camera identically tick by tick.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/input/LogicalGuiInput.h"
#include "game/render/CoordinateTransformation.h"
#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_CameraMan = {
    0xB3D27EF6, 0x27FA, 0x43D6, {0x89, 0x4F, 0x59, 0xAE, 0x49, 0x6D, 0x30, 0x46}};

struct ActivityOwner;
namespace Gui {
class BaseItemImpl;
class BaseEventImpl;
}  // namespace Gui

class CameraMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(CameraMan, XEntityClass)

 public:
  enum TrackingMode : int32_t { kTrack_Centre = 0, kTrack_Border = 1, kTrack_Manual = 2 };
  enum ZoomType : int32_t { kZoom_Close = 0, kZoom_Far = 1, kZoom_Given = 2, kZoom_DeathMatch = 3 };
  static constexpr int32_t kNumInputs = 22;
  static constexpr int32_t kNumLookRecords = 32;
  static constexpr int32_t kNumInterests = 12;

  // The "Camera" tweaks, checked when read.
  struct Tweaks {
    float m_CloseDistance, m_FarDistance, m_DeathMatchDistanceFactor, m_TrackMultiplier;
    float m_InputFactorPC, m_InputFactorPCPad, m_InputFactorConsole, m_ToggleThresholdDistance, m_AnimTime;
    float m_MouseBorder, m_TargetYOffset, m_CentreDeadZoneRadius;
    float m_BorderMin[2], m_BorderMax[2];  // fractions (horizontal, vertical)
    float m_MaxSpeedClose, m_MaxSpeedFar, m_LerpBorder, m_LerpCentre;
    float m_ShakeMagnitude[2], m_ShakeFrequency[2], m_ShakeDuration, m_FadeDuration;
    float m_ManualTimeout[kNumInterests];
    float m_MinLookEqual, m_MinLookGreater, m_MinLookInactive;
    float m_IntroInputIgnoreTime, m_LoadingTransactionTime;
  };

  struct MoveAxis {
    uint8_t m_Active;
    uint8_t m_Pad[3];
    float m_Start, m_StartVelocity, m_Duration, m_Cubic, m_Quadratic, m_End, m_Elapsed, m_Current;
  };
  static_assert(sizeof(MoveAxis) == 36);

  struct LookRecord {
    int32_t m_Key;
    float m_X, m_Y, m_Age;
    float m_Colour[4];
  };
  static_assert(sizeof(LookRecord) == 32);

  // The shake members, as the replay save areas copy them.
  struct ShakeState {
    float m_Duration, m_FadeDuration, m_Magnitude[2], m_Frequency[2];
    int32_t m_Phase;
    float m_Cos[2], m_ShakeTime, m_FadeTime, m_ZKick;
  };
  static_assert(sizeof(ShakeState) == 48);

  // The camera inputs, in the order of the input names.
  enum Input : int32_t {
    kIn_TrackLeft = 0, kIn_TrackRight, kIn_TrackUp, kIn_TrackDown, kIn_AxisX, kIn_AxisY, kIn_Left, kIn_Right,
    kIn_Up, kIn_Down, kIn_PointerX, kIn_PointerY, kIn_PointerDeltaX, kIn_PointerDeltaY, kIn_ZoomToggle,
    kIn_ZoomIn, kIn_ZoomOut, kIn_ZoomInPad, kIn_ZoomOutPad, kIn_SelectRight, kIn_Centre, kIn_AnyInput
  };
  static const char* const kInputNames[kNumInputs];
  // State bits of an input: levels (down, up, held) kept across ticks and
  // event marks cleared by each new input frame.
  static constexpr uint8_t kState_Down = 0x01, kState_Up = 0x02, kState_Held = 0x04;
  static constexpr uint8_t kState_Pressed = 0x20, kState_Released = 0x40, kState_HeldRepeat = 0x80;

  // The player's inputs: values, defaults, state bits and a filter of 24
  // bits (an input reads only while its bit is set).
  struct CameraInput {
    float m_Values[kNumInputs];
    float m_Defaults[kNumInputs];
    uint8_t m_States[kNumInputs];
    uint8_t m_Filter[3];
    uint8_t m_Pad[3];
  };
  static_assert(sizeof(CameraInput) == 204);

  // Mouse, stick, keyboard.
  enum Device : int32_t { kDevice_Mouse = 0, kDevice_Stick = 1, kDevice_Keyboard = 2, kNumDevices };
  struct DeviceSettings {
    float m_MoveSpeed, m_AccelerationFactor, m_DecelerationFactor;
  };

  // The camera's logical block.
  struct CameraLd {
    float m_Borders[4];  // min x, min y, max x, max y
    float m_Goal[3], m_LookTarget[3], m_Requested[3], m_ShakeOffset[3];
    float m_Target[2], m_LastApplied[2], m_BorderGoal[2], m_BorderOffset[2], m_Smoothed[2];
    float m_MaxSpeed;
    int32_t m_TrackingMode, m_TrackingSelection, m_TrackedKey, m_TrackedInterest;
    float m_LookTimer, m_TimeoutOverride, m_IdleTime;
    int32_t m_ForceTracking;
    uint8_t m_ManualControl, m_StickControl, m_AimingControl, m_CrateFilter;
    uint8_t m_GoalMoved, m_RefreshNeeded, m_FramePending, m_IntroActive;
    // input
    int32_t m_InputState, m_InputDevice;
    float m_Velocity[2], m_InputVelocity[2], m_StoredPointerDelta[2], m_PointerPos[2];
    float m_StickRamp, m_StickClock;
    int32_t m_StickState;
    float m_StickFactor;
    // zoom
    float m_CloseDistance, m_FarDistance, m_BackgroundDistance, m_ZoomFraction;
    ShakeState m_Shake;
    // moves and the intro
    int32_t m_MoveMode;
    MoveAxis m_Axes[3];
    float m_HoldTime;
    uint8_t m_IntroPaused, m_SecondLegPending, m_ViewOrthographic, m_Pad0;
    float m_IntroDuration, m_IntroEndTime;
    float m_SecondStart[3], m_SecondEnd[3], m_SecondDuration;
    float m_IntroIgnore;
    float m_LogicalTime;   // of the last tick, for the network intro's end
    // The water watch: 0 none, 1 asked for, 2 framing the rising water;
    // the followed target and distance to hand back to.
    int32_t m_WaterWatch;
    float m_WaterReturn[3];
    float m_ViewWindow[4];  // l, r, b, t of the projection logic converts with
    LookRecord m_Look[kNumLookRecords];
    CameraInput m_Input;
  };
  // What snapshots hold: the intro and the camera move's timing.
  struct CameraFlowLd {
    uint8_t m_IntroActive, m_IntroPaused, m_SecondLegPending, m_Pad0;
    int32_t m_MoveMode;
    float m_HoldTime, m_IntroDuration, m_IntroEndTime;
    uint8_t m_AxisActive[3], m_Pad1;
    float m_AxisElapsed[3], m_AxisDuration[3];
  };
  static_assert(sizeof(CameraFlowLd) == 48);
  static_assert(offsetof(CameraFlowLd, m_MoveMode) == 4);
  static constexpr uint32_t kOwnDataSize = sizeof(CameraFlowLd);
  CameraFlowLd GetFlowData() const;
  // Whether the move under way (or the last one) is the player's zoom:
  // snapshots then hold the move as logic left it before the zoom.
  bool IsPlayerMove() const { return m_bPlayerMove; }
  // Whether the player holds an axis of logic's move (see m_abPlayerHolds).
  bool IsMoveAxisHeld(int32_t iAxis) const { return iAxis >= 0 && iAxis < 3 && m_abPlayerHolds[iAxis]; }

  CameraMan();
  ~CameraMan() override;
  static CameraMan* GetInstance() { return c_pTheInstance; }
  // Gives the camera proxy this manager's updates (done by construction).
  static void InstallProxyUpdates();

  void Initialize() override;
  void OnRemoved() override;
  uint32_t GetUpdateFlags() override { return 3; }
  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float fGraphicalTime) override;
  bool IsDesyncReported() override { return false; }
  TASK_DECLARE_LOGICAL_DATA()

  // -- Tracking ---------------------------------------------------------------
  void CentreOnTarget();
  void ResetTracking();
  void ResetLookTimer() { m_Ld.m_LookTimer = 1000.0f; }
  void ForceTracking() { m_Ld.m_ForceTracking = 1; }
  void ClearTrackingFilter() { m_Ld.m_CrateFilter = 0; }
  // 1 follows the most interesting activity, 2 turns tracking off.
  void SetTrackingSelection(int32_t iSelection) { m_Ld.m_TrackingSelection = iSelection; }
  int32_t GetTrackingSelection() const { return m_Ld.m_TrackingSelection; }
  int32_t GetTrackingMode() const { return m_Ld.m_TrackingMode; }
  int32_t GetTrackedKey() const { return m_Ld.m_TrackedKey; }
  int32_t GetTrackedInterest() const { return m_Ld.m_TrackedInterest; }
  float GetLookTimer() const { return m_Ld.m_LookTimer; }
  bool IsCrateFilterOn() const { return m_Ld.m_CrateFilter != 0; }
  void GetBorders(float afMin[2], float afMax[2]) const;
  // The landscape rectangle as the world set-up gave it (the world with
  // its overscan and the match's camera margins): false, and nothing
  // written, before a world was set up.
  bool GetLandscapeBounds(float afMin[2], float afMax[2]) const;
  void GetGoalPosition(float afOut[3]) const;
  void GetTargetPosition(float afOut[2]) const;
  bool IsOffScreen(const float afWorld[2]) const;
  // The world rectangle the camera sees on the plane z = 0 (the corners of
  // its view window, lowest and highest x and y); false, and the camera's
  // goal as both corners, before the camera stands above the plane or for a
  // view that does not meet it.
  bool GetViewBounds(float afMin[2], float afMax[2]) const;
  bool IsTrackableAllowed(const ActivityOwner& owner) const;
  void ClampToBorders(float afPoint[3]) const;
  void MoveTo(const float afPoint[2]);
  // The player drives the camera (a mouse drag or zoom): manual control.
  void SetManualControl(bool bOn) { m_Ld.m_ManualControl = bOn ? 1 : 0; }
  void SetStickControl(bool bOn) { m_Ld.m_StickControl = bOn ? 1 : 0; }

  // -- Input ------------------------------------------------------------------
  void EnableInput(bool bEnable);
  void ResetInput();
  int32_t GetInputState() const { return m_Ld.m_InputState; }
  // The handler registered with the logical input tree under "CameraMan".
  static bool OnInputEvent(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);
  // One event of the logical input tree (kind, channel, value).
  void HandleInputEvent(const LogicalGuiInput::Event& rEvent);
  // The camera input a logical input channel drives, or -1; the table is
  // shared by every camera manager and built on the first event.
  static int32_t MapChannel(int32_t iChannel);
  // An input's value and state through the filter; an index outside the
  // block is reported and reads 0.
  float GetInputValue(int32_t iInput) const;
  uint8_t GetInputStateBits(int32_t iInput) const;
  // The device settings and sensitivity factors from the game options; a
  // missing, non-finite or non-positive value takes the default, reported
  // once. Answers how many were replaced.
  uint32_t ReadInputSettings();
  const DeviceSettings& GetDeviceSettings(int32_t iDevice) const;
  int32_t GetInputDevice() const { return m_Ld.m_InputDevice; }

  // -- Zoom -------------------------------------------------------------------
  void SetZoom(float fDistance);
  void ZoomOut(float fDuration);
  void MoveToPoint(float fDuration, const float afPoint[2], int32_t iZoomType);
  float GetCloseDistance() const { return m_Ld.m_CloseDistance; }
  float GetFarDistance() const { return m_Ld.m_FarDistance; }
  float GetZoomFraction() const { return m_Ld.m_ZoomFraction; }
  void SetCloseDistance(float fDistance);
  float ZoomDistance(int32_t iZoomType, float fGiven) const;

  // -- Moves ------------------------------------------------------------------
  void StartCameraMove(const float afFrom[3], const float afTo[3], float fDuration, float fHold);
  void SetGoal(const float afPoint[3]);
  void RequestCameraMove(bool bRequest);
  int32_t GetMoveMode() const { return m_Ld.m_MoveMode; }
  const MoveAxis& GetMoveAxis(int32_t i) const { return m_Ld.m_Axes[i]; }

  // -- Shake ------------------------------------------------------------------
  void StartShake(float fMagnitudeX, float fMagnitudeY, float fFrequencyX, float fFrequencyY, float fDuration,
                  float fFadeDuration);
  void StartDefaultShake();
  void StopShake();
  void SetZoomKick(float fValue) { m_Ld.m_Shake.m_ZKick = fValue; }
  const ShakeState& GetShake() const { return m_Ld.m_Shake; }
  void GetShakeOffset(float afOut[3]) const;
  // One octave of value noise with 32-bit wrapping integer hashing.
  static float Noise(float fTime, float fAmplitude, float fFrequency);

  // -- Intro ------------------------------------------------------------------
  void SetIntroCameraAnimation(float fStartX, float fStartY, int32_t iStartZoom, float fHold, float fEndX, float fEndY,
                               int32_t iEndZoom, float fDuration, float fEndDistance, bool bStartPaused);
  void ResumeIntroCam();
  bool IsIntroCamActive() const;
  bool IsIntroCamPaused() const { return m_Ld.m_IntroPaused != 0; }
  void SkipIntro();
  // Whether this tick skips the intro: in a local game, what the player
  // asks (bAsked), recorded into a replay being made; in a playback, the
  // replay's record alone; in a network game never.
  bool DecideIntroSkip(bool bAsked);
  void StartIntroInputIgnore() { m_Ld.m_IntroIgnore = m_Tweaks.m_IntroInputIgnoreTime; }

  // -- Water rise ---------------------------------------------------------------
  // While the water rises the camera frames the whole water line (the
  // landscape's width at the water level, as far as the zoom allows) and
  // follows the line up; the player may still drive it. At the end it
  // moves back to the target and distance it had and follows the activity
  // it followed before. A rise that never starts ends the watch at the
  // next tick.
  void ShowWaterRise();
  void EndWaterRise();
  int32_t GetWaterWatch() const { return m_Ld.m_WaterWatch; }
  // Where the whole water line at the level shows: the landscape's middle,
  // the level, and the distance at which the landscape's width fits the
  // view (held to close..far), kept inside the borders.
  void GetWaterFrame(float fWaterLevel, float afOut[3]) const;

  // -- World ------------------------------------------------------------------
  void SetUpWorld();
  void SetBorders(const float afMin[2], const float afMax[2]);
  void ResetCamera();
  void SaveReplayState();
  void RestoreReplayState();
  void RestoreReplayShake();

  // -- Tweaks -----------------------------------------------------------------
  // Reads the "Camera" tweaks; a bad value is reported and replaced by the
  // nearest sane one. Answers how many values were replaced.
  static uint32_t ReadTweaks(Tweaks& out);
  const Tweaks& GetTweaks() const { return m_Tweaks; }
  const CameraLd& GetData() const { return m_Ld; }
  // The view logic converts with: the camera as the last tick placed it.
  CameraView GetLogicalView() const;
  // The pulse size a beam weapon gives the view as it fires (kept; nothing
  // reads it yet).
  void SetPulseSize(float fSize) { m_fPulseSize = fSize; }
  float GetPulseSize() const { return m_fPulseSize; }

 private:
  void TrackActivities();
  void ProcessInput();
  void StepStickRamp(bool bRising);
  // Answers whether zoom input requested a new distance.
  bool ProcessZoomInput();
  bool IsInputDown(int32_t iInput) const;
  void ConsumeAllInputs();
  void RegisterInput();
  void StepMove();
  void WatchWater();
  void StepShake();
  void ResetShakeFromTweaks();
  bool ProjectTarget(const float afTarget[2]) const;  // inside the screen
  void LimitStep(const float afFrom[2], const float afTo[2], float fFactor, float fStep, float afOut[2]) const;

  struct ReplayArea {
    ShakeState m_Shake;
    MoveAxis m_Axes[3];
    float m_HoldTime;
    int32_t m_MoveMode, m_TrackingMode, m_TrackingSelection;
  };

  void CopyModesTo(ReplayArea& area) const;
  void CopyModesFrom(const ReplayArea& area);

  CameraLd m_Ld;
  Tweaks m_Tweaks;
  ReplayArea m_Replay[2];
  static inline CameraMan* c_pTheInstance = nullptr;
  float m_fPulseSize = 0.0f;
  DeviceSettings m_Devices[kNumDevices] = {};
  bool m_bInputRegistered = false;
  // The centre input at the last tick, for the log's line when it goes down.
  bool m_bCentreWasDown = false;
  // The player's zoom runs on the move machinery, but the player's camera
  // input is this machine's own (neither replays nor peers carry it): while
  // its move stands, snapshots hold the move fields as they were before it.
  // It starts only while logic runs no move, and whatever logic does to
  // the moves (a move of its own, a skip, a reset, the replay areas) first
  // gives the fields logic's values back.
  bool m_bPlayerMove = false;
  CameraFlowLd m_LogicMove = {};
  // The axes of logic's move the player holds: a drag during the move
  // holds x and y, and during the intro (a drag, or in a network game,
  // where the intro is not skipped, "AnyInput" or a zoom) the player takes
  // all three. The move runs its time as logic has it
  // (snapshots and the turn's opening wait on it); only the view on a held
  // axis stays the player's. A move logic starts, the move's end and a
  // restore give the view back to logic.
  bool m_abPlayerHolds[3] = {false, false, false};
  void HoldMoveAxes(bool bAll);
  void ReleaseMoveAxes();
  // Logic takes the move machinery back from the player's zoom: the move
  // fields return to what snapshots held for logic while the zoom ran.
  void DropPlayerMove();
  // The move's mode, hold time and axes' timing from a snapshot's fields.
  void SetMoveFields(const CameraFlowLd& f);
};
