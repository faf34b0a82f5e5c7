/*
 * Keeps one manager per resource type and finds, creates, refreshes and destroys UI resources
 * through them by name or by id. Initialise has to run first, since it makes the managers that
 * hooks, list reading and look-ups depend on. In legacy mode a look-up first maps the name or id
 * to that of a shared pack, then runs again with the legacy bit cleared. While the resource log is
 * on, each finished look-up is noted there, and a found texture's pixels are examined to tell a
 * placeholder from a real picture.
 */
#include "common/ui/cRM_System.h"

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "common/ui/cRM_Kinds.h"
#include "common/ui/cRM_Texture.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XResourceLog.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XImageFiles.h"
#include "qeb/xs/XImageRegion.h"
#include "qeb/xwad/XWadArchive.h"
#include "qeb/xwad/XWadDir.h"
#include "qeb/xwad/XWadNode.h"
#include "qeb/xwad/XWadSystem.h"

namespace {

// One manager to set up; its place in m_pManagers is uType - kFirstType.
struct RM_SystemTypeRow {
  uint16_t uType;
  int32_t iCapacity;
};
// The managers that are initialised, with their capacities; fonts (9007)
// have none.
constexpr RM_SystemTypeRow kRM_SystemTypes[] = {
    {cRM_System::kTypeScene, 200}, {cRM_System::kTypeAnimation, 100}, {cRM_System::kTypeTexture, 40000},
    {cRM_System::kTypeSound, 100}, {cRM_System::kTypeMenu, 100},      {cRM_System::kTypeLib, 200},
    {cRM_System::kTypeVideo, 200},
};

// Stands in when no refresh hook is registered. Refresh calls its hook just for a resource that
// has an asset, so on that path this hands back the existing one.
void* RM_SystemDefaultRefresh(cRM_Resource* pResource) { return pResource ? pResource->GetAsset() : nullptr; }

// Clears the legacy bit for the length of one inner look-up.
class RM_SystemLegacyOff {
 public:
  // Use it only where the bit is known to be set: the destructor sets it without asking how it was
  // before, so elsewhere it would switch legacy mode on. It changes the flags in place, which
  // keeps changes made to other bits meanwhile.
  explicit RM_SystemLegacyOff(uint32_t& rFlags) : m_rFlags(rFlags) { m_rFlags &= ~cRM_System::kFlagLegacy; }
  ~RM_SystemLegacyOff() { m_rFlags |= cRM_System::kFlagLegacy; }
  RM_SystemLegacyOff(const RM_SystemLegacyOff&) = delete;
  RM_SystemLegacyOff& operator=(const RM_SystemLegacyOff&) = delete;

 private:
  uint32_t& m_rFlags;
};

}  // namespace

cRM_System* cRM_System::GetInstance() {
  static cRM_System s_System;
  return &s_System;
}

cRM_System::~cRM_System() = default;

bool cRM_System::Initialise(cVUZ_Paths* /*pPaths*/, int32_t iMode, bool bLegacyMode) {
  if (bLegacyMode)
    m_uFlags |= kFlagLegacy;
  else
    m_uFlags &= ~kFlagLegacy;
  QEB_ASSERT(iMode < kModeMax && "mode < RMUI_MODE_MAX");
  m_iMode = iMode;
  // The array is made once and kept when Initialise is called again. The nothrow form turns a
  // failed allocation into the null tested below instead of an exception.
  if (!m_pManagers) m_pManagers.reset(new (std::nothrow) cRM_Manager[kNumManagers]);
  QEB_ASSERT(m_pManagers && "m_managers");
  if (!m_pManagers) return false;
  for (const RM_SystemTypeRow& row : kRM_SystemTypes) m_pManagers[row.uType - kFirstType].Initialise(row.iCapacity, row.uType);
  m_uFlags |= kFlagReady;
  return true;
}

// Leaves the managers, their resources and the ready flag alone. Clearing the folder keeps the
// next list from starting in the last one's.
void cRM_System::Reset() {
  m_strBasePath.clear();
  m_strCurrentFolder.clear();
  m_uFlags &= ~kFlagLegacy;
  for (XID& rCursor : m_Cursors) rCursor.Clear();
}

