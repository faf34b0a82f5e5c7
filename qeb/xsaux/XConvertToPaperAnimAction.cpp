/*
 * Runs a conversion in which Convert walks the target three times and m_uPass tells the Collect
 * and Note methods what to do with what they meet. Images gathered in pass 1 are sorted, placed
 * and copied into one page before pass 2 turns groups and shapes into entries. BuildLibrary then
 * needs both results: it crops the page, derives frame rectangles, fills a node per entry and
 * attaches the shader. All of this works on shared member tables, which Reset empties before a new
 * run. Images are matched by name throughout, so two image objects with one name share a frame.
 */
#include "qeb/xsaux/XConvertToPaperAnimAction.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUpdateTransparencyAction.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsanim/XSAnimContainers.h"
#include "qeb/xsaux/XSAuxHold.h"
#include "qeb/xsaux/XSAuxUnit.h"

static const QebClassInfo s_XConvertToPaperAnimActionInfo = {"XConvertToPaperAnimAction",
                                                             0,
                                                             sizeof(XConvertToPaperAnimAction),
                                                             &CLSID_XConvertToPaperAnimAction,
                                                             &g_XSAuxUnit,
                                                             0,
                                                             0,
                                                             0,
                                                             nullptr,
                                                             nullptr};
XActionClass XConvertToPaperAnimAction::c_class(&s_XConvertToPaperAnimActionInfo, &XAction::c_class,
                                                &XActionCreate<XConvertToPaperAnimAction>, kCategoryAction,
                                                &XActionClass::RegisterActionClass);

namespace {

constexpr int32_t kImageFormat_R8G8B8 = XImage::kImageFormat_R8G8B8;
constexpr int32_t kImageFormat_A8R8G8B8 = XImage::kImageFormat_A8R8G8B8;

// An exact, case-sensitive match on length and bytes. This is the identity of an image here: pass
// 1 drops a second image with a known name even if its pixels differ, and BuildLibrary finds a
// node's frame the same way.
bool PaperSameName(const XImage* pA, const XImage* pB) {
  const XString& a = pA->m_Name;
  const XString& b = pB->m_Name;
  return a.GetLength() == b.GetLength() && std::memcmp(a.c_str(), b.c_str(), a.GetLength()) == 0;
}

// Tries the word at each start position and folds only A to Z, so "Left_LOCATOR3" matches at
// position 5.
bool PaperIsLocator(const XString& name) {
  static const char kWord[] = "locator";
  const uint32_t uWord = sizeof(kWord) - 1;
  // The sum is on the left because GetLength() - uWord would wrap around for a name shorter than
  // seven characters; such a name skips the loop and gives false.
  for (uint32_t i = 0; i + uWord <= name.GetLength(); ++i) {
    uint32_t k = 0;
    while (k < uWord) {
      char c = name.c_str()[i + k];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != kWord[k]) break;
      ++k;
    }
    if (k == uWord) return true;
  }
  return false;
}

// Gives the smallest power of two that is not below the argument: 0 and 1 give 1, 64 stays 64, 65
// gives 128.
uint64_t PaperPowerOfTwo(uint64_t uAtLeast) {
  uint64_t u = 1;
  while (u < uAtLeast) u <<= 1;
  return u;
}

// Each 3-byte pixel becomes its 3 bytes and 255, in every level and slice
// (24-bit levels have no row padding, so pixels simply follow each other).
void PaperWiden(XImage* pImage) {
  // This test makes repeated calls harmless. After the first widening the format is the 32-bit
  // one, so later passes, or a second visit to a shared image, leave the pixels alone.
  if (pImage->GetFormat() != kImageFormat_R8G8B8) return;
  const uint32_t uPixels = pImage->GetDataSize() / 3;
  const uint8_t* pFrom = pImage->GetData();
  // The widened pixels are built in a separate buffer because the source pointer looks into the
  // array that is resized with kDiscard below. Two pixels, 6 bytes, become 8, with the fourth byte
  // of each pixel at 255 so that the image is opaque under alpha blending.
  std::vector<uint8_t> wide(static_cast<size_t>(uPixels) * 4);
  for (uint32_t i = 0; i < uPixels; ++i) {
    std::memcpy(&wide[i * 4u], pFrom + i * 3u, 3);
    wide[i * 4u + 3] = 255;
  }
  uint8_t* pTo = XMFImpl::Resize(&pImage->m_Data, static_cast<uint32_t>(wide.size()), 1, XMFImpl::kDiscard);
  // On a failed resize the format stays 24-bit, and BuildPage later tests the format before it
  // copies. A null result for an image without pixels is no failure.
  if (pTo == nullptr && !wide.empty()) return;
  if (!wide.empty()) std::memcpy(pTo, wide.data(), wide.size());
  pImage->m_Format = kImageFormat_A8R8G8B8;
  pImage->AllocateLevels(false);
}

