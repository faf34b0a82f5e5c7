// The interface settings of a round: the in-game interface's options that the
// round logic sets up when the round starts.
//
// So far it is the object the round logic creates and initialises as a child;
// it keeps whether it was initialised and does no per-tick work.
#pragma once

#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_UISettings = {
    0xDA26FE87, 0xB0CD, 0x42FD, {0x8A, 0xF5, 0xD8, 0xCC, 0x90, 0x5D, 0xFC, 0xB8}};

class UISettings : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(UISettings, XEntityClass)

 public:
  UISettings() = default;

  void Initialize() override;
  bool IsInitialised() const { return m_bInitialised; }

 private:
  bool m_bInitialised = false;
};
