/*
 * Carries a workshop item through a chain of asynchronous store calls, with m_iState saying which
 * step comes next. Start asks for the details, OnDetails picks the kind and folder and decides
 * between finished and waiting, and StartDownload or DownloadPreviewOnly moves a waiting item on.
 * The store callbacks capture the manager and the handler's serial instead of the handler and go
 * through UGCManager::Post, so the On methods run inside Update. Packages, previews and
 * descriptions reach the disk through a temporary name and a rename, while unpacked entries are
 * written directly.
 */
#include "game/netplay/UGCDownloadHandler.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "game/netplay/UGCManager.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/xbase/XString.h"
#include "qeb/stream/IXStream.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xrm/XZipArchive.h"
#include "qeb/xrm/XZipManager.h"

namespace fs = std::filesystem;

namespace {

struct KindRow {
  const char* pszTag;
  int32_t iKind;
  const char* pszFolder;
};
// Searched from the top and the first match wins, so an item tagged both Landscape and Level
// becomes a landscape. The folders end in a slash because item ids are appended to them as plain
// text.
const KindRow kKinds[] = {
    {"Landscape", UGCDownloadHandler::kKind_Landscape, "root:/SubscribedLandscapes/"},
    {"Customisable", UGCDownloadHandler::kKind_Customisable, "userContent:/"},
    {"SpeechBank", UGCDownloadHandler::kKind_SpeechBank, "userSpeechBank:/"},
    {"Level", UGCDownloadHandler::kKind_Level, "userLevels:/"},
};

enum { kWhich_Package = 0, kWhich_Preview = 1, kWhich_PreviewOnly = 2 };

// The whole content behind a downloaded handle, or false when fewer bytes
// than the answer's size could be read.
bool ReadAll(UGCStore& store, const UGCStore::DownloadAnswer& answer, std::vector<uint8_t>& data) {
  if (answer.iSize < 0) return false;
  data.assign(static_cast<size_t>(answer.iSize), 0);
  if (answer.iSize == 0) return true;
  return store.UGCRead(answer.uHandle, data.data(), answer.iSize, 0) == answer.iSize;
}

}  // namespace

UGCDownloadHandler::UGCDownloadHandler(UGCManager& manager, uint64_t uSerial, uint64_t uId)
    : m_Manager(manager), m_uSerial(uSerial), m_uPublishedId(uId) {}

// Without a store nothing is requested and the state stays kState_NoDetails, which also keeps
// UGCManager::IsSubscribedEvaluationComplete false.
void UGCDownloadHandler::Start() {
  UGCStore* pStore = m_Manager.GetStore();
  if (!pStore) return;
  UGCManager* pManager = &m_Manager;
  const uint64_t uSerial = m_uSerial;
  pStore->GetPublishedFileDetails(m_uPublishedId, [pManager, uSerial](const UGCStore::DetailsAnswer& answer) {
    pManager->Post([pManager, uSerial, answer] {
      if (UGCDownloadHandler* pHandler = pManager->FindHandlerBySerial(uSerial)) pHandler->OnDetails(answer);
    });
  });
}

std::string UGCDownloadHandler::HostDestination() const { return m_Manager.ResolveFolder(m_Destination); }

// Compares the package file's write time, in seconds since the Unix epoch, with the store's update
// time. The file has to be strictly newer: with an update time of 1000, a file written at 1000 is
// fetched again and one written at 1001 is kept. A missing file or an unreadable time counts as
// out of date.
bool UGCDownloadHandler::PackageIsCurrent(uint32_t uTimeUpdated) const {
  std::error_code ec;
  const fs::path path = fs::path(HostDestination()) / m_PackageFileName;
  if (!fs::is_regular_file(path, ec)) return false;
  const auto written = fs::last_write_time(path, ec);
  if (ec) return false;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::file_clock::to_sys(written).time_since_epoch());
  return static_cast<uint32_t>(seconds.count()) > uTimeUpdated;
}

