// The drop-down editor of enum rows: a combo box with the row's names whose
// choice is written into the manager at once.
#pragma once

#include "editor/propertybrowser/QtAbstractEditorFactory.h"
#include "editor/propertybrowser/QtEnumPropertyManager.h"
#include "editor/propertybrowser/QtPropertyEditorTracker.h"

class QtEnumEditorFactory : public QtAbstractEditorFactory<QtEnumPropertyManager> {
  Q_OBJECT

 public:
  explicit QtEnumEditorFactory(QObject* pParent = nullptr);
  ~QtEnumEditorFactory() override;

 protected:
  void connectPropertyManager(QtEnumPropertyManager* pManager) override;
  QWidget* createEditor(QtEnumPropertyManager* pManager, QtProperty* pProperty, QWidget* pParent) override;
  void disconnectPropertyManager(QtEnumPropertyManager* pManager) override;
  using QtAbstractEditorFactory<QtEnumPropertyManager>::createEditor;

 private:
  void UpdateEditors(QtEnumPropertyManager* pManager, QtProperty* pProperty);

  QtPropertyEditorTracker m_Editors;
};
