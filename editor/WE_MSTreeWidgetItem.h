// One row of the match-spec tree: an item definition of the metadata bound
// to one place of the current set-up tree. The item works out its datum
// paths from the definition and its place in the tree ("%index%" and
// "%parent%"), shows a name taken from the set-up or from the definition,
// keeps the event-system id of its entity unique, and for set-up objects
// that stand somewhere in the world (creatures, vehicles, mines, barrels,
// crates, sentry guns, magnets) keeps a marker entity node in the world's
// scene graph whose moves it writes back into the set-up.
//
// A temporary item (the tree's add operation makes them to work out paths,
// names and ids of a new entry) makes no marker and never reaches the
// property sheet, so that its end touches nothing a real row uses.
// GUI thread only.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>
#include <cstdint>

#include "common/worldsystem/IWS_RSGEntityDelegate.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

class QTreeWidget;
class WE_MSItemDef;
class WE_MSPropertiesWidget;
class WE_MSTreeWidget;
class WS_RSGNodeEntity;
class WS_SceneGraph;
class XUID;

class WE_MSTreeWidgetItem : public QTreeWidgetItem, public IWS_RSGEntityDelegate {
 public:
  // The tree item type of every match-spec row.
  static constexpr int kItemType = QTreeWidgetItem::UserType + 1;
  enum class Use { kRow, kTemporary };

  // The caller adds the item to the tree (below pParent, or at the top).
  WE_MSTreeWidgetItem(QTreeWidgetItem* pParent, const WE_MSItemDef* pDef, int index, Use eUse = Use::kRow);
  // Removes the marker from the scene graph while it is still there.
  ~WE_MSTreeWidgetItem() override;
  WE_MSTreeWidgetItem(const WE_MSTreeWidgetItem&) = delete;
  WE_MSTreeWidgetItem& operator=(const WE_MSTreeWidgetItem&) = delete;

  // The display text from the set-up (or the definition) on column 0.
  void UpdateText();
  // The set-up datum of the item's property of that label, or null.
  QebPtr<QebScript::Datum> GetPropertyDatum(const QString& propertyName) const;
  // The number of entries of a list item (0 for other items).
  int GetEntryCount() const;
  // Writes the number (at most ListMaxSize) at every size path; false
  // without a definition, size paths or set-up, or when a datum is missing.
  bool SetEntryCount(int count);
  // Writes the definition's InitMatchspec values into the item's data.
  void ApplyInitValues();
  // Gives the item's id back to its pool (only ids 1 to 65535 the pool
  // holds as used).
  void ReleaseID();
  virtual void SetUpEntityID(uint16_t uType);
  virtual int GetID() const;
  void ResolvePathTemplates(QString& path) const;
  void ResolveNameTemplates(QString& text) const;

  // IWS_RSGEntityDelegate.
  void OnEntityMoved(float x, float y) override;
  void OnEntitySelected() override;
  void OnEntityRemoved() override;

  const WE_MSItemDef* GetDefinition() const { return m_pDef; }
  // The item kind (the definition's itemId, kept with the item so that a
  // row's key can still be read after the metadata was loaded again);
  // empty without a definition.
  const QString& GetItemId() const { return m_ItemId; }
  int GetIndex() const { return m_iIndex; }
  const QString& GetItemPath() const { return m_ItemPath; }
  const QString& GetNamePath() const { return m_NamePath; }
  const QStringList& GetSizePaths() const { return m_SizePaths; }
  const QString& GetDisplayText() const { return m_DisplayText; }
  bool IsList() const { return !m_SizePaths.isEmpty(); }
  bool IsTemporary() const { return m_eUse == Use::kTemporary; }
  WS_RSGNodeEntity* GetMarker() const { return m_pMarker; }
  XUID* GetIdPool() const { return m_pIdPool; }
  // The parent given at construction (also for an item not in a tree).
  QTreeWidgetItem* GetParentItem() const { return m_pParentItem; }
  // The tree the item's rows live in (for top-level rows, set when added).
  void SetOwnerTree(QTreeWidget* pTree);

  // The datum at a dotted, case-insensitive path of the current set-up.
  static QebPtr<QebScript::Datum> FindSetupDatum(const QString& path);
  // "a" + "." + "b", without the "." when either side is empty.
  static QString JoinPath(const QString& first, const QString& second);
  // The scene graph the markers live in.
  static WS_SceneGraph* MarkerGraph();
  // The runtime entity node of the graph whose key is the path, or null.
  static WS_RSGNodeEntity* FindMarker(const QString& key);

 private:
  void SetUpMarker();
  WE_MSPropertiesWidget* GetPropertiesWidget() const;
  WE_MSTreeWidget* GetTreeWidget() const;

  const WE_MSItemDef* m_pDef = nullptr;  // not owned
  QebPtr<QebScript::Datum> m_PositionValue;
  WS_RSGNodeEntity* m_pMarker = nullptr;  // not owned
  int m_iIndex = -1;
  QString m_ItemId;
  QString m_DisplayText;
  QString m_NamePath;
  QString m_ItemPath;
  QStringList m_SizePaths;
  XUID* m_pIdPool = nullptr;  // not owned
  QTreeWidgetItem* m_pParentItem = nullptr;
  QPointer<QWidget> m_pTree;  // the tree's widget, watched as a plain widget
  Use m_eUse = Use::kRow;
};
