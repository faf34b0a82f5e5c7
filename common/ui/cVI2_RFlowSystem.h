// cVI2_RFlowSystem: the front end's flow graph and what goes with it. It
// loads the flow file once (its items and their links), owns the graph
// items, hands the start item's destination to the flow processor, keeps
// the cache of parsed scene documents (filled by a preload thread), the
// three dialog records through which the platform shows system dialogs, the
// exception items polled every tick, five music channels and the pointer
// drag tracker.
//
// The process has one, gRFlowSystem. Main thread only, except the preload
// thread, which only fills the documents of keys registered before it
// started.
#pragma once

#include "qeb/xsound/XSoundInstance.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/eventsystem/XID.h"
#include "common/ui/cVI2_RFlowBase.h"
#include "common/ui/cVI2_RFlowProcessor.h"
#include "qeb/xbase/XTThread.h"
#include "qeb/xbase/XUID.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowException;
class cVI2_RFlowScene;
class cVI2_RFlowStart;
struct cVI2_SceneNeed;

namespace Json {
class Value;
}

// A system dialog the platform asked for.
struct cVI2_RFlowDialog {
  bool bInUse = false;
  std::string title, body, button1, button2, button3;
  bool bLock1 = false, bLock2 = false, bLock3 = false;
  bool bExtra = false;
  int32_t iUser = 0;
  XID id;
  cVI2_2DScene* pScene = nullptr;
  int32_t iDialogCode = -1;
  int32_t iPriority = -1;
  bool bShown = false;
  // The button the user pressed (1 to 3), 0 while none is; whoever answers
  // for the dialog's requester reads it and sets it back.
  int32_t iPressedButton = 0;
  // A button that does not keep the dialog open was chosen: the dialog
  // closes once its requester has taken the answer (its code is -1).
  bool bCloseWhenAnswered = false;
};

// What RequestDialog is given.
struct cVI2_RFlowDialogRequest {
  XID* pResult = nullptr;
  int32_t iUser = 0;
  const char* pszTitle = nullptr;
  const char* pszBody = nullptr;
  const char* pszButton1 = nullptr;
  const char* pszButton2 = nullptr;
  const char* pszButton3 = nullptr;
  bool bExtra = false;
  bool bLock1 = false, bLock2 = false, bLock3 = false;
  // "DialogCode" and "Pri" of the request's data page, when it has them.
  int32_t iDialogCode = -1;
  int32_t iPriority = 0;
};

struct cVI2_RFlowMusicChannel {
  int32_t iIndex = 0;
  std::string name = "None";
  XSoundInstancePtr pEvent;  // null while idle
  bool bStopRequested = false;
  bool bStopWithFade = false;
  float fVolume = 1.0f;
};

class cVI2_RFlowSystem {
 public:
  static constexpr uint32_t kMaxItems = 4096;
  static constexpr uint32_t kIDCapacity = 4098;
  static constexpr int32_t kDialogs = 3;
  static constexpr uint16_t kDialogType = 13024;  // GAME_DIALOG
  static constexpr int32_t kMusicChannels = 5;

  cVI2_RFlowSystem();
  ~cVI2_RFlowSystem();
  cVI2_RFlowSystem(const cVI2_RFlowSystem&) = delete;
  cVI2_RFlowSystem& operator=(const cVI2_RFlowSystem&) = delete;

  // Loads the flow file and enters the start item's destination; false
  // (reported, with the reason in GetError) when the file cannot be used.
  bool Initialise(const char* pszFileName);
  // The same from the file's text (the name is for messages only).
  bool InitialiseFromText(const std::string& strText, const char* pszName);
  // Back to the constructed state; the graph items and the document cache
  // stay.
  void Reset();
  // Reset, and the graph and the documents dropped too (program end).
  void Shutdown();

  bool Update(float fA, float fB, int32_t iPaused);
  bool Render(float fValue, int32_t iFlag);

  cVI2_RFlowBase* CreateFlowItem(XID id);
  cVI2_RFlowBase* GetItem(XID id) const;
  bool IsItemUsed(XID id) const;
  void ClearItems();
  uint32_t CountItems() const;
  uint32_t CountItemsOfType(uint16_t uType) const;
  // Whether the graph holds a scene marked as a loading screen.
  bool HasLoadingScreenScene() const;
  // Whether a scene item of the flow calls the scene callback of that global id.
  bool HasSceneWithCallback(XID globalCallbackId) const;
  // The items a scene callback (by its global id) waits on to take the flow
  // on; empty for a callback that waits on none.
  using SceneNeedsFn = std::span<const cVI2_SceneNeed> (*)(XID globalCallbackId);
  // After Initialise, before the preload starts: the first scene file (in
  // name order) that a scene of the flow names and that is not there, cannot
  // be read, is not JSON or gives no scene (cVI2_2DSystem::
  // DescribeUnusableSceneDocument), with the reason; with pfnNeeds, also a
  // file that loads without what the callback of a scene naming it waits
  // on. False when every one can be used. A scene that names no file is not
  // looked at.
  // Each file read is kept parsed, as the preload would keep it.
  bool FindUnusableSceneFile(std::string& strFile, std::string& strWhy, SceneNeedsFn pfnNeeds = nullptr);
  cVI2_RFlowStart* GetStartNode() const { return m_pStartNode; }
  cVI2_RFlowBase* EnterItem(XID id, cVI2_2DP* pCaller, XID origin);
  cVI2_RFlowScene* GetTopScene() const { return m_Processor.GetTopScene(); }
  cVI2_2DScene* GetTopSceneRoot() const;
  void MarkScenesForRefresh();

