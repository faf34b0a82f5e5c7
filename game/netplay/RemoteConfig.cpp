#include "game/netplay/RemoteConfig.h"

#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_RemoteConfigInfo = {
    "RemoteConfig", 0, sizeof(RemoteConfig), &CLSID_RemoteConfig, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass RemoteConfig::c_class(&s_RemoteConfigInfo, &Service::c_class, &QebCreateTracked<RemoteConfig>,
                                    kCategoryService, nullptr);

RemoteConfig::RemoteConfig()
    : NetSingleService("RemoteConfig",
                       "RemoteConfig: least form, no settings are read from the web service") {}
