/*
 * Keeps fonts in a slot list indexed by the index part of their XID, and packs their glyph bitmaps
 * into shared texture pages. Initialise has to come first: it starts FreeType, sizes the list and
 * loads the special icons, and until then lookups find nothing. AddFont fills slots, the width and
 * draw calls resolve an XID through GetFont and forward to the font, and Update repacks the master
 * page once it is marked dirty. Glyphs receive their page node, texture rectangle and texture
 * here, so a repack changes them all together. Reset and ReleasePageTextures return to the
 * uninitialised state but keep the FreeType library.
 */
#include "common/ui/FM_FontManager.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

#include "common/ui/FM_Font.h"
#include "common/ui/FM_FontTable.h"
#include "common/ui/FM_Glyph.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cVUZ_Paths.h"
#include "common/ui/cVUZ_Report.h"
#include "common/ui/cVUZ_Script.h"
#include "common/ui/cVUZ_ScriptLine.h"
#include "common/ui/cVUZ_String.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XTgaLoader.h"

FM_FontManager* FM_FontManager::c_pTheInstance = nullptr;

namespace {

// Special-character icons are small; a larger file is not one.
constexpr uint32_t kFM_ManagerMaxIconBytes = 4u << 20;

// Turns a path into single forward slashes. The search resumes at the position just erased, so
// longer runs shrink to one as well: "a////b" loses a slash three times and ends as "a/b".
std::string FM_ManagerFolded(std::string s) {
  for (size_t u = 0; (u = s.find("\\\\", u)) != std::string::npos;) s.erase(u, 1);
  for (size_t u = 0; (u = s.find("//", u)) != std::string::npos;) s.erase(u, 1);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

}  // namespace

FM_FontManager* FM_FontManager::GetInstance() {
  if (!c_pTheInstance) c_pTheInstance = new FM_FontManager();
  return c_pTheInstance;
}

void FM_FontManager::DestroyInstance() {
  delete c_pTheInstance;
  c_pTheInstance = nullptr;
}

// The fonts must go before the library: FT_Done_FreeType also destroys the faces opened from it,
// and a font destroyed later would hold a dead face.
FM_FontManager::~FM_FontManager() {
  DeleteFonts();
  if (m_pLibrary) FT_Done_FreeType(m_pLibrary);
}

// Leaves the list empty, not merely vacant, and does not give the indices back. A caller that goes
// on using the list has to resize it and reset m_IDs, as Reset does.
void FM_FontManager::DeleteFonts() {
  // Fonts may ask the manager for the special font while they go.
  for (auto& pFont : m_FontList)
    if (pFont.get() != m_pSpecialFont) pFont.reset();
  // The special font is destroyed here, after the others, and its pointer is cleared only
  // afterwards so that it stays valid while they are destroyed.
  m_FontList.clear();
  SlotsChanged();
  m_pSpecialFont = nullptr;
  m_pDefaultFont = nullptr;
}

// Rebuilt lazily from the list, so code that fills or empties a slot must call SlotsChanged. A
// stale cache would hide a new font from FindFont and from the flush in Update. The returned
// reference is to the shared cache, which the next rebuild rewrites.
const std::vector<uint32_t>& FM_FontManager::HeldSlots() const {
  if (m_bHeldSlotsStale) {
    m_HeldSlots.clear();
    for (uint32_t i = 0; i < m_FontList.size(); ++i)
      if (m_FontList[i]) m_HeldSlots.push_back(i);
    m_bHeldSlotsStale = false;
  }
  return m_HeldSlots;
}

uint32_t FM_FontManager::GetFontCount() const {
  uint32_t uCount = 0;
  for (const auto& pFont : m_FontList)
    if (pFont && pFont.get() != m_pSpecialFont) ++uCount;
  return uCount;
}

bool FM_FontManager::Initialise(float fPageSize) {
  if (m_bInitialised) return true;
  // The library outlives Reset and ReleasePageTextures, so a second Initialise skips this step and
  // does not create another one.
  if (!m_bFreeTypeReady) {
    if (FT_Init_FreeType(&m_pLibrary) != 0) {
      m_pLibrary = nullptr;
      VUZ_Error("Cannot initialise the FreeType Library");
      VUZ_Error("FM_FontManager :: Initialise --> Cannot initialise the FreeType Library");
      return false;
    }
    m_bFreeTypeReady = true;
  }
  if (!m_IDs.Initialise(kCapacity, false)) {
    VUZ_Error("Cannot initialise the Font Manager --> UID Issue");
    return false;
  }
  m_FontList.clear();
  // Slots 0 to 2001. Slot 0 stays empty because index 0 means no font, and 2001 is the highest
  // index AddFont accepts.
  m_FontList.resize(kCapacity + 2);
  SlotsChanged();
  if (!m_MasterTree.Create(fPageSize, fPageSize)) {
    VUZ_Error("Cannot initialise the Font Manager Texture Atlas Tree!!!");
    return false;
  }
  // Set before the special characters load, since that step depends on it: ComputeSpecialPageSize
  // would otherwise answer 64 without trying the glyphs, and CreatePageTexture would answer 0.
  m_bInitialised = true;
  if (!LoadSpecialCharacters()) {
    VUZ_Error("Cannot initialise the Special Characters in the fontmanager!");
    return false;
  }
  return true;
}

// Does not delete the page textures. Their handles stay in the members, and the next build of each
// page deletes the old texture before making its own.
void FM_FontManager::Reset() {
  DeleteFonts();
  m_FontList.resize(kCapacity + 2);
  SlotsChanged();
  m_IDs.Reset();
  m_bInitialised = false;
  m_bFreeTypeReady = m_pLibrary != nullptr;
  m_bPageDirty = true;
}

// Sizes below 4 are never found, matching the minimum AddFont accepts. The name has to match
// GetName exactly, including case.
FM_Font* FM_FontManager::FindFont(const char* pszName, int32_t iPixelSize) const {
  if (!m_bInitialised || !pszName || iPixelSize <= 3) return nullptr;
  const uint32_t uHighest = m_IDs.GetHighest();
  for (const uint32_t i : HeldSlots()) {
    // The held indices ascend, so nothing after this one can be in range either.
    if (i > uHighest) break;
    FM_Font* pFont = m_FontList[i].get();
    if (pFont && pFont->GetPixelSize() == iPixelSize && std::strcmp(pFont->GetName(), pszName) == 0) return pFont;
  }
  return nullptr;
}

// Only the low 16 bits of iID count, and 0 there asks for a free index: 0x10000 allocates one,
// while 0x103E8 asks for index 1000. A name and size already present returns the existing XID,
// whatever iID says.
XID FM_FontManager::AddFont(const char* pszName, int32_t iPixelSize, int32_t iID) {
  if (!m_bInitialised || !pszName || iPixelSize < 4) return XID();
  if (FM_Font* pFound = FindFont(pszName, iPixelSize)) return pFound->GetXID();
  uint32_t uIndex = static_cast<uint32_t>(iID) & 0xFFFFu;
  if (uIndex != 0) {
    // Only ids the list can hold are taken.
    if (uIndex > kCapacity + 1) return XID();
    QEB_ASSERT(!m_IDs.IsUsed(uIndex) && "m_UID.Exists( index ) == false");
    m_IDs.ReserveUniqueID(uIndex);
  } else {
    const int32_t iFree = m_IDs.AllocateUniqueID();
    if (iFree <= 0) return XID();
    uIndex = static_cast<uint32_t>(iFree);
  }
  // The font is fully initialised before it touches the list, so a failed load leaves the slot's
  // present font in place.
  auto pFont = std::make_unique<FM_Font>();
  const XID id(kTypeFont, static_cast<uint16_t>(uIndex));
  if (!pFont->Initialise(id, pszName, iPixelSize)) {
    // The index goes back unless another font holds it.
    if (!m_FontList[uIndex]) m_IDs.FreeUniqueID(uIndex);
    return XID();
  }
  // Storing the new font destroys the one in this slot, so a default pointer to it has to be
  // dropped first.
  if (m_FontList[uIndex].get() == m_pDefaultFont) m_pDefaultFont = nullptr;
  m_FontList[uIndex] = std::move(pFont);
  SlotsChanged();
  return id;
}

// The index picks the slot; the type only has to be non-zero. The range test comes before the list
// is read, and a used index whose slot is empty still gives null.
FM_Font* FM_FontManager::GetFont(XID id) const {
  if (!m_bInitialised || id.GetType() == 0 || id.GetIndex() == 0 || id.GetIndex() >= m_FontList.size() ||
      !m_IDs.IsUsed(id.GetIndex()))
    return nullptr;
  return m_FontList[id.GetIndex()].get();
}

bool FM_FontManager::RemoveFont(XID id) {
  FM_Font* pFont = GetFont(id);
  if (!pFont) return false;
  // The default and special pointers do not own their fonts, so they are compared and cleared
  // while the font still exists.
  if (pFont == m_pDefaultFont) m_pDefaultFont = nullptr;
  if (pFont == m_pSpecialFont) m_pSpecialFont = nullptr;
  m_FontList[id.GetIndex()].reset();
  SlotsChanged();
  m_IDs.FreeUniqueID(id.GetIndex());
  return true;
}

// Unlike DeleteFonts, this keeps the special font with its index and leaves the list at full
// length, so the manager stays initialised and AddFont can be called straight away.
void FM_FontManager::DestroyAllFonts() {
  if (!m_bInitialised) return;
  for (uint32_t i = 0; i < m_FontList.size(); ++i) {
    if (!m_FontList[i] || m_FontList[i].get() == m_pSpecialFont) continue;
    m_FontList[i].reset();
    m_IDs.FreeUniqueID(i);
  }
  SlotsChanged();
  m_pDefaultFont = nullptr;
}

bool FM_FontManager::Update() {
  if (m_bInitialised && !UpdateMasterPage()) {
    VUZ_Warning("Problem Updating Master Fontmanager Tpage");
    return false;
  }
  // UpdateMasterPage returns early when the page is clean, without flushing, so this loop is what
  // reaches the fonts on such frames.
  for (const uint32_t i : HeldSlots())
    if (FM_Font* pFont = m_FontList[i].get()) pFont->FlushNewGlyphs();
  return true;
}

// The array size in the signature is not enforced: the caller must supply at least 65 readable
// entries.
void FM_FontManager::PreloadCharacters(const uint16_t auCodes[65]) {
  if (!auCodes) return;
  for (auto& pFont : m_FontList) {
    if (!pFont || pFont->IsSpecial() || !pFont->GetTable() || !pFont->GetTable()->IsInitialised()) continue;
    for (uint32_t i = 0; i < 65; ++i) {
      const uint16_t c = auCodes[i];
      // A code with a special icon is drawn from the special font, so the face needs no glyph for
      // it.
      if (m_pSpecialFont && m_pSpecialFont->GetTable() && m_pSpecialFont->GetTable()->PeekGlyph(c)) continue;
      if (!pFont->GetTable()->PeekGlyph(c)) pFont->GetTable()->FindGlyph(c);
    }
  }
}

// Gives 0 for an unknown font or null text. With bUtf8 false each byte counts as one character, so
// a two-byte UTF-8 letter is measured as two.
int32_t FM_FontManager::GetTextWidth(XID id, const char* pszText) {
  FM_Font* pFont = GetFont(id);
  // Measured byte by byte: callers hand plain texts.
  return pFont && pszText ? pFont->GetTextWidth(pszText, false) : 0;
}

void FM_FontManager::DrawTextAt(XID id, int32_t iLayer, int32_t iOrder, float fX, float fY, const char* pszText,
                                const float afColour[4], bool bUtf8) {
  if (FM_Font* pFont = GetFont(id); pFont && pszText) pFont->DrawTextAt(iLayer, iOrder, fX, fY, pszText, afColour, bUtf8);
}

void FM_FontManager::DrawBoxedTextAt(XID id, int32_t iLayer, int32_t iOrder, float fX, float fY, const char* pszText,
                                     const float afColour[4], int32_t iLineSpacing, bool bUtf8) {
  if (FM_Font* pFont = GetFont(id); pFont && pszText)
    pFont->DrawBoxedTextAt(iLayer, iOrder, fX, fY, pszText, afColour, iLineSpacing, bUtf8, true);
}

void FM_FontManager::SetTextureHooks(CreateTextureHook pfnCreate, DeleteTextureHook pfnDelete) {
  m_pfnCreateTexture = pfnCreate;
  m_pfnDeleteTexture = pfnDelete;
}

// Each level is made from the one before, with tightly packed rows. A 64-texel page gives sides 32
// and 16; a 2-texel page gives a single 1 x 1 level. The page itself is not in the result.
std::vector<std::vector<uint8_t>> FM_FontManager::BuildPageLevels(const uint8_t* pPage, int32_t iSize,
                                                                  int32_t iBytesPerPixel) {
  // A texel on level n covers 2^n page texels, 4 on level 2, so the gap between glyphs must be at
  // least that wide. Raising kPageMipLevels needs more padding too.
  static_assert((1 << kPageMipLevels) <= static_cast<int32_t>(FM_FontTree::kPadding),
                "a page level would blend neighbouring glyphs");
  std::vector<std::vector<uint8_t>> levels;
  if (pPage == nullptr || iSize < 2 || (iBytesPerPixel != 1 && iBytesPerPixel != 4)) return levels;
  const int32_t eFormat = iBytesPerPixel == 1 ? XImage::kImageFormat_A8 : XImage::kImageFormat_A8R8G8B8;
  const uint8_t* pAbove = pPage;
  uint32_t uAbove = static_cast<uint32_t>(iSize);
  for (int32_t iLevel = 1; iLevel <= kPageMipLevels && uAbove >= 2; ++iLevel) {
    const uint32_t uSide = uAbove / 2;
    std::vector<uint8_t> level(static_cast<size_t>(uSide) * uSide * static_cast<size_t>(iBytesPerPixel));
    XImage::DownsampleLevel(static_cast<uint32_t>(iLevel), pAbove, uAbove * static_cast<uint32_t>(iBytesPerPixel),
                            uAbove, uAbove, level.data(), uSide * static_cast<uint32_t>(iBytesPerPixel), uSide, uSide,
                            eFormat, 0);
    levels.push_back(std::move(level));
    // Points into the level's own heap buffer, which stays put even when the outer vector grows
    // and moves its elements.
    pAbove = levels.back().data();
    uAbove = uSide;
  }
  return levels;
}

// A result of 0 means no texture, which the rest of the manager accepts: DeletePageTexture ignores
// it.
uint32_t FM_FontManager::CreatePageTexture(const void* pPixels, int32_t iWidth, int32_t iHeight,
                                           int32_t iBytesPerPixel) {
  if (!pPixels || !m_bInitialised || !m_pfnCreateTexture) return 0;
  return m_pfnCreateTexture(pPixels, iWidth, iHeight, iBytesPerPixel);
}

void FM_FontManager::DeletePageTexture(uint32_t uTexture) {
  if (m_bInitialised && uTexture != 0 && m_pfnDeleteTexture) m_pfnDeleteTexture(uTexture);
}

// The textures go first because DeletePageTexture does nothing once m_bInitialised is false. The
// fonts go as well, so XIDs held outside stop resolving until fonts are added again after
// Initialise.
void FM_FontManager::ReleasePageTextures() {
  if (!m_bInitialised) return;
  DeletePageTexture(m_uMasterTexture);
  DeletePageTexture(m_uSpecialTexture);
  m_uMasterTexture = m_uSpecialTexture = 0;
  DeleteFonts();
  m_IDs.Reset();
  m_bInitialised = false;
  m_bFreeTypeReady = m_pLibrary != nullptr;
  m_bPageDirty = true;
}

// For "icons/00e9.tga" the file-name part is "00e9.tga"; reading stops at the dot and gives
// 0x00E9. rCode is already written when a line is refused for lacking ".tga", so use it only on
// true.
bool FM_FontManager::ParseSpecialLine(const std::string& strLine, uint16_t& rCode) {
  const size_t uSlash = strLine.find_last_of("/\\");
  const std::string strCode = strLine.substr(uSlash == std::string::npos ? 0 : uSlash + 1);
  if (strCode.empty()) return false;
  uint32_t uCode = 0;
  for (const char c : strCode) {
    int iDigit = -1;
    if (c >= '0' && c <= '9') iDigit = c - '0';
    if (c >= 'a' && c <= 'f') iDigit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') iDigit = c - 'A' + 10;
    if (iDigit < 0) break;
    // Keeping 20 bits stops a long run of digits from overflowing the shift. The cast below then
    // keeps 16, so "12345" gives 0x2345.
    uCode = ((uCode << 4) | static_cast<uint32_t>(iDigit)) & 0xFFFFFu;
  }
  rCode = static_cast<uint16_t>(uCode & 0xFFFFu);
  if (strLine.find(".tga") == std::string::npos) {
    QebDebugPrintf(0, "WARNING!! Special Character Icon file is not the right format --> TGA only!! --> File [%s]\n",
                   strLine.c_str());
    return false;
  }
  return true;
}

// A listed file that cannot be read is skipped with a warning, but a decoding failure or a false
// from fn ends the walk. Codes handed over before that have already taken effect. The image is
// held by a loop local, so fn should not keep the bare reference.
bool FM_FontManager::ForEachSpecialCharacter(const std::function<bool(uint16_t, const XImage&)>& fn) {
  cVUZ_String strFontFolder;
  cVUZ_Paths::GetInstance()->GetPath("[FONT]", "<FONT>", strFontFolder);
  const std::string strFolder = FM_ManagerFolded(std::string(strFontFolder.c_str()) + "/extra_pc/");
  const std::string strList = FM_ManagerFolded(std::string(strFontFolder.c_str()) + "/specialchars_pc.txt");
  cVUZ_Script script;
  if (!script.Load(strList.c_str())) return false;
  for (unsigned u = 0; u < script.GetLineCount(); ++u) {
    const cVUZ_ScriptLine* pLine = script.GetLine(u);
    if (!pLine) continue;
    std::string strLine = pLine->GetText().c_str();
    while (!strLine.empty() && (strLine.back() == ' ' || strLine.back() == '\t')) strLine.pop_back();
    uint16_t uCode = 0;
    if (!ParseSpecialLine(strLine, uCode)) continue;
    const std::string strPath = strFolder + strLine;
    std::vector<uint8_t> bytes;
    if (!RM_ReadWholeFile(strPath.c_str(), kFM_ManagerMaxIconBytes, bytes)) {
      QebDebugPrintf(0, "WARNING!! Special Character file does not exist --> File [%s]\n", strPath.c_str());
      continue;
    }
    auto* pLoader = static_cast<XTgaLoader*>(XTgaLoader::c_class.CreateInstance());
    if (!pLoader) {
      QebDebugPrintf(0, "WARNING!! Cannot Create QEB TGA Loader --> File [%s]\n", strPath.c_str());
      return false;
    }
    // The loader is reference counted. This reference is dropped right after the read, before the
    // result is tested, so both outcomes release it.
    pLoader->AddRef();
    XImageRef pImage(XImage::Create());
    const bool bRead = pImage && SUCCEEDED(pLoader->ReadImageFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()),
                                                                         pImage.get()));
    pLoader->Release();
    if (!bRead) {
      QebDebugPrintf(0, "WARNING!! Cannot Load TGA File --> File [%s]\n", strPath.c_str());
      return false;
    }
    if (!fn(uCode, *pImage)) return false;
  }
  return true;
}

