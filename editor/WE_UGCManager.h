// The editor's workshop manager: the one owner of the store connection used
// to publish worlds, stepped by the shell's editor part on every pass of the
// shell's timer. It registers the workspace folder's path alias, watches the
// storage's publishing state and turns it into exactly one result call per
// publish or update.
//
// Least form: this build has no store client. Initialise registers the
// alias but the store never starts, so the manager is never ready, no
// publish or update is started and the publishing state stays idle.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class WE_UGCManager {
 public:
  // The storage's publishing states. 1 is idle; the others are the steps of
  // an enumeration, a publish and an update and their ends.
  static constexpr int32_t kState_Idle = 1;
  static constexpr int32_t kState_First = 1;
  static constexpr int32_t kState_Last = 14;
  // The workspace folder every file of the publish road lives in.
  static constexpr const char* kWorkspaceAlias = "ugc_workspace";
  static constexpr const char* kWorkspaceFolder = "UserGeneratedContent/Workspace/";

  static const char* GetLeastFormNote() {
    return "WE_UGCManager: least form, no store client: the workshop is never ready, no world is published "
           "or "
           "updated, and the publishing state stays idle";
  }

  WE_UGCManager() = default;
  ~WE_UGCManager();
  WE_UGCManager(const WE_UGCManager&) = delete;
  WE_UGCManager& operator=(const WE_UGCManager&) = delete;

  // Registers the workspace alias with the engine's default storage, then
  // tries to start the store. Without a store the manager stays not ready.
  void Initialise();
  // The store's client was started and was running at the last look.
  bool IsReady() const { return m_bStoreInitialised && m_bStoreRunning; }
  // One step: while a result waits, the publishing state decides it (see
  // the source for the table).
  void Update();
  void Shutdown();

  // Publishing and updating need the store: without it they are refused
  // (false) and their result handler is never called.
  bool PublishContent(const std::string& strFileName, std::function<void(bool)> onResult);
  bool UpdateContent(uint64_t uPublishedFileId, std::function<void(bool)> onResult);

  // The storage side: a started operation leaves its result handler here;
  // the state is what the storage says of it.
  void AwaitResult(std::function<void(bool)> onResult) { m_PendingResult = std::move(onResult); }
  bool IsResultPending() const { return static_cast<bool>(m_PendingResult); }
  void SetPublishState(int32_t iState) { m_iPublishState = iState; }
  int32_t GetPublishState() const { return m_iPublishState; }

  bool IsAliasRegistered() const { return m_bAliasRegistered; }
  uint32_t GetUpdateCount() const { return m_uUpdates; }
  const std::string& GetLastError() const { return m_LastError; }

 private:
  void Complete(bool bSucceeded);

  bool m_bStoreInitialised = false;
  bool m_bStoreRunning = false;
  bool m_bAliasRegistered = false;
  int32_t m_iPublishState = kState_Idle;
  uint32_t m_uUpdates = 0;
  std::string m_LastError;
  std::function<void(bool)> m_PendingResult;
};
