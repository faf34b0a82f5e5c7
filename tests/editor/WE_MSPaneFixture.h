// The match-spec panes' tests: the pane fixture's editor window with its
// docks, the shipped match-spec metadata, the default set-up as the current
// one, and the event system's id pools, empty.
#pragma once

#include <QMetaObject>
#include <filesystem>
#include <string>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WS_RSGNodeEntity.h"
#include "editor/WE_MSItemDef.h"
#include "editor/WE_MSLevelData.h"
#include "editor/WE_MSLevelMetaData.h"
#include "editor/WE_MSPropertiesWidget.h"
#include "editor/WE_MSTreeWidget.h"
#include "editor/WE_MSTreeWidgetItem.h"
#include "tests/editor/WE_PaneFixture.h"
#include "tests/support/SourceData.h"

namespace wetest {

class MSPaneFixture : public PaneFixture {
 protected:
  explicit MSPaneFixture(const char* pszFolder) : PaneFixture(pszFolder) {
    namespace fs = std::filesystem;
    const fs::path source = fs::path(test_support::SourceDataFolder()) / "UIData" / "system";
    for (const char* pszFile : {WE_MSLevelMetaData::kTreeViewFile, WE_MSLevelMetaData::kPresetTypesFile,
                                WE_MSLevelMetaData::kPropertiesFile})
      fs::copy_file(source / pszFile, m_Root / "UIData" / "system" / pszFile, fs::copy_options::overwrite_existing);
    EXPECT_TRUE(WE_MSLevelMetaData::GetInstance()->LoadMetaData());
    EXPECT_TRUE(WE_MSLevelData::GetInstance()->ResetToDefault());
    ES_System::GetInstance()->GetEntityManager().Initialise();
    ES_System::GetInstance()->GetEntityManager().ResetPools();
    m_Host.pWindow->CreateDocks();
  }
  ~MSPaneFixture() override {
    // The rows (and their markers) go while the world and its graph are up.
    if (Tree()) Tree()->clear();
    ES_System::GetInstance()->GetEntityManager().ResetPools();
    WE_MSLevelMetaData::GetInstance()->Clear();
  }

  WE_MSTreeWidget* Tree() const {
    return m_Host.pWindow ? qobject_cast<WE_MSTreeWidget*>(m_Host.pWindow->GetMSTreeWidget()) : nullptr;
  }
  WE_MSPropertiesWidget* Sheet() const {
    return m_Host.pWindow ? qobject_cast<WE_MSPropertiesWidget*>(m_Host.pWindow->GetMSPropertiesWidget()) : nullptr;
  }
  static QebScript::Datum* SetUpTree() { return WE_MSLevelData::GetInstance()->GetRootDatum().Get(); }
  static std::string At(const std::string& strPath) { return wemstest::ValueAt(SetUpTree(), strPath); }
  // Sets the value text of an existing datum (kind kept as the script's).
  static void Set(const std::string& strPath, const char* pszText, uint32_t uKind = QebScript::kToken_Unsigned) {
    QebScript::Datum* pDatum = SetUpTree()->Find(strPath.c_str());
    ASSERT_NE(pDatum, nullptr) << strPath;
    QebScript::Token token;
    token.Set(uKind, pszText);
    pDatum->SetValue(token);
  }
  static XUID* Pool(uint16_t uType) { return ES_System::GetInstance()->GetEntityManager().FindTypeUIDs(uType); }
  static const WE_MSItemDef* Def(const char* pszPath) {
    // "teams/team/team_zarns": item ids from the root down.
    const WE_MSItemDef* pDef = WE_MSLevelMetaData::GetInstance()->GetRootItemDef();
    std::string strRest = pszPath;
    while (pDef && !strRest.empty()) {
      const size_t uSlash = strRest.find('/');
      const QString id = QString::fromStdString(strRest.substr(0, uSlash));
      strRest = uSlash == std::string::npos ? std::string() : strRest.substr(uSlash + 1);
      const WE_MSItemDef* pNext = nullptr;
      for (int i = 0; i < pDef->GetChildCount(); ++i)
        if (pDef->GetChild(i)->itemId == id) pNext = pDef->GetChild(i);
      pDef = pNext;
    }
    return pDef;
  }
  // The entity nodes of the current graph.
  static int EntityNodes() {
    int iCount = 0;
    WS_SceneGraph* pGraph = Graph();
    for (uint32_t i = 0; pGraph && i <= pGraph->GetHighestIndex(); ++i)
      if (WS_SGNodeBase* pNode = pGraph->FindNode(i)) iCount += pNode->GetID().Type == WS_TYPE_NODE_ENTITY ? 1 : 0;
    return iCount;
  }
  // The tree's row of the item path, or null.
  WE_MSTreeWidgetItem* Row(const QString& path) const {
    WE_MSTreeWidgetItem* pFound = nullptr;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* p) {
      if (p->type() == WE_MSTreeWidgetItem::kItemType && static_cast<WE_MSTreeWidgetItem*>(p)->GetItemPath() == path &&
          !pFound)
        pFound = static_cast<WE_MSTreeWidgetItem*>(p);
      for (int i = 0; i < p->childCount(); ++i) walk(p->child(i));
    };
    for (int i = 0; Tree() && i < Tree()->topLevelItemCount(); ++i) walk(Tree()->topLevelItem(i));
    return pFound;
  }
  void PropertiesChanged() { QMetaObject::invokeMethod(Tree(), "current_item_properties_changed"); }
};

}  // namespace wetest
