/*
 * Binds one tree row to a place in the set-up data and, for objects standing in the world, to a
 * marker node in the scene graph. The constructor works in a fixed order: paths from the parent
 * row's path, their placeholders, the text, then the id and the marker, since later steps read
 * what earlier ones stored. Afterwards the graph calls back through the delegate methods, which
 * write a moved marker's place into m_PositionValue and refresh the property sheet. The destructor
 * detaches the marker before it has the node removed, so that no callback reaches a dying row.
 */
#include "editor/WE_MSTreeWidgetItem.h"

#include <QTreeWidget>
#include <cstring>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WS_RSGNodeEntity.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_EditorView.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_MSItemDef.h"
#include "editor/WE_MSLevelData.h"
#include "editor/WE_MSLevelMetaData.h"
#include "editor/WE_MSPropertiesWidget.h"
#include "editor/WE_MSTreeWidget.h"
#include "editor/WE_PaneHost.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XUID.h"

using QebScript::Datum;

namespace {

// What the item kinds that stand in the world show of themselves.
struct MarkerKind {
  const char* pszItemId;
  const char* pszLabel;  // also the model resource; null: the ItemType (creatures)
  // Null for creatures as well: SetUpMarker then takes both texts from the definition's ItemType.
  const char* pszModel;
  WS_Colour colour;
  // When false, the node keeps the colour it has and the colour field is not read.
  bool bColour;
  uint16_t uIdType;  // 0: none
};

// An item id listed here is what makes a row own a marker. For the kinds with id type 0 (vehicle,
// sentry gun, electromagnet) SetUpMarker asks no pool for an id.
const MarkerKind kMarkerKinds[] = {
    {"team_zarn", nullptr, nullptr, {}, false, ES_Types::GAME_ZARN},
    {"vehicle", "Vehicle", "Tank", {1.0f, 0.0f, 0.0f, 1.0f}, true, 0},
    {"placed_mine", "Mine", "IO_Mine_01", {0.0f, 0.87f, 0.0f, 1.0f}, true, ES_Types::GAME_MINE},
    {"placed_oil_barrel", "Oil Barrel", "OilBarrel", {0.0f, 0.67f, 0.0f, 1.0f}, true, ES_Types::GAME_BARREL},
    {"placed_crate", "Crate", "WeaponCrate", {1.0f, 1.0f, 1.0f, 1.0f}, true, ES_Types::GAME_CRATE},
    {"placed_sentry_gun", "Sentry Gun", "SentryGun", {1.0f, 1.0f, 1.0f, 1.0f}, true, 0},
    {"placed_electromagnet", "Electromagnet", "Electromagnet", {1.0f, 1.0f, 1.0f, 1.0f}, true, 0},
};

// Null means that the item does not stand in the world. The comparison is exact, case included.
const MarkerKind* FindMarkerKind(const QString& itemId) {
  for (const MarkerKind& kind : kMarkerKinds)
    if (itemId == QLatin1String(kind.pszItemId)) return &kind;
  return nullptr;
}

// A missing datum and a datum without text both give an empty string, which UpdateText takes as a
// sign to use the definition's text.
QString ValueText(const Datum* pDatum) {
  const char* pszText = pDatum ? pDatum->GetValueText() : nullptr;
  return pszText ? QString::fromLocal8Bit(pszText) : QString();
}

bool ReadFloat(const Datum* pDatum, float& fOut) {
  return pDatum && SUCCEEDED(pDatum->GetValue().ToNumber(fOut));
}

// The datum must not be null; OnEntityMoved checks each one before it calls this.
void WriteReal(Datum* pDatum, float f) {
  QebScript::Token token;
  const std::string strText = WE_MSLevelData::FixedText(f);
  token.Set(QebScript::kToken_Real, strText.c_str());
  pDatum->SetValue(token);
}

}  // namespace

