#include "game/gui/GuiFlowItem.h"

#include <string>

#include "game/gui/GuiData.h"
#include "game/gui/GuiFlowBook.h"
#include "game/gui/GuiFlowLayout.h"
#include "game/gui/GuiFlowParser.h"
#include "game/gui/GuiFlowView.h"
#include "game/gui/GuiFontDescriptor.h"
#include "game/gui/GuiInstance.h"
#include "game/gui/GuiPlacement.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xrm/XTextDescriptor.h"
#include "qeb/xrm/XTextInstance.h"

namespace Gui {

FlowItemImpl::FlowItemImpl(Data* pReader) : ListItemImpl(pReader) {
  if (pReader == nullptr) return;
  Text text;
  text.ReadFromDescription(*pReader);
  SetText(text);
}

FlowItemImpl::~FlowItemImpl() {
  DiscardShown();
  m_pNewView.reset();
  m_pNewBook.reset();
}

BaseItemImpl* FlowItemImpl::Factory(Data* pReader) { return new FlowItemImpl(pReader); }

void FlowItemImpl::SetText(const Text& text) {
  // Word atoms point into the text: a text of the text library would go
  // with the next language change, so the flow keeps its own copy.
  if (text.IsLibraryText()) m_Text.Assign(text.c_str(), text.GetLength());
  else m_Text = text;
  SetFlags(kFlowFlag_ReplaceFlow, 0);
  m_RequestedPage = 0;
  if (Build()) return;
  // A flow that cannot be laid out shows a lone "!"; when that fails too
  // the flow has no pages.
  if (m_Text != Text("!")) {
    m_Text = "!";
    if (Build()) return;
  }
  m_pNewView = std::make_unique<FlowView>();
  m_pNewBook = std::make_unique<FlowBook>();
}

bool FlowItemImpl::Build() {
  // The old waiting flow goes first: its items are released before the new
  // ones are built.
  m_pNewView.reset();
  m_pNewBook.reset();
  m_pNewBook = std::make_unique<FlowBook>();
  m_pNewView = std::make_unique<FlowView>();
  if (m_Text.IsEmpty()) return true;
  if (!FlowParser::Parse(*m_pNewBook, m_Text.c_str())) return false;
  if (!Measure()) return false;
  const Point size = BaseItemImpl::GetSize();
  FlowLayout layout(*m_pNewBook, size.x, size.y);
  return layout.Run(*m_pNewView);
}

bool FlowItemImpl::Measure() {
  const FlowFontAtom* pFont = nullptr;
  for (FlowAtom* pAtom = m_pNewBook->GetFirst(); pAtom; pAtom = pAtom->pNext) {
    if (pAtom->Kind == kAtom_Font) {
      auto* pFontAtom = static_cast<FlowFontAtom*>(pAtom);
      FontDescriptor* pDesc = FontDescriptor::Find(pFontAtom->pszName);
      QEB_ASSERT(pDesc && "Font has not been found");
      if (pDesc == nullptr) return false;
      pFontAtom->pDescriptor = pDesc;
      pFont = pFontAtom;
    } else if (pAtom->Kind == kAtom_Word) {
      if (pFont == nullptr) return false;
      auto* pWord = static_cast<FlowWordAtom*>(pAtom);
      pWord->fWidth = pFont->pDescriptor->MeasureWidth(pWord->pBegin, pWord->pEnd) * pFont->fSize;
      pWord->fHeight = pFont->fSize;
    } else if (pAtom->Kind == kAtom_Item) {
      auto* pItem = static_cast<FlowItemAtom*>(pAtom);
      const Point size = pItem->pItem->GetSize();
      pItem->fWidth = size.x;
      pItem->fHeight = size.y;
    }
  }
  return true;
}

int32_t FlowItemImpl::GetPageCount() const {
  if (m_pNewView) return m_pNewView->GetPageCount();
  return m_pView ? m_pView->GetPageCount() : 0;
}

int32_t FlowItemImpl::GetPage() const {
  QEB_ASSERT(!AreAnyFlags(kFlowFlag_ReplaceFlow));
  return m_PageIndex;
}

void FlowItemImpl::ShowPage(int32_t iIndex) {
  if (iIndex == m_PageIndex) return;
  ReleaseResources();
  RemoveAllChildren();
  m_pPage = nullptr;
  m_PageIndex = -1;
  const int32_t iCount = m_pNewView ? m_pNewView->GetPageCount() : (m_pView ? m_pView->GetPageCount() : 0);
  if (m_pView && iIndex >= 0 && iIndex < iCount && (m_pPage = m_pView->GetPage(iIndex)) != nullptr) {
    m_PageIndex = iIndex;
    for (FlowNode* pNode = m_pPage->pItems; pNode; pNode = pNode->pNext)
      AddChild(static_cast<FlowItemAtom*>(pNode->pAtom)->pItem);
  }
  if (!m_pBook) return;
  const Point size = BaseItemImpl::GetSize();
  for (int32_t i = 0; i < kCorner_Count; ++i) {
    BaseItemImpl* pCorner = m_pBook->GetCorner(i);
    if (pCorner == nullptr) continue;
    const Point corner = pCorner->GetSize();
    const float fX = (size.x - corner.x) * 0.5f * ((i & 1) ? 1.0f : -1.0f);
    const float fY = (size.y - corner.y) * 0.5f * ((i & 2) ? 1.0f : -1.0f);
    AddChild(pCorner);
    SetChildPosition(m_Count - 1, Point(fX, fY));
  }
}

namespace {

XTextInstance* FlowRunInstance(const FlowFontAtom* pFont) {
  return static_cast<XTextInstance*>(pFont->pInstance);
}

// A text instance of the font's text resource in the current mode's layers
// (one reference, kept in the atom); null when the font has none.
void FlowCreateRunInstance(FlowFontAtom* pFont) {
  if (pFont->pInstance || pFont->pszName == nullptr) return;
  FontDescriptor* pDescriptor = pFont->pDescriptor ? pFont->pDescriptor : FontDescriptor::Find(pFont->pszName);
  if (pDescriptor == nullptr || pDescriptor->GetTextDescriptor() == nullptr) return;
  pFont->pInstance = CreateModeInstance(pFont->pszName, kRDT_Text, false);
}

// A GUI colour (ARGB) as the text instance takes it (R, G, B, A).
XColor4ub FlowRunColour(uint32_t uArgb) {
  return XColor4ub{static_cast<uint8_t>(uArgb >> 16), static_cast<uint8_t>(uArgb >> 8), static_cast<uint8_t>(uArgb),
                   static_cast<uint8_t>(uArgb >> 24)};
}

}  // namespace

void FlowItemImpl::Prepare() {
  ListItemImpl::Prepare();
  if (m_bPrepared) return;
  m_bPrepared = true;
  if (m_pPage == nullptr || m_pView == nullptr) return;
  // One text instance for each font run of the page: its starting font,
  // then each font it changes to; every word goes into its font's instance
  // at its laid-out place, one unit of the word's height per em.
  FlowFontAtom* pCurrent = m_pPage->pStartFont;
  if (pCurrent) {
    FlowCreateRunInstance(pCurrent);
    if (!m_pView->AddNode(m_pPage->pFontRuns, pCurrent)) return;
  }
  for (FlowAtom* pAtom = m_pPage->pFirst; pAtom && pAtom != m_pPage->pEnd; pAtom = pAtom->pNext) {
    if (pAtom->Kind == kAtom_Font) {
      pCurrent = static_cast<FlowFontAtom*>(pAtom);
      bool bRecorded = false;
      for (FlowNode* pNode = m_pPage->pFontRuns; pNode; pNode = pNode->pNext)
        bRecorded |= pNode->pAtom == pAtom;
      if (bRecorded) continue;
      FlowCreateRunInstance(pCurrent);
      if (!m_pView->AddNode(m_pPage->pFontRuns, pAtom)) return;
      continue;
    }
    if (pAtom->Kind != kAtom_Word || pCurrent == nullptr || FlowRunInstance(pCurrent) == nullptr) continue;
    const auto* pWord = static_cast<const FlowWordAtom*>(pAtom);
    XCoord3f pen{pWord->x, pWord->y, 0.0f};
    FlowRunInstance(pCurrent)->AppendText(pWord->pBegin, pWord->pEnd, pen,
                                          XVector2f{pWord->fHeight, pWord->fHeight},
                                          FlowRunColour(pCurrent->Colour), nullptr);
  }
}

int32_t FlowItemImpl::Submit(int32_t iOrder, const Placement& placement) {
  if (!AreAllFlags(kBaseFlag_Visible)) {
    ReleaseResources();
    return iOrder;
  }
  if (AreAnyFlags(kFlowFlag_ReplaceFlow)) {
    SetFlags(0, kFlowFlag_ReplaceFlow);
    DiscardShown();
    m_pBook = std::move(m_pNewBook);
    m_pView = std::move(m_pNewView);
    m_ShownText = m_Text;
  }
  if (m_RequestedPage != -1) {
    ShowPage(m_RequestedPage);
    m_RequestedPage = -1;
  }
  Prepare();
  if (m_pPage) {
    // Each font run of the page is drawn next, at the item's placement.
    for (FlowNode* pNode = m_pPage->pFontRuns; pNode; pNode = pNode->pNext) {
      if (XTextInstance* pInstance = FlowRunInstance(static_cast<FlowFontAtom*>(pNode->pAtom)))
        SubmitModeInstance(pInstance, placement, Point(1.0f, 1.0f));
      ++iOrder;
    }
    const Point size = BaseItemImpl::GetSize();
    for (FlowNode* pNode = m_pPage->pItems; pNode; pNode = pNode->pNext) {
      const auto* pAtom = static_cast<const FlowItemAtom*>(pNode->pAtom);
      const int32_t iChild = FindChildIndex(pAtom->pItem);
      if (iChild < 0) continue;
      SetChildPosition(iChild, Point(pAtom->x + pAtom->fWidth * 0.5f - size.x * 0.5f,
                                     pAtom->y + pAtom->fHeight * 0.5f - size.y * 0.5f));
    }
  }
  return ListItemImpl::Submit(iOrder, placement);
}

void FlowItemImpl::ReleaseResources() {
  if (m_bPrepared) {
    m_bPrepared = false;
    if (m_pPage && m_pView) {
      for (FlowNode* pNode = m_pPage->pFontRuns; pNode; pNode = pNode->pNext)
        if (XTextInstance* pInstance = FlowRunInstance(static_cast<FlowFontAtom*>(pNode->pAtom)))
          pInstance->Release();
      m_pView->ReleaseRuns(*m_pPage);
    }
  }
  ListItemImpl::ReleaseResources();
}

void FlowItemImpl::DiscardShown() {
  ReleaseResources();
  // The page's items and the corners leave with the book that holds them.
  RemoveAllChildren();
  m_pPage = nullptr;
  m_PageIndex = -1;
  m_pView.reset();
  m_pBook.reset();
  m_ShownText.Clear();
}

namespace {

// Takes the first occurrence of sSubstring out; false when there is none.
bool FlowStripOnce(std::string& sTextToStrip, const std::string& sSubstring) {
  QEB_ASSERT(!sTextToStrip.empty() && !sSubstring.empty());
  if (sTextToStrip.empty() || sSubstring.empty()) return false;
  const size_t uAt = sTextToStrip.find(sSubstring);
  if (uAt == std::string::npos) return false;
  sTextToStrip.erase(uAt, sSubstring.size());
  return true;
}

// Takes the first sStartToken out with everything up to and including the
// first sEndToken after it; false when there is no such run.
bool FlowStripRun(std::string& sTextToStrip, const std::string& sStartToken, const std::string& sEndToken) {
  QEB_ASSERT(!sTextToStrip.empty() && !sStartToken.empty() && !sEndToken.empty());
  if (sTextToStrip.empty() || sStartToken.empty() || sEndToken.empty()) return false;
  const size_t uStart = sTextToStrip.find(sStartToken);
  if (uStart == std::string::npos) return false;
  const size_t uEnd = sTextToStrip.find(sEndToken, uStart + sStartToken.size());
  if (uEnd == std::string::npos) return false;
  sTextToStrip.erase(uStart, uEnd + sEndToken.size() - uStart);
  return true;
}

}  // namespace

Text StripFlowMarkup(const Text& text) {
  std::string s = text.c_str();
  static const char* const kTags[] = {"{Page}", "{Para}", "{font}", "{icon}", "{item}"};
  static const char* const kStarts[] = {"{Page ", "{Para ", "{font ", "{icon ", "{item "};
  for (bool bRemoved = true; bRemoved && !s.empty();) {
    bRemoved = false;
    for (const char* pszTag : kTags)
      while (!s.empty() && FlowStripOnce(s, pszTag)) bRemoved = true;
    for (const char* pszStart : kStarts)
      while (!s.empty() && FlowStripRun(s, pszStart, "}")) bRemoved = true;
  }
  return Text(s.c_str());
}

}  // namespace Gui
