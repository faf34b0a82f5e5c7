/*
 * Reads three script data files into the tables that describe the mission editor: a tree of item
 * definitions, preset types by name and property rows by item id. LoadMetaData empties the tables,
 * then parses the files in that order and stops at the first that fails, keeping what was parsed
 * before it. Bad entries are mostly skipped with a logged warning, so one of them does not fail
 * the load. Item definitions and presets are held by raw pointer and freed in Clear, while
 * property rows are held by value.
 */
#include "editor/WE_MSLevelMetaData.h"

#include <QDebug>
#include <cstring>

#include "editor/WE_MSFileHelpers.h"
#include "editor/WE_WorldToolsHost.h"
#include "qeb/xbase/QebAssert.h"

using QebScript::Datum;

namespace {

constexpr const char* kMetaDataLogSource = "WE_MSLevelMetaData";

// Never null, so the result can go straight into a "%s" or a QString.
const char* SourceOf(const Datum& source) {
  const char* pszSource = source.GetSourceText();
  return pszSource ? pszSource : "";
}

void WriteParsing(const Datum& source) {
  qDebug().noquote() << QStringLiteral("parsing metadata from %1").arg(QString::fromUtf8(SourceOf(source)));
}

// The value text of a dotted path below the entry (names in any case);
// empty when missing.
QString TextAt(const Datum& entry, const char* pszPath) {
  const Datum* pNode = entry.Find(pszPath);
  const char* pszText = pNode ? pNode->GetValueText() : nullptr;
  return pszText ? QString::fromUtf8(pszText) : QString();
}

// An exact match with case, unlike the lookups by Find: a child named "propertydef" is not taken
// for a "PropertyDef".
bool IsNamed(const Datum& node, const char* pszName) {
  const char* pszHas = node.GetNameText();
  return pszHas && std::strcmp(pszHas, pszName) == 0;
}

void SkipWarning(const Datum& file, const Datum& entry, const char* pszWhy) {
  WE_WorldToolsHost::Log(30, kMetaDataLogSource, "%s: entry '%s' (line %d) is skipped: %s", SourceOf(file),
                         entry.GetNameText() ? entry.GetNameText() : "", static_cast<int>(entry.GetLine()), pszWhy);
}

// Leaves bOut alone when the node is missing, has no value or does not convert, so the caller's
// default stands. The conversion works on a copy, so a failed one cannot disturb it.
void ReadBool(const Datum& entry, const char* pszName, bool& bOut) {
  const Datum* pNode = entry.Find(pszName);
  if (!pNode || !pNode->GetValueText()) return;
  bool bValue = bOut;
  if (SUCCEEDED(pNode->GetValue().ToBool(bValue))) bOut = bValue;
}

// Unlike ReadBool it reports whether a number was read, which lets the caller insist on a pair of
// values.
bool ReadFloat(const Datum& entry, const char* pszName, float& fOut) {
  const Datum* pNode = entry.Find(pszName);
  if (!pNode || !pNode->GetValueText()) return false;
  float fValue = 0.0f;
  if (FAILED(pNode->GetValue().ToNumber(fValue))) return false;
  fOut = fValue;
  return true;
}

// Builds one definition, hangs it below parent and then calls itself for the entries under
// "Children". An entry without a name is dropped silently, with everything below it.
void ParseItemDef(const Datum& file, const Datum& entry, WE_MSItemDef& parent) {
  const char* pszId = entry.GetNameText();
  if (!pszId || !*pszId) return;
  QStringList listSizePaths;
  QList<WE_MSItemDef::InitEntry> inits;
  // The children are walked one by one because ListSizePaths and InitMatchspec may occur several
  // times; each occurrence is collected in file order.
  for (uint32_t i = 0; i < entry.GetChildCount(); ++i) {
    const Datum& child = *entry.GetChild(i);
    if (IsNamed(child, "ListSizePaths")) {
      if (child.GetValueText()) listSizePaths.append(QString::fromUtf8(child.GetValueText()));
    } else if (IsNamed(child, "InitMatchspec")) {
      const Datum* pPath = child.FindChild("InitPath");
      const Datum* pValue = child.FindChild("InitValue");
      if (!pPath || !pValue) {
        SkipWarning(file, child, "an InitMatchspec needs both InitPath and InitValue");
        continue;
      }
      const QString initPath = pPath->GetValueText() ? QString::fromUtf8(pPath->GetValueText()) : QString();
      // The value is kept as the script holds it, not as text. An empty InitPath drops the pair
      // without a warning.
      if (!initPath.isEmpty()) inits.append(WE_MSItemDef::InitEntry{initPath, pValue->GetValue()});
    }
  }
  // Stays 0 when ListMaxSize is missing or is not a number.
  uint32_t uMaxSize = 0;
  if (const Datum* pMax = entry.Find("ListMaxSize"); pMax && pMax->GetValueText()) {
    uint32_t uValue = 0;
    if (SUCCEEDED(pMax->GetValue().ToNumber(uValue))) uMaxSize = uValue;
  }
  auto* pDef = new WE_MSItemDef(QString::fromUtf8(pszId), TextAt(entry, "ItemType"), TextAt(entry, "NameText"),
                                TextAt(entry, "HelpText"), TextAt(entry, "RootPath"), TextAt(entry, "NameTextPath"),
                                listSizePaths, uMaxSize, inits);
  if (!parent.AddChild(pDef)) {
    // A list item has one child definition: the template of its entries.
    SkipWarning(file, entry, "a list item takes one child definition only");
    // A refused definition does not belong to the parent, so it is freed here, and the entries
    // under its "Children" are not parsed.
    delete pDef;
    return;
  }
  if (const Datum* pChildren = entry.FindChild("Children")) {
    for (uint32_t i = 0; i < pChildren->GetChildCount(); ++i) ParseItemDef(file, *pChildren->GetChild(i), *pDef);
  }
}

}  // namespace

