// cRM_System's reader of the resource list ("ui_reslist.txt"): one
// directive per line, "[TAG] value", grouped by "[DIR]" folders.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/ui/cRM_Kinds.h"
#include "common/ui/cRM_Manager.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVUZ_File.h"
#include "common/ui/cVUZ_FileSystem.h"
#include "common/ui/cVUZ_ListText.h"
#include "common/ui/cVUZ_String.h"
#include "common/ui/cVUZ_Paths.h"
#include "qeb/xbase/QebAssert.h"

namespace {

// Field limits of the list: longer lines and names are cut, never
// overflow.
constexpr size_t kRM_FileMaxName = 1023;
constexpr size_t kRM_FileMaxLibText = 4095;

// scanf's " %[^,]" with a width: blanks skipped, then up to ',' or the end.
bool RM_FileScanName(const char*& p, std::string& rOut) {
  while (*p == ' ' || *p == '\t') ++p;
  // Blanks inside the name are kept: "  my logo.png, 3" gives "my logo.png" and leaves p at the
  // comma. Nothing before the comma or the end is a failure.
  const char* q = p;
  while (*q && *q != ',' && static_cast<size_t>(q - p) < kRM_FileMaxName) ++q;
  if (q == p) return false;
  rOut.assign(p, q);
  p = q;
  return true;
}

// The text between the first pair of double quotes (not empty).
bool RM_FileScanQuoted(const char* p, std::string& rOut) {
  bool bCut = false;
  return cVUZ_ListText::ScanQuoted(p, rOut, kRM_FileMaxLibText, bCut) && !rOut.empty();
}

// What a tag asks for. Several keys share one resource type and differ in the flags the reader
// sets, as kSample and kStream do for sounds.
enum class RM_FileKey {
  kNone, kEnd, kSubtex, kLibName, kLibDesc, kLibrary, kDir, kVirtualFolder, kVideo, kTexturePointSample,
  kSample, kStream, kMenu, kAnim, kMesh, kTextureAlias, kTexture2D, kTexture, kCursor
};

// Finds the first key contained anywhere in the tag, which the caller has already made lower case.
// The order of the rows therefore matters: "texture_pointsample" has to stand before "sample" and
// "texture", and "texture2d" and "texturealias" before "texture", or the shorter key would win. A
// new key goes above any key it contains.
RM_FileKey RM_FileKeyOf(const std::string& strTag) {
  struct Row {
    const char* pszKey;
    RM_FileKey eKey;
  } static const kRows[] = {
      {"end", RM_FileKey::kEnd},
      {"subtex", RM_FileKey::kSubtex},
      {"lib_name", RM_FileKey::kLibName},
      {"lib_desc", RM_FileKey::kLibDesc},
      {"library", RM_FileKey::kLibrary},
      {"dir", RM_FileKey::kDir},
      {"virtual_folder", RM_FileKey::kVirtualFolder},
      {"video", RM_FileKey::kVideo},
      {"texture_pointsample", RM_FileKey::kTexturePointSample},
      {"sample", RM_FileKey::kSample},
      {"stream", RM_FileKey::kStream},
      {"menu", RM_FileKey::kMenu},
      {"anim", RM_FileKey::kAnim},
      {"mesh", RM_FileKey::kMesh},
      {"texturealias", RM_FileKey::kTextureAlias},
      {"texture2d", RM_FileKey::kTexture2D},
      {"texture", RM_FileKey::kTexture},
      {"cursor", RM_FileKey::kCursor},
  };
  for (size_t i = 0; i < std::size(kRows); ++i) {
    // The first three keys only count for a tag that is not empty.
    if (i < 3 && strTag.empty()) continue;
    if (strTag.find(kRows[i].pszKey) != std::string::npos) return kRows[i].eKey;
  }
  return RM_FileKey::kNone;
}

// Gives 0 for keys that make no resource, which the reader takes as a line to pass over. A cursor
// is a texture with extra flags.
uint16_t RM_FileTypeOf(RM_FileKey eKey) {
  switch (eKey) {
    case RM_FileKey::kLibrary: return cRM_System::kTypeLib;
    case RM_FileKey::kVideo: return cRM_System::kTypeVideo;
    case RM_FileKey::kTexturePointSample:
    case RM_FileKey::kTexture2D:
    case RM_FileKey::kTexture:
    case RM_FileKey::kCursor: return cRM_System::kTypeTexture;
    case RM_FileKey::kSample:
    case RM_FileKey::kStream: return cRM_System::kTypeSound;
    case RM_FileKey::kMenu: return cRM_System::kTypeMenu;
    case RM_FileKey::kAnim: return cRM_System::kTypeAnimation;
    case RM_FileKey::kMesh: return cRM_System::kTypeScene;
    default: return 0;
  }
}

}  // namespace

