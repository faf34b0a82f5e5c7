// One node of the match-spec item-definition tree: an editable kind of the
// mission set-up (a team, a creature, a placed object...), where its data
// lives in the set-up tree, and, for a list item, the paths of its entry
// count and the one child definition that is the template of its entries.
// A definition owns its children; the parent link is not owned.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "qeb/qebscript/Token.h"

class WE_MSItemDef {
 public:
  // A value written below the item's path when an entry is added.
  struct InitEntry {
    QString InitPath;
    QebScript::Token InitValue;  // with its kind
  };

  // The item id must not be empty.
  WE_MSItemDef(const QString& itemId, const QString& itemType, const QString& nameText, const QString& helpText,
               const QString& rootPath, const QString& nameTextPath, const QStringList& listSizePaths,
               uint32_t listMaxSize, const QList<InitEntry>& initMatchspec);
  ~WE_MSItemDef();
  WE_MSItemDef(const WE_MSItemDef&) = delete;
  WE_MSItemDef& operator=(const WE_MSItemDef&) = delete;

  // Takes ownership. Refuses (false, nothing changed) a null child, a child
  // that already has a parent, and a second child of a list item.
  bool AddChild(WE_MSItemDef* pChild);
  // Null for an index outside 0 to count-1.
  WE_MSItemDef* GetChild(int index) const;
  int GetChildCount() const { return m_children.size(); }
  WE_MSItemDef* GetParent() const { return parent; }
  bool IsList() const { return !ListSizePaths.isEmpty(); }

  const QString itemId;
  const QString ItemType;
  const QString NameText;
  const QString HelpText;
  const QString RootPath;
  const QString NameTextPath;
  const QStringList ListSizePaths;
  const uint32_t ListMaxSize;
  const QList<InitEntry> InitMatchspec;

 private:
  WE_MSItemDef* parent = nullptr;
  QList<WE_MSItemDef*> m_children;
};
