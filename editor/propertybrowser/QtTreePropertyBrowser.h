// A property sheet drawn as a two-column tree: the row's name, then its
// value text. Rows below another hang under it; a row's tool tip shows on
// both columns. The row that becomes current opens its editor in the value
// column (made by the factory bound to its manager); the editor lives
// until the row stops being edited.
#pragma once

#include <QHash>

#include "editor/propertybrowser/QtAbstractPropertyBrowser.h"

class QTreeWidget;
class QTreeWidgetItem;

class QtTreePropertyBrowser : public QtAbstractPropertyBrowser {
  Q_OBJECT

 public:
  explicit QtTreePropertyBrowser(QWidget* pParent = nullptr);
  ~QtTreePropertyBrowser() override;

  void setRootIsDecorated(bool bShow);
  bool rootIsDecorated() const;

  QtBrowserItem* currentItem() const;
  void setCurrentItem(QtBrowserItem* pItem);
  // Opens the item's editor (when its factory makes one).
  void editItem(QtBrowserItem* pItem);
  void setExpanded(QtBrowserItem* pItem, bool bExpanded);
  bool isExpanded(QtBrowserItem* pItem) const;

  // The drawn tree and an item's line in it (null when not shown).
  QTreeWidget* treeWidget() const { return m_pTree; }
  QTreeWidgetItem* treeItem(QtBrowserItem* pItem) const { return m_TreeItems.value(pItem); }
  QtBrowserItem* browserItem(QTreeWidgetItem* pTreeItem) const { return m_BrowserItems.value(pTreeItem); }

 protected:
  void itemInserted(QtBrowserItem* pItem, QtBrowserItem* pAfter) override;
  void itemRemoved(QtBrowserItem* pItem) override;
  void itemChanged(QtBrowserItem* pItem) override;

 private:
  friend class QtTreePropertyBrowserDelegate;
  void UpdateItem(QtBrowserItem* pItem);
  void OnCurrentChanged(QTreeWidgetItem* pCurrent, QTreeWidgetItem* pPrevious);

  QTreeWidget* m_pTree = nullptr;
  QHash<QtBrowserItem*, QTreeWidgetItem*> m_TreeItems;
  QHash<QTreeWidgetItem*, QtBrowserItem*> m_BrowserItems;
  bool m_bRemoving = false;
};
