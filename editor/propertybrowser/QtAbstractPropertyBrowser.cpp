/*
 * Keeps a sheet's tree of items in step with the rows and their managers. m_TopLevel and
 * m_TopLevelItems match index by index, and m_Items maps a row to its items in this sheet.
 * MakeItem subscribes to a row's manager and adds items; from then on the manager's signals reach
 * the Property slots, which find the affected items through m_Items. DeleteItem undoes MakeItem.
 */
#include "editor/propertybrowser/QtAbstractPropertyBrowser.h"

#include "editor/propertybrowser/QtAbstractPropertyManager.h"
#include "editor/propertybrowser/QtProperty.h"

QtAbstractPropertyBrowser::QtAbstractPropertyBrowser(QWidget* pParent) : QWidget(pParent) {}

// The concrete sheet is gone by now: items are let go without telling it.
QtAbstractPropertyBrowser::~QtAbstractPropertyBrowser() {
  // Each item is listed once in m_Items, whatever its depth, and deleting one does not delete its
  // children, so this frees each exactly once.
  for (const QList<QtBrowserItem*>& items : m_Items) {
    for (QtBrowserItem* pItem : items) delete pItem;
  }
}

void QtAbstractPropertyBrowser::unsetFactoryForManager(QtAbstractPropertyManager* pManager) {
  m_Factories.remove(pManager);
}

void QtAbstractPropertyBrowser::FactoryDestroyed(QObject* pFactory) {
  // One factory may serve several managers, so the whole table is searched. Only addresses are
  // compared, as the factory is already being destroyed.
  for (auto it = m_Factories.begin(); it != m_Factories.end();) {
    if (static_cast<QObject*>(it.value()) == pFactory) {
      it = m_Factories.erase(it);
    } else {
      ++it;
    }
  }
}

QWidget* QtAbstractPropertyBrowser::createEditor(QtProperty* pProperty, QWidget* pParent) {
  if (!pProperty) return nullptr;
  QtAbstractEditorFactoryBase* pFactory = m_Factories.value(pProperty->propertyManager());
  return pFactory ? pFactory->createEditor(pProperty, pParent) : nullptr;
}

QtBrowserItem* QtAbstractPropertyBrowser::topLevelItem(QtProperty* pProperty) const {
  for (QtBrowserItem* pItem : m_TopLevelItems) {
    if (pItem->property() == pProperty) return pItem;
  }
  return nullptr;
}

QtBrowserItem* QtAbstractPropertyBrowser::addProperty(QtProperty* pProperty) {
  return insertProperty(pProperty, m_TopLevel.isEmpty() ? nullptr : m_TopLevel.last());
}

void QtAbstractPropertyBrowser::WatchManager(QtAbstractPropertyManager* pManager) {
  // A second connection would deliver each signal twice, and one inserted row would then get two
  // items.
  if (m_WatchedManagers.contains(pManager)) return;
  m_WatchedManagers.insert(pManager);
  connect(pManager, &QtAbstractPropertyManager::propertyInserted, this,
          &QtAbstractPropertyBrowser::PropertyInserted);
  connect(pManager, &QtAbstractPropertyManager::propertyChanged, this, &QtAbstractPropertyBrowser::PropertyChanged);
  connect(pManager, &QtAbstractPropertyManager::propertyRemoved, this, &QtAbstractPropertyBrowser::PropertyRemoved);
  connect(pManager, &QtAbstractPropertyManager::propertyDestroyed, this,
          &QtAbstractPropertyBrowser::PropertyDestroyed);
  connect(pManager, &QObject::destroyed, this, &QtAbstractPropertyBrowser::ManagerDestroyed);
}

void QtAbstractPropertyBrowser::ManagerDestroyed(QObject* pManager) {
  // Forgetting the address also lets a later manager created at the same address be watched.
  m_WatchedManagers.remove(pManager);
  m_Factories.remove(pManager);
}

QtBrowserItem* QtAbstractPropertyBrowser::insertProperty(QtProperty* pProperty, QtProperty* pAfter) {
  if (!pProperty || m_TopLevel.contains(pProperty)) return nullptr;
  const int iAfter = pAfter ? m_TopLevel.indexOf(pAfter) : -1;
  if (pAfter && iAfter < 0) return nullptr;
  // Without pAfter the index is -1 and the row goes to the front; after the first of two rows it
  // is 0 and the row goes to position 1.
  m_TopLevel.insert(iAfter + 1, pProperty);
  QtBrowserItem* pAfterItem = iAfter >= 0 ? m_TopLevelItems.at(iAfter) : nullptr;
  QtBrowserItem* pItem = MakeItem(pProperty, nullptr, pAfterItem);
  return pItem;
}

