// A row of the variant manager: its value and attributes by name.
#pragma once

#include <QVariant>

#include "editor/propertybrowser/QtProperty.h"

class QtVariantPropertyManager;

class QtVariantProperty : public QtProperty {
 public:
  QVariant value() const;
  void setValue(const QVariant& value);
  QVariant attributeValue(const QString& attribute) const;
  void setAttribute(const QString& attribute, const QVariant& value);
  int propertyType() const;

 private:
  friend class QtVariantPropertyManager;
  explicit QtVariantProperty(QtVariantPropertyManager* pManager);
  QtVariantPropertyManager* m_pVariantManager;
};
