/*
 * Collects the ids of subscribed items page by page, creates a handler for each and answers
 * questions about the whole set by walking the handler list. Two serials decide whether a late
 * store answer still counts: the enumeration serial for pages and the handler serial for item
 * answers. Installed content is handled apart from this, in folders found by ResolveFolder:
 * LoadCustomContent hands descriptors to the group manager, and RemoveUnsubscribedLevels deletes
 * levels that no handler claims.
 */
#include "game/netplay/UGCManager.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "game/netplay/ReplayFile.h"
#include "game/netplay/UGCDownloadHandler.h"
#include "game/saves/ResourceGroupMan.h"
#include "qeb/qebscript/Token.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"

namespace fs = std::filesystem;

namespace {

const char* const kUserFolders[] = {"userContent:/", "userSpeechBank:/", "userLevels:/"};

}  // namespace

UGCManager::UGCManager() = default;

UGCManager::~UGCManager() { Reset(); }

UGCManager& UGCManager::GetInstance() {
  static UGCManager s_Manager;
  return s_Manager;
}

std::vector<const UGCDownloadHandler*> UGCManager::GetItems() const {
  std::vector<const UGCDownloadHandler*> items;
  items.reserve(m_downloadHandlers.size());
  for (const std::unique_ptr<UGCDownloadHandler>& pHandler : m_downloadHandlers) items.push_back(pHandler.get());
  return items;
}

// Raising the enumeration serial makes a page still in flight count as replaced. m_uNextSerial is
// not restarted, since a late answer could otherwise reach a new handler that was given an old
// number.
void UGCManager::Reset() {
  m_downloadHandlers.clear();
  {
    std::lock_guard<std::mutex> lock(m_QueueLock);
    m_Queue.clear();
  }
  m_bSubscribedComplete = m_bEnumerationFailed = 0;
  m_iStatus = m_iCounter = 0;
  m_bCompletedOnce = false;
  ++m_uEnumSerial;
}

void UGCManager::Post(std::function<void()> apply) {
  std::lock_guard<std::mutex> lock(m_QueueLock);
  m_Queue.push_back(std::move(apply));
}

// The queue is swapped out so the steps run without the lock: a step may start a store call whose
// answer is posted at once, and Post takes the same mutex. Such an answer waits for the next
// Update. If a step resets the manager, the rest of the batch still runs and is turned away by the
// serial checks.
void UGCManager::Update() {
  std::vector<std::function<void()>> pending;
  {
    std::lock_guard<std::mutex> lock(m_QueueLock);
    pending.swap(m_Queue);
  }
  for (auto& apply : pending) apply();
}

// Turns a store result into the value kept in m_iStatus, for instance 15 and 24 both into 10. No
// result maps to 0 or 1, which stand for idle and busy there; unlisted ones give 2.
int32_t UGCManager::HandleError(int32_t iResult) {
  switch (iResult) {
    case 3: case 35: case 38: return 8;
    case 9: return 3;
    case 10: return 12;
    case 12: return 5;
    case 14: return 4;
    case 15: case 24: return 10;
    case 16: return 9;
    case 20: return 11;
    case 54: return 7;
    default: return 2;
  }
}

void UGCManager::EnumerateSubscribedItems() {
  m_iStatus = 1;
  m_downloadHandlers.clear();
  m_iCounter = 0;
  EnumerateSubscribedPage(0);
}

void UGCManager::EnumerateSubscribedPage(uint32_t uStart) {
  m_iStatus = 1;
  m_bSubscribedComplete = 0;
  m_bEnumerationFailed = 0;
  const uint64_t uSerial = ++m_uEnumSerial;  // a new call replaces the pending one
  if (!m_pStore) return;
  m_pStore->EnumerateUserSubscribedFiles(uStart, [this, uSerial](const UGCStore::EnumAnswer& answer) {
    Post([this, uSerial, answer] { OnSubscribedEnumerated(uSerial, answer); });
  });
}

void UGCManager::OnSubscribedEnumerated(uint64_t uEnumSerial, const UGCStore::EnumAnswer& answer) {
  if (uEnumSerial != m_uEnumSerial) return;  // replaced or reset meanwhile
  if (answer.iResult != 1) {
    m_iStatus = HandleError(answer.iResult);
    m_bEnumerationFailed = 1;
    QEB_ASSERT(false && "Callback Result not OK. Something has gone wrong..!!");
    return;
  }
  const size_t uCount = answer.Ids.size() < kPageSize ? answer.Ids.size() : kPageSize;
  for (size_t i = 0; i < uCount; ++i) AddDownload(answer.Ids[i]);
  m_iCounter += static_cast<int32_t>(uCount);
  // The counter is both the running count and the next start: with 120 items the pages start at 0,
  // 50 and 100, and the last 20 bring it to the total.
  if (uCount != 0 && m_iCounter < answer.iTotal) {
    EnumerateSubscribedPage(static_cast<uint32_t>(m_iCounter));
  } else {
    // An empty page below the total would ask for the same page for ever:
    // it ends the enumeration as well.
    m_bSubscribedComplete = 1;
    m_iStatus = 0;
    m_iCounter = 0;
    // Stays set through later enumerations until Reset; RemoveUnsubscribedLevels deletes nothing
    // without it.
    m_bCompletedOnce = true;
  }
}

