/*
 * Forwards pick list calls to the implementation chosen at construction, scrolling or paged, and
 * ties its life to a reference count. Every forwarder goes through HasImpl first, so a missing
 * implementation raises an assertion and the call is then skipped. The add calls join the two
 * 32-bit halves of an id with MakeId, while FocusItem passes the halves on as they are.
 */
#include "game/frontend/FePickList.h"

#include "game/frontend/FePickListPointer.h"
#include "game/frontend/FePickListPointerNoScroll.h"
#include "qeb/xbase/QebAssert.h"

FePickList::FePickList(Gui::Hash FormId, uint32_t uNumRows, uint32_t uUser, bool bNoScroll) {
  if (bNoScroll)
    m_Impl = new FePickListPointerNoScroll(FormId, uNumRows, uUser);
  else
    m_Impl = new FePickListPointer(FormId, uNumRows, uUser);
}

FePickList::~FePickList() {
  delete m_Impl;
  m_Impl = nullptr;
}

// A call at a count of zero asserts and returns before the decrement, which would otherwise wrap
// an unsigned count or take a signed one negative. With two references the first call only counts
// down to 1; the second reaches 0 and calls Destroy.
void FePickList::Release() {
  if (m_Refs == 0) {
    QEB_ASSERT(m_Refs > 0);
    return;
  }
  if (--m_Refs == 0) Destroy();
}

bool FePickList::HasImpl() const {
  if (m_Impl == nullptr) QEB_ASSERT(m_Impl);
  return m_Impl != nullptr;
}

void FePickList::AddItem(const Gui::Text& Label, const Gui::Text& RightLabel, uint32_t uIdLow,
                         uint32_t uIdHigh) {
  if (HasImpl()) m_Impl->AddItem(Label, RightLabel, FePickListImplInterface::MakeId(uIdLow, uIdHigh), true);
}

void FePickList::AddItem(const Gui::Text& Label, const Gui::Text& RightLabel, uint32_t uIdLow,
                         uint32_t uIdHigh, bool bEnabled) {
  if (HasImpl())
    m_Impl->AddItem(Label, RightLabel, FePickListImplInterface::MakeId(uIdLow, uIdHigh), bEnabled);
}

void FePickList::AddColouredItem(const Gui::Text& Label, const Gui::Text& RightLabel, uint32_t uIdLow,
                                 uint32_t uIdHigh, const Gui::Colour& Colour) {
  if (HasImpl())
    m_Impl->AddColouredItem(Label, RightLabel, FePickListImplInterface::MakeId(uIdLow, uIdHigh), Colour);
}

void FePickList::AddHeading(const Gui::Text& Label) {
  if (HasImpl()) m_Impl->AddHeading(Label);
}

void FePickList::AddObserver(FePickListObserver Observer, void* Context) {
  if (HasImpl()) m_Impl->AddObserver(Observer, Context);
}

void FePickList::Show() {
  if (HasImpl()) m_Impl->Show();
}

void FePickList::FocusItem(uint32_t uIdLow, uint32_t uIdHigh) {
  if (HasImpl()) m_Impl->FocusItem(uIdLow, uIdHigh);
}
