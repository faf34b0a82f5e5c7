/*
 * Takes a UI file from its name to raw bytes and on to an engine asset, and turns the name back
 * into resource-list text. The manager's prepare hook makes the asset on demand, and the resource
 * keeps it until the destroy hook lets it go. The destructor does not release the asset, so
 * unloading has to come first. The folder written last is shared by all resources, so it must be
 * forgotten before a new list starts.
 */
#include "common/ui/cRM_Resource.h"

#include <cstdarg>
#include <cstdio>

#include "common/ui/cRM_System.h"

#include "common/ui/cRM_Manager.h"
#include "common/ui/cVUZ_Paths.h"
#include "common/ui/cVUZ_Report.h"
#include "common/ui/cVUZ_String.h"
#include "qeb/stream/XFile.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"

namespace {
// Raw copies of UI files: far above any picture or sound the UI ships.
constexpr uint32_t kRM_ResourceMaxRawBytes = 64u << 20;
}  // namespace

// All or nothing: on failure rOut is left empty, never partly filled. The size is compared with
// uMaxBytes before the buffer is allocated, so an oversized file costs no memory.
bool RM_ReadWholeFile(const char* pszPath, uint32_t uMaxBytes, std::vector<uint8_t>& rOut) {
  rOut.clear();
  if (!pszPath || !*pszPath) return false;
  // Callers say what a missing file means for them: it is not the
  // storage's missing-data failure.
  QebQuietFileFailures(true);
  XFile file;
  const bool bOpened = SUCCEEDED(file.Open(pszPath, kOpen_Read));
  QebQuietFileFailures(false);
  if (!bOpened) return false;
  XStreamStats stats{};
  if (FAILED(file.Stat(&stats)) || stats.uSize > uMaxBytes) {
    file.Close();
    return false;
  }
  rOut.resize(static_cast<size_t>(stats.uSize));
  uint32_t uRead = 0;
  // An empty file succeeds without a Read call; for any other, a read shorter than the stated size
  // counts as a failure.
  const bool bRead = rOut.empty() || (SUCCEEDED(file.Read(rOut.data(), static_cast<uint32_t>(rOut.size()), &uRead)) &&
                                      uRead == rOut.size());
  file.Close();
  if (!bRead) rOut.clear();
  return bRead;
}

cRM_Resource::~cRM_Resource() { cRM_Resource::Reset(); }

// The text lives in one static string shared by all resources, so the pointer holds just until the
// next GetName call on any of them; copy it to keep it.
const char* cRM_Resource::GetName() const {
  static std::string s_strName;
  s_strName = m_strFileName.empty() ? GetTypeDescription() : m_strFileName;
  return s_strName.c_str();
}

const char* cRM_Resource::GetTypeDescription() const { return m_ID.GetTypeDescription(); }

void cRM_Resource::Reset() {
  m_iHash = 0;
  m_strVirtualFolder.clear();
  FreeRaw();
  m_pAtlasNode = nullptr;
}

void cRM_Resource::SetFileName(const char* pszName) {
  // Taken before the fields change, because the manager is told the old hash once the new name and
  // hash are in place.
  const int32_t iOldPartHash = m_iFileNamePartHash;
  m_strFileName = pszName ? pszName : "";
  m_iHash = cVUZ_String::GetHash(m_strFileName.c_str());
  const size_t uSlash = m_strFileName.find_last_of("/\\");
  // For "ui/tex/logo.png" the last slash is at 6, so the part starts at 7 and reads "logo.png".
  // Without a slash the whole name is the part.
  m_uFileNamePart = uSlash == std::string::npos ? 0 : uSlash + 1;
  m_iFileNamePartHash = cVUZ_String::GetHash(GetFileNamePart());
  if (m_pManager) m_pManager->NoteRenamed(this, iOldPartHash);
}

void cRM_Resource::FreeRaw() {
  // Swapping with a temporary gives the memory back; clear() would keep the capacity.
  std::vector<uint8_t>().swap(m_RawData);
  m_uRawSize = 0;
}

bool cRM_Resource::ReadRawFrom(const std::string& strPath) {
  std::vector<uint8_t> bytes;
  // The old bytes go first, so a failed read leaves the resource with none rather than with stale
  // ones.
  FreeRaw();
  if (!RM_ReadWholeFile(strPath.c_str(), kRM_ResourceMaxRawBytes, bytes)) {
    VUZ_Warning("Problem Loading Resource File Raw Data [%s]\n", strPath.c_str());
    return false;
  }
  m_uRawSize = static_cast<uint32_t>(bytes.size());
  m_RawData = std::move(bytes);
  return true;
}

bool cRM_Resource::LoadRaw() {
  if (m_strFileName.empty()) {
    QEB_ASSERT(0 && "Error");
    return false;
  }
  if (CanLoad()) ReadRawFrom(std::string(cVUZ_Paths::GetInstance()->GetRoot()) + m_strFileName);
  return true;
}