void UGCDownloadHandler::OnDetails(const UGCStore::DetailsAnswer& answer) {
  if (answer.iResult == 9) {
    if (UGCStore* pStore = m_Manager.GetStore()) pStore->UnsubscribePublishedFile(m_uPublishedId);
    m_iState = kState_Finished;
    return;
  }
  if (answer.iResult != 1) {
    m_iState = kState_Failed;
    QEB_ASSERT(false && "Callback Result not OK. Something has gone wrong..!!");
    return;
  }
  m_uPackageHandle = answer.uPackage;
  m_uPreviewHandle = answer.uPreview;
  m_Title = answer.Title;
  m_Description = answer.Description;
  m_StoreFileName = answer.FileName;
  m_PackageFileName = std::to_string(m_uPublishedId) + ".ugc";
  if (answer.Tags.empty()) QEB_ASSERT(false && "Tags must be entered on publish so we can identify it's type");
  m_iKind = kKind_None;
  m_Destination.clear();
  // The tags are one string searched for each word, with case taken into account, so "Level" is
  // found in "Coop,Level" but not in "level".
  for (const KindRow& row : kKinds) {
    if (answer.Tags.find(row.pszTag) != std::string::npos) {
      m_iKind = row.iKind;
      m_Destination = row.pszFolder;
      break;
    }
  }
  if (m_iKind == kKind_None) {
    // No folder to install into: the item cannot be installed.
    QEB_ASSERT(false && "Either no tags have been entered on publish or this type has not been accounted for");
    m_iState = kState_Failed;
    return;
  }
  if (PackageIsCurrent(answer.uTimeUpdated)) {
    if (m_iKind == kKind_SpeechBank)
      m_Manager.LoadCustomContent(m_Destination + std::to_string(m_uPublishedId));
    m_iState = kState_Finished;
    return;
  }
  m_iState = kState_NeedsDownload;
}

// The handler may be gone when the answer comes, so its serial is looked up inside the posted
// step. The manager is held as a bare pointer and has to outlive the pending calls.
void UGCDownloadHandler::Download(uint64_t uHandle, int iWhich) {
  UGCStore* pStore = m_Manager.GetStore();
  if (!pStore) return;
  UGCManager* pManager = &m_Manager;
  const uint64_t uSerial = m_uSerial;
  pStore->UGCDownload(uHandle, [pManager, uSerial, iWhich](const UGCStore::DownloadAnswer& answer) {
    pManager->Post([pManager, uSerial, iWhich, answer] {
      UGCDownloadHandler* pHandler = pManager->FindHandlerBySerial(uSerial);
      if (!pHandler) return;
      if (iWhich == kWhich_Package)
        pHandler->OnPackageDownloaded(answer);
      else
        pHandler->OnPreviewDownloaded(answer, iWhich == kWhich_PreviewOnly);
    });
  });
}

// StartAllDownloads calls this on every handler; the state check lets through just the items still
// waiting, so a finished or running one is not started twice.
void UGCDownloadHandler::StartDownload() {
  if (m_iState != kState_NeedsDownload && m_iState != kState_PreviewOnly) return;
  if (m_uPackageHandle == UGCStore::kNoHandle) return;
  if (m_uPreviewHandle == UGCStore::kNoHandle) {
    m_iState = kState_Downloading;
    Download(m_uPackageHandle, kWhich_Package);
  } else {
    m_iState = kState_PreviewThenPackage;
    Download(m_uPreviewHandle, kWhich_Preview);
  }
}

// Shares kState_PreviewThenPackage while the preview is in transit, then rests in
// kState_PreviewOnly. StartDownload accepts that state and fetches the preview again before the
// package.
void UGCDownloadHandler::DownloadPreviewOnly() {
  if (m_iState != kState_NeedsDownload) return;
  if (m_uPackageHandle == UGCStore::kNoHandle || m_uPreviewHandle == UGCStore::kNoHandle) return;
  m_iState = kState_PreviewThenPackage;
  Download(m_uPreviewHandle, kWhich_PreviewOnly);
}

// A preview that cannot be fetched does not fail the item: the preview file name is left as it was
// and the flow goes on as if the picture had arrived.
void UGCDownloadHandler::OnPreviewDownloaded(const UGCStore::DownloadAnswer& answer, bool bPreviewOnly) {
  UGCStore* pStore = m_Manager.GetStore();
  std::vector<uint8_t> data;
  if (answer.iResult == 1 && pStore && ReadAll(*pStore, answer, data)) {
    m_PreviewFileName = std::to_string(m_uPublishedId) + ".png";
    WriteFile(m_PreviewFileName, data);
  }
  if (bPreviewOnly)
    m_iState = kState_PreviewOnly;
  else
    Download(m_uPackageHandle, kWhich_Package);
}