  // Scene documents.
  bool RegisterSceneFile(cVI2_RFlowScene* pScene);
  bool LoadSceneJson(const char* pszKey);
  const Json::Value* FindSceneJson(const char* pszKey) const;
  void StartPreload();
  bool IsPreloadComplete() const { return m_bPreloadComplete.load(std::memory_order_acquire); }

  // Dialogs.
  XID RequestDialog(const cVI2_RFlowDialogRequest& request);
  cVI2_RFlowDialog* GetDialog(XID id);
  // The record of dialog 1 or 2 that an item of a dialog's scene shows: the
  // item's own context when that is a dialog's, else the dialog its flow
  // scene was raised for; null for any other context (every item's fallback
  // context is the first user's, whose index 1 names no dialog).
  cVI2_RFlowDialog* FindShownDialog(XID context, cVI2_2DP* pItem);
  bool CloseDialog(XID id);
  bool CloseDialogByCode(int32_t iCode);
  // Records a press of button 1 to 3 on a dialog in use; false otherwise.
  bool PressDialogButton(XID id, int32_t iButton);
  // The user chose button 1 to 3 of a shown dialog: the press is recorded;
  // a locked button keeps the dialog up, any other closes it as soon as
  // its requester has answered for it (at once when nobody answers: no
  // dialog code). False for a dialog not in use or another button.
  bool ChooseDialogButton(XID id, int32_t iButton);
  // Closes every dialog in use; answers how many were closed.
  int32_t CloseAllDialogs();
  // True while one of the three exception dialogs is requested or shown.
  bool IsExceptionDialogShown() const;
  // The exception dialogs' records back to unused (no dialog is closed
  // through its requester).
  void ClearExceptionDialogs();
  // Every system menu the flow shows now becomes deletable (it leaves on
  // its next update); the graph's own items are left as they are. Answers
  // how many.
  uint32_t MakeSystemMenusDeletable();

  // Music.
  cVI2_RFlowMusicChannel* PlayMusic(float fVolume, int32_t iChannel, const char* pszName, cVI2_RFlowScene* pScene);
  void StopMusic(cVI2_RFlowMusicChannel* pChannel);
  const cVI2_RFlowMusicChannel& GetMusicChannel(int32_t i) const { return m_Music[i]; }
  bool IsFrontEndBankLoaded() const { return m_bFrontEndGroupLoaded[0] && m_bFrontEndGroupLoaded[1]; }

  // The pointer drag tracker (UI units).
  void PointerPress(float fX, float fY);
  void PointerMove(float fX, float fY);
  void PointerRelease(float fX, float fY);
  void PointerCancel() { m_Drag.bCancelled = true; }
  // The end of a front-end update for the tracker: the drag's speed decays
  // and the next move's delta counts from where the pointer is now.
  void EndPointerUpdate();
  float GetDragSpeed() const { return m_Drag.fSpeed; }
  const float* GetDragDirection() const { return m_Drag.afDirection; }
  bool IsDragDown() const { return m_Drag.bDown; }
  bool IsDragCancelled() const { return m_Drag.bCancelled; }
  // A drag is in progress while the button is down and the pointer moved.
  bool IsDragging() const { return m_Drag.bDown && m_Drag.bMoved && !m_Drag.bCancelled; }
  // The pointer's latest movement.
  const float* GetDragVector() const { return m_Drag.afDelta; }
  // Where the button went down and came up, the latest move, and the two
  // marks a scene's pointer pass reads and clears.
  const float* GetPressPosition() const { return m_Drag.afPress; }
  const float* GetReleasePosition() const { return m_Drag.afRelease; }
  const float* GetLatestPosition() const { return m_Drag.afLatest; }
  bool IsReleasePending() const { return m_Drag.bReleasePending; }
  void ClearReleasePending() { m_Drag.bReleasePending = false; }
  bool HasPointerMoved() const { return m_Drag.bMoved; }
  void ClearPointerMoved() { m_Drag.bMoved = false; }
  // Set while the primary button stays held between updates.
  void SetDragHold(bool bHeld) { m_Drag.bHeld = bHeld; }
  bool IsDragHeld() const { return m_Drag.bHeld; }