WE_MSTreeWidgetItem::WE_MSTreeWidgetItem(QTreeWidgetItem* pParent, const WE_MSItemDef* pDef, int index, Use eUse)
    : QTreeWidgetItem(kItemType), m_pDef(pDef), m_iIndex(index), m_pParentItem(pParent), m_eUse(eUse) {
  QEB_ASSERT(pDef && "pDef");
  // Top-level rows have no parent to ask, so their tree stays null until SetOwnerTree is called.
  if (pParent) m_pTree = pParent->treeWidget();
  if (!m_pDef) return;
  m_ItemId = m_pDef->itemId;
  // The type is checked before the cast because a parent may be a plain QTreeWidgetItem, which has
  // no item path.
  const auto* pParentItem = pParent && pParent->type() == kItemType ? static_cast<WE_MSTreeWidgetItem*>(pParent) : nullptr;
  const QString parentPath = pParentItem ? pParentItem->m_ItemPath : QString();
  // An item without a RootPath shares its parent's path. The parent's path already had its
  // placeholders resolved when the parent was made, so only the part added here can still hold
  // some.
  m_ItemPath = m_pDef->RootPath.isEmpty() ? parentPath : JoinPath(parentPath, m_pDef->RootPath);
  const QString prefix = m_ItemPath.isEmpty() ? QString() : m_ItemPath + QLatin1Char('.');
  if (!m_pDef->NameTextPath.isEmpty()) m_NamePath = prefix + m_pDef->NameTextPath;
  for (const QString& sizePath : m_pDef->ListSizePaths)
    if (!sizePath.isEmpty()) m_SizePaths.append(prefix + sizePath);
  ResolvePathTemplates(m_ItemPath);
  ResolvePathTemplates(m_NamePath);
  for (QString& sizePath : m_SizePaths) ResolvePathTemplates(sizePath);
  // Must follow the path work: the text is read through m_NamePath, and "%size%" through the first
  // size path.
  UpdateText();
  // A team has an id but no marker, so it is handled apart from the marker kinds. SetUpEntityID is
  // virtual, but called from a constructor it runs this class's version, not an override.
  if (m_pDef->itemId == QLatin1String("team")) SetUpEntityID(ES_Types::GAME_TEAM);
  if (FindMarkerKind(m_pDef->itemId)) SetUpMarker();
}

void WE_MSTreeWidgetItem::SetOwnerTree(QTreeWidget* pTree) { m_pTree = pTree; }

// The id is not given back here; that takes a call of ReleaseID. A row made anew for the same
// entry therefore finds its id still used and keeps it.
WE_MSTreeWidgetItem::~WE_MSTreeWidgetItem() {
  if (WE_MSPropertiesWidget* pSheet = GetPropertiesWidget()) pSheet->ForgetItem(this);
  if (m_pMarker) {
    WS_RSGNodeEntity* pMarker = m_pMarker;
    // Cleared before the graph is touched, so the member never points to a node that is being
    // removed.
    m_pMarker = nullptr;
    // Only a node the graph still holds: one deleted elsewhere told us so.
    WS_SceneGraph* pGraph = MarkerGraph();
    bool bPresent = false;
    if (pGraph) {
      const uint32_t uHighest = pGraph->GetHighestIndex();
      // Only addresses are compared: the marker may already be deleted and must not be
      // dereferenced until the graph is known to hold it.
      for (uint32_t i = 0; i <= uHighest && !bPresent; ++i) bPresent = pGraph->FindNode(i) == pMarker;
    }
    if (bPresent) {
      // Detached first, because removing the node could otherwise call back into this
      // half-destroyed item.
      pMarker->SetDelegate(nullptr);
      auto* pWindow = qobject_cast<WE_EditorWindow*>(WE_PaneHost::GetEditorWindow(m_pTree));
      auto* pView = pWindow ? qobject_cast<WE_EditorView*>(pWindow->GetEditorView()) : nullptr;
      if (pView) {
        pView->RemoveNodeById(pMarker->GetID(), false);
      } else {
        // No 3-D view holds a selection of it: the graph lets it go itself.
        pGraph->DeleteNode(pMarker->GetID().Index);
      }
    }
  }
  m_PositionValue = QebPtr<Datum>();
}

QString WE_MSTreeWidgetItem::JoinPath(const QString& first, const QString& second) {
  if (first.isEmpty()) return second;
  if (second.isEmpty()) return first;
  return first + QLatin1Char('.') + second;
}

QebPtr<Datum> WE_MSTreeWidgetItem::FindSetupDatum(const QString& path) {
  const QebPtr<Datum> root = WE_MSLevelData::GetInstance()->GetRootDatum();
  if (!root || path.isEmpty()) return QebPtr<Datum>();
  const QByteArray local = path.toLocal8Bit();
  return QebPtr<Datum>(root->Find(local.constData()));
}

// "%parent%" takes the index of the direct parent row only, and "%index%" the item's own, both
// counted from 0. With parent index 1 and own index 3, "a[%parent%].b[%index%]" becomes
// "a[1].b[3]". An index below 0 leaves its placeholder in the text.
void WE_MSTreeWidgetItem::ResolvePathTemplates(QString& path) const {
  static const QString kParent = QStringLiteral("%parent%");
  static const QString kIndex = QStringLiteral("%index%");
  const auto* pParentItem =
      m_pParentItem && m_pParentItem->type() == kItemType ? static_cast<WE_MSTreeWidgetItem*>(m_pParentItem) : nullptr;
  if (pParentItem && pParentItem->m_iIndex >= 0) path.replace(kParent, QString::number(pParentItem->m_iIndex));
  if (m_iIndex >= 0) path.replace(kIndex, QString::number(m_iIndex));
}

