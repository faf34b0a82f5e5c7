// The resource-group manager: reads descriptor files and keeps, per kind,
// the controller that lists that kind's groups (themes, speech banks,
// schemes, missions, enabled equipment and vehicles...).
//
// An engine service that the game flow creates at boot; it does no
// periodic work. Callers reach it through GetInstance, which creates the
// controllers on first use. Used on the logic thread only.
#pragma once

#include <cstdint>
#include <ctime>
#include <vector>

#include "game/saves/ResourceGroupController.h"
#include "qeb/xapp/Service.h"
#include "qeb/xbase/XString.h"

namespace Gui {
class Hash;
}
class IXStorage;
class IXStream;

inline constexpr GUID CLSID_ResourceGroupMan = {
    0x114B09AC, 0x0577, 0x4543, {0xA1, 0x18, 0x9A, 0x48, 0x00, 0x6C, 0x58, 0xBC}};

class ResourceGroupMan : public Service {
  QEB_DECLARE_CLASS_RECORD(ResourceGroupMan, XServiceClass)

 public:
  // A group's date window: from Month/Day of every year for NumDays more days.
  struct AvailableDates {
    uint8_t Month = 0;
    uint8_t Day = 0;
    uint16_t NumDays = 0;
  };

  ResourceGroupMan();
  ~ResourceGroupMan() override;

  // The manager (initialised on first use), or null when none exists.
  static ResourceGroupMan* GetInstance();
  HRESULT Initialise();
  bool IsInitialised() const { return m_bInitialised; }

  float LogicalUpdate(float fTime) override;
  float GraphicalUpdate(float fTime) override;
  uint32_t GetUpdateFlags() override { return 1; }

  // Reads folder + file ("%s%s"); a missing or unparsable file gets the
  // script reader's report and nothing else.
  void ReadResourceGroupFile(const char* pszFolder, const char* pszFile);
  // The same for a descriptor enciphered with the data-file key (the
  // archive-password setting); nothing happens when it cannot be opened.
  void ReadEncryptedResourceGroupFile(const char* pszFolder, const char* pszFile);
  void ProcessDescriptor(const char* pszFolder, QebScript::Datum* pDescriptor);
  void MountZip(const char* pszDataZip, const char* pszZipMappedPath);
  static void GetLanguageFilePath(uint32_t uLanguage, const char* pszAlias, const char* pszName, XString& out);

  // Seconds since 1970 by the local clock (no store server time offline).
  static int64_t GetCurrentTime();
  static bool IsWithinAvailableDates(const AvailableDates& window, int64_t iNow);
  // The time the date windows are judged by: read once per run, when the
  // first dated group needs it; settable so that a run can be replayed
  // against a given day.
  int64_t GetWindowTime() const { return m_CurrentTime; }
  void SetWindowTime(int64_t iNow) { m_CurrentTime = iNow; }

  // Null for a kind of 29 or more.
  ResourceGroupControllerBase* GetController(RGM_ResourceTypeEnum eType) const;
  uint32_t GetResourceGroupCount(RGM_ResourceTypeEnum eType) const;
  QebScript::Datum* GetResourceGroupDatum(RGM_ResourceTypeEnum eType, uint32_t uResourceGroupIndex) const;
  uint32_t GetResourceGroupNameHash(RGM_ResourceTypeEnum eType, uint32_t uResourceGroupIndex) const;
  HRESULT FindResourceGroupIndexByHash(RGM_ResourceTypeEnum eType, uint32_t uNameHash, uint32_t* puIndex) const;
  HRESULT FindResourceGroupIndex(RGM_ResourceTypeEnum eType, const char* pszName, uint32_t* puIndex) const;
  QebScript::Datum* GetResourceGroupDatumByHash(RGM_ResourceTypeEnum eType, uint32_t uNameHash,
                                                uint32_t* puIndex) const;
  HRESULT FindResourceGroupIndexByGuiHash(RGM_ResourceTypeEnum eType, const Gui::Hash& hash, uint32_t* puIndex) const;
  RGM_ResourceTypeEnum FindResourceTypeOfGroup(const char* pszName) const;
  void AddResourceGroup(RGM_ResourceTypeEnum eType, QebScript::Datum* pDatum);
  void RemoveResourceGroup(RGM_ResourceTypeEnum eType, uint32_t uIndex);
  void ClearResourceGroups(RGM_ResourceTypeEnum eType);

  // The path hash of a zip's path text: bytes unsigned, case kept.
  static uint32_t PathHash(const char* pszText);
  uint32_t GetZipMountCount() const { return static_cast<uint32_t>(m_ZipMounts.size()); }
  uint32_t GetZipMountHash(uint32_t uIndex) const {
    return uIndex < m_ZipMounts.size() ? m_ZipMounts[uIndex].uPathHash : 0;
  }

 private:
  struct ZipMount {
    QebPtr<IXStorage> pArchive;
    QebPtr<IXStream> pStream;
    uint32_t uPathHash = 0;
  };

  // Descriptors from other players (a user level's folder) may not rebind
  // the game's aliases, reach outside their folder or displace a group
  // the game itself declared.
  bool IsOthersFolder(const char* pszFolder) const;
  bool MayBindAlias(const char* pszAlias) const;
  bool IsBuiltInGroup(RGM_ResourceTypeEnum eType, uint32_t uNameHash) const;
  uint32_t CountAllGroups() const;

  static inline ResourceGroupMan* m_pTheInstance = nullptr;

  bool m_bInitialised = false;
  ResourceGroupControllerBase* m_resourceGroupTypes[kResourceType_Max] = {};
  std::vector<ZipMount> m_ZipMounts;
  int64_t m_CurrentTime = 0;
  // Name hashes per kind of the groups that other players' descriptors
  // added; every other listed group is the game's own.
  std::vector<uint64_t> m_OthersGroups;
};
