// One workshop item followed from its published id to installed content:
// its details, its kind (from its tags) and destination folder, whether an
// up-to-date package is installed, and on request the preview and package
// downloads, the package written and unpacked (or, for a landscape, its
// title spliced into the header), its group description patched with the
// store ids and the content loaded.
//
// The store's answers are applied on the logic tick by the manager (which
// owns the handlers); a handler deleted meanwhile never sees them.
//
// Unpacking refuses entry names with "..", an absolute path, a backslash
// or a folder part (nothing is written outside the item's folder) and
// stops at 256 MiB of unpacked data per item.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/netplay/UGCStore.h"

class UGCManager;

class UGCDownloadHandler {
 public:
  enum State : int32_t {
    kState_NoDetails = 0,
    kState_NeedsDownload = 1,
    kState_Downloading = 2,
    kState_PreviewThenPackage = 3,
    kState_PreviewOnly = 4,
    kState_Finished = 5,
    kState_Failed = 6,
  };
  enum Kind : int32_t {
    kKind_Landscape = 0,
    kKind_Customisable = 1,
    kKind_SpeechBank = 3,
    kKind_Level = 5,
    kKind_None = 7,
  };
  static constexpr uint64_t kMaxUnpackedBytes = 256ull << 20;

  UGCDownloadHandler(UGCManager& manager, uint64_t uSerial, uint64_t uId);

  void Start();
  void StartDownload();
  void DownloadPreviewOnly();

  uint64_t GetId() const { return m_uPublishedId; }
  uint64_t GetSerial() const { return m_uSerial; }
  int32_t GetState() const { return m_iState; }
  int32_t GetKind() const { return m_iKind; }
  const std::string& GetTitle() const { return m_Title; }
  const std::string& GetDescription() const { return m_Description; }
  const std::string& GetStoreFileName() const { return m_StoreFileName; }
  const std::string& GetPreviewFileName() const { return m_PreviewFileName; }
  const std::string& GetPackageFileName() const { return m_PackageFileName; }
  const std::string& GetDestination() const { return m_Destination; }

  // The store answers (applied on the logic tick).
  void OnDetails(const UGCStore::DetailsAnswer& answer);
  void OnPreviewDownloaded(const UGCStore::DownloadAnswer& answer, bool bPreviewOnly);
  void OnPackageDownloaded(const UGCStore::DownloadAnswer& answer);

  // The landscape header: bytes 0..3 kept, bytes 4..7 replaced by the
  // title's length (32-bit little-endian) and the title's bytes. False
  // (data untouched) for fewer than 8 bytes.
  static bool SpliceTitle(std::vector<uint8_t>& data, const std::string& strTitle);
  // A plain entry name an archive may write into the item's folder.
  static bool IsPlainEntryName(const char* pszName);
  // Unpacks the package's bytes (a zip archive, as written to the package
  // file) into the host folder; false when it cannot be opened, is empty,
  // or an entry was refused or short.
  static bool UnpackPackage(std::vector<uint8_t>& package, const std::string& strFolder, uint64_t uMaxBytes);
  // Sets the store ids in the description's header block and names the
  // group block after it "UGC_<id>" (also the header's "AssetGID"); the
  // file is replaced whole. False when it cannot be read or written.
  bool PatchDescription(const std::string& strHostPath) const;

 private:
  void Download(uint64_t uHandle, int iWhich);
  bool WriteFile(const std::string& strName, const std::vector<uint8_t>& data) const;
  bool PackageIsCurrent(uint32_t uTimeUpdated) const;
  std::string HostDestination() const;

  UGCManager& m_Manager;
  uint64_t m_uSerial;
  uint64_t m_uPublishedId;
  uint64_t m_uPackageHandle = UGCStore::kNoHandle;
  uint64_t m_uPreviewHandle = UGCStore::kNoHandle;
  int32_t m_iState = kState_NoDetails;
  std::string m_Title, m_Description, m_StoreFileName;
  std::string m_PackageFileName;
  std::string m_PreviewFileName;
  int32_t m_iKind = kKind_None;
  std::string m_Destination;
};
