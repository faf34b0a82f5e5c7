#include "editor/WE_BaseTreeView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QToolBar>

#include "qeb/xbase/QebAssert.h"
#include "shell/QtShell_EventTypes.h"

namespace {

void PostToSelf(QObject* pTarget, int iType) {
  QCoreApplication::postEvent(pTarget, new QEvent(static_cast<QEvent::Type>(iType)), Qt::NormalEventPriority);
}

void SetExpandedDepthFirst(QTreeWidgetItem* pItem, bool bExpand) {
  pItem->setExpanded(bExpand);
  for (int i = 0; i < pItem->childCount(); ++i) SetExpandedDepthFirst(pItem->child(i), bExpand);
}

}  // namespace

WE_BaseTreeView::WE_BaseTreeView(QWidget* pParent) : QTreeWidget(pParent) {
  setFocusPolicy(Qt::ClickFocus);
  connect(this, &QTreeWidget::itemActivated, this, &WE_BaseTreeView::OnItemActivated);
  // Connected before ScheduleApply (which the first Prime connects), so an
  // item change reaches OnItemChanged first.
  connect(this, &QTreeWidget::itemChanged, this, &WE_BaseTreeView::OnItemChanged);
  connect(this, &QTreeWidget::itemSelectionChanged, this, &WE_BaseTreeView::OnSelectionChanged);
}

WE_BaseTreeView::~WE_BaseTreeView() {
  m_qSelectedItems.clear();
  // Nothing the item view might emit while it is torn down after this part
  // of the object may reach the slots above (their overrides are gone).
  disconnect(this, nullptr, this, nullptr);
}

void WE_BaseTreeView::Prime(const QList<XIDFull>* pSelectedItems) {
  QEB_ASSERT(m_bPriming == false);
  if (m_bPriming) return;
  // Items built and checked by __Prime must not schedule an Apply.
  disconnect(this, &QTreeWidget::itemChanged, this, &WE_BaseTreeView::ScheduleApply);
  m_bPriming = true;
  m_qSelectedItems.clear();  // those items are about to go
  __Prime(pSelectedItems);
  m_qSelectedItems = selectedItems();
  m_bPriming = false;
  connect(this, &QTreeWidget::itemChanged, this, &WE_BaseTreeView::ScheduleApply);
}

void WE_BaseTreeView::OnSelectionChanged() { m_qSelectedItems = selectedItems(); }

void WE_BaseTreeView::ScheduleApply() {
  QEB_ASSERT(m_bPriming == false);
  if (m_bPriming || m_bApplyScheduled) return;
  m_bApplyScheduled = true;
  PostToSelf(this, QtShell_EventTypes::GetTreeApplyEvent());
}

void WE_BaseTreeView::ScheduleDeleteSelected() { PostToSelf(this, QtShell_EventTypes::GetTreeDeleteEvent()); }

bool WE_BaseTreeView::event(QEvent* pEvent) {
  const int iType = static_cast<int>(pEvent->type());
  if (iType == QtShell_EventTypes::GetTreeApplyEvent()) {
    pEvent->accept();
    m_bApplyScheduled = false;
    Apply();
  } else if (iType == QtShell_EventTypes::GetTreeDeleteEvent()) {
    pEvent->accept();
    DeleteSelected();
  }
  return QTreeWidget::event(pEvent);
}

void WE_BaseTreeView::keyReleaseEvent(QKeyEvent* pEvent) {
  if (pEvent->key() == Qt::Key_Delete) {
    DeleteSelected();
    pEvent->accept();
  }
  // The item view's own key handling is passed over on purpose.
  QWidget::keyReleaseEvent(pEvent);
}

void WE_BaseTreeView::CreateToolBar(bool bAdd, bool bDelete) {
  QHeaderView* pHeader = header();
  QEB_ASSERT(pHeader != NULL);
  const bool bShowAdd = bAdd && m_pAddAction != nullptr;
  const bool bShowDelete = bDelete && m_pDeleteAction != nullptr;
  if (!bShowAdd && !bShowDelete) {
    if (pHeader) pHeader->close();
    return;
  }
  // A child of the view at its top-left corner, over the header row; the
  // view owns it.
  auto* pToolBar = new QToolBar(this);
  pToolBar->setIconSize(QSize(16, 16));
  pToolBar->setMovable(false);
  if (bShowAdd) pToolBar->addAction(m_pAddAction);
  if (bShowDelete) pToolBar->addAction(m_pDeleteAction);
  if (pHeader) {
    setHeaderLabel(QString());
    pHeader->setFixedHeight(26);
  }
}

void WE_BaseTreeView::EnsureItemVisible(QTreeWidgetItem* pItem) {
  QEB_ASSERT(pItem != NULL);
  if (!pItem) return;
  for (QTreeWidgetItem* pParent = pItem->parent(); pParent; pParent = pParent->parent()) pParent->setExpanded(true);
  scrollToItem(pItem, QAbstractItemView::EnsureVisible);
}

void WE_BaseTreeView::SetTreeExpanded(bool bExpand) {
  if (!m_pRootItem) return;
  SetExpandedDepthFirst(m_pRootItem, bExpand);
}
