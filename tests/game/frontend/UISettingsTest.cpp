#include <gtest/gtest.h>

#include "game/frontend/UISettings.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/Qebmo.h"

namespace {

TEST(UISettingsTest, CreatedByClassIdAndInitialised) {
  QebClassManager::RegisterClass(&UISettings::c_class);
  QebClassManager::Start();
  IXUnknown* pObject = QebCreateObject(CLSID_UISettings);
  ASSERT_NE(pObject, nullptr);
  QebPtr<UISettings> pSettings(static_cast<UISettings*>(static_cast<IXSerializable*>(pObject)));
  EXPECT_FALSE(pSettings->IsInitialised());
  pSettings->Initialize();
  EXPECT_TRUE(pSettings->IsInitialised());
}

}  // namespace
