#include "editor/propertybrowser/QtVariantProperty.h"

#include "editor/propertybrowser/QtVariantPropertyManager.h"

QtVariantProperty::QtVariantProperty(QtVariantPropertyManager* pManager)
    : QtProperty(pManager), m_pVariantManager(pManager) {}

QVariant QtVariantProperty::value() const { return m_pVariantManager->value(this); }

void QtVariantProperty::setValue(const QVariant& value) { m_pVariantManager->setValue(this, value); }

QVariant QtVariantProperty::attributeValue(const QString& attribute) const {
  return m_pVariantManager->attributeValue(this, attribute);
}

void QtVariantProperty::setAttribute(const QString& attribute, const QVariant& value) {
  m_pVariantManager->setAttribute(this, attribute, value);
}

int QtVariantProperty::propertyType() const { return m_pVariantManager->propertyType(this); }
