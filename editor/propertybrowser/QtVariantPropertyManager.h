// The manager of rows of several value types, told apart by a type id:
// group rows (a heading, no value), bool, int ("minimum", "maximum",
// "singleStep"), double ("minimum", "maximum", "singleStep"), string
// ("readOnly") and the compound types PointF (rows "x", "y"), Size
// ("width", "height"; "readOnly", which its rows take) and Color ("Red", "Green", "Blue", "Alpha"), whose
// rows below edit one component each. A value that equals the row's
// changes nothing and tells no one.
#pragma once

#include <QHash>
#include <QMap>
#include <QVariant>
#include <QVector>

#include "editor/propertybrowser/QtAbstractPropertyManager.h"

class QtVariantProperty;

class QtVariantPropertyManager : public QtAbstractPropertyManager {
  Q_OBJECT

 public:
  explicit QtVariantPropertyManager(QObject* pParent = nullptr);
  ~QtVariantPropertyManager() override;

  static int groupTypeId();
  static bool isPropertyTypeSupported(int iType);

  // A new row of the type, or null for a type this manager has no rows of.
  QtVariantProperty* addProperty(int iType, const QString& name = QString());
  // The manager's own row of the property (null for another manager's).
  QtVariantProperty* variantProperty(const QtProperty* pProperty) const;

  QVariant value(const QtProperty* pProperty) const;
  int propertyType(const QtProperty* pProperty) const;
  QVariant attributeValue(const QtProperty* pProperty, const QString& attribute) const;
  QString valueText(const QtProperty* pProperty) const override;

 public slots:
  // The value converted to the row's type and kept within its range;
  // values that do not convert are refused.
  void setValue(QtProperty* pProperty, const QVariant& value);
  void setAttribute(QtProperty* pProperty, const QString& attribute, const QVariant& value);

 signals:
  void valueChanged(QtProperty* pProperty, const QVariant& value);
  void attributeChanged(QtProperty* pProperty, const QString& attribute, const QVariant& value);

 protected:
  void initializeProperty(QtProperty* pProperty) override;
  void uninitializeProperty(QtProperty* pProperty) override;
  QtProperty* createProperty() override;

 private:
  struct Data {
    int iType = QVariant::Invalid;
    QVariant value;
    QMap<QString, QVariant> attributes;
    QVector<QtVariantProperty*> components;  // the rows below a compound row
    QtProperty* pCompound = nullptr;          // the compound row above a component row
    int iComponent = -1;
  };

  QVariant Normalised(const Data& data, const QVariant& value, bool* pOk) const;
  void StoreValue(QtProperty* pProperty, Data& data, const QVariant& value);
  void ComponentChanged(QtProperty* pComponent, const Data& componentData);
  void SetComponentValues(const Data& data);
  static QVariant ComponentOf(int iType, const QVariant& value, int iComponent);

  int m_iCreatingType = QVariant::Invalid;
  QHash<const QtProperty*, Data> m_Data;
};