// A new single-level 32-bit image of the size, all pixels 0 (one reference).
XImage* PaperBlankImage(const char* pszName, uint32_t uWidth, uint32_t uHeight) {
  XImage* pImage = XImage::Create();
  if (pImage == nullptr) return nullptr;
  pImage->m_Name = pszName;
  pImage->m_Format = kImageFormat_A8R8G8B8;
  pImage->m_Width = static_cast<uint16_t>(uWidth);
  pImage->m_Height = static_cast<uint16_t>(uHeight);
  pImage->m_MipLevels = 1;
  // A failed allocation still returns the image, with its size set but without usable levels.
  // Callers therefore test only for null here, while PaperCopyPixels checks level 0 itself.
  if (!pImage->AllocateLevels(true)) return pImage;
  uint8_t* pData = pImage->GetWritableData();
  if (pData != nullptr) std::memset(pData, 0, pImage->GetDataSize());
  return pImage;
}

// Copies the w x h pixels at (uFromX, uFromY) of one 32-bit image to
// (uToX, uToY) of another; only rows and columns inside both are copied.
void PaperCopyPixels(const XImage* pFrom, uint32_t uFromX, uint32_t uFromY, XImage* pTo, uint32_t uToX,
                     uint32_t uToY, uint32_t w, uint32_t h) {
  if (!pFrom->HasValidLevel0() || !pTo->HasValidLevel0()) return;
  // The comparisons come before the subtractions because the values are unsigned: a start beyond
  // the edge must give 0, not a huge width. Copying 10 columns to x = 60 of a 64-wide image copies
  // 4.
  const uint32_t uCopyW = std::min({w, pFrom->m_Width > uFromX ? pFrom->m_Width - uFromX : 0u,
                                    pTo->m_Width > uToX ? pTo->m_Width - uToX : 0u});
  const uint32_t uCopyH = std::min({h, pFrom->m_Height > uFromY ? pFrom->m_Height - uFromY : 0u,
                                    pTo->m_Height > uToY ? pTo->m_Height - uToY : 0u});
  if (uCopyW == 0 || uCopyH == 0) return;
  const uint8_t* pSource = pFrom->GetData() + pFrom->GetOffset(0);
  uint8_t* pDest = pTo->GetWritableData();
  if (pDest == nullptr) return;
  pDest += pTo->GetOffset(0);
  const uint32_t uFromStride = pFrom->GetStride(0);
  const uint32_t uToStride = pTo->GetStride(0);
  for (uint32_t row = 0; row < uCopyH; ++row)
    std::memcpy(pDest + static_cast<size_t>(uToY + row) * uToStride + uToX * 4u,
                pSource + static_cast<size_t>(uFromY + row) * uFromStride + uFromX * 4u, uCopyW * 4u);
}

// The visit that Apply hands to Convert. Other callers of Convert can supply their own visit and
// context, provided it leads to CollectImage, NoteGroup and NoteShape in each pass.
HRESULT PaperDispatchVisit(XConvertToPaperAnimAction* pAction, XContainer* pTarget, void*) {
  return QebActionVisit(pAction, pTarget);
}

XConvertToPaperAnimAction* PaperOf(XActionBase* a) {
  return static_cast<XConvertToPaperAnimAction*>(XAction::FromBase(a));
}

// Every pass widens a 24-bit image; pass 1 gathers it, pass 2 files it
// under the entry opened last.
HRESULT PaperImageMethod(XActionBase* a, XContainer* p) {
  PaperOf(a)->CollectImage(static_cast<XImage*>(p));
  return S_OK;
}

// The note comes before the walk below, so what the subtree leads to is
// filed under the entry the group or shape opened.
HRESULT PaperGroupMethod(XActionBase* a, XContainer* p) {
  PaperOf(a)->NoteGroup(static_cast<XGroup*>(p));
  return QebActionVisitLinkedThenChildren(a, p);
}

HRESULT PaperShapeMethod(XActionBase* a, XContainer* p) {
  PaperOf(a)->NoteShape(static_cast<XShape*>(p));
  return QebActionStandardMethod(a, p, &XShape::c_class);
}

const XActionMethodBinding kXConvertToPaperAnimActionMethods[] = {
    {&CLSID_XImage, &PaperImageMethod, 1, 0},
    {&CLSID_XGroup, &PaperGroupMethod, 1, 0},
    {&CLSID_XShape, &PaperShapeMethod, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XConvertToPaperAnimActionMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XConvertToPaperAnimAction,
    "XConvertToPaperAnimAction_Methods", nullptr, kXConvertToPaperAnimActionMethods, 0};

}  // namespace

void XSAux_RegisterConvertToPaperAnimMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XConvertToPaperAnimActionMethodsNode);
}

XConvertToPaperAnimAction::~XConvertToPaperAnimAction() {
  Reset();
  // Released here and not in Reset, because the graph set is a setting, like the page size and the
  // border, and has to survive from one conversion to the next.
  XSAuxHold(m_pGraphSet, static_cast<IXGraphSet*>(nullptr));
}

