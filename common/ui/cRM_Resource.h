// cRM_Resource: one file of the front-end (texture, scene, sound, menu ...)
// with its XID, an optional copy of the file's bytes and the engine asset
// its manager's prepare hook made from it. Kinds derive from it, one per
// resource type; the small kinds are in cRM_Kinds.h, textures in
// cRM_Texture.h. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/eventsystem/XIDBase.h"

class cRM_Manager;

class cRM_Resource : public XIDBase {
 public:
  cRM_Resource() = default;
  ~cRM_Resource() override;
  cRM_Resource(const cRM_Resource&) = delete;
  cRM_Resource& operator=(const cRM_Resource&) = delete;

  // Resources are never cloned.
  XIDBase* Clone() const override { return nullptr; }
  // The file name, or the type's description when it has none.
  const char* GetName() const override;

  // Clears the hash, the virtual folder and the raw bytes; the file name,
  // the asset and the XID stay.
  virtual void Reset();
  const std::string& GetFileName() const { return m_strFileName; }
  virtual void SetFileName(const char* pszName);
  int32_t GetFileNameHash() const { return m_iHash; }
  // The file name after its last slash and that part's hash, which the
  // managers' lookups by name compare; kept by SetFileName.
  const char* GetFileNamePart() const { return m_strFileName.c_str() + m_uFileNamePart; }
  int32_t GetFileNamePartHash() const { return m_iFileNamePartHash; }
  // The description of the XID's type.
  const char* GetTypeDescription() const;
  virtual bool CanLoad() const { return true; }
  // Reads the file (UI root + file name) into the raw bytes; true unless
  // there is no file name.
  virtual bool LoadRaw();
  // Releases the asset through the manager's destroy hook.
  virtual bool Unload();
  // The manager's refresh hook applied to this resource when it has an
  // asset; null otherwise.
  void* Refresh();
  virtual void FreeRaw();

  // The asset, made by the manager's prepare hook on first use.
  void* GetAsset();
  // Makes the asset when there is none (reading the file first when the
  // manager asks for that).
  bool EnsurePrepared();
  void* PeekAsset() const { return m_pAsset; }

  cRM_Manager* GetManager() const { return m_pManager; }
  void SetManager(cRM_Manager* pManager) { m_pManager = pManager; }
  const std::string& GetVirtualFolder() const { return m_strVirtualFolder; }
  void SetVirtualFolder(const std::string& strFolder) { m_strVirtualFolder = strFolder; }
  const std::vector<uint8_t>& GetRawData() const { return m_RawData; }
  uint32_t GetRawSize() const { return m_uRawSize; }
  void* GetAtlasNode() const { return m_pAtlasNode; }

  // The resource's entry of the resource list: a folder line when its
  // folder differs from the last one written, its virtual folder, then its
  // kind's comment and directive. False without a file name or for a kind
  // the list has no directive for.
  bool WriteLine(std::string& rOut) const;
  // Forgets the last folder written (each list starts without one when
  // this is called first).
  static void ForgetWrittenFolder();

 protected:
  // The kind's comment and directive lines (strName: the file-name part).
  virtual bool AppendEntry(std::string& rOut, const std::string& strName) const;
  static void AppendFormat(std::string& rOut, const char* pszFormat, ...);

  // Reads the whole file at the path into the raw bytes; false when it
  // cannot be opened or read (said once).
  bool ReadRawFrom(const std::string& strPath);

  int32_t m_iHash = 0;
  void* m_pAsset = nullptr;
  cRM_Manager* m_pManager = nullptr;
  std::string m_strVirtualFolder;
  std::string m_strFileName;
  size_t m_uFileNamePart = 0;
  int32_t m_iFileNamePartHash = 0;
  std::vector<uint8_t> m_RawData;
  uint32_t m_uRawSize = 0;
  void* m_pAtlasNode = nullptr;
};

// Reads a whole file through the engine's storage; false when it cannot be
// opened, is larger than uMaxBytes, or reads short. A missing file is the
// caller's to report.
bool RM_ReadWholeFile(const char* pszPath, uint32_t uMaxBytes, std::vector<uint8_t>& rOut);