void cRM_System::DestroyAllResources() {
  if (!m_pManagers) return;
  for (uint32_t i = 0; i < kNumManagers; ++i) {
    cRM_Manager& rManager = m_pManagers[i];
    if (!rManager.HasSlots()) continue;
    const uint16_t uType = rManager.GetType();
    const uint32_t uHighest = rManager.GetHighest();
    // Starts at 1, because index 0 in an id means no resource.
    for (uint32_t j = 1; j <= uHighest; ++j) {
      // Unload has to come before Destroy: the resource's own destructor does not call the destroy
      // hook, so the asset would be left behind.
      if (cRM_Resource* pResource = rManager.GetSlot(j)) pResource->Unload();
      rManager.Destroy(static_cast<uint16_t>(j));
    }
    rManager.Initialise(static_cast<int32_t>(rManager.GetSlotCount()) - 2, uType);
  }
  // PrepareAll now refuses until Initialise or the end tag of a list sets the flag again.
  m_uFlags &= ~kFlagReady;
}

// Null before Initialise, for a type out of range and for a manager without slots, such as the one
// for fonts. Callers take null as a type that holds nothing.
cRM_Manager* cRM_System::GetManager(uint16_t uType) {
  if (!m_pManagers || uType < kFirstType || uType >= kTypeMax) return nullptr;
  cRM_Manager* pManager = &m_pManagers[uType - kFirstType];
  return pManager->HasSlots() ? pManager : nullptr;
}

void cRM_System::RegisterCallbacks(uint16_t uType, cRM_Manager::PrepareHook pfnPrepare,
                                   cRM_Manager::DestroyHook pfnDestroy, cRM_Manager::RefreshHook pfnRefresh,
                                   int32_t iLoadRawFirst) {
  // Hooks given before Initialise has made the managers are dropped without a word, so the order
  // of the calls matters.
  if (uType < kFirstType || uType >= kTypeMax || !m_pManagers) return;
  QEB_ASSERT(pfnPrepare && "prepare");
  QEB_ASSERT(pfnDestroy && "destroy");
  m_pManagers[uType - kFirstType].SetHooks(pfnPrepare, pfnDestroy, pfnRefresh ? pfnRefresh : &RM_SystemDefaultRefresh,
                                           iLoadRawFirst);
}

// Goes by the text after the last dot, in lower case: "ui/Logo.PNG" gives "png" and so a texture.
// A dot in a folder does no harm: "ui.v2/logo" gives "v2/logo", which matches no row, and the
// result is 0.
uint16_t cRM_System::GetTypeFromExtension(const char* pszFileName) {
  if (!pszFileName || !*pszFileName) return 0;
  const char* pszDot = std::strrchr(pszFileName, '.');
  if (!pszDot) return 0;
  std::string strExt(pszDot + 1);
  for (char& c : strExt)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  struct Row {
    const char* pszExt;
    uint16_t uType;
  } static const kRows[] = {{"png", kTypeTexture}, {"dds", kTypeTexture}, {"tga", kTypeTexture},
                            {"xpqeb", kTypeScene},  {"xdesc", kTypeScene}, {"bka", kTypeAnimation},
                            {"wav", kTypeSound},    {"bkm", kTypeMenu},    {"mov", kTypeVideo},
                            {"wmv", kTypeVideo}};
  for (const Row& row : kRows)
    if (strExt == row.pszExt) return row.uType;
  return 0;
}

// The caller has to look at the result's GetManager(). If it is null, no manager took the resource
// and the caller must delete it, as ReadResourceBuffer does. An unknown type gives null.
cRM_Resource* cRM_System::CreateResource(uint16_t uType, int32_t iID) {
  cRM_Resource* pResource = nullptr;
  switch (uType) {
    case kTypeScene: pResource = new cRM_Scene; break;
    case kTypeAnimation: pResource = new cRM_Animation; break;
    case kTypeTexture: pResource = new cRM_Texture; break;
    case kTypeSound: pResource = new cRM_Sound; break;
    case kTypeMenu: pResource = new cRM_Menu; break;
    case kTypeLib: pResource = new cRM_Lib; break;
    case kTypeVideo: pResource = new cRM_Video; break;
    default: return nullptr;
  }
  if (cRM_Manager* pManager = GetManager(uType)) pManager->Add(pResource, iID);
  return pResource;
}