bool cRM_Resource::Unload() {
  if (!m_pAsset) return true;
  if (m_pManager && m_pManager->GetDestroyHook()) {
    // The hook runs while m_pAsset is still set, so it can reach the asset through the resource.
    // Without a hook the pointer stays as it is.
    m_pManager->GetDestroyHook()(this);
    m_pAsset = nullptr;
  }
  return true;
}

void* cRM_Resource::Refresh() {
  if (!m_pAsset || !m_pManager || !m_pManager->GetRefreshHook()) return nullptr;
  return m_pManager->GetRefreshHook()(this);
}

// Does not read the file first, unlike EnsurePrepared. A failure is not remembered: the next call
// runs the hook again.
void* cRM_Resource::GetAsset() {
  if (m_pAsset) return m_pAsset;
  cRM_Manager::PrepareHook pfnPrepare = m_pManager ? m_pManager->GetPrepareHook() : nullptr;
  if (!pfnPrepare) {
    QEB_ASSERT(0 && "func");
    return nullptr;
  }
  m_pAsset = pfnPrepare(this);
  if (!m_pAsset) VUZ_Warning("Cannot Prepare Asset [%s]", m_strFileName.c_str());
  return m_pAsset;
}

bool cRM_Resource::EnsurePrepared() {
  if (m_pAsset) return true;
  if (m_pManager && m_pManager->GetLoadRawFirst() != 0 && !LoadRaw()) return false;
  // Tested again because LoadRaw is virtual and an override can set the asset itself. With no
  // manager or hook there is nothing to make, and the result is true.
  if (!m_pAsset && m_pManager && m_pManager->GetPrepareHook()) {
    m_pAsset = m_pManager->GetPrepareHook()(this);
    QEB_ASSERT(m_pAsset && "m_asset");
    // A resource whose asset could not be made is said by its caller.
    if (!m_pAsset) return false;
  }
  return true;
}

namespace cRM_ResourceDetail {
// The folder the list's writer named last (one list at a time).
std::string& WrittenFolder() {
  static std::string s_strFolder;
  return s_strFolder;
}
}  // namespace cRM_ResourceDetail

void cRM_Resource::ForgetWrittenFolder() { cRM_ResourceDetail::WrittenFolder().clear(); }

void cRM_Resource::AppendFormat(std::string& rOut, const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures and uses up the copy; args is kept for the second. "[DIR] ui/"
  // with its line end measures 10, so the string grows by 11 to hold the terminator and is then
  // cut back by one.
  const int iLength = std::vsnprintf(nullptr, 0, pszFormat, copy);
  va_end(copy);
  if (iLength > 0) {
    const size_t uAt = rOut.size();
    rOut.resize(uAt + static_cast<size_t>(iLength) + 1);
    std::vsnprintf(&rOut[uAt], static_cast<size_t>(iLength) + 1, pszFormat, args);
    rOut.resize(uAt + static_cast<size_t>(iLength));
  }
  va_end(args);
}

// The default for kinds without a directive. Its false passes through WriteLine and makes
// WriteResourceText stop.
bool cRM_Resource::AppendEntry(std::string&, const std::string&) const { return false; }

bool cRM_Resource::WriteLine(std::string& rOut) const {
  if (m_strFileName.empty()) return false;
  std::string strPath = m_strFileName;
  cRM_System::FoldSeparators(strPath);
  const size_t uSlash = strPath.rfind('/');
  std::string strFolder = uSlash == std::string::npos ? std::string() : strPath.substr(0, uSlash + 1);
  const std::string strName = uSlash == std::string::npos ? strPath : strPath.substr(uSlash + 1);
  // The folder below the UI root, as the reader puts names below it.
  std::string strRoot = cRM_System::BasePathOf(cVUZ_Paths::GetInstance()->GetRoot());
  // Root and path are folded alike, or the search below would miss the root. With root "data/ui/",
  // the folder "data/ui/tex/" becomes "tex" and is written as "[DIR] tex/".
  cRM_System::FoldSeparators(strRoot);
  if (!strRoot.empty())
    for (size_t i = strFolder.find(strRoot); i != std::string::npos; i = strFolder.find(strRoot, i))
      strFolder.erase(i, strRoot.size());
  while (!strFolder.empty() && strFolder.back() == '/') strFolder.pop_back();
  std::string& rLast = cRM_ResourceDetail::WrittenFolder();
  if (!strFolder.empty() && strFolder != rLast) {
    rLast = strFolder;
    AppendFormat(rOut, "[DIR] %s/\n", strFolder.c_str());
  }
  // Has to stand before the directive, since the reader gives a virtual folder to the next
  // resource it creates.
  if (!m_strVirtualFolder.empty()) AppendFormat(rOut, "[VIRTUAL_FOLDER] %s\n", m_strVirtualFolder.c_str());
  return AppendEntry(rOut, strName);
}
