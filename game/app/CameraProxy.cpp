/*
 * Passes the logical and graphical ticks of a task object on to function pointers in one file-wide
 * table; the pointers start as null, so the ticks do nothing until SetCameraUpdates fills them in.
 */
#include "game/app/CameraProxy.h"

#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/BaseTask.h"

static const QebClassInfo s_CameraProxyInfo = {
    "CameraProxy", 0, sizeof(CameraProxy), &CLSID_CameraProxy, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass CameraProxy::c_class(&s_CameraProxyInfo, &BaseEntity::c_class, &QebCreateTracked<CameraProxy>,
                                  kCategoryEntity, nullptr);

namespace {
CameraProxy::CameraUpdates g_CameraUpdates;
}

void CameraProxy::SetCameraUpdates(const CameraUpdates& rUpdates) { g_CameraUpdates = rUpdates; }

float CameraProxy::LogicUpdate(float fTime) {
  if (g_CameraUpdates.pfnIsActive != nullptr && g_CameraUpdates.pfnIsActive() &&
      g_CameraUpdates.pfnLogicUpdate != nullptr)
    g_CameraUpdates.pfnLogicUpdate(fTime);
  // The callback's own return value is dropped, so the proxy keeps its fixed pace even while the
  // callback is inactive or missing.
  return BaseTask::kLogicUpdateDelay;
}

float CameraProxy::GraphicalUpdate(float fTime) {
  if (g_CameraUpdates.pfnIsActive != nullptr && g_CameraUpdates.pfnIsActive() &&
      g_CameraUpdates.pfnGraphicalUpdate != nullptr)
    g_CameraUpdates.pfnGraphicalUpdate(fTime);
  return BaseTask::kUpdateNextFrame;
}
