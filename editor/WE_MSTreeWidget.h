// The mission set-up as a tree, the editor window's "MatchSpecTree" pane:
// one row per item of the metadata's item-definition tree, with one child
// row per used entry of every list (teams, their creatures, vehicles,
// placed objects). Selecting a row shows its properties in the match-spec
// property sheet; the context menu adds and deletes list entries. Every
// rebuild makes all rows anew from the set-up and keeps the expanded rows
// and the selection by their keys ("root.teams[-1].team[0]").
// GUI thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QVariant>
#include <functional>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

class WE_MSItemDef;
class WE_MSTreeWidgetItem;

class WE_MSTreeWidget : public QTreeWidget {
  Q_OBJECT

 public:
  explicit WE_MSTreeWidget(QWidget* pParent = nullptr);
  // The rows (and their markers) go while the tree is whole.
  ~WE_MSTreeWidget() override;

  // All rows anew from the current set-up, the expansion and selection kept.
  void Rebuild();
  bool IsRebuilding() const { return m_bRebuilding; }
  // A new entry at the end of the list row: its slot reset from the full
  // default, its InitMatchspec values and a free name and id given; the
  // new entry's datum and name come back. False, nothing changed, on a row
  // that is no list, at the list's maximum, without a set-up, and when a
  // datum the add needs is missing.
  bool AddItem(QTreeWidgetItem* pListRow, const QString& suffix, QebPtr<QebScript::Datum>& rDatum, QString& rName);
  // The entry row's data moves behind the used entries and the count goes
  // down by one. False, nothing changed, for a row that is no list entry,
  // without a set-up, and when a datum the delete needs is missing.
  bool DeleteItem(QTreeWidgetItem* pRow);
  bool SelectItem(QTreeWidgetItem* pRow);
  bool SelectItemByPath(const QString& path);
  bool SelectItemById(const QString& id);
  void EmitCurrentItem();
  // Whether "Add Item" of the context menu is enabled on the row.
  static bool CanAddItem(const WE_MSTreeWidgetItem* pRow);
  // The key of a row below the parent key ("root" at the top).
  static QString RowKey(const WE_MSTreeWidgetItem* pRow, const QString& parentKey);
  void setSelectionModel(QItemSelectionModel* pSelectionModel) override;

 signals:
  void signal_item_changed(WE_MSTreeWidgetItem* newItem);
  void signal_tree_modified();

 private slots:
  void current_item_changed(QTreeWidgetItem* pCurrent, QTreeWidgetItem* pPrevious);
  void current_item_properties_changed();
  void show_context_menu(const QPoint& point);
  void perform_edit_action(const QString& action, const QVariant& value);

 private:
  void BuildRows(WE_MSTreeWidgetItem* pParent, const WE_MSItemDef* pDef, int index);
  // The list datum of a size path (the path without ".Count.Value").
  static QString ListPathOf(const QString& sizePath);
  bool SelectMatching(const std::function<int(QTreeWidgetItem*)>& test);

  bool m_bRebuilding = false;
  QStringList m_ExpandedKeys;
  QString m_SelectedKey;
};
