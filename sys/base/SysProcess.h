// The process and the machine: the user, the operating system, the call
// stack and the way out.
#pragma once

#include <cstdint>
#include <string>

namespace sys {

// The name of the account running the process: from the password database,
// else from the environment variable USER. False when neither gives one.
bool GetUserName(std::string& strName);

// The folder where the user's own files of the program live, below the
// user's data folder: "$XDG_DATA_HOME/<pszProgram>" when that variable holds
// an absolute path, else "$HOME/.local/share/<pszProgram>". Nothing is
// created. False (strFolder untouched) when neither variable gives an
// absolute path or the program name is empty or holds a slash.
bool GetUserDataFolder(const char* pszProgram, std::string& strFolder);

// The operating system as uname reports it.
struct OsVersion {
  std::string strSystem;   // "Linux"
  std::string strRelease;  // "6.1.0-13-amd64"
  std::string strVersion;  // "#1 SMP PREEMPT_DYNAMIC Debian ..."
  uint32_t uMajor = 0;     // leading numbers of the release
  uint32_t uMinor = 0;
};
bool GetOsVersion(OsVersion& version);

// Return addresses of the calling thread's stack, innermost first: the first
// is in the caller of CaptureStack. Returns the number stored (at most
// uMaxFrames, and at most 64).
uint32_t CaptureStack(void** ppFrames, uint32_t uMaxFrames) noexcept;

// The full path of the running program's file (from /proc/self/exe). False
// when the system does not tell.
bool GetExecutablePath(std::string& strPath);

// Ends the process at once with the exit code: no exit-time destructors,
// no buffers flushed.
[[noreturn]] void ExitProcessNow(int iExitCode) noexcept;

}  // namespace sys
