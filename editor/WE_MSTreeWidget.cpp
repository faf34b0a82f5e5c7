/*
 * Mirrors the match-spec set-up as tree rows and adds or deletes list entries in it. The item
 * definitions give the shape of the tree, and count datums in the set-up say how many entry rows a
 * list gets. AddItem() and DeleteItem() change the set-up first, then call Rebuild(), which
 * deletes all rows and makes new ones, and only then send signal_tree_modified(). Row pointers
 * therefore do not outlive such a call; expansion and selection are carried over by text keys.
 * While m_bRebuilding is set, receivers of the selection signal can tell that rows are in flux.
 */
#include "editor/WE_MSTreeWidget.h"

#include <QHeaderView>
#include <QMenu>
#include <functional>
#include <memory>
#include <vector>

#include "editor/WE_MSItemDef.h"
#include "editor/WE_MSLevelData.h"
#include "editor/WE_MSLevelMetaData.h"
#include "editor/WE_MSTreeWidgetItem.h"
#include "qeb/xbase/QebAssert.h"
#include "shell/QtShell_Logging.h"

using QebScript::Datum;

namespace {

// The type number is checked before the cast, so a plain QTreeWidgetItem gives null and not a
// wrong pointer.
WE_MSTreeWidgetItem* AsItem(QTreeWidgetItem* pRow) {
  return pRow && pRow->type() == WE_MSTreeWidgetItem::kItemType ? static_cast<WE_MSTreeWidgetItem*>(pRow) : nullptr;
}

// Every row of the subtree, the row first, depth-first, with its key.
void WalkRows(QTreeWidgetItem* pRow, const QString& parentKey,
              const std::function<void(WE_MSTreeWidgetItem*, const QString&)>& visit) {
  WE_MSTreeWidgetItem* pItem = AsItem(pRow);
  if (!pItem) return;
  // The key contains the keys of all rows above, so equal item ids under different parents stay
  // apart.
  const QString key = WE_MSTreeWidget::RowKey(pItem, parentKey);
  visit(pItem, key);
  for (int i = 0; i < pRow->childCount(); ++i) WalkRows(pRow->child(i), key, visit);
}

bool HasSetup() { return WE_MSLevelData::GetInstance()->GetRootDatum() != nullptr; }

// List "Teams" and index 2 give "Teams.[2]"; slots are children named by their bracketed number.
QString EntryPath(const QString& listPath, int index) {
  return listPath + QStringLiteral(".[%1]").arg(index);
}

}  // namespace

WE_MSTreeWidget::WE_MSTreeWidget(QWidget* pParent) : QTreeWidget(pParent) {
  setColumnCount(1);
  header()->hide();
  // With this policy Qt sends customContextMenuRequested() and opens no menu of its own.
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, SIGNAL(customContextMenuRequested(QPoint)), this, SLOT(show_context_menu(QPoint)));
  connect(this, SIGNAL(currentItemChanged(QTreeWidgetItem*, QTreeWidgetItem*)), this,
          SLOT(current_item_changed(QTreeWidgetItem*, QTreeWidgetItem*)));
}

WE_MSTreeWidget::~WE_MSTreeWidget() {
  m_bRebuilding = true;  // the sheet only lets go of the rows
  // Cleared here while the flag can still be read; the base class would delete the rows only after
  // this class's members are gone.
  clear();
}

void WE_MSTreeWidget::setSelectionModel(QItemSelectionModel* pSelectionModel) {
  QTreeWidget::setSelectionModel(pSelectionModel);
}

// Parent key "root", id "team" and index 2 give "root.team[2]"; a row that is no list entry ends
// in "[-1]". Names are left out, so a renamed row keeps its key.
QString WE_MSTreeWidget::RowKey(const WE_MSTreeWidgetItem* pRow, const QString& parentKey) {
  return QStringLiteral("%1.%2[%3]").arg(parentKey, pRow->GetItemId()).arg(pRow->GetIndex());
}

// "Teams.Count.Value" gives "Teams". A path without that ending is returned whole and so serves as
// the list path itself.
QString WE_MSTreeWidget::ListPathOf(const QString& sizePath) {
  static const QString kCount = QStringLiteral(".Count.Value");
  if (sizePath.endsWith(kCount, Qt::CaseInsensitive)) return sizePath.left(sizePath.size() - kCount.size());
  return sizePath;
}

