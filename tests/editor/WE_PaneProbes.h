// What the editor's pane tests read of and do to a pane as a person would:
// a tree written out as text, and a property row's editor opened by a click
// in its value column.
#pragma once

#include <QCoreApplication>
#include <QHeaderView>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "editor/WE_PropertiesView.h"
#include "editor/propertybrowser/QtBrowserItem.h"
#include "editor/propertybrowser/QtProperty.h"

namespace wetest {

// The tree under an item as text: each item's first column, its children
// in brackets ("Root[A[A1],B]").
inline QString TreeShape(const QTreeWidgetItem* pItem) {
  QString text = pItem->text(0);
  if (pItem->childCount() == 0) return text;
  QStringList children;
  for (int i = 0; i < pItem->childCount(); ++i) children.append(TreeShape(pItem->child(i)));
  return text + "[" + children.join(",") + "]";
}

// The row clicked in the value column, as a person opens its editor; the
// editor, or null.
template <class Editor>
Editor* OpenRowEditor(WE_PropertySheetView& pane, QtProperty* pRow) {
  if (!pRow || pane.items(pRow).isEmpty()) return nullptr;
  QTreeWidget* pTree = pane.treeWidget();
  QTreeWidgetItem* pItem = pane.treeItem(pane.items(pRow).front());
  pTree->scrollToItem(pItem);
  QCoreApplication::processEvents();
  const QRect rect = pTree->visualItemRect(pItem);
  QTest::mouseClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(pTree->header()->sectionPosition(1) + 5, rect.center().y()));
  QCoreApplication::processEvents();
  return pTree->viewport()->findChild<Editor*>();
}

}  // namespace wetest