void cRM_System::FoldSeparators(std::string& strName) {
  // The position is not moved on after an erase, so longer runs shrink to one: "a///b" becomes
  // "a//b" and then "a/b" in the slash loop that follows.
  for (size_t u = 0; (u = strName.find("\\\\", u)) != std::string::npos;) strName.erase(u, 1);
  for (size_t u = 0; (u = strName.find("//", u)) != std::string::npos;) strName.erase(u, 1);
  for (char& c : strName)
    if (c == '\\') c = '/';
}

namespace {

// The resource log's look at a UI texture's pixels, only while the log is
// kept: whether the picture is of one colour (a placeholder), the answer
// kept by its file and rectangle (files do not change while the program
// runs) and each decoded file kept for the other pictures cut from it. A
// picture cut from an atlas page reads the page as the atlas does for
// drawing; any other is looked at in the bytes its load read, and no file
// is opened for it. Pictures meant to be one colour, and any the log
// cannot read (not loaded, its bytes let go, made from pixels at run time,
// not a PNG), count as found.
class RM_SystemTextureLook {
 public:
  static bool IsOneColour(const cRM_Texture& texture) {
    const std::string strTitle = texture.GetFileNamePart();
    const std::string strStem = strTitle.substr(0, strTitle.rfind('.'));
    if (strStem == "WhiteSquare" || strStem == "TextCursor" || texture.HasPreloaded()) return false;
    std::string strFile = texture.GetFileName();
    uint32_t auRect[4] = {0, 0, 0, 0};  // x, y (from the top), width, height; width 0 the whole picture
    const XWadArchive* pPageArchive = nullptr;  // an atlas page's, read through the archive
    if (texture.IsInAtlas()) {
      const auto* pPage = static_cast<const XWadNode*>(texture.GetAtlasNode());
      // The page leads to its archive through its directory; if any link is absent, the picture
      // cannot be examined and counts as found.
      const XWadArchive* pArchive = pPage && pPage->GetDir() ? pPage->GetDir()->GetArchive() : nullptr;
      if (!pArchive || !pArchive->GetSystem()) return false;
      pPageArchive = pArchive;
      XWadString strPath;
      pPage->GetFullPath(strPath);
      strFile = std::string(pArchive->GetName().c_str()) + strPath.c_str();
      // The rectangle is given in fractions of the page. On a page of 1024 by 512, the corners
      // (0.25, 0.5) and (0.5, 0.75) give x 256, y 256, width 256 and height 128. Rounding keeps
      // small float errors from dropping a pixel.
      const float* afRect = texture.GetTexRect();
      const float fWidth = pPage->GetAtlasWidth(), fHeight = pPage->GetAtlasHeight();
      auRect[0] = static_cast<uint32_t>(std::lround(afRect[0] * fWidth));
      auRect[1] = static_cast<uint32_t>(std::lround(afRect[1] * fHeight));
      auRect[2] = static_cast<uint32_t>(std::lround((afRect[2] - afRect[0]) * fWidth));
      auRect[3] = static_cast<uint32_t>(std::lround((afRect[3] - afRect[1]) * fHeight));
      // Width 0 stands for the whole picture further down, so a rectangle that rounds to nothing
      // must stop here or the entire page would be judged.
      if (auRect[2] == 0 || auRect[3] == 0) return false;
    }
    // Returns before anything is stored, so a picture whose bytes are not loaded yet can still be
    // examined at a later look-up.
    if (strFile.empty() || (!pPageArchive && texture.GetRawData().empty())) return false;
    Look& look = TheLook();
    // Held through the decoding as well, so two threads cannot decode the same file or change the
    // maps at once.
    std::lock_guard<std::mutex> guard(look.lock);
    // The blanks keep the numbers apart: without them, 1 and 23 would make the same key as 12 and
    // 3.
    const std::string strKey = strFile + " " + std::to_string(auRect[0]) + " " + std::to_string(auRect[1]) + " " +
                               std::to_string(auRect[2]) + " " + std::to_string(auRect[3]);
    const auto known = look.answers.find(strKey);
    if (known != look.answers.end()) return known->second;
    XImage* pImage = look.Decoded(strFile, pPageArchive, texture.GetRawData());
    bool bOne = false;
    if (pImage) {
      // The image's rows run from the bottom.
      const uint32_t uWidth = auRect[2] ? auRect[2] : pImage->m_Width, uHeight = auRect[2] ? auRect[3] : pImage->m_Height;
      // The fit is tested first because the subtraction is unsigned and would wrap. In a picture
      // 512 high, a rectangle from 256 with height 128 starts at row 512 - 256 - 128 = 128 counted
      // from the bottom.
      bOne = auRect[1] + uHeight <= pImage->m_Height &&
             XImageRegion::IsOneColour(pImage, auRect[0], pImage->m_Height - auRect[1] - uHeight, uWidth, uHeight);
    }
    // Also stores false for a file that could not be decoded, so the same question is not worked
    // out again.
    look.answers[strKey] = bOne;
    return bOne;
  }

