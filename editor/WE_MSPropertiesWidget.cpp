/*
 * Builds property rows from metadata definitions and carries edits back to the script datums
 * behind them. Populate() makes the rows and notes for each the index of its definition;
 * itemChanged() goes from the row through that index to the definition and from there to the
 * datum. Datums are looked up by path on each use and not kept, so the item's path must still be
 * right when an edit arrives. The item pointer, the row map and the restoring flag decide whether
 * a change counts as a user's edit. Values pass through ReadValue() on the way in and through
 * typed script tokens on the way out.
 */
#include "editor/WE_MSPropertiesWidget.h"

#include <QColor>
#include <QPointF>

#include "editor/WE_EditorWindow.h"
#include "editor/WE_MSLevelData.h"
#include "editor/WE_MSLevelMetaData.h"
#include "editor/WE_MSPropertyTypes.h"
#include "editor/WE_MSTreeWidget.h"
#include "editor/WE_MSTreeWidgetItem.h"
#include "editor/WE_PaneHost.h"
#include "editor/propertybrowser/QtBrowserItem.h"
#include "editor/propertybrowser/QtProperty.h"
#include "editor/propertybrowser/QtVariantProperty.h"
#include "qeb/xbase/QebAssert.h"
#include "shell/QtShell_Logging.h"

using QebScript::Datum;
using namespace WE_MSPropertyTypes;

namespace {

// Relies on the order of the Type enum: object_id to joint_ref are numbers 9 to 13, while
// angle_radians is 14 and falls outside. A new type placed between those two is treated as text
// here.
bool IsTextType(int iType) {
  return iType == kType_String || (iType >= kType_ObjectId && iType <= kType_JointRef);
}

// A missing datum and one that does not read as a number both give 0, so a half-filled vector
// still gets a row.
float FloatOf(const Datum* pDatum) {
  float f = 0.0f;
  if (!pDatum || FAILED(pDatum->GetValue().ToNumber(f))) return 0.0f;
  return f;
}

// Reads into a uint8_t, the range of a colour channel; whatever does not convert gives the
// caller's default.
int ComponentOf(const Datum* pDatum, int iDefault) {
  uint8_t u = 0;
  if (!pDatum || FAILED(pDatum->GetValue().ToNumber(u))) return iDefault;
  return u;
}

// Ignores a null datum, which lets callers pass the result of FindChild() directly: a component
// the set-up does not have is skipped and not created.
void SetToken(Datum* pDatum, uint32_t uKind, const char* pszText) {
  if (!pDatum) return;
  QebScript::Token token;
  token.Set(uKind, pszText);
  pDatum->SetValue(token);
}

void SetUnsigned(Datum* pDatum, uint32_t u) {
  if (!pDatum) return;
  QebScript::Token token;
  token.PrintF(QebScript::kToken_Unsigned, "%u", u);
  pDatum->SetValue(token);
}

// The number is formatted by WE_MSLevelData::FixedText(), and the temporary string lives until
// SetToken() has returned.
void SetReal(Datum* pDatum, float f) {
  SetToken(pDatum, QebScript::kToken_Real, WE_MSLevelData::FixedText(f).c_str());
}

}  // namespace

// Each manager gets its editor factory before any row exists; without one its rows would show
// values but offer no editor.
WE_MSPropertiesWidget::WE_MSPropertiesWidget(QWidget* pParent) : QtTreePropertyBrowser(pParent) {
  setFactoryForManager(&m_variantManager, &m_variantFactory);
  setFactoryForManager(&m_buttonManager, &m_buttonFactory);
  setFactoryForManager(&m_enumManager, &m_enumFactory);
  setRootIsDecorated(false);
  m_pCurrentItem = nullptr;
  ClearRows();
}

// The rows go before the managers do, while the sheet is whole.
WE_MSPropertiesWidget::~WE_MSPropertiesWidget() { ClearRows(); }

// Clearing a manager deletes its properties, so the map goes first: its keys are pointers to those
// same rows.
void WE_MSPropertiesWidget::ClearRows() {
  m_mapPropertyDefs.clear();
  m_variantManager.clear();
  m_buttonManager.clear();
  m_enumManager.clear();
}

// Compares addresses only and does not look into the item. Once the pointer is null, itemChanged()
// returns early and edits in the remaining rows are not written.
void WE_MSPropertiesWidget::ForgetItem(const WE_MSTreeWidgetItem* pItem) {
  if (pItem && m_pCurrentItem == pItem) m_pCurrentItem = nullptr;
}

