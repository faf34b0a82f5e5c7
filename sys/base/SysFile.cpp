/*
 * Opens and reads data files under a size cap, and creates folder paths. An open checks the
 * descriptor it already holds, so type and size belong to the very file that is then read.
 * Failures pass through one helper, which sets the caller's error code and also records the
 * absolute path and reason for the thread; a successful open clears that record. ReadDataFile
 * builds on the open and can still record a failure of its own afterwards.
 */
#include "sys/base/SysFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace sys {

namespace {

// One record per thread, so a failure on one thread does not replace what another is about to
// report.
thread_local DataFileFailure t_LastDataFileFailure;

DataFileError SysFileErrorFromErrno(int iErrno) {
  switch (iErrno) {
    case ENOENT:
    case ENOTDIR:
      return DataFileError::kNotFound;
    case EACCES:
    case EPERM:
      return DataFileError::kDenied;
    case EISDIR:
    case ENXIO:  // a socket, or a FIFO opened for writing without a reader
      return DataFileError::kNotRegular;
    default:
      return DataFileError::kUnreadable;
  }
}

// Returns null so that an opener can record the failure and return in one statement.
FILE* SysFileFail(const char* pszPath, DataFileError eWhy, DataFileError& eError) {
  eError = eWhy;
  t_LastDataFileFailure.strPath = AbsoluteHostPath(pszPath);
  t_LastDataFileFailure.eError = eWhy;
  return nullptr;
}

}  // namespace

const char* DescribeDataFileError(DataFileError eError) {
  switch (eError) {
    case DataFileError::kNone:
      return "no error";
    case DataFileError::kNotFound:
      return "not found";
    case DataFileError::kNotRegular:
      return "not a regular file";
    case DataFileError::kTooLarge:
      return "too large";
    case DataFileError::kDenied:
      return "permission denied";
    case DataFileError::kUnreadable:
      break;
  }
  return "unreadable";
}

FILE* OpenDataFileForRead(const char* pszPath, uint64_t uMaxBytes, DataFileError& eError) {
  eError = DataFileError::kNone;
  if (pszPath == nullptr || *pszPath == '\0') return SysFileFail("", DataFileError::kNotFound, eError);
  // O_NONBLOCK: a FIFO without a writer would otherwise hold the open for
  // ever. It has no effect on the reads of a regular file.
  const int fd = ::open(pszPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return SysFileFail(pszPath, SysFileErrorFromErrno(errno), eError);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return SysFileFail(pszPath, DataFileError::kUnreadable, eError);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return SysFileFail(pszPath, DataFileError::kNotRegular, eError);
  }
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > uMaxBytes) {
    ::close(fd);
    return SysFileFail(pszPath, DataFileError::kTooLarge, eError);
  }
  const int iFlags = ::fcntl(fd, F_GETFL);
  // Non-blocking mode was needed only for the open, so the stream gets an ordinary blocking
  // descriptor.
  if (iFlags >= 0) (void)::fcntl(fd, F_SETFL, iFlags & ~O_NONBLOCK);
  // On success the stream owns the descriptor and fclose closes it; on failure it is still ours to
  // close.
  FILE* pFile = ::fdopen(fd, "rb");
  if (pFile == nullptr) {
    ::close(fd);
    return SysFileFail(pszPath, DataFileError::kUnreadable, eError);
  }
  ClearLastDataFileFailure();
  return pFile;
}

bool ReadDataFile(const char* pszPath, uint64_t uMaxBytes, std::string& strOut, DataFileError& eError) {
  strOut.clear();
  FILE* pFile = OpenDataFileForRead(pszPath, uMaxBytes, eError);
  if (pFile == nullptr) return false;
  // The file may grow between the check and the read: the cap holds for
  // the bytes actually read.
  char aChunk[16384];
  bool bOk = true;
  for (;;) {
    const size_t uGot = std::fread(aChunk, 1, sizeof(aChunk), pFile);
    if (uGot > 0) {
      // The cap is inclusive. With a cap of 20000, chunks of 16384 and 3616 bytes pass, and one
      // byte more fails.
      if (strOut.size() + uGot > uMaxBytes) {
        bOk = false;
        SysFileFail(pszPath, DataFileError::kTooLarge, eError);
        break;
      }
      strOut.append(aChunk, uGot);
    }
    // A short read means end of file or an error, and only ferror tells them apart. A file of
    // exactly 16384 bytes takes a second pass that reads 0.
    if (uGot < sizeof(aChunk)) {
      if (std::ferror(pFile)) {
        bOk = false;
        SysFileFail(pszPath, DataFileError::kUnreadable, eError);
      }
      break;
    }
  }
  std::fclose(pFile);
  // A failed read hands back no partial data.
  if (!bOk) strOut.clear();
  return bOk;
}

const DataFileFailure& GetLastDataFileFailure() { return t_LastDataFileFailure; }

void ClearLastDataFileFailure() {
  t_LastDataFileFailure.strPath.clear();
  t_LastDataFileFailure.eError = DataFileError::kNone;
}

std::string AbsoluteHostPath(const char* pszPath) {
  if (pszPath == nullptr || *pszPath == '\0') return std::string();
  if (*pszPath == '/') return pszPath;
  char szCwd[PATH_MAX];
  // Without a working directory the path is returned as given, still relative.
  if (::getcwd(szCwd, sizeof(szCwd)) == nullptr) return pszPath;
  std::string strOut = szCwd;
  const char* pszRest = pszPath;
  while (pszRest[0] == '.' && pszRest[1] == '/') pszRest += 2;
  // The root directory already ends in a slash. From "/home", "./a/b" gives "/home/a/b"; ".."
  // parts are kept as they are.
  if (strOut.empty() || strOut.back() != '/') strOut += '/';
  strOut += pszRest;
  return strOut;
}

bool CreateFolders(const char* pszPath, std::string& strWhy) {
  if (pszPath == nullptr || *pszPath == '\0') {
    strWhy = "no folder named";
    return false;
  }
  const std::string strPath = pszPath;
  // Each prefix that ends before a slash, then the whole path.
  for (size_t uEnd = 1; uEnd <= strPath.size(); ++uEnd) {
    // For "/a/b" the prefixes tried are "/a" and "/a/b", so a parent exists before its child is
    // made.
    if (uEnd < strPath.size() && strPath[uEnd] != '/') continue;
    const std::string strPart = strPath.substr(0, uEnd);
    if (::mkdir(strPart.c_str(), 0755) == 0) continue;
    // Saved at once, because the stat below may overwrite errno.
    const int iError = errno;
    struct stat info;
    // EEXIST is also reported for a plain file, so the type is checked. stat follows links, so a
    // link to a folder is accepted.
    if (iError == EEXIST && ::stat(strPart.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    strWhy = "'" + strPart + "': " + (iError == EEXIST ? std::string("not a folder") : std::strerror(iError));
    // Folders created for earlier prefixes are left in place.
    return false;
  }
  return true;
}

}  // namespace sys
