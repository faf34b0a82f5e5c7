// The match-spec metadata: three script data files of the system folder
// that describe the mission set-up to the editor. "TreeViewDefs_Setup.txt"
// gives the tree of editable items and where each lives in the set-up tree,
// "PresetTypes.txt" the named option lists of enumerated properties, and
// "PropertyViewDefs.txt" per item kind the rows of its property sheet.
// Loaded once when the editor starts, read-only afterwards; each file is
// one statement whose children are its entries. Needs no QApplication.
// GUI thread only.
#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include "editor/WE_MSItemDef.h"
#include "editor/WE_MSPropertyDef.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

class WE_MSLevelMetaData {
 public:
  using PresetTypeMap = QMap<QString, PresetTypeDef*>;
  using PropertyDefMap = QMap<QString, QList<WE_MSPropertyDef>>;

  static constexpr const char* kTreeViewFile = "TreeViewDefs_Setup.txt";
  static constexpr const char* kPresetTypesFile = "PresetTypes.txt";
  static constexpr const char* kPropertiesFile = "PropertyViewDefs.txt";

  static WE_MSLevelMetaData* GetInstance();
  ~WE_MSLevelMetaData();
  WE_MSLevelMetaData(const WE_MSLevelMetaData&) = delete;
  WE_MSLevelMetaData& operator=(const WE_MSLevelMetaData&) = delete;

  // Clears, then reads and parses the tree, preset and property files in
  // that order; stops with false at the first that is missing or does not
  // parse, keeping what was parsed before it.
  bool LoadMetaData();
  // Entries with an empty or repeated name are skipped (the first stays),
  // and so is an entry without a required child, with a warning naming the
  // file and the entry; the rest of the file is used. False without a
  // source tree.
  // The destination must be null: the new root (itemId "root").
  static bool ParseTreeViewData(const QebPtr<QebScript::Datum>& source, WE_MSItemDef*& pDestination);
  // Empties the destination (deleting what it held) first.
  static bool ParsePresetTypesData(const QebPtr<QebScript::Datum>& source, PresetTypeMap& destination);
  static bool ParsePropertiesData(const QebPtr<QebScript::Datum>& source, PropertyDefMap& destination);

  // Null before a tree file was parsed.
  WE_MSItemDef* GetRootItemDef() const { return m_pRootItemDef; }
  // False, out null, for a name that is no preset type.
  bool GetPresetType(const QString& name, PresetTypeDef*& pOut) const;
  // Empties out, then copies the item's rows; false for an unknown or empty id.
  bool GetPropertyDefs(const QString& itemId, QList<WE_MSPropertyDef>& out) const;
  const PresetTypeMap& GetPresetTypes() const { return m_PresetTypes; }
  const PropertyDefMap& GetPropertyDefMap() const { return m_PropertyDefs; }

  void Clear();

 private:
  WE_MSLevelMetaData() = default;
  static void ClearPresetTypes(PresetTypeMap& presets);

  WE_MSItemDef* m_pRootItemDef = nullptr;
  PropertyDefMap m_PropertyDefs;
  PresetTypeMap m_PresetTypes;
};