// True means that the file was read, not that each of its lines gave a resource. The bytes have no
// terminator, so their count goes along with them.
bool cRM_System::ReadResourceFile(const char* pszPath) {
  if (!pszPath) return false;
  std::vector<uint8_t> bytes;
  if (!RM_ReadWholeFile(pszPath, kMaxListBytes, bytes)) return false;
  ReadResourceBuffer(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                     cVUZ_Paths::GetInstance()->GetRoot());
  return true;
}

// Directives set up state that later resource lines use. With base "ui", a folder line "tex/" and
// a texture line with index 12 and name "logo.png" give texture 12 the file name
// "ui/tex/logo.png". The tag, virtual folder, library texts and skip mark last for this call;
// m_strCurrentFolder is a member and carries over into the next buffer unless Reset clears it.
void cRM_System::ReadResourceBuffer(const char* pData, uint32_t uSize, const std::string& strBase) {
  m_strBasePath = BasePathOf(strBase);
  std::string strVirtualFolder, strLibName, strLibDesc, strTag;
  bool bSkipNext = false;
  uint32_t uPos = 0;
  while (pData && uPos < uSize) {
    // 1. One line: filler skipped, then up to CR or LF (at most 2047 bytes
    //    kept; the rest of a longer line is dropped).
    std::string strLine;
    bool bCut = false;
    if (!cVUZ_ListText::NextLine(pData, uSize, uPos, strLine, bCut)) break;
    // 2. Comments and blank lines.
    if (strLine.empty() || strLine[0] == '#') continue;
    cVUZ_ListText::Trim(strLine);
    if (strLine.empty()) continue;
    // 3. The tag (a line without a complete tag keeps the previous one) and
    //    its value.
    const size_t uOpen = strLine.find('[');
    const size_t uClose = strLine.find(']');
    std::string strValue;
    // The order is checked too: a ']' ahead of the first '[' does not make a tag, and the length
    // in the substr below would wrap around.
    if (uOpen != std::string::npos && uClose != std::string::npos && uOpen < uClose) {
      strTag = strLine.substr(uOpen, uClose - uOpen + 1);
      cVUZ_ListText::ToLower(strTag);
      strValue = uClose + 1 < strLine.size() ? strLine.substr(uClose + 1) : strLine;
    } else {
      strValue = strLine.size() > 1 ? strLine.substr(1) : std::string();
    }
    const RM_FileKey eKey = RM_FileKeyOf(strTag);
    const char* p = strValue.c_str();
    // Stays -1 when no number can be read, which keeps step 4 from creating a resource.
    int32_t iIndex = -1;
    int32_t iCursor = -1;
    std::string strName;
    switch (eKey) {
      // Here "continue" goes on to the next line of the list; just the cases that end in "break"
      // reach step 4.
      case RM_FileKey::kNone: continue;
      case RM_FileKey::kEnd:
        // Lines after the end tag are not read. The flag lets PrepareAll work again after
        // DestroyAllResources has cleared it.
        m_uFlags |= kFlagReady;
        return;
      case RM_FileKey::kSubtex: {
        int32_t aiRect[4] = {};
        int32_t iGot = 0;
        while (iGot < 4 && cVUZ_ListText::ScanInt(p, aiRect[iGot])) ++iGot;
        QEB_ASSERT(iGot == 4 && "countGot == 4");
        // The four numbers are read for the check alone; what counts is that the next resource
        // line is passed over.
        bSkipNext = true;
        continue;
      }
      case RM_FileKey::kLibName:
      case RM_FileKey::kLibDesc: {
        // Both texts stay in force for every later library until another line replaces them,
        // unlike the virtual folder, which is used up by one resource.
        std::string strText;
        const bool bGot = RM_FileScanQuoted(p, strText);
        QEB_ASSERT(bGot && "countGot == 1");
        cVUZ_ListText::Trim(strText);
        (eKey == RM_FileKey::kLibName ? strLibName : strLibDesc) = strText;
        continue;
      }
      case RM_FileKey::kDir:
        // Replaces the folder rather than nesting in it. It is joined to the name as it stands, so
        // the list has to write the closing slash, as WriteLine does.
        m_strCurrentFolder = strValue.substr(0, kRM_FileMaxName);
        cVUZ_ListText::Trim(m_strCurrentFolder);
        continue;
      case RM_FileKey::kVirtualFolder:
        strVirtualFolder = strValue.substr(0, kRM_FileMaxName);
        cVUZ_ListText::Trim(strVirtualFolder);
        continue;
      case RM_FileKey::kTextureAlias: {
        std::string strAlias;
        const bool bGot = cVUZ_ListText::ScanInt(p, iIndex) && cVUZ_ListText::ScanWord(p, strName, kRM_FileMaxName) && cVUZ_ListText::ScanWord(p, strAlias, kRM_FileMaxName);
        QEB_ASSERT(bGot && "countGot == 3");
        continue;
      }
      case RM_FileKey::kCursor: {
        // Two numbers come before the name: first the resource index, then the cursor slot. With
        // 40, 2 and "arrow.png", texture 40 becomes cursor 2.
        const bool bGot = cVUZ_ListText::ScanInt(p, iIndex) && cVUZ_ListText::ScanInt(p, iCursor) && RM_FileScanName(p, strName);
        QEB_ASSERT(bGot && "countGot == 3");
        break;
      }
      default: {
        const bool bGot = cVUZ_ListText::ScanInt(p, iIndex) && RM_FileScanName(p, strName);
        QEB_ASSERT(bGot && "countGot == 2");
        break;
      }
    }
    // 4. A resource line.
    const uint16_t uType = RM_FileTypeOf(eKey);
    if (uType == 0 || iIndex == -1) continue;
    std::string strPath = m_strBasePath + m_strCurrentFolder + strName;
    // Names may be quoted in the list; the quotes must go before the path is used for look-ups or
    // as a file name.
    strPath.erase(std::remove(strPath.begin(), strPath.end(), '"'), strPath.end());
    // In legacy mode a resource other than a texture that can already be found is not created
    // twice. FindResource remaps the name first, so one pack file answers for many names.
    if ((m_uFlags & kFlagLegacy) && uType != kTypeTexture && FindResource(strPath.c_str(), uType)) continue;
    if (bSkipNext) {
      // The mark is spent by one resource line, so the line after it is created as usual.
      bSkipNext = false;
      continue;
    }
    cRM_Resource* pResource = CreateResource(uType, iIndex);
    QEB_ASSERT(pResource && "res");
    if (!pResource) continue;
    if (!pResource->GetManager()) {
      // Refused by its manager (bad index): nothing owns it.
      delete pResource;
      continue;
    }
    // Set after the resource has joined its manager, so that SetFileName can tell the manager
    // about the name.
    pResource->SetFileName(strPath.c_str());
    pResource->SetVirtualFolder(strVirtualFolder);
    // Used up here, at a created resource; lines passed over above leave it waiting for the next
    // one.
    strVirtualFolder.clear();
    if (uType == kTypeTexture) {
      // The cast holds because CreateResource picks the class by the same uType.
      auto* pTexture = static_cast<cRM_Texture*>(pResource);
      pTexture->Set2D(eKey == RM_FileKey::kTexture2D);
      pTexture->SetNearestFilter(eKey == RM_FileKey::kTexturePointSample);
      if (eKey == RM_FileKey::kCursor) {
        // With a slot out of range the resource stays an ordinary texture and the cursor table is
        // not touched. A later line for the same slot replaces the earlier entry.
        if (iCursor < 0 || iCursor >= kMaxCursors) {
          QEB_ASSERT(0 && "cursorIndex < RMUI_MAX_SYSTEM_CURSORS && cursorIndex >= 0");
        } else {
          m_Cursors[iCursor] = pTexture->GetID();
          pTexture->SetCursor(true);
          pTexture->SetCursorSlot(static_cast<uint32_t>(iCursor));
        }
      }
    } else if (uType == kTypeSound) {
      static_cast<cRM_Sound*>(pResource)->SetStream(eKey == RM_FileKey::kStream);
    } else if (uType == kTypeLib) {
      pResource->SetName(strLibName.c_str());
      static_cast<cRM_Lib*>(pResource)->SetDescription(strLibDesc);
    }
  }
}