// Duplicate ids are not merged: each call makes a handler with a serial of its own, so answers are
// matched by serial and not by id. The returned pointer survives growth of the list and ends when
// the list is cleared.
UGCDownloadHandler* UGCManager::AddDownload(uint64_t uId) {
  m_downloadHandlers.push_back(std::make_unique<UGCDownloadHandler>(*this, m_uNextSerial++, uId));
  UGCDownloadHandler* pHandler = m_downloadHandlers.back().get();
  pHandler->Start();
  return pHandler;
}

UGCDownloadHandler* UGCManager::FindHandlerBySerial(uint64_t uSerial) const {
  for (const auto& handler : m_downloadHandlers)
    if (handler->GetSerial() == uSerial) return handler.get();
  return nullptr;
}

// The last page having arrived is not enough: details come in separately, and a handler without
// them could still turn out to need a download. An empty list counts as evaluated.
bool UGCManager::IsSubscribedEvaluationComplete() const {
  if (!m_bSubscribedComplete) return false;
  for (const auto& handler : m_downloadHandlers)
    if (handler->GetState() == UGCDownloadHandler::kState_NoDetails) return false;
  return true;
}

bool UGCManager::AnyItemNeedsDownload() const {
  for (const auto& handler : m_downloadHandlers)
    if (handler->GetState() == UGCDownloadHandler::kState_NeedsDownload) return true;
  return false;
}

uint32_t UGCManager::GetItemsToDownloadCount() const {
  if (!IsSubscribedEvaluationComplete()) QEB_ASSERT(false && "Files not evaluated to return a valid count");
  uint32_t uCount = 0;
  for (const auto& handler : m_downloadHandlers)
    if (handler->GetState() == UGCDownloadHandler::kState_NeedsDownload) ++uCount;
  return uCount;
}

void UGCManager::StartAllDownloads() {
  QEB_ASSERT(m_downloadHandlers.size() != 0 && "m_downloadHandlers.size() != 0");
  for (const auto& handler : m_downloadHandlers) handler->StartDownload();
}

// Relies on the order of the states: kState_Finished is 5 and kState_Failed 6, so a failed item
// counts as done and AnyItemFailed has to be asked separately.
bool UGCManager::AreAllItemsFinished() const {
  QEB_ASSERT(m_downloadHandlers.size() != 0 && "m_downloadHandlers.size() != 0");
  for (const auto& handler : m_downloadHandlers)
    if (handler->GetState() < UGCDownloadHandler::kState_Finished) return false;
  return true;
}

bool UGCManager::AnyItemFailed() const {
  QEB_ASSERT(m_downloadHandlers.size() != 0 && "m_downloadHandlers.size() != 0");
  for (const auto& handler : m_downloadHandlers)
    if (handler->GetState() == UGCDownloadHandler::kState_Failed) return true;
  return false;
}

void UGCManager::SetHostFolder(const std::string& strAlias, const std::string& strHost) {
  m_HostFolders[strAlias] = strHost;
}

// Swaps the alias for the host text without adding a separator: with "userLevels:/" set to
// "/data/levels/", "userLevels:/42" becomes "/data/levels/42". Where one alias is a prefix of
// another, the shorter sorts first in the map and wins.
std::string UGCManager::ResolveFolder(const std::string& strPath) const {
  for (const auto& [alias, host] : m_HostFolders)
    if (strPath.compare(0, alias.size(), alias) == 0) return host + strPath.substr(alias.size());
  return ReplayFile::HostPath(strPath.c_str());
}

uint32_t UGCManager::GroupNameHash(const std::string& strName) {
  // The script's name hash, which folds A-Z as the groups' names are hashed.
  return QebScript::Token::CalcHash(strName.c_str());
}

void UGCManager::ScanUserContent() {
  for (const char* pszAlias : kUserFolders) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(ResolveFolder(pszAlias), ec)) {
      if (!entry.is_directory(ec)) continue;
      LoadCustomContent(std::string(pszAlias) + entry.path().filename().string());
    }
  }
}

