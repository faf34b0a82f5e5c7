// The manager of button rows. It keeps nothing of its own: each row holds
// its value text. Its one signal, editRequested(), says that a button of
// one of its rows was pressed; it names no row, so rows that must be told
// apart get a manager each and the handler asks which manager sent it.
#pragma once

#include <QVariant>

#include "editor/propertybrowser/QtAbstractPropertyManager.h"

class QtButtonPropertyManager : public QtAbstractPropertyManager {
  Q_OBJECT

 public:
  explicit QtButtonPropertyManager(QObject* pParent = nullptr) : QtAbstractPropertyManager(pParent) {}
  ~QtButtonPropertyManager() override { clear(); }

  // A new row of the name showing value.toString().
  QtProperty* addButtonProperty(const QString& name, const QVariant& value);
  QString valueText(const QtProperty* pProperty) const override;

 signals:
  void editRequested();

 protected:
  void initializeProperty(QtProperty* pProperty) override;
  QtProperty* createProperty() override;

 private:
  friend class QtCustomButtonEditWidget;
  void RequestEdit() { emit editRequested(); }
};
