// The editor's workshop manager: the one owner of the store connection used
// to publish worlds, stepped by the shell's editor part on every pass of the
// shell's timer. It registers the workspace folder's path alias, packs baked
// worlds into asset archives with their resource-group script, starts
// publishes and updates through the storage handler and turns the handler's
// state into exactly one result call per publish or update.
//
// The store client comes from the factory the program installs
// (SetStoreClientFactory: the shell's is the store service's,
// UGCServiceStorage); without one the manager is never ready: nothing is
// enumerated, published or updated. The store may become ready after
// Initialise (the service logged on to later): the first Update that finds
// it ready lists the user's published items then.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/UGCPublishRequest.h"
#include "editor/UGCRemoteStorage.h"
#include "editor/UGCStorageHandler.h"

class WE_UGCManager {
 public:
  static constexpr int32_t kState_Idle = Workshop::UGCStorageHandler::kState_Idle;
  static constexpr int32_t kState_First = 1;
  static constexpr int32_t kState_Last = 14;
  static constexpr int32_t kKind_Level = 0;
  // The workspace folder every file of the publish road lives in, below
  // the user's data folder.
  static constexpr const char* kWorkspaceAlias = "ugc_workspace";
  static constexpr const char* kWorkspaceFolder = "UserGeneratedContent/Workspace/";
  static constexpr const char* kWorkspaceRoot = "ugc_workspace:/";
  static constexpr const char* kScriptEntry = "CustomUGC.udf";

  using ClientFactory = std::function<std::unique_ptr<Workshop::UGCStoreClient>()>;
  using GuidSource = std::function<std::string()>;

  // The client every later manager uses (null: none).
  static void SetStoreClientFactory(ClientFactory factory);
  static bool HasStoreClientFactory();
  // Where asset GUIDs come from (null: QUuid::createUuid).
  static void SetGuidSource(GuidSource source);
  // The GUID as 32 upper-case hexadecimal digits.
  static std::string MakeGuidName();
  // The asset id of a GUID name: the first 8 bytes of its Tiger digest,
  // little-endian, in lower-case hexadecimal without leading zeros.
  static std::string AssetIdOf(const std::string& guidName);
  // The archive's base name from a level title: "/", "\", ":", ".." and
  // control characters dropped, spaces removed; "Level" when nothing is
  // left.
  static std::string SafeAssetName(const std::string& title);
  // The workspace's host folder (ending in "/"); empty without a user
  // data folder.
  static std::string WorkspaceHostFolder();

  WE_UGCManager();
  explicit WE_UGCManager(std::unique_ptr<Workshop::UGCStoreClient> client);
  ~WE_UGCManager();
  WE_UGCManager(const WE_UGCManager&) = delete;
  WE_UGCManager& operator=(const WE_UGCManager&) = delete;

  // Registers the workspace alias, then starts the store; when it is
  // ready, the user's published items are enumerated.
  void Initialise();
  bool IsReady() const { return m_bStoreInitialised && m_bStoreRunning; }
  // One frame: the store's callbacks, the handler's pending step, then
  // the waiting result (see the source for the table).
  void Update();
  void Shutdown();

  bool CreateAsset(const std::string& assetName, const std::string& title, const std::string& description,
                   int32_t iKind, const std::vector<std::string>& files, const std::string& root);
  bool PublishContent(const Workshop::UGCPublishRequest& request, const std::string& fileName,
                      const std::string& assetPath, const std::string& previewPath,
                      std::function<void(bool)> onResult);
  bool UpdateContent(uint64_t uPublishedFileId, const Workshop::UGCPublishRequest& request,
                     const std::vector<int>& kinds, const std::string& assetPath,
                     const std::string& previewPath, std::function<void(bool)> onResult);

  const std::vector<std::unique_ptr<Workshop::UGCInfoHandler>>& GetPublishedItems() const {
    return m_pStorage->GetItems();
  }
  Workshop::UGCStorageHandler& GetStorage() { return *m_pStorage; }
  // The id of the last asset CreateAsset packed and its entry name.
  const std::string& GetLastAssetId() const { return m_LastAssetId; }
  const std::string& GetLastEntryName() const { return m_LastEntryName; }

  // A started operation leaves its result handler here; the state is
  // the storage handler's.
  void AwaitResult(std::function<void(bool)> onResult) { m_PendingResult = std::move(onResult); }
  bool IsResultPending() const { return static_cast<bool>(m_PendingResult); }
  void SetPublishState(int32_t iState) { m_pStorage->SetState(iState); }
  int32_t GetPublishState() const { return m_pStorage->GetState(); }

  bool IsAliasRegistered() const { return m_bAliasRegistered; }
  uint32_t GetUpdateCount() const { return m_uUpdates; }
  const std::string& GetLastError() const { return m_LastError; }

  // Copies a baked world or binary set-up file for the archive: a file
  // under 2 bytes is refused; the bytes are copied as they stand (a
  // binary set-up file keeps its byte-order mark).
  static bool ResaveBinaryAsset(const std::string& sourceHost, const std::string& destinationHost);
  static bool ConvertMatchSpecToBinary(const std::string& source, const std::string& destination);

 private:
  bool Fail(const char* pszError);
  void StartListing();
  bool StartResult(bool bStarted, std::function<void(bool)> onResult);
  void Complete(bool bSucceeded);

  std::unique_ptr<Workshop::UGCStoreClient> m_pClient;
  std::unique_ptr<Workshop::UGCStorageHandler> m_pStorage;
  bool m_bStoreInitialised = false;
  bool m_bStoreRunning = false;
  bool m_bAliasRegistered = false;
  bool m_bListed = false;  // the handler was set up and the items listed
  uint32_t m_uUpdates = 0;
  std::string m_LastError;
  std::string m_LastAssetId;
  std::string m_LastEntryName;
  std::function<void(bool)> m_PendingResult;
};