// Drops the references and counts of the last conversion and returns the pass to 0, the state in
// which the first walk only widens images. Entries are emptied before their count is zeroed, since
// the loop is bounded by that count.
void XConvertToPaperAnimAction::Reset() {
  for (uint32_t i = 0; i < m_uEntryCount; ++i) {
    NodeEntry& rEntry = m_aEntries[i];
    XSAuxHold(rEntry.pGroup, static_cast<XGroup*>(nullptr));
    XSAuxHold(rEntry.pShape, static_cast<XShape*>(nullptr));
    for (uint32_t k = 0; k < rEntry.uImageCount; ++k) XSAuxHold(rEntry.apImages[k], static_cast<XImage*>(nullptr));
    rEntry.uImageCount = 0;
  }
  m_uEntryCount = 0;
  // Points into m_aEntries, so it must not outlive the entries just emptied; otherwise pass 2
  // could file images under a slot that is no longer counted.
  m_pCurrentEntry = nullptr;
  for (uint32_t i = 0; i < m_NumImages; ++i) XSAuxHold(m_apImages[i], static_cast<XImage*>(nullptr));
  m_NumImages = 0;
  m_TexturePage.NumSubTextures = 0;
  XSAuxHold(m_pPageImage, static_cast<XImage*>(nullptr));
  XSAuxHold(m_pCurrentGroup, static_cast<XGroup*>(nullptr));
  XSAuxHold(m_pPaperClipLibrary, static_cast<XPaperClipLibrary*>(nullptr));
  XSAuxHold(m_pTarget, static_cast<XContainer*>(nullptr));
  m_Occupancy.clear();
  m_FreeRuns.clear();
  m_uAxis = 0;
  m_uPass = 0;
  m_bShapeTaken = false;
}

HRESULT XConvertToPaperAnimAction::Apply(XContainer* pCtr) {
  QEB_ASSERT((pCtr!=0) && "PaperAnimAction getting applied to a null container");
  if (pCtr == nullptr) return E_POINTER;
  // The walks dispatch through this class's methods.
  m_pClassCache = GetClass();
  RefreshMethodCache();
  return Convert(pCtr, &PaperDispatchVisit, nullptr);
}

// The reference taken here lasts until the next Reset, so the target outlives the walks even if a
// visit drops other references to it.
HRESULT XConvertToPaperAnimAction::Start(XContainer* pCtr) {
  XSAuxHold(m_pTarget, pCtr);
  return S_OK;
}

void XConvertToPaperAnimAction::SetPageWidth(uint32_t uWidth) {
  // The assertion reports a bad value and the line after it deals with the value regardless. The
  // same pairing is used for the limits throughout this code, so behaviour does not depend on
  // assertions being active.
  QEB_ASSERT((uWidth <= kMaxPageSize) && "The texture page is at most 4096 texels wide");
  m_TexturePage.Width = std::min(uWidth, kMaxPageSize);
}

void XConvertToPaperAnimAction::SetPageHeight(uint32_t uHeight) {
  QEB_ASSERT((uHeight <= kMaxPageSize) && "The texture page is at most 4096 texels high");
  m_TexturePage.Height = std::min(uHeight, kMaxPageSize);
}

void XConvertToPaperAnimAction::SetGraphSet(IXGraphSet* pGraphSet) { XSAuxHold(m_pGraphSet, pGraphSet); }

void XConvertToPaperAnimAction::CollectImage(XImage* pImage) {
  if (pImage == nullptr) return;
  PaperWiden(pImage);
  if (m_uPass == 1) {
    // A linear search is enough for at most 32 images. It runs before the limit check, so a
    // repeated name is accepted silently even when the table is full.
    for (uint32_t i = 0; i < m_NumImages; ++i)
      if (PaperSameName(m_apImages[i], pImage)) return;
    QEB_ASSERT((m_NumImages<kMaxImages) && "Too many images in the graph");
    if (m_NumImages >= kMaxImages) return;
    XSAuxHold(m_apImages[m_NumImages++], pImage);
  } else if (m_uPass == 2 && m_pCurrentEntry != nullptr) {
    QEB_ASSERT((m_pCurrentEntry->uImageCount < kMaxEntryImages) && "Too many images for one paper node");
    if (m_pCurrentEntry->uImageCount >= kMaxEntryImages) return;
    XSAuxHold(m_pCurrentEntry->apImages[m_pCurrentEntry->uImageCount++], pImage);
  }
}

// The returned pointer stays valid while further entries are added, because the entries live in a
// fixed array that never moves. A null result means that the table is full.
XConvertToPaperAnimAction::NodeEntry* XConvertToPaperAnimAction::AppendEntry(XGroup* pGroup, XShape* pShape) {
  QEB_ASSERT((m_uEntryCount < kMaxNodeEntries) && "Too many paper nodes in the graph");
  if (m_uEntryCount >= kMaxNodeEntries) return nullptr;
  NodeEntry& rEntry = m_aEntries[m_uEntryCount++];
  XSAuxHold(rEntry.pGroup, pGroup);
  XSAuxHold(rEntry.pShape, pShape);
  rEntry.uImageCount = 0;
  return &rEntry;
}

void XConvertToPaperAnimAction::NoteGroup(XGroup* pGroup) {
  if (m_uPass != 2 || pGroup == nullptr) return;
  if (PaperIsLocator(pGroup->m_Name)) {
    // A refused entry leaves no current entry, so its images go nowhere.
    m_pCurrentEntry = AppendEntry(pGroup, nullptr);
    return;
  }
  // The current group is the ordinary group met last in the walk, and it is not restored when the
  // walk leaves a nested group. Clearing the flag lets the next shape open an entry; a group that
  // never meets a shape gets none.
  XSAuxHold(m_pCurrentGroup, pGroup);
  m_bShapeTaken = false;
}

