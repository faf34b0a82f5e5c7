#include "common/ui/cRM_Kinds.h"

#include "common/ui/cVUZ_Paths.h"
#include "common/ui/cVUZ_String.h"
#include "qeb/xbase/QebDefs.h"

cRM_Scene::~cRM_Scene() { ReleaseContent(); }

void cRM_Scene::SetContent(IXUnknown* pContent) {
  if (pContent != nullptr) pContent->AddRef();
  ReleaseContent();
  m_pContent = pContent;
}

void cRM_Scene::ReleaseContent() {
  if (IXUnknown* p = m_pContent) {
    m_pContent = nullptr;
    p->Release();
  }
}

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