 private:
  // A page or picture file is read whole up to this size.
  static constexpr uint32_t kMaxFileBytes = 64u << 20;

  struct Look {
    std::mutex lock;
    std::map<std::string, bool> answers;
    std::map<std::string, XImage*> files;  // decoded, or null for a file that is not a readable PNG

    XImage* Decoded(const std::string& strFile, const XWadArchive* pArchive, const std::vector<uint8_t>& loaded) {
      const auto it = files.find(strFile);
      if (it != files.end()) return it->second;
      // Puts a null entry in the map at once, so each early return below leaves the file marked as
      // unreadable and it is not tried again. The reference stays valid because std::map does not
      // move its entries.
      XImage*& rpImage = files[strFile];
      std::vector<uint8_t> page;
      if (pArchive && !ReadFromArchive(strFile, *pArchive, page)) return nullptr;
      // Binds to one of the two vectors without copying it.
      const std::vector<uint8_t>& bytes = pArchive ? page : loaded;
      // The limit also keeps the size within the 32 bits that the reader is given.
      if (bytes.empty() || bytes.size() > kMaxFileBytes) return nullptr;
      XImage* pImage = XImage::Create();
      if (!pImage) return nullptr;
      // This reference belongs to the map's entry: it is given back if decoding fails and
      // otherwise kept along with the picture.
      pImage->AddRef();
      if (FAILED(ReadPNGFromMemory(pImage, bytes.data(), static_cast<uint32_t>(bytes.size())))) {
        pImage->Release();
        return nullptr;
      }
      rpImage = pImage;
      return pImage;
    }

    // An atlas page, opened as the atlas opens it for drawing.
    static bool ReadFromArchive(const std::string& strPath, const XWadArchive& archive, std::vector<uint8_t>& rOut) {
      IXStream* pStream = nullptr;
      if (FAILED(archive.GetSystem()->OpenStreamKeyed(strPath.c_str(), kOpen_Read, &pStream, archive.GetKey())) ||
          !pStream)
        return false;
      XStreamStats stats{};
      // A stream of size 0 counts as unreadable. From here on both outcomes go through the Release
      // below, so the stream is not leaked.
      bool bRead = SUCCEEDED(pStream->Stat(&stats)) && stats.uSize > 0 && stats.uSize <= kMaxFileBytes;
      if (bRead) {
        rOut.resize(stats.uSize);
        uint32_t uRead = 0;
        bRead = SUCCEEDED(pStream->Read(rOut.data(), stats.uSize, &uRead)) && uRead == stats.uSize;
      }
      pStream->Release();
      return bRead;
    }
  };

