// The store layer's remote-storage role: each user's own files, kept in a
// folder of the user's data folder, "<data>/zarns/users/<user id>/remote"
// (see GetUserDataFolder). A file is named by a plain name: 1 to 255
// bytes, no "/" or "\", no leading ".", no control character. Every write
// goes through the one replacing writer (temporary, flush, rename, folder
// flush), so a crash leaves each file whole, old or new. Reads are capped,
// so a file grown by hand never makes an allocation its size. Thread-safe
// for different files; blocks on the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sys {

// The most a read gives: a larger file is not read.
inline constexpr size_t kStoreRemoteMaxRead = 64u << 20;

bool IsStoreRemoteName(const char* pszName);
// The user's remote folder (not created). False when the user has no data
// folder.
bool GetStoreRemoteFolder(uint64_t uUserId, std::string& strFolder);

// False for a name that is not plain, or when the file is not there.
bool StoreRemoteExists(uint64_t uUserId, const char* pszName);
// The whole file; false (bytes emptied, strWhy set) when it is missing, not
// a regular file, unreadable or above the cap.
bool StoreRemoteRead(uint64_t uUserId, const char* pszName, std::vector<uint8_t>& bytes, std::string& strWhy);
// Replaces the file with the bytes, making the folder when needed.
bool StoreRemoteWrite(uint64_t uUserId, const char* pszName, const void* pData, size_t uSize, std::string& strWhy);

}  // namespace sys
