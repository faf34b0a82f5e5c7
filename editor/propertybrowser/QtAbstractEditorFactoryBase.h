// The untyped side of an editor factory: what a sheet needs to ask it for
// a row's editor.
#pragma once

#include <QObject>

class QtProperty;
class QWidget;

class QtAbstractEditorFactoryBase : public QObject {
  Q_OBJECT

 public:
  explicit QtAbstractEditorFactoryBase(QObject* pParent = nullptr) : QObject(pParent) {}
  ~QtAbstractEditorFactoryBase() override;

  // The editor of a row of one of the factory's managers, or null (the row
  // is not edited in place).
  virtual QWidget* createEditor(QtProperty* pProperty, QWidget* pParent) = 0;

 protected:
  // A manager of the factory went away (past its destructor: only its
  // address is left).
  virtual void breakConnection(QObject* pManager) = 0;
};