// Names count from 1 where paths count from 0: the entry with index 0 shows "1" for "%index%".
// "%max%" and "%size%" are replaced only for lists, that is, items with a size path and a maximum
// above 0.
void WE_MSTreeWidgetItem::ResolveNameTemplates(QString& text) const {
  if (!m_pDef) return;
  if (m_iIndex >= 0) text.replace(QStringLiteral("%index%"), QString::number(m_iIndex + 1));
  if (m_pDef->ListMaxSize >= 1 && !m_SizePaths.isEmpty())
    text.replace(QStringLiteral("%max%"), QString::number(m_pDef->ListMaxSize));
  if (m_pDef->ListMaxSize > 0 && !m_SizePaths.isEmpty() && text.contains(QStringLiteral("%size%"))) {
    const QebPtr<Datum> size = FindSetupDatum(m_SizePaths.first());
    text.replace(QStringLiteral("%size%"), ValueText(size.Get()));
  }
}

void WE_MSTreeWidgetItem::UpdateText() {
  if (!m_pDef) return;
  if (!m_pDef->NameTextPath.isEmpty()) {
    const QebPtr<Datum> name = FindSetupDatum(m_NamePath);
    // A missing name datum shows the fixed text, while one that exists but is empty falls through
    // to the definition's NameText below.
    m_DisplayText = name ? ValueText(name.Get()) : QStringLiteral("- remove me -");
  }
  if (m_DisplayText.isEmpty()) {
    m_DisplayText = m_pDef->NameText;
    ResolveNameTemplates(m_DisplayText);
  }
  setText(0, m_DisplayText);
}

// Looks the label up among the property definitions of this item kind and then follows its
// ValuePath from the item's own path. Should two definitions carry the same label, the last one
// wins.
QebPtr<Datum> WE_MSTreeWidgetItem::GetPropertyDatum(const QString& propertyName) const {
  if (!m_pDef || m_pDef->itemId.isEmpty()) return QebPtr<Datum>();
  QList<WE_MSPropertyDef> defs;
  WE_MSLevelMetaData::GetInstance()->GetPropertyDefs(m_pDef->itemId, defs);
  const WE_MSPropertyDef* pFound = nullptr;
  for (const WE_MSPropertyDef& def : defs)
    if (def.NameText == propertyName) pFound = &def;
  if (!pFound) return QebPtr<Datum>();
  QString path = JoinPath(m_ItemPath, pFound->ValuePath);
  ResolvePathTemplates(path);
  return FindSetupDatum(path);
}

// Reads the first size path only, while SetEntryCount writes them all. A missing or unreadable
// count is taken as 0.
int WE_MSTreeWidgetItem::GetEntryCount() const {
  if (!m_pDef || m_SizePaths.isEmpty() || m_pDef->ListMaxSize == 0) return 0;
  const QebPtr<Datum> size = FindSetupDatum(m_SizePaths.first());
  uint32_t uCount = 0;
  if (!size || FAILED(size->GetValue().ToNumber(uCount))) return 0;
  return static_cast<int>(std::min<uint32_t>(uCount, INT32_MAX));
}

// The count is clamped before writing: with a ListMaxSize of 8, a count of 12 writes 8, and -1
// writes 0. A missing datum does not stop the loop, so the other size paths are still written
// although the result is false.
bool WE_MSTreeWidgetItem::SetEntryCount(int count) {
  if (!m_pDef || m_SizePaths.isEmpty() || !WE_MSLevelData::GetInstance()->GetRootDatum()) return false;
  bool bAll = true;
  for (const QString& sizePath : m_SizePaths) {
    uint32_t uCount = count < 0 ? 0u : static_cast<uint32_t>(count);
    if (uCount > m_pDef->ListMaxSize) uCount = m_pDef->ListMaxSize;
    const QebPtr<Datum> size = FindSetupDatum(sizePath);
    if (!size) {
      bAll = false;
      continue;
    }
    QebScript::Token token;
    token.PrintF(QebScript::kToken_Unsigned, "%u", uCount);
    size->SetValue(token);
  }
  return bAll;
}