bool UGCManager::LoadCustomContent(const std::string& strPath) {
  const std::string strHost = ResolveFolder(strPath);
  std::error_code ec;
  if (!fs::is_regular_file(fs::path(strHost) / "CustomUGC.udf", ec)) return false;
  ResourceGroupMan* pGroups = ResourceGroupMan::GetInstance();
  IXStorage* pRoot = QebGetDefaultFileSystem();
  if (!pGroups || !pRoot) return false;
  // Read through "currentUGC": the group manager holds descriptors read
  // from there to the rules of other players' content.
  pRoot->RemoveAlias("currentUGC");
  if (FAILED(pRoot->AddAlias("currentUGC", strHost.c_str(), nullptr))) return false;
  if (!pGroups->IsInitialised()) pGroups->Initialise();
  pGroups->ReadResourceGroupFile("currentUGC:/", "CustomUGC.udf");
  QebPrintf("UGCManager: the user content of %s is loaded\n", strPath.c_str());
  return true;
}

bool UGCManager::RemoveUnsubscribedLevels() {
  if (m_iStatus != 0) return false;
  // Without an enumeration that completed in this run no handler list says
  // what the player is subscribed to: nothing is deleted.
  if (!m_bCompletedOnce) return false;
  const std::string strFolder = ResolveFolder("userLevels:/");
  // Names are collected first so that the folder is not changed while it is being walked.
  std::vector<std::string> doomed;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(strFolder, ec)) {
    const std::string strName = entry.path().filename().string();
    if (strName.size() < 4 || strName.compare(strName.size() - 4, 4, ".ugc") != 0) continue;
    if (!entry.is_regular_file(ec)) continue;
    const std::string strStem = strName.substr(0, strName.size() - 4);
    bool bKeep = false;
    // The stem is compared as text, so 42.ugc stays if a handler has id 42, while a name that is
    // no number matches nothing and is removed.
    for (const auto& handler : m_downloadHandlers)
      if (std::to_string(handler->GetId()) == strStem) bKeep = true;
    if (!bKeep) doomed.push_back(strName);
  }
  bool bResult = true;
  ResourceGroupMan* pGroups = ResourceGroupMan::GetInstance();
  for (const std::string& strName : doomed) {
    const bool bDeleted = DeletePackage((fs::path(strFolder) / strName).string());
    bResult = bDeleted && bResult;
    bool bGroup = false;
    if (strName.size() > 4 && pGroups) {
      // For 42.ugc this gives ugc_42; the hash ignores case, so it finds the group that
      // PatchDescription named UGC_42.
      std::string strGroup = "UGC_" + strName.substr(0, strName.size() - 4);
      for (char& c : strGroup) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      uint32_t uIndex = 0;
      bGroup = SUCCEEDED(
          pGroups->FindResourceGroupIndexByHash(kResourceType_UGCMissions, GroupNameHash(strGroup), &uIndex));
      if (bGroup) pGroups->RemoveResourceGroup(kResourceType_UGCMissions, uIndex);
    }
    QebPrintf("UGCManager: the unsubscribed level %s %s%s\n", strName.c_str(),
              bDeleted ? "is removed with its folder" : "could not be removed whole",
              bGroup ? " and its group" : "");
  }
  return bResult;
}

// The path has to end in a four-character extension, which is cut off to get the folder:
// /levels/42.ugc leads to /levels/42. The package must exist, but a folder that is already missing
// is no failure, because DeleteFolder answers 0 for it.
bool UGCManager::DeletePackage(const std::string& strHostPath) {
  std::error_code ec;
  if (!fs::remove(strHostPath, ec) || ec) return false;
  return DeleteFolder(strHostPath.substr(0, strHostPath.size() - 4), true) == 0;
}

// Returns 0 when done, otherwise the system's error code, or 1 where none was given. Names
// starting with a dot are kept, and the folder that holds them then cannot be removed and reports
// an error.
int UGCManager::DeleteFolder(const std::string& strHostFolder, bool bRecursive) {
  std::error_code ec;
  fs::directory_iterator it(strHostFolder, ec);
  if (ec) return 0;
  bool bLeftBehind = false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const std::string strName = it->path().filename().string();
    if (!strName.empty() && strName[0] == '.') continue;
    // A link to a folder is removed as a link, so nothing behind it is deleted.
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      if (!bRecursive) {
        bLeftBehind = true;
        continue;
      }
      const int iError = DeleteFolder(it->path().string(), true);
      if (iError != 0) return iError;
    } else if (!fs::remove(it->path(), ec)) {
      return ec.value() != 0 ? ec.value() : 1;
    }
  }
  if (ec) return ec.value();
  if (!bLeftBehind && !fs::remove(strHostFolder, ec)) return ec.value() != 0 ? ec.value() : 1;
  return 0;
}