// The item and, below it, the items of the row's own rows; the sheet hears
// of each as it is made, parents first.
QtBrowserItem* QtAbstractPropertyBrowser::MakeItem(QtProperty* pProperty, QtBrowserItem* pParent,
                                                   QtBrowserItem* pAfter) {
  WatchManager(pProperty->propertyManager());
  auto* pItem = new QtBrowserItem(this, pProperty, pParent);
  QList<QtBrowserItem*>& siblings = pParent ? pParent->m_Children : m_TopLevelItems;
  const int iAfter = pAfter ? siblings.indexOf(pAfter) : -1;
  siblings.insert(iAfter + 1, pItem);
  // Registered before itemInserted, so the concrete sheet can already find the item through
  // items().
  m_Items[pProperty].append(pItem);
  itemInserted(pItem, pAfter);
  QtBrowserItem* pPrevious = nullptr;
  // Passing the previous child along keeps the order: the first goes to position 0, the next after
  // it.
  for (QtProperty* pChild : pProperty->subProperties()) pPrevious = MakeItem(pChild, pItem, pPrevious);
  return pItem;
}

void QtAbstractPropertyBrowser::DeleteItem(QtBrowserItem* pItem) {
  while (!pItem->m_Children.isEmpty()) DeleteItem(pItem->m_Children.last());
  // The item is still linked to its parent and siblings here, so the sheet can read its place.
  itemRemoved(pItem);
  QList<QtBrowserItem*>& siblings = pItem->m_pParent ? pItem->m_pParent->m_Children : m_TopLevelItems;
  siblings.removeOne(pItem);
  auto it = m_Items.find(pItem->m_pProperty);
  if (it != m_Items.end()) {
    it->removeOne(pItem);
    // Empty lists are dropped so that no key is left for a row that may be deleted.
    if (it->isEmpty()) m_Items.erase(it);
  }
  delete pItem;
}

void QtAbstractPropertyBrowser::removeProperty(QtProperty* pProperty) {
  const int iIndex = m_TopLevel.indexOf(pProperty);
  // A row that is not top-level is ignored, which PropertyDestroyed relies on for nested rows.
  if (iIndex < 0) return;
  m_TopLevel.removeAt(iIndex);
  DeleteItem(m_TopLevelItems.at(iIndex));
}

void QtAbstractPropertyBrowser::clear() {
  while (!m_TopLevel.isEmpty()) removeProperty(m_TopLevel.last());
}

// value() returns a copy, so MakeItem may change m_Items during the loop; a parent not shown here
// gives an empty list.
void QtAbstractPropertyBrowser::PropertyInserted(QtProperty* pProperty, QtProperty* pParent, QtProperty* pAfter) {
  // Under every shown item of the parent, after the item of pAfter there.
  for (QtBrowserItem* pParentItem : m_Items.value(pParent)) {
    QtBrowserItem* pAfterItem = nullptr;
    if (pAfter) {
      for (QtBrowserItem* pChild : pParentItem->m_Children) {
        if (pChild->m_pProperty == pAfter) pAfterItem = pChild;
      }
    }
    MakeItem(pProperty, pParentItem, pAfterItem);
  }
}

void QtAbstractPropertyBrowser::PropertyChanged(QtProperty* pProperty) {
  // A copy: the sheet's answer to a change may rebuild it.
  const QList<QtBrowserItem*> items = m_Items.value(pProperty);
  for (QtBrowserItem* pItem : items) {
    // Handling an earlier item may have deleted this one, so its address is looked up again before
    // use.
    if (m_Items.value(pProperty).contains(pItem)) itemChanged(pItem);
  }
}

void QtAbstractPropertyBrowser::PropertyRemoved(QtProperty* pProperty, QtProperty* pParent) {
  for (QtBrowserItem* pParentItem : m_Items.value(pParent)) {
    // Loops over a copy because DeleteItem shrinks the child list.
    for (QtBrowserItem* pChild : QList<QtBrowserItem*>(pParentItem->m_Children)) {
      if (pChild->m_pProperty == pProperty) DeleteItem(pChild);
    }
  }
}

void QtAbstractPropertyBrowser::PropertyDestroyed(QtProperty* pProperty) {
  // Rows above and below were taken off by the row itself; what is left is
  // its place at the top level.
  removeProperty(pProperty);
}