WE_MSLevelMetaData* WE_MSLevelMetaData::GetInstance() {
  static WE_MSLevelMetaData s_Instance;
  return &s_Instance;
}

WE_MSLevelMetaData::~WE_MSLevelMetaData() { Clear(); }

bool WE_MSLevelMetaData::LoadMetaData() {
  Clear();
  qDebug("%s", "\nloading and parsing matchspec meta-data\n");
  QebPtr<Datum> pTree = WE_MSFileHelpers::LoadDataFile(QString::fromLatin1(kTreeViewFile));
  // The parser insists on an empty destination, which the Clear above provides; this is what makes
  // repeated loading work.
  if (!pTree || !ParseTreeViewData(pTree, m_pRootItemDef)) return false;
  QebPtr<Datum> pPresets = WE_MSFileHelpers::LoadDataFile(QString::fromLatin1(kPresetTypesFile));
  if (!pPresets || !ParsePresetTypesData(pPresets, m_PresetTypes)) return false;
  QebPtr<Datum> pProperties = WE_MSFileHelpers::LoadDataFile(QString::fromLatin1(kPropertiesFile));
  if (!pProperties || !ParsePropertiesData(pProperties, m_PropertyDefs)) return false;
  return true;
}

// The named entries of the file become children of an artificial "root" definition, which itself
// stands for no entry. The caller owns the tree through pDestination, set only when it is
// complete. A file without entries still succeeds.
bool WE_MSLevelMetaData::ParseTreeViewData(const QebPtr<Datum>& source, WE_MSItemDef*& pDestination) {
  if (!source) return false;
  WriteParsing(*source);
  QEB_ASSERT(pDestination == nullptr && "pDestination == nullptr");
  if (pDestination) return false;
  auto* pRoot = new WE_MSItemDef(QStringLiteral("root"), QString(), QString(), QString(), QString(), QString(),
                                 QStringList(), 0, QList<WE_MSItemDef::InitEntry>());
  for (uint32_t i = 0; i < source->GetChildCount(); ++i) ParseItemDef(*source, *source->GetChild(i), *pRoot);
  pDestination = pRoot;
  return true;
}

void WE_MSLevelMetaData::ClearPresetTypes(PresetTypeMap& presets) {
  // The map holds plain pointers, so emptying it alone would leak the definitions.
  for (PresetTypeDef* pPreset : presets) delete pPreset;
  presets.clear();
}