// Remembers the state of the rows by key, rebuilds them from definitions and set-up, then applies
// the state to rows with the same key. After a delete the next entry moves into the freed index
// and inherits its key, and with it expansion and selection.
void WE_MSTreeWidget::Rebuild() {
  // Clearing and selecting rows send signals; a receiver that asks for a rebuild during one is
  // turned away here.
  if (m_bRebuilding) return;
  m_bRebuilding = true;
  m_SelectedKey.clear();
  m_ExpandedKeys.clear();
  for (int i = 0; i < topLevelItemCount(); ++i)
    WalkRows(topLevelItem(i), QStringLiteral("root"), [this](WE_MSTreeWidgetItem* pRow, const QString& key) {
      if (pRow->isExpanded()) m_ExpandedKeys.append(key);
      if (pRow->isSelected()) m_SelectedKey = key;
    });
  clear();
  const WE_MSItemDef* pRoot = WE_MSLevelMetaData::GetInstance()->GetRootItemDef();
  if (!HasSetup() || !pRoot) {
    // The flag is reset on this early way out too, or every later rebuild would be refused. The
    // tree stays empty.
    m_bRebuilding = false;
    return;
  }
  for (int i = 0; i < pRoot->GetChildCount(); ++i) BuildRows(nullptr, pRoot->GetChild(i), -1);
  QTreeWidgetItem* pSelect = nullptr;
  for (int i = 0; i < topLevelItemCount(); ++i)
    WalkRows(topLevelItem(i), QStringLiteral("root"), [&](WE_MSTreeWidgetItem* pRow, const QString& key) {
      if (m_ExpandedKeys.contains(key)) pRow->setExpanded(true);
      if (!m_SelectedKey.isEmpty() && key == m_SelectedKey) pSelect = pRow;
    });
  // The first row is chosen only if nothing was selected before. If the selected row has vanished,
  // no other is put in its place.
  if (!pSelect && m_SelectedKey.isEmpty() && topLevelItemCount() > 0) pSelect = topLevelItem(0);
  if (pSelect) {
    // Sends the selection signal with m_bRebuilding still set, so the property sheet only notes
    // the new row.
    setCurrentItem(pSelect);
    scrollToItem(pSelect);
  }
  m_bRebuilding = false;
}

// Makes one row and, recursively, all below it. Index -1 marks a row that stands for a fixed
// definition; list entries get 0 and up.
void WE_MSTreeWidget::BuildRows(WE_MSTreeWidgetItem* pParent, const WE_MSItemDef* pDef, int index) {
  if (!pDef) return;
  auto* pRow = new WE_MSTreeWidgetItem(pParent, pDef, index);
  if (pParent) {
    pParent->addChild(pRow);
  } else {
    pRow->SetOwnerTree(this);
    addTopLevelItem(pRow);
  }
  if (!pRow->IsList()) {
    // A row that is no list has one child row per child definition, whatever the set-up holds.
    for (int i = 0; i < pDef->GetChildCount(); ++i) BuildRows(pRow, pDef->GetChild(i), -1);
    return;
  }
  // Every size path must give the same count; the smallest is taken.
  bool bRead = false;
  uint32_t uCount = 0;
  for (const QString& sizePath : pRow->GetSizePaths()) {
    const QebPtr<Datum> size = WE_MSTreeWidgetItem::FindSetupDatum(sizePath);
    uint32_t uThis = 0;
    QEB_ASSERT(size && "pDatum");
    if (!size || FAILED(size->GetValue().ToNumber(uThis))) continue;
    QEB_ASSERT((!bRead || uThis == uCount) && "count == listCount");
    // Counts of 4 and 3 give 3, so each entry shown exists in all the parallel lists. A count that
    // cannot be read is left out of the comparison.
    uCount = bRead ? std::min(uCount, uThis) : uThis;
    bRead = true;
  }
  QEB_ASSERT(pDef->GetChildCount() == 1 && "GetChildCount() == 1");
  // A count was read only if there is at least one size path, which is what makes first() below
  // valid.
  if (!bRead || pDef->GetChildCount() < 1) return;
  // A count beyond the list's largest size or its own data names entries
  // that are not there: no rows are made for them.
  uCount = std::min<uint32_t>(uCount, pDef->ListMaxSize);
  if (const QebPtr<Datum> list = WE_MSTreeWidgetItem::FindSetupDatum(ListPathOf(pRow->GetSizePaths().first())))
    uCount = std::min<uint32_t>(uCount, list->GetChildCount());
  // All entries share the single child definition and differ only by index.
  for (uint32_t i = 0; i < uCount; ++i) BuildRows(pRow, pDef->GetChild(0), static_cast<int>(i));
}