// Works in two passes: the callback collects the icons as glyphs of the special font, then the
// page is sized, packed and uploaded. An empty list creates no special font and still succeeds.
bool FM_FontManager::LoadSpecialCharacters() {
  const bool bListed = ForEachSpecialCharacter([this](uint16_t uCode, const XImage& rImage) {
    if (!m_pSpecialFont) {
      auto pSpecial = std::make_unique<FM_Font>();
      // GetFont refuses an index that m_IDs does not count as used, so the fixed index has to be
      // reserved for the special font to be reachable by XID.
      m_IDs.ReserveUniqueID(kSpecialIndex);
      pSpecial->SetSpecial(true);
      if (!pSpecial->InitialiseSpecial(XID(kTypeFont, kSpecialIndex))) return false;
      // Taken before the move: ownership passes to the list, but the object itself does not change
      // address.
      m_pSpecialFont = pSpecial.get();
      m_FontList[kSpecialIndex] = std::move(pSpecial);
      SlotsChanged();
    }
    FM_Glyph* pGlyph = m_pSpecialFont->GetTable()->AddImageGlyph(uCode, &rImage);
    if (!pGlyph) {
      VUZ_Warning("Cannot Load TGA File for special glyph");
      return true;
    }
    pGlyph->SetIconMetrics(static_cast<float>(rImage.m_Width), static_cast<float>(rImage.m_Height));
    return true;
  });
  if (!bListed) return false;
  DeletePageTexture(m_uSpecialTexture);
  m_uSpecialTexture = 0;
  if (!m_pSpecialFont) return true;
  const float fSize = ComputeSpecialPageSize();
  if (fSize <= 0.0f) return true;
  // The trial in ComputeSpecialPageSize inserted the same glyphs in the same order at this size,
  // which is why they are expected to fit here.
  if (!m_SpecialTree.Create(fSize, fSize)) {
    QEB_ASSERT(0 && "Problem initialising the FontManager Tpage Tree");
    return false;
  }
  const uint32_t uSize = static_cast<uint32_t>(fSize);
  std::vector<uint8_t> page(static_cast<size_t>(uSize) * uSize * 4, 0);
  for (FM_Glyph* pGlyph : m_pSpecialFont->GetTable()->GetGlyphList()) {
    if (!pGlyph) continue;
    FM_FontTreeNode* pNode = m_SpecialTree.Insert(pGlyph, pGlyph->GetWidth(), pGlyph->GetHeight());
    if (!pNode) {
      QEB_ASSERT(0 && "Critical Error --> Cannot fit all glyphs on tpage");
      return false;
    }
    pGlyph->SetPageNode(pNode);
    const uint32_t x = static_cast<uint32_t>(pNode->fX);
    const uint32_t y = static_cast<uint32_t>(pNode->fY);
    const uint32_t w = static_cast<uint32_t>(pGlyph->GetWidth());
    const uint32_t h = static_cast<uint32_t>(pGlyph->GetHeight());
    // The vertical coordinates are passed in the opposite order to the master page's. A 32 x 32
    // icon at the origin of a 64 page gets 0, 0.5, 0.5, 0.
    pGlyph->SetTexRect(static_cast<float>(x) / fSize, static_cast<float>(y + h) / fSize,
                       static_cast<float>(x + w) / fSize, static_cast<float>(y) / fSize);
    // Copies row by row because page and glyph differ in width. At 4 bytes per texel, column 2 of
    // row 1 on a 64 page starts at byte (64 + 2) * 4 = 264.
    for (uint32_t row = 0; row < h; ++row)
      std::memcpy(&page[(static_cast<size_t>(y + row) * uSize + x) * 4], &pGlyph->GetPixels()[static_cast<size_t>(row) * w * 4],
                  static_cast<size_t>(w) * 4);
  }
  m_uSpecialTexture = CreatePageTexture(page.data(), static_cast<int32_t>(uSize), static_cast<int32_t>(uSize), 4);
  m_pSpecialFont->SetSpecialPageTexture(m_uSpecialTexture);
  for (FM_Glyph* pGlyph : m_pSpecialFont->GetTable()->GetGlyphList())
    if (pGlyph) pGlyph->SetTexture(m_uSpecialTexture);
  return true;
}

