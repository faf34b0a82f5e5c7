/*
 * Fills the property pane with rows for one random-start node and gives the editable rows
 * callbacks that write a change straight back into that node. AddProperties lays out the node-wide
 * rows and then hands over to AddChain once per chain. A row gets its value before its callback is
 * attached, so building the pane stores nothing. The callbacks keep the node's address and plain
 * chain and step indices, so the node must outlive the rows, and its current data is fetched again
 * at the time of an edit.
 */
#include "editor/WE_RandomStartSheet.h"

#include <QPointF>
#include <algorithm>

#include "common/worldsystem/WS_SGNodeRandomStart.h"
#include "editor/WE_PropertiesView.h"
#include "editor/propertybrowser/QtVariantProperty.h"

namespace {

// The range goes in before the value, because the int property manager bounds a value to the range
// in force: a value of 130 in a 0 to 100 row shows as 100. The caller attaches the row's action
// after this returns, so this first setValue does not reach the node.
QtVariantProperty* AddIntRow(WE_PropertiesView& view, QtProperty* pParent, const QString& label, int iMin, int iMax,
                             int iValue, const QString& tip) {
  QtVariantProperty* pRow = view.AddRow(pParent, QVariant::Int, label, 0, tip);
  view.GetVariantManager().setAttribute(pRow, QStringLiteral("minimum"), iMin);
  view.GetVariantManager().setAttribute(pRow, QStringLiteral("maximum"), iMax);
  pRow->setValue(iValue);
  return pRow;
}

QtVariantProperty* AddPercentRow(WE_PropertiesView& view, QtProperty* pParent, const QString& label, float fValue,
                                 const QString& tip) {
  return AddIntRow(view, pParent, label, 0, 100, WE_RandomStartSheet::ToPercent(fValue), tip);
}

// Adds the rows of one chain. The reference to the chain serves only to fill the rows now; the
// callbacks capture uChain instead, because changing the number of chains can move the node's
// chain storage and leave a kept reference dangling. The label counts from 1, so index 0 reads
// "Chain [1]".
void AddChain(WE_PropertiesView& view, WS_SGNodeRandomStart& node, uint32_t uChain, QtProperty* pGroup) {
  WS_SGNodeRandomStart* pNode = &node;
  const WS_RandomChain& chain = node.GetChains()[uChain];
  QtVariantProperty* pChain = view.AddGroup(pGroup, WE_PropertiesView::Tr("Chain [%1]").arg(uChain + 1));

  QtVariantProperty* pName = view.AddRow(pChain, QVariant::String, QStringLiteral("Chain Step Name"),
                                         QString::fromUtf8(chain.m_Name.c_str()), WE_PropertiesView::Tr("Chain Name"));
  view.SetRowAction(pName, [pNode, pName, uChain] {
    pNode->SetChainName(uChain, pName->value().toString().toUtf8().constData());
  });

  QtVariantProperty* pEnabled =
      view.AddRow(pChain, QVariant::Bool, QStringLiteral("Enabled"), chain.m_Enabled, WE_PropertiesView::Tr("Direction"));
  view.SetRowAction(pEnabled, [&view, pNode, pEnabled, uChain] {
    pNode->SetChainEnabled(uChain, pEnabled->value().toBool());
    // The angle and step rows exist only for an enabled chain, so switching the value changes the
    // set of rows and not just their contents.
    view.RequestRebuild();
  });

  QtVariantProperty* pDirection =
      view.AddRow(pChain, QVariant::PointF, WE_PropertiesView::Tr("Direction"),
                  QPointF(chain.m_vDirection[0], chain.m_vDirection[1]), WE_PropertiesView::Tr("Direction (X, Y)"));
  // The point row has one sub-property per coordinate; both are set to move by 0.1, which suits
  // components of a unit vector.
  for (QtProperty* pComponent : pDirection->subProperties())
    view.GetVariantManager().setAttribute(pComponent, QStringLiteral("singleStep"), 0.1);
  view.SetRowAction(pDirection, [pNode, pDirection, uChain] {
    // Stored at unit length; (0, 0) stays.
    const QPointF p = pDirection->value().toPointF();
    pNode->SetChainDirection(uChain, static_cast<float>(p.x()), static_cast<float>(p.y()));
  });
  // A disabled chain ends here with its name, switch and direction rows. Its steps stay in the
  // node and show again once it is enabled.
  if (!chain.m_Enabled) return;

  QtVariantProperty* pAngle = AddIntRow(view, pChain, WE_PropertiesView::Tr("Max Angle Variation"), 0, 90,
                                        chain.m_MaxAngleVariation, WE_PropertiesView::Tr("Max Angle Variation"));
  view.SetRowAction(pAngle, [pNode, pAngle, uChain] { pNode->SetChainMaxAngleVariation(uChain, pAngle->value().toInt()); });

  const int iSteps = static_cast<int>(std::min<size_t>(chain.m_Steps.size(), WE_RandomStartSheet::kMaxSteps));
  QtVariantProperty* pMaxSteps = AddIntRow(view, pChain, WE_PropertiesView::Tr("Max Steps"), 0,
                                           WE_RandomStartSheet::kMaxSteps, iSteps, WE_PropertiesView::Tr("RandomChain Max Steps"));
  view.SetRowAction(pMaxSteps, [&view, pNode, pMaxSteps, uChain] {
    // The typed number is clamped before the cast to unsigned, since a negative one would turn
    // into a huge step count.
    pNode->SetChainNumberOfSteps(uChain, static_cast<uint32_t>(std::clamp(pMaxSteps->value().toInt(), 0,
                                                                         WE_RandomStartSheet::kMaxSteps)));
    view.RequestRebuild();
  });
  if (chain.m_Steps.empty()) return;

  QtVariantProperty* pSteps = view.AddGroup(pChain, WE_PropertiesView::Tr("RandomChain Steps"));
  for (uint32_t uStep = 0; uStep < chain.m_Steps.size(); ++uStep) {
    const WS_RandomResourceDef& step = chain.m_Steps[uStep];
    QtVariantProperty* pStep = view.AddGroup(pSteps, QStringLiteral("RandomChain Step [%1]").arg(uStep + 1));
    // Choosing another group must keep the step's probability, so the current one is read back and
    // passed along. The indices are checked first because the chain or step may have gone since
    // the row was made; such a late edit is dropped.
    view.AddRandomGroupProperty(pStep, step.m_Filename.c_str(), [pNode, uChain, uStep](const char* pszName) {
      const auto& chains = pNode->GetChains();
      if (uChain >= chains.size() || uStep >= chains[uChain].m_Steps.size()) return;
      pNode->SetChainStep(uChain, uStep, pszName, chains[uChain].m_Steps[uStep].m_SpawnProbability);
    });
    QtVariantProperty* pProbability = AddPercentRow(view, pStep, WE_PropertiesView::Tr("Probability"),
                                                    step.m_SpawnProbability, WE_PropertiesView::Tr("Spawn Probability"));
    view.SetRowAction(pProbability, [pNode, pProbability, uChain, uStep] {
      const auto& chains = pNode->GetChains();
      if (uChain >= chains.size() || uStep >= chains[uChain].m_Steps.size()) return;
      // The step's group stays.
      const std::string strName = chains[uChain].m_Steps[uStep].m_Filename.c_str();
      // The group name is passed from a local copy: a pointer into the step's own string could be
      // invalidated while SetChainStep replaces that same string.
      pNode->SetChainStep(uChain, uStep, strName.c_str(),
                          WE_RandomStartSheet::FromPercent(pProbability->value().toInt()));
    });
  }
}

}  // namespace

