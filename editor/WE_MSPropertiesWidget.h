// The property sheet of the editor's match-spec pane ("MatchSpecProperties"):
// for the match-spec tree row on show, one editable row per property
// definition the metadata gives for the row's item kind, each filled from
// the set-up tree. An edit is written straight back into the set-up as a
// script token of the definition's type, the bool properties that depend
// on the edited value are set, and signal_property_modified() tells the
// tree (which updates its names) and the editor window (which marks the
// world changed).
//
// Text rows (strings, ids, references) refuse a double quote: the set-up's
// script text cannot carry one, so the row keeps its old value and the log
// says why. GUI thread only.
#pragma once

#include <QList>
#include <QMap>
#include <QVariant>

#include "editor/WE_MSPropertyDef.h"
#include "editor/propertybrowser/QtButtonPropertyManager.h"
#include "editor/propertybrowser/QtCustomButtonEditorFactory.h"
#include "editor/propertybrowser/QtEnumEditorFactory.h"
#include "editor/propertybrowser/QtEnumPropertyManager.h"
#include "editor/propertybrowser/QtTreePropertyBrowser.h"
#include "editor/propertybrowser/QtVariantEditorFactory.h"
#include "editor/propertybrowser/QtVariantPropertyManager.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

class QtProperty;
class WE_MSTreeWidgetItem;

class WE_MSPropertiesWidget : public QtTreePropertyBrowser {
  Q_OBJECT

 public:
  explicit WE_MSPropertiesWidget(QWidget* pParent = nullptr);
  ~WE_MSPropertiesWidget() override;

  // The sheet anew for the item (empty for null).
  void Populate(WE_MSTreeWidgetItem* pItem);
  // The item goes: the sheet no longer writes for it (its rows stay).
  void ForgetItem(const WE_MSTreeWidgetItem* pItem);
  WE_MSTreeWidgetItem* GetCurrentItem() const { return m_pCurrentItem; }
  // For each row, the index of its definition in the item's list.
  const QMap<QtProperty*, int>& GetPropertyDefIndexes() const { return m_mapPropertyDefs; }
  QtVariantPropertyManager& GetVariantManager() { return m_variantManager; }
  QtEnumPropertyManager& GetEnumManager() { return m_enumManager; }
  // The value a row is filled with (invalid for an unknown type or no datum).
  static QVariant ReadValue(const QString& typeName, const QebScript::Datum* pValueDatum);
  // Whether a row's text may be written into the set-up (no double quote).
  static bool IsWritableText(const QString& text);

 signals:
  void signal_property_modified();

 public slots:
  void tree_item_changed(WE_MSTreeWidgetItem* pTreeItem);

 protected:
  void itemChanged(QtBrowserItem* pItem) override;

 private:
  QebPtr<QebScript::Datum> GetValueDatum(const WE_MSPropertyDef& def) const;
  QtProperty* CreateProperty(const WE_MSPropertyDef& def, const QebPtr<QebScript::Datum>& valueDatum);
  void UpdateDependentFlags(const QList<WE_MSPropertyDef>& defs, const WE_MSPropertyDef& changedDef,
                            const QVariant& newValue);
  // The row's text is refused: it shows the stored value again.
  void RestoreRow(QtProperty* pProperty, const WE_MSPropertyDef& def, const QebPtr<QebScript::Datum>& valueDatum);
  void ClearRows();

  QtVariantEditorFactory m_variantFactory;
  QtVariantPropertyManager m_variantManager;
  QtCustomButtonEditorFactory m_buttonFactory;
  QtButtonPropertyManager m_buttonManager;
  QtEnumEditorFactory m_enumFactory;
  QtEnumPropertyManager m_enumManager;
  WE_MSTreeWidgetItem* m_pCurrentItem = nullptr;  // not owned
  QMap<QtProperty*, int> m_mapPropertyDefs;
  bool m_bRestoring = false;
};