bool WE_MSTreeWidget::CanAddItem(const WE_MSTreeWidgetItem* pRow) {
  return pRow && pRow->GetDefinition() && pRow->IsList() &&
         static_cast<uint32_t>(pRow->GetEntryCount()) < pRow->GetDefinition()->ListMaxSize;
}

// An add fills slot n, which must already exist in the set-up, with the contents of the same slot
// in the full default. The lists behind all size paths are treated alike. Both outputs are emptied
// first, so a failed add leaves nothing old in them; rName is set only when a name was made up
// here.
bool WE_MSTreeWidget::AddItem(QTreeWidgetItem* pListRow, const QString& suffix, QebPtr<Datum>& rDatum,
                              QString& rName) {
  rDatum = QebPtr<Datum>();
  rName.clear();
  WE_MSTreeWidgetItem* pList = AsItem(pListRow);
  if (!pList || !pList->IsList() || !CanAddItem(pList) || !HasSetup()) return false;
  const WE_MSItemDef* pChildDef = pList->GetDefinition()->GetChild(0);
  const QebPtr<Datum> defaultFull = WE_MSLevelData::GetInstance()->GetDefaultFull();
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  if (!pChildDef || !defaultFull) {
    pLog->Log30("WE_MSTreeWidget::AddItem", "No entry definition or no full default: nothing added");
    return false;
  }
  // Entries take up slots 0 to n-1, so n is the first free one.
  const int n = pList->GetEntryCount();
  // Every datum the add needs is looked up before anything changes.
  struct Slot {
    QString path;
    QebPtr<Datum> entry;
    Datum* pDefault = nullptr;
  };
  std::vector<Slot> entries;
  for (const QString& sizePath : pList->GetSizePaths()) {
    if (!WE_MSTreeWidgetItem::FindSetupDatum(sizePath)) {
      pLog->Log30("WE_MSTreeWidget::AddItem", "No count at %s: nothing added", sizePath.toLocal8Bit().constData());
      return false;
    }
    const QString listPath = ListPathOf(sizePath);
    if (listPath.isEmpty()) continue;
    Slot slot;
    slot.path = EntryPath(listPath, n);
    slot.entry = WE_MSTreeWidgetItem::FindSetupDatum(slot.path);
    const QByteArray local = slot.path.toLocal8Bit();
    slot.pDefault = defaultFull->Find(local.constData());
    if (!slot.entry || !slot.pDefault) {
      pLog->Log30("WE_MSTreeWidget::AddItem", "No slot %s in the set-up or its full default: nothing added",
                  local.constData());
      return false;
    }
    entries.push_back(slot);
  }
  for (Slot& slot : entries) {
    // The slot datum itself stays, and only its children are replaced, by clones, so the full
    // default remains whole for the next add.
    slot.entry->RemoveAllChildren();
    for (uint32_t i = 0; i < slot.pDefault->GetChildCount(); ++i)
      if (const Datum* pChild = slot.pDefault->GetChild(i)) slot.entry->AddChild(pChild->Clone(true).Get());
  }
  {
    // A row outside the tree, used for its path and initial values. The block ends its life before
    // Rebuild() deletes pList, which it has as its parent.
    WE_MSTreeWidgetItem fresh(pList, pChildDef, n, WE_MSTreeWidgetItem::Use::kTemporary);
    fresh.ApplyInitValues();
    const QebPtr<Datum> nameDatum = WE_MSTreeWidgetItem::FindSetupDatum(fresh.GetNamePath());
    // A name is made only if the definition has one and the default and initial values left it
    // empty.
    if (!pChildDef->NameTextPath.isEmpty() && nameDatum &&
        (!nameDatum->GetValueText() || !nameDatum->GetValueText()[0])) {
      QStringList used;
      for (int i = 0; i < n; ++i) {
        WE_MSTreeWidgetItem other(pList, pChildDef, i, WE_MSTreeWidgetItem::Use::kTemporary);
        if (!other.GetDisplayText().isEmpty()) used.append(other.GetDisplayText());
      }
      const QString base = pChildDef->ItemType.isEmpty() ? QStringLiteral("new") : pChildDef->ItemType;
      const uint32_t uMax = pList->GetDefinition()->ListMaxSize;
      QString name;
      // At most uMax - 1 names are in use, because CanAddItem() required n to be below uMax, so
      // one of the uMax candidates is free. With "team_1" and "team_2" taken the result is
      // "team_3", or "team_3 (Red)" with the suffix "Red".
      for (uint32_t i = 1; i <= uMax; ++i) {
        name = QStringLiteral("%1_%2").arg(base).arg(i);
        if (!suffix.isEmpty()) name += QStringLiteral(" (%1)").arg(suffix);
        if (!used.contains(name, Qt::CaseInsensitive)) break;
      }
      QebScript::Token token;
      const QByteArray local = name.toLocal8Bit();
      token.Set(QebScript::kToken_Text, local.constData());
      nameDatum->SetValue(token);
      rName = name;
    }
  }
  // Must come before Rebuild(), which takes the number of rows from the set-up and deletes pList.
  pList->SetEntryCount(n + 1);
  const QString entryPath = entries.empty() ? QString() : entries.back().path;
  Rebuild();
  emit signal_tree_modified();
  // Found by path after the rebuild; with several size paths it is the entry of the last list.
  rDatum = WE_MSTreeWidgetItem::FindSetupDatum(entryPath);
  return true;
}