void XConvertToPaperAnimAction::NoteShape(XShape* pShape) {
  if (m_uPass != 2 || pShape == nullptr || m_pCurrentGroup == nullptr || m_bShapeTaken) return;
  m_pCurrentEntry = AppendEntry(m_pCurrentGroup, pShape);
  // Set even when AppendEntry refused the shape, so later shapes of the group do not try again.
  // Images below those later shapes are still filed under the current entry, if there is one.
  m_bShapeTaken = true;
}

HRESULT XConvertToPaperAnimAction::Convert(XContainer* pTarget, TargetVisit pfnVisit, void* pContext) {
  if (pTarget == nullptr || pfnVisit == nullptr) return E_POINTER;
  // One object may convert graph after graph: nothing of the last one stays.
  Reset();
  Start(pTarget);
  // Reset left the pass at 0, so this walk only widens images. Its result is the one returned at
  // the end; the results of the two later walks are not looked at.
  const HRESULT hr = pfnVisit(this, pTarget, pContext);
  m_TexturePage.NumSubTextures = 0;
  m_uPass = 1;
  pfnVisit(this, pTarget, pContext);
  // Packing has to wait until the walk of pass 1 is complete, because placing the largest image
  // first requires the whole set.
  PackImages();
  m_uPass = 2;
  pfnVisit(this, pTarget, pContext);
  BuildLibrary();
  return hr;
}

void XConvertToPaperAnimAction::PackImages() {
  // A single image is placed, bordered, like any other, so the crop reads
  // page pixels only.
  const uint32_t uPageW = m_TexturePage.Width;
  m_Occupancy.assign(static_cast<size_t>(uPageW) * m_TexturePage.Height, 0);
  m_FreeRuns.resize(m_Occupancy.size());
  // The first row of an empty page counts down to the right edge: a 64-wide page starts 64, 63 and
  // ends in 1. The other rows are copies of it. The cap of 4096 on the page width keeps each run
  // within 16 bits.
  for (uint32_t x = 0; x < uPageW && !m_FreeRuns.empty(); ++x) m_FreeRuns[x] = static_cast<uint16_t>(uPageW - x);
  for (uint32_t y = 1; y < m_TexturePage.Height && uPageW != 0; ++y)
    std::memcpy(&m_FreeRuns[static_cast<size_t>(y) * uPageW], m_FreeRuns.data(), uPageW * sizeof(uint16_t));
  // Largest first; only a strictly larger area moves ahead, so equal areas
  // keep the order in which the graph presented them.
  for (uint32_t pass = 0; pass + 1 < m_NumImages; ++pass)
    for (uint32_t i = 0; i + 1 < m_NumImages - pass; ++i) {
      // Areas are compared without the border, in 64 bits because two 16-bit sides can multiply to
      // more than a signed int holds. Large images go first since small ones can still fit into
      // the gaps left over.
      const uint64_t uArea = static_cast<uint64_t>(m_apImages[i]->m_Width) * m_apImages[i]->m_Height;
      const uint64_t uNext = static_cast<uint64_t>(m_apImages[i + 1]->m_Width) * m_apImages[i + 1]->m_Height;
      if (uNext > uArea) std::swap(m_apImages[i], m_apImages[i + 1]);
    }
  for (uint32_t i = 0; i < m_NumImages; ++i) PlaceImage(m_apImages[i]);
  BuildPage();
  // The maps keep their storage for the next conversion by this object.
  m_Occupancy.clear();
  m_FreeRuns.clear();
}

