/*
 * Turns descriptor trees into lists of resource groups, kept by one controller per kind, and
 * answers lookups in those lists by index, name hash or GUI hash. A descriptor comes in plain or
 * enciphered; both readers parse it and pass the tree to ProcessDescriptor, which applies the
 * header (aliases, archive, translations) and then hands the groups that pass the type, date and
 * ownership checks to their controllers. Initialise fills the controller table, and GetInstance
 * runs it on first use. The ownership check compares against the groups listed so far, so the
 * game's own descriptors have to be processed before those of a user level.
 */
#include "game/saves/ResourceGroupMan.h"

#include <cfloat>
#include <cstring>
#include <strings.h>

#include "game/app/GameApp.h"
#include "game/app/GuiTextLib.h"
#include "game/gui/GuiHash.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/qebscript/Token.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XFile.h"
#include "qeb/stream/IXStream.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/XCryptSymKeyFile.h"
#include "qeb/xrm/XZipManager.h"

using QebScript::Datum;

static const QebClassInfo s_ResourceGroupManInfo = {
    "ResourceGroupMan", 0, sizeof(ResourceGroupMan), &CLSID_ResourceGroupMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass ResourceGroupMan::c_class(&s_ResourceGroupManInfo, &Service::c_class,
                                        &QebCreateTracked<ResourceGroupMan>, kCategoryService, nullptr);

namespace ResourceGroupManDetail {

// This text has to be kept in step by hand with the case labels in CheckServed, which reports it.
constexpr const char* kServedKinds =
    "eType == kResourceType_Theme || eType == kResourceType_Speech || eType == kResourceType_GraveStone || eType == "
    "kResourceType_Scheme || eType == kResourceType_ZarnAttachment || eType == kResourceType_VictoryDance || eType == "
    "kResourceType_Missions || eType == kResourceType_DLC || eType == kResourceType_UGC || eType == "
    "kResourceType_ProgressLocks || eType == kResourceType_FMODEventFile || eType == kResourceType_ShaderLibrary || "
    "eType == kResourceType_UGCMissions || eType == kResourceType_FanFare";

// The queries serve fourteen kinds; any other is reported and then served
// like them (so the enabled lists still answer).
void CheckServed(RGM_ResourceTypeEnum eType) {
  // kResourceType_EquipEnabled and kResourceType_VehicleEnabled have controllers as well but fall
  // into the default branch, so a query for them is reported before it is answered.
  switch (eType) {
    case kResourceType_Theme:
    case kResourceType_Speech:
    case kResourceType_GraveStone:
    case kResourceType_Scheme:
    case kResourceType_ZarnAttachment:
    case kResourceType_VictoryDance:
    case kResourceType_Missions:
    case kResourceType_DLC:
    case kResourceType_UGC:
    case kResourceType_ProgressLocks:
    case kResourceType_FMODEventFile:
    case kResourceType_ShaderLibrary:
    case kResourceType_UGCMissions:
    case kResourceType_FanFare:
      return;
    default:
      QebAssertFailed("ResourceGroupMan", __LINE__, kServedKinds);
  }
}

// A descriptor's key read by the script reader, which reports it missing.
void ReadPathKey(const Datum* pBlock, const char* pszKey, XString& out) {
  // The failure is not passed back. The caller sees only the text in out and takes an empty one as
  // "not given".
  const HRESULT hRes = QebScript::ToString(pBlock, pszKey, out);
  if (FAILED(hRes)) QebAssertFailed("ResourceGroupMan", __LINE__, "XSUCCEEDED(hRes)");
}

// Limits an alias to ASCII letters, digits and underscores, because MayBindAlias appends a colon
// and resolves the result as a path. "level_01" passes; "data:", "a/b", an empty string and null
// do not.
bool IsPlainAliasName(const char* psz) {
  if (!psz || !*psz) return false;
  for (; *psz; ++psz) {
    const char c = *psz;
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// On success the caller takes over the reference in *ppArchive, which MountZip does with Attach.
// When the zip manager cannot be had, *ppArchive is null and the result is E_FAIL.
HRESULT OpenZipArchive(IXStream* pStream, IXStorage** ppArchive) {
  *ppArchive = nullptr;
  IXUnknown* pObject = Qebmo::GetInstance()->GetObject(CLSID_XZipManager);
  void* pOut = nullptr;
  if (!pObject || FAILED(pObject->QueryInterface(IID_IXZipManager, &pOut))) return E_FAIL;
  auto* pZip = static_cast<IXZipManager*>(pOut);
  const HRESULT hRes = pZip->OpenArchive(pStream, ppArchive);
  // Pairs with the reference that QueryInterface added; the manager is needed only for the one
  // call.
  pZip->Release();
  return hRes;
}

// The kind fills the upper 32 bits and the name hash the lower, so one name under two kinds gives
// two keys. Kind 2 with hash 0x1234 becomes 0x0000000200001234.
uint64_t GroupKey(RGM_ResourceTypeEnum eType, uint32_t uNameHash) {
  return (static_cast<uint64_t>(eType) << 32) | uNameHash;
}

}  // namespace ResourceGroupManDetail

using ResourceGroupManDetail::CheckServed;

// The new object becomes the one GetInstance returns. The controllers are not built here but in
// Initialise.
ResourceGroupMan::ResourceGroupMan() {
  if (m_pTheInstance != nullptr) QebAssertFailed("ResourceGroupMan", __LINE__, "m_pTheInstance == 0");
  m_pTheInstance = this;
}

ResourceGroupMan::~ResourceGroupMan() {
  if (m_pTheInstance == nullptr) QebAssertFailed("ResourceGroupMan", __LINE__, "m_pTheInstance != 0");
  // Only the registered object clears the pointer, so destroying another one leaves the registered
  // one reachable.
  if (m_pTheInstance == this) m_pTheInstance = nullptr;
  m_ZipMounts.clear();
  for (ResourceGroupControllerBase*& pController : m_resourceGroupTypes) {
    delete pController;
    pController = nullptr;
  }
}

// Does not create a manager: null means that none has been constructed. The initialised flag makes
// later calls a plain pointer read.
ResourceGroupMan* ResourceGroupMan::GetInstance() {
  if (m_pTheInstance != nullptr && !m_pTheInstance->m_bInitialised) m_pTheInstance->Initialise();
  return m_pTheInstance;
}

// A slot is filled only while it is null, so a second call keeps the controllers and the groups
// they already list. A kind without a line here keeps a null slot, which is why users of the table
// test the pointer first. A new kind needs a line here, and one in CheckServed if the queries are
// to serve it without a report.
HRESULT ResourceGroupMan::Initialise() {
#define QEB_RG_CREATE(Class, Kind)                                                                     \
  if (m_resourceGroupTypes[Kind] == nullptr) m_resourceGroupTypes[Kind] = new Class();                \
  if (m_resourceGroupTypes[Kind] == nullptr)                                                           \
    QebAssertFailed("ResourceGroupMan", __LINE__, "m_resourceGroupTypes[" #Kind "] != NULL");
  QEB_RG_CREATE(RGVictoryDance, kResourceType_VictoryDance)
  QEB_RG_CREATE(RGFanfare, kResourceType_FanFare)
  QEB_RG_CREATE(RGGraveStone, kResourceType_GraveStone)
  QEB_RG_CREATE(RGSpeech, kResourceType_Speech)
  QEB_RG_CREATE(RGCampaign, kResourceType_Missions)
  QEB_RG_CREATE(RGDlc, kResourceType_DLC)
  QEB_RG_CREATE(RGUgc, kResourceType_UGC)
  QEB_RG_CREATE(RGZarnAttachment, kResourceType_ZarnAttachment)
  QEB_RG_CREATE(RGScheme, kResourceType_Scheme)
  QEB_RG_CREATE(RGTheme, kResourceType_Theme)
  QEB_RG_CREATE(RGProgressLocks, kResourceType_ProgressLocks)
  QEB_RG_CREATE(RGFMODEventFile, kResourceType_FMODEventFile)
  QEB_RG_CREATE(RGShaderLibrary, kResourceType_ShaderLibrary)
  QEB_RG_CREATE(RGUGCMissions, kResourceType_UGCMissions)
  QEB_RG_CREATE(RGEquipEnabled, kResourceType_EquipEnabled)
  QEB_RG_CREATE(RGVehicleEnabled, kResourceType_VehicleEnabled)
#undef QEB_RG_CREATE
  m_bInitialised = true;
  return S_OK;
}

float ResourceGroupMan::LogicalUpdate(float) { return FLT_MAX; }
float ResourceGroupMan::GraphicalUpdate(float) { return FLT_MAX; }

// Folder and file are joined without a separator, so the folder has to bring its own ending:
// "currentUGC:" and "groups.txt" give "currentUGC:groups.txt". The folder is also passed on alone,
// because the ownership checks and the root alias depend on it.
void ResourceGroupMan::ReadResourceGroupFile(const char* pszFolder, const char* pszFile) {
  XString path;
  path.Format("%s%s", pszFolder ? pszFolder : "", pszFile ? pszFile : "");
  QebPtr<Datum> pDescriptor = Datum::Load(path.c_str());
  if (!pDescriptor) return;
  // The totals before and after are subtracted for the log, so groups that ProcessDescriptor skips
  // do not show up in the number.
  const uint32_t uBefore = CountAllGroups();
  ProcessDescriptor(pszFolder, pDescriptor.Get());
  GameApp::Log(20, "ResourceGroupMan", "%s: %u groups listed", path.c_str(), CountAllGroups() - uBefore);
}

uint32_t ResourceGroupMan::CountAllGroups() const {
  uint32_t uCount = 0;
  for (const ResourceGroupControllerBase* pController : m_resourceGroupTypes)
    if (pController) uCount += pController->GetCount();
  return uCount;
}

void ResourceGroupMan::ReadEncryptedResourceGroupFile(const char* pszFolder, const char* pszFile) {
  XString path;
  path.Format("%s%s", pszFolder ? pszFolder : "", pszFile ? pszFile : "");
  // The key is the archive password's setting, the same that opens the
  // script archive; it is never logged.
  uint8_t aKey[32] = {};
  // Without the key the file is not even looked for, so this entry is logged whether or not the
  // file exists.
  if (!GameApp::GetDataFileKey(aKey)) {
    GameApp::Log(30, "ResourceGroupMan", "%s cannot be read: the data-file key setting %s is not set", path.c_str(),
                 GameApp::kScriptArchivePasswordSetting);
    return;
  }
  IXMemoryMappedStream* pPlain = nullptr;
  const HRESULT hRes = QebReadCryptFile(path.c_str(), aKey, &pPlain);
  std::memset(aKey, 0, sizeof(aKey));
  if (FAILED(hRes) || pPlain == nullptr) {
    // A pack that is not there is no error; one that cannot be read is.
    XFile probe;
    // Opening the path again tells the two cases apart: if it opens, the file is there and a
    // failing hRes is asserted; if not, the method returns silently.
    if (SUCCEEDED(probe.Open(path.c_str(), kOpen_Read))) QEB_ASSERT(((HRESULT)(hRes) >= 0));
    return;
  }
  QebPtr<IXStream> pStream;
  // Attach takes over the reference handed out by QebReadCryptFile, so the stream lasts through
  // the parse below and is released when the method returns.
  pStream.Attach(pPlain);
  QebPtr<Datum> pTweaks = Datum::Load(path.c_str(), pStream.Get());
  if (!pTweaks) {
    QEB_ASSERT(pTweaks != 0);
    return;
  }
  ProcessDescriptor(pszFolder, pTweaks.Get());
}

// Compares the first eleven characters without regard to case, so "CURRENTUGC:maps/" counts as a
// user level's folder. "currentUGC" without its colon does not, and neither does null.
bool ResourceGroupMan::IsOthersFolder(const char* pszFolder) const {
  return pszFolder && strncasecmp(pszFolder, "currentUGC:", 11) == 0;
}

// An alias counts as free when the default file system fails to resolve "name:"; success means
// that something is already bound to it. Without a file system nothing can be checked, so the
// answer is no.
bool ResourceGroupMan::MayBindAlias(const char* pszAlias) const {
  if (!ResourceGroupManDetail::IsPlainAliasName(pszAlias)) return false;
  IXStorage* pRoot = QebGetDefaultFileSystem();
  if (!pRoot) return false;
  XString strAlias;
  strAlias.Format("%s:", pszAlias);
  XString strResolved;
  IXStorage* pIgnored = nullptr;
  return FAILED(pRoot->ResolvePath(strAlias.c_str(), strResolved, &pIgnored));
}

// A group is the game's own when it is listed under this kind and its key is not in
// m_OthersGroups. A name that is not listed yet gives false, which is what lets a user level add
// new groups.
bool ResourceGroupMan::IsBuiltInGroup(RGM_ResourceTypeEnum eType, uint32_t uNameHash) const {
  uint32_t uIndex = 0;
  if (FAILED(FindResourceGroupIndexByHash(eType, uNameHash, &uIndex))) return false;
  const uint64_t uKey = ResourceGroupManDetail::GroupKey(eType, uNameHash);
  for (uint64_t u : m_OthersGroups)
    if (u == uKey) return false;
  return true;
}

// Works through the header first and the groups after it. A refused alias, archive or group is
// logged or skipped by itself and the rest of the descriptor still counts; the caller gets no
// result.
void ResourceGroupMan::ProcessDescriptor(const char* pszFolder, Datum* pDescriptor) {
  if (!pDescriptor) return;
  if (!pszFolder) pszFolder = "";
  // Callers normally come through GetInstance; one holding the manager
  // itself still finds the controllers.
  if (!m_bInitialised) Initialise();
  const bool bOthers = IsOthersFolder(pszFolder);
  IXStorage* pRoot = QebGetDefaultFileSystem();
  Datum* pHeader = pDescriptor->FindChild("Header");
  // With a header the group loop starts at child 1, so the Header node has to be the descriptor's
  // first child. A header and three groups give children 1 to 3.
  const uint32_t uStart = pHeader ? 1u : 0u;
  uint32_t uVersion = 0;
  if (pHeader) {
    if (const Datum* pPaths = pHeader->FindChild("Paths")) {
      XString strRoot;
      ResourceGroupManDetail::ReadPathKey(pPaths, "RootMappedPath", strRoot);
      if (!strRoot.IsEmpty()) {
        // Only a user level's alias is tested; the game's own descriptors may bind a name that
        // already resolves.
        if (bOthers && !MayBindAlias(strRoot.c_str())) {
          GameApp::Log(30, "ResourceGroupMan", "%s: a user level may not bind the alias \"%s\"", pszFolder,
                       strRoot.c_str());
        } else if (pRoot) {
          pRoot->AddAlias(strRoot.c_str(), pszFolder, nullptr);
        }
      }
      XString strZip;
      XString strZipMapped;
      ResourceGroupManDetail::ReadPathKey(pPaths, "DataZip", strZip);
      ResourceGroupManDetail::ReadPathKey(pPaths, "ZipMappedPath", strZipMapped);
      // One of the two keys is enough to go on, since MountZip accepts an empty archive path or an
      // empty alias.
      if (!strZip.IsEmpty() || !strZipMapped.IsEmpty()) {
        const size_t uFolderLength = std::strlen(pszFolder);
        // The archive path has to begin with the descriptor's folder, ignoring case, and must not
        // contain "..". For the folder "currentUGC:", "currentUGC:data.zip" passes while
        // "currentUGC:../data.zip" and "game:data.zip" do not. An empty path passes because there
        // is nothing to open.
        const bool bZipInside = strZip.IsEmpty() || (strncasecmp(strZip.c_str(), pszFolder, uFolderLength) == 0 &&
                                                     std::strstr(strZip.c_str(), "..") == nullptr);
        // MayBindAlias rejects an empty name, so a user level that gives an archive without an
        // alias is refused as well.
        if (bOthers && (!bZipInside || !MayBindAlias(strZipMapped.c_str()))) {
          GameApp::Log(30, "ResourceGroupMan", "%s: a user level's archive \"%s\" or alias \"%s\" is refused",
                       pszFolder, strZip.c_str(), strZipMapped.c_str());
        } else {
          MountZip(strZip.c_str(), strZipMapped.c_str());
        }
      }
    }
    XString strTranslations;
    if (SUCCEEDED(QebScript::ToString(pHeader, "?Translations", strTranslations)) && !strTranslations.IsEmpty()) {
      GameApp* pApp = GameApp::GetInstance();
      if (pApp && !pApp->IsLanguageSet()) QebAssertFailed("ResourceGroupMan", __LINE__, "m_bLanguageIsSet");
      const int32_t iLanguage = pApp ? pApp->GetLanguage() : 0;
      XString strPath;
      // The alias is fixed to "bootData" and the descriptor supplies only the name part. "Extra"
      // with language 3 gives "bootData:/language/Extra_AllTextFra.bin".
      GetLanguageFilePath(static_cast<uint32_t>(iLanguage), "bootData", strTranslations.c_str(), strPath);
      GuiTextLib::AddTextFile(iLanguage, strPath.c_str());
    }
    // The version belongs to the whole descriptor and is stamped on the groups added below.
    // Without a header it stays 0.
    QebScript::ToNumber(pHeader, "Version", uVersion);
  }

  const uint32_t uCount = pDescriptor->GetChildCount();
  for (uint32_t i = uStart; i < uCount; ++i) {
    Datum* pGroup = pDescriptor->GetChild(i);
    // Starts out of range, and both the result and the value are tested below, because uType goes
    // on to index m_resourceGroupTypes.
    uint32_t uType = kResourceType_Max;
    const HRESULT hType = QebScript::ToIndex(pGroup, "Type", uType, kResourceType_Max, g_aResourceTypeNames);
    if (FAILED(hType) || uType >= kResourceType_Max) {
      GameApp::Log(30, "ResourceGroupMan", "%s: group \"%s\": Type Not Defined (0x%08X)", pszFolder,
                   pGroup->GetNameText(), static_cast<uint32_t>(hType));
      QebAssertFailed("ResourceGroupMan", __LINE__,
                      "Type Not Defined how am I supposed to know what resource group it should be part of");
      continue;
    }
    const RGM_ResourceTypeEnum eType = static_cast<RGM_ResourceTypeEnum>(uType);
    // The dates are optional; a group without them skips this test. A dated group is judged only
    // here, while the descriptor is read, so it is not dropped when its window closes later in the
    // run.
    if (const Datum* pDates = pGroup->FindChild("AvailableDates")) {
      AvailableDates window;
      // A window missing one of its keys cannot be placed in the year: the
      // reader has reported the key, and the group stays out.
      const bool bComplete = SUCCEEDED(QebScript::ToNumber(pDates, "Month", window.Month)) &&
                             SUCCEEDED(QebScript::ToNumber(pDates, "Day", window.Day)) &&
                             SUCCEEDED(QebScript::ToNumber(pDates, "NumDays", window.NumDays));
      // Zero stands for "not read yet", so SetWindowTime(0) makes the next dated group read the
      // clock again.
      if (m_CurrentTime == 0) m_CurrentTime = GetCurrentTime();
      if (!bComplete || !IsWithinAvailableDates(window, m_CurrentTime)) continue;
    }
    ResourceGroupControllerBase* pController = m_resourceGroupTypes[eType];
    if (pController == nullptr) {
      QEB_ASSERT(pController != NULL);
      continue;
    }
    const uint32_t uNameHash = pGroup->GetNameHash();
    if (bOthers) {
      // This check has to come before the key is recorded. IsBuiltInGroup takes a recorded key as
      // not the game's own, so recording first would let a user level displace any group.
      if (IsBuiltInGroup(eType, uNameHash)) {
        GameApp::Log(30, "ResourceGroupMan", "%s: group \"%s\" may not replace the game's own", pszFolder,
                     pGroup->GetNameText());
        continue;
      }
      // The recorded key also lets a later user descriptor bring the same name again.
      m_OthersGroups.push_back(ResourceGroupManDetail::GroupKey(eType, uNameHash));
    }
    ResourceGroup group;
    group.uVersion = uVersion;
    group.pDatum = pGroup;
    pController->AddGroup(group);
  }
}

// Starts from 5381, multiplies by 33 for each byte and XORs the byte in, wrapping at 32 bits. For
// "a" (97), 5381 * 33 = 177573, and XOR 97 gives 177604. Null and empty text both give 5381. The
// unsigned cast keeps a byte above 127 from spreading sign bits into the upper part of h.
uint32_t ResourceGroupMan::PathHash(const char* pszText) {
  uint32_t h = 5381u;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText ? pszText : ""); *p; ++p)
    h = (h * 33u) ^ *p;
  return h;
}

// Mounts an archive once per path text and binds the alias to it. The comparison uses the hash,
// which keeps case, so "Data.zip" and "data.zip" are two mounts.
void ResourceGroupMan::MountZip(const char* pszDataZip, const char* pszZipMappedPath) {
  if (!pszDataZip) pszDataZip = "";
  if (!pszZipMappedPath) pszZipMappedPath = "";
  const uint32_t uHash = PathHash(pszDataZip);
  // A repeated path returns before the alias step, so the first call for an archive decides its
  // alias. Entries with hash 0 hold no opened file and are passed over.
  for (const ZipMount& mount : m_ZipMounts)
    if (mount.uPathHash != 0 && mount.uPathHash == uHash) return;
  // The entry is added before the file is tried, so GetZipMountCount also counts mounts whose file
  // did not open or was not given.
  m_ZipMounts.emplace_back();
  ZipMount& mount = m_ZipMounts.back();
  if (*pszDataZip) {
    XFile file;
    if (SUCCEEDED(file.Open(pszDataZip, kOpen_Read))) {
      IXStorage* pArchive = nullptr;
      const HRESULT hRes = ResourceGroupManDetail::OpenZipArchive(file.GetStream(), &pArchive);
      QEB_ASSERT(((HRESULT)(hRes) >= 0));
      mount.pArchive.Attach(pArchive);
      // The entry keeps its own hold on the stream because file goes out of scope at the end of
      // this block, while the archive stays mounted.
      mount.pStream = file.GetStream();
      // Stored only once the file has opened. A file that could not be opened leaves 0, which the
      // search above ignores, so a later call tries it again.
      mount.uPathHash = uHash;
    }
  }
  // The alias leads to the root of the archive. It is added even when the entry has no archive, in
  // which case the storage passed is null.
  if (IXStorage* pRoot = QebGetDefaultFileSystem())
    if (*pszZipMappedPath) pRoot->AddAlias(pszZipMappedPath, "\\", mount.pArchive.Get());
}

// Picks the file suffix by language number. Language 4 with the alias "bootData" and the name
// "Pack" gives "bootData:/language/Pack_AllTextGer.bin". A null alias or name is formatted as
// empty text.
void ResourceGroupMan::GetLanguageFilePath(uint32_t uLanguage, const char* pszAlias, const char* pszName,
                                           XString& out) {
  const char* pszFormat = nullptr;
  switch (uLanguage) {
    case 1: pszFormat = "%s:/language/%s_AllTextUsa.bin"; break;
    case 3: pszFormat = "%s:/language/%s_AllTextFra.bin"; break;
    case 4: pszFormat = "%s:/language/%s_AllTextGer.bin"; break;
    case 5: pszFormat = "%s:/language/%s_AllTextIta.bin"; break;
    case 6: pszFormat = "%s:/language/%s_AllTextJpn.bin"; break;
    case 7: pszFormat = "%s:/language/%s_AllTextPol.bin"; break;
    case 8: pszFormat = "%s:/language/%s_AllTextRus.bin"; break;
    case 9: pszFormat = "%s:/language/%s_AllTextSpa.bin"; break;
    case 10: pszFormat = "%s:/language/%s_AllTextPor.bin"; break;
    // Numbers without a case of their own, 0 and 2 among them, get the English text, or the US
    // text when the region is 1 or no file for them is listed above.
    default: {
      const GameApp* pApp = GameApp::GetInstance();
      const bool bUs = pApp && pApp->GetRegion() == 1;
      pszFormat = bUs ? "%s:/language/%s_AllTextUsa.bin" : "%s:/language/%s_AllTextEng.bin";
    }
  }
  out.Format(pszFormat, pszAlias ? pszAlias : "", pszName ? pszName : "");
}

int64_t ResourceGroupMan::GetCurrentTime() { return static_cast<int64_t>(::time(nullptr)); }

// Measures the days from the window's start to now, first with this year's start and then with
// last year's, so that a window may run across New Year. For Month 12, Day 20, NumDays 20 and a
// date of 5 January, this year's start lies ahead and gives a negative number; last year's gives
// 16 days, which is within 20.
bool ResourceGroupMan::IsWithinAvailableDates(const AvailableDates& window, int64_t iNow) {
  const time_t now = static_cast<time_t>(iNow);
  struct tm local {};
  // A time that cannot be broken down into a local date lets the group in rather than keeping it
  // out.
  if (localtime_r(&now, &local) == nullptr) return true;
  for (int32_t iTry = 0; iTry < 2; ++iTry) {
    // The copy keeps the current hour, minute and second, so on the start day itself the
    // difference is 0 whatever the time of day.
    struct tm start = local;
    start.tm_mon = window.Month - 1;
    start.tm_mday = window.Day;
    start.tm_year = local.tm_year - iTry;
    // Lets mktime work out daylight saving for the start date. Keeping the flag of the current
    // date would shift a winter start by an hour when it is computed in summer.
    start.tm_isdst = -1;
    const time_t startTime = mktime(&start);
    const double fDays = static_cast<double>(iNow - static_cast<int64_t>(startTime)) / 60.0 / 60.0 / 24.0;
    // Both ends count as inside: NumDays 0 still matches the start day, and NumDays 1 also matches
    // the day after.
    if (fDays >= 0.0 && static_cast<double>(window.NumDays) >= fDays) return true;
  }
  return false;
}

// Also null for a kind that Initialise does not create, and for any kind before Initialise has
// run.
ResourceGroupControllerBase* ResourceGroupMan::GetController(RGM_ResourceTypeEnum eType) const {
  return eType < kResourceType_Max ? m_resourceGroupTypes[eType] : nullptr;
}

uint32_t ResourceGroupMan::GetResourceGroupCount(RGM_ResourceTypeEnum eType) const {
  CheckServed(eType);
  const ResourceGroupControllerBase* pController = GetController(eType);
  return pController ? pController->GetCount() : 0;
}

// The node stays held by the controller's list and the caller gets no reference of its own. A
// missing controller gives null silently, while an index past the end is asserted first.
Datum* ResourceGroupMan::GetResourceGroupDatum(RGM_ResourceTypeEnum eType, uint32_t uResourceGroupIndex) const {
  CheckServed(eType);
  ResourceGroupControllerBase* pController = GetController(eType);
  if (!pController) return nullptr;
  if (uResourceGroupIndex >= pController->GetCount()) {
    QEB_ASSERT(uResourceGroupIndex < pController->GetCount());
    return nullptr;
  }
  return pController->GetGroup(uResourceGroupIndex)->pDatum.Get();
}

// Returns 0 both for a missing controller and for an index past the end; unlike
// GetResourceGroupDatum, it asserts in both cases.
uint32_t ResourceGroupMan::GetResourceGroupNameHash(RGM_ResourceTypeEnum eType, uint32_t uResourceGroupIndex) const {
  CheckServed(eType);
  ResourceGroupControllerBase* pController = GetController(eType);
  if (!pController) {
    QEB_ASSERT(pController != NULL);
    return 0;
  }
  if (uResourceGroupIndex >= pController->GetCount()) {
    QEB_ASSERT(pController->GetCount() > uResourceGroupIndex);
    return 0;
  }
  return pController->GetGroup(uResourceGroupIndex)->pDatum->GetNameHash();
}

// Walks the list and returns the first match. A miss is silent and leaves *puIndex unchanged, and
// CheckServed is not called, so IsBuiltInGroup and FindResourceTypeOfGroup can probe any kind
// without causing reports.
HRESULT ResourceGroupMan::FindResourceGroupIndexByHash(RGM_ResourceTypeEnum eType, uint32_t uNameHash,
                                                       uint32_t* puIndex) const {
  ResourceGroupControllerBase* pController = GetController(eType);
  if (!pController) return E_FAIL;
  const uint32_t uCount = pController->GetCount();
  for (uint32_t i = 0; i < uCount; ++i)
    if (pController->GetGroup(i)->pDatum->GetNameHash() == uNameHash) {
      if (puIndex) *puIndex = i;
      return S_OK;
    }
  return E_FAIL;
}

// Hashes the name the way the script reader's tokens are hashed, then searches by hash. A null
// name is looked up as empty text.
HRESULT ResourceGroupMan::FindResourceGroupIndex(RGM_ResourceTypeEnum eType, const char* pszName,
                                                 uint32_t* puIndex) const {
  return FindResourceGroupIndexByHash(eType, QebScript::Token::CalcHash(pszName ? pszName : ""), puIndex);
}

// For callers that expect the group to exist: a miss is reported here, whereas
// FindResourceGroupIndexByHash only returns a failure.
Datum* ResourceGroupMan::GetResourceGroupDatumByHash(RGM_ResourceTypeEnum eType, uint32_t uNameHash,
                                                     uint32_t* puIndex) const {
  CheckServed(eType);
  ResourceGroupControllerBase* pController = GetController(eType);
  if (!pController) return nullptr;
  uint32_t uIndex = 0;
  if (FAILED(FindResourceGroupIndexByHash(eType, uNameHash, &uIndex))) {
    QebAssertFailed("ResourceGroupMan", __LINE__,
                    "hash parameter doesn't match name hash of any entry in specified resource group");
    return nullptr;
  }
  if (puIndex) *puIndex = uIndex;
  return pController->GetGroup(uIndex)->pDatum.Get();
}

// A Gui::Hash cannot be compared with a node's name hash, so it is computed from each group's name
// text during the walk. The cost grows with the list on every call.
HRESULT ResourceGroupMan::FindResourceGroupIndexByGuiHash(RGM_ResourceTypeEnum eType, const Gui::Hash& hash,
                                                          uint32_t* puIndex) const {
  CheckServed(eType);
  ResourceGroupControllerBase* pController = GetController(eType);
  if (!pController) return E_FAIL;
  const uint32_t uCount = pController->GetCount();
  for (uint32_t i = 0; i < uCount; ++i)
    if (Gui::Hash(pController->GetGroup(i)->pDatum->GetNameText()) == hash) {
      if (puIndex) *puIndex = i;
      return S_OK;
    }
  QebAssertFailed("ResourceGroupMan", __LINE__, "Couldn't find resource group!");
  return E_FAIL;
}

// Tries the kinds in ascending order, so a name listed under several kinds gives the lowest one.
// kResourceType_Max means that no kind lists it.
RGM_ResourceTypeEnum ResourceGroupMan::FindResourceTypeOfGroup(const char* pszName) const {
  for (uint32_t u = 0; u < kResourceType_Max; ++u)
    if (SUCCEEDED(FindResourceGroupIndex(static_cast<RGM_ResourceTypeEnum>(u), pszName, nullptr)))
      return static_cast<RGM_ResourceTypeEnum>(u);
  return kResourceType_Max;
}

// Adds a group without the date and ownership checks of ProcessDescriptor, and leaves uVersion at
// its default. No key is recorded, so a new name added here counts as the game's own. pDatum must
// not be null, because the lookups read its name without a test.
void ResourceGroupMan::AddResourceGroup(RGM_ResourceTypeEnum eType, Datum* pDatum) {
  if (eType >= kResourceType_Max) QebAssertFailed("ResourceGroupMan", __LINE__, "eType < RGM_ResourceTypeEnum::kResourceType_Max");
  CheckServed(eType);
  ResourceGroupControllerBase* pController = GetController(eType);
  if (!pController) return;
  ResourceGroup group;
  group.pDatum = pDatum;
  pController->AddGroup(group);
}

// An index past the end is reported and changes nothing. Indexes found before a removal should be
// looked up again afterwards.
void ResourceGroupMan::RemoveResourceGroup(RGM_ResourceTypeEnum eType, uint32_t uIndex) {
  if (eType >= kResourceType_Max) QebAssertFailed("ResourceGroupMan", __LINE__, "eType < kResourceType_Max");
  CheckServed(eType);
  ResourceGroupControllerBase* pController = GetController(eType);
  if (!pController) return;
  if (uIndex >= pController->GetCount()) {
    QebAssertFailed("ResourceGroupMan", __LINE__, "uGroupIndex < pController->GetCount()");
    return;
  }
  pController->RemoveGroup(uIndex);
}

// Acts on the controller alone; the zip mounts, the aliases and the keys in m_OthersGroups stay as
// they are.
void ResourceGroupMan::ClearResourceGroups(RGM_ResourceTypeEnum eType) {
  if (eType >= kResourceType_Max) QebAssertFailed("ResourceGroupMan", __LINE__, "eType < RGM_ResourceTypeEnum::kResourceType_Max");
  CheckServed(eType);
  if (ResourceGroupControllerBase* pController = GetController(eType)) pController->Clear();
}