// During a rebuild of the tree only the pointer is noted, because rows come and go and the set-up
// need not be read for each of them. A notification after the rebuild fills the sheet.
void WE_MSPropertiesWidget::tree_item_changed(WE_MSTreeWidgetItem* pTreeItem) {
  auto* pWindow = qobject_cast<WE_EditorWindow*>(WE_PaneHost::GetEditorWindow(this));
  auto* pTree = pWindow ? qobject_cast<WE_MSTreeWidget*>(pWindow->GetMSTreeWidget()) : nullptr;
  if (pTree && pTree->IsRebuilding()) {
    m_pCurrentItem = pTreeItem;
    return;
  }
  Populate(pTreeItem);
}

void WE_MSPropertiesWidget::Populate(WE_MSTreeWidgetItem* pItem) {
  // Null while the old rows are cleared, so that a change reported in between finds no item to
  // write to.
  m_pCurrentItem = nullptr;
  ClearRows();
  if (!WE_MSLevelData::GetInstance()->GetRootDatum() || !pItem) return;
  const QString itemId = pItem->GetItemId();
  if (itemId.isEmpty()) return;
  QList<WE_MSPropertyDef> defs;
  if (!WE_MSLevelMetaData::GetInstance()->GetPropertyDefs(itemId, defs) || defs.isEmpty()) return;
  // Must be set before the loop, since GetValueDatum() builds its paths from the current item.
  m_pCurrentItem = pItem;
  for (int i = 0; i < defs.size(); ++i) {
    const WE_MSPropertyDef& def = defs[i];
    // Hidden definitions get no row but still count in the index. With definitions A, hidden B and
    // C, the map holds 0 for A and 2 for C, which matches the full list that itemChanged() fetches
    // again.
    if (def.Hidden) continue;
    const QebPtr<Datum> valueDatum = GetValueDatum(def);
    if (!valueDatum) continue;
    // The row enters the map only after CreateProperty() has set its first value, so itemChanged()
    // cannot take that filling for an edit.
    if (QtProperty* pRow = CreateProperty(def, valueDatum)) m_mapPropertyDefs.insert(pRow, i);
  }
}

// Joins the item's path with the definition's relative path, then resolves the templates in the
// joined text; the order matters because either part may hold one. Null without a set-up or a
// current item.
QebPtr<Datum> WE_MSPropertiesWidget::GetValueDatum(const WE_MSPropertyDef& def) const {
  if (!WE_MSLevelData::GetInstance()->GetRootDatum() || !m_pCurrentItem) return QebPtr<Datum>();
  QString path = WE_MSTreeWidgetItem::JoinPath(m_pCurrentItem->GetItemPath(), def.ValuePath);
  m_pCurrentItem->ResolvePathTemplates(path);
  return WE_MSTreeWidgetItem::FindSetupDatum(path);
}

// Returns null for an unknown type or an enum without a known preset. Both are settled before a
// property is made, so no half-made row stays in a manager.
QtProperty* WE_MSPropertiesWidget::CreateProperty(const WE_MSPropertyDef& def, const QebPtr<Datum>& valueDatum) {
  const int iType = GetType(def.Type);
  QtProperty* pRow = nullptr;
  const PresetTypeDef* pPreset = nullptr;
  if (iType == kType_Enum) {
    PresetTypeDef* pFound = nullptr;
    if (def.PresetType.isEmpty() || !WE_MSLevelMetaData::GetInstance()->GetPresetType(def.PresetType, pFound) ||
        !pFound)
      return nullptr;
    pPreset = pFound;
    pRow = m_enumManager.addProperty(def.NameText);
    QStringList names;
    for (const PresetTypeDef::Option& option : pPreset->Options) names.append(option.NameText);
    // The names come before the value, since the value is an index into them.
    m_enumManager.setEnumNames(pRow, names);
  } else {
    int iVariant = QVariant::Invalid;
    switch (iType) {
      case kType_Int:
      case kType_UInt:
        iVariant = QVariant::Int;
        break;
      case kType_Bool:
        iVariant = QVariant::Bool;
        break;
      case kType_Float:
      case kType_AngleRadians:
        iVariant = QVariant::Double;
        break;
      case kType_Vector2:
        iVariant = QVariant::PointF;
        break;
      case kType_Color3:
      case kType_Color4:
        iVariant = QVariant::Color;
        break;
      default:
        if (IsTextType(iType)) iVariant = QVariant::String;
        break;
    }
    if (iVariant == QVariant::Invalid) return nullptr;
    pRow = m_variantManager.addProperty(iVariant, def.NameText);
  }
  const QVariant value = ReadValue(def.Type, valueDatum.Get());
  if (!def.HelpText.isEmpty()) pRow->setToolTip(def.HelpText);
  if (pPreset) {
    const QString text = value.toString();
    for (int i = 0; i < pPreset->Options.size(); ++i) {
      // The set-up stores the option's Value, not its label, and the match is exact. Without a
      // match the row keeps the index it got with its names.
      if (pPreset->Options[i].Value == text) {
        m_enumManager.setValue(pRow, i);
        break;
      }
    }
  } else {
    QtVariantProperty* pVariant = m_variantManager.variantProperty(pRow);
    pVariant->setValue(value);
    pVariant->setAttribute(QStringLiteral("readOnly"), def.ReadOnly);
  }
  // Added last, so the browser shows the row with its value, tool tip and read-only state already
  // in place.
  addProperty(pRow);
  return pRow;
}

