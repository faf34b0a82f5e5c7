// The local account's key for the store service: what makes every start of
// the game from one data folder the same store user. The key is 32 random
// bytes, kept as 64 lower-case hex digits in "store_account.txt" of the
// folder (readable by its owner only) under a first line
// "zarns store account 1". The service keeps only its digest and gives the
// account one user id for good (tools/storeservice/StoreAccounts.h).
#pragma once

#include <string>

namespace sys {

inline constexpr const char* kStoreAccountFileName = "store_account.txt";

// The key kept in the folder, made there (the folder too) when there is
// none. A damaged file is moved aside (".damaged") and replaced by a new
// key. Two programs that make the folder's key at once end with the same
// one. False, with the reason, when no key can be read or kept there.
bool ReadOrMakeStoreAccountKey(const std::string& strFolder, std::string& strKey, std::string& strWhy);

// The file's text for a key, and its reading: false for anything but
// the first line and one key line, each ended.
std::string FormatStoreAccountFile(const std::string& strKey);
bool ParseStoreAccountFile(const std::string& strText, std::string& strKey);

}  // namespace sys
