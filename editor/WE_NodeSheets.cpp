/*
 * Fills the properties view with the rows that describe a scene node or a resource. A row is
 * created with the object's current value, and an editable one gets an action that writes the
 * edited value straight back. Those actions hold plain pointers to the object, so the rows must be
 * gone, or at least unused, once the object is destroyed. AddNodeSheets is the entry for nodes: it
 * builds the general and transformation groups, then lets the node's type decide what the specific
 * group holds and whether it is shown. Base information and resource details are separate entries,
 * each adding one group of its own.
 */
#include "editor/WE_NodeSheets.h"

#include <QColor>
#include <QPointF>
#include <QSize>
#include <QTreeWidgetItem>
#include <algorithm>

#include "common/eventsystem/XIDBase.h"
#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WS_IRandomInformationProvider.h"
#include "common/worldsystem/WS_SGNodeBase.h"
#include "common/worldsystem/WS_SGNodeLayer.h"
#include "common/worldsystem/WS_SGNodePrefab.h"
#include "common/worldsystem/WS_SGNodePrefabBuilding.h"
#include "common/worldsystem/WS_SGNodeRandom.h"
#include "common/worldsystem/WS_SGNodeRandomStart.h"
#include "common/worldsystem/WS_SGNodeTexture.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WorldInfo.h"
#include "editor/WE_PropertiesView.h"
#include "editor/WE_RandomStartSheet.h"
#include "editor/WE_TriggerSheets.h"
#include "editor/propertybrowser/QtBrowserItem.h"
#include "editor/propertybrowser/QtButtonPropertyManager.h"
#include "editor/propertybrowser/QtVariantProperty.h"
#include "shell/QtShell_Logging.h"

