/*
 * Shows the editor's node kinds and, theme by theme, the textures and prefabs held by the world
 * resource system. __Prime throws the whole tree away and rebuilds it from the resource managers,
 * carrying the selection over by id because the items themselves do not survive. An item holds an
 * id and never a resource pointer; GetResource looks the resource up when it is needed, for
 * showing its properties or deleting it. Deletion first checks that the resource list can be
 * written, then detaches, removes and saves.
 */
#include "editor/WE_ResourceTreeView.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QStyle>

#include "common/worldsystem/WSRM_Prefab.h"
#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_NodeSheets.h"
#include "editor/WE_PaneHost.h"
#include "editor/WE_PropertiesView.h"
#include "editor/WE_ResourceAddDialog.h"
#include "qeb/xbase/QebAssert.h"
#include "shell/QtShell_Editor.h"
#include "shell/QtShell_Logging.h"

namespace {

struct NodeKind {
  const char* pszKey;
  uint16_t uType;
  QStyle::StandardPixmap eIcon;
};

// The array size is fixed by the header's kNumNodeKinds, so adding a kind means raising that
// constant too. The order here is the order in the tree.
const NodeKind kNodeKinds[WE_ResourceTreeView::kNumNodeKinds] = {
    {"Editor.Placement", WS_TYPE_NODE_PLACEMENT, QStyle::SP_DesktopIcon},
    {"Editor.NodeTypes.Branch", WS_TYPE_NODE_BRANCH, QStyle::SP_DesktopIcon},
    {"Editor.NodeTypes.Layer", WS_TYPE_NODE_LAYER, QStyle::SP_DesktopIcon},
    {"Editor.NodeTypes.Group", WS_TYPE_NODE_GROUP, QStyle::SP_DesktopIcon},
    {"Editor.NodeTypes.Dressing", WS_TYPE_NODE_DRESSING, QStyle::SP_DesktopIcon},
    {"Editor.NodeTypes.Decal", WS_TYPE_NODE_DECAL, QStyle::SP_DesktopIcon},
    {"Editor.NodeTypes.Exclusion", WS_TYPE_NODE_EXCLUSION, QStyle::SP_DesktopIcon},
    {"Editor.NodeTypes.Random", WS_TYPE_NODE_RANDOM, QStyle::SP_BrowserReload},
    {"Editor.NodeTypes.RandomStart", WS_TYPE_NODE_RANDOM_START, QStyle::SP_BrowserReload},
    {"Editor.NodeTypes.Trigger", WS_TYPE_NODE_TRIGGER, QStyle::SP_MessageBoxWarning},
    {"Editor.NodeTypes.Particle", WS_TYPE_NODE_PARTICLE, QStyle::SP_DesktopIcon},
    {"Editor.NodeTypes.Sound", WS_TYPE_NODE_SOUND, QStyle::SP_MediaVolume},
    {"Editor.NodeTypes.QebObject", WS_TYPE_NODE_QEB_OBJECT, QStyle::SP_DesktopIcon},
    {"Editor.NodeTypes.Text", WS_TYPE_NODE_TEXT, QStyle::SP_DesktopIcon},
};

// The resource groups under each theme, in order; the textures' first.
const char* const kGroupKeys[WE_ResourceTreeView::kNumGroups] = {
    "Editor.Themes.Textures",  "Editor.Themes.Land",      "Editor.Themes.Sub Land",
    "Editor.Themes.Dressing",  "Editor.Themes.Decal",     "Editor.Themes.Layers",
    "Editor.Themes.Buildings", "Editor.Themes.WorldSeeds", "Editor.Themes.Conglomerates",
    "Editor.Themes.RandomGroups"};

// Compares addresses and not text. That works because the keys passed in come from
// GroupKeyOfPrefab, which returns elements of this same array; an equal string from elsewhere may
// not be found.
int GroupIndexOf(const char* pszKey) {
  for (int i = 0; i < WE_ResourceTreeView::kNumGroups; ++i)
    if (pszKey == kGroupKeys[i]) return i;
  return -1;
}

// Index 42 with the path "land/hill.lnd" gives "[0042] --> hill.lnd". Either kind of slash ends
// the folder part. With no slash at all both searches give -1, so mid(0) keeps the whole path. An
// index above 9999 is printed in full, as 4 is only a minimum width.
QString EntryText(const WSRM_Resource& resource) {
  const QString path = QString::fromLocal8Bit(resource.GetFilePath().c_str());
  const int iSlash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return QStringLiteral("[%1] --> %2").arg(resource.GetID().GetIndex(), 4, 10, QLatin1Char('0')).arg(path.mid(iSlash + 1));
}

}  // namespace

