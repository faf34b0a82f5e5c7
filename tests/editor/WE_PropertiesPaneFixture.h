// The object pane's fixture: the shared pane set-up (a full editor window
// over a real world system and a data folder of the test's own) with the
// window's docks made, no random groups and a fresh undo record; with the
// lookups the pane's tests read rows by.
#pragma once

#include <QCoreApplication>
#include <QStringList>

#include "common/eventsystem/ES_System.h"
#include "editor/WE_PropertiesView.h"
#include "editor/WE_RandomGroupManager.h"
#include "editor/WE_UndoState.h"
#include "editor/propertybrowser/QtVariantProperty.h"
#include "game/levelscript/ES_LevelScriptFunctions.h"
#include "tests/editor/WE_PaneFixture.h"

namespace wetest {

// A fresh event system with the game's function catalogue, gone afterwards.
struct EventSystemScope {
  EventSystemScope() {
    ES_LevelScriptFunctions::Install();
    ES_System::DestroyInstance();
    ES_System::GetInstance()->Initialise();
  }
  ~EventSystemScope() { ES_System::DestroyInstance(); }
};

class PropertiesPaneFixture : public PaneFixture {
 protected:
  explicit PropertiesPaneFixture(const char* pszFolder) : PaneFixture(pszFolder) {
    WE_RandomGroupManager::GetInstance()->ClearRandomGroups();
    m_Host.pWindow->CreateDocks();
    m_pPane = qobject_cast<WE_PropertiesView*>(m_Host.pWindow->GetPropertiesView());
    WE_UndoState::Reset(true);
  }
  ~PropertiesPaneFixture() override {
    m_Host.pWindow.reset();
    WE_RandomGroupManager::GetInstance()->ClearRandomGroups();
  }
  template <class T>
  static T* Make(uint16_t uType) {
    return dynamic_cast<T*>(Graph()->CreateNode(uType, XID(uType, 0), XID(), true, false));
  }
  // The names of the top-level groups, or of the rows below a row.
  QStringList Names(const QtProperty* pRow = nullptr) const {
    QStringList names;
    for (const QtProperty* p : pRow ? pRow->subProperties() : m_pPane->properties()) names.append(p->propertyName());
    return names;
  }
  QtProperty* Row(const char* pszName, QtProperty* pParent = nullptr) const {
    return m_pPane->FindRow(QString::fromUtf8(pszName), pParent);
  }
  QtVariantProperty* Variant(const char* pszName, QtProperty* pParent = nullptr) const {
    return m_pPane->GetVariantManager().variantProperty(Row(pszName, pParent));
  }
  QtProperty* Group(const char* pszName) const {
    for (QtProperty* p : m_pPane->properties())
      if (p->propertyName() == QLatin1String(pszName)) return p;
    return nullptr;
  }
  static void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  WE_PropertiesView* m_pPane = nullptr;
};

}  // namespace wetest
