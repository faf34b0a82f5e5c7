// The store target: a target whose parts are the store's online, system and
// persistence parts, built and set up in that order over one settings tree.
#pragma once

#include "qeb/qebplatform/QebPlatformTargetImpl.h"

namespace QebPlatform {

class SwitchImpl;

class TargetSteam : public TargetImpl {
 public:
  // Called once by the switch, right after construction.
  void Setup(QebScript::Datum* pConfig, DataDictImpl* pDict, SwitchImpl* pSwitch);
};

}  // namespace QebPlatform
