// A property sheet: shows top-level rows with the rows below them as a
// tree of browser items, follows their managers (new, changed, moved and
// deleted rows) and asks the factory bound to a row's manager for the
// row's editor. How the items look is the concrete sheet's business.
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

#include "editor/propertybrowser/QtAbstractEditorFactory.h"
#include "editor/propertybrowser/QtBrowserItem.h"

class QtAbstractPropertyManager;
class QtProperty;

class QtAbstractPropertyBrowser : public QWidget {
  Q_OBJECT

 public:
  explicit QtAbstractPropertyBrowser(QWidget* pParent = nullptr);
  ~QtAbstractPropertyBrowser() override;

  // Binds the factory that makes the editors of the manager's rows here.
  template <class PropertyManager>
  void setFactoryForManager(PropertyManager* pManager, QtAbstractEditorFactory<PropertyManager>* pFactory) {
    unsetFactoryForManager(pManager);
    m_Factories.insert(pManager, pFactory);
    pFactory->addPropertyManager(pManager);
    connect(pFactory, &QObject::destroyed, this, &QtAbstractPropertyBrowser::FactoryDestroyed);
  }
  void unsetFactoryForManager(QtAbstractPropertyManager* pManager);

  // Top-level rows, in the order shown.
  const QList<QtProperty*>& properties() const { return m_TopLevel; }
  const QList<QtBrowserItem*>& topLevelItems() const { return m_TopLevelItems; }
  // Every item of the row in this sheet.
  QList<QtBrowserItem*> items(QtProperty* pProperty) const { return m_Items.value(pProperty); }
  QtBrowserItem* topLevelItem(QtProperty* pProperty) const;

  // Appends a top-level row (a row is top-level once); its item, or null.
  QtBrowserItem* addProperty(QtProperty* pProperty);
  QtBrowserItem* insertProperty(QtProperty* pProperty, QtProperty* pAfter);
  void removeProperty(QtProperty* pProperty);
  // Takes every top-level row out of the sheet (the rows themselves stay).
  void clear();

 protected:
  virtual void itemInserted(QtBrowserItem* pItem, QtBrowserItem* pAfter) = 0;
  // Called before the item is deleted; its rows below are gone already.
  virtual void itemRemoved(QtBrowserItem* pItem) = 0;
  // A shown row's value or look changed.
  virtual void itemChanged(QtBrowserItem* pItem) = 0;
  // The editor of the item's row from the factory bound to its manager, or
  // null.
  QWidget* createEditor(QtProperty* pProperty, QWidget* pParent);

 private slots:
  void PropertyInserted(QtProperty* pProperty, QtProperty* pParent, QtProperty* pAfter);
  void PropertyChanged(QtProperty* pProperty);
  void PropertyRemoved(QtProperty* pProperty, QtProperty* pParent);
  void PropertyDestroyed(QtProperty* pProperty);
  void ManagerDestroyed(QObject* pManager);
  void FactoryDestroyed(QObject* pFactory);

 private:
  void WatchManager(QtAbstractPropertyManager* pManager);
  QtBrowserItem* MakeItem(QtProperty* pProperty, QtBrowserItem* pParent, QtBrowserItem* pAfter);
  void DeleteItem(QtBrowserItem* pItem);

  QList<QtProperty*> m_TopLevel;
  QList<QtBrowserItem*> m_TopLevelItems;
  QHash<QtProperty*, QList<QtBrowserItem*>> m_Items;
  QSet<QObject*> m_WatchedManagers;
  QHash<QObject*, QtAbstractEditorFactoryBase*> m_Factories;
};
