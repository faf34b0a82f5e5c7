#include "editor/WE_MSLevelMetaData.h"

WE_MSLevelMetaData* WE_MSLevelMetaData::GetInstance() {
  static WE_MSLevelMetaData s_Instance;
  return &s_Instance;
}

bool WE_MSLevelMetaData::LoadMetaData() {
  Clear();
  ++m_iLoads;
  m_bLoaded = true;
  return true;
}

void WE_MSLevelMetaData::Clear() { m_bLoaded = false; }
