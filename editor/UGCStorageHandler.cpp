/*
 * Drives the publishing and updating of workshop items as a chain of store calls whose answers
 * move one state number. Initialise must come first, as it fetches the remote storage that the
 * other calls need. Publish writes the files to the cloud and asks for a share; the publish call
 * itself waits until RunPendingStep finds the share answered. Update gathers the chosen changes
 * and commits them together. A successful publish or update opens the item's page and fetches the
 * list anew from index 0.
 */
#include "editor/UGCStorageHandler.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include "editor/WE_WorldToolsHost.h"

namespace Workshop {

namespace {

UGCStorageHandler::PageOpener& Opener() {
  static UGCStorageHandler::PageOpener c_Opener;
  return c_Opener;
}

constexpr const char* kCommunitySetting = "ZARNS_STORE_COMMUNITY_URL";
constexpr const char* kDefaultCommunity = "https://steamcommunity.com";

// The community site: the setting when it is an https address of a plain
// host, else the shipped one.
std::string CommunitySite() {
  const char* pszSetting = std::getenv(kCommunitySetting);
  if (pszSetting && *pszSetting) {
    std::string site = pszSetting;
    while (!site.empty() && site.back() == '/') site.pop_back();
    const std::string host = site.size() > 8 ? site.substr(8) : std::string();
    const bool bHttps = site.compare(0, 8, "https://") == 0;
    const bool bPlainHost = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
      // isalnum takes only unsigned char values or EOF; a negative char would be undefined
      // behaviour.
      return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':';
    });
    if (bHttps && bPlainHost) return site;
    WE_WorldToolsHost::Log(30, "UGCStorageHandler", "%s is not an https address of a host: using %s",
                           kCommunitySetting, kDefaultCommunity);
  }
  return kDefaultCommunity;
}

}  // namespace

UGCStorageHandler::UGCStorageHandler(UGCStoreClient& client) : m_Client(client) {}

UGCStorageHandler::~UGCStorageHandler() { ClearItems(); }

void UGCStorageHandler::SetPageOpener(PageOpener opener) { Opener() = std::move(opener); }

std::string UGCStorageHandler::GetItemPageURL(uint64_t uPublishedFileId) {
  return CommunitySite() + "/sharedfiles/filedetails/?id=" + std::to_string(uPublishedFileId);
}

bool UGCStorageHandler::HasPageOpener() { return static_cast<bool>(Opener()); }

void UGCStorageHandler::OpenPage(const std::string& url) {
  if (Opener()) Opener()(url);
}

void UGCStorageHandler::ShowItemPage(uint64_t uPublishedFileId) {
  OpenPage(GetItemPageURL(uPublishedFileId));
}

// Destroys the info handlers, so pointers taken from GetItems do not outlive a fetch from index 0.
void UGCStorageHandler::ClearItems() { m_Items.clear(); }

void UGCStorageHandler::SetState(int32_t iState) {
  if (iState == m_iState) return;
  WE_WorldToolsHost::Log(20, "UGCStorageHandler", "The workshop state goes from %d to %d", m_iState, iState);
  m_iState = iState;
}

void UGCStorageHandler::Initialise() {
  // Kept until the next Initialise; while it is null, Enumerate and Update end in their failed
  // states and WriteCloudFile refuses.
  m_pSteamRemoteStorage = m_Client.RemoteStorage();
  uint64_t uTotal = 0, uAvailable = 0;
  if (m_pSteamRemoteStorage) m_pSteamRemoteStorage->GetQuota(&uTotal, &uAvailable);
  SetState(kState_Idle);
  m_PendingStep = nullptr;
}

// Index 0 or below starts a new list; a positive index continues the present one, which is how
// OnEnumerated asks for the next page.
void UGCStorageHandler::Enumerate(int32_t iStartIndex) {
  if (iStartIndex <= 0) {
    iStartIndex = 0;
    ClearItems();
    m_iEnumeratedCount = 0;
  }
  SetState(kState_Enumerating);
  const uint64_t uCall =
      m_pSteamRemoteStorage
          ? m_pSteamRemoteStorage->EnumerateUserPublishedFiles(static_cast<uint32_t>(iStartIndex))
          : kInvalidCall;
  if (uCall == kInvalidCall) {
    SetState(kState_EnumerateFailed);
    return;
  }
  m_EnumerateResult.Set(m_Client.CallResults(), uCall,
                        [this](const EnumerateUserPublishedFilesResult& record) { OnEnumerated(record); });
}

