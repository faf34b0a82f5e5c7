// The save manager: moves each signed-in gamer's save data between memory
// (the save-data tree, SaveData) and the platform's file storage, one step a
// logic tick. Each gamer's save is the platform file set "CoreSave": the
// file "MainData" and "MainDataPrev", the generation before it.
//
// The file: the main file's text (n bytes, never 0), zero bytes up to
// L - 4, and n as 32-bit little-endian in the last four bytes; L is
// kFixedSaveSize unless the text needs more (then L = n + 4, no padding).
//
// A player's save is never lost:
// - a "MainData" the manager cannot use (frame, parse, root, a version with
//   no chain, a platform failure or a file reported corrupt) stays on disk
//   as it is: the load falls back to "MainDataPrev" when that reads cleanly
//   (the data then counts as changed, so the next save repairs
//   "MainData"); otherwise the gamer runs on the template, its load counts
//   as failed and its saving is off until CreateNewSave (the player's
//   choice) or SetSaveEnabled;
// - every save writes "MainDataPrev" (the last generation loaded or written;
//   none for a new gamer) before "MainData", each whole or not at all;
// - a file read as an older version is upgraded and written back at the
//   next save.
//
// Callers start work only while IsIdle; LoadGamer, SaveAll and
// CreateNewSave report "IsIdle()" otherwise. With no gamer in the save
// data they do nothing. Logic thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "game/input/Sibling.h"
#include "game/input/UserMan.h"
#include "qeb/qebplatform/QebPlatformFileList.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xapp/Service.h"

inline constexpr GUID CLSID_SaveGameMan = {
    0x4C1E2B77, 0x90D3, 0x4F5A, {0x8E, 0x21, 0x6B, 0x3D, 0x55, 0xA0, 0x17, 0xC9}};

class SaveGameMan : public Service {
  QEB_DECLARE_CLASS_RECORD(SaveGameMan, XServiceClass)

 public:
  static constexpr uint32_t kFixedSaveSize = 307200;
  // A file above this is corrupt, never read.
  static constexpr uint32_t kMaxFileSize = 4u << 20;
  static constexpr uint32_t kMaxUserSchemes = 20;

  // What the manager pushes into the game and asks of the progress
  // managers; a hook left empty stands for a manager that does not exist
  // (its step is skipped). The game flow installs them.
  struct Hooks {
    void (*pfnSetVolumes)(float fMusic, float fSound, float fNarration, float fMaster) = nullptr;
    void (*pfnRemoveUserSchemes)(PeepIndex uPeep) = nullptr;
    void (*pfnAddUserScheme)(PeepIndex uPeep, QebScript::Datum* pScheme) = nullptr;
    void (*pfnRemoveUserTeams)(PeepIndex uPeep) = nullptr;
    void (*pfnLoadUserTeams)(PeepIndex uPeep) = nullptr;
    void (*pfnAddProgressGamer)(const QebPlatform::Gamer& gamer) = nullptr;
    void (*pfnRemoveProgressGamer)(const QebPlatform::Gamer& gamer) = nullptr;
    void (*pfnResetCriteriaNames)() = nullptr;
    void (*pfnShutdownProgress)() = nullptr;
    void (*pfnLoadRewards)(const QebPlatform::Gamer& gamer) = nullptr;
    void (*pfnLoadMilestones)(const QebPlatform::Gamer& gamer) = nullptr;
    void (*pfnInitialiseCriteria)(const QebPlatform::Gamer& gamer) = nullptr;
    // The save passes: used only when all five are set (both managers exist).
    void (*pfnPrepareSave)() = nullptr;
    bool (*pfnIsSavePassComplete)() = nullptr;
    void (*pfnBeginSavePass)() = nullptr;
    bool (*pfnIsMilestonePassComplete)() = nullptr;
    void (*pfnWriteProgress)() = nullptr;
    void (*pfnSetMouseSensitivity)(float fSensitivity) = nullptr;
    // The gamer signed in on the platform now (an invalid one while none
    // is): asked while a sign-in is awaited (AwaitSignIn).
    QebPlatform::Gamer (*pfnSignedInGamer)() = nullptr;
  };
  static void SetHooks(const Hooks& hooks);
  static const Hooks& GetHooks();

  // Where the files go: the platform's storage by default.
  using StorageSource = QebPlatform::Storage (*)();
  static void SetStorageSource(StorageSource pfnSource);

  // A second manager reports "c_pTheInstance == 0" and becomes the instance.
  SaveGameMan();
  ~SaveGameMan() override;
  // The manager; one is made on first use when none was created.
  static SaveGameMan* GetInstance();

  float LogicalUpdate(float fTime) override;
  float GraphicalUpdate(float) override { return 0.0f; }
  uint32_t GetUpdateFlags() override { return 3; }
  virtual void ResetState();
  virtual void ReleaseState() {}
  virtual void Shutdown();

