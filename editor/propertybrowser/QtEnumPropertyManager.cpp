#include "editor/propertybrowser/QtEnumPropertyManager.h"

QtEnumPropertyManager::QtEnumPropertyManager(QObject* pParent) : QtAbstractPropertyManager(pParent) {}

QtEnumPropertyManager::~QtEnumPropertyManager() { clear(); }

void QtEnumPropertyManager::initializeProperty(QtProperty* pProperty) { m_Data.insert(pProperty, Data()); }

void QtEnumPropertyManager::uninitializeProperty(QtProperty* pProperty) { m_Data.remove(pProperty); }

int QtEnumPropertyManager::value(const QtProperty* pProperty) const { return m_Data.value(pProperty).iValue; }

QStringList QtEnumPropertyManager::enumNames(const QtProperty* pProperty) const {
  return m_Data.value(pProperty).names;
}

QString QtEnumPropertyManager::valueText(const QtProperty* pProperty) const {
  const Data data = m_Data.value(pProperty);
  return data.iValue >= 0 && data.iValue < data.names.size() ? data.names.at(data.iValue) : QString();
}

void QtEnumPropertyManager::setValue(QtProperty* pProperty, int iValue) {
  auto it = m_Data.find(pProperty);
  if (it == m_Data.end() || iValue < 0 || iValue >= it->names.size() || iValue == it->iValue) return;
  it->iValue = iValue;
  emit propertyChanged(pProperty);
  // A listener may have deleted the row.
  if (m_Data.contains(pProperty)) emit valueChanged(pProperty, iValue);
}

void QtEnumPropertyManager::setEnumNames(QtProperty* pProperty, const QStringList& names) {
  auto it = m_Data.find(pProperty);
  if (it == m_Data.end() || it->names == names) return;
  it->names = names;
  it->iValue = names.isEmpty() ? -1 : 0;
  const int iValue = it->iValue;
  emit enumNamesChanged(pProperty, names);
  if (m_Data.contains(pProperty)) emit propertyChanged(pProperty);
  if (m_Data.contains(pProperty)) emit valueChanged(pProperty, iValue);
}
