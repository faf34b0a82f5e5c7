// The system part of the store target, in its least form: it keeps the
// local gamer's involvement mask from "TargetUpdateInvolved" and takes the
// page. Achievements, the overlay, other applications, friends, installed
// content, text input, pad bindings of controller events and news are not
// built here: their pages stay unhandled. Pump thread only.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformCommonImpl.h"

namespace QebPlatform {

class SwitchImpl;

class SystemSteam : public SystemImpl {
 public:
  void Initialise(QebScript::Datum* pConfig, DataDictImpl* pDict, QebScript::Datum* pSettings, SwitchImpl* pSwitch);
  bool HandlePage(DataPageImpl* pPage) override;
  uint32_t GetInvolvement() const { return m_uInvolvement; }

 private:
  SwitchImpl* m_pSwitch = nullptr;
  uint32_t m_uInvolvement = 0;
};

}  // namespace QebPlatform
