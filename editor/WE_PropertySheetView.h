// The base of the editor's property panes: a tree sheet with a variant, a
// drop-down and a button manager, each bound to its editor factory, and the
// write-back action of each editable row. A pane is always rebuilt from
// scratch; a change of a row runs that row's action.
#pragma once

#include <functional>
#include <map>

#include "editor/propertybrowser/QtButtonPropertyManager.h"
#include "editor/propertybrowser/QtCustomButtonEditorFactory.h"
#include "editor/propertybrowser/QtEnumEditorFactory.h"
#include "editor/propertybrowser/QtEnumPropertyManager.h"
#include "editor/propertybrowser/QtTreePropertyBrowser.h"
#include "editor/propertybrowser/QtVariantEditorFactory.h"
#include "editor/propertybrowser/QtVariantPropertyManager.h"

class QtVariantProperty;

class WE_PropertySheetView : public QtTreePropertyBrowser {
  Q_OBJECT

 public:
  using Action = std::function<void()>;

  explicit WE_PropertySheetView(QWidget* pParent);
  ~WE_PropertySheetView() override;

  // Every row and action goes.
  void Clear();
  // Runs the row's action (a row without one runs nothing); false for a
  // null row. The action runs on a copy, so an action that rebuilds the
  // pane never destroys itself.
  bool RunPropertyAction(QtProperty* pProperty);

  QtVariantPropertyManager& GetVariantManager() { return m_VariantManager; }
  QtEnumPropertyManager& GetEnumManager() { return m_EnumManager; }
  // The first row of that name below pParent (any depth; null: the whole
  // pane), or null.
  QtProperty* FindRow(const QString& name, QtProperty* pParent = nullptr) const;

 protected:
  // An existing action of the row is replaced.
  void SetAction(QtProperty* pProperty, Action action) { m_PropertyActions[pProperty] = std::move(action); }
  // Whether a change notice of this pane is being handled.
  bool IsNotifying() const { return m_iNotifyDepth > 0; }
  struct NotifyScope {
    explicit NotifyScope(WE_PropertySheetView& view) : m_View(view) { ++m_View.m_iNotifyDepth; }
    ~NotifyScope() { --m_View.m_iNotifyDepth; }
    WE_PropertySheetView& m_View;
  };

  QtVariantEditorFactory m_VariantFactory;
  QtVariantPropertyManager m_VariantManager;
  QtEnumEditorFactory m_EnumFactory;
  QtEnumPropertyManager m_EnumManager;
  QtCustomButtonEditorFactory m_ButtonFactory;
  QtButtonPropertyManager m_ButtonManager;
  std::map<QtProperty*, Action> m_PropertyActions;

 private:
  int m_iNotifyDepth = 0;
};