void XConvertToPaperAnimAction::PlaceImage(XImage* pImage) {
  // The border is added on both sides, so a 60 x 60 image with border 2 takes a 64 x 64 block. The
  // sum is 64-bit so that a very large border cannot wrap around and pass the size checks.
  const uint64_t ImageWidth = pImage->m_Width + 2ull * m_uBorder;
  const uint64_t ImageHeight = pImage->m_Height + 2ull * m_uBorder;
  // The size checks come first: the scan bounds below would underflow.
  QEB_ASSERT((ImageWidth <= m_TexturePage.Width) && "Texture too big to fix into a texture page");
  QEB_ASSERT((ImageHeight <= m_TexturePage.Height) && "Texture too big to fix into a texture page");
  if (ImageWidth > m_TexturePage.Width || ImageHeight > m_TexturePage.Height) return;
  const uint32_t w = static_cast<uint32_t>(ImageWidth);
  const uint32_t h = static_cast<uint32_t>(ImageHeight);
  const uint32_t uPageW = m_TexturePage.Width;
  bool bFoundArea = false;
  uint32_t uFoundX = 0;
  uint32_t uFoundY = 0;
  // Takes the first free position from top to bottom and, within a row, from left to right. In a
  // 64 x 128 page, two 64 x 64 blocks land at (0, 0) and (0, 64).
  for (uint32_t y = 0; !bFoundArea && y + h <= m_TexturePage.Height; ++y) {
    uint32_t x = 0;
    while (!bFoundArea && x + w <= uPageW) {
      // A row whose free run from x is too short holds a taken byte inside
      // the block; no block that still covers the rightmost such byte can
      // be free, so the scan resumes just past it.
      uint32_t uNextX = x;
      for (uint32_t row = 0; row < h; ++row) {
        const size_t uRow = static_cast<size_t>(y + row) * uPageW;
        // A run of at least w means that this row of the block is free, so one read replaces w
        // reads of the occupancy map.
        if (m_FreeRuns[uRow + x] >= w) continue;
        uint32_t col = w;
        // Searches from the right for the last taken byte. One must exist because the run is
        // shorter than w and the block lies inside the page, so col does not wrap. With x = 0, w =
        // 10 and byte 6 taken, col stops at 6 and the scan resumes at 7.
        while (col-- > 0 && m_Occupancy[uRow + x + col] == 0) {
        }
        uNextX = x + col + 1;
        break;
      }
      if (uNextX == x) {
        bFoundArea = true;
        uFoundX = x;
        uFoundY = y;
      } else {
        x = uNextX;
      }
    }
  }
  QEB_ASSERT(bFoundArea && "Couldn't find space in the texture page for the sub texture.");
  if (!bFoundArea) return;
  QEB_ASSERT(m_TexturePage.NumSubTextures<kMaxSubTextures && "Too many subtextures for the texture page");
  if (m_TexturePage.NumSubTextures >= kMaxSubTextures) return;
  // The index given here becomes the frame number: BuildLibrary writes the frame rectangles in
  // this order and stores the same index in the nodes. The image pointer is borrowed from
  // m_apImages, which must keep its reference as long as this table is used.
  m_TexturePage.aSubTextures[m_TexturePage.NumSubTextures++] = SubTexture{uFoundX, uFoundY, pImage};
  for (uint32_t row = 0; row < h; ++row) {
    const size_t uRow = static_cast<size_t>(uFoundY + row) * uPageW;
    std::memset(&m_Occupancy[uRow + uFoundX], 1, w);
    // Only the runs that reach into the block change.
    uint32_t uRun = uFoundX + w < uPageW ? m_FreeRuns[uRow + uFoundX + w] : 0;
    // Recounts from the block's right end back to column 0, because free bytes to the left now end
    // at the block. For a block at x = 3, 2 wide, in an empty row, columns 0 to 4 become 3, 2, 1,
    // 0, 0. Columns to the right keep their runs.
    for (uint32_t c = uFoundX + w; c-- > 0;) {
      uRun = m_Occupancy[uRow + c] != 0 ? 0 : uRun + 1;
      m_FreeRuns[uRow + c] = uRun;
    }
  }
}

void XConvertToPaperAnimAction::BuildPage() {
  XImage* pPage = PaperBlankImage("PaperAnimTexPage", m_TexturePage.Width, m_TexturePage.Height);
  XSAuxHold(m_pPageImage, pPage);
  if (pPage == nullptr) return;
  // The member now holds its own reference, so the one from creation is given back; without this
  // the page would never be freed.
  pPage->Release();
  for (uint32_t j = 0; j < m_TexturePage.NumSubTextures; ++j) {
    const SubTexture& sub = m_TexturePage.aSubTextures[j];
    const XImage* pSubImg = sub.pImage;
    QEB_ASSERT((pSubImg->GetFormat()==kImageFormat_A8R8G8B8) && "The Source texture must be 32-bit RGBA8888");
    // An image in another format is not copied but keeps its place in the table, so its frame
    // shows texels of value 0 and the numbering of the other frames does not shift.
    if (pSubImg->GetFormat() != kImageFormat_A8R8G8B8) continue;
    // The block starts at sub.x and sub.y, the image one border further in. The border texels keep
    // the 0 of the blank page, which separates neighbouring images.
    PaperCopyPixels(pSubImg, 0, 0, pPage, sub.x + m_uBorder, sub.y + m_uBorder, pSubImg->m_Width, pSubImg->m_Height);
  }
}

