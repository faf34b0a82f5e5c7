#include "sys/base/SysFileWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sys {

namespace {

// Writes the bytes whole, going on after a short write or a signal.
bool SysWriteWhole(int iFd, const void* pData, size_t uSize) {
  const char* p = static_cast<const char*>(pData);
  while (uSize != 0) {
    const ssize_t iWritten = ::write(iFd, p, uSize);
    if (iWritten < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (iWritten == 0) {
      errno = ENOSPC;
      return false;
    }
    p += iWritten;
    uSize -= static_cast<size_t>(iWritten);
  }
  return true;
}

std::string SysErrorText(int iErrno) {
  if (iErrno == ELOOP) return "it is a symbolic link";
  return std::strerror(iErrno);
}

}  // namespace

bool WriteFileReplacing(const char* pszPath, const std::vector<WritePart>& parts, std::string& strWhy,
                        unsigned uMode) {
  if (pszPath == nullptr || pszPath[0] == 0) {
    strWhy = "no path";
    return false;
  }
  const std::string strTemp = std::string(pszPath) + kReplacingSuffix;
  // O_EXCL after removing a stale regular temporary: what the open finds in
  // the temporary's place is either ours or refused, never followed.
  struct stat st;
  if (::lstat(strTemp.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(strTemp.c_str());
  const int iFd = ::open(strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         static_cast<mode_t>(uMode & 07777));
  if (iFd < 0) {
    strWhy = "cannot create '" + strTemp + "': " + SysErrorText(errno);
    return false;
  }
  int iError = 0;
  for (const WritePart& part : parts)
    if (part.uSize != 0 && !SysWriteWhole(iFd, part.pData, part.uSize)) {
      iError = errno;
      break;
    }
  // Flushed before the rename: after a crash the name points at whole bytes.
  if (iError == 0 && ::fsync(iFd) != 0) iError = errno;
  if (::close(iFd) != 0 && iError == 0) iError = errno;
  if (iError != 0) {
    ::unlink(strTemp.c_str());
    strWhy = "cannot write '" + strTemp + "': " + SysErrorText(iError);
    return false;
  }
  // rename replaces a symlink at pszPath itself, never its target.
  if (::rename(strTemp.c_str(), pszPath) != 0) {
    iError = errno;
    ::unlink(strTemp.c_str());
    strWhy = "cannot rename '" + strTemp + "' over '" + pszPath + "': " + SysErrorText(iError);
    return false;
  }
  // The folder is flushed too: until it is, a crash may forget the rename
  // and leave neither name pointing at the new bytes.
  std::string strFolder(pszPath);
  const size_t uSlash = strFolder.rfind('/');
  strFolder = uSlash == std::string::npos ? "." : uSlash == 0 ? "/" : strFolder.substr(0, uSlash);
  const int iDir = ::open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (iDir >= 0) {
    ::fsync(iDir);
    ::close(iDir);
  }
  return true;
}

std::vector<std::string> RemoveStaleTemporaries(const char* pszFolder, const char* pszSuffix) {
  std::vector<std::string> removed;
  if (pszFolder == nullptr || pszSuffix == nullptr || pszSuffix[0] == 0) return removed;
  DIR* pDir = ::opendir(pszFolder);
  if (pDir == nullptr) return removed;
  const size_t uSuffix = std::strlen(pszSuffix);
  while (const dirent* pEntry = ::readdir(pDir)) {
    const size_t uName = std::strlen(pEntry->d_name);
    if (uName <= uSuffix || std::strcmp(pEntry->d_name + uName - uSuffix, pszSuffix) != 0) continue;
    struct stat st;
    if (::fstatat(::dirfd(pDir), pEntry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    if (::unlinkat(::dirfd(pDir), pEntry->d_name, 0) == 0) removed.emplace_back(pEntry->d_name);
  }
  ::closedir(pDir);
  return removed;
}

AppendFile::~AppendFile() { Close(); }

bool AppendFile::Open(const char* pszPath, bool bTruncate, std::string& strWhy) {
  Close();
  if (pszPath == nullptr || pszPath[0] == 0) {
    strWhy = "no path";
    return false;
  }
  const int iFlags =
      O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (bTruncate ? O_TRUNC : 0);
  const int iFd = ::open(pszPath, iFlags, 0644);
  if (iFd < 0) {
    strWhy = SysErrorText(errno);
    return false;
  }
  // A FIFO or a device in the log's place is not a log.
  struct stat st;
  if (::fstat(iFd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(iFd);
    strWhy = "not a regular file";
    return false;
  }
  m_iFd = iFd;
  return true;
}

void AppendFile::Close() {
  if (m_iFd >= 0) ::close(m_iFd);
  m_iFd = -1;
}

bool AppendFile::Append(const void* pData, size_t uSize) {
  return m_iFd >= 0 && SysWriteWhole(m_iFd, pData, uSize);
}

}  // namespace sys
