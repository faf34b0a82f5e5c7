#include "sys/store/SysStoreRemote.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "sys/base/SysFileWrite.h"
#include "sys/base/SysProcess.h"
#include "sys/store/SysStoreClient.h"

namespace sys {

bool IsStoreRemoteName(const char* pszName) {
  if (pszName == nullptr || pszName[0] == 0 || pszName[0] == '.') return false;
  const size_t uLength = std::strlen(pszName);
  if (uLength > kStoreRemoteNameMax || std::strstr(pszName, "..") != nullptr) return false;
  const size_t uSuffix = std::strlen(kReplacingSuffix);
  if (uLength >= uSuffix && std::strcmp(pszName + uLength - uSuffix, kReplacingSuffix) == 0) return false;
  for (size_t i = 0; i < uLength; ++i) {
    const unsigned char c = static_cast<unsigned char>(pszName[i]);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  }
  return true;
}

bool StoreRemoteFolder::Size(const char* pszName, uint64_t& uSize) const {
  uSize = 0;
  if (!IsStoreRemoteName(pszName)) return false;
  const std::string strPath = m_strFolder + "/" + pszName;
  struct stat st;
  if (::lstat(strPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  uSize = static_cast<uint64_t>(st.st_size);
  return true;
}

bool StoreRemoteFolder::Read(const char* pszName, std::vector<uint8_t>& bytes, std::string& strWhy) const {
  bytes.clear();
  if (!IsStoreRemoteName(pszName)) {
    strWhy = "not a plain file name";
    return false;
  }
  const std::string strPath = m_strFolder + "/" + pszName;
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

bool StoreRemoteFolder::Write(const char* pszName, const void* pData, size_t uSize, std::string& strWhy) const {
  if (!IsStoreRemoteName(pszName)) {
    strWhy = "not a plain file name";
    return false;
  }
  if (uSize > kStoreRemoteMaxRead) {
    strWhy = std::to_string(uSize) + " bytes are more than a file may hold";
    return false;
  }
  uint64_t uOld = 0;
  Size(pszName, uOld);
  const uint64_t uUsed = GetUsed() - uOld;
  if (uUsed + uSize > m_uQuota) {
    strWhy = std::to_string(uSize) + " bytes pass the quota of " + std::to_string(m_uQuota) + " (" +
             std::to_string(uUsed) + " used by the other files)";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(m_strFolder, ec);
  if (ec) {
    strWhy = "cannot make the folder '" + m_strFolder + "': " + ec.message();
    return false;
  }
  const std::string strPath = m_strFolder + "/" + pszName;
  return WriteFileReplacing(strPath.c_str(), {{pData, uSize}}, strWhy);
}

bool StoreRemoteFolder::Delete(const char* pszName, bool& bMissing, std::string& strWhy) const {
  bMissing = false;
  if (!IsStoreRemoteName(pszName)) {
    strWhy = "not a plain file name";
    return false;
  }
  const std::string strPath = m_strFolder + "/" + pszName;
  struct stat st;
  if (::lstat(strPath.c_str(), &st) != 0) {
    bMissing = errno == ENOENT || errno == ENOTDIR;
    if (bMissing) return true;
    strWhy = "cannot look at '" + strPath + "': " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    strWhy = "'" + strPath + "' is not a regular file";
    return false;
  }
  if (::unlink(strPath.c_str()) != 0) {
    strWhy = "cannot remove '" + strPath + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

std::vector<StoreRemoteEntry> StoreRemoteFolder::List() const {
  std::vector<StoreRemoteEntry> entries;
  DIR* pDir = ::opendir(m_strFolder.c_str());
  if (pDir == nullptr) return entries;
  while (const dirent* pEntry = ::readdir(pDir)) {
    StoreRemoteEntry entry;
    if (entries.size() >= 100000 || !Size(pEntry->d_name, entry.uSize)) continue;
    entry.strName = pEntry->d_name;
    entries.push_back(std::move(entry));
  }
  ::closedir(pDir);
  std::sort(entries.begin(), entries.end(),
            [](const StoreRemoteEntry& a, const StoreRemoteEntry& b) { return a.strName < b.strName; });
  return entries;
}

uint64_t StoreRemoteFolder::GetUsed() const {
  uint64_t uUsed = 0;
  for (const StoreRemoteEntry& entry : List()) uUsed += entry.uSize;
  return uUsed;
}

uint64_t StoreRemoteFolder::GetAvailable() const {
  const uint64_t uUsed = GetUsed();
  return uUsed >= m_uQuota ? 0 : m_uQuota - uUsed;
}

bool GetStoreRemoteFolder(uint64_t uUserId, std::string& strFolder) {
  std::string strData;
  if (!GetUserDataFolder("zarns", strData)) return false;
  strFolder = strData + "/users/" + std::to_string(uUserId) + "/remote";
  return true;
}

namespace {

// Runs fn on the store service's client when the user is the one logged
// on; false (fn not run) otherwise. bResult is what fn answered.
template <typename Fn>
bool OnStoreCloud(uint64_t uUserId, bool& bResult, Fn fn) {
  bool bMine = false;
  WithStoreClient([&](StoreClient& client) {
    if (client.GetUserId() != uUserId) return false;
    bMine = true;
    bResult = fn(client);
    return bResult;
  });
  return bMine;
}

// The user's local folder; false (why set) when there is none.
bool LocalStoreFolder(uint64_t uUserId, std::string& strFolder, std::string& strWhy) {
  if (GetStoreRemoteFolder(uUserId, strFolder)) return true;
  strWhy = "the user has no data folder";
  return false;
}

}  // namespace

StoreRemoteFault StoreRemoteLook(uint64_t uUserId, const char* pszName, uint64_t& uSize, std::string& strWhy) {
  uSize = 0;
  StoreRemoteFault eFault = StoreRemoteFault::kFailed;
  bool bResult = false;
  if (OnStoreCloud(uUserId, bResult, [&](StoreClient& c) {
        bool bExists = false;
        const bool bLooked = c.CloudStat(pszName, bExists, uSize, strWhy);
        eFault = c.GetLastCloudFault();
        return bLooked;
      }))
    return eFault;
  std::string strFolder;
  if (!LocalStoreFolder(uUserId, strFolder, strWhy)) return StoreRemoteFault::kFailed;
  return StoreRemoteFolder(strFolder).Size(pszName, uSize) ? StoreRemoteFault::kNone : StoreRemoteFault::kMissing;
}

bool StoreRemoteSize(uint64_t uUserId, const char* pszName, uint64_t& uSize) {
  std::string strWhy;
  return StoreRemoteLook(uUserId, pszName, uSize, strWhy) == StoreRemoteFault::kNone;
}

bool StoreRemoteExists(uint64_t uUserId, const char* pszName) {
  uint64_t uSize = 0;
  return StoreRemoteSize(uUserId, pszName, uSize);
}

bool StoreRemoteRead(uint64_t uUserId, const char* pszName, std::vector<uint8_t>& bytes, std::string& strWhy,
                     StoreRemoteFault* pFault) {
  bytes.clear();
  StoreRemoteFault eFault = StoreRemoteFault::kFailed;
  bool bResult = false;
  if (!OnStoreCloud(uUserId, bResult, [&](StoreClient& c) {
        const bool bRead = c.CloudRead(pszName, bytes, strWhy);
        eFault = c.GetLastCloudFault();
        return bRead;
      })) {
    std::string strFolder;
    if (LocalStoreFolder(uUserId, strFolder, strWhy)) {
      const StoreRemoteFolder folder(strFolder);
      bResult = folder.Read(pszName, bytes, strWhy);
      eFault = bResult ? StoreRemoteFault::kNone
                       : (folder.Exists(pszName) ? StoreRemoteFault::kFailed : StoreRemoteFault::kMissing);
    }
  }
  if (pFault != nullptr) *pFault = bResult ? StoreRemoteFault::kNone : eFault;
  return bResult;
}

bool StoreRemoteWrite(uint64_t uUserId, const char* pszName, const void* pData, size_t uSize, std::string& strWhy) {
  bool bResult = false;
  if (OnStoreCloud(uUserId, bResult, [&](StoreClient& c) { return c.CloudWrite(pszName, pData, uSize, strWhy); }))
    return bResult;
  std::string strFolder;
  return LocalStoreFolder(uUserId, strFolder, strWhy) &&
         StoreRemoteFolder(strFolder).Write(pszName, pData, uSize, strWhy);
}

bool StoreRemoteDelete(uint64_t uUserId, const char* pszName, std::string& strWhy) {
  bool bResult = false;
  if (OnStoreCloud(uUserId, bResult, [&](StoreClient& c) { return c.CloudDelete(pszName, strWhy); })) return bResult;
  std::string strFolder;
  bool bMissing = false;
  return LocalStoreFolder(uUserId, strFolder, strWhy) &&
         StoreRemoteFolder(strFolder).Delete(pszName, bMissing, strWhy);
}

bool StoreRemoteList(uint64_t uUserId, std::vector<StoreRemoteEntry>& entries) {
  entries.clear();
  bool bResult = false;
  if (OnStoreCloud(uUserId, bResult, [&](StoreClient& c) { return c.CloudList(entries); })) return bResult;
  std::string strFolder, strWhy;
  if (!LocalStoreFolder(uUserId, strFolder, strWhy)) return false;
  entries = StoreRemoteFolder(strFolder).List();
  return true;
}

bool StoreRemoteQuota(uint64_t uUserId, uint64_t& uTotal, uint64_t& uAvailable) {
  uTotal = uAvailable = 0;
  bool bResult = false;
  if (OnStoreCloud(uUserId, bResult, [&](StoreClient& c) { return c.CloudQuota(uTotal, uAvailable); }))
    return bResult;
  std::string strFolder, strWhy;
  if (!LocalStoreFolder(uUserId, strFolder, strWhy)) return false;
  const StoreRemoteFolder folder(strFolder);
  uTotal = folder.GetQuota();
  uAvailable = folder.GetAvailable();
  return true;
}

}  // namespace sys
