#include "editor/propertybrowser/QtTreePropertyBrowser.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "editor/propertybrowser/QtProperty.h"

namespace {
// The tree with its index-to-item look-up open to the delegate.
class QtPropertyTree : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;
  using QTreeWidget::itemFromIndex;
};
}  // namespace

// Hands the value column's editing to the sheet's factories: the editor
// writes into its row's manager itself, so nothing goes through the model.
class QtTreePropertyBrowserDelegate : public QStyledItemDelegate {
 public:
  explicit QtTreePropertyBrowserDelegate(QtTreePropertyBrowser* pBrowser)
      : QStyledItemDelegate(pBrowser), m_pBrowser(pBrowser) {}

  QWidget* createEditor(QWidget* pParent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    if (index.column() != 1) return nullptr;
    QtBrowserItem* pItem = m_pBrowser->browserItem(static_cast<QtPropertyTree*>(m_pBrowser->m_pTree)->itemFromIndex(index));
    if (!pItem) return nullptr;
    QWidget* pEditor = m_pBrowser->createEditor(pItem->property(), pParent);
    if (pEditor) pEditor->setAutoFillBackground(true);
    return pEditor;
  }
  void setEditorData(QWidget*, const QModelIndex&) const override {}
  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
  void updateEditorGeometry(QWidget* pEditor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
    pEditor->setGeometry(option.rect);
  }

 private:
  QtTreePropertyBrowser* m_pBrowser;
};

QtTreePropertyBrowser::QtTreePropertyBrowser(QWidget* pParent) : QtAbstractPropertyBrowser(pParent) {
  auto* pLayout = new QVBoxLayout(this);
  pLayout->setContentsMargins(0, 0, 0, 0);
  m_pTree = new QtPropertyTree(this);
  m_pTree->setColumnCount(2);
  m_pTree->setHeaderLabels({tr("Property"), tr("Value")});
  m_pTree->setAlternatingRowColors(true);
  m_pTree->setEditTriggers(QAbstractItemView::EditKeyPressed);
  m_pTree->setItemDelegate(new QtTreePropertyBrowserDelegate(this));
  m_pTree->header()->setSectionResizeMode(QHeaderView::Stretch);
  pLayout->addWidget(m_pTree);
  connect(m_pTree, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* pCurrent, QTreeWidgetItem* pPrevious) { OnCurrentChanged(pCurrent, pPrevious); });
}

QtTreePropertyBrowser::~QtTreePropertyBrowser() {
  // The tree goes with the widget; the items need not be told.
  disconnect(m_pTree, nullptr, this, nullptr);
}

void QtTreePropertyBrowser::setRootIsDecorated(bool bShow) { m_pTree->setRootIsDecorated(bShow); }

bool QtTreePropertyBrowser::rootIsDecorated() const { return m_pTree->rootIsDecorated(); }

QtBrowserItem* QtTreePropertyBrowser::currentItem() const { return browserItem(m_pTree->currentItem()); }

void QtTreePropertyBrowser::setCurrentItem(QtBrowserItem* pItem) { m_pTree->setCurrentItem(treeItem(pItem)); }

void QtTreePropertyBrowser::editItem(QtBrowserItem* pItem) {
  QTreeWidgetItem* pTreeItem = treeItem(pItem);
  if (!pTreeItem) return;
  if (m_pTree->currentItem() != pTreeItem) {
    m_pTree->setCurrentItem(pTreeItem);  // opens the editor
  } else if (!m_pTree->isPersistentEditorOpen(pTreeItem, 1)) {
    m_pTree->openPersistentEditor(pTreeItem, 1);
  }
}

void QtTreePropertyBrowser::setExpanded(QtBrowserItem* pItem, bool bExpanded) {
  if (QTreeWidgetItem* pTreeItem = treeItem(pItem)) pTreeItem->setExpanded(bExpanded);
}

bool QtTreePropertyBrowser::isExpanded(QtBrowserItem* pItem) const {
  QTreeWidgetItem* pTreeItem = treeItem(pItem);
  return pTreeItem && pTreeItem->isExpanded();
}

// The current row is the edited one: its editor opens, the previous row's
// closes (the view lets it go from the event loop).
void QtTreePropertyBrowser::OnCurrentChanged(QTreeWidgetItem* pCurrent, QTreeWidgetItem* pPrevious) {
  if (pPrevious && m_BrowserItems.contains(pPrevious)) m_pTree->closePersistentEditor(pPrevious, 1);
  if (pCurrent && !m_bRemoving) m_pTree->openPersistentEditor(pCurrent, 1);
}

void QtTreePropertyBrowser::itemInserted(QtBrowserItem* pItem, QtBrowserItem* pAfter) {
  QTreeWidgetItem* pAfterTree = treeItem(pAfter);
  QTreeWidgetItem* pTreeItem = nullptr;
  if (QTreeWidgetItem* pParentTree = treeItem(pItem->parent())) {
    pTreeItem = new QTreeWidgetItem();
    pParentTree->insertChild(pAfterTree ? pParentTree->indexOfChild(pAfterTree) + 1 : 0, pTreeItem);
  } else {
    pTreeItem = new QTreeWidgetItem();
    m_pTree->insertTopLevelItem(pAfterTree ? m_pTree->indexOfTopLevelItem(pAfterTree) + 1 : 0, pTreeItem);
  }
  pTreeItem->setFlags(pTreeItem->flags() | Qt::ItemIsEditable);
  m_TreeItems.insert(pItem, pTreeItem);
  m_BrowserItems.insert(pTreeItem, pItem);
  UpdateItem(pItem);
  pTreeItem->setExpanded(true);
}

void QtTreePropertyBrowser::itemRemoved(QtBrowserItem* pItem) {
  QTreeWidgetItem* pTreeItem = m_TreeItems.take(pItem);
  if (!pTreeItem) return;
  m_BrowserItems.remove(pTreeItem);
  // An open editor of the line goes with it: the view lets it go later, so
  // an editor that is still signalling is not deleted under itself. The
  // line the view makes current instead opens no editor: rows are going.
  m_bRemoving = true;
  delete pTreeItem;
  m_bRemoving = false;
}

void QtTreePropertyBrowser::itemChanged(QtBrowserItem* pItem) { UpdateItem(pItem); }

void QtTreePropertyBrowser::UpdateItem(QtBrowserItem* pItem) {
  QTreeWidgetItem* pTreeItem = treeItem(pItem);
  if (!pTreeItem) return;
  const QtProperty* pProperty = pItem->property();
  pTreeItem->setText(0, pProperty->propertyName());
  pTreeItem->setText(1, pProperty->valueText());
  pTreeItem->setToolTip(0, pProperty->toolTip());
  pTreeItem->setToolTip(1, pProperty->toolTip());
}