  // Kept for the program's life: the log is written as the program ends.
  static Look& TheLook() {
    static Look* s_pLook = new Look;
    return *s_pLook;
  }
};

// What the log says of a UI resource found.
XResourceLog::State RM_SystemFoundState(cRM_Resource* pFound, uint16_t uType) {
  if (uType == cRM_System::kTypeTexture)
    if (const auto* pTexture = dynamic_cast<const cRM_Texture*>(pFound))
      if (RM_SystemTextureLook::IsOneColour(*pTexture)) return XResourceLog::State::kPlaceholder;
  return XResourceLog::State::kFound;
}

// The resource log's kind of a UI resource type.
const char* RM_SystemKindName(uint16_t uType) {
  // The order has to follow the type numbers, because the place is uType - kFirstType; a type
  // added in between needs its name at the same place.
  static constexpr const char* kNames[cRM_System::kNumManagers] = {"",     "Scene", "Animation", "Texture", "Sound",
                                                                    "Menu", "Lib",   "Font",      "Video"};
  return uType >= cRM_System::kFirstType && uType < cRM_System::kTypeMax ? kNames[uType - cRM_System::kFirstType]
                                                                         : "";
}

}  // namespace

cRM_Resource* cRM_System::FindResource(const char* pszName, uint16_t uType) {
  // This does not go round in circles: the remapped search clears the legacy bit before it calls
  // back here.
  if (m_uFlags & kFlagLegacy) return FindResourceRemapped(pszName, uType);
  if (!pszName) return nullptr;
  // Type 0 asks for a guess from the extension. If that fails too, no manager is searched and the
  // result is null.
  if (uType == 0) uType = GetTypeFromExtension(pszName);
  // A name with no back slash and no doubled slash is its own folded form
  // (the HUD's names, asked for every frame, are so).
  std::string strFolded;
  // Points at the caller's text unless folding is needed, which spares a copy. strFolded is
  // declared outside the block so that the pointer still holds for the search and the log.
  const char* pszFolded = pszName;
  if (std::strchr(pszName, '\\') != nullptr || std::strstr(pszName, "//") != nullptr) {
    strFolded = pszName;
    FoldSeparators(strFolded);
    pszFolded = strFolded.c_str();
  }
  cRM_Manager* pManager = uType != 0 ? GetManager(uType) : nullptr;
  cRM_Resource* pFound = pManager ? pManager->GetResourceByName(pszFolded) : nullptr;
  if (XResourceLog::IsOn())
    XResourceLog::Note("ui", RM_SystemKindName(uType), pszFolded,
                       pFound ? RM_SystemFoundState(pFound, uType) : XResourceLog::State::kMissing);
  return pFound;
}

cRM_Resource* cRM_System::GetResource(XID id) {
  if (m_uFlags & kFlagLegacy) {
    // Has to come before the guard: with the legacy bit cleared, MapLegacyID returns the id
    // unchanged.
    const XID mapped = MapLegacyID(id);
    RM_SystemLegacyOff off(m_uFlags);
    return GetResource(mapped);
  }
  if (id.GetType() == 0 || id.GetIndex() == 0) return nullptr;
  cRM_Manager* pManager = GetManager(id.GetType());
  cRM_Resource* pFound = pManager ? pManager->GetSlot(id.GetIndex()) : nullptr;
  if (XResourceLog::IsOn()) {
    // Asked by id: the log names it by its file, or by the id it lacks.
    const std::string strName = pFound && !pFound->GetFileName().empty()
                                    ? pFound->GetFileName()
                                    : "#" + std::to_string(id.GetType()) + ":" + std::to_string(id.GetIndex());
    XResourceLog::Note("ui", RM_SystemKindName(id.GetType()), strName.c_str(),
                       pFound ? RM_SystemFoundState(pFound, id.GetType()) : XResourceLog::State::kMissing);
  }
  return pFound;
}

// Does not make an asset: null comes back both for an unknown id and for a resource whose asset
// has not been prepared.
void* cRM_System::RefreshResource(XID id) {
  cRM_Resource* pResource = GetResource(id);
  return pResource ? pResource->Refresh() : nullptr;
}

void* cRM_System::RefreshResourceByName(const char* pszName, uint16_t uType) {
  cRM_Resource* pResource = FindResource(pszName, uType);
  return pResource ? pResource->Refresh() : nullptr;
}

// Takes the id as it stands, without the legacy mapping that GetResource applies.
void cRM_System::DestroyResource(XID id) {
  if (id.GetType() == 0 || id.GetIndex() == 0) return;
  if (cRM_Manager* pManager = GetManager(id.GetType())) pManager->Destroy(id.GetIndex());
}

