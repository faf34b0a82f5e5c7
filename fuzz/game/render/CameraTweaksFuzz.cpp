// The camera under arbitrary "Camera" tweaks and activity sets: the input
// gives tweak values (any float, NaN and infinities included), up to 48
// activities with interests and positions, and camera commands (zoom,
// moves, shakes, kicks, the intro, manual control, water rises from any
// level, borders of any size) and the player's input events under
// arbitrary device settings. 600 ticks run; every goal and
// velocity must stay finite, or the target aborts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/input/InputSystem.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/render/CameraMan.h"
#include "game/tasktree/Trackable.h"
#include "game/world/BackgroundMan.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"

namespace {

// Plays the input as a script against a camera wired to real activity, turn statistics and
// background managers. The bytes are spent in a fixed order: tweak mask, tweaks, activity owners,
// then one command a tick, so a change to any of these reads shifts the meaning of all that
// follows. Past its end the reader gives zeros, so short inputs still run every tick. The options
// are created before the managers and released after the inner block has dropped them.
struct CameraFuzzReader {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  // Builds the bits from the lowest byte up, so an input means the same on any host: 00 00 80 3F
  // gives 1.0. Every bit pattern is let through, NaN and infinities included.
  float Float() {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(Byte()) << (8 * i);
    float f;
    std::memcpy(&f, &u, sizeof(f));
    return f;
  }
};

// An activity's owner with a position the script can change at will. Peek gives the same answer
// whatever is asked, and reads the members at that moment, so a move shows at the next query.
class CameraFuzzThing : public Trackable {
 public:
  void Peek(uint32_t, TrackableQuery& query, uint32_t) override { query.SetVector2(m_X, m_Y); }
  float m_X = 0.0f, m_Y = 0.0f;
};

// The order is part of the input's format: each entry takes a byte in turn, so an insertion in the
// middle changes what existing inputs do.
const char* const kCameraFuzzTweaks[] = {
    "Camera.Zoom.CloseDistance", "Camera.Zoom.FarDistance", "Camera.Zoom.AnimTime", "Camera.Zoom.TrackMultiplier",
    "Camera.Zoom.DeathMatchDistanceFactor", "Camera.TargetYOffset", "Camera.CentreDeadZoneRadius",
    "Camera.ActivityBorder.Min.Horizontal", "Camera.ActivityBorder.Max.Vertical", "Camera.LerpSpeed.MaxSpeedClose",
    "Camera.LerpSpeed.MaxSpeedFar", "Camera.LerpSpeed.BorderTracking", "Camera.LerpSpeed.CentreTracking",
    "Camera.Shake.FrequencyX", "Camera.Shake.FadeDuration", "Camera.TrackingMinLookTimeEqualInterest",
    "Camera.ManualControlTimeout.High", "Camera.LoadingTransactionTime", "Camera.Zoom.InputFactorPC",
    "Camera.Zoom.InputFactorPCPad", "Camera.Zoom.ToggleThresholdDistance", "Camera.IntroCameraInputIgnoreTime",
    "Camera.Input.Mouse.MoveSpeed", "Camera.Input.Mouse.AccelerationFactor", "Camera.Input.StickPC.MoveSpeed",
    "Camera.Input.StickPC.DecelerationFactor", "Camera.Input.Keyboard.MoveSpeed",
    "Camera.Input.Keyboard.AccelerationFactor", "?PadCameraSensitivity04", "?MouseCameraSensitivity04"};

// Tests the goal's three coordinates, both velocity components and the stick factor, since a bad
// value in the latter could otherwise go unnoticed until it reached the goal.
void CameraFuzzCheck(const CameraMan& camera) {
  float g[3];
  camera.GetGoalPosition(g);
  if (!std::isfinite(g[0]) || !std::isfinite(g[1]) || !std::isfinite(g[2])) std::abort();
  const CameraMan::CameraLd& d = camera.GetData();
  if (!std::isfinite(d.m_Velocity[0]) || !std::isfinite(d.m_Velocity[1]) || !std::isfinite(d.m_StickFactor)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static bool s_bInit = false;
  if (!s_bInit) {
    // Assert reports go to an empty handler, as odd tweak values are expected to raise them.
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
    for (const char* psz : CameraMan::kInputNames)
      if (InputSystem::FindChannel(psz) < 0) InputSystem::AddChannel(psz);
    s_bInit = true;
  }
  CameraFuzzReader in{pData, uSize};
  // Made anew for each input and released at the end, so that one input's tweaks do not reach the
  // next.
  GameOptions::Create();
  const uint8_t uTweakMask = in.Byte();
  // A tweak is set only when bit 0 is set in both its own byte and the mask: with a mask of 2 none
  // is set, with a mask of 3 a byte of 1 sets it. The entry's byte is spent either way, its four
  // float bytes only when it is set.
  for (const char* pszPath : kCameraFuzzTweaks)
    if (in.Byte() & uTweakMask & 1u) GameOptions::SetFloat(pszPath, in.Float());
  {
    QebPtr<ActivityMan> pActivities(new ActivityMan);
    pActivities->Initialize();
    QebPtr<BaseTurnStats> pStats(new BaseTurnStats);
    QebPtr<BackgroundMan> pBackground(new BackgroundMan);
    pBackground->Initialize();
    QebPtr<CameraMan> pCamera(new CameraMan);
    const float afMin[2] = {-5000.0f, -3000.0f}, afMax[2] = {5000.0f, 3000.0f};
    pCamera->SetBorders(afMin, afMax);
    const float afStart[3] = {0.0f, 0.0f, 1500.0f};
    pCamera->SetGoal(afStart);
    pCamera->ReadInputSettings();
    // Gives 0 to 48 owners (a byte of 49 gives none). The vector is sized once and never grows, so
    // the objects whose handles are registered below do not move.
    std::vector<CameraFuzzThing> things(in.Byte() % 49);
    std::vector<int32_t> handles;
    for (CameraFuzzThing& t : things) {
      t.m_X = in.Float();
      t.m_Y = in.Float();
      handles.push_back(pActivities->AddActivity(ActivityOwner{t.GetHandle(), 0}));
      pActivities->SetInterest(handles.back(), in.Byte() % 12);
      pActivities->SetActivityValue(handles.back(), in.Float());
    }
    float fTime = 0.0f;
    for (int iTick = 0; iTick < 600; ++iTick) {
      const uint8_t uCommand = in.Byte();
      // A tick spends nine bytes, or eleven for an input event. Once the input is used up the
      // command is 0, which falls to the default case, and the camera runs on undisturbed for the
      // remaining ticks.
      const float a = in.n > 0 ? in.Float() : 0.0f, b = in.n > 0 ? in.Float() : 0.0f;
      // The remainder picks the command, and several cases reuse the same byte's bits as
      // arguments, so the two are not independent.
      switch (uCommand % 20) {
        case 1: pCamera->SetZoom(a); break;
        case 2: {
          const float afTo[3] = {a, b, 1000.0f};
          float afFrom[3];
          pCamera->GetGoalPosition(afFrom);
          pCamera->StartCameraMove(afFrom, afTo, b, a);
          break;
        }
        case 3: pCamera->StartShake(a, b, a, b, b, a); break;
        case 4: pCamera->SetZoomKick(a); break;
        case 5:
          pCamera->SetIntroCameraAnimation(a, b, uCommand % 5, a, b, a, (uCommand >> 4) % 5, b, a, (uCommand & 32) != 0);
          break;
        case 6: pCamera->ResumeIntroCam(); break;
        case 7: pCamera->SetManualControl((uCommand & 16) != 0); break;
        case 8: pCamera->ResetCamera(); break;
        case 9: {
          const float afPoint[2] = {a, b};
          pCamera->MoveTo(afPoint);
          break;
        }
        case 10:
          // An empty list must be skipped, as the remainder by its size would divide by zero. The
          // new position may be NaN or infinite.
          if (!things.empty()) {
            CameraFuzzThing& t = things[uCommand % things.size()];
            t.m_X = a;
            t.m_Y = b;
          }
          break;
        case 11:
          if (!handles.empty()) pActivities->SetInterest(handles[uCommand % handles.size()], uCommand % 12);
          break;
        case 12: pCamera->CentreOnTarget(); break;
        case 13: pCamera->ZoomOut(a); break;
        case 14:
        case 15:
        case 16: {
          // An input event: any kind from the new frame (-1) to 18, on a
          // camera input or on a channel past the table.
          LogicalGuiInput::Event e;
          // The range is -2 to 18: a byte of 0 gives -2, one below the new frame's kind, and a
          // byte of 20 gives 18.
          e.m_Kind = static_cast<int32_t>(in.Byte() % 21) - 2;
          const uint8_t uInput = in.Byte();
          // Each camera input is reached by two byte values; larger bytes are used as the channel
          // number itself.
          e.m_Channel = uInput < 2 * CameraMan::kNumInputs
                            ? InputSystem::FindChannel(CameraMan::kInputNames[uInput % CameraMan::kNumInputs])
                            : static_cast<int32_t>(uInput);
          e.m_Value = a;
          pCamera->HandleInputEvent(e);
          break;
        }
        case 17: pCamera->EnableInput((uCommand & 32) != 0); break;
        case 18:
          // The water: a rise from an arbitrary level, or the watch's end.
          if (uCommand & 32) {
            // Command 118 comes here, as 118 % 20 is 18 and bit 32 is set; its top two bits are 1,
            // so the background is given 1 + 1 = 2.
            pStats->SetWaterLevel(a, false);
            pCamera->ShowWaterRise();
            pBackground->StartWaterRise(1 + (uCommand >> 6) % 3);
          } else {
            pCamera->EndWaterRise();
          }
          break;
        case 19: {
          // Borders of any size, the world's set-up's or not.
          const float afLo[2] = {-std::fabs(a), -std::fabs(b)}, afHi[2] = {std::fabs(b), std::fabs(a)};
          // The signs keep the lower corner at or below zero and the upper at or above it: a =
          // -300 and b = 200 give (-300, -200) and (200, 300). NaN and infinities still pass
          // through.
          pCamera->SetBorders(afLo, afHi);
          break;
        }
        default: break;
      }
      fTime += 1.0f / 60.0f;
      // The updates take the running time, not the step. The camera goes last, so it works from
      // this tick's activities and background.
      pActivities->LogicUpdate(fTime);
      pBackground->LogicUpdate(fTime);
      pCamera->LogicUpdate(fTime);
      // Checked on every tick, so an abort comes at the first tick that leaves a bad value.
      CameraFuzzCheck(*pCamera);
    }
  }
  GameOptions::Release();
  return 0;
}