void UGCDownloadHandler::OnPackageDownloaded(const UGCStore::DownloadAnswer& answer) {
  UGCStore* pStore = m_Manager.GetStore();
  if (answer.iResult != 1 || !pStore) {
    m_iState = kState_Failed;
    QEB_ASSERT(false && "UGC File Download Error. Callback Error..!!");
    return;
  }
  std::vector<uint8_t> data;
  if (!ReadAll(*pStore, answer, data)) {
    m_iState = kState_Failed;
    QEB_ASSERT(false && "Data not read entirely");
    return;
  }
  // A landscape is a single file: it is not unpacked and has no description to patch, just the
  // title put into its header.
  if (m_iKind == kKind_Landscape) {
    if (!SpliceTitle(data, m_Title)) {
      m_iState = kState_Failed;
      QEB_ASSERT(false && "Landscape data shorter than its header");
      return;
    }
    WriteFile(m_PackageFileName, data);
    QebPrintf("UGCDownloadHandler: item %llu, a landscape, installed as %s%s\n",
              static_cast<unsigned long long>(m_uPublishedId), m_Destination.c_str(), m_PackageFileName.c_str());
    m_iState = kState_Finished;
    return;
  }
  // The archive stays beside its unpacked folder, since its write time is what PackageIsCurrent
  // looks at next time. Item 42 gives the file 42.ugc and the folder 42.
  WriteFile(m_PackageFileName, data);
  const std::string strFolder = HostDestination() + std::to_string(m_uPublishedId);
  if (!UnpackPackage(data, strFolder, kMaxUnpackedBytes)) {
    m_iState = kState_Failed;
    return;
  }
  // Patching comes before loading, because LoadCustomContent reads this same file and would
  // otherwise see the group's published name. An item whose content does not load still ends as
  // finished.
  PatchDescription(strFolder + "/CustomUGC.udf");
  const bool bLoaded = m_Manager.LoadCustomContent(m_Destination + std::to_string(m_uPublishedId));
  QebPrintf("UGCDownloadHandler: item %llu installed in %s%llu (%s)\n", static_cast<unsigned long long>(m_uPublishedId),
            m_Destination.c_str(), static_cast<unsigned long long>(m_uPublishedId),
            bLoaded ? "its groups loaded" : "no groups loaded");
  m_iState = kState_Finished;
}

