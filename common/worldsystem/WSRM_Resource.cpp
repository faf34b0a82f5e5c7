/*
 * Carries what world resources have in common: names and paths with their hashes, the raw bytes of
 * the file and the asset made from them. SetFilePath keeps both path forms and hashes in step and
 * tells the manager. LoadRawData fetches the bytes through the engine's storage, and the manager's
 * callbacks turn the resource into an asset, refresh it or release it. The raw bytes are owned
 * here and go with Release, Reset or the destructor.
 */
#include "common/worldsystem/WSRM_Resource.h"

#include "common/worldsystem/WSRM_String.h"

#include <new>
#include <string>
#include <strings.h>

#include "common/eventsystem/XID_TypeIDSystem.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "qeb/stream/XFile.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xwad/XWadNode.h"
#include "qeb/xwad/XWadStream.h"
#include "qeb/xwad/XWadTexAtlas.h"

WSRM_Resource::WSRM_Resource() = default;

WSRM_Resource::~WSRM_Resource() { FreeRawData(); }

// Uses the name, then the file path, then the type name; a texture skips its name. The text is
// shared per thread, so the next call for any resource on that thread replaces it, and a caller
// who needs it longer has to copy it.
const char* WSRM_Resource::GetName() const {
  // One shared text, as callers expect of a resource's name.
  static thread_local std::string s_strName;
  if (m_Name.HasText() && dynamic_cast<const WSRM_Texture*>(this) == nullptr)
    s_strName = m_Name.c_str();
  else if (m_FilePath.HasText())
    s_strName = m_FilePath.c_str();
  else
    s_strName = GetTypeName();
  return s_strName.c_str();
}

const char* WSRM_Resource::GetTypeName() const {
  XID_TypeIDSystem* pTypes = XID_TypeIDSystem::GetInstance();
  return pTypes ? pTypes->GetTypeRecord(m_ID.GetType()).szDisplayName : "";
}

void WSRM_Resource::Reset() {
  // Only the two lowest flag bits are cleared; the others survive, and so do m_ID and m_asset.
  m_uFlags &= ~3u;
  m_uFilePathHash = 0;
  m_uRelativePathHash = 0;
  // The manager is told once both hashes are 0, while the path texts are still there.
  if (m_pManager) m_pManager->OnPathChanged(this);
  m_SourceID = XID();
  m_VirtualFolder.Clear();
  m_Name.Clear();
  m_FilePath.Clear();
  m_RelativePath.Clear();
  m_ThemeID = XID();
  m_Domain = 0;
  m_pWadNode = nullptr;
  FreeRawData();
}

void WSRM_Resource::SetFilePath(const char* pszPath) {
  m_FilePath = pszPath;
  m_uFilePathHash = static_cast<uint32_t>(m_FilePath.Hash());
  m_RelativePath = m_FilePath;
  WSRM_System::RemoveRootText(m_RelativePath);
  m_uRelativePathHash = static_cast<uint32_t>(m_RelativePath.Hash());
  // Comes last, so that the manager finds the new paths and both new hashes in place.
  if (m_pManager) m_pManager->OnPathChanged(this);
}

// Takes over the buffer, which must come from new[] because FreeRawData uses delete[]. It must not
// be the buffer already held, since that one is freed first.
void WSRM_Resource::AdoptRawData(uint8_t* pData, uint32_t uSize) {
  FreeRawData();
  m_pRawData = pData;
  m_FileSize = pData ? uSize : 0;
}

void WSRM_Resource::FreeRawData() {
  delete[] m_pRawData;
  m_pRawData = nullptr;
  m_FileSize = 0;
}

XWadNode* WSRM_Resource::ArchiveNodeOf(XFile& rFile) {
  IXStream* pStream = rFile.GetStream();
  // Only an archive stream answers the flag.
  if (!pStream || !pStream->QueryFlag()) return nullptr;
  // The cast itself checks nothing; the flag tested above is what vouches for the stream's type.
  return static_cast<XWadStream*>(pStream)->GetNode();
}

XWadTexAtlas* WSRM_Resource::AtlasOf(const XWadNode* pNode) {
  const XWadNode* pAtlasNode = pNode ? pNode->GetAtlasNode() : nullptr;
  return pAtlasNode ? pAtlasNode->GetAtlas() : nullptr;
}

// Both outputs are cleared first, so each failure leaves size 0. The caller owns the returned
// buffer and frees it with delete[].
uint8_t* WSRM_Resource::ReadRawData(const char* pszPath, uint32_t& ruSize, XWadNode** ppNode) {
  ruSize = 0;
  if (ppNode) *ppNode = nullptr;
  XFile file;
  if (!pszPath || !*pszPath || FAILED(file.Open(pszPath, kOpen_Read)) || !file.IsOpen()) {
    QebDebugPrintf(0, "Problem Loading Resource File Raw Data [%s]\n", pszPath ? pszPath : "");
    return nullptr;
  }
  if (ppNode) {
    *ppNode = ArchiveNodeOf(file);
    // When the caller asks for the node, its atlas is uploaded right after opening, even if
    // reading the bytes fails later.
    if (XWadTexAtlas* pAtlas = AtlasOf(*ppNode)) pAtlas->Upload();
  }
  XStreamStats stats{};
  if (FAILED(file.Stat(&stats)) || stats.uSize == 0) return nullptr;
  uint8_t* pBuffer = new (std::nothrow) uint8_t[stats.uSize + 1u];
  QEB_ASSERT(pBuffer && "Problem Loading Raw Data - Out of Memory?");
  if (!pBuffer) return nullptr;
  uint32_t uRead = 0;
  // A partial read counts as a failure, so a returned buffer holds the full ruSize bytes plus the
  // terminator.
  if (FAILED(file.Read(pBuffer, stats.uSize, &uRead)) || uRead != stats.uSize) {
    QEB_ASSERT(0 && "bytesRead == fileSize");
    delete[] pBuffer;
    return nullptr;
  }
  pBuffer[stats.uSize] = 0;  // texts (prefab documents) end there
  ruSize = stats.uSize;
  return pBuffer;
}