// Text that does not convert gives 0 or false and not an invalid value, so the row stays editable.
// Enums take the default branch and come back as their stored text, which CreateProperty() looks
// up among the options.
QVariant WE_MSPropertiesWidget::ReadValue(const QString& typeName, const Datum* pValueDatum) {
  const int iType = GetType(typeName);
  if (iType == kType_Max || !pValueDatum) return QVariant();
  const QebScript::Token value = pValueDatum->GetValue();
  switch (iType) {
    case kType_Int: {
      int32_t i = 0;
      if (FAILED(value.ToNumber(i))) i = 0;
      return QVariant(static_cast<int>(i));
    }
    case kType_UInt: {
      uint32_t u = 0;
      if (FAILED(value.ToNumber(u))) u = 0;
      return QVariant(static_cast<int>(u));
    }
    case kType_Float:
    case kType_AngleRadians: {
      float f = 0.0f;
      if (FAILED(value.ToNumber(f))) f = 0.0f;
      return QVariant(static_cast<double>(f));
    }
    case kType_Bool: {
      bool b = false;
      if (FAILED(value.ToBool(b))) b = false;
      return QVariant(b);
    }
    case kType_Vector2:
      return QVariant(QPointF(FloatOf(pValueDatum->FindChild("X")), FloatOf(pValueDatum->FindChild("Y"))));
    case kType_Color3:
    case kType_Color4:
      // A missing alpha means opaque: red 10, green 20, blue 30 and no alpha give (10, 20, 30,
      // 255).
      return QVariant(QColor(ComponentOf(pValueDatum->FindChild("red"), 0), ComponentOf(pValueDatum->FindChild("green"), 0),
                             ComponentOf(pValueDatum->FindChild("blue"), 0), ComponentOf(pValueDatum->FindChild("alpha"), 255)));
    default: {
      const char* pszText = pValueDatum->GetValueText();
      return QVariant(QString::fromLocal8Bit(pszText ? pszText : ""));
    }
  }
}

bool WE_MSPropertiesWidget::IsWritableText(const QString& text) { return !text.contains(QLatin1Char('"')); }

void WE_MSPropertiesWidget::RestoreRow(QtProperty* pProperty, const WE_MSPropertyDef& def,
                                       const QebPtr<Datum>& valueDatum) {
  QtVariantProperty* pVariant = m_variantManager.variantProperty(pProperty);
  if (!pVariant) return;
  // setValue() reports a change like a user's edit does; the flag makes itemChanged() stop after
  // the base class has redrawn the row.
  m_bRestoring = true;
  pVariant->setValue(ReadValue(def.Type, valueDatum.Get()));
  m_bRestoring = false;
}

