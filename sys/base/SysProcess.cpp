/*
 * Answers questions about the running process from the password database, the environment, uname,
 * the stack and /proc, and can end it. The functions share no state and need no order of calls.
 * Those that fill a string or an OsVersion write to it only once the system's answer is accepted,
 * so a false return leaves the caller's value as it was.
 */
#include "sys/base/SysProcess.h"

#include <execinfo.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace sys {

bool GetUserName(std::string& strName) {
  long nSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system states no limit, so a fixed size takes its place.
  if (nSize <= 0) nSize = 16384;
  std::vector<char> buffer(static_cast<size_t>(nSize));
  struct passwd entry;
  struct passwd* pResult = nullptr;
  // getpwuid_r returns 0 with a null pResult when the account has no entry, so both are tested.
  // The name points into buffer and must be copied before that goes.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &pResult) == 0 && pResult != nullptr &&
      pResult->pw_name != nullptr && pResult->pw_name[0] != '\0') {
    strName = pResult->pw_name;
    return true;
  }
  const char* pszUser = std::getenv("USER");
  if (pszUser != nullptr && pszUser[0] != '\0') {
    strName = pszUser;
    return true;
  }
  return false;
}

bool GetUserDataFolder(const char* pszProgram, std::string& strFolder) {
  if (pszProgram == nullptr || pszProgram[0] == '\0' || std::strchr(pszProgram, '/') != nullptr) return false;
  const char* pszData = std::getenv("XDG_DATA_HOME");
  if (pszData != nullptr && pszData[0] == '/') {
    strFolder = std::string(pszData) + "/" + pszProgram;
    return true;
  }
  const char* pszHome = std::getenv("HOME");
  if (pszHome != nullptr && pszHome[0] == '/') {
    strFolder = std::string(pszHome) + "/.local/share/" + pszProgram;
    return true;
  }
  return false;
}

bool GetOsVersion(OsVersion& version) {
  struct utsname info;
  if (::uname(&info) != 0) return false;
  version.strSystem = info.sysname;
  version.strRelease = info.release;
  version.strVersion = info.version;
  version.uMajor = 0;
  version.uMinor = 0;
  // "6.1.0-13-amd64" gives 6 and 1; a release that does not start with a digit leaves the major
  // number 0.
  const char* p = info.release;
  while (*p >= '0' && *p <= '9') version.uMajor = version.uMajor * 10 + static_cast<uint32_t>(*p++ - '0');
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') version.uMinor = version.uMinor * 10 + static_cast<uint32_t>(*p++ - '0');
  }
  return true;
}

// Must stay out of line: once inlined, __builtin_return_address(0) would give the return address
// of the enclosing function, and the walk would start one caller too far out.
__attribute__((noinline)) uint32_t CaptureStack(void** ppFrames, uint32_t uMaxFrames) noexcept {
  if (ppFrames == nullptr || uMaxFrames == 0) return 0;
  constexpr uint32_t kMaxFrames = 64;
  constexpr uint32_t kMaxInner = 4;  // frames of backtrace and its interceptors
  void* frames[kMaxFrames + kMaxInner];
  const uint32_t uWanted = uMaxFrames < kMaxFrames ? uMaxFrames : kMaxFrames;
  // The extra slots make up for the inner frames skipped below, so that uWanted frames can still
  // be stored.
  const int n = ::backtrace(frames, static_cast<int>(uWanted + kMaxInner));
  // The walk starts where this function returns to; whatever lies before it
  // (this function, an interceptor of backtrace) is left out.
  void* pCaller = __builtin_return_address(0);
  int iFirst = -1;
  for (int i = 0; i < n && i <= static_cast<int>(kMaxInner); ++i)
    if (frames[i] == pCaller) {
      iFirst = i;
      break;
    }
  // Without a match, frame 0 is taken for this function and is the only one skipped.
  if (iFirst < 0) iFirst = n > 0 ? 1 : 0;
  uint32_t uStored = 0;
  for (int i = iFirst; i < n && uStored < uWanted; ++i) {
    if (frames[i] == nullptr) break;
    ppFrames[uStored++] = frames[i];
  }
  asm volatile("" ::: "memory");  // keeps the frame: no tail call
  return uStored;
}

bool GetExecutablePath(std::string& strPath) {
  std::vector<char> buffer(4096);
  const ssize_t iLength = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink adds no terminator and cuts a long path without an error, so a full buffer counts as
  // failure: at most 4095 bytes are accepted.
  if (iLength <= 0 || static_cast<size_t>(iLength) >= buffer.size()) return false;
  strPath.assign(buffer.data(), static_cast<size_t>(iLength));
  return true;
}

void ExitProcessNow(int iExitCode) noexcept { ::_exit(iExitCode); }

}  // namespace sys
