#include "sys/store/SysStoreRemote.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "sys/base/SysFileWrite.h"
#include "sys/base/SysProcess.h"

namespace sys {

namespace {

// The path of a plain name in the user's folder; false when there is none.
bool StoreRemotePath(uint64_t uUserId, const char* pszName, std::string& strPath) {
  if (!IsStoreRemoteName(pszName)) return false;
  std::string strFolder;
  if (!GetStoreRemoteFolder(uUserId, strFolder)) return false;
  strPath = strFolder + "/" + pszName;
  return true;
}

}  // namespace

bool IsStoreRemoteName(const char* pszName) {
  if (pszName == nullptr || pszName[0] == 0 || pszName[0] == '.') return false;
  const size_t uLength = std::strlen(pszName);
  if (uLength > 255) return false;
  for (size_t i = 0; i < uLength; ++i) {
    const unsigned char c = static_cast<unsigned char>(pszName[i]);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  }
  return true;
}

bool GetStoreRemoteFolder(uint64_t uUserId, std::string& strFolder) {
  std::string strData;
  if (!GetUserDataFolder("zarns", strData)) return false;
  strFolder = strData + "/users/" + std::to_string(uUserId) + "/remote";
  return true;
}

bool StoreRemoteExists(uint64_t uUserId, const char* pszName) {
  std::string strPath;
  if (!StoreRemotePath(uUserId, pszName, strPath)) return false;
  struct stat st;
  return ::stat(strPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool StoreRemoteRead(uint64_t uUserId, const char* pszName, std::vector<uint8_t>& bytes, std::string& strWhy) {
  bytes.clear();
  std::string strPath;
  if (!StoreRemotePath(uUserId, pszName, strPath)) {
    strWhy = "not a plain file name, or the user has no data folder";
    return false;
  }
  const int iFd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (iFd < 0) {
    strWhy = "cannot open '" + strPath + "': " + std::strerror(errno);
    return false;
  }
  struct stat st;
  if (::fstat(iFd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(iFd);
    strWhy = "'" + strPath + "' is not a regular file";
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) > kStoreRemoteMaxRead) {
    ::close(iFd);
    strWhy = "'" + strPath + "' is larger than " + std::to_string(kStoreRemoteMaxRead) + " bytes";
    return false;
  }
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t uHave = 0;
  while (uHave < bytes.size()) {
    const ssize_t iRead = ::read(iFd, bytes.data() + uHave, bytes.size() - uHave);
    if (iRead < 0 && errno == EINTR) continue;
    if (iRead <= 0) break;
    uHave += static_cast<size_t>(iRead);
  }
  ::close(iFd);
  if (uHave != bytes.size()) {
    bytes.clear();
    strWhy = "'" + strPath + "' ended before its size";
    return false;
  }
  return true;
}

bool StoreRemoteWrite(uint64_t uUserId, const char* pszName, const void* pData, size_t uSize, std::string& strWhy) {
  std::string strPath;
  if (!StoreRemotePath(uUserId, pszName, strPath)) {
    strWhy = "not a plain file name, or the user has no data folder";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(strPath).parent_path(), ec);
  if (ec) {
    strWhy = "cannot make the folder of '" + strPath + "': " + ec.message();
    return false;
  }
  return WriteFileReplacing(strPath.c_str(), {{pData, uSize}}, strWhy);
}

}  // namespace sys
