// The store layer's remote-storage role (cloud files): each user's own
// files. While the layer is logged on to the store service, the logged-on
// user's files are the service's (its cloud role, SysStoreCloud.h); any
// other user's, and everyone's while offline, are kept in a folder of the
// user's data folder, "<data>/zarns/users/<user id>/remote" (see
// GetUserDataFolder). Both are a StoreRemoteFolder: the service keeps its
// users' files in "<service folder>/users/<user id>/remote".
//
// A file is named by a plain name: 1 to 255 bytes, no "/" or "\", no "..",
// no leading ".", no control character, not ending in ".tmp" (the writer's
// temporaries). Every write goes through the one replacing writer
// (temporary, flush, rename, folder flush), so a crash leaves each file
// whole, old or new. A user's files together stay within a quota (100 MiB
// by default): a write that would pass it is refused and the old file
// stays. Reads are capped, so a file grown by hand never makes an
// allocation its size. Thread-safe for different files; blocks on the disk
// (and, online, on the service's answers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sys {

// The most a file may hold: a larger file is neither written nor read.
inline constexpr size_t kStoreRemoteMaxRead = 64u << 20;
// The bytes a user's files may hold together.
inline constexpr uint64_t kStoreRemoteQuota = 100ull << 20;
inline constexpr size_t kStoreRemoteNameMax = 255;

bool IsStoreRemoteName(const char* pszName);
// The same for a text from outside, which may hold a zero byte.
inline bool IsStoreRemoteName(const std::string& strName) {
  return strName.find('\0') == std::string::npos && IsStoreRemoteName(strName.c_str());
}

// What a look at (or a read of) a user's file met.
enum class StoreRemoteFault {
  kNone,      // the file was looked at (or read)
  kMissing,   // the file is not there
  kNoAnswer,  // the store service did not answer in time: nothing is known of the file
  kFailed,    // anything else (refused, the connection lost, unreadable): strWhy says
};

struct StoreRemoteEntry {
  std::string strName;
  uint64_t uSize = 0;
  bool operator==(const StoreRemoteEntry&) const = default;
};

// The files of one folder under a quota. Files put there by hand count:
// every call looks at the folder as it is.
class StoreRemoteFolder {
 public:
  explicit StoreRemoteFolder(std::string strFolder, uint64_t uQuota = kStoreRemoteQuota)
      : m_strFolder(std::move(strFolder)), m_uQuota(uQuota) {}

  const std::string& GetFolder() const { return m_strFolder; }
  // False for a name that is not plain, or when the file is not there (or
  // not a regular file).
  bool Size(const char* pszName, uint64_t& uSize) const;
  bool Exists(const char* pszName) const {
    uint64_t uSize = 0;
    return Size(pszName, uSize);
  }
  // The whole file; false (bytes emptied, strWhy set) when it is missing,
  // not a regular file, unreadable or above the cap.
  bool Read(const char* pszName, std::vector<uint8_t>& bytes, std::string& strWhy) const;
  // Replaces the file with the bytes, making the folder when needed; false
  // (the old file untouched) above the cap or the quota.
  bool Write(const char* pszName, const void* pData, size_t uSize, std::string& strWhy) const;
  // False when the file was there and could not be removed; a missing file
  // is no failure (bMissing tells).
  bool Delete(const char* pszName, bool& bMissing, std::string& strWhy) const;
  // The plain-named regular files, in name order.
  std::vector<StoreRemoteEntry> List() const;
  uint64_t GetQuota() const { return m_uQuota; }
  // What the files hold together.
  uint64_t GetUsed() const;
  // The quota less what the files hold (0 when they hold more).
  uint64_t GetAvailable() const;

 private:
  std::string m_strFolder;
  uint64_t m_uQuota;
};

// The user's local remote folder (not created). False when the user has
// no data folder.
bool GetStoreRemoteFolder(uint64_t uUserId, std::string& strFolder);

// The user's files, online or local as above.
// Whether the file is there (kNone, its size set) or not (kMissing); any
// other answer means nothing is known of it, strWhy saying why.
StoreRemoteFault StoreRemoteLook(uint64_t uUserId, const char* pszName, uint64_t& uSize, std::string& strWhy);
// True only for a file that is there.
bool StoreRemoteExists(uint64_t uUserId, const char* pszName);
bool StoreRemoteSize(uint64_t uUserId, const char* pszName, uint64_t& uSize);
// With pFault, what a failed read met (a missing file, no answer, ...).
bool StoreRemoteRead(uint64_t uUserId, const char* pszName, std::vector<uint8_t>& bytes, std::string& strWhy,
                     StoreRemoteFault* pFault = nullptr);
bool StoreRemoteWrite(uint64_t uUserId, const char* pszName, const void* pData, size_t uSize, std::string& strWhy);
// Removes the file; true when it is gone (or was never there).
bool StoreRemoteDelete(uint64_t uUserId, const char* pszName, std::string& strWhy);
// False when the files cannot be listed (no data folder, the service lost).
bool StoreRemoteList(uint64_t uUserId, std::vector<StoreRemoteEntry>& entries);
bool StoreRemoteQuota(uint64_t uUserId, uint64_t& uTotal, uint64_t& uAvailable);

}  // namespace sys