void XConvertToPaperAnimAction::CropPage(uint32_t uWidth, uint32_t uHeight) {
  XImage* pImage = m_pPageImage;
  if (pImage == nullptr) return;
  QEB_ASSERT(pImage->GetFormat() == kImageFormat_A8R8G8B8);
  if (pImage->GetFormat() != kImageFormat_A8R8G8B8) return;
  // Cropping in place requires that the result fits inside the page and covers at least half its
  // area: 64 x 128 down to 32 x 128 qualifies, down to 32 x 64 does not and gets new, smaller
  // storage.
  const uint64_t uPageArea = uint64_t{pImage->m_Width} * pImage->m_Height;
  const bool bInPlace = uWidth <= pImage->m_Width && uHeight <= pImage->m_Height &&
                        uint64_t{uWidth} * uHeight * 2 >= uPageArea && pImage->HasValidLevel0() &&
                        pImage->GetOffset(0) == 0;
  if (bInPlace) {
    // A crop that keeps most of the page moves its rows in place (each
    // row's new start lies at or before its old one) and keeps the storage.
    uint8_t* pData = pImage->GetWritableData();
    if (pData == nullptr) return;
    pData += pImage->GetOffset(0);
    const uint32_t uStride = pImage->GetStride(0);
    // Rows go from top to bottom so that a move overwrites only rows already moved. Source and
    // target can overlap, hence memmove: from 96 to 64 texels, row 1 moves 256 bytes from byte 384
    // to byte 256. Row 0 is already in place, and with an unchanged width nothing moves.
    for (uint32_t row = 1; row < uHeight && uWidth != pImage->m_Width; ++row)
      std::memmove(pData + static_cast<size_t>(row) * uWidth * 4u, pData + static_cast<size_t>(row) * uStride,
                   uWidth * 4u);
    // Must follow the moves, since it cuts off the tail where rows still lay before. It passes 0
    // and not kDiscard because the contents are needed.
    XMFImpl::Resize(&pImage->m_Data, uWidth * uHeight * 4u, 1, 0);
  } else {
    // A crop larger than the page (a page size that is no power of two)
    // keeps the extra texels 0.
    XImage* pCropped = PaperBlankImage("PaperAnimTexPage", uWidth, uHeight);
    if (pCropped == nullptr) return;
    PaperCopyPixels(pImage, 0, 0, pCropped, 0, 0, uWidth, uHeight);
    // Only the pixel array changes hands; the page image stays the same object. The array survives
    // the release of pCropped because the page now holds a reference to it.
    XSAuxHold(pImage->m_Data, pCropped->m_Data);
    pCropped->Release();
  }
  pImage->m_Width = static_cast<uint16_t>(uWidth);
  pImage->m_Height = static_cast<uint16_t>(uHeight);
  pImage->m_MipLevels = 1;
  pImage->AllocateLevels(false);
}

// Writes one position and one texture coordinate per index, so a quad of 4 points with indices 0 1
// 2 0 2 3 becomes 6 of each. The entry must have a shape; BuildLibrary does not call this for
// locators.
void XConvertToPaperAnimAction::FillNode(const NodeEntry& entry, XContainer* pContainer) {
  auto* pNode = static_cast<XPaperNode*>(pContainer);
  XContainer* pGeometry = entry.pShape->m_pGeometry;
  // Class checks guard the static casts here and below, because the pointers are plain containers.
  // A set of another class counts as empty: without coordinates the positions become zero, and
  // without indices the node gets no vertices.
  const bool bSet = pGeometry != nullptr && pGeometry->GetClass()->IsKindOf(&XGeoSet::c_class);
  XContainer* pCoordSet = bSet ? static_cast<XGeoSet*>(pGeometry)->m_pCoordSet : nullptr;
  XContainer* pIndexSet = bSet && pGeometry->GetClass()->IsKindOf(&XIndexedGeoSet::c_class)
                              ? static_cast<XIndexedGeoSet*>(pGeometry)->m_pIndexSet
                              : nullptr;
  QEB_ASSERT(pCoordSet && "There is no Coord set in this shape");
  QEB_ASSERT(pIndexSet && "There is no Index set in this shape");
  if (pCoordSet == nullptr || pIndexSet == nullptr) return;
  XContainer* pTexSet = static_cast<XGeoSet*>(pGeometry)->m_pTexCoordSet;
  const QebArray* pCoords =
      pCoordSet->GetClass()->IsKindOf(&XCoord3fSet::c_class) ? static_cast<XCoord3fSet*>(pCoordSet)->m_Coord : nullptr;
  const QebArray* pUVs = pTexSet != nullptr && pTexSet->GetClass()->IsKindOf(&XTexCoord2fSet::c_class)
                             ? static_cast<XTexCoord2fSet*>(pTexSet)->m_TexCoord
                             : nullptr;
  const QebArray* pIndices =
      pIndexSet->GetClass()->IsKindOf(&XIndexSet::c_class) ? static_cast<XIndexSet*>(pIndexSet)->m_Index : nullptr;
  const uint32_t uCoordCount = pCoords != nullptr ? pCoords->GetElementCount() : 0;
  const uint32_t uUVCount = pUVs != nullptr ? pUVs->GetElementCount() : 0;
  const uint32_t n = pIndices != nullptr ? pIndices->GetElementCount() : 0;
  const auto* pCoord = uCoordCount != 0 ? reinterpret_cast<const XCoord3f*>(pCoords->GetElements()) : nullptr;
  const auto* pUV = uUVCount != 0 ? reinterpret_cast<const XCoord2f*>(pUVs->GetElements()) : nullptr;
  const auto* pIndex = n != 0 ? reinterpret_cast<const uint16_t*>(pIndices->GetElements()) : nullptr;
  auto* pPositions = reinterpret_cast<XCoord3f*>(XMFImpl::Resize(&pNode->m_Positions, n, sizeof(XCoord3f), XMFImpl::kDiscard));
  auto* pOutUVs = reinterpret_cast<XCoord2f*>(XMFImpl::Resize(&pNode->m_UVs, n, sizeof(XCoord2f), XMFImpl::kDiscard));
  // A null result is a failure only when something was to be stored; with no indices both arrays
  // are simply empty.
  if (n != 0 && (pPositions == nullptr || pOutUVs == nullptr)) return;

  // The first shape with a triangle decides the facing of the whole library.
  if (m_uAxis == kPaperAxis_Invalid && n > 2 && uCoordCount >= 3) {
    // The facing comes from the cross product of two edges between the first three stored
    // coordinates, not the first three indexed ones. For (0,0,0), (1,0,0) and (0,1,0) the edges
    // are (-1,0,0) and (0,-1,0), the product is (0,0,1), and the axis is Z.
    const XCoord3f& p0 = pCoord[0];
    const XCoord3f& p1 = pCoord[1];
    const XCoord3f& p2 = pCoord[2];
    const float ax = p0.x - p1.x, ay = p0.y - p1.y, az = p0.z - p1.z;
    const float bx = p0.x - p2.x, by = p0.y - p2.y, bz = p0.z - p2.z;
    const float x = ay * bz - az * by;
    const float y = az * bx - ax * bz;
    const float z = ax * by - ay * bx;
    QEB_ASSERT(x * x + y * y + z * z != 0.0f);
    const float fLength = std::sqrt(x * x + y * y + z * z);
    // The absolute value makes both windings count alike. A bound of 0.5 accepts normals less than
    // 60 degrees from the Z line; others give X, as do three points on one line, whose zero length
    // is tested before the division.
    const bool bFacesZ = fLength != 0.0f && std::fabs(z / fLength) > 0.5f;
    m_uAxis = bFacesZ ? kPaperAxis_Z : kPaperAxis_X;
  }
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t uIndex = pIndex[k];
    QEB_ASSERT((uIndex < uCoordCount) && "A paper node's index lies outside its coordinates");
    // An index past the coordinates yields a zero point and does not end the loop, so the vertex
    // count stays n and the triangles after it keep their grouping.
    pPositions[k] = uIndex < uCoordCount ? pCoord[uIndex] : XCoord3f{};
    XCoord2f uv = uIndex < uUVCount ? pUV[uIndex] : XCoord2f{};
    // A frame covers only part of the page, so a coordinate outside 0 to 1 would reach a
    // neighbouring image once scaled into the frame.
    uv.x = std::clamp(uv.x, 0.0f, 1.0f);
    uv.y = std::clamp(uv.y, 0.0f, 1.0f);
    pOutUVs[k] = uv;
  }
}