WE_ResourceTreeView::WE_ResourceTreeView(QMainWindow* pParent) : WE_BaseTreeView(pParent) {
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::InternalMove);
  // With this policy Qt builds the context menu from the widget's own actions, so the addAction
  // call below is what puts "Delete Resource" into it.
  setContextMenuPolicy(Qt::ActionsContextMenu);
  m_pAddAction = new QAction(style()->standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("Add Resource"), this);
  connect(m_pAddAction, SIGNAL(triggered()), this, SLOT(AddItem()));
  m_pDeleteAction =
      new QAction(style()->standardIcon(QStyle::SP_DialogDiscardButton), QStringLiteral("Delete Resource"), this);
  connect(m_pDeleteAction, SIGNAL(triggered()), this, SLOT(DeleteSelectedWithConfirm()));
  addAction(m_pDeleteAction);
  // Called last, when both actions exist.
  CreateToolBar(true, true);
}

// The subscripts repeat the order of kGroupKeys, with slot 0 left to the textures, so reordering
// that array means changing this switch as well. A type that has no group gives null, and __Prime
// leaves such a prefab out of the tree.
const char* WE_ResourceTreeView::GroupKeyOfPrefab(uint16_t uType) {
  switch (uType) {
    case RM_TYPE_PREFAB_LAND: return kGroupKeys[1];
    case RM_TYPE_PREFAB_SUBLAND: return kGroupKeys[2];
    case RM_TYPE_PREFAB_DRESSING: return kGroupKeys[3];
    case RM_TYPE_PREFAB_DECAL: return kGroupKeys[4];
    case RM_TYPE_PREFAB_LAYER: return kGroupKeys[5];
    case RM_TYPE_PREFAB_BUILDING: return kGroupKeys[6];
    case RM_TYPE_PREFAB_WORLDSEED: return kGroupKeys[7];
    case RM_TYPE_PREFAB_CONGLOMERATE: return kGroupKeys[8];
    case RM_TYPE_PREFAB_RANDOM_GROUP: return kGroupKeys[9];
    default: return nullptr;
  }
}

// The name's first letter is raised to match the text keys: "desert" gives
// "Gui.Theme.Name.Desert". A null or empty name gives the bare prefix, and the emptiness check
// keeps name[0] from reading past the end.
QString WE_ResourceTreeView::ThemeKey(const char* pszThemeName) {
  // Built whole, however long the theme's name is.
  QString name = QString::fromUtf8(pszThemeName ? pszThemeName : "");
  if (!name.isEmpty()) name[0] = name[0].toUpper();
  return QStringLiteral("Gui.Theme.Name.") + name;
}

QString WE_ResourceTreeView::ResourceListPath() {
  return QString::fromLocal8Bit(WSRM_System::GetInstance()->SystemFilePath("reslist.txt", true).c_str());
}

