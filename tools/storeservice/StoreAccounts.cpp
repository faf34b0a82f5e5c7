/*
 * Ties the digest of each local account's key to a store user id, in memory and in one text file.
 * SetFolder drops what is held and has Load read the new file through Parse. FindUser and Add turn
 * a key into its digest before they touch m_Accounts, and a successful Add rewrites the whole file
 * through Format and Save. m_Users repeats the ids of m_Accounts so that a taken id is found
 * without a walk, so the two must change together.
 */
#include "tools/storeservice/StoreAccounts.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "qeb/xnet/QebSha256.h"
#include "sys/base/SysFile.h"
#include "sys/base/SysFileWrite.h"

namespace tools {

namespace {

constexpr const char* kAccountsFileHeader = "zarns store accounts 1";
// A line is about 100 bytes: the most accounts fit well below this.
constexpr uint64_t kAccountsFileMax = 8ull * 1024 * 1024;

// Ids are written in upper case and digests in lower case, and just that case is taken. Digest
// writes lower case, so an entry read with an upper-case digest would never match a lookup.
bool IsAccountsHexText(const std::string& strText, size_t uLength, bool bUpper) {
  if (strText.size() != uLength) return false;
  for (const char c : strText)
    if (!((c >= '0' && c <= '9') || (bUpper ? (c >= 'A' && c <= 'F') : (c >= 'a' && c <= 'f')))) return false;
  return true;
}

}  // namespace

bool StoreAccounts::IsKey(const std::string& strKey) { return IsAccountsHexText(strKey, 64, false); }

std::string StoreAccounts::Digest(const std::string& strKey) {
  uint8_t digest[kQebSha256DigestSize];
  QebSha256(strKey.data(), strKey.size(), digest);
  std::string strText;
  // Two digits and the closing zero; a byte of 10 becomes "0a", which keeps the digest at the 64
  // digits Parse expects.
  char szByte[3];
  for (const uint8_t uByte : digest) {
    std::snprintf(szByte, sizeof szByte, "%02x", uByte);
    strText += szByte;
  }
  return strText;
}

// The map is ordered by digest, so the same accounts give the same text whatever order they were
// added in.
std::string StoreAccounts::Format(const std::map<std::string, uint64_t>& accounts) {
  std::string strText = std::string(kAccountsFileHeader) + "\n";
  char szId[17];
  for (const auto& [strDigest, uUser] : accounts) {
    std::snprintf(szId, sizeof szId, "%016llX", static_cast<unsigned long long>(uUser));
    strText += "account " + std::string(szId) + " " + strDigest + "\n";
  }
  return strText;
}

// On failure the map may hold the lines read so far, so a caller must not use it then.
bool StoreAccounts::Parse(const std::string& strText, std::map<std::string, uint64_t>& accounts,
                          std::string& strWhy) {
  accounts.clear();
  std::istringstream lines(strText);
  std::string strLine;
  if (!std::getline(lines, strLine) || strLine != kAccountsFileHeader) {
    strWhy = "its first line is not \"" + std::string(kAccountsFileHeader) + "\"";
    return false;
  }
  std::set<uint64_t> users;
  for (size_t uLine = 2; std::getline(lines, strLine); ++uLine) {
    const std::string strAt = " (line " + std::to_string(uLine) + ")";
    // "account " + 16 digits + " " + 64 digits, nothing more.
    if (strLine.size() != 8 + 16 + 1 + 64 || strLine.compare(0, 8, "account ") != 0 || strLine[24] != ' ') {
      strWhy = "a line is not an account" + strAt;
      return false;
    }
    // With the length and fixed parts checked, the id is at 8 to 23, the space at 24 and the
    // digest from 25 to the end.
    const std::string strId = strLine.substr(8, 16), strDigest = strLine.substr(25);
    if (!IsAccountsHexText(strId, 16, true) || !IsAccountsHexText(strDigest, 64, false)) {
      strWhy = "an id or a digest is not hexadecimal" + strAt;
      return false;
    }
    const uint64_t uUser = std::strtoull(strId.c_str(), nullptr, 16);
    if (uUser == 0 || !users.insert(uUser).second || !accounts.emplace(strDigest, uUser).second) {
      strWhy = "an id is 0, or an id or a digest is there twice" + strAt;
      return false;
    }
    if (accounts.size() > kAccountsMax) {
      strWhy = "more than " + std::to_string(kAccountsMax) + " accounts";
      return false;
    }
  }
  // Every line ends: a last line cut short is a damaged file.
  if (!strText.empty() && strText.back() != '\n') {
    strWhy = "its last line is cut short";
    return false;
  }
  return true;
}

// The folder is set before Load, which builds its path from it, and both containers are emptied
// first because Load returns early when there is no folder or no file.
void StoreAccounts::SetFolder(const std::string& strFolder) {
  if (strFolder == m_strFolder) return;
  m_strFolder = strFolder;
  m_Accounts.clear();
  m_Users.clear();
  Load();
}

void StoreAccounts::Load() {
  if (m_strFolder.empty()) return;
  const std::string strPath = m_strFolder + "/" + kFileName;
  std::string strText, strWhy;
  sys::DataFileError eError = sys::DataFileError::kNone;
  if (!sys::ReadDataFile(strPath.c_str(), kAccountsFileMax, strText, eError)) {
    if (eError == sys::DataFileError::kNotFound) return;
    strWhy = sys::DescribeDataFileError(eError);
  } else {
    // Parsed into a local map, so that m_Accounts takes over a whole list or stays empty.
    std::map<std::string, uint64_t> accounts;
    if (Parse(strText, accounts, strWhy)) {
      m_Accounts = std::move(accounts);
      for (const auto& [strDigest, uUser] : m_Accounts) m_Users.insert(uUser);
      return;
    }
  }
  // Its bytes are kept for whoever looks into it; the accounts start anew.
  const std::string strKept = strPath + ".damaged";
  std::error_code error;
  std::filesystem::rename(strPath, strKept, error);
  m_Log("the accounts file " + strPath + " cannot be read (" + strWhy + "): no local account has a user id yet; " +
        (error ? "it could not be moved aside (" + error.message() + ")" : "it is kept as " + strKept));
}

// 0 can stand for "no account" because neither Add nor Parse lets an account have the id 0.
uint64_t StoreAccounts::FindUser(const std::string& strKey) const {
  if (!IsKey(strKey)) return 0;
  const auto it = m_Accounts.find(Digest(strKey));
  return it != m_Accounts.end() ? it->second : 0;
}

bool StoreAccounts::Add(const std::string& strKey, uint64_t uUser, std::string& strWhy) {
  if (!IsKey(strKey) || uUser == 0) {
    strWhy = "not a key, or the id 0";
    return false;
  }
  // Refuses the account after the 65,536th, the same bound Parse holds the file to; a longer list
  // would be turned down as damaged at the next start.
  if (m_Accounts.size() >= kAccountsMax) {
    strWhy = "the service has the most accounts it keeps";
    return false;
  }
  if (m_Users.count(uUser) != 0) {
    strWhy = "the id is another account's";
    return false;
  }
  // The last check and the insertion are one step: emplace changes nothing when the digest is
  // there already, and m_Users gets the id after it has succeeded.
  if (!m_Accounts.emplace(Digest(strKey), uUser).second) {
    strWhy = "the key has an account";
    return false;
  }
  m_Users.insert(uUser);
  Save();
  return true;
}

void StoreAccounts::Save() {
  if (m_strFolder.empty()) return;
  const std::string strPath = m_strFolder + "/" + kFileName;
  const std::string strText = Format(m_Accounts);
  std::string strWhy;
  if (!sys::WriteFileReplacing(strPath.c_str(), {{strText.data(), strText.size()}}, strWhy, 0600))
    m_Log("the accounts file " + strPath + " is not written (" + strWhy +
          "): the new account keeps its id until the service stops");
}

}  // namespace tools
