// TimerService: keeps the engine-wide current time. Both of its updates
// store their time argument and ask to run again after one logic tick.
#pragma once

#include "qeb/xapp/Service.h"

inline constexpr GUID CLSID_TimerService = {
    0xCC7C97E6, 0xF98A, 0x4B53, {0x87, 0xD5, 0x82, 0x78, 0xA7, 0x42, 0xCD, 0x04}};

class TimerService : public Service {
  QEB_DECLARE_CLASS_RECORD(TimerService, XServiceClass)

 public:
  // Sets the current time to 0.
  TimerService();
  ~TimerService() override = default;

  // Store the time; kLogicUpdateDelay.
  float Update(float fTime) override;
  float LogicalUpdate(float fTime) override;
  // kUpdateNever.
  float GraphicalUpdate(float fTime) override;
  // 3.
  uint32_t GetUpdateFlags() override;

  // The time last given to a TimerService update.
  static float GetCurrentTime();

 private:
  static float c_fCurrentTime;
};
