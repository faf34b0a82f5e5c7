// The editor's resource pane ("ResourceTree"): everything a user can place
// in a world, in one column. Its upper half lists the kinds of node that
// can be made (each entry carries a made-up id, index 1 and the kind's
// type, that no object has); its lower half the world resources theme by
// theme: textures and prefabs of nine kinds. Entries are dragged into the
// 3-D view, which makes a node of them; a selected resource is shown in the
// object pane; the tool bar adds and deletes resources, and each change is
// written to the resource list "reslist.txt".
#pragma once

#include <QList>

#include "editor/WE_BaseTreeItem.h"
#include "editor/WE_BaseTreeView.h"

class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class QMainWindow;
class WSRM_Resource;

class WE_ResourceTreeItem : public WE_BaseTreeItem {
 public:
  using WE_BaseTreeItem::WE_BaseTreeItem;
};

class WE_ResourceTreeView : public WE_BaseTreeView {
  Q_OBJECT

 public:
  static constexpr int kRootFlags = Qt::ItemIsSelectable | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
  static constexpr int kHeadingFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  static constexpr int kEntryFlags =
      Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
  static constexpr int kNumNodeKinds = 14;
  static constexpr int kNumGroups = 10;

  explicit WE_ResourceTreeView(QMainWindow* pParent);

  QTreeWidgetItem* AddResourceItem(QTreeWidgetItem* pParent, const QString& text, const XIDFull* pID,
                                   const QList<XIDFull>* pSelectedIDs);
  // The world resource the item names, or null.
  WSRM_Resource* GetResource(QTreeWidgetItem* pItem) const;
  // The group text key of a prefab's id type; null for a type not listed.
  static const char* GroupKeyOfPrefab(uint16_t uType);
  // The text key of a theme's name: "Gui.Theme.Name." and the name with
  // its first letter in upper case.
  static QString ThemeKey(const char* pszThemeName);
  // The full path of the resource list file.
  static QString ResourceListPath();
  QAction* GetAddAction() const { return m_pAddAction; }
  QAction* GetDeleteAction() const { return m_pDeleteAction; }

 public slots:
  void AddItem() override;
  void DeleteSelected() override;
  void DeleteSelectedWithConfirm();

 protected:
  void __Prime(const QList<XIDFull>* pSelectedIDs) override;
  void keyReleaseEvent(QKeyEvent* pEvent) override;
  void dragEnterEvent(QDragEnterEvent* pEvent) override;
  void dropEvent(QDropEvent* pEvent) override;

 protected slots:
  void Apply() override;
  void OnItemActivated(QTreeWidgetItem* pItem, int iColumn) override;
  void OnItemChanged(QTreeWidgetItem* pItem, int iColumn) override;
  void OnSelectionChanged() override;
};
