// cRM_System: the registry of every file the front-end draws or plays.
// One manager per resource type (domain 9 XID types 9001 .. 9008) holds the
// resources by XID index; items find them by bare file name or by XID. The
// resource list file ("ui_reslist.txt") is read at UI start-up. A legacy
// mode maps old pack names and old index ranges onto the entries that
// exist. One instance per process; main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/eventsystem/XID.h"
#include "common/ui/cRM_Manager.h"

class cRM_Resource;
class cRM_Texture;
class cVUZ_Paths;

class cRM_System {
 public:
  static constexpr uint16_t kFirstType = 9000;
  static constexpr uint16_t kTypeScene = 9001;
  static constexpr uint16_t kTypeAnimation = 9002;
  static constexpr uint16_t kTypeTexture = 9003;
  static constexpr uint16_t kTypeSound = 9004;
  static constexpr uint16_t kTypeMenu = 9005;
  static constexpr uint16_t kTypeLib = 9006;
  static constexpr uint16_t kTypeFont = 9007;
  static constexpr uint16_t kTypeVideo = 9008;
  static constexpr uint16_t kTypeMax = 9009;
  static constexpr uint32_t kNumManagers = kTypeMax - kFirstType;
  static constexpr int32_t kModeMax = 3;
  static constexpr int32_t kMaxCursors = 20;
  static constexpr uint32_t kFlagReady = 1u;
  static constexpr uint32_t kFlagLegacy = 2u;
  // A resource list larger than this is refused rather than read.
  static constexpr uint32_t kMaxListBytes = 16u << 20;

  static cRM_System* GetInstance();
  virtual ~cRM_System();

  bool Initialise(cVUZ_Paths* pPaths, int32_t iMode, bool bLegacyMode);
  // Frees the strings, leaves the legacy mode and clears the cursors; the
  // managers and their resources stay.
  virtual void Reset();
  // Deletes every resource of every manager (the UI's shut-down).
  void DestroyAllResources();
  void RegisterCallbacks(uint16_t uType, cRM_Manager::PrepareHook pfnPrepare, cRM_Manager::DestroyHook pfnDestroy,
                         cRM_Manager::RefreshHook pfnRefresh, int32_t iLoadRawFirst);
  static uint16_t GetTypeFromExtension(const char* pszFileName);
  // A new resource of the type's class handed to its manager under the id
  // (-1: the lowest free one). Null for a type without a class. A refused
  // resource keeps XID 0 and is owned by the caller.
  cRM_Resource* CreateResource(uint16_t uType, int32_t iID);
  cRM_Resource* FindResource(const char* pszName, uint16_t uType);
  cRM_Resource* GetResource(XID id);
  void* RefreshResource(XID id);
  void* RefreshResourceByName(const char* pszName, uint16_t uType);
  void DestroyResource(XID id);
  bool PrepareAll(uint16_t uType);
  cRM_Texture* GetCursorResource(int32_t iIndex);
  // Reads the resource list; false when the path is null or the file
  // cannot be opened or read (or exceeds kMaxListBytes).
  bool ReadResourceFile(const char* pszPath);
  // Writes every resource back as a list into the UI system folder under
  // the file-name part of the name given; false for a null or empty name
  // or when a resource cannot be written (the list then stops there). A
  // file that cannot be opened is not written (true).
  bool WriteResourceFile(const char* pszFileName);
  // The list's text as WriteResourceFile writes it; false as above.
  bool WriteResourceText(std::string& rOut);
  // The folder resource names go below: the root, with a '/' unless it
  // ends in a separator or ':'.
  static std::string BasePathOf(const std::string& strRoot);
  // Folds "\\\\" to "\\", "//" to "/", then every '\\' to '/'.
  static void FoldSeparators(std::string& strName);
  // Reads a list held in memory with the base path given (fuzzing, tests).
  void ReadResourceBuffer(const char* pData, uint32_t uSize, const std::string& strBase);

  cRM_Resource* FindResourceRemapped(const char* pszName, uint16_t uType);
  static void RemapLegacyName(std::string& strName);
  XID MapLegacyID(XID id) const;
  cRM_Resource* GetResourceRemapped(XID id);

  uint32_t GetFlags() const { return m_uFlags; }
  void SetFlags(uint32_t uFlags) { m_uFlags = uFlags; }
  bool IsReady() const { return (m_uFlags & kFlagReady) != 0; }
  int32_t GetMode() const { return m_iMode; }
  void SetMode(int32_t iMode) { m_iMode = iMode; }
  cRM_Manager* GetManager(uint16_t uType);
  const std::string& GetBasePath() const { return m_strBasePath; }
  const std::string& GetCurrentFolder() const { return m_strCurrentFolder; }
  XID GetCursorEntry(int32_t iIndex) const;

 private:
  cRM_System() = default;

  uint32_t m_uFlags = 0;
  std::unique_ptr<cRM_Manager[]> m_pManagers;
  std::string m_strBasePath;
  std::string m_strCurrentFolder;
  int32_t m_iMode = 0;
  XID m_Cursors[kMaxCursors];
};