  bool IsIdle() const { return m_pfUpdate == &SaveGameMan::UpdateIdle; }
  void AddGamer(const QebPlatform::Gamer& gamer);
  bool IsGamerRegistered(const QebPlatform::Gamer& gamer) const;
  // A newly signed-in gamer: its data from the template, registered, and
  // its default sibling kept for the load.
  void SetUpGamer(const QebPlatform::Gamer& gamer);
  void LoadGamer(const QebPlatform::Gamer& gamer, bool bApplyAfterLoad);
  // No gamer was signed in when the saves were set up: the first one the
  // platform signs in later is set up and its save loaded, as at start-up,
  // once the manager is idle (unless it was registered by then).
  void AwaitSignIn() { m_bAwaitingSignIn = true; }
  bool IsAwaitingSignIn() const { return m_bAwaitingSignIn; }
  void SaveAll();
  void SetSaveEnabled(const QebPlatform::Gamer& gamer, bool bSaveNow);
  bool IsSaveEnabled(const QebPlatform::Gamer& gamer) const;
  bool HasLoadFailed(const QebPlatform::Gamer& gamer) const;
  bool IsDuplicated(const QebPlatform::Gamer& gamer) const;
  // Writes the gamer's current data over its files (saving enabled again).
  void CreateNewSave(const QebPlatform::Gamer& gamer, bool bKeepClean);
  void RemoveGamer(const QebPlatform::Gamer& gamer);
  void RemoveAllGamers();

  // The file image of a main file's text; false (and a report) when the
  // text is empty. Reports the size warning and builds it all the same.
  static bool BuildFileImage(const std::vector<uint8_t>& text, std::vector<uint8_t>& image);
  // The text of a file image; false for a corrupt frame (n = 0, n > L - 4,
  // L < 4 or L above kMaxFileSize).
  static bool ReadFileImage(const uint8_t* pImage, size_t uSize, const uint8_t*& pText, uint32_t& uText);

  // Walks one saved input-mapper tree, pointing its pad sources at the pad.
  static void RetargetPadSources(QebScript::Datum* pDatum, const char* pszSearchFor, uint32_t uPad);

  // The gamer's data as a tree of its main data, made (with empty sections)
  // when the gamer has none; null when the save data cannot hold gamers.
  QebScript::Datum* GetGamerData(uint64_t uGamerCode);
  QebScript::Datum* FindGamerData(uint64_t uGamerCode) const;

  // Diagnostics of the run, kept when one manager follows another: SaveAll
  // calls, and the gamers the last save chain wrote, in the order written.
  uint32_t GetSaveCount() const { return s_uSaves; }
  const std::vector<uint64_t>& GetLastWritten() const { return s_LastWritten; }
  const char* GetStateName() const;
  // Forgets every gamer and the save data; idle.
  void Clear();

 private:
  struct GamerSettings {
    QebPlatform::Gamer Gamer;
    QebPlatform::FileEnum FileEnum;
    bool m_bSaveEnabled = true;
    bool m_bLoadFailed = false;
    bool m_bDuplicated = false;
    bool m_bLoadPending = false;
    // The file image of the last generation loaded or written.
    std::vector<uint8_t> m_LastGood;
  };
  using UpdateFn = void (SaveGameMan::*)();

  GamerSettings* Find(const QebPlatform::Gamer& gamer);
  const GamerSettings* Find(const QebPlatform::Gamer& gamer) const;
  GamerSettings* FindReported(const QebPlatform::Gamer& gamer);
  bool HasAnyGamer() const;
  bool CheckIdle() const;
  void Enter(UpdateFn pfn) { m_pfUpdate = pfn; }

  void UpdateIdle();
  void UpdateLoadNext();
  void UpdateLoadEnum();
  void UpdateLoadFiles();
  void UpdateSaveCriteria();
  void UpdateSaveMilestones();
  void UpdateSaveNext();
  void UpdateSaveFiles();
  void UpdateNewSaveEnum();

  bool QueueMainData(GamerSettings& entry);
  void QueueFile(const char* pszName, const std::vector<uint8_t>& data, const char* pszTitle,
                 const char* pszSubTitle, const char* pszDesc);
  void OnCorruptFile(const char* pszName);
  // Reads one loaded main file into the gamer's data; false, with the
  // reason, when it cannot be used.
  bool ReadMainImage(const std::vector<uint8_t>& image, std::string& strWhy, std::string& strVersion);
  void OnMissingFile();
  void ApplyMainData(const char* pszName);
  void RegisterGamerUsers(const QebPlatform::Gamer& gamer);
  void NotifyProgressManagers(const QebPlatform::Gamer& gamer);
  static QebPlatform::Storage GetStorage();

  static inline SaveGameMan* c_pTheInstance = nullptr;

  UpdateFn m_pfUpdate = &SaveGameMan::UpdateIdle;
  bool m_bAwaitingSignIn = false;
  QebPlatform::FileLoad m_Load;
  QebPlatform::FileSave m_Save{QebPlatform::Matron()};
  std::vector<GamerSettings> m_SaveSettings;
  Sibling m_TempSibling;
  QebPlatform::Gamer m_LoadGamer;
  QebPlatform::Gamer m_SaveGamer;
  bool m_bApplyAfterLoad = false;
  // A gamer without a file was found during a load: its template data is
  // written once the chain is idle.
  bool m_bSaveAfterLoad = false;
  bool m_bToldStorageOpening = false;  // the wait for an opening storage is logged once
  // The images queued for the save in flight, by file name.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> m_Queued;
  static inline uint32_t s_uSaves = 0;
  static inline std::vector<uint64_t> s_LastWritten;
};
