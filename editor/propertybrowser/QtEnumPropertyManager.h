// The manager of drop-down rows: each row has a list of names and the index
// of the current one (-1 when the list is empty).
#pragma once

#include <QHash>
#include <QStringList>

#include "editor/propertybrowser/QtAbstractPropertyManager.h"

class QtEnumPropertyManager : public QtAbstractPropertyManager {
  Q_OBJECT

 public:
  explicit QtEnumPropertyManager(QObject* pParent = nullptr);
  ~QtEnumPropertyManager() override;

  int value(const QtProperty* pProperty) const;
  QStringList enumNames(const QtProperty* pProperty) const;
  QString valueText(const QtProperty* pProperty) const override;

 public slots:
  // An index outside the names changes nothing.
  void setValue(QtProperty* pProperty, int iValue);
  // New names; the index becomes 0 (-1 for no names).
  void setEnumNames(QtProperty* pProperty, const QStringList& names);

 signals:
  void valueChanged(QtProperty* pProperty, int iValue);
  void enumNamesChanged(QtProperty* pProperty, const QStringList& names);

 protected:
  void initializeProperty(QtProperty* pProperty) override;
  void uninitializeProperty(QtProperty* pProperty) override;

 private:
  struct Data {
    int iValue = -1;
    QStringList names;
  };
  QHash<const QtProperty*, Data> m_Data;
};
