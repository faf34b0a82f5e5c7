/*
 * Reads a pool's giblet descriptions from a parsed script into plain values. GibletFile::ReadText
 * parses the text and passes the tree to Read, which takes the spawn range and has each list entry
 * fill its own GibletDesc through the Text and Number helpers. Strings and numbers are copied out,
 * so nothing refers to the tree once it is released.
 */
#include "game/effects/GibletDesc.h"

#include <cstdio>
#include <cstring>

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"

namespace GibletDescRead {

void Report(int iLine, const char* pszText) { QebAssertFailed("GibletDesc", iLine, pszText); }

// Missing keys are reported the way the script reader reports a missing thing.
void Text(const QebScript::Datum* pNode, const char* pszKey, std::string& strOut) {
  // Read into a local first, so that a missing key leaves strOut with the value it had.
  XString str;
  if (QebScript::ToString(pNode, pszKey, str) < 0) {
    Report(__LINE__, "Thing");
    return;
  }
  strOut = str.c_str();
}

// As with Text, a failed read is reported and out keeps its value, so a field's default survives a
// missing key.
template <class T>
void Number(const QebScript::Datum* pNode, const char* pszKey, T& out) {
  T value{};
  if (QebScript::ToNumber(pNode, pszKey, value) < 0) {
    Report(__LINE__, "Thing");
    return;
  }
  out = value;
}

}  // namespace GibletDescRead

// The match is exact, including case; null is treated as an empty name, reported and given
// kMask_None.
uint32_t GibletDesc::GetMaskId(const char* pszName) {
  const char* psz = pszName != nullptr ? pszName : "";
  if (std::strcmp(psz, "SmallGiblet") == 0) return kMask_SmallGiblet;
  if (std::strcmp(psz, "MediumGiblet") == 0) return kMask_MediumGiblet;
  if (std::strcmp(psz, "LargeGiblet") == 0) return kMask_LargeGiblet;
  GibletDescRead::Report(__LINE__, "!\"GibletDesc - unrecognised mask name \\n\"");
  return kMask_None;
}

void GibletDesc::Read(const QebScript::Datum* pNode) {
  using namespace GibletDescRead;
  Text(pNode, "GibletName", m_GibletName);
  Text(pNode, "MeshName", m_MeshName);
  Number(pNode, "ExpiryTime.Min", m_ExpiryTimeMin);
  Number(pNode, "ExpiryTime.Max", m_ExpiryTimeMax);
  Number(pNode, "MaxBounces", m_MaxBounces);
  Number(pNode, "InitialSpeed.Min", m_InitialSpeedMin);
  Number(pNode, "InitialSpeed.Max", m_InitialSpeedMax);
  Number(pNode, "SpinRate", m_SpinRate);
  Number(pNode, "Mass", m_Mass);
  Number(pNode, "BounceLevel", m_BounceLevel);
  Number(pNode, "BounceFriction", m_BounceFriction);
  Number(pNode, "AirFriction", m_AirFriction);
  Number(pNode, "WindResponse", m_WindResponse);
  Number(pNode, "GravityResponse", m_GravityResponse);
  Text(pNode, "ImpactSound", m_ImpactSound);
  // If the key is missing this stays empty, so GetMaskId adds a second report and the mask becomes
  // kMask_None.
  std::string strMask;
  Text(pNode, "CollisionMask", strMask);
  m_CollisionMask = GetMaskId(strMask.c_str());
}

std::string GibletFile::GetPath(const char* pszPoolName) {
  char szPath[64];
  const int n = std::snprintf(szPath, sizeof(szPath), "scripts:/Scripts/Giblets/%s.txt",
                              pszPoolName != nullptr ? pszPoolName : "");
  // snprintf returns the length it needed, so a cut path is caught here. The fixed text takes 29
  // characters and the end mark one, which leaves 34 for the name; a longer one yields an empty
  // path.
  if (n < 0 || n >= static_cast<int>(sizeof(szPath))) return std::string();
  return szPath;
}

bool GibletFile::Read(const QebScript::Datum* pRoot) {
  // Cleared before any check, so a failed read leaves no descriptions from an earlier file.
  m_Descs.clear();
  if (pRoot == nullptr) return false;
  GibletDescRead::Number(pRoot, "NumberToSpawn.Min", m_NumberToSpawnMin);
  GibletDescRead::Number(pRoot, "NumberToSpawn.Max", m_NumberToSpawnMax);
  // A Min above Max would make the spawn count's range wrap round to
  // billions: the range is clamped to Max.
  if (m_NumberToSpawnMin > m_NumberToSpawnMax) m_NumberToSpawnMin = m_NumberToSpawnMax;
  const QebScript::Datum* pList = pRoot->FindChild("GibletList");
  if (pList == nullptr) {
    // The spawn range has already been replaced by this point; only the list is left empty.
    GibletDescRead::Report(__LINE__, "listNode");
    return false;
  }
  const uint32_t uCount = pList->GetChildCount();
  if (uCount > kMaxDescriptions) return true;  // too many: a pool with none
  m_Descs.resize(uCount);
  // The entries are freshly made after the clear, so keys missing from one keep its defaults, not
  // values from an earlier read.
  for (uint32_t u = 0; u < uCount; ++u) m_Descs[u].Read(pList->GetChild(u));
  return true;
}

bool GibletFile::ReadText(const char* pszName, const char* pBegin, const char* pEnd) {
  QebPtr<QebScript::Datum> pRoot = QebScript::Datum::Parse(pszName, pBegin, pEnd);
  if (pRoot == nullptr) {
    // Read isn't reached on this path, so the old list is dropped here.
    m_Descs.clear();
    return false;
  }
  return Read(pRoot.Get());
}