bool WE_MSLevelMetaData::ParsePresetTypesData(const QebPtr<Datum>& source, PresetTypeMap& destination) {
  if (!source) return false;
  WriteParsing(*source);
  ClearPresetTypes(destination);
  for (uint32_t i = 0; i < source->GetChildCount(); ++i) {
    const Datum& entry = *source->GetChild(i);
    const char* pszName = entry.GetNameText();
    if (!pszName || !*pszName) continue;
    const QString name = QString::fromUtf8(pszName);
    // The first preset of a name wins. Inserting a second would replace the stored pointer and
    // lose the first definition.
    if (destination.contains(name)) continue;
    const Datum* pNameText = entry.FindChild("NameText");
    const Datum* pOptions = entry.FindChild("Options");
    if (!pNameText || !pOptions) {
      SkipWarning(*source, entry, "a preset type needs NameText and Options");
      continue;
    }
    // Allocated only after the checks above, so skipping an entry has nothing to free.
    auto* pPreset = new PresetTypeDef;
    pPreset->NameText = pNameText->GetValueText() ? QString::fromUtf8(pNameText->GetValueText()) : QString();
    for (uint32_t o = 0; o < pOptions->GetChildCount(); ++o) {
      const Datum& option = *pOptions->GetChild(o);
      pPreset->Options.append(PresetTypeDef::Option{TextAt(option, "NameText"), TextAt(option, "Value")});
    }
    destination.insert(name, pPreset);
  }
  return true;
}

bool WE_MSLevelMetaData::ParsePropertiesData(const QebPtr<Datum>& source, PropertyDefMap& destination) {
  if (!source) return false;
  WriteParsing(*source);
  destination.clear();
  for (uint32_t i = 0; i < source->GetChildCount(); ++i) {
    const Datum& entry = *source->GetChild(i);
    const char* pszId = entry.GetNameText();
    if (!pszId || !*pszId) continue;
    const QString itemId = QString::fromUtf8(pszId);
    // As with presets, the first entry of an id wins and later ones are ignored without a warning.
    if (destination.contains(itemId)) continue;
    QList<WE_MSPropertyDef> rows;
    for (uint32_t p = 0; p < entry.GetChildCount(); ++p) {
      const Datum& def = *entry.GetChild(p);
      if (!IsNamed(def, "PropertyDef")) {
        SkipWarning(*source, def, "a property entry must be named PropertyDef");
        continue;
      }
      WE_MSPropertyDef row;
      row.NameText = TextAt(def, "NameText");
      row.HelpText = TextAt(def, "HelpText");
      row.ValuePath = TextAt(def, "ValuePath");
      row.DependsOnPath = TextAt(def, "DependsOnPath");
      row.Type = TextAt(def, "Type");
      row.PresetType = TextAt(def, "PresetType");
      row.EditAction = TextAt(def, "EditAction");
      ReadBool(def, "ReadOnly", row.ReadOnly);
      ReadBool(def, "Hidden", row.Hidden);
      float fMin = 0.0f, fMax = 0.0f;
      // A range needs both ends: 0 and 100 are stored together with the flag, while a MinValue
      // alone leaves the row's range fields untouched.
      if (ReadFloat(def, "MinValue", fMin) && ReadFloat(def, "MaxValue", fMax)) {
        row.MinValue = fMin;
        row.MaxValue = fMax;
        row.bHasRange = true;
      }
      rows.append(row);
    }
    // Stored even when no row was accepted, so GetPropertyDefs answers true with an empty list for
    // such an id.
    destination.insert(itemId, rows);
  }
  return true;
}

// The pointer handed out still belongs to the map and dies with the next Clear or LoadMetaData. It
// is null when the name is unknown.
bool WE_MSLevelMetaData::GetPresetType(const QString& name, PresetTypeDef*& pOut) const {
  pOut = m_PresetTypes.value(name, nullptr);
  return pOut != nullptr;
}

// out is emptied first, so a false answer never leaves old rows in it. The caller gets its own
// list, which stays valid after a reload.
bool WE_MSLevelMetaData::GetPropertyDefs(const QString& itemId, QList<WE_MSPropertyDef>& out) const {
  out.clear();
  if (itemId.isEmpty()) return false;
  const auto it = m_PropertyDefs.constFind(itemId);
  if (it == m_PropertyDefs.constEnd()) return false;
  out = *it;
  return true;
}

void WE_MSLevelMetaData::Clear() {
  delete m_pRootItemDef;
  // Reset so that a second Clear deletes nothing and ParseTreeViewData finds the null pointer it
  // requires.
  m_pRootItemDef = nullptr;
  ClearPresetTypes(m_PresetTypes);
  m_PropertyDefs.clear();
}