namespace {

// A null text becomes an empty string, so callers can pass names on without checking them.
QString FromLocal(const char* pszText) { return QString::fromLocal8Bit(pszText ? pszText : ""); }

// Adds a checkbox row whose action hands the row's value to the store function. The value is read
// when the action runs, not when the row is built, so the function receives the edited state.
QtVariantProperty* AddFlag(WE_PropertiesView& view, QtProperty* pGroup, const char* pszLabel, const char* pszTip,
                           bool bValue, std::function<void(bool)> store) {
  QtVariantProperty* pRow = view.AddRow(pGroup, QVariant::Bool, WE_PropertiesView::Tr(pszLabel), bValue,
                                        WE_PropertiesView::Tr(pszTip));
  view.SetRowAction(pRow, [pRow, store] { store(pRow->value().toBool()); });
  return pRow;
}

// For display only: the text is rounded to two decimals while the node keeps its full precision.
QString PositionText(const XVector3f& p) {
  return QString::asprintf("(%.2f, %.2f, %.2f)", static_cast<double>(p.x), static_cast<double>(p.y),
                           static_cast<double>(p.z));
}

// The step is set on the point's component rows, not on the point row, because X and Y are edited
// as separate numbers.
void SetSingleStep(WE_PropertiesView& view, QtProperty* pPoint, double dStep) {
  for (QtProperty* pComponent : pPoint->subProperties())
    view.GetVariantManager().setAttribute(pComponent, QStringLiteral("singleStep"), dStep);
}

void AddGeneralInformation(WE_PropertiesView& view, WS_SGNodeBase& node, QtProperty* pGroup) {
  // The actions run after this function has returned, so they capture a copy of the pointer rather
  // than anything that lives on this stack frame.
  WS_SGNodeBase* pNode = &node;
  AddFlag(view, pGroup, "Active", "Set if this item is active or not.", node.IsActive(),
          [pNode](bool b) { pNode->SetActive(b); });
  AddFlag(view, pGroup, "Editable", "Allow mouse manipulation of this item in the editor only.", node.IsEditable(),
          [pNode](bool b) { pNode->SetEditable(b); });
  AddFlag(view, pGroup, "Invisible", "Set if this item is invisible or not.", node.IsInvisible(),
          [pNode](bool b) { pNode->SetInvisible(b); });
  AddFlag(view, pGroup, "Bakeable", "Set if this item will be considered during baking.", node.IsBakeable(),
          [pNode](bool b) { pNode->SetBakeable(b); });
  AddFlag(view, pGroup, "Allow vehicle spawns", "Set on buildings that should allow vehicles to spawn inside them",
          node.GetAllowVehicleSpawns(), [pNode](bool b) { pNode->SetAllowVehicleSpawns(b); });
}

// Adds the button that shows the parent's name and returns it, so that the caller can recognise
// the row later. Index 0 counts as no parent; that case, a missing graph and an index that finds
// no node all show "None Selected".
QtProperty* AddParentRow(WS_SGNodeBase& node, QtButtonPropertyManager& manager, QtProperty* pGroup) {
  QString parentName = WE_PropertiesView::Tr("None Selected");
  const WS_SceneGraph* pGraph = WS_System::GetInstance()->GetCurrentSceneGraph();
  const WS_SGNodeBase* pParent =
      pGraph && node.GetParentID().GetIndex() != 0 ? pGraph->FindNode(node.GetParentID().GetIndex()) : nullptr;
  if (pParent) parentName = FromLocal(pParent->GetName());
  QtProperty* pRow = manager.addButtonProperty(WE_PropertiesView::Tr("Parent"), parentName);
  pGroup->addSubProperty(pRow);
  return pRow;
}

void AddTransformations(WE_PropertiesView& view, WS_SGNodeBase& node, QtProperty* pGroup) {
  WS_SGNodeBase* pNode = &node;
  // The row starts at 0 and gets its real value only after the range is set, so the range applies
  // to it: a stored priority of 25 shows as 20. The action is attached last, so filling the row
  // cannot write to the node.
  QtVariantProperty* pPriority =
      view.AddRow(pGroup, QVariant::Int, WE_PropertiesView::Tr("Render Priority"), 0,
                  WE_PropertiesView::Tr("Specifies the Virtual layer this item is on"));
  view.GetVariantManager().setAttribute(pPriority, QStringLiteral("minimum"), 0);
  view.GetVariantManager().setAttribute(pPriority, QStringLiteral("maximum"), 20);
  pPriority->setValue(node.GetRenderPriority());
  view.SetRowAction(pPriority, [pNode, pPriority] { pNode->SetRenderPriority(pPriority->value().toInt(), false); });

  const XVector3f position = node.GetPosition3D();
  // The read-only row sums up the position as text and is the parent of the three axis rows, which
  // do the editing.
  QtVariantProperty* pPosition = view.AddReadOnlyRow(pGroup, WE_PropertiesView::Tr("Position"), PositionText(position));
  struct Axis {
    const char* pszLabel;
    const char* pszTip;
    float fValue;
    int iAxis;
  } const axes[] = {{"X", "X Position", position.x, 0}, {"Y", "Y Position", position.y, 1}, {"Z", "Z Position", position.z, 2}};
  for (const Axis& axis : axes) {
    QtVariantProperty* pRow = view.AddRow(pPosition, QVariant::Double, WE_PropertiesView::Tr(axis.pszLabel),
                                          static_cast<double>(axis.fValue), WE_PropertiesView::Tr(axis.pszTip));
    // Copied out because the axes array is local to this function and the action outlives it.
    const int iAxis = axis.iAxis;
    view.SetRowAction(pRow, [pNode, pRow, pPosition, iAxis] {
      // Reading the position afresh and changing one axis keeps whatever the other two have become
      // since the rows were built. With the node at (1, 2, 3), entering 5 for Y stores (1, 5, 3).
      XVector3f p = pNode->GetPosition3D();
      const float fValue = static_cast<float>(pRow->value().toDouble());
      (iAxis == 0 ? p.x : iAxis == 1 ? p.y : p.z) = fValue;
      pNode->SetPosition3D(p);
      // The summary row follows (it has no write-back of its own).
      pPosition->setValue(PositionText(pNode->GetPosition3D()));
    });
  }

  const WS_Rect& bounds = node.GetBounds();
  const bool bTexture = node.GetID().GetType() == WS_TYPE_NODE_TEXTURE;
  // The row shows whole units, cut towards zero: a width of 12.7 appears as 12. Top is the larger
  // vertical edge, so the height is Top minus Bottom.
  QtVariantProperty* pDimensions = view.AddRow(
      pGroup, QVariant::Size, WE_PropertiesView::Tr("Dimensions"),
      QSize(static_cast<int>(bounds.Right - bounds.Left), static_cast<int>(bounds.Top - bounds.Bottom)),
      WE_PropertiesView::Tr("Dimensions (Width, Height)"));
  if (bTexture) {
    // A texture takes its size from its picture.
    view.GetVariantManager().setAttribute(pDimensions, QStringLiteral("readOnly"), true);
  } else {
    // Each axis is handled on its own, and one that is changed is centred on 0. With Left 0, Right
    // 10.5, Bottom 0 and Top 4, entering 20 by 4 gives Left -10 and Right 10 but leaves Top and
    // Bottom alone.
    view.SetRowAction(pDimensions, [pNode, pDimensions] {
      const QSize size = pDimensions->value().toSize();
      WS_Rect rect = pNode->GetBounds();
      // Negative entries are treated as zero, so Left never ends up beyond Right, nor Bottom above
      // Top, on a changed axis.
      const float fWidth = static_cast<float>(std::max(0, size.width()));
      const float fHeight = static_cast<float>(std::max(0, size.height()));
      bool bChanged = false;
      // The comparison uses the same cut to whole units as the display. An axis the user did not
      // touch therefore counts as unchanged and keeps its fraction and its offset; comparing the
      // exact values would recentre 10.5 as 10.
      if (static_cast<int>(rect.Right - rect.Left) != size.width()) {
        rect.Left = -fWidth / 2.0f;
        rect.Right = fWidth / 2.0f;
        bChanged = true;
      }
      if (static_cast<int>(rect.Top - rect.Bottom) != size.height()) {
        rect.Top = fHeight / 2.0f;
        rect.Bottom = -fHeight / 2.0f;
        bChanged = true;
      }
      if (!bChanged) return;
      pNode->SetLocalRect(rect);
      pNode->SetFlags(WS_SGFLAG_POSITION);
    });
  }

  const XVector3f scale = node.GetScale();
  QtVariantProperty* pScale = view.AddRow(pGroup, QVariant::PointF, WE_PropertiesView::Tr("Scale"),
                                          QPointF(scale.x, scale.y), WE_PropertiesView::Tr("Scale (X, Y)"));
  SetSingleStep(view, pScale, 0.1);
  // Negative factors are raised to 0. The row shows X and Y only, so Z is read from the node and
  // passed through unchanged.
  view.SetRowAction(pScale, [pNode, pScale] {
    const QPointF p = pScale->value().toPointF();
    pNode->SetScale(std::max(0.0f, static_cast<float>(p.x())), std::max(0.0f, static_cast<float>(p.y())),
                    pNode->GetScale().z);
  });

  QtVariantProperty* pRotationOrigin = view.AddGroup(pGroup, WE_PropertiesView::Tr("Rotation Origin"));
  const XVector3f origin = node.GetOrigin();
  QtVariantProperty* pOrigin = view.AddRow(pRotationOrigin, QVariant::PointF, WE_PropertiesView::Tr("Origin"),
                                           QPointF(origin.x, origin.y), WE_PropertiesView::Tr("Origin Model Space (X, Y)"));
  SetSingleStep(view, pOrigin, 0.1);
  // The origin is edited in two dimensions, and the action passes 0 for Z.
  view.SetRowAction(pOrigin, [pNode, pOrigin] {
    const QPointF p = pOrigin->value().toPointF();
    pNode->SetOrigin(static_cast<float>(p.x()), static_cast<float>(p.y()), 0.0f);
  });

  QtVariantProperty* pRotation = view.AddRow(pGroup, QVariant::Double, WE_PropertiesView::Tr("Rotation"),
                                             static_cast<double>(node.GetAngle()),
                                             WE_PropertiesView::Tr("Angle of Rotation (Degrees)"));
  view.SetRowAction(pRotation, [pNode, pRotation] { pNode->SetAngle(static_cast<float>(pRotation->value().toDouble())); });

  const WS_Colour& colour = node.GetColour();
  // QColor takes fractions from 0 to 1, so each channel is clamped before it is shown. The action
  // stores all four channels from the shown colour: a channel of 1.5 appears as 1 and, after an
  // edit to another channel, is stored as 1.
  QtVariantProperty* pColour =
      view.AddRow(pGroup, QVariant::Color, WE_PropertiesView::Tr("Colour"),
                  QColor::fromRgbF(std::clamp(colour.r, 0.0f, 1.0f), std::clamp(colour.g, 0.0f, 1.0f),
                                   std::clamp(colour.b, 0.0f, 1.0f), std::clamp(colour.a, 0.0f, 1.0f)),
                  WE_PropertiesView::Tr("Node Colour (Red/Green/Blue/Alpha)"));
  view.SetRowAction(pColour, [pNode, pColour] {
    const QColor c = pColour->value().value<QColor>();
    pNode->SetColour({static_cast<float>(c.redF()), static_cast<float>(c.greenF()), static_cast<float>(c.blueF()),
                      static_cast<float>(c.alphaF())});
  });
}

// Tiers count from 1 and the drop-down from 0, hence the shift in both directions: tier 2 selects
// entry 1, "Landscape", and picking that entry stores 2 again.
void AddTier(WE_PropertiesView& view, WS_SGNodeBase& node, QtProperty* pGroup) {
  WS_SGNodeBase* pNode = &node;
  QtProperty* pTier = view.AddDropDown(nullptr, QStringLiteral("Tier"),
                                       {WE_PropertiesView::Tr("Background"), WE_PropertiesView::Tr("Landscape"),
                                        WE_PropertiesView::Tr("Foreground")},
                                       node.GetTier() - 1);
  QtEnumPropertyManager& enums = view.GetEnumManager();
  view.SetRowAction(pTier, [pNode, pTier, &enums] {
    // A negative index means that no entry is selected; the tier is then left as it is.
    const int iIndex = enums.value(pTier);
    if (iIndex >= 0) pNode->SetTier(iIndex + 1);
  });
  // The row was created without a parent, so this call is what places it in the group.
  pGroup->addSubProperty(pTier);
}

// Shows the number of random groups and, below it, one file row per group. The file rows are made
// from the count at this moment, so a change of the count needs the whole sheet built again.
void AddDefaultRandomGroups(WE_PropertiesView& view, WS_SGNodeBase& node, WS_RandomGroups& groups, QtProperty* pGroup) {
  WS_SGNodeBase* pNode = &node;
  WS_RandomGroups* pGroups = &groups;
  QtVariantProperty* pDefaults = view.AddGroup(pGroup, QStringLiteral("Default Random Groups"));
  QtVariantProperty* pCount =
      view.AddRow(pDefaults, QVariant::Int, WE_PropertiesView::Tr("Count"), 0, WE_PropertiesView::Tr("Random Group Count"));
  view.GetVariantManager().setAttribute(pCount, QStringLiteral("minimum"), 0);
  view.GetVariantManager().setAttribute(pCount, QStringLiteral("maximum"), 10);
  // Set after the limits, so a count above 10 is shown as 10, and before the action is attached,
  // so that showing it does not resize the list.
  pCount->setValue(static_cast<int>(groups.GetNumberOfRandomGroups()));
  view.SetRowAction(pCount, [&view, pGroups, pCount] {
    pGroups->SetNumberOfRandomGroups(static_cast<uint32_t>(std::max(0, pCount->value().toInt())));
    // Without the rebuild the view would keep the old number of file rows: going from 1 group to 3
    // would leave two without a row.
    view.RequestRebuild();
  });
  (void)pNode;
  for (uint32_t i = 0; i < groups.GetNumberOfRandomGroups(); ++i) {
    QtVariantProperty* pEntry = view.AddGroup(pDefaults, QStringLiteral("Random Group"));
    // The index is captured by value because the loop variable is gone when the action runs. The
    // action checks it again, since the list may have shrunk: a row made for index 2 does nothing
    // once only one group is left.
    view.AddRandomGroupProperty(pEntry, groups.GetRandomGroup(i).m_Filename.c_str(), [pGroups, i](const char* pszName) {
      if (i < pGroups->GetNumberOfRandomGroups()) pGroups->SetRandomGroupFilename(i, pszName);
    });
  }
}

}  // namespace

