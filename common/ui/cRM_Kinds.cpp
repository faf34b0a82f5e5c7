/*
 * Supplies what the simple resource kinds do differently from cRM_Resource: the counted engine
 * instance of a scene, the folder of a menu file, the extra state that Reset clears, and the text
 * each kind adds to a resource list. The AppendEntry overrides share one shape: a "#--" line
 * describing the resource, then a tagged line with its id and the name passed in, then a blank
 * line.
 */
#include "common/ui/cRM_Kinds.h"

#include "common/ui/cVUZ_Paths.h"
#include "common/ui/cVUZ_String.h"
#include "qeb/xbase/QebDefs.h"

cRM_Scene::~cRM_Scene() { ReleaseContent(); }

void cRM_Scene::SetContent(IXUnknown* pContent) {
  // The new reference is taken before the old one is dropped: when both are the same instance and
  // the scene holds the last reference, the other order would destroy it. Null simply empties the
  // scene.
  if (pContent != nullptr) pContent->AddRef();
  ReleaseContent();
  m_pContent = pContent;
}

void cRM_Scene::ReleaseContent() {
  if (IXUnknown* p = m_pContent) {
    // Cleared before Release, so that a call coming back here while the instance is torn down
    // finds null and cannot release it twice.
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
  // A resource that may not load now is no failure: nothing is read and the answer is still true.
  // Only an empty file name or a failed read gives false.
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

bool cRM_Scene::AppendEntry(std::string& rOut, const std::string& strName) const {
  const unsigned uID = m_ID.GetIndex();
  AppendFormat(rOut, "#-- 3D MESH or SCENE --> ID [%u] --> Filename [%s]\n", uID, m_strFileName.c_str());
  AppendFormat(rOut, "[MESH] %u %s\n\n", uID, strName.c_str());
  return true;
}

bool cRM_Animation::AppendEntry(std::string& rOut, const std::string& strName) const {
  const int iID = m_ID.GetIndex();
  AppendFormat(rOut, "#-- 3D ANIMATION --> ID [%d] --> Filename [%s]\n", iID, m_strFileName.c_str());
  AppendFormat(rOut, "[ANIM] %d %s\n\n", iID, strName.c_str());
  return true;
}

bool cRM_Video::AppendEntry(std::string& rOut, const std::string& strName) const {
  const unsigned uID = m_ID.GetIndex();
  AppendFormat(rOut, "#-- VIDEO --> ID [%u] --> Filename [%s]\n", uID, m_strFileName.c_str());
  AppendFormat(rOut, "[VIDEO] %u %s\n\n", uID, strName.c_str());
  return true;
}

bool cRM_Sound::AppendEntry(std::string& rOut, const std::string& strName) const {
  const int iID = m_ID.GetIndex();
  AppendFormat(rOut, "#-- SOUND --> %s --> ID [%d] --> Filename [%s]\n", m_bStream ? "STREAM" : "SAMPLE", iID,
               m_strFileName.c_str());
  // The stream flag picks the tag, so sound 12 is written as "[STREAM] 12 name" or "[SAMPLE] 12
  // name".
  AppendFormat(rOut, "[%s] %d %s\n\n", m_bStream ? "STREAM" : "SAMPLE", iID, strName.c_str());
  return true;
}

bool cRM_Menu::AppendEntry(std::string& rOut, const std::string& strName) const {
  const int iID = m_ID.GetIndex();
  AppendFormat(rOut, "#-- MENU --> 2D MENU --> ID [%d] --> Filename [%s]\n", iID, m_strFileName.c_str());
  AppendFormat(rOut, "[MENU] %d %s\n\n", iID, strName.c_str());
  return true;
}

bool cRM_Lib::AppendEntry(std::string& rOut, const std::string& strName) const {
  const int iID = m_ID.GetIndex();
  AppendFormat(rOut, "#-- EDITOR LIB --> LIBRARY --> ID [%d] --> Filename [%s]\n", iID, m_strFileName.c_str());
  // The name and description lines come before the [LIBRARY] line they belong to, and each is left
  // out when empty.
  if (!m_strLibName.empty()) AppendFormat(rOut, "[LIB_NAME] \"%s\"\n", m_strLibName.c_str());
  if (!m_strLibDesc.empty()) AppendFormat(rOut, "[LIB_DESC] \"%s\"\n", m_strLibDesc.c_str());
  AppendFormat(rOut, "[LIBRARY] %d %s\n\n", iID, strName.c_str());
  return true;
}