void UGCStorageHandler::OnEnumerated(const EnumerateUserPublishedFilesResult& record) {
  if (record.iResult != kStoreResultOK) {
    SetState(kState_EnumerateFailed);
    return;
  }
  // The counts are the store's: a page holds at most its ids and a page's
  // worth of them.
  const int32_t iIds =
      static_cast<int32_t>(std::min<size_t>(record.PublishedFileIds.size(), kEnumeratePageSize));
  // A record with 3 ids that claims 50 results gives at most 3, and a claim of -1 gives 0, so the
  // loop stays inside the ids.
  const int32_t iReturned = std::clamp(record.iResultsReturned, 0, iIds);
  const int32_t iTotal = std::max(record.iTotalResultCount, 0);
  std::cout << "Results Returned " << iReturned << "\n"
            << "Total Results" << iTotal << "\n";
  for (int32_t i = 0; i < iReturned; ++i) {
    const uint64_t uId = record.PublishedFileIds[static_cast<size_t>(i)];
    std::cout << "Published File ID : " << uId << "\n";
    m_Items.push_back(std::make_unique<UGCInfoHandler>(m_Client, uId));
    m_Items.back()->RequestDetails();
  }
  std::cout.flush();
  m_iEnumeratedCount += iReturned;
  // An empty page below the total would ask for the same page for ever.
  if (iReturned > 0 && m_iEnumeratedCount < iTotal) {
    // With a total of 5 and a first page of 3, the count is 3 and Enumerate(3) appends the other
    // 2; the count is then 5 and the list is done.
    Enumerate(m_iEnumeratedCount);
  } else {
    SetState(kState_EnumerateDone);
  }
}

bool UGCStorageHandler::ReadLocalFile(const char* pszPath, std::vector<uint8_t>& data) {
  data.clear();
  std::ifstream file(pszPath ? pszPath : "", std::ios::binary);
  std::streamoff iSize = -1;
  if (file) {
    file.seekg(0, std::ios::end);
    iSize = file.tellg();
    file.seekg(0, std::ios::beg);
  }
  // The store takes a file's size as a 32-bit count.
  if (!file || iSize < 0 || iSize > 0x7FFFFFFF) {
    std::cerr << "Failed to Open File for reading data" << std::endl;
    WE_WorldToolsHost::Log(40, "UGCStorageHandler", "Failed to Open File for reading data (%s)",
                           pszPath ? pszPath : "");
    return false;
  }
  data.resize(static_cast<size_t>(iSize));
  // An empty file skips the read and succeeds with no bytes.
  if (iSize > 0 && !file.read(reinterpret_cast<char*>(data.data()), iSize)) {
    data.clear();
    std::cerr << "Failed to Open File for reading data" << std::endl;
    WE_WorldToolsHost::Log(40, "UGCStorageHandler", "Failed to Open File for reading data (%s)", pszPath);
    return false;
  }
  return true;
}

// Leaves the reason in the state: 5 for an unreadable local file, 4 for a refused write or no
// storage. Success leaves the state alone.
bool UGCStorageHandler::WriteCloudFile(const char* pszCloudName, const char* pszLocalPath) {
  std::vector<uint8_t> data;
  if (!ReadLocalFile(pszLocalPath, data)) {
    SetState(kState_LocalReadFailed);
    return false;
  }
  // The size cast cannot overflow: ReadLocalFile refuses sizes above 2147483647.
  const bool bWritten =
      m_pSteamRemoteStorage &&
      m_pSteamRemoteStorage->FileWrite(pszCloudName, data.data(), static_cast<int32_t>(data.size()));
  if (!bWritten) SetState(kState_CloudWriteFailed);
  return bWritten;
}

// True means that the files are in the cloud, not that the item is published; later results, even
// a share that could not be sent, show only in the state.
bool UGCStorageHandler::Publish(const UGCPublishRequest& request, const char* pszAssetPath,
                                const char* pszPreviewPath) {
  if (pszPreviewPath && *pszPreviewPath && !WriteCloudFile(request.PreviewFileName, pszPreviewPath))
    return false;
  if (!WriteCloudFile(request.FileName, pszAssetPath)) return false;
  SetState(kState_ShareRequested);
  // The storage cannot be null here, since WriteCloudFile has just succeeded through it.
  const uint64_t uCall = m_pSteamRemoteStorage->FileShare(request.FileName);
  if (uCall == kInvalidCall) {
    SetState(kState_ShareFailed);
  } else {
    m_ShareResult.Set(m_Client.CallResults(), uCall,
                      [this](const FileShareResult& record) { OnShared(record); });
  }
  // The publish call is made by a later step, so it needs a copy that does not depend on the
  // caller's request.
  m_CurrentRequest = request;
  m_PendingStep = [this] { PublishStep(); };
  return true;
}

// Only records the outcome; the next PublishStep acts on it. An OK result without a valid file
// handle counts as failed.
void UGCStorageHandler::OnShared(const FileShareResult& record) {
  SetState(record.iResult == kStoreResultOK && record.uFile != kInvalidHandle ? kState_Shared : kState_ShareFailed);
}