QTreeWidgetItem* WE_ResourceTreeView::AddResourceItem(QTreeWidgetItem* pParent, const QString& text,
                                                      const XIDFull* pID, const QList<XIDFull>* pSelectedIDs) {
  auto* pItem = new WE_ResourceTreeItem(pParent, text, pID);
  const uint16_t uType = pItem->GetIDType();
  // Items without a typed id, and the themes, are headings; everything else gets the flags of an
  // entry.
  pItem->setFlags(static_cast<Qt::ItemFlags>(uType == 0 || uType == WS_TYPE_THEME ? kHeadingFlags : kEntryFlags));
  if (pID && pSelectedIDs) {
    for (const XIDFull& id : *pSelectedIDs) {
      // Ids are compared whole, type and index together, since textures and prefabs can share an
      // index. The first match ends the search, so a repeated id in the list has no further
      // effect.
      if (id.ToU32() != pID->ToU32()) continue;
      pItem->setSelected(true);
      EnsureItemVisible(pItem);
      break;
    }
  }
  return pItem;
}

// Gives null for an item without an id, when there is no resource system, or when the id finds no
// resource. Callers use that to skip headings in a mixed selection.
WSRM_Resource* WE_ResourceTreeView::GetResource(QTreeWidgetItem* pItem) const {
  const auto* pResourceItem = dynamic_cast<const WE_BaseTreeItem*>(pItem);
  const XIDFull* pID = pResourceItem ? pResourceItem->GetID() : nullptr;
  WSRM_System* pResources = WSRM_System::PeekInstance();
  return pID && pResources ? pResources->GetResourceByID(pID->ToU32()) : nullptr;
}

