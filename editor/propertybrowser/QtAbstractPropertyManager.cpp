/*
 * Creates rows, tracks the live ones in m_Properties and deletes them on clear(), whose loop
 * relies on each deleted row leaving that set through NotifyDestroyed.
 */
#include "editor/propertybrowser/QtAbstractPropertyManager.h"

#include "editor/propertybrowser/QtProperty.h"

namespace {
// The plain row of a manager that has no row type of its own.
class PlainProperty : public QtProperty {
 public:
  explicit PlainProperty(QtAbstractPropertyManager* pManager) : QtProperty(pManager) {}
};
}  // namespace

QtAbstractPropertyManager::QtAbstractPropertyManager(QObject* pParent) : QObject(pParent) {}

// Virtual calls no longer reach a derived class here, so a manager with its own row data must call
// clear() in its own destructor.
QtAbstractPropertyManager::~QtAbstractPropertyManager() { clear(); }

void QtAbstractPropertyManager::clear() {
  while (!m_Properties.isEmpty()) delete *m_Properties.begin();
}

QtProperty* QtAbstractPropertyManager::addProperty(const QString& name) {
  QtProperty* pProperty = createProperty();
  if (!pProperty) return nullptr;
  pProperty->m_Name = name;
  m_Properties.insert(pProperty);
  initializeProperty(pProperty);
  return pProperty;
}

QString QtAbstractPropertyManager::valueText(const QtProperty*) const { return QString(); }

void QtAbstractPropertyManager::uninitializeProperty(QtProperty*) {}

QtProperty* QtAbstractPropertyManager::createProperty() { return new PlainProperty(this); }

void QtAbstractPropertyManager::NotifyDestroyed(QtProperty* pProperty) {
  // A row not in the set is ignored, so a repeated notice does nothing.
  if (!m_Properties.remove(pProperty)) return;
  emit propertyDestroyed(pProperty);
  uninitializeProperty(pProperty);
}
