// The editor factory of one manager type: the sheets that bind it to a
// manager ask it for the editors of that manager's rows; the factory keeps
// its editors up to date with the manager through connectPropertyManager.
#pragma once

#include <QHash>
#include <QSet>

#include "editor/propertybrowser/QtAbstractEditorFactoryBase.h"
#include "editor/propertybrowser/QtProperty.h"

template <class PropertyManager>
class QtAbstractEditorFactory : public QtAbstractEditorFactoryBase {
 public:
  explicit QtAbstractEditorFactory(QObject* pParent = nullptr) : QtAbstractEditorFactoryBase(pParent) {}

  QWidget* createEditor(QtProperty* pProperty, QWidget* pParent) override {
    for (PropertyManager* pManager : m_Managers) {
      if (pManager == pProperty->propertyManager()) return createEditor(pManager, pProperty, pParent);
    }
    return nullptr;
  }

  void addPropertyManager(PropertyManager* pManager) {
    if (!pManager || m_Managers.contains(pManager)) return;
    m_Managers.insert(pManager);
    m_ManagerObjects.insert(pManager, pManager);
    connectPropertyManager(pManager);
    connect(pManager, &QObject::destroyed, this, [this](QObject* pGone) { breakConnection(pGone); });
  }
  void removePropertyManager(PropertyManager* pManager) {
    if (!m_Managers.remove(pManager)) return;
    m_ManagerObjects.remove(pManager);
    disconnect(pManager, &QObject::destroyed, this, [this](QObject* pGone) { breakConnection(pGone); });
    disconnectPropertyManager(pManager);
  }
  const QSet<PropertyManager*>& propertyManagers() const { return m_Managers; }

 protected:
  virtual void connectPropertyManager(PropertyManager* pManager) = 0;
  virtual QWidget* createEditor(PropertyManager* pManager, QtProperty* pProperty, QWidget* pParent) = 0;
  virtual void disconnectPropertyManager(PropertyManager* pManager) = 0;

  void breakConnection(QObject* pManager) override {
    const auto it = m_ManagerObjects.find(pManager);
    if (it == m_ManagerObjects.end()) return;
    m_Managers.remove(it.value());
    m_ManagerObjects.erase(it);
  }

 private:
  QSet<PropertyManager*> m_Managers;
  // The same managers by their object (a manager being destroyed is known
  // only as that).
  QHash<QObject*, PropertyManager*> m_ManagerObjects;
};