// Runs for each reported change, also those the program makes itself. The base class is served
// first so that the display follows in any case; the checks after it let only edits of a mapped
// row with a current item reach the set-up.
void WE_MSPropertiesWidget::itemChanged(QtBrowserItem* pItem) {
  QtTreePropertyBrowser::itemChanged(pItem);
  if (m_bRestoring) return;
  QtProperty* pProperty = pItem ? pItem->property() : nullptr;
  if (!pProperty || !m_pCurrentItem) return;
  const QString itemId = m_pCurrentItem->GetItemId();
  if (itemId.isEmpty()) return;
  const auto it = m_mapPropertyDefs.constFind(pProperty);
  if (it == m_mapPropertyDefs.constEnd()) return;
  QList<WE_MSPropertyDef> defs;
  // The list is fetched anew, so the stored index is checked against its present size before use.
  if (!WE_MSLevelMetaData::GetInstance()->GetPropertyDefs(itemId, defs) || it.value() >= defs.size()) return;
  const WE_MSPropertyDef& def = defs[it.value()];
  const QebPtr<Datum> valueDatum = GetValueDatum(def);
  if (!valueDatum) return;
  const int iType = GetType(def.Type);
  // Stays null if no enum option gets written, which UpdateDependentFlags() turns into "false".
  QVariant written;
  if (iType == kType_Enum) {
    PresetTypeDef* pPreset = nullptr;
    const int iOption = m_enumManager.value(pProperty);
    if (!def.PresetType.isEmpty() && WE_MSLevelMetaData::GetInstance()->GetPresetType(def.PresetType, pPreset) &&
        pPreset) {
      QEB_ASSERT(iOption >= 0 && iOption < pPreset->Options.size() && "option index");
      if (iOption >= 0 && iOption < pPreset->Options.size()) {
        const QString stored = pPreset->Options[iOption].Value;
        SetToken(valueDatum.Get(), QebScript::kToken_Ident, stored.toLocal8Bit().constData());
        written = stored;
      }
    }
  } else {
    const QVariant value = m_variantManager.value(pProperty);
    written = value;
    QebScript::Token token;
    switch (iType) {
      case kType_Int:
        token.PrintF(QebScript::kToken_Signed, "%i", value.toInt());
        valueDatum->SetValue(token);
        break;
      case kType_UInt: {
        bool bOk = false;
        uint32_t u = value.toUInt(&bOk);
        // A value that does not convert to unsigned is taken as signed and held at 0 or above.
        if (!bOk) u = static_cast<uint32_t>(std::max(0, value.toInt()));
        SetUnsigned(valueDatum.Get(), u);
        break;
      }
      case kType_Bool:
        SetToken(valueDatum.Get(), QebScript::kToken_Ident, value.toBool() ? "true" : "false");
        break;
      case kType_Float:
      case kType_AngleRadians:
        SetReal(valueDatum.Get(), static_cast<float>(value.toDouble()));
        break;
      case kType_Vector2: {
        const QPointF p = value.toPointF();
        SetReal(valueDatum->FindChild("X"), static_cast<float>(p.x()));
        SetReal(valueDatum->FindChild("Y"), static_cast<float>(p.y()));
        break;
      }
      case kType_Color3:
      case kType_Color4: {
        const QColor c = value.value<QColor>();
        // Each channel is written only where its datum exists, so a colour3 without an alpha child
        // stays without one.
        SetUnsigned(valueDatum->FindChild("red"), static_cast<uint32_t>(c.red()));
        SetUnsigned(valueDatum->FindChild("green"), static_cast<uint32_t>(c.green()));
        SetUnsigned(valueDatum->FindChild("blue"), static_cast<uint32_t>(c.blue()));
        SetUnsigned(valueDatum->FindChild("alpha"), static_cast<uint32_t>(c.alpha()));
        break;
      }
      default:
        if (IsTextType(iType)) {
          const QString text = value.toString();
          if (!IsWritableText(text)) {
            // Script text carries no escaped quote: a world saved with one
            // could not be read again.
            QtShell_Logging::GetInstance()->Log30(
                "WE_MSPropertiesWidget::itemChanged",
                "\"%s\" refused: a set-up text cannot hold a double quote; the value stays as it was",
                def.NameText.toLocal8Bit().constData());
            RestoreRow(pProperty, def, valueDatum);
            // A refused text leaves by this return: no dependent flag is touched and no signal is
            // sent, as the set-up did not change.
            return;
          }
          SetToken(valueDatum.Get(), QebScript::kToken_Text, text.toLocal8Bit().constData());
        }
        break;
    }
  }
  // The flags are written before the signal, so its receivers see the set-up with all effects of
  // the edit.
  UpdateDependentFlags(defs, def, written);
  emit signal_property_modified();
}

void WE_MSPropertiesWidget::UpdateDependentFlags(const QList<WE_MSPropertyDef>& defs,
                                                 const WE_MSPropertyDef& changedDef, const QVariant& newValue) {
  for (const WE_MSPropertyDef& def : defs) {
    // The edited definition is recognised by address, so changedDef must be a reference into defs
    // itself; a copy would not be skipped.
    if (&def == &changedDef) continue;
    const QebPtr<Datum> valueDatum = GetValueDatum(def);
    // Only bool definitions whose DependsOnPath equals the edited ValuePath are set. The write
    // goes straight to the datum and not through itemChanged(), so flags depending on such a flag
    // are not followed further.
    if (!valueDatum || def.DependsOnPath != changedDef.ValuePath || def.Type != QLatin1String("bool")) continue;
    SetToken(valueDatum.Get(), QebScript::kToken_Ident, newValue.isNull() ? "false" : "true");
  }
}