// The cast drops the fraction: 0.5 gives 50, while 0.999 gives 99.9 and so 99. The finer stored
// value survives as long as the row is not edited, since only an edit writes FromPercent's result.
int WE_RandomStartSheet::ToPercent(float fValue) { return static_cast<int>(fValue * 100.0f); }

float WE_RandomStartSheet::FromPercent(int iPercent) { return static_cast<float>(iPercent) / 100.0f; }

bool WE_RandomStartSheet::AddProperties(WE_PropertiesView& view, WS_SGNodeRandomStart& node, QtProperty* pGroup) {
  WS_SGNodeRandomStart* pNode = &node;
  QtEnumPropertyManager& enums = view.GetEnumManager();
  QtProperty* pSize = view.AddDropDown(pGroup, QStringLiteral("Node Size Group"),
                                       {WE_PropertiesView::Tr("Small"), WE_PropertiesView::Tr("Medium"),
                                        WE_PropertiesView::Tr("Large")},
                                       node.GetRandomMapSize());
  view.SetRowAction(pSize, [pNode, pSize, &enums] {
    // The enum manager reports -1 when no entry is chosen; that is no size and is not stored.
    const int iIndex = enums.value(pSize);
    if (iIndex >= 0) pNode->SetRandomMapSize(iIndex);
  });

  QtVariantProperty* pPlacement = AddPercentRow(view, pGroup, WE_PropertiesView::Tr("Placement Tolerance"),
                                                node.GetPlacementNodeTolerance(), WE_PropertiesView::Tr("Placement Variation"));
  view.SetRowAction(pPlacement, [pNode, pPlacement] {
    pNode->SetPlacementNodeTolerance(FromPercent(pPlacement->value().toInt()));
  });
  QtVariantProperty* pBranch = AddPercentRow(view, pGroup, WE_PropertiesView::Tr("Branch Tolerance"),
                                             node.GetBranchNodeTolerance(), WE_PropertiesView::Tr("Branch Variation"));
  view.SetRowAction(pBranch, [pNode, pBranch] { pNode->SetBranchNodeTolerance(FromPercent(pBranch->value().toInt())); });

  QtVariantProperty* pOrigin = view.AddGroup(pGroup, QStringLiteral("Origin Node"));
  const WS_RandomResourceDef& origin = node.GetOriginNodeDef();
  // The node stores the origin's group and probability through one setter, so each of the two rows
  // reads the other's current value and passes it back unchanged.
  view.AddRandomGroupProperty(pOrigin, origin.m_Filename.c_str(), [pNode](const char* pszName) {
    pNode->SetOriginNodeDef(pszName, pNode->GetOriginNodeDef().m_SpawnProbability);
  });
  QtVariantProperty* pProbability = AddPercentRow(view, pOrigin, WE_PropertiesView::Tr("Probability"),
                                                  origin.m_SpawnProbability, WE_PropertiesView::Tr("Spawn Probability"));
  view.SetRowAction(pProbability, [pNode, pProbability] {
    // Copied for the same reason as in a chain step: the setter replaces the string this text
    // comes from.
    const std::string strName = pNode->GetOriginNodeDef().m_Filename.c_str();
    pNode->SetOriginNodeDef(strName.c_str(), FromPercent(pProbability->value().toInt()));
  });
  QtVariantProperty* pAngle = view.AddRow(pOrigin, QVariant::Int, WE_PropertiesView::Tr("Angle Variation"), 0);
  // This row has a lower bound only, so it does not use AddIntRow, which sets both ends. The
  // callback repeats the bound with std::max.
  view.GetVariantManager().setAttribute(pAngle, QStringLiteral("minimum"), 0);
  pAngle->setValue(node.GetOriginNodeMaxAngleVariation());
  view.SetRowAction(pAngle, [pNode, pAngle] { pNode->SetOriginNodeMaxAngleVariation(std::max(0, pAngle->value().toInt())); });

  // The size is cut to the row's upper limit before it is narrowed to int, so the shown count fits
  // the range given below.
  const int iChains = static_cast<int>(std::min<size_t>(node.GetChains().size(), 100));
  QtVariantProperty* pCount =
      AddIntRow(view, pGroup, WE_PropertiesView::Tr("Chain Count"), 0, 100, iChains, WE_PropertiesView::Tr("Chain Count"));
  view.SetRowAction(pCount, [&view, pNode, pCount] {
    pNode->SetNumberOfChains(static_cast<uint32_t>(std::clamp(pCount->value().toInt(), 0, 100)));
    // Each chain has its own group of rows, so a new count needs the pane built again to add or
    // drop groups.
    view.RequestRebuild();
  });
  for (uint32_t uChain = 0; uChain < node.GetChains().size(); ++uChain) AddChain(view, node, uChain, pGroup);
  return true;
}
