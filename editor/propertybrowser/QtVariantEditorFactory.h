// The editors of variant rows: a check box for bool, spin boxes for int and
// double (with the row's range and step), a line edit for a string that is
// not read-only. Group, compound and read-only rows have no editor of their
// own (a compound row is edited through its rows). Editors write each
// change into the manager at once (a typed number when it is entered) and
// follow later changes of their row.
#pragma once

#include "editor/propertybrowser/QtAbstractEditorFactory.h"
#include "editor/propertybrowser/QtPropertyEditorTracker.h"
#include "editor/propertybrowser/QtVariantPropertyManager.h"

class QtVariantEditorFactory : public QtAbstractEditorFactory<QtVariantPropertyManager> {
  Q_OBJECT

 public:
  explicit QtVariantEditorFactory(QObject* pParent = nullptr);
  ~QtVariantEditorFactory() override;

 protected:
  void connectPropertyManager(QtVariantPropertyManager* pManager) override;
  QWidget* createEditor(QtVariantPropertyManager* pManager, QtProperty* pProperty, QWidget* pParent) override;
  void disconnectPropertyManager(QtVariantPropertyManager* pManager) override;
  using QtAbstractEditorFactory<QtVariantPropertyManager>::createEditor;

 private:
  void UpdateEditors(QtVariantPropertyManager* pManager, QtProperty* pProperty);
  void EditorValueChanged(QObject* pEditor, const QVariant& value);

  QtPropertyEditorTracker m_Editors;
};
