// A world resource: one file that a world can use, stored in the table of
// its resource type (WSRM_Manager) under its id (type in the high half,
// index in the low half). What all kinds share: the paths, domain, theme,
// source id, editor folder, the file's raw bytes and the asset that the
// table's prepare callback made for it. WSRM_Texture and WSRM_Prefab are the
// kinds. The tables own their resources; resources are used on the main
// thread.
#pragma once

#include <cstdint>

#include "common/eventsystem/XIDBase.h"
#include "common/worldsystem/WSRM_String.h"

class WSRM_Manager;
class WSRM_File;
class XFile;
class XWadNode;
class XWadTexAtlas;

// The resource domains: who may see a resource.
namespace WSRM_ResourceDomain {
enum : int32_t { DEV_Private = 0, UGC_Public = 1, kNumDomains = 2 };
}

class WSRM_Resource : public XIDBase {
 public:
  WSRM_Resource();
  ~WSRM_Resource() override;
  WSRM_Resource(const WSRM_Resource&) = delete;
  WSRM_Resource& operator=(const WSRM_Resource&) = delete;

  // Resources are not cloned: null.
  XIDBase* Clone() const override { return nullptr; }
  uint16_t GetTypeIndex() const { return m_ID.GetType(); }
  // The name when there is one and the resource is not a texture, else the
  // full path, else the type's display name; one shared text, valid until
  // the next call.
  const char* GetName() const override;
  void SetName(const char* pszName) override { m_Name = pszName; }
  // The registered display name of the type.
  const char* GetTypeName() const override;

  // Clears the two low flag bits, the hash, source id, strings, theme,
  // domain, archive node and size, and frees the raw data.
  virtual void Reset();
  virtual bool IsValid() const { return true; }
  const WSRM_String& GetFilePath() const { return m_FilePath; }
  // Sets the full path (slashes as given), its hash, and the relative path
  // (the path without the root text of the path tokens).
  void SetFilePath(const char* pszPath);
  const WSRM_String& GetRelativePath() const { return m_RelativePath; }
  uint32_t GetFilePathHash() const { return m_uFilePathHash; }
  // The hash of the relative path, the look-up key by name.
  uint32_t GetRelativePathHash() const { return m_uRelativePathHash; }
  virtual bool NeedsRawData() const { return true; }
  // Reads the file's bytes through the engine's storage; false only for an
  // empty path (an unreadable file is reported and answers true).
  virtual bool LoadRawData();
  // The asset: made by the table's prepare callback when there is none.
  virtual void* Prepare();
  virtual bool Release();
  // The table's refresh callback when an asset exists; 0 otherwise.
  uint32_t Refresh();
  // Makes the asset in mode 2 (loading the raw data first when the table
  // asks for it); true in other modes or when the asset exists.
  bool PrepareForMode(int32_t iMode);
  // Writes the resource's lines to a resource list (false on a write error).
  virtual bool WriteToList(WSRM_File& rFile);

  // The whole file through the engine's storage (archives, aliases), in a
  // buffer the caller frees with delete[]; null, with the debug print
  // "Problem Loading Resource File Raw Data [%s]\n", when it cannot be read.
  // A file read from an archive hands its archive node to ppNode (when
  // given); a node cut from a texture atlas makes that atlas resident.
  static uint8_t* ReadRawData(const char* pszPath, uint32_t& ruSize, XWadNode** ppNode);
  // The archive node of an open file read from a mounted archive, else null.
  static XWadNode* ArchiveNodeOf(XFile& rFile);
  // The texture atlas a node is cut from, else null.
  static XWadTexAtlas* AtlasOf(const XWadNode* pNode);
  // "DEV_Private" 0, "UGC_Public" 1 (any case); anything else is reported
  // and gives 0.
  static int32_t StringToDomain(const char* pszName);
  // The domain's name; 2 or more is reported and gives "DEV_Private".
  static const char* DomainToString(int32_t iDomain);

  uint32_t GetFlags() const { return m_uFlags; }
  void SetFlags(uint32_t uFlags) { m_uFlags = uFlags; }
  void* GetAsset() const { return m_asset; }
  void SetAsset(void* pAsset) { m_asset = pAsset; }
  WSRM_Manager* GetManager() const { return m_pManager; }
  void SetManager(WSRM_Manager* pManager) { m_pManager = pManager; }
  XID GetSourceID() const { return m_SourceID; }
  void SetSourceID(XID id) { m_SourceID = id; }
  const WSRM_String& GetVirtualFolder() const { return m_VirtualFolder; }
  void SetVirtualFolder(const char* pszFolder) { m_VirtualFolder = pszFolder; }
  XID GetThemeID() const { return m_ThemeID; }
  void SetThemeID(XID id) { m_ThemeID = id; }
  const WSRM_String& GetOwnName() const { return m_Name; }
  const uint8_t* GetRawData() const { return m_pRawData; }
  uint32_t GetFileSize() const { return m_FileSize; }
  // Takes a buffer made with new[] as the raw data (freeing any earlier).
  void AdoptRawData(uint8_t* pData, uint32_t uSize);
  void FreeRawData();
  XWadNode* GetWadNode() const { return m_pWadNode; }
  int32_t GetDomain() const { return m_Domain; }
  void SetDomain(int32_t iDomain) { m_Domain = iDomain; }

 protected:
  // Runs the table's prepare callback (reported "func" when there is none);
  // a null asset is warned.
  void* MakeAsset();
  // The lines every kind writes first: domain, folder, directory and theme
  // when they change.
  bool WriteCommonLines(WSRM_File& rFile);

  uint32_t m_uFlags = 0;
  uint32_t m_uFilePathHash = 0;
  void* m_asset = nullptr;
  WSRM_Manager* m_pManager = nullptr;
  XID m_SourceID;
  WSRM_String m_VirtualFolder;
  XID m_ThemeID;
  WSRM_String m_Name;
  WSRM_String m_FilePath;
  WSRM_String m_RelativePath;
  uint8_t* m_pRawData = nullptr;
  uint32_t m_FileSize = 0;
  XWadNode* m_pWadNode = nullptr;
  int32_t m_Domain = 0;
  uint32_t m_uRelativePathHash = 0;
};
