#include "sys/store/SysStoreAccount.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sys/base/SysFile.h"
#include "sys/base/SysRandom.h"

namespace sys {

namespace {

constexpr const char* kAccountFileHeader = "zarns store account 1";
constexpr size_t kAccountKeyBytes = 32;

bool IsAccountKeyText(const std::string& strKey) {
  if (strKey.size() != 2 * kAccountKeyBytes) return false;
  for (const char c : strKey)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Writes the text whole to a new file of the owner's only; false (errno
// set) otherwise.
bool WriteNewAccountFile(const std::string& strPath, const std::string& strText) {
  const int iFd = ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (iFd < 0) return false;
  size_t uDone = 0;
  bool bOk = true;
  while (bOk && uDone < strText.size()) {
    const ssize_t iWritten = ::write(iFd, strText.data() + uDone, strText.size() - uDone);
    if (iWritten < 0 && errno == EINTR) continue;
    bOk = iWritten > 0;
    if (bOk) uDone += static_cast<size_t>(iWritten);
  }
  const int iError = errno;
  bOk = bOk && ::fsync(iFd) == 0;
  ::close(iFd);
  if (!bOk) errno = iError != 0 ? iError : EIO;
  return bOk;
}

}  // namespace

std::string FormatStoreAccountFile(const std::string& strKey) { return std::string(kAccountFileHeader) + "\n" + strKey + "\n"; }

bool ParseStoreAccountFile(const std::string& strText, std::string& strKey) {
  const std::string strHeader = std::string(kAccountFileHeader) + "\n";
  if (strText.size() != strHeader.size() + 2 * kAccountKeyBytes + 1 || strText.compare(0, strHeader.size(), strHeader) != 0 ||
      strText.back() != '\n')
    return false;
  const std::string strFound = strText.substr(strHeader.size(), 2 * kAccountKeyBytes);
  if (!IsAccountKeyText(strFound)) return false;
  strKey = strFound;
  return true;
}

bool ReadOrMakeStoreAccountKey(const std::string& strFolder, std::string& strKey, std::string& strWhy) {
  if (strFolder.empty()) {
    strWhy = "no folder";
    return false;
  }
  if (!CreateFolders(strFolder.c_str(), strWhy)) return false;
  const std::string strPath = strFolder + "/" + kStoreAccountFileName;
  // A second pass reads the key another program made in the meantime.
  for (int iPass = 0; iPass < 2; ++iPass) {
    std::string strText;
    DataFileError eError = DataFileError::kNone;
    if (ReadDataFile(strPath.c_str(), 4096, strText, eError)) {
      if (ParseStoreAccountFile(strText, strKey)) return true;
      // A damaged key logs on as nobody: its bytes are kept, a new key is made.
      const std::string strKept = strPath + ".damaged";
      if (::rename(strPath.c_str(), strKept.c_str()) != 0) {
        strWhy = "'" + strPath + "' is damaged and cannot be moved aside: " + std::strerror(errno);
        return false;
      }
      std::fprintf(stderr, "store: the local account's key %s is damaged (kept as %s): a new key is made\n",
                   strPath.c_str(), strKept.c_str());
    } else if (eError != DataFileError::kNotFound) {
      strWhy = "'" + strPath + "': " + DescribeDataFileError(eError);
      return false;
    }
    uint8_t bytes[kAccountKeyBytes];
    if (!FillRandomBytes(bytes, sizeof bytes)) {
      strWhy = "no random bytes for a key";
      return false;
    }
    std::string strNew;
    char szByte[3];
    for (const uint8_t uByte : bytes) {
      std::snprintf(szByte, sizeof szByte, "%02x", uByte);
      strNew += szByte;
    }
    // Made whole under a name of this program's, then linked in: the link
    // never replaces a key another program put there first.
    const std::string strTemp = strPath + ".new" + std::to_string(::getpid());
    ::unlink(strTemp.c_str());
    if (!WriteNewAccountFile(strTemp, FormatStoreAccountFile(strNew))) {
      strWhy = "cannot write '" + strTemp + "': " + std::strerror(errno);
      ::unlink(strTemp.c_str());
      return false;
    }
    const bool bLinked = ::link(strTemp.c_str(), strPath.c_str()) == 0;
    const int iError = errno;
    ::unlink(strTemp.c_str());
    if (bLinked) {
      strKey = strNew;
      return true;
    }
    if (iError != EEXIST) {
      strWhy = "cannot keep the key as '" + strPath + "': " + std::strerror(iError);
      return false;
    }
  }
  strWhy = "'" + strPath + "' keeps changing";
  return false;
}

}  // namespace sys
