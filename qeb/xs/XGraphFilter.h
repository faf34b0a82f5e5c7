// XGraphFilter: an action that applies an ordered list of other actions to
// the object it is applied to, one after the other, stopping at the first
// failure. It selects nothing by itself: what runs is its list. The stored
// filter and the enabled byte are marks for the code that owns the filter.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xs/XSClassIds.h"

class XGraphFilter : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  XGraphFilter() = default;
  ~XGraphFilter() override;

  // For each action in order: Start, Apply, Finish; the first negative
  // code is returned at once. 0 otherwise (also for an empty list).
  HRESULT Apply(XContainer* pCtr) override;
  HRESULT Start(XContainer*) override { return S_OK; }
  HRESULT Finish(XContainer*) override { return S_OK; }

  // Stores a reference to the filter (the old one released). 0.
  HRESULT SetGraphFilter(XGraphFilter* pFilter);
  XGraphFilter* GetGraphFilter() const { return m_pGraphFilter; }
  // Appends a reference to the action. 0.
  HRESULT AddAction(IXAction* pAction);
  // Inserts before the index (at the end when it equals the count); past
  // that: reported, E_FAIL.
  HRESULT InsertAction(uint32_t nIndex, IXAction* pAction);
  // Releases and erases; past the end: reported, E_FAIL.
  HRESULT RemoveAction(uint32_t nIndex);
  // No reference added; past the end: reported, null.
  IXAction* GetAction(uint32_t nIndex) const;
  uint32_t GetActionCount() const { return static_cast<uint32_t>(m_Actions.size()); }
  // The index of the first action whose class name (byte for byte) or class
  // id matches, or -1.
  int32_t FindActionByClassName(const char* pszName) const;
  int32_t FindActionByClassId(const GUID* pClassId) const;
  HRESULT SetEnabled(uint8_t bEnabled) {
    m_bEnabled = bEnabled;
    return S_OK;
  }
  uint8_t IsEnabled() const { return m_bEnabled; }

 private:
  XGraphFilter* m_pGraphFilter = nullptr;  // counted
  std::vector<IXAction*> m_Actions;        // counted, in application order
  uint8_t m_bEnabled = 1;
};
