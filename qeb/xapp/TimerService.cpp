/*
 * Publishes the time passed to Update or LogicalUpdate through one static value, which
 * GetCurrentTime reads without needing an instance. GraphicalUpdate ignores its argument, so
 * drawing never moves this clock.
 */
#include "qeb/xapp/TimerService.h"

#include "qeb/xapp/XAppUnit.h"

static const QebClassInfo s_TimerServiceInfo = {
    "TimerService", 0, sizeof(TimerService), &CLSID_TimerService, &g_XAppUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass TimerService::c_class(&s_TimerServiceInfo, &Service::c_class, &QebCreateTracked<TimerService>,
                                    kCategoryService, nullptr);

float TimerService::c_fCurrentTime = 0.0f;

// The value is shared by the whole class, so constructing another instance sets the time back to 0
// for every reader.
TimerService::TimerService() { c_fCurrentTime = 0.0f; }

float TimerService::Update(float fTime) {
  c_fCurrentTime = fTime;
  return kLogicUpdateDelay;
}

float TimerService::LogicalUpdate(float fTime) {
  c_fCurrentTime = fTime;
  return kLogicUpdateDelay;
}

float TimerService::GraphicalUpdate(float) { return kUpdateNever; }

uint32_t TimerService::GetUpdateFlags() { return kWantsLogicalUpdates | kWantsGraphicalUpdates; }

float TimerService::GetCurrentTime() { return c_fCurrentTime; }
