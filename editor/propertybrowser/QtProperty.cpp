#include "editor/propertybrowser/QtProperty.h"

#include "editor/propertybrowser/QtAbstractPropertyManager.h"

QtProperty::~QtProperty() {
  // Out of the rows above, then the rows below go free (they stay with
  // their own manager), and the sheets let go of this row.
  for (QtProperty* pParent : QList<QtProperty*>(m_Parents)) pParent->removeSubProperty(this);
  for (QtProperty* pChild : QList<QtProperty*>(m_Children)) removeSubProperty(pChild);
  m_pManager->NotifyDestroyed(this);
}

void QtProperty::setPropertyName(const QString& name) {
  if (m_Name == name) return;
  m_Name = name;
  propertyChanged();
}

void QtProperty::setToolTip(const QString& text) {
  if (m_ToolTip == text) return;
  m_ToolTip = text;
  propertyChanged();
}

QString QtProperty::valueText() const { return m_pManager->valueText(this); }

bool QtProperty::IsBelow(const QtProperty* pOther) const {
  if (this == pOther) return true;
  for (const QtProperty* pParent : m_Parents) {
    if (pParent->IsBelow(pOther)) return true;
  }
  return false;
}

void QtProperty::addSubProperty(QtProperty* pProperty) {
  insertSubProperty(pProperty, m_Children.isEmpty() ? nullptr : m_Children.last());
}

void QtProperty::insertSubProperty(QtProperty* pProperty, QtProperty* pAfter) {
  if (!pProperty || m_Children.contains(pProperty) || IsBelow(pProperty)) return;
  const int iAfter = pAfter ? m_Children.indexOf(pAfter) : -1;
  if (pAfter && iAfter < 0) return;
  m_Children.insert(iAfter + 1, pProperty);
  pProperty->m_Parents.append(this);
  m_pManager->NotifyInserted(pProperty, this, pAfter);
}

void QtProperty::removeSubProperty(QtProperty* pProperty) {
  const int iIndex = m_Children.indexOf(pProperty);
  if (iIndex < 0) return;
  m_Children.removeAt(iIndex);
  pProperty->m_Parents.removeOne(this);
  m_pManager->NotifyRemoved(pProperty, this);
}

void QtProperty::propertyChanged() { m_pManager->NotifyChanged(this); }
