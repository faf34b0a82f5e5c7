// The editor factory of button rows. An open editor shows the value text
// its row held when the editor was made; later changes are not followed.
#pragma once

#include "editor/propertybrowser/QtAbstractEditorFactory.h"
#include "editor/propertybrowser/QtButtonPropertyManager.h"

class QtCustomButtonEditorFactory : public QtAbstractEditorFactory<QtButtonPropertyManager> {
  Q_OBJECT

 public:
  explicit QtCustomButtonEditorFactory(QObject* pParent = nullptr) : QtAbstractEditorFactory(pParent) {}

 protected:
  QWidget* createEditor(QtButtonPropertyManager* pManager, QtProperty* pProperty, QWidget* pParent) override;
  void connectPropertyManager(QtButtonPropertyManager*) override {}
  void disconnectPropertyManager(QtButtonPropertyManager*) override {}
  using QtAbstractEditorFactory<QtButtonPropertyManager>::createEditor;
};
