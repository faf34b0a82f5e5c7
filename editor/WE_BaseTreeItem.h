// An item of an editor tree pane that stands for a world object: it keeps
// its own copy of the object's id. Group headings and roots carry none.
#pragma once

#include <QTreeWidgetItem>
#include <cstdint>
#include <memory>

#include "common/eventsystem/XID.h"

class WE_BaseTreeItem : public QTreeWidgetItem {
 public:
  // A child of pParent showing text in its first column, with a copy of the
  // id when pID is not null.
  WE_BaseTreeItem(QTreeWidgetItem* pParent, const QString& text, const XIDFull* pID);
  // A top-level item of the view, without an id.
  WE_BaseTreeItem(QTreeWidget* pView, const QString& text);
  ~WE_BaseTreeItem() override;

  // The id, or null for an item that stands for nothing.
  const XIDFull* GetID() const { return m_pID.get(); }
  // The id's type number (its high half), 0 without an id.
  uint16_t GetIDType() const { return m_pID ? m_pID->GetType() : 0; }

 private:
  std::unique_ptr<XIDFull> m_pID;
};
