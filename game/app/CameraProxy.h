// The camera proxy: a task object that drives the camera while the match is
// paused in full mode (the in-game clock resumes it then and suspends it
// otherwise). It forwards its logical and graphical updates to the camera
// manager, which installs the forwarding through SetCameraUpdates.
#pragma once

#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_CameraProxy = {
    0x81DA0E78, 0x7C71, 0x4518, {0xB7, 0x2C, 0x61, 0x50, 0x22, 0x43, 0x97, 0xFC}};

class CameraProxy : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(CameraProxy, XEntityClass)

 public:
  // The camera manager's side: whether it takes updates (its task flag
  // bit 0), and its logical and graphical updates.
  struct CameraUpdates {
    bool (*pfnIsActive)() = nullptr;
    float (*pfnLogicUpdate)(float fTime) = nullptr;
    float (*pfnGraphicalUpdate)(float fTime) = nullptr;
  };
  static void SetCameraUpdates(const CameraUpdates& rUpdates);

  CameraProxy() = default;

  // An update on every tick (frame); the camera manager's update runs when
  // it is active.
  float LogicUpdate(float fTime) override;
  float GraphicalUpdate(float fTime) override;
  uint32_t GetUpdateFlags() override { return kUpdateLogical | kUpdateGraphical; }
};