bool cRM_System::PrepareAll(uint16_t uType) {
  if (!(m_uFlags & kFlagReady)) return false;
  cRM_Manager* pManager = GetManager(uType);
  // A type without a manager has nothing to prepare, which counts as success.
  return pManager ? pManager->PrepareAll() : true;
}

XID cRM_System::GetCursorEntry(int32_t iIndex) const {
  // An index out of range gives a default id, with no assertion, unlike GetCursorResource.
  return iIndex >= 0 && iIndex < kMaxCursors ? m_Cursors[iIndex] : XID();
}

cRM_Texture* cRM_System::GetCursorResource(int32_t iIndex) {
  if (iIndex < 0 || iIndex >= kMaxCursors) {
    QEB_ASSERT(0 && "cursorIndex < RMUI_MAX_SYSTEM_CURSORS && cursorIndex >= 0");
    return nullptr;
  }
  const XID id = m_Cursors[iIndex];
  // The type test is what makes the cast below valid; index 0 marks a slot that no cursor line has
  // filled.
  if (id.GetIndex() == 0 || id.GetType() != kTypeTexture) return nullptr;
  return static_cast<cRM_Texture*>(GetResource(id));
}

// Replaces the name of a single picture with that of the pack that holds its kind: "ui/mc_123.ipm"
// becomes "ui/mc_1.ipm". The keys are looked for in the whole name, folders included, and the
// first row that matches decides. A name without any key stays as it is.
void cRM_System::RemapLegacyName(std::string& strName) {
  if (strName.empty()) return;
  struct Row {
    const char* pszKey;
    const char* pszPack;
  } static const kRows[] = {{"cb", "cb"},         {"ctry_", "ctry_eng"}, {"mc_", "mc_1"},
                            {"stad_", "stad_1"}, {"tc_", "tc_1"},      {"trpy_", "trpy_ita_prem"}};
  for (const Row& row : kRows) {
    if (strName.find(row.pszKey) == std::string::npos) continue;
    size_t uCut = strName.rfind('\\');
    if (uCut == std::string::npos) uCut = strName.rfind('/');
    std::string strFolder = uCut == std::string::npos ? std::string() : strName.substr(0, uCut);
    // "cb" packs are numbered "cb1.ipm" but "cb.ipa".
    const bool bCb = std::strcmp(row.pszKey, "cb") == 0;
    if (strName.find("ipm") != std::string::npos)
      strFolder += std::string("/") + row.pszPack + (bCb ? "1" : "") + ".ipm";
    else if (strName.find("ipa") != std::string::npos)
      strFolder += std::string("/") + row.pszPack + ".ipa";
    strName = strFolder;
    return;
  }
}

cRM_Resource* cRM_System::FindResourceRemapped(const char* pszName, uint16_t uType) {
  if (!(m_uFlags & kFlagLegacy) || !pszName || !*pszName) return nullptr;
  std::string strName(pszName);
  RemapLegacyName(strName);
  // Lives until the return, so FindResource runs as a plain search and the bit is set again
  // afterwards.
  RM_SystemLegacyOff off(m_uFlags);
  return FindResource(strName.c_str(), uType);
}

// Maps an id to the first one of its block: 2345 becomes 2000, and 4730 becomes 4730 - 230 = 4500.
// Indices outside the two ranges, such as 3100, stay as they are.
XID cRM_System::MapLegacyID(XID id) const {
  if (!(m_uFlags & kFlagLegacy) || id.GetIndex() == 0 || id.GetType() == 0) return id;
  const uint16_t uIndex = id.GetIndex();
  uint16_t uMapped = uIndex;
  if (uIndex >= 2000 && uIndex <= 2999)
    uMapped = 2000;
  else if (uIndex >= 4000 && uIndex <= 8999)
    uMapped = static_cast<uint16_t>(uIndex - uIndex % 500);
  return XID(id.GetType(), uMapped);
}

// Gives null outside legacy mode, where GetResource would search for the id as it is.
cRM_Resource* cRM_System::GetResourceRemapped(XID id) {
  if (!(m_uFlags & kFlagLegacy) || id.GetIndex() == 0 || id.GetType() == 0) return nullptr;
  const XID mapped = MapLegacyID(id);
  RM_SystemLegacyOff off(m_uFlags);
  return GetResource(mapped);
}
