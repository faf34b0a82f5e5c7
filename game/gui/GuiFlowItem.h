// Gui::FlowItemImpl: the GUI's rich-text item. It takes one text in the
// flow markup (see FlowLexer and FlowParser), cuts it into atoms, measures
// them with the fonts they name, lays them out in lines and pages inside
// its own rectangle (FlowLayout) and shows one page at a time. Inline items
// of the page on show and the flow's corner items are its children.
//
// SetText builds at once; what it built is swapped in by the next submit
// pass, so until then the old page stays on show while GetPageCount
// already answers for the new text. A text that cannot be laid out shows a
// lone "!"; when even that cannot be laid out the flow has no pages.
//
// Description, after the list item's own fields: the 32-bit key of the
// localised markup text.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "game/gui/GuiListItem.h"

namespace Gui {

class FlowBook;
class FlowView;
struct FlowLeaf;

// Set by SetText, cleared by the submit pass that swaps the new text in.
constexpr uint32_t kFlowFlag_ReplaceFlow = 0x01000000u;

class FlowItemImpl : public ListItemImpl {
  GUI_DECLARE_TYPE(FlowItemImpl, ListItemImpl)

 public:
  explicit FlowItemImpl(Data* pReader);
  ~FlowItemImpl() override;
  static BaseItemImpl* Factory(Data* pReader);

  void SetText(const Text& text);
  const Text& GetText() const { return m_Text; }
  // Pages of the text waiting to be shown, else of the text on show.
  int32_t GetPageCount() const;
  // The page on show (-1: none). Not to be asked while a new text waits.
  int32_t GetPage() const;
  void RequestPage(int32_t iIndex) { m_RequestedPage = iIndex; }

  void Prepare() override;
  int32_t Submit(int32_t iOrder, const Placement& placement) override;
  void ReleaseResources() override;

  // What is on show (tests, tools): the book and view of the text on show,
  // the page on show.
  const FlowBook* GetBook() const { return m_pBook.get(); }
  const FlowView* GetView() const { return m_pView.get(); }
  const FlowBook* GetNewBook() const { return m_pNewBook.get(); }
  const FlowView* GetNewView() const { return m_pNewView.get(); }
  const FlowLeaf* GetShownPage() const { return m_pPage; }
  bool IsPrepared() const { return m_bPrepared; }

 private:
  // Parses, measures and lays out m_Text into the new book and view.
  bool Build();
  bool Measure();
  void ShowPage(int32_t iIndex);
  void DiscardShown();

  Text m_Text;
  // The text the book on show was cut from: its words point into it.
  Text m_ShownText;
  std::unique_ptr<FlowBook> m_pBook;
  std::unique_ptr<FlowBook> m_pNewBook;
  std::unique_ptr<FlowView> m_pView;
  std::unique_ptr<FlowView> m_pNewView;
  FlowLeaf* m_pPage = nullptr;
  int32_t m_PageIndex = -1;
  int32_t m_RequestedPage = -1;
  bool m_bPrepared = false;
};

class FlowItem : public ItemHandle<FlowItemImpl> {
 public:
  using ItemHandle::ItemHandle;

  void SetText(const Text& text) {
    if (Get()) Get()->SetText(text);
  }
  int32_t GetPageCount() const { return Get() ? Get()->GetPageCount() : 0; }
  int32_t GetPage() const { return Get() ? Get()->GetPage() : -1; }
  void RequestPage(int32_t iIndex) {
    if (Get()) Get()->RequestPage(iIndex);
  }
  BaseItem AsBaseItem() const { return BaseItem(Get()); }
};

// Removes the flow markup from a text: "{Page}", "{Para}", "{font}",
// "{icon}", "{item}" and every run from "{Page ", "{Para ", "{font ",
// "{icon " or "{item " to the next "}", until none is left.
Text StripFlowMarkup(const Text& text);

}  // namespace Gui