bool WSRM_Resource::LoadRawData() {
  if (m_FilePath.IsEmpty()) return false;
  // A kind that needs no raw data succeeds without touching the file or the bytes it already
  // holds.
  if (!NeedsRawData()) return true;
  FreeRawData();
  uint32_t uSize = 0;
  m_pRawData = ReadRawData(WSRM_System::StoragePathOf(m_FilePath.c_str()).c_str(), uSize, &m_pWadNode);
  m_FileSize = m_pRawData ? uSize : 0;
  // The Part's rule: a file that does not read still answers true.
  return true;
}

// Calls the prepare callback without looking at m_asset and overwrites it; Prepare is the entry
// that returns an existing asset instead.
void* WSRM_Resource::MakeAsset() {
  const WSRM_PrepareCallback pfnPrepare = m_pManager ? m_pManager->GetPrepare() : nullptr;
  QEB_ASSERT(pfnPrepare && "func");
  if (!pfnPrepare) return nullptr;
  m_asset = pfnPrepare(this);
  if (!m_asset) WSRM_InternalWarn("Cannot Prepare Asset [%s]", m_FilePath.c_str());
  return m_asset;
}

void* WSRM_Resource::Prepare() {
  if (m_asset) return m_asset;
  return MakeAsset();
}

bool WSRM_Resource::Release() {
  const WSRM_ReleaseCallback pfnRelease = m_pManager ? m_pManager->GetRelease() : nullptr;
  // Without a release callback the asset and the raw data are kept, and the answer is still true.
  if (!m_asset || !pfnRelease) return true;
  // The callback runs while m_asset and the raw bytes are still set, as it gets nothing but the
  // resource to work from.
  pfnRelease(this);
  m_asset = nullptr;
  FreeRawData();
  return true;
}

uint32_t WSRM_Resource::Refresh() {
  // A resource that was never prepared is not prepared here. Without a refresh callback an
  // existing asset simply answers 1.
  if (!m_asset) return 0;
  const WSRM_RefreshCallback pfnRefresh = m_pManager ? m_pManager->GetRefresh() : nullptr;
  if (pfnRefresh) return pfnRefresh(this);
  return Prepare() != nullptr ? 1u : 0u;
}

// Only mode 2 does any work, and only while there is no asset. The one way to get false is a raw
// load with an empty file path; a prepare callback that returns null trips the assert but still
// ends in true.
bool WSRM_Resource::PrepareForMode(int32_t iMode) {
  if (iMode != 2 || m_asset) return true;
  if (m_pManager && m_pManager->GetLoadRawFirst() && !LoadRawData()) return false;
  if (m_pManager && m_pManager->GetPrepare()) {
    m_asset = m_pManager->GetPrepare()(this);
    QEB_ASSERT(m_asset && "m_asset");
  }
  return true;
}

// Compares without regard to case, so "ugc_public" gives 1. An unknown or null name is warned and
// gives 0, the same number as "DEV_Private", so the result alone does not show the failure.
int32_t WSRM_Resource::StringToDomain(const char* pszName) {
  for (int32_t i = 0; i < WSRM_ResourceDomain::kNumDomains; ++i)
    if (pszName && strcasecmp(pszName, DomainToString(i)) == 0) return i;
  QebDebugPrintf(0, "[WSRM_Resource::StringToDomain] WARNING! INVALID WSRM_ResourceDomain string passed: '%s'\n",
                 pszName ? pszName : "");
  WSRM_InternalWarn("[WSRM_Resource::StringToDomain] WARNING! INVALID WSRM_ResourceDomain string passed: '%s'",
                    pszName ? pszName : "");
  return 0;
}

namespace {

// The domains' names, made on the world system's string heap at start-up
// like every other world-system name, and freed at exit.
const WSRM_String g_DomainNames[WSRM_ResourceDomain::kNumDomains] = {"DEV_Private", "UGC_Public"};

}  // namespace

const char* WSRM_Resource::DomainToString(int32_t iDomain) {
  const bool bKnown = iDomain >= 0 && iDomain < WSRM_ResourceDomain::kNumDomains;
  QEB_ASSERT(bKnown && "domain < WSRM_ResourceDomain::kNumDomains");
  // An index out of range falls back to the first name, which keeps the array access within bounds
  // when asserts are off.
  return g_DomainNames[bKnown ? iDomain : 0].c_str();
}
