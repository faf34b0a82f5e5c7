/*
 * Makes button rows and reads their text back; the casts rely on createProperty making each row a
 * QtButtonProperty.
 */
#include "editor/propertybrowser/QtButtonPropertyManager.h"

#include "editor/propertybrowser/QtButtonProperty.h"

QtProperty* QtButtonPropertyManager::addButtonProperty(const QString& name, const QVariant& value) {
  auto* pProperty = static_cast<QtButtonProperty*>(addProperty(name));
  pProperty->m_valueText = value.toString();
  return pProperty;
}

QString QtButtonPropertyManager::valueText(const QtProperty* pProperty) const {
  // Membership is checked before the cast, so another manager's row gives empty text.
  return properties().contains(const_cast<QtProperty*>(pProperty))
             ? static_cast<const QtButtonProperty*>(pProperty)->m_valueText
             : QString();
}

void QtButtonPropertyManager::initializeProperty(QtProperty*) {}

QtProperty* QtButtonPropertyManager::createProperty() { return new QtButtonProperty(this); }
