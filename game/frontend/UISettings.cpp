#include "game/frontend/UISettings.h"

#include "game/tasktree/GameUnit.h"

static const QebClassInfo s_UISettingsInfo = {
    "UISettings", 0, sizeof(UISettings), &CLSID_UISettings, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass UISettings::c_class(&s_UISettingsInfo, &BaseEntity::c_class, &QebCreateTracked<UISettings>,
                                 kCategoryEntity, nullptr);

void UISettings::Initialize() {
  BaseEntity::Initialize();
  m_bInitialised = true;
}
