// Opening data files that come from outside the program.
//
// Data is read only from regular files: a FIFO, a device or a folder in the
// place of a data file is refused instead of blocking or being read as
// bytes. The open itself never blocks (O_NONBLOCK), and a file above the
// caller's size cap is refused before anything is allocated for it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace sys {

enum class DataFileError : int32_t {
  kNone = 0,
  kNotFound,    // no such file (or a folder on the way is missing)
  kNotRegular,  // a folder, FIFO, device or socket
  kTooLarge,    // above the caller's cap
  kDenied,      // no permission
  kUnreadable,  // any other failure of open, stat or read
};

// "not found", "not a regular file", "too large"... for messages.
const char* DescribeDataFileError(DataFileError eError);

// Opens a host file for reading as data ("rb"). Null on failure, with the
// reason in eError (and in the calling thread's last failure, below). Never
// blocks on the open; the cap is in bytes. Thread-safe.
FILE* OpenDataFileForRead(const char* pszPath, uint64_t uMaxBytes, DataFileError& eError);

// Reads a whole data file under the cap into strOut. Never blocks on the
// open; reads at most uMaxBytes + 1 bytes whatever the file claims.
bool ReadDataFile(const char* pszPath, uint64_t uMaxBytes, std::string& strOut, DataFileError& eError);

// The calling thread's last refused data file: its absolute path and why.
// Cleared by a successful open. For the reader that reports the failure.
struct DataFileFailure {
  std::string strPath;  // absolute, as tried
  DataFileError eError = DataFileError::kNone;
};
const DataFileFailure& GetLastDataFileFailure();
void ClearLastDataFileFailure();

// The absolute form of a host path (the working folder joined to a relative
// one, "." and ".." parts kept as they are); the path itself when empty.
std::string AbsoluteHostPath(const char* pszPath);

// Makes the host folder and every missing folder above it (0755). True when
// the folder exists afterwards; otherwise false with the reason in strWhy
// (a file in the way, no permission...).
bool CreateFolders(const char* pszPath, std::string& strWhy);

}  // namespace sys