// Works for whatever derives from XIDBase, not only for nodes. When the name may not be edited the
// same text goes into a read-only row, which gets no action.
void WE_NodeSheets::AddBaseInformation(WE_PropertiesView& view, XIDBase& object, bool bNameEditable) {
  XIDBase* pObject = &object;
  QtVariantProperty* pGroup = view.AddGroup(nullptr, WE_PropertiesView::Tr("Base Information"));
  view.AddReadOnlyRow(pGroup, WE_PropertiesView::Tr("Type"), FromLocal(object.GetTypeName()),
                      WE_PropertiesView::Tr("Type of this item."));
  const QString name = FromLocal(object.GetName());
  const QString nameTip = WE_PropertiesView::Tr("Name of this item. Edit to change.");
  if (bNameEditable) {
    QtVariantProperty* pName = view.AddRow(pGroup, QVariant::String, WE_PropertiesView::Tr("Name"), name, nameTip);
    // The converted bytes are a temporary that lives until the end of this statement, so the
    // pointer given to SetName is valid only during the call.
    view.SetRowAction(pName, [pObject, pName] { pObject->SetName(pName->value().toString().toLocal8Bit().constData()); });
  } else {
    view.AddReadOnlyRow(pGroup, WE_PropertiesView::Tr("Name"), name, nameTip);
  }
  view.AddReadOnlyRow(pGroup, WE_PropertiesView::Tr("ID"),
                      QString::number(static_cast<int32_t>(object.GetID().ToU32())));
  view.addProperty(pGroup);
}

