// The engine service that drives the per-frame work of the world's
// presentation from the engine's graphical pass: the deferred renderer's
// and the post-processor's frame updates (each initialised on the first
// frame), then the world system's update and render.
//
// The level scripts' every-update events are raised from the game task
// manager's logic tick instead (RaiseEveryUpdateEvents, installed as the
// tick's every-update step), once per tick at a tick-aligned point, so that
// a run without drawing steps them exactly as a drawn run does.
//
// The game flow creates it at boot; once the shutdown sequence sets the
// stop flag it leaves the graphical list for good. Main thread only.
#pragma once

#include "qeb/xapp/Service.h"

inline constexpr GUID CLSID_EffectsHelper = {
    0x14CAB003, 0x99E2, 0x43C4, {0xB5, 0x99, 0xEF, 0xC0, 0x03, 0x8C, 0xCD, 0x3B}};

class EffectsHelper : public Service {
  QEB_DECLARE_CLASS_RECORD(EffectsHelper, XServiceClass)

 public:
  EffectsHelper();
  ~EffectsHelper() override;

  // The program-wide stop flag of the shutdown sequence.
  static void SetStopFlag(bool bStop) { c_bStop = bStop; }
  static bool IsStopped() { return c_bStop; }
  // Raises the event system's every-update type at the logical time when
  // the event system is initialised (never during the AI's simulations);
  // answers whether it was raised.
  static bool RaiseEveryUpdateEvents();

  uint32_t GetUpdateFlags() override { return kWantsGraphicalUpdates; }
  // kUpdateNever once stopped; kUpdateNextFrame otherwise (and at once,
  // doing nothing, while the 2-D interface holds).
  float GraphicalUpdate(float fTime) override;
  // On removal (66) the post-processor and the deferred renderer go, then
  // the base's handling.
  HRESULT OnMessage(Message* pMsg) override;

  uint32_t GetFramesRun() const { return m_uFrames; }

 private:
  static inline bool c_bStop = false;
  uint32_t m_uFrames = 0;
  float m_fLastTime = 0.0f;
};