// Returns a shader with one reference that belongs to the caller, or null. Parts that cannot be
// created are left out and the rest is still built.
XContainer* XConvertToPaperAnimAction::BuildShader() {
  auto* pShader = XSNewContainer<XSimpleShader>();
  if (pShader == nullptr) return nullptr;
  const uint32_t uStages = QEB_FIELD_OFFSET(XSimpleShader, m_TextureStages);
  auto* pMap = XSNewContainer<XOglTextureMap>();
  if (pMap != nullptr) {
    pMap->m_AddressModeS = kAddressModeClamp;
    pMap->m_AddressModeT = kAddressModeClamp;
    pMap->m_Blend = kOglBlendModulate;
    XSAuxHold(pMap->m_Texture, m_pPageImage);
    // The page map has to be the first stage: it replaces stage 0 if the new shader already has
    // one and is appended otherwise.
    if (XSListCount(pShader->m_TextureStages) != 0)
      XMFImpl::SetInterface(pShader, uStages, static_cast<IXSerializable*>(static_cast<XContainer*>(pMap)), 0);
    else
      XMFImpl::AppendInterface(pShader, uStages, static_cast<IXSerializable*>(static_cast<XContainer*>(pMap)));
    pMap->Release();
  }
  auto* pWrite = XSNewContainer<XZBufferWriteEnable>();
  auto* pDepth = XSNewContainer<XDepthTest>();
  auto* pCull = XSNewContainer<XCullFace>();
  auto* pBlend = XSNewContainer<XBlendModeGL>();
  // Without depth writes, the transparent parts of a piece do not hide what is drawn behind it
  // later, while the depth test still lets nearer solid objects cover it. Culling is off so that
  // flat pieces show from both sides.
  if (pWrite != nullptr) pWrite->m_Enable = 0;
  if (pDepth != nullptr) pDepth->m_CompareFunction = kCompareFunctionLessEqual;
  if (pCull != nullptr) pCull->m_CullMode = kCullModeOff;
  if (pBlend != nullptr) {
    pBlend->m_SourceFactor = kBlendFactorSrcAlpha;
    pBlend->m_DestFactor = kBlendFactorOneMinusSrcAlpha;
  }
  for (XContainer* pAttribute : {static_cast<XContainer*>(pWrite), static_cast<XContainer*>(pDepth),
                                 static_cast<XContainer*>(pCull), static_cast<XContainer*>(pBlend)}) {
    if (pAttribute == nullptr) continue;
    XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XSimpleShader, m_Attributes),
                             static_cast<IXSerializable*>(pAttribute));
    pAttribute->Release();
  }
  // It blends by alpha and writes no depth: a blended shader, drawn among
  // the blended shapes.
  pShader->m_Flags = XSWithTransparency(pShader->m_Flags, 1u);
  return pShader;
}