// Entries with an empty path, or whose datum is not found, are skipped without notice; the
// remaining ones are still applied.
void WE_MSTreeWidgetItem::ApplyInitValues() {
  if (!m_pDef) return;
  for (const WE_MSItemDef::InitEntry& entry : m_pDef->InitMatchspec) {
    if (entry.InitPath.isEmpty()) continue;
    QString path = JoinPath(m_ItemPath, entry.InitPath);
    ResolvePathTemplates(path);
    if (const QebPtr<Datum> datum = FindSetupDatum(path)) datum->SetValue(entry.InitValue);
  }
}

// A missing or unreadable id gives 0, the same as a stored 0. SetUpEntityID tells the two apart by
// looking up the datum again.
int WE_MSTreeWidgetItem::GetID() const {
  const QebPtr<Datum> id = GetPropertyDatum(QStringLiteral("ID"));
  float fId = 0.0f;
  if (!ReadFloat(id.Get(), fId)) return 0;
  return static_cast<int>(fId);
}

void WE_MSTreeWidgetItem::SetUpEntityID(uint16_t uType) {
  m_pIdPool = ES_System::GetInstance()->GetEntityManager().FindTypeUIDs(uType);
  QEB_ASSERT(m_pIdPool && "m_pUIDs");
  if (!m_pIdPool) return;
  const int iId = GetID();
  // A stored id from 1 to 65535 that is still free is claimed as it stands, so ids in the set-up
  // survive loading.
  if (iId > 0 && iId <= 0xFFFF && !m_pIdPool->IsUsed(static_cast<uint32_t>(iId))) {
    m_pIdPool->ReserveUniqueID(static_cast<uint32_t>(iId));
    return;
  }
  // An id that is already used or out of range stays unchanged; only 0 asks for a new one.
  if (iId != 0) return;
  const QebPtr<Datum> idDatum = GetPropertyDatum(QStringLiteral("ID"));
  if (!idDatum) return;  // no "ID" to write into: nothing is taken
  const int32_t iNew = m_pIdPool->AllocateUniqueID();
  if (iNew <= 0) return;  // the pool is full (or locked)
  QebScript::Token token;
  token.PrintF(QebScript::kToken_Unsigned, "%u", static_cast<uint32_t>(iNew));
  idDatum->SetValue(token);
  QEB_ASSERT(GetID() == iNew && "GetID() == id");
  // The new id changed the data, so the sheet is filled again, but only for real rows.
  if (m_eUse == Use::kRow)
    if (WE_MSPropertiesWidget* pSheet = GetPropertiesWidget()) pSheet->Populate(this);
}

// The -1 start value and the range check keep unusable values from the pool. The check is written
// negated so that NaN, for which both comparisons are false, is turned away too.
void WE_MSTreeWidgetItem::ReleaseID() {
  if (!m_pIdPool) return;
  const QebPtr<Datum> id = GetPropertyDatum(QStringLiteral("ID"));
  float fId = -1.0f;
  if (!ReadFloat(id.Get(), fId)) return;  // no id: nothing to give back
  // Only an id the pool can hold and holds as used; a missing or broken
  // value never frees another entity's id.
  if (!(fId >= 1.0f && fId <= 65535.0f)) return;
  const uint32_t uId = static_cast<uint32_t>(fId);
  if (m_pIdPool->IsUsed(uId)) m_pIdPool->FreeUniqueID(uId);
}

WS_SceneGraph* WE_MSTreeWidgetItem::MarkerGraph() {
  WS_System* pWorld = WS_System::PeekInstance();
  return pWorld ? pWorld->GetCurrentSceneGraph() : nullptr;
}

// Walks all node indices up to and including the highest. Slots can be empty, and the node type is
// checked before the cast because the graph also holds other kinds of node.
WS_RSGNodeEntity* WE_MSTreeWidgetItem::FindMarker(const QString& key) {
  WS_SceneGraph* pGraph = MarkerGraph();
  if (!pGraph || key.isEmpty()) return nullptr;
  const QByteArray wanted = key.toLocal8Bit();
  const uint32_t uHighest = pGraph->GetHighestIndex();
  for (uint32_t i = 0; i <= uHighest; ++i) {
    WS_SGNodeBase* pNode = pGraph->FindNode(i);
    if (!pNode || pNode->GetID().Type != WS_TYPE_NODE_ENTITY) continue;
    auto* pEntity = static_cast<WS_RSGNodeEntity*>(pNode);
    if (pEntity->GetStringIdentifier() == wanted.constData()) return pEntity;
  }
  return nullptr;
}