  // The entry of the 2-D system's layer table for a render counter: a
  // counter beyond the 14 entries takes the last one, with a warning once.
  static uint32_t ClampLayerEntry(uint32_t uEntry);

  bool IsInitialised() const { return m_bInitialised; }
  const std::string& GetFilename() const { return m_Filename; }
  const std::string& GetError() const { return m_strError; }
  cVI2_RFlowProcessor& GetProcessor() { return m_Processor; }
  const cVI2_RFlowProcessor& GetProcessor() const { return m_Processor; }
  const std::vector<cVI2_RFlowException*>& GetExceptions() const { return m_Exceptions; }
  uint32_t GetUpdateCount() const { return m_uUpdates; }

  bool m_bSystemMenuInput = false;
  // The front-end event groups, each loaded once ("Zarns/Frontend",
  // "Zarns/Frontend_Music"); the bank counts as loaded with both.
  bool m_bFrontEndGroupLoaded[2] = {false, false};
  bool m_bSwipeReady = false;
  bool m_bPlatformDialogsOn = false;
  bool m_bSystemDialogsShown = true;
  XID m_ForcedOrigin;
  // Piece-wide requests other subsystems set and read: a scene may ask for
  // the main menu, the platform may allow system dialogs and ask to return
  // to the main menu.
  bool m_bMainMenuRequested = false;
  bool m_bSystemDialogsAllowed = true;
  bool m_bReturnToMainMenuRequested = false;
  // Set by scenes once they have settled, cleared when they start their exit
  // fade (flow questions set and clear it). While it is set the processor
  // drops a leaving item at once instead of keeping it until the next render
  // pass.
  bool m_bInterruptible = false;

 private:
  bool LoadFlowFile(const std::string& strText, const char* pszName);
  bool Fail(const char* pszReason);
  void InitialiseExceptions();
  void ResetDialogs();
  void ResetDialog(int32_t i);
  void StartFlow();
  void JoinPreload();
  void PreloadRun();
  void AudioStep();
  // Why the parsed scene file of that key, loaded, lacks what the callback
  // of a scene naming it waits on ("" when nothing is missing).
  std::string DescribeUnmetSceneNeeds(const std::string& strKey, const Json::Value& document,
                                      SceneNeedsFn pfnNeeds) const;

  // The preload's engine thread: built with the system (in static storage
  // for gRFlowSystem), started by StartPreload only.
  class PreloadThread final : public XTThread {
   public:
    explicit PreloadThread(cVI2_RFlowSystem* pOwner) : XTThread("XTThread_Generic"), m_pOwner(pOwner) {}
    void Run(void* pData) override;
    void OnExit() override { m_bExited.store(true, std::memory_order_release); }
    cVI2_RFlowSystem* m_pOwner;
    // Started and not yet waited for by JoinPreload.
    bool m_bStarted = false;
    std::atomic<bool> m_bExited{false};
  };

 public:
  // The preload's thread object, for those who check its state.
  const XTThread& GetPreloadThread() const { return m_PreloadThread; }
  bool IsPreloadStarted() const { return m_PreloadThread.m_bStarted; }

 private:
  bool m_bInitialised = false;
  std::atomic<bool> m_bPreloadComplete{false};
  cVI2_RFlowProcessor m_Processor;
  std::string m_Filename;
  std::string m_strError;
  XUID m_IDs;
  std::unique_ptr<std::unique_ptr<cVI2_RFlowBase>[]> m_pItems;
  cVI2_RFlowStart* m_pStartNode = nullptr;
  PreloadThread m_PreloadThread{this};
  std::map<std::string, std::unique_ptr<Json::Value>> m_SceneDocuments;
  std::map<std::string, std::string> m_RawSceneFiles;
  std::vector<cVI2_RFlowException*> m_Exceptions;
  cVI2_RFlowMusicChannel m_Music[kMusicChannels];
  std::unique_ptr<cVI2_RFlowDialog[]> m_pDialogs;
  struct Drag {
    bool bTracking = false, bDown = false, bCancelled = false, bReleasePending = false, bMoved = false,
         bHeld = false;
    float afPress[2] = {0, 0}, afRelease[2] = {0, 0}, afLatest[2] = {0, 0}, afCurrent[2] = {0, 0},
          afPrevious[2] = {0, 0}, afDelta[2] = {0, 0}, afOffset[2] = {0, 0};
    float afDirection[3] = {0, 0, 0};
    float fSpeed = 0.0f;
  } m_Drag;
  uint32_t m_uUpdates = 0;
};

// The flow system of the process.
extern cVI2_RFlowSystem gRFlowSystem;