bool WE_NodeSheets::SaveResourceList() {
  // The full path serves the log messages only; the save itself is given the bare file name.
  const WSRM_String path = WSRM_System::GetInstance()->SystemFilePath("reslist.txt", true);
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  if (WSRM_System::GetInstance()->SaveResourceList("reslist.txt")) {
    pLog->Log20("WE_ResourceTreeView::Apply", "Success! List saved to: %s", path.c_str());
    return true;
  }
  pLog->Log30("WE_ResourceTreeView::Apply", "Saved prefab to memory but FAILED to save list to: %s", path.c_str());
  return false;
}

// Adds the folder row for every resource and the sampling flag for textures only. It has no
// failure case and returns true each time.
bool WE_NodeSheets::AddResourceDetails(WE_PropertiesView& view, WSRM_Resource& resource) {
  QtVariantProperty* pGroup = view.AddGroup(nullptr, WE_PropertiesView::Tr("Resource Details"));
  view.AddReadOnlyRow(pGroup, WE_PropertiesView::Tr("Virtual Folder"), FromLocal(resource.GetVirtualFolder().c_str()),
                      WE_PropertiesView::Tr("Virtual Grouping Folder."));
  if (auto* pTexture = resource.GetID().GetType() == RM_TYPE_TEXTURE ? dynamic_cast<WSRM_Texture*>(&resource) : nullptr) {
    AddFlag(view, pGroup, "Point Sampled", "Enable Point Sampling for this texture.", pTexture->IsPointSample(),
            [pTexture](bool b) {
              // The resource list is written on each toggle, right after the new value is set, so
              // the file receives that value. The result is not used here: a failed save shows in
              // the log, and the flag stays changed in memory.
              pTexture->SetPointSample(b);
              SaveResourceList();
            });
  }
  view.addProperty(pGroup);
  return true;
}

