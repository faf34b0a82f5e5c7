// The local accounts the store service knows. A local account (one data
// folder of the game) keeps a random key of its own (SysStoreAccount.h) and
// shows it at each logon; the service gives the account one user id for
// good, so that every start of the game from that folder is the same store
// user: the same cloud files, subscriptions, statistics and friends' view.
//
// Only the key's SHA-256 digest is kept, never the key: "accounts.txt" in
// the service's folder, one line an account ("account <id, 16 hex digits>
// <digest, 64 hex digits>") under a first line "zarns store accounts 1",
// written through a temporary renamed over it, readable by its owner only.
// A damaged file is moved aside (".damaged", its bytes kept) with one log
// line and the service starts with no accounts.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace tools {

class StoreAccounts {
 public:
  static constexpr size_t kAccountsMax = 65536;
  static constexpr const char* kFileName = "accounts.txt";
  using LogFn = std::function<void(const std::string&)>;
  explicit StoreAccounts(LogFn log) : m_Log(std::move(log)) {}

  // The folder of the accounts' file, read when it changes (the accounts
  // read before are dropped). Empty: the accounts are kept in memory only.
  void SetFolder(const std::string& strFolder);

  // A key as clients keep it: 64 lower-case hex digits.
  static bool IsKey(const std::string& strKey);
  // The user id of the key's account; 0 when no account has that key.
  uint64_t FindUser(const std::string& strKey) const;
  // True when an account holds the id.
  bool IsAccountUser(uint64_t uUser) const { return m_Users.count(uUser) != 0; }
  // Gives a new key's account the id (neither 0 nor another account's):
  // false, with the reason, when the key or the id is taken or the list is
  // full. A file that cannot be written is logged; the account still holds
  // the id until the service stops.
  bool Add(const std::string& strKey, uint64_t uUser, std::string& strWhy);
  size_t GetCount() const { return m_Accounts.size(); }

  // The file's text for a list of accounts (digest to id), and its reading:
  // false (and the reason) for anything but a whole, well-formed list of
  // at most kAccountsMax accounts with no id or digest twice.
  static std::string Format(const std::map<std::string, uint64_t>& accounts);
  static bool Parse(const std::string& strText, std::map<std::string, uint64_t>& accounts, std::string& strWhy);

 private:
  static std::string Digest(const std::string& strKey);
  void Load();
  void Save();

  LogFn m_Log;
  std::string m_strFolder;
  std::map<std::string, uint64_t> m_Accounts;  // digest of the key to user id
  std::set<uint64_t> m_Users;
};

}  // namespace tools
