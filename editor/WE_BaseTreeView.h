// Base of the world editor's tree panes. A pane is (re)built by one call,
// Prime; edits of its items turn into one deferred Apply per pass of the
// event loop; the Delete key deletes the selection at once and
// ScheduleDeleteSelected asks for a deletion from the event loop; a pane may
// show a small tool bar (add, delete) in its header row.
//
// Deferred work travels as the shell's custom events, posted to the view
// itself; everything runs on the GUI thread.
#pragma once

#include <QList>
#include <QTreeWidget>

#include "common/eventsystem/XID.h"

class QAction;
class QEvent;
class QKeyEvent;

class WE_BaseTreeView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit WE_BaseTreeView(QWidget* pParent);
  ~WE_BaseTreeView() override;

  // Called by a pane at the end of its constructor, after it made its
  // actions: a tool bar with the asked-for actions that exist, or no header
  // row at all when there is none.
  void CreateToolBar(bool bAdd, bool bDelete);
  // Expands every ancestor of the item (not the item) and scrolls to it.
  void EnsureItemVisible(QTreeWidgetItem* pItem);
  // Expands or collapses the root item and all its descendants, depth
  // first; nothing before the pane has built its root item.
  void SetTreeExpanded(bool bExpand);

  bool IsPriming() const { return m_bPriming; }
  bool IsApplyScheduled() const { return m_bApplyScheduled; }
  QTreeWidgetItem* GetRootItem() const { return m_pRootItem; }
  const QList<QTreeWidgetItem*>& GetSelectedItems() const { return m_qSelectedItems; }

 public slots:
  // Rebuilds the pane, selecting the items with the listed ids (null: the
  // pane decides). Calls while a Prime runs are ignored.
  void Prime(const QList<XIDFull>* pSelectedItems = nullptr);
  virtual void AddItem() = 0;
  virtual void DeleteSelected() = 0;

 protected:
  // Clears and rebuilds the items, selecting those whose ids are listed
  // (the list may be null).
  virtual void __Prime(const QList<XIDFull>* pSelectedItems) = 0;

 protected slots:
  // Writes the pane's state back to the world.
  virtual void Apply() = 0;
  virtual void OnItemActivated(QTreeWidgetItem* pItem, int iColumn) = 0;
  virtual void OnItemChanged(QTreeWidgetItem* pItem, int iColumn) = 0;
  // Records the selection; an override calls this or does the same.
  virtual void OnSelectionChanged();
  // Posts one apply event unless one is pending or the pane is priming.
  void ScheduleApply();
  // Posts a delete event; every call leads to one DeleteSelected.
  void ScheduleDeleteSelected();

 protected:
  bool event(QEvent* pEvent) override;
  void keyReleaseEvent(QKeyEvent* pEvent) override;

  QTreeWidgetItem* m_pRootItem = nullptr;
  // The selection as last recorded; valid until the next Prime.
  QList<QTreeWidgetItem*> m_qSelectedItems;
  QAction* m_pAddAction = nullptr;
  QAction* m_pDeleteAction = nullptr;
  bool m_bApplyScheduled = false;
  bool m_bPriming = false;
};