// Makes a root ready for joining: "ui" becomes "ui/" and "." becomes "./", while "ui/", a drive
// such as "d:" and an empty root stay as they are.
std::string cRM_System::BasePathOf(const std::string& strRoot) {
  std::string strBase = strRoot;
  // A root such as "." names a folder too: names go below it.
  if (!strBase.empty() && strBase.back() != '/' && strBase.back() != '\\' && strBase.back() != ':') strBase += '/';
  return strBase;
}

// Appends to rOut, one section per type in type order. The first resource that cannot be written
// ends the work with false, and rOut then holds the text up to that point.
bool cRM_System::WriteResourceText(std::string& rOut) {
  static const char kDashes[] =
      "#-----------------------------------------------------------------------------------------------\n";
  rOut += kDashes;
  rOut += "#-- IP Resource File --> Generated by the UI Application --> DO NOT MODIFY!!!!!!!!!!!!!!!\n";
  rOut += kDashes;
  rOut += "\n\n";
  // Without this, a first resource in the same folder as the last one of an earlier list would get
  // no "[DIR]" line.
  cRM_Resource::ForgetWrittenFolder();
  for (uint16_t uType = kFirstType; uType < kTypeMax; ++uType) {
    cRM_Manager* pManager = GetManager(uType);
    if (!pManager || pManager->GetSlotCount() == 0) continue;
    const uint32_t uHighest = pManager->GetHighest();
    bool bAny = false;
    // Looks for one used slot first, so that a type without resources gets no heading.
    for (uint32_t i = 0; i <= uHighest && !bAny; ++i) bAny = pManager->IsUsed(i);
    if (!bAny) continue;
    rOut += kDashes;
    rOut += "#-- Resource Type: [ ";
    // A throwaway id, made just to ask for the type's description.
    rOut += XID(uType, 1).GetTypeDescription();
    rOut += " ]\n";
    rOut += kDashes;
    for (uint32_t i = 0; i <= uHighest; ++i) {
      const cRM_Resource* pResource = pManager->IsUsed(i) ? pManager->GetSlot(i) : nullptr;
      if (pResource && !pResource->WriteLine(rOut)) return false;
    }
  }
  rOut += kDashes;
  rOut += "#-- END OF SCRIPT\n";
  rOut += kDashes;
  rOut += "\n\n";
  return true;
}