// Tries sides of 64, 128 and so on up to 4096 and returns the first that takes all the glyphs, or
// -1 if none does. The nodes are not stored in the glyphs, because the trial tree dies with each
// pass.
float FM_FontManager::ComputeSpecialPageSize() {
  if (!m_bInitialised) return kMinPage;
  for (float fSize = kMinPage; fSize <= kMaxPage; fSize *= 2.0f) {
    FM_FontTree tree;
    tree.Create(fSize, fSize);
    bool bFits = true;
    if (m_pSpecialFont && m_pSpecialFont->GetTable())
      for (FM_Glyph* pGlyph : m_pSpecialFont->GetTable()->GetGlyphList())
        if (pGlyph && !tree.Insert(pGlyph, pGlyph->GetWidth(), pGlyph->GetHeight())) {
          bFits = false;
          break;
        }
    if (bFits) return fSize;
  }
  QEB_ASSERT(0 && "Too Many characters for Tpage");
  return -1.0f;
}

// Recreating the tree discards the earlier placement, so glyphs get new nodes and rectangles, not
// just the added ones. If one does not fit, those after it keep their old values until a larger
// build succeeds. The next call overwrites the returned buffer.
const std::vector<uint8_t>& FM_FontManager::BuildMasterPageImage(float fSize, bool& rbTooSmall) {
  rbTooSmall = false;
  if (!m_MasterTree.Create(fSize, fSize)) {
    QEB_ASSERT(0 && "Problem initialising the FontManager Tpage Tree");
    m_MasterImage.clear();
    return m_MasterImage;
  }
  const uint32_t uSize = static_cast<uint32_t>(fSize);
  std::vector<uint8_t>& page = m_MasterImage;
  // Clears the page to zero, so the gaps between glyphs hold no coverage left from the previous
  // build.
  page.assign(static_cast<size_t>(uSize) * uSize, 0);
  for (auto& pFont : m_FontList) {
    if (!pFont || pFont.get() == m_pSpecialFont || !pFont->GetTable()) continue;
    for (FM_Glyph* pGlyph : pFont->GetTable()->GetGlyphList()) {
      if (!pGlyph || pGlyph->IsImageGlyph()) continue;
      FM_FontTreeNode* pNode = m_MasterTree.Insert(pGlyph, pGlyph->GetWidth(), pGlyph->GetHeight());
      if (!pNode) {
        rbTooSmall = true;
        return page;
      }
      pGlyph->SetPageNode(pNode);
      const uint32_t x = static_cast<uint32_t>(pNode->fX);
      const uint32_t y = static_cast<uint32_t>(pNode->fY);
      const uint32_t w = static_cast<uint32_t>(pGlyph->GetWidth());
      const uint32_t h = static_cast<uint32_t>(pGlyph->GetHeight());
      pGlyph->SetTexRect(static_cast<float>(x) / fSize, static_cast<float>(y) / fSize,
                         static_cast<float>(x + w) / fSize, static_cast<float>(y + h) / fSize);
      for (uint32_t row = 0; row < h; ++row)
        std::memcpy(&page[static_cast<size_t>(y + row) * uSize + x], &pGlyph->GetPixels()[static_cast<size_t>(row) * w], w);
    }
  }
  return page;
}

