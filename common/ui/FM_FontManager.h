// FM_FontManager: every font the front-end draws with. Fonts are TrueType
// faces rendered with FreeType at one pixel size; their glyphs share one
// 8-bit master page rebuilt (in Update, never per frame once steady) when
// new glyphs appear. A second RGBA page holds the special characters: small
// images listed in "<FONT>/specialchars_pc.txt" that replace chosen codes in
// every font. GPU pages go through hooks the host installs; without hooks
// (no GL context, unit tests) no texture is made and all else works.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/eventsystem/XID.h"
#include "common/ui/FM_FontTree.h"
#include "qeb/xbase/XUID.h"

struct FT_LibraryRec_;
typedef struct FT_LibraryRec_* FT_Library;
class FM_Font;
class XImage;

class FM_FontManager {
 public:
  static constexpr uint32_t kCapacity = 2000;
  static constexpr uint16_t kSpecialIndex = 1099;
  static constexpr uint16_t kTypeFont = 9007;
  static constexpr float kMinPage = 64.0f;
  static constexpr float kMaxPage = 4096.0f;

  using CreateTextureHook = uint32_t (*)(const void* pPixels, int32_t iWidth, int32_t iHeight, int32_t iBytesPerPixel);
  using DeleteTextureHook = void (*)(uint32_t uTexture);

  static FM_FontManager* GetInstance();
  static void DestroyInstance();
  // The manager when it exists; never creates it.
  static FM_FontManager* PeekInstance() { return c_pTheInstance; }
  ~FM_FontManager();

  bool Initialise(float fPageSize);
  bool IsInitialised() const { return m_bInitialised; }
  void Reset();
  // The font's XID (type 9007); the null XID when it cannot be made. A
  // second call with the same name and size answers the first font.
  XID AddFont(const char* pszName, int32_t iPixelSize, int32_t iID);
  FM_Font* FindFont(const char* pszName, int32_t iPixelSize) const;
  FM_Font* GetFont(XID id) const;
  bool RemoveFont(XID id);
  void DestroyAllFonts();
  // Once per frame: rebuilds the master page when glyphs were added.
  bool Update();
  void PreloadCharacters(const uint16_t auCodes[65]);
  int32_t GetTextWidth(XID id, const char* pszText);
  void DrawTextAt(XID id, int32_t iLayer, int32_t iOrder, float fX, float fY, const char* pszText,
                  const float afColour[4], bool bUtf8);
  void DrawBoxedTextAt(XID id, int32_t iLayer, int32_t iOrder, float fX, float fY, const char* pszText,
                       const float afColour[4], int32_t iLineSpacing, bool bUtf8);
  uint32_t CreatePageTexture(const void* pPixels, int32_t iWidth, int32_t iHeight, int32_t iBytesPerPixel);
  void DeletePageTexture(uint32_t uTexture);
  void ReleasePageTextures();
  void SetTextureHooks(CreateTextureHook pfnCreate, DeleteTextureHook pfnDelete);

  // Text is mostly drawn smaller than its glyphs were rasterised (a face of
  // 16 pixels to the em is about 10 pixels high in an 800 x 600 window), and
  // a page sampled at one level loses the strokes that fall between its
  // samples: a lowercase "l" or "i" fades out. The page texture therefore
  // carries levels below it, each a 2 x 2 box of the one above. Glyphs sit
  // kPadding texels apart in the page, so only the levels on which that gap
  // is still at least a texel wide are made: a level never blends one glyph
  // into its neighbour.
  static constexpr int32_t kPageMipLevels = 2;
  // The levels below a square page of iSize texels (1 = alpha, 4 = RGBA
  // bytes): level 1 first, kPageMipLevels of them at most, fewer for a page
  // too small to halve; none for bad arguments.
  static std::vector<std::vector<uint8_t>> BuildPageLevels(const uint8_t* pPage, int32_t iSize,
                                                           int32_t iBytesPerPixel);

  // Reads the special-characters list and builds the special page.
  bool LoadSpecialCharacters();
  // Calls the function with each listed code and its decoded TGA image;
  // false when the list cannot be read or a TGA cannot be decoded.
  bool ForEachSpecialCharacter(const std::function<bool(uint16_t, const XImage&)>& fn);
  // The parse of one list line: its code (the leading hex digits of its
  // file-name part, low 16 bits); false for a line to skip (no code text or
  // not a ".tga").
  static bool ParseSpecialLine(const std::string& strLine, uint16_t& rCode);
  float ComputeSpecialPageSize();
  bool UpdateMasterPage();
  // The master page's pixels at the size; rbTooSmall when a glyph did not
  // fit (the page is then filled as far as it got). The image is the
  // manager's own buffer, kept between rebuilds; empty when the tree could
  // not be made.
  const std::vector<uint8_t>& BuildMasterPageImage(float fSize, bool& rbTooSmall);

  // A face file on the host (an absolute path) that stands in for a face
  // the data does not ship, so text still draws; empty: none.
  void SetFallbackFaceFile(const char* pszPath) { m_strFallbackFace = pszPath ? pszPath : ""; }
  const std::string& GetFallbackFaceFile() const { return m_strFallbackFace; }

  FT_Library GetLibrary() const { return m_pLibrary; }
  FM_Font* GetSpecialFont() const { return m_pSpecialFont; }
  FM_Font* GetDefaultFont() const { return m_pDefaultFont; }
  void SetDefaultFont(FM_Font* pFont) { m_pDefaultFont = pFont; }
  bool IsPageDirty() const { return m_bPageDirty; }
  void SetPageDirty(bool bDirty) { m_bPageDirty = bDirty; }
  float GetMasterPageSize() const { return m_MasterTree.GetWidth(); }
  uint32_t GetMasterTexture() const { return m_uMasterTexture; }
  float GetSpecialPageSize() const { return m_SpecialTree.GetWidth(); }
  uint32_t GetFontCount() const;

 private:
  FM_FontManager() = default;
  void DeleteFonts();
  // The indices of the list's fonts, lowest first: the list has room for
  // every id, and the fonts sit at ids 1000 and above. Built again after
  // each change of the list.
  const std::vector<uint32_t>& HeldSlots() const;
  void SlotsChanged() { m_bHeldSlotsStale = true; }

  static FM_FontManager* c_pTheInstance;
  bool m_bInitialised = false;
  bool m_bFreeTypeReady = false;
  std::string m_strFallbackFace;
  XUID m_IDs;
  std::vector<std::unique_ptr<FM_Font>> m_FontList;
  mutable std::vector<uint32_t> m_HeldSlots;
  mutable bool m_bHeldSlotsStale = true;
  FM_Font* m_pDefaultFont = nullptr;
  FT_Library m_pLibrary = nullptr;
  FM_FontTree m_MasterTree;
  std::vector<uint8_t> m_MasterImage;
  bool m_bPageDirty = true;
  uint32_t m_uMasterTexture = 0;
  FM_Font* m_pSpecialFont = nullptr;
  FM_FontTree m_SpecialTree;
  uint32_t m_uSpecialTexture = 0;
  CreateTextureHook m_pfnCreateTexture = nullptr;
  DeleteTextureHook m_pfnDeleteTexture = nullptr;
};
