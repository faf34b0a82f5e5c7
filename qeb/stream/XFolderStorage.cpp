/*
 * Checks each name, puts the folder in front and hands the joined path to XFileSystemStorage. The
 * folder is stored once, ending with a separator, so JoinName only has to append.
 */
#include "qeb/stream/XFolderStorage.h"

#include <cstring>

namespace {

XString XFolderStorageWithSlash(const char* pszFolder) {
  XString strFolder(pszFolder ? pszFolder : "");
  const uint32_t uLength = strFolder.GetLength();
  // An empty folder has no last character; '\0' stands in, so nothing before the string is read.
  const char cLast = uLength ? strFolder.c_str()[uLength - 1] : '\0';
  if (cLast != '/' && cLast != '\\') strFolder += "/";
  return strFolder;
}

}  // namespace

XFolderStorage::XFolderStorage(const char* pszFolder) : XFileSystemStorage(XFolderStorageWithSlash(pszFolder).c_str()) {}

bool XFolderStorage::JoinName(const char* pszName, XString& strOut) const {
  if (!pszName || !*pszName || pszName[0] == '/' || pszName[0] == '\\') return false;
  // Drive letters and "..": a name cannot reach above the folder.
  if (std::strchr(pszName, ':')) return false;
  for (const char* p = pszName; *p;) {
    const size_t uPart = std::strcspn(p, "/\\");
    // Only a part that is exactly ".." is refused: "a/../b" fails, "a/..b" passes.
    if (uPart == 2 && p[0] == '.' && p[1] == '.') return false;
    p += uPart;
    if (*p) ++p;
  }
  strOut = GetPath();
  strOut += pszName;
  return true;
}

HRESULT XFolderStorage::OpenStreamDirect(const char* pszName, uint32_t uFlags, IXStream** ppStream) {
  if (!ppStream) return E_POINTER;
  *ppStream = nullptr;
  XString strPath;
  if (!JoinName(pszName, strPath)) return E_INVALIDARG;
  return XFileSystemStorage::OpenStreamDirect(strPath.c_str(), uFlags, ppStream);
}

HRESULT XFolderStorage::OpenStream(const char* pszName, uint32_t uFlags, IXStream** ppStream) {
  // Calls this class's OpenStreamDirect, which does the joining, so the bare name is passed on.
  return OpenStreamDirect(pszName, uFlags & ~uint32_t(kOpen_PassThrough), ppStream);
}

HRESULT XFolderStorage::GetFileInfo(const char* pszName, XFileInfo* pInfo, IXStream** ppStream) {
  // Cleared before the check, so a refused name also leaves a null stream.
  if (ppStream) *ppStream = nullptr;
  XString strPath;
  if (!JoinName(pszName, strPath)) return E_INVALIDARG;
  return XFileSystemStorage::GetFileInfo(strPath.c_str(), pInfo, ppStream);
}