void XConvertToPaperAnimAction::BuildLibrary() {
  auto* pLibrary = XSNewContainer<XPaperClipLibrary>();
  XSAuxHold(m_pPaperClipLibrary, pLibrary);
  if (pLibrary == nullptr) return;
  pLibrary->Release();
  pLibrary->m_NumNodes = m_uEntryCount;

  // The used extent, rounded up to powers of two; none at all gives 1 x 1.
  uint64_t uUsedW = 0;
  uint64_t uUsedH = 0;
  for (uint32_t j = 0; j < m_TexturePage.NumSubTextures; ++j) {
    const SubTexture& sub = m_TexturePage.aSubTextures[j];
    // This is the right edge of the image's pixels: block start, left border and width. The right
    // border is not counted, so it may be cropped away. A 60-wide image at x = 0 with border 2
    // reaches 62, which rounds up to 64.
    uUsedW = std::max<uint64_t>(uUsedW, sub.x + uint64_t{sub.pImage->m_Width} + m_uBorder);
    uUsedH = std::max<uint64_t>(uUsedH, sub.y + uint64_t{sub.pImage->m_Height} + m_uBorder);
  }
  const uint32_t uCropW = static_cast<uint32_t>(PaperPowerOfTwo(uUsedW));
  const uint32_t uCropH = static_cast<uint32_t>(PaperPowerOfTwo(uUsedH));
  // Cropping comes before the rectangles because these are fractions of the cropped size. The
  // rounded size is used even if CropPage returns early.
  CropPage(uCropW, uCropH);

  pLibrary->m_NumTexFrames = m_TexturePage.NumSubTextures;
  auto* pFrames = reinterpret_cast<XCoord4f*>(
      XMFImpl::Resize(&pLibrary->m_FrameUVs, m_TexturePage.NumSubTextures, sizeof(XCoord4f), XMFImpl::kDiscard));
  for (uint32_t j = 0; pFrames != nullptr && j < m_TexturePage.NumSubTextures; ++j) {
    const SubTexture& sub = m_TexturePage.aSubTextures[j];
    // Each frame is left, top, width and height. A 60 x 60 image in the block at (0, 64), border
    // 2, page 64 x 128, gives 2/64, 66/128, 60/64 and 60/128.
    pFrames[j] = XCoord4f{static_cast<float>(sub.x + m_uBorder) / static_cast<float>(uCropW),
                          static_cast<float>(sub.y + m_uBorder) / static_cast<float>(uCropH),
                          static_cast<float>(sub.pImage->m_Width) / static_cast<float>(uCropW),
                          static_cast<float>(sub.pImage->m_Height) / static_cast<float>(uCropH)};
  }

  for (uint32_t i = 0; i < m_uEntryCount; ++i) {
    const NodeEntry& entry = m_aEntries[i];
    auto* pNode = XSNewContainer<XPaperNode>();
    if (pNode == nullptr) continue;
    if (entry.pGroup != nullptr) pNode->m_Name = entry.pGroup->m_Name;
    if (entry.pShape != nullptr) FillNode(entry, pNode);
    // The first image filed under the entry chooses the frame; further ones have no effect. An
    // entry without images keeps the frame number a new node starts with.
    if (entry.uImageCount != 0) {
      bool bFound = false;
      for (uint32_t j = 0; j < m_TexturePage.NumSubTextures && !bFound; ++j) {
        const XImage* pImage = m_TexturePage.aSubTextures[j].pImage;
        QEB_ASSERT(pImage && "Sub texture image does not exist");
        // Compared by name because the image met in pass 2 may be a different object from the one
        // of that name held in pass 1.
        if (pImage != nullptr && PaperSameName(pImage, entry.apImages[0])) {
          // The cast loses nothing, as at most 32 sub textures are placed.
          pNode->m_TextureFrameID = static_cast<uint8_t>(j);
          bFound = true;
        }
      }
      if (!bFound) QEB_ASSERT(0 && "The sub texture was not found in the texture page");
    }
    XMFImpl::AppendInterface(pLibrary, QEB_FIELD_OFFSET(XPaperClipLibrary, m_PaperNodes),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pNode)));
    pNode->Release();
  }

  XContainer* pShader = BuildShader();
  QEB_ASSERT(m_pPaperClipLibrary && "Paper Clip Library must be created");
  XSAuxHold(pLibrary->m_Shader, pShader);
  if (pShader != nullptr) pShader->Release();
  // Copied only now because FillNode sets the axis while the nodes are built. If no shape had a
  // usable triangle, it keeps the value from Reset.
  pLibrary->m_Axis = static_cast<int32_t>(m_uAxis);
  // Without a graph set the library is still complete and can be fetched through GetLibrary, which
  // does not hand over a reference of its own.
  if (m_pGraphSet != nullptr)
    m_pGraphSet->AddGraph(&GUID_MeshPaperClipLibrary,
                          static_cast<IXSerializable*>(static_cast<XContainer*>(pLibrary)), "PaperClipLibrary");
  pLibrary->m_Status = kPaperLib_NodesComplete;
}