bool UGCDownloadHandler::PatchDescription(const std::string& strHostPath) const {
  std::string strText;
  {
    std::ifstream in(strHostPath, std::ios::binary);
    if (!in) return false;
    strText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  QebPtr<QebScript::Datum> pRoot =
      QebScript::Datum::Parse(strHostPath.c_str(), strText.data(), strText.data() + strText.size());
  if (!pRoot) return false;
  // The header block, then the package's group block.
  QebScript::Datum* pHeader = pRoot->FindChild("Header");
  if (!pHeader) return false;
  // The group is found by position, as the sibling right after the header: with the header at
  // index 0 it is child 1. If the header is the last child there is no group, and just the header
  // keys are written.
  const int iHeader = pRoot->FindIndex("Header");
  QebScript::Datum* pGroup =
      static_cast<uint32_t>(iHeader + 1) < pRoot->GetChildCount() ? pRoot->GetChild(iHeader + 1) : nullptr;
  auto set = [pHeader](const char* pszKey, const std::string& strValue) {
    QebScript::Datum* pKey = pHeader->FindChild(pszKey);
    if (!pKey) pKey = pHeader->FindOrCreate(pszKey);
    if (pKey) pKey->SetValueText(strValue.c_str());
  };
  set("PFileID_t", std::to_string(m_uPublishedId));
  set("UGCHandle_t", std::to_string(m_uPackageHandle));
  set("UGCPreviewHandle_t", std::to_string(m_uPreviewHandle));
  set("UGCPreviewFilename", m_PreviewFileName);
  const std::string strGroup = "UGC_" + std::to_string(m_uPublishedId);
  if (pGroup) {
    pGroup->SetName(strGroup.c_str());
    set("AssetGID", strGroup);
    if (m_iKind == kKind_SpeechBank && pGroup->GetChildCount() > 1) {
      if (QebScript::Datum* pName = pGroup->GetChild(1u)->FindChild("Name")) pName->SetValueText(m_Title.c_str());
    }
  }
  const XString strOut = pRoot->ToText();
  const fs::path target(strHostPath);
  fs::path temp = target;
  temp += ".part";
  std::error_code ec;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(strOut.c_str(), static_cast<std::streamsize>(strOut.GetLength()));
    if (!out.good()) {
      out.close();
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, target, ec);
  return !ec;
}

bool UGCDownloadHandler::SpliceTitle(std::vector<uint8_t>& data, const std::string& strTitle) {
  if (data.size() < 8) return false;
  std::vector<uint8_t> out;
  // The old length field is dropped and the title inserted, so the data grows by exactly the
  // title's size: 100 bytes with the title "Hills" become 4 + 4 + 5 + 92 = 105.
  out.reserve(data.size() + strTitle.size());
  out.insert(out.end(), data.begin(), data.begin() + 4);
  const uint32_t uLength = static_cast<uint32_t>(strTitle.size());
  // Low byte first whatever the host's byte order: a length of 300 is stored as 44, 1, 0, 0.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(uLength >> (8 * i)));
  out.insert(out.end(), strTitle.begin(), strTitle.end());
  out.insert(out.end(), data.begin() + 8, data.end());
  data.swap(out);
  return true;
}

bool UGCDownloadHandler::WriteFile(const std::string& strName, const std::vector<uint8_t>& data) const {
  const std::string strFolder = HostDestination();
  std::error_code ec;
  fs::create_directories(strFolder, ec);
  // Whole or not at all: a temporary file renamed over the old one.
  const fs::path target = fs::path(strFolder) / strName;
  fs::path temp = target;
  temp += ".part";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!file.good()) {
      file.close();
      fs::remove(temp, ec);
      QEB_ASSERT(false && "Data not written entirely");
      return false;
    }
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

bool UGCDownloadHandler::IsPlainEntryName(const char* pszName) {
  // A leading dot is refused for hidden names as well as for "."; UGCManager::DeleteFolder skips
  // such names and could not empty the folder afterwards.
  if (!pszName || !*pszName || pszName[0] == '/' || pszName[0] == '.') return false;
  if (std::strchr(pszName, '\\') || std::strchr(pszName, '/') || std::strchr(pszName, ':')) return false;
  // Matches anywhere in the name, so even "a..b" is refused.
  if (std::strstr(pszName, "..")) return false;
  // The cast keeps bytes from 0x80 up, as in UTF-8 names, from turning negative and being taken
  // for control characters.
  for (const char* p = pszName; *p; ++p)
    if (static_cast<unsigned char>(*p) < 0x20) return false;
  return true;
}

// Entries are checked and written one by one, so a refusal midway returns false with the earlier
// entries already in the folder.
bool UGCDownloadHandler::UnpackPackage(std::vector<uint8_t>& package, const std::string& strFolder,
                                       uint64_t uMaxBytes) {
  QebPtr<IXStream> pBytes;
  pBytes.Attach(QebCreateStaticStream(package.data(), static_cast<uint32_t>(package.size())));
  QebPtr<IXStorage> pStorage;
  if (!pBytes || FAILED(XZipManager::GetInstance()->OpenArchive(pBytes.Get(), pStorage.GetAddressOf())) ||
      !pStorage) {
    QEB_ASSERT(false && "Could not get UGC File Storage Handle");
    return false;
  }
  auto* pArchive = static_cast<IXZipArchive*>(pStorage.Get());
  const XZipEntry* pEntry = pArchive->GetFirstEntry();
  if (!pEntry) {
    QEB_ASSERT(false && "Empty UGA File..!!");
    return false;
  }
  std::error_code ec;
  fs::create_directories(strFolder, ec);
  if (ec) {
    QEB_ASSERT(false && "Could not create directory");
    return false;
  }
  uint64_t uTotal = 0;
  for (; pEntry; pEntry = pArchive->GetNextEntry(pEntry)) {
    // The archive's table turns backslashes into slashes, so a folder part
    // of either kind is refused here.
    if (!IsPlainEntryName(pEntry->Name)) {
      QEB_ASSERT(false && "UGA entry name refused");
      return false;
    }
    // The size is added and tested before the entry is opened and its buffer allocated. With a
    // limit of 256 MiB and entries of 200 and 100 MiB, the second brings the total to 300 and is
    // refused without being read.
    uTotal += pEntry->uUncompressedSize;
    if (uTotal > uMaxBytes) {
      QEB_ASSERT(false && "UGA File unpacks too large");
      return false;
    }
    QebPtr<IXStream> pStream;
    if (FAILED(pStorage->OpenStream(pEntry->Name, kOpen_Read, pStream.GetAddressOf())) || !pStream) {
      QEB_ASSERT(false && "UGC Contents Stream NULL");
      return false;
    }
    std::vector<uint8_t> bytes(pEntry->uUncompressedSize);
    uint32_t uRead = 0;
    // An empty entry skips the read and still produces an empty file; otherwise a short read
    // counts as a failure even if the call succeeds.
    if (!bytes.empty() && (FAILED(pStream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &uRead)) ||
                           uRead != bytes.size())) {
      QEB_ASSERT(false && "Failed to read entire UGA File data");
      return false;
    }
    std::ofstream file(fs::path(strFolder) / pEntry->Name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file.good()) {
      QEB_ASSERT(false && "Failed to write entire UGA File data");
      return false;
    }
  }
  return true;
}
