/*
 * Binds three property managers to their editor factories and keeps a map from row to write-back
 * action, emptied together with the rows because its keys are raw row pointers.
 */
#include "editor/WE_PropertySheetView.h"

WE_PropertySheetView::WE_PropertySheetView(QWidget* pParent) : QtTreePropertyBrowser(pParent) {
  setFactoryForManager(&m_VariantManager, &m_VariantFactory);
  setFactoryForManager(&m_ButtonManager, &m_ButtonFactory);
  setFactoryForManager(&m_EnumManager, &m_EnumFactory);
  setRootIsDecorated(false);
  Clear();
}

// The actions and rows go before the managers do, while the pane is whole.
WE_PropertySheetView::~WE_PropertySheetView() { Clear(); }

void WE_PropertySheetView::Clear() {
  m_PropertyActions.clear();
  m_VariantManager.clear();
  m_ButtonManager.clear();
  m_EnumManager.clear();
}

bool WE_PropertySheetView::RunPropertyAction(QtProperty* pProperty) {
  if (!pProperty) return false;
  const auto it = m_PropertyActions.find(pProperty);
  if (it == m_PropertyActions.end() || !it->second) return true;
  const Action action = it->second;
  action();
  return true;
}

// Depth first, in display order: a row's descendants are searched before its next sibling. With
// rows A (holding B) and then a top-level B, the B inside A is returned.
QtProperty* WE_PropertySheetView::FindRow(const QString& name, QtProperty* pParent) const {
  const QList<QtProperty*> rows = pParent ? pParent->subProperties() : properties();
  for (QtProperty* pRow : rows) {
    if (pRow->propertyName() == name) return pRow;
    if (QtProperty* pFound = FindRow(name, pRow)) return pFound;
  }
  return nullptr;
}
