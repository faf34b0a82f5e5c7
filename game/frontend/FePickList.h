// FePickList: what game code holds of a pick list. A counted engine auto
// object that creates one implementation - the scrolling FePickListPointer
// or the paged FePickListPointerNoScroll - and forwards the entry,
// observer, show and focus calls to it. The facade is the implementation's
// one owner: it deletes it when its last reference goes; the list itself
// only closes (its dialog leaves the screen) and never deletes itself.
//
// The implementation's construction already shows the dialog.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/frontend/FePickListImplInterface.h"
#include "qeb/xbase/QebObject.h"

class FePickList : public QebAutoObject {
 public:
  FePickList(Gui::Hash FormId, uint32_t uNumRows, uint32_t uUser, bool bNoScroll);
  ~FePickList() override;

  void AddRef() { ++m_Refs; }
  void Release();

  void AddItem(const Gui::Text& Label, const Gui::Text& RightLabel, uint32_t uIdLow, uint32_t uIdHigh);
  void AddItem(const Gui::Text& Label, const Gui::Text& RightLabel, uint32_t uIdLow, uint32_t uIdHigh,
               bool bEnabled);
  void AddColouredItem(const Gui::Text& Label, const Gui::Text& RightLabel, uint32_t uIdLow, uint32_t uIdHigh,
                       const Gui::Colour& Colour);
  void AddHeading(const Gui::Text& Label);
  void AddObserver(FePickListObserver Observer, void* Context);
  void Show();
  void FocusItem(uint32_t uIdLow, uint32_t uIdHigh);

  // The result has been reported or the dialog has gone.
  bool IsClosed() const { return m_Impl == nullptr || m_Impl->IsClosed(); }
  FePickListImplInterface* GetImpl() const { return m_Impl; }

 private:
  bool HasImpl() const;

  FePickListImplInterface* m_Impl = nullptr;
};