void WE_MSTreeWidgetItem::SetUpMarker() {
  const MarkerKind* pKind = FindMarkerKind(m_pDef->itemId);
  if (!pKind) return;
  // A creature of another kind than "Zarn" shows a bare marker.
  const bool bZarn = pKind->uIdType == ES_Types::GAME_ZARN;
  const bool bFull = !bZarn || m_pDef->ItemType == QLatin1String("Zarn");
  // Temporary items skip this block and so make no marker, but they still go on to the id below. A
  // marker already carrying this path is taken over instead of making a second one.
  if (m_eUse == Use::kRow) {
    WS_SceneGraph* pGraph = MarkerGraph();
    WS_RSGNodeEntity* pMarker = FindMarker(m_ItemPath);
    if (!pMarker && pGraph)
      pMarker = static_cast<WS_RSGNodeEntity*>(pGraph->CreateNode(WS_TYPE_NODE_ENTITY, XID(), XID(), true, true));
    if (pMarker) {
      m_pMarker = pMarker;
      // This key is what FindMarker compares, so a later row for the same path finds this node
      // again.
      pMarker->SetStringIdentifier(m_ItemPath.toLocal8Bit().constData());
      if (bFull) {
        const QByteArray label = bZarn ? m_pDef->ItemType.toLocal8Bit() : QByteArray(pKind->pszLabel);
        const QByteArray model = bZarn ? m_pDef->ItemType.toLocal8Bit() : QByteArray(pKind->pszModel);
        pMarker->SetName(label.constData());
        pMarker->SetFilename(model.constData());
        if (pKind->bColour) pMarker->SetColour(pKind->colour);
      }
    }
  }
  if (bFull && pKind->uIdType != 0) SetUpEntityID(pKind->uIdType);
  if (!m_pMarker) return;
  m_pMarker->SetDelegate(this);
  m_pMarker->SetTier(WS_TIER_MID);
  m_pMarker->PrepareRuntime();
  const QebPtr<Datum> position = GetPropertyDatum(QStringLiteral("Position"));
  float x = 0.0f;
  float y = 0.0f;
  if (position) {
    ReadFloat(position->FindChild("X"), x);
    ReadFloat(position->FindChild("Y"), y);
  }
  // Placing the marker is no move of the entity: nothing is written back.
  m_pMarker->SetDelegate(nullptr);
  m_pMarker->SetPosition2D(x, y);
  m_pMarker->SetDelegate(this);
  // Set last: while it is null, OnEntityMoved returns at once. Without a position datum the marker
  // stands at 0, 0 and its moves are not stored.
  m_PositionValue = position;
}

// Tries the tree the item is in, then the editor window's tree, and last the remembered owner, so
// that it also works for an item not yet in a tree.
WE_MSTreeWidget* WE_MSTreeWidgetItem::GetTreeWidget() const {
  if (auto* pOwn = qobject_cast<WE_MSTreeWidget*>(treeWidget())) return pOwn;
  auto* pWindow = qobject_cast<WE_EditorWindow*>(WE_PaneHost::GetEditorWindow(m_pTree));
  if (pWindow) return qobject_cast<WE_MSTreeWidget*>(pWindow->GetMSTreeWidget());
  return qobject_cast<WE_MSTreeWidget*>(m_pTree.data());
}

WE_MSPropertiesWidget* WE_MSTreeWidgetItem::GetPropertiesWidget() const {
  QWidget* pTree = treeWidget() ? treeWidget() : m_pTree.data();
  auto* pWindow = qobject_cast<WE_EditorWindow*>(WE_PaneHost::GetEditorWindow(pTree));
  return pWindow ? qobject_cast<WE_MSPropertiesWidget*>(pWindow->GetMSPropertiesWidget()) : nullptr;
}

void WE_MSTreeWidgetItem::OnEntityMoved(float x, float y) {
  if (!m_PositionValue) return;
  Datum* pX = m_PositionValue->FindChild("X");
  Datum* pY = m_PositionValue->FindChild("Y");
  QEB_ASSERT(pX && pY && "pX && pY");
  if (pX) WriteReal(pX, x);
  if (pY) WriteReal(pY, y);
  if (WE_MSPropertiesWidget* pSheet = GetPropertiesWidget()) pSheet->Populate(this);
}

void WE_MSTreeWidgetItem::OnEntitySelected() {
  if (WE_MSPropertiesWidget* pSheet = GetPropertiesWidget()) pSheet->Populate(this);
  if (WE_MSTreeWidget* pTree = GetTreeWidget()) pTree->SelectItem(this);
}

// The row itself stays in the tree. With both members cleared, the destructor has no marker to
// remove and a later OnEntityMoved does nothing.
void WE_MSTreeWidgetItem::OnEntityRemoved() {
  // The node goes: it is never reached again, nor its place written.
  m_pMarker = nullptr;
  m_PositionValue = QebPtr<Datum>();
}