// Names the types for which AddSpecificInformation adds no rows and returns false, but whose group
// is to appear all the same, with nothing in it. For other types a false result keeps the group
// out of the view.
bool WE_NodeSheets::ShowsEmptySpecificGroup(unsigned uType) {
  switch (uType) {
    case WS_TYPE_NODE_PLACEMENT:
    case WS_TYPE_NODE_EXCLUSION:
    case WS_TYPE_NODE_PREFAB_RANDOM:
    case WS_TYPE_NODE_GROUP:
    case WS_TYPE_NODE_TRIGGER:
      return true;
    default:
      return false;
  }
}

// Fills the group according to the node's type. False tells the caller that there is nothing to
// show, either because the type has no rows here or because the object is not of the class its
// type ID calls for.
bool WE_NodeSheets::AddSpecificInformation(WE_PropertiesView& view, WS_SGNodeBase& node, QtProperty* pGroup) {
  const uint16_t uType = node.GetID().GetType();
  switch (uType) {
    case WS_TYPE_NODE_PREFAB:
    case WS_TYPE_NODE_PREFAB_BUILDING: {
      // Both prefab types share the "Unique" row; a plain prefab is finished after it, while a
      // building goes on to its ID.
      auto* pPrefab = dynamic_cast<WS_SGNodePrefab*>(&node);
      if (!pPrefab) return false;
      AddFlag(view, pGroup, "Unique", "Is the Resource Unique in the scene.", pPrefab->IsUnique(),
              [pPrefab](bool b) { pPrefab->SetUnique(b); });
      if (uType == WS_TYPE_NODE_PREFAB) return true;
      auto* pBuilding = dynamic_cast<WS_SGNodePrefabBuilding*>(&node);
      if (!pBuilding) return false;
      view.AddReadOnlyRow(pGroup, WE_PropertiesView::Tr("Building ID"), QString::asprintf("%d", pBuilding->GetBuildingID()),
                          WE_PropertiesView::Tr("Building ID of this item."));
      return true;
    }
    case WS_TYPE_NODE_BRANCH:
    case WS_TYPE_NODE_DECAL:
    case WS_TYPE_NODE_DRESSING:
      // The cast reaches the random-group part of the same object, so these three node types can
      // share one sheet without a case for each class.
      if (auto* pGroups = dynamic_cast<WS_RandomGroups*>(&node)) {
        AddDefaultRandomGroups(view, node, *pGroups, pGroup);
        return true;
      }
      return false;
    case WS_TYPE_NODE_LAYER: {
      auto* pLayer = dynamic_cast<WS_SGNodeLayer*>(&node);
      if (!pLayer) return false;
      AddFlag(view, pGroup, "Collidable", "Enable Collision Mask for the layer", pLayer->m_bCollidable,
              [pLayer](bool b) { pLayer->m_bCollidable = b; });
      QtVariantProperty* pDepth = view.AddRow(pGroup, QVariant::Double, WE_PropertiesView::Tr("Depth"),
                                              static_cast<double>(pLayer->m_DepthLevel),
                                              WE_PropertiesView::Tr("Set Layer depth value"));
      view.SetRowAction(pDepth, [pLayer, pDepth] { pLayer->m_DepthLevel = static_cast<float>(pDepth->value().toDouble()); });
      return true;
    }
    case WS_TYPE_NODE_TEXTURE: {
      auto* pTexture = dynamic_cast<WS_SGNodeTexture*>(&node);
      if (!pTexture) return false;
      AddFlag(view, pGroup, "Indestructible", "Is the Resource indestructible in the scene.", pTexture->IsIndestructible(),
              [pTexture](bool b) { pTexture->SetIndestructible(b); });
      AddFlag(view, pGroup, "World Texture Solhouette", "Is the Resource a World Texture.",
              pTexture->IsWorldTextureSilhouette(), [pTexture](bool b) { pTexture->SetWorldTextureSilhouette(b); });
      return true;
    }
    case WS_TYPE_NODE_RANDOM: {
      auto* pRandom = dynamic_cast<WS_SGNodeRandom*>(&node);
      if (!pRandom) return false;
      QStringList names;
      // The position in this list doubles as the context ID: ID 2 selects the third name, and
      // picking that name stores 2. This relies on the contexts being walked in ID order, from 0
      // and without gaps.
      for (const auto& context : WS_System::GetInstance()->GetWorldInfo().m_WorldContexts)
        names.append(FromLocal(context.second.c_str()));
      QtProperty* pContext =
          view.AddDropDown(pGroup, QStringLiteral("Context"), names, static_cast<int>(pRandom->GetWorldContextId()));
      QtEnumPropertyManager& enums = view.GetEnumManager();
      view.SetRowAction(pContext, [pRandom, pContext, &enums] {
        const int iIndex = enums.value(pContext);
        if (iIndex >= 0) pRandom->SetWorldContextId(static_cast<uint32_t>(iIndex));
      });
      return true;
    }
    case WS_TYPE_NODE_RANDOM_START:
      if (auto* pStart = dynamic_cast<WS_SGNodeRandomStart*>(&node)) return WE_RandomStartSheet::AddProperties(view, *pStart, pGroup);
      return false;
    case WS_TYPE_NODE_PARTICLE:
    case WS_TYPE_NODE_SOUND:
    case WS_TYPE_NODE_QEB_OBJECT:
    case WS_TYPE_NODE_TEXT:
      return WE_TriggerSheets::AddProperties(view, node, pGroup);
    default:
      return false;
  }
}