// Of the given name just the last part counts, and the file goes to the system folder:
// "lists/ui/my.txt" is written there as "my.txt". A name that ends in a slash leaves nothing and
// is refused.
bool cRM_System::WriteResourceFile(const char* pszFileName) {
  if (!pszFileName || !pszFileName[0]) return false;
  cVUZ_String strTitle(pszFileName);
  strTitle.NormaliseSlashes();
  std::string strName = strTitle.c_str();
  const size_t uSlash = strName.rfind('/');
  if (uSlash != std::string::npos) strName = strName.substr(uSlash + 1);
  if (strName.empty()) return false;
  cVUZ_String strPath;
  cVUZ_Paths::GetInstance()->GetPath("[SYSTEM]", "<SYSTEM>", strPath);
  strPath += "/";
  strPath += strName.c_str();
  strPath.NormaliseSlashes();
  std::string strText;
  // A text that stopped early is still written as far as it got, and the false result tells the
  // caller.
  const bool bWhole = WriteResourceText(strText);
  cVUZ_File file;
  if (!file.Open(strPath.c_str(), cVUZ_FileSystem::kModeWriteBinary)) return true;
  const bool bWritten = file.Write(strText.data(), static_cast<uint32_t>(strText.size()));
  file.Close();
  return bWhole && bWritten;
}
