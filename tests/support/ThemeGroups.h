// Theme descriptions registered as resource groups of the theme kind, for
// tests, benchmarks and fuzz targets (no GoogleTest). Creates the
// resource-group manager when none exists and drops the theme groups again
// when it goes.
#pragma once

#include <string>
#include <vector>

#include "game/saves/ResourceGroupMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

namespace theme_test {

class ThemeGroups {
 public:
  ThemeGroups() {
    if (ResourceGroupMan::GetInstance() == nullptr) m_pMan = new ResourceGroupMan();
    Clear();
  }
  ~ThemeGroups() {
    Clear();
    m_pMan = nullptr;
  }
  ThemeGroups(const ThemeGroups&) = delete;
  ThemeGroups& operator=(const ThemeGroups&) = delete;

  // A theme whose "RandomTemplates" holds one "Type" per entry of types:
  // its "FETitle" ("<theme>.Type<n>") and then one "Template" per name.
  // Answers the description so that a test can add further keys.
  QebScript::Datum* Add(const char* pszTheme, const std::vector<std::vector<std::string>>& types) {
    QebPtr<QebScript::Datum> pTheme = new QebScript::Datum();
    pTheme->SetName(pszTheme);
    pTheme->Insert("Type", "Theme");
    QebScript::Datum* pTypes = pTheme->Insert("RandomTemplates", "");
    uint32_t uType = 0;
    for (const auto& templates : types) {
      QebScript::Datum* pType = pTypes->Insert("Type", "");
      pType->Insert("FETitle", (std::string(pszTheme) + ".Type" + std::to_string(uType++)).c_str());
      for (const std::string& strTemplate : templates) pType->Insert("Template", strTemplate.c_str());
    }
    ResourceGroupMan::GetInstance()->AddResourceGroup(kResourceType_Theme, pTheme.Get());
    return pTheme.Get();
  }

  static void Clear() {
    if (ResourceGroupMan* pMan = ResourceGroupMan::GetInstance()) pMan->ClearResourceGroups(kResourceType_Theme);
  }

 private:
  QebPtr<ResourceGroupMan> m_pMan;
};

}  // namespace theme_test