// Builds the groups of a node and returns the parent button's row, or null when none was asked
// for. The groups appear in the order of the addProperty calls: general, transformations,
// specific.
QtProperty* WE_NodeSheets::AddNodeSheets(WE_PropertiesView& view, WS_SGNodeBase& node,
                                         QtButtonPropertyManager& parentManager, bool bWithParentRow) {
  QtVariantProperty* pGeneral = view.AddGroup(nullptr, WE_PropertiesView::Tr("General Information"));
  AddGeneralInformation(view, node, pGeneral);
  QtProperty* pParentRow = bWithParentRow ? AddParentRow(node, parentManager, pGeneral) : nullptr;
  QtVariantProperty* pTransformations = view.AddGroup(nullptr, WE_PropertiesView::Tr("Transformations"));
  AddTransformations(view, node, pTransformations);
  // The tier belongs to the general group but is added after the parent row, so it comes last
  // there.
  AddTier(view, node, pGeneral);
  view.addProperty(pGeneral);
  view.addProperty(pTransformations);
  // A texture's dimensions are shown, not edited.
  if (node.GetID().GetType() == WS_TYPE_NODE_TEXTURE) {
    // This has to follow addProperty, because the view creates its items for a property only when
    // the property is added; before that the loop would find none. A property can have several
    // items, hence the loop.
    if (QtProperty* pDimensions = view.FindRow(WE_PropertiesView::Tr("Dimensions"), pTransformations)) {
      for (QtBrowserItem* pItem : view.items(pDimensions))
        if (QTreeWidgetItem* pTreeItem = view.treeItem(pItem)) pTreeItem->setDisabled(true);
    }
  }
  QtVariantProperty* pSpecific = view.AddGroup(nullptr, WE_PropertiesView::Tr("Specific Information"));
  // The order of the two tests matters: AddSpecificInformation must run for every node because it
  // creates the rows, and the second test decides only when it returned false.
  if (AddSpecificInformation(view, node, pSpecific) || ShowsEmptySpecificGroup(node.GetID().GetType()))
    view.addProperty(pSpecific);
  return pParentRow;
}