// Starts from the tree's current width, so a page that has grown stays grown. A failed build
// returns before the dirty flag is cleared, and the next Update tries again.
bool FM_FontManager::UpdateMasterPage() {
  if (!m_bInitialised || !m_bPageDirty) return true;
  float fSize = m_MasterTree.GetWidth();
  bool bTooSmall = false;
  const std::vector<uint8_t>* pPage = &BuildMasterPageImage(fSize, bTooSmall);
  if (pPage->empty()) return false;
  if (bTooSmall) {
    // Doubles once at most per call: 512 becomes 1024, while 4096 stays because 8192 is over the
    // limit.
    if (fSize * 2.0f > kMaxPage) {
      QEB_ASSERT(!"font page is too big");
    } else {
      fSize *= 2.0f;
      pPage = &BuildMasterPageImage(fSize, bTooSmall);
      if (pPage->empty()) return false;
    }
  }
  DeletePageTexture(m_uMasterTexture);
  m_uMasterTexture = CreatePageTexture(pPage->data(), static_cast<int32_t>(fSize), static_cast<int32_t>(fSize), 1);
  for (auto& pFont : m_FontList) {
    if (!pFont || pFont.get() == m_pSpecialFont || !pFont->GetTable()) continue;
    // The line height is that of the font's tallest glyph: heights of 12, 17 and 9 give 17. It can
    // therefore grow when a taller character is first added.
    float fLineHeight = 0.0f;
    for (FM_Glyph* pGlyph : pFont->GetTable()->GetGlyphList()) {
      if (!pGlyph || pGlyph->IsImageGlyph()) continue;
      pGlyph->SetTexture(m_uMasterTexture);
      fLineHeight = std::max(fLineHeight, pGlyph->GetHeight());
    }
    pFont->SetLineHeight(fLineHeight);
  }
  for (auto& pFont : m_FontList)
    if (pFont) pFont->FlushNewGlyphs();
  m_bPageDirty = false;
  return true;
}