// Takes only rows with an index of 0 or more under a list. The entry's datum is not destroyed but
// moved to the end of its list, which keeps the number of slots that a later AddItem() relies on.
bool WE_MSTreeWidget::DeleteItem(QTreeWidgetItem* pRow) {
  WE_MSTreeWidgetItem* pEntry = AsItem(pRow);
  WE_MSTreeWidgetItem* pList = pEntry ? AsItem(pEntry->parent()) : nullptr;
  if (!pList || !pList->IsList() || !HasSetup() || pEntry->GetIndex() < 0) return false;
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  // Every datum the delete needs is looked up before anything changes.
  std::vector<std::pair<QebPtr<Datum>, QebPtr<Datum>>> moves;
  for (const QString& sizePath : pList->GetSizePaths()) {
    const QString listPath = ListPathOf(sizePath);
    const QebPtr<Datum> list = WE_MSTreeWidgetItem::FindSetupDatum(listPath);
    const QebPtr<Datum> entry = WE_MSTreeWidgetItem::FindSetupDatum(EntryPath(listPath, pEntry->GetIndex()));
    if (!WE_MSTreeWidgetItem::FindSetupDatum(sizePath) || !list || !entry) {
      pLog->Log30("WE_MSTreeWidget::DeleteItem", "No list, count or entry [%d] at %s: nothing deleted",
                  pEntry->GetIndex(), listPath.toLocal8Bit().constData());
      return false;
    }
    moves.emplace_back(list, entry);
  }
  // Done while the row's path still names its own data; after the renumbering another entry has
  // that path.
  pEntry->ReleaseID();
  for (auto& [list, entry] : moves) {
    list->RemoveChild(entry.Get());
    // The pointer kept in moves holds the entry between its removal and this call.
    list->AddChild(entry.Get());
    int iSlot = 0;
    for (uint32_t i = 0; i < list->GetChildCount(); ++i) {
      Datum* pChild = list->GetChild(i);
      const char* pszName = pChild ? pChild->GetNameText() : nullptr;
      // Children without a bracketed name, such as the count, keep their name and take no number.
      // Deleting [1] of four slots gives the order 0, 2, 3, 1, renamed to [0] to [3]: the old [2]
      // is now [1] and the deleted one is [3], past the new count.
      if (!pszName || pszName[0] != '[') continue;
      const QByteArray slot = QStringLiteral("[%1]").arg(iSlot++).toLatin1();
      pChild->SetName(slot.constData());
    }
  }
  pList->SetEntryCount(pList->GetEntryCount() - 1);
  Rebuild();
  emit signal_tree_modified();
  return true;
}

bool WE_MSTreeWidget::SelectMatching(const std::function<int(QTreeWidgetItem*)>& test) {
  // test: 1 the row, 0 not it (its subtree is searched), -1 neither.
  std::function<QTreeWidgetItem*(QTreeWidgetItem*)> find = [&](QTreeWidgetItem* pRow) -> QTreeWidgetItem* {
    const int iAnswer = test(pRow);
    if (iAnswer > 0) return pRow;
    if (iAnswer < 0) return nullptr;
    for (int i = 0; i < pRow->childCount(); ++i)
      if (QTreeWidgetItem* pFound = find(pRow->child(i))) return pFound;
    return nullptr;
  };
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* pFound = find(topLevelItem(i));
    if (!pFound) continue;
    // Opens every row above the match, since a row under a closed parent would not be visible.
    for (QTreeWidgetItem* p = pFound->parent(); p; p = p->parent()) p->setExpanded(true);
    setCurrentItem(pFound);
    scrollToItem(pFound);
    return true;
  }
  return false;
}

