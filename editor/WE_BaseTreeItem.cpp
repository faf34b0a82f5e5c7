/*
 * Builds tree items that copy the id they are given, so the caller's id need not outlive the
 * constructor; items made directly on a view hold none.
 */
#include "editor/WE_BaseTreeItem.h"

#include <QStringList>

WE_BaseTreeItem::WE_BaseTreeItem(QTreeWidgetItem* pParent, const QString& text, const XIDFull* pID)
    : QTreeWidgetItem(pParent, QStringList(text), QTreeWidgetItem::Type) {
  if (pID) m_pID = std::make_unique<XIDFull>(*pID);
}

WE_BaseTreeItem::WE_BaseTreeItem(QTreeWidget* pView, const QString& text)
    : QTreeWidgetItem(pView, QStringList(text), QTreeWidgetItem::Type) {}

WE_BaseTreeItem::~WE_BaseTreeItem() = default;
