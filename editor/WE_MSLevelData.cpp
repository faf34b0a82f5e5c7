#include "editor/WE_MSLevelData.h"

#include <json/json.h>

WE_MSLevelData* WE_MSLevelData::GetInstance() {
  static WE_MSLevelData s_Instance;
  return &s_Instance;
}

bool WE_MSLevelData::Initialise() {
  m_strSetup.clear();
  m_bInitialised = true;
  return true;
}

bool WE_MSLevelData::SerialiserIn(const Json::Value& matchSpec) {
  if (matchSpec.isNull()) {
    m_strSetup.clear();
    return true;
  }
  if (!matchSpec.isString()) return false;
  m_strSetup = matchSpec.asString();
  return true;
}

void WE_MSLevelData::SerialiserOut(Json::Value& matchSpec) const { matchSpec = m_strSetup; }