// Rebuilds the tree. With a list given, the entries with those ids end up selected, as after
// adding a resource; with null, the present selection is kept.
void WE_ResourceTreeView::__Prime(const QList<XIDFull>* pSelectedIDs) {
  QList<XIDFull> kept;
  bool bRootSelected = false;
  // The selection must be read before clear(), which deletes the items. The ids are copied into
  // the local list, which lives until the rebuild is finished. The root has no id to be found by,
  // so a flag remembers it.
  if (!pSelectedIDs) {
    for (QTreeWidgetItem* pItem : selectedItems()) {
      if (pItem == m_pRootItem) bRootSelected = true;
      const auto* pResourceItem = dynamic_cast<const WE_BaseTreeItem*>(pItem);
      if (pResourceItem && pResourceItem->GetID()) kept.append(*pResourceItem->GetID());
    }
    pSelectedIDs = &kept;
  }
  clear();
  auto* pRoot = new WE_ResourceTreeItem(static_cast<QTreeWidget*>(nullptr),
                                        QtShell_Editor::GetEditorText("Editor.Resources"));
  QFont font = pRoot->font(0);
  font.setWeight(QFont::Bold);
  pRoot->setFont(0, font);
  pRoot->setFlags(static_cast<Qt::ItemFlags>(kRootFlags));
  m_pRootItem = pRoot;
  setColumnCount(1);
  insertTopLevelItem(0, pRoot);
  // Selection belongs to the view, so the root can be selected only once it has been inserted.
  if (bRootSelected) pRoot->setSelected(true);

  QTreeWidgetItem* pKinds =
      AddResourceItem(pRoot, QtShell_Editor::GetEditorText("Editor.NodeTypes"), nullptr, pSelectedIDs);
  pKinds->setIcon(0, style()->standardIcon(QStyle::SP_FileDialogListView));
  for (const NodeKind& kind : kNodeKinds) {
    const XIDFull id(kind.uType, 1);
    AddResourceItem(pKinds, QtShell_Editor::GetEditorText(kind.pszKey), &id, pSelectedIDs)
        ->setIcon(0, style()->standardIcon(kind.eIcon));
  }
  QTreeWidgetItem* pThemes =
      AddResourceItem(pRoot, QtShell_Editor::GetEditorText("Gui.HowToPlay.Themes"), nullptr, pSelectedIDs);
  pThemes->setIcon(0, style()->standardIcon(QStyle::SP_DialogResetButton));

  WSRM_System* pResources = WSRM_System::PeekInstance();
  // Without a resource system the tree still gets its node kinds and an empty themes heading.
  QEB_ASSERT(pResources != NULL && "pResSys != NULL");
  if (pResources) {
    const WSRM_ThemeManager& themes = pResources->GetThemeManager();
    WSRM_Manager& textures = pResources->GetManager(RM_TYPE_TEXTURE);
    WSRM_Manager& prefabs = pResources->GetManager(RM_TYPE_PREFAB);
    // Slot 0 holds no theme: its group lists the shared resources.
    const uint32_t uSlots = std::max<uint32_t>(themes.GetLoopCount(), 1u);
    // With a loop count of 0 the body still runs once, so the shared resources are listed even
    // when there are no themes.
    for (uint32_t uSlot = 0; uSlot < uSlots; ++uSlot) {
      const WSRM_Theme* pTheme = themes.GetTheme(uSlot);
      const XIDFull themeID = pTheme ? pTheme->GetID() : XIDFull();
      const QString key = pTheme ? ThemeKey(pTheme->GetName()) : QStringLiteral("Gui.Theme.Name.Shared");
      QTreeWidgetItem* pThemeItem = AddResourceItem(
          pThemes, QtShell_Editor::GetEditorText(key.toUtf8().constData()), &themeID, pSelectedIDs);
      QTreeWidgetItem* apGroups[kNumGroups];
      // The group headings take the same positions as kGroupKeys, which lets the loops below file
      // an entry by group index. They have no id and therefore cannot be reselected after a
      // rebuild.
      for (int i = 0; i < kNumGroups; ++i)
        apGroups[i] =
            AddResourceItem(pThemeItem, QtShell_Editor::GetEditorText(kGroupKeys[i]), nullptr, nullptr);
      // Goes through slot numbers, not resources, so a lookup may come back null; the cast drops
      // that case as well. The full set is scanned again for each theme: 3 slots of the theme loop
      // and 100 texture slots make 300 lookups.
      for (uint32_t uIndex = 0; uIndex < textures.GetSlotCount(); ++uIndex) {
        auto* pTexture = dynamic_cast<WSRM_Texture*>(textures.GetByID(XIDFull(RM_TYPE_TEXTURE, uIndex).ToU32()));
        if (!pTexture || pTexture->GetThemeID().ToU32() != themeID.ToU32()) continue;
        const XIDFull id = pTexture->GetID();
        AddResourceItem(apGroups[0], EntryText(*pTexture), &id, pSelectedIDs);
      }
      for (uint32_t uIndex = 0; uIndex < prefabs.GetSlotCount(); ++uIndex) {
        // The lookup uses the general prefab type with the slot index. The exact kind, which
        // decides the group, is then read from the found prefab's own id.
        auto* pPrefab = dynamic_cast<WSRM_Prefab*>(prefabs.GetByID(XIDFull(RM_TYPE_PREFAB, uIndex).ToU32()));
        if (!pPrefab || pPrefab->GetThemeID().ToU32() != themeID.ToU32()) continue;
        const char* pszGroup = GroupKeyOfPrefab(pPrefab->GetID().GetType());
        if (!pszGroup) continue;
        const XIDFull id = pPrefab->GetID();
        // The index cannot be -1 here, because the key was just returned from the same array.
        AddResourceItem(apGroups[GroupIndexOf(pszGroup)], EntryText(*pPrefab), &id, pSelectedIDs);
      }
    }
  }
  pRoot->setExpanded(true);
  pKinds->setExpanded(true);
  // The node kinds opened above the reselected entries: they are brought
  // back into view.
  const QList<QTreeWidgetItem*> selection = selectedItems();
  if (!selection.isEmpty()) scrollToItem(selection.front(), QAbstractItemView::EnsureVisible);
}

void WE_ResourceTreeView::AddItem() {
  // The dialog gets this view as its parent, from which it finds the editor window. It refreshes
  // the resource pane itself when it adds something, so the result of exec is not needed.
  WE_ResourceAddDialog dialog(this);
  dialog.exec();
}

