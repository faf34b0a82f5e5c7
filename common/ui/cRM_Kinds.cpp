#include "common/ui/cRM_Kinds.h"

#include "common/ui/cVUZ_Paths.h"
#include "common/ui/cVUZ_String.h"

void cRM_Sound::Reset() {
  cRM_Resource::Reset();
  m_bStream = false;
}

bool cRM_Menu::LoadRaw() {
  if (m_strFileName.empty()) return false;
  if (!CanLoad()) return true;
  cVUZ_String strFolder;
  cVUZ_Paths::GetInstance()->GetPath("[MENU]", "<MENU>", strFolder);
  return ReadRawFrom(std::string(strFolder.c_str()) + m_strFileName);
}

void cRM_Lib::Reset() {
  cRM_Resource::Reset();
  m_strLibName.clear();
  m_strLibDesc.clear();
}
