#include "tools/datazip/DataZipLayout.h"

#include <algorithm>
#include <cstring>

namespace {

bool StartsWithNoCase(const std::string& strText, const char* pszPrefix) {
  const size_t uLength = std::strlen(pszPrefix);
  if (strText.size() < uLength) return false;
  for (size_t i = 0; i < uLength; ++i) {
    char a = strText[i], b = pszPrefix[i];
    if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// Folders of the data folder read only through aliases no data archive
// serves: the audio, the UI's folder and archives, and the scripts (whose
// archive is the enciphered script archive, not this one).
constexpr const char* kLooseFolders[] = {"Audio/", "AudioExtra/", "UIData/", "wads/", "Scripts/"};
bool EqualsNoCase(const std::string& strText, const char* pszOther) {
  return strText.size() == std::strlen(pszOther) && StartsWithNoCase(strText, pszOther);
}

bool IsSafeRelative(const std::string& strRelative) {
  if (strRelative.empty() || strRelative[0] == '/' || strRelative.find('\\') != std::string::npos)
    return false;
  size_t uStart = 0;
  while (uStart <= strRelative.size()) {
    const size_t uEnd = std::min(strRelative.find('/', uStart), strRelative.size());
    const std::string strPart = strRelative.substr(uStart, uEnd - uStart);
    if (strPart.empty() || strPart == "." || strPart == "..") return false;
    uStart = uEnd + 1;
  }
  return true;
}

}  // namespace

DataZipLayout::Place DataZipLayout::PlaceOf(const std::string& strRelative, std::string& strEntry) {
  strEntry.clear();
  if (!IsSafeRelative(strRelative) || EqualsNoCase(strRelative, kArchivePath)) return Place::kLeftOut;
  if (strRelative.find('/') == std::string::npos) return Place::kLoose;
  for (const char* pszFolder : kLooseFolders)
    if (StartsWithNoCase(strRelative, pszFolder)) return Place::kLoose;
  if (StartsWithNoCase(strRelative, "DataPC/")) {
    strEntry = "DataPC/" + strRelative.substr(7);
  } else if (StartsWithNoCase(strRelative, "commondata/")) {
    // A data folder with a common folder of its own keeps it as the root of "common:/".
    strEntry = "commondata/" + strRelative.substr(11);
  } else {
    strEntry = "commondata/" + strRelative;
  }
  return Place::kArchive;
}