void WE_ResourceTreeView::DeleteSelectedWithConfirm() {
  const QMessageBox::StandardButton eAnswer =
      QMessageBox::question(this, QtShell_Editor::GetEditorText("Editor.Delete.Confirm.Title"),
                            QtShell_Editor::GetEditorText("Editor.Delete.Confirm.Message"),
                            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
  if (eAnswer == QMessageBox::Ok) DeleteSelected();
}

// Deletes the selected resources without asking whether to; the question belongs to
// DeleteSelectedWithConfirm.
void WE_ResourceTreeView::DeleteSelected() {
  WSRM_System* pResources = WSRM_System::PeekInstance();
  QEB_ASSERT(pResources != NULL && "pResSys != NULL");
  if (!pResources) return;
  const QString path = ResourceListPath();
  // Checked before the first removal, so that resources do not vanish from memory while the list
  // on disk cannot follow. Retry schedules another run and returns instead of looping here.
  if (!pResources->IsSystemFileWritable("reslist.txt")) {
    const QMessageBox::StandardButton eAnswer =
        QMessageBox::question(this, QtShell_Editor::GetEditorText("Editor.Retry"),
                              QtShell_Editor::GetEditorText("Editor.Delete.ResourceNotWritable")
                                  .replace(QStringLiteral("%1"), path),
                              QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry);
    if (eAnswer == QMessageBox::Retry) ScheduleDeleteSelected();
    return;
  }
  WE_PropertiesView* pProperties = WE_EditorWindow::PropertiesViewOfPane(this);
  // selectedItems() returns its own list, so removing items from the tree does not disturb the
  // loop.
  for (QTreeWidgetItem* pItem : selectedItems()) {
    WSRM_Resource* pResource = GetResource(pItem);
    if (!pResource) continue;
    // A random group is refused here, and the refusal ends the loop without undoing it. If the
    // selection yields a land, a random group and a decal in that order, the land is gone, the
    // other two stay, and Apply still saves the list.
    if (pResource->GetID().GetType() == RM_TYPE_PREFAB_RANDOM_GROUP) {
      QMessageBox::information(this, QtShell_Editor::GetEditorText("Gui.Common.Error"),
                               QtShell_Editor::GetEditorText("Editor.Error.DeleteRandomGroup"),
                               QMessageBox::Ok);
      break;
    }
    // The object pane lets go of the resource before it is destroyed.
    if (pProperties) pProperties->ForgetObject(pResource);
    pResources->RemoveResourceByID(pResource->GetID().ToU32());
    // takeChild detaches the item and passes ownership to the caller, hence the delete. Removing
    // the single item avoids a full rebuild and keeps the rest of the tree expanded as it was.
    if (QTreeWidgetItem* pParent = pItem->parent()) delete pParent->takeChild(pParent->indexOfChild(pItem));
  }
  Apply();
}

void WE_ResourceTreeView::Apply() { WE_NodeSheets::SaveResourceList(); }

void WE_ResourceTreeView::OnItemActivated(QTreeWidgetItem* /*pItem*/, int /*iColumn*/) {}

void WE_ResourceTreeView::OnItemChanged(QTreeWidgetItem* /*pItem*/, int /*iColumn*/) {}

// The pane shows one object, so the first selected item that has a resource wins. If none has one,
// the pane keeps what it showed before.
void WE_ResourceTreeView::OnSelectionChanged() {
  WE_PropertiesView* pProperties = WE_EditorWindow::PropertiesViewOfPane(this);
  if (!pProperties) return;
  for (QTreeWidgetItem* pItem : selectedItems()) {
    if (WSRM_Resource* pResource = GetResource(pItem)) {
      pProperties->ShowProperties(pResource);
      return;
    }
  }
}

void WE_ResourceTreeView::keyReleaseEvent(QKeyEvent* pEvent) {
  // The key takes the same route as the menu action, including its question.
  if (pEvent->key() == Qt::Key_Delete) {
    DeleteSelectedWithConfirm();
    pEvent->accept();
  }
  QWidget::keyReleaseEvent(pEvent);
}

void WE_ResourceTreeView::dragEnterEvent(QDragEnterEvent* /*pEvent*/) {}

// The base handler is not called, so the tree widget's own insertion of dropped rows does not run.
void WE_ResourceTreeView::dropEvent(QDropEvent* /*pEvent*/) {}