bool WE_MSTreeWidget::SelectItemByPath(const QString& path) {
  if (path.isEmpty()) return false;
  return SelectMatching([&path](QTreeWidgetItem* pRow) {
    const WE_MSTreeWidgetItem* pItem = AsItem(pRow);
    return pItem && pItem->GetItemPath() == path ? 1 : 0;
  });
}

// Goes by path and not by pointer, so a row with the same path in the tree is selected.
bool WE_MSTreeWidget::SelectItem(QTreeWidgetItem* pRow) {
  const WE_MSTreeWidgetItem* pItem = AsItem(pRow);
  return pItem && SelectItemByPath(pItem->GetItemPath());
}

// A row with an ID of its own that differs ends the search in its subtree; a row without one is
// searched further. IDs are compared without regard to case.
bool WE_MSTreeWidget::SelectItemById(const QString& id) {
  if (id.isEmpty()) return false;
  return SelectMatching([&id](QTreeWidgetItem* pRow) {
    const WE_MSTreeWidgetItem* pItem = AsItem(pRow);
    if (!pItem) return -1;
    const QebPtr<Datum> value =
        WE_MSTreeWidgetItem::FindSetupDatum(WE_MSTreeWidgetItem::JoinPath(pItem->GetItemPath(), QStringLiteral("ID.Value")));
    if (!value) return 0;
    const char* pszText = value->GetValueText();
    return QString::fromLocal8Bit(pszText ? pszText : "").compare(id, Qt::CaseInsensitive) == 0 ? 1 : -1;
  });
}

// Sends the current row again without a change of selection. Used after a rebuild it lets a
// receiver that only noted the row fill itself.
void WE_MSTreeWidget::EmitCurrentItem() {
  if (WE_MSTreeWidgetItem* pItem = AsItem(currentItem())) emit signal_item_changed(pItem);
}

void WE_MSTreeWidget::current_item_changed(QTreeWidgetItem* pCurrent, QTreeWidgetItem* /*pPrevious*/) {
  WE_MSTreeWidgetItem* pItem = AsItem(pCurrent);
  QEB_ASSERT((!pCurrent || pItem) && "pCurrent is a match-spec item");
  // Null is passed on as well: the property sheet empties itself for it.
  emit signal_item_changed(pItem);
}

// Refreshes the text of all rows in place. Without a rebuild the row being edited and its
// selection stay.
void WE_MSTreeWidget::current_item_properties_changed() {
  for (int i = 0; i < topLevelItemCount(); ++i)
    WalkRows(topLevelItem(i), QStringLiteral("root"), [](WE_MSTreeWidgetItem* pRow, const QString&) { pRow->UpdateText(); });
}

void WE_MSTreeWidget::show_context_menu(const QPoint& point) {
  WE_MSTreeWidgetItem* pRow = AsItem(itemAt(point));
  if (!pRow) return;
  QMenu menu(this);
  // Offered on every row; DeleteItem() itself refuses one that is no list entry.
  QAction* pDelete = menu.addAction(tr("Delete Item"));
  QAction* pAdd = menu.addAction(tr("Add Item"));
  pAdd->setEnabled(CanAddItem(pRow));
  // The row may go with a rebuild while the menu is open: it is found again.
  const QString path = pRow->GetItemPath();
  const QString key = pRow->GetItemId();
  const int index = pRow->GetIndex();
  QAction* pChosen = menu.exec(viewport()->mapToGlobal(point));
  if (!pChosen) return;
  pRow = AsItem(itemAt(point));
  // Another row may lie under the point by now, so path, id and index must all agree, or the
  // choice is dropped.
  if (!pRow || pRow->GetItemPath() != path || pRow->GetItemId() != key || pRow->GetIndex() != index) return;
  if (pChosen == pDelete) {
    DeleteItem(pRow);
  } else if (pChosen == pAdd) {
    QebPtr<Datum> datum;
    QString name;
    AddItem(pRow, QString(), datum, name);
  }
}

void WE_MSTreeWidget::perform_edit_action(const QString& /*action*/, const QVariant& /*value*/) {}