void UGCStorageHandler::RunPendingStep() {
  if (!m_PendingStep) return;
  // Copied: the step may clear or replace itself.
  std::function<void()> step = m_PendingStep;
  step();
}

// Run again by each RunPendingStep until the share is settled: at state 6 it does nothing and
// stays pending, at 7 it publishes, at 8 it gives up.
void UGCStorageHandler::PublishStep() {
  if (m_iState == kState_Shared) {
    // Cleared first so that a later frame cannot publish a second time, whether or not this call
    // is sent.
    m_PendingStep = nullptr;
    const char* const* ppTags = m_CurrentRequest.BuildTagPointers();
    const UGCPublishRequest& r = m_CurrentRequest;
    const uint64_t uCall = m_pSteamRemoteStorage->PublishWorkshopFile(
        r.FileName, r.PreviewFileName, r.uConsumerAppId, r.Title, r.Description, r.iVisibility, ppTags,
        r.GetTagCount(), r.iFileType);
    if (uCall == kInvalidCall) {
      SetState(kState_PublishFailed);
      return;
    }
    m_PublishResult.Set(m_Client.CallResults(), uCall,
                        [this](const PublishFileResult& result) { OnPublished(result); });
    SetState(kState_PublishRequested);
  } else if (m_iState == kState_ShareFailed) {
    m_PendingStep = nullptr;
  }
}

// On success, state 10 lasts only for this call: Enumerate moves it on to 1, or to 2 when the list
// call is not sent.
void UGCStorageHandler::OnPublished(const PublishFileResult& record) {
  if (record.iResult != kStoreResultOK) {
    SetState(kState_PublishFailed);
    return;
  }
  SetState(kState_Published);
  ShowItemPage(record.uPublishedFileId);
  Enumerate(0);
}

// Applies the kinds in the given order and stops at the first that fails, without a commit; cloud
// files written by then stay written. True means only that the commit was sent.
bool UGCStorageHandler::Update(uint64_t uPublishedFileId, const UGCPublishRequest& request,
                               const std::vector<int>& kinds, const char* pszAssetPath,
                               const char* pszPreviewPath) {
  SetState(kState_Updating);
  const uint64_t uUpdate = m_pSteamRemoteStorage
                               ? m_pSteamRemoteStorage->CreatePublishedFileUpdateRequest(uPublishedFileId)
                               : kInvalidHandle;
  if (uUpdate == kInvalidHandle) {
    SetState(kState_UpdateFailed);
    return false;
  }
  m_CurrentRequest = request;
  m_uUpdatingId = uPublishedFileId;
  UGCPublishRequest& r = m_CurrentRequest;
  for (int iKind : kinds) {
    bool bDone = false;
    switch (iKind) {
      case kKind_File:
        bDone = WriteCloudFile(r.FileName, pszAssetPath) &&
                m_pSteamRemoteStorage->UpdatePublishedFileFile(uUpdate, r.FileName);
        break;
      case kKind_Preview:
        bDone = WriteCloudFile(r.PreviewFileName, pszPreviewPath) &&
                m_pSteamRemoteStorage->UpdatePublishedFilePreviewFile(uUpdate, r.PreviewFileName);
        break;
      case kKind_Title:
        bDone = m_pSteamRemoteStorage->UpdatePublishedFileTitle(uUpdate, r.Title);
        break;
      case kKind_Description:
        bDone = m_pSteamRemoteStorage->UpdatePublishedFileDescription(uUpdate, r.Description);
        break;
      case kKind_Visibility:
        bDone = m_pSteamRemoteStorage->UpdatePublishedFileVisibility(uUpdate, r.iVisibility);
        break;
      case kKind_Tags: {
        const char* const* ppTags = r.BuildTagPointers();
        bDone = m_pSteamRemoteStorage->UpdatePublishedFileTags(uUpdate, ppTags, r.GetTagCount());
        break;
      }
      // An unknown kind leaves bDone false and so fails the whole update.
      default:
        break;
    }
    if (!bDone) {
      // Replaces the 4 or 5 that WriteCloudFile may have set, so a failed update ends at 14
      // whatever the cause.
      SetState(kState_UpdateFailed);
      return false;
    }
  }
  const uint64_t uCall = m_pSteamRemoteStorage->CommitPublishedFileUpdate(uUpdate);
  if (uCall == kInvalidCall) {
    SetState(kState_UpdateFailed);
    return false;
  }
  m_UpdateResult.Set(m_Client.CallResults(), uCall,
                     [this](const UpdatePublishedFileResult& result) { OnUpdated(result); });
  return true;
}

void UGCStorageHandler::OnUpdated(const UpdatePublishedFileResult& record) {
  if (record.iResult != kStoreResultOK) {
    SetState(kState_UpdateFailed);
    return;
  }
  SetState(kState_UpdateCommitted);
  ShowItemPage(m_uUpdatingId);
  Enumerate(0);
}

}  // namespace Workshop
