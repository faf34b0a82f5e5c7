#include "qeb/qebplatform/QebPlatformTargetSteam.h"

#include "qeb/qebplatform/QebPlatformOnlineSteam.h"
#include "qeb/qebplatform/QebPlatformPersistSteam.h"
#include "qeb/qebplatform/QebPlatformSystemSteam.h"

namespace QebPlatform {

void TargetSteam::Setup(QebScript::Datum* pConfig, DataDictImpl* pDict, SwitchImpl* pSwitch) {
  const QebPtr<QebScript::Datum> settings = new QebScript::Datum;
  ImplPtr<OnlineSteam> online = new OnlineSteam;
  online->Setup(pConfig, pDict, settings.Get(), pSwitch);
  ImplPtr<SystemSteam> system = new SystemSteam;
  system->Initialise(pConfig, pDict, settings.Get(), pSwitch);
  ImplPtr<PersistSteam> persist = new PersistSteam;
  persist->Setup(pConfig, pDict, pSwitch, online.Get());
  Initialise(pConfig, pDict, online.Get(), system.Get(), persist.Get(), settings.Get(), nullptr);
}

}  // namespace QebPlatform
