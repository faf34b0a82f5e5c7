/*
 * Builds and frees the definition tree. A node's descriptive fields are fixed at construction, and
 * the tree then grows through AddChild, which sets both the child list and the parent link.
 */
#include "editor/WE_MSItemDef.h"

#include "qeb/xbase/QebAssert.h"

WE_MSItemDef::WE_MSItemDef(const QString& itemId_, const QString& itemType, const QString& nameText,
                           const QString& helpText, const QString& rootPath, const QString& nameTextPath,
                           const QStringList& listSizePaths, uint32_t listMaxSize,
                           const QList<InitEntry>& initMatchspec)
    : itemId(itemId_),
      ItemType(itemType),
      NameText(nameText),
      HelpText(helpText),
      RootPath(rootPath),
      NameTextPath(nameTextPath),
      ListSizePaths(listSizePaths),
      ListMaxSize(listMaxSize),
      InitMatchspec(initMatchspec) {
  QEB_ASSERT(!itemId.isEmpty() && "!itemId.isEmpty()");
}

WE_MSItemDef::~WE_MSItemDef() {
  // Each child deletes its own children in turn, so deleting the root frees the whole tree.
  for (WE_MSItemDef* pChild : m_children) delete pChild;
}

bool WE_MSItemDef::AddChild(WE_MSItemDef* pChild) {
  // A child with two parents would be deleted twice, so one that already has a parent is refused.
  if (!pChild || pChild->parent) return false;
  // A list's single child is the template for its entries; a second would leave the choice open.
  if (IsList() && !m_children.isEmpty()) return false;
  m_children.append(pChild);
  pChild->parent = this;
  return true;
}

WE_MSItemDef* WE_MSItemDef::GetChild(int index) const {
  return index >= 0 && index < m_children.size() ? m_children.at(index) : nullptr;
}
