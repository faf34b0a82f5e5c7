/*
 * Decides which child is shown, and draws or searches that one. BuildChildOrder makes a shuffled
 * list of child indices, PickNextChild steps a position through it and ChildAt turns the entry
 * into a node. The choice state steers the rest: with no choice made the node can draw its icon,
 * when hidden it draws nothing, and when shown it passes tinted drawing to the child. The
 * direction picks start from the shown child, so they need a successful PickNextChild first.
 */
#include "common/worldsystem/WS_SGNodeRandom.h"

#include <cmath>

#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_NodeIcon.h"
#include "common/worldsystem/WS_RandomTable.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_SGNodeBranch.h"
#include "common/worldsystem/WS_SGNodePlacement.h"
#include "common/worldsystem/WS_SGNodePrefab.h"
#include "common/worldsystem/WS_SGNodeRoot.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "qeb/xbase/QebAssert.h"

namespace WS_SGNodeRandomDetail {

// Without a table every draw is 0: a shuffle then swaps nothing and the children keep their
// natural order, and a direction pick takes the first candidate that qualifies.
uint32_t NextRandom() {
  WS_RandomTable* pTable = WS_RandomTable::GetInstance();
  return pTable ? pTable->Next() : 0u;
}

// The direction picks' one workspace (one pick at a time, as the random
// generator makes them).
struct Candidates {
  WS_SGNodeBase* apNodes[WS_SGNodeRandom::kMaxCandidates] = {};
  // Only the entries below this count belong to the current pick; those above it may be left over
  // from an earlier one.
  uint32_t uCount = 0;
};
Candidates g_Candidates;

void MarkDirty(WS_SGNodeBase& node) {
  node.SetFlags(WS_SGFLAG_ALL);
  if (WS_SceneGraph* pGraph = node.GetSceneGraph()) pGraph->SetDirty();
}

}  // namespace WS_SGNodeRandomDetail

WS_SGNodeRandom::WS_SGNodeRandom() { WS_SGNodeRandom::ResetToDefaults(); }

XIDBase* WS_SGNodeRandom::Clone() const {
  auto* pNode = new WS_SGNodeRandom();
  pNode->Assign(*this);
  return pNode;
}

void WS_SGNodeRandom::Assign(const WS_SGNodeRandom& other) {
  if (&other == this) return;
  CopyFrom(other);
  m_pIconResource = other.m_pIconResource;
  m_eChoiceState = other.m_eChoiceState;
  m_uWorldContextId = other.m_uWorldContextId;
  // The copy's shown child is the source's until it picks one of its own.
  m_CurrentlyActiveChild = other.m_CurrentlyActiveChild;
  // Position, order, count and built flag belong together, so the copy goes on in the cycle where
  // the source stands. PickNextChild compares the count with the copy's own children and builds a
  // new order if they differ.
  m_uChoicePosition = other.m_uChoicePosition;
  m_ChildOrder = other.m_ChildOrder;
  m_uNumberOfChildren = other.m_uNumberOfChildren;
  m_bChildOrderBuilt = other.m_bChildOrderBuilt;
}

void WS_SGNodeRandom::ResetToDefaults() {
  m_uWorldContextId = 0;
  m_pIconResource = nullptr;
  m_CurrentlyActiveChild = nullptr;
  WS_SGNodeBase::ResetToDefaults();
  SetColour(WS_Colour{1.0f, 1.0f, 1.0f, 1.0f});
  m_uNumberOfChildren = 0;
  // With the flag down, the next pick or hide builds the order again and overwrites the old
  // entries and position.
  m_bChildOrderBuilt = false;
  m_eChoiceState = kChoice_None;
  // The order and the position stay as they were.
}

// The result of the base read is dropped; success depends only on the presence of this kind's own
// object.
bool WS_SGNodeRandom::SerialiserIn(const Json::Value& value) {
  (void)WS_SGNodeBase::SerialiserIn(value);
  if (!WS_StructuralJson::HasKindObject(value, "WS_SGNodeRandom")) return false;
  m_uWorldContextId = WS_Json::GetUInt(value["WS_SGNodeRandom"], "m_uWorldContextId", 0);
  return true;
}

bool WS_SGNodeRandom::SerialiserOut(Json::Value& value) const {
  // The base write is an argument here, so it has finished before WriteKind starts and its result
  // is handed in.
  if (!WS_StructuralJson::WriteKind(*this, value, WS_SGNodeBase::SerialiserOut(value))) return false;
  value["WS_SGNodeRandom"]["m_uWorldContextId"] = Json::UInt(m_uWorldContextId);
  return true;
}

// Walks the sibling list from the first child and gives null when the index lies past the end.
WS_SGNodeBase* WS_SGNodeRandom::ChildAt(uint32_t uIndex) const {
  WS_SGNodeBase* pChild = GetFirstChild();
  for (uint32_t i = 0; pChild && i < uIndex; ++i) pChild = pChild->GetNextSibling();
  return pChild;
}

// Fills the list with 0 to n - 1 and shuffles it, so each child comes up exactly once per cycle.
// On failure the built flag is not raised, so the next call tries again.
bool WS_SGNodeRandom::BuildChildOrder() {
  m_uNumberOfChildren = CountChildren();
  if (m_uNumberOfChildren == 0 || m_uNumberOfChildren >= kMaxChildren) {
    QEB_ASSERT(0 && "m_uNumberOfChildren > 0 && m_uNumberOfChildren < 50");
    return false;
  }
  m_ChildOrder.resize(m_uNumberOfChildren);
  for (uint32_t i = 0; i < m_uNumberOfChildren; ++i) m_ChildOrder[i] = static_cast<int32_t>(i);
  ShuffleChildOrder();
  m_uChoicePosition = 0;
  m_bChildOrderBuilt = true;
  return true;
}

void WS_SGNodeRandom::ShuffleChildOrder() {
  const uint32_t n = static_cast<uint32_t>(m_ChildOrder.size());
  // For 5 children this makes 50 steps and takes 100 draws from the table, since both numbers are
  // drawn even when they name the same entry. An empty order runs no step, so the modulo by n
  // never meets 0.
  for (uint32_t uStep = 0; uStep < 10 * n; ++uStep) {
    const uint32_t a = WS_SGNodeRandomDetail::NextRandom();
    const uint32_t b = WS_SGNodeRandomDetail::NextRandom();
    const uint32_t i = a % n, j = b % n;
    if (i != j) std::swap(m_ChildOrder[i], m_ChildOrder[j]);
  }
}

bool WS_SGNodeRandom::PickNextChild() {
  using namespace WS_SGNodeRandomDetail;
  // Children added or removed since the order was built: the order is built
  // again, so that a removed child is never used.
  if (m_bChildOrderBuilt && CountChildren() != m_uNumberOfChildren) m_bChildOrderBuilt = false;
  if (m_bChildOrderBuilt) {
    if (m_uNumberOfChildren == 0 || m_uNumberOfChildren >= kMaxChildren) {
      QEB_ASSERT(0 && "m_uNumberOfChildren > 0 && m_uNumberOfChildren < 50");
      return false;
    }
    // Wraps to the start without a new shuffle: with 3 children and the order 2, 0, 1, position 2
    // goes back to 0 and child 2 is shown again.
    m_uChoicePosition = (m_uChoicePosition + 1) % m_uNumberOfChildren;
  } else if (!BuildChildOrder()) {
    return false;
  }
  const int32_t k = m_ChildOrder[m_uChoicePosition];
  WS_SGNodeBase* pChosen = ChildAt(static_cast<uint32_t>(k));
  m_CurrentlyActiveChild = dynamic_cast<WS_SGNodePrefab*>(pChosen);
  if (pChosen != nullptr && m_CurrentlyActiveChild == nullptr) QEB_ASSERT(0 && "m_CurrentlyActiveChild");
  QEB_ASSERT(m_CurrentlyActiveChild != NULL && "m_CurrentlyActiveChild != NULL");
  // When the cast gave null, no child equals the shown one, so this loop hides them all.
  for (WS_SGNodeBase* pChild = GetFirstChild(); pChild; pChild = pChild->GetNextSibling()) {
    const bool bShown = pChild == m_CurrentlyActiveChild;
    pChild->SetActive(bShown);
    pChild->SetEditable(bShown);
    pChild->SetInvisible(!bShown);
    pChild->SetPosition2D(0.0f, 0.0f);
  }
  // A chosen child that is not a prefab leaves nothing shown.
  if (m_CurrentlyActiveChild == nullptr) return false;
  // Reached only with a shown child. On the failing path above the choice state is not changed, so
  // a node hidden beforehand stays hidden.
  MarkDirty(*m_CurrentlyActiveChild);
  MarkDirty(*this);
  m_eChoiceState = kChoice_Shown;
  return true;
}

void WS_SGNodeRandom::HideAllChildren() {
  // The result is ignored because hiding has to work even when no order can be made. An order
  // built here stands at position 0, and the next PickNextChild advances from there.
  if (!m_bChildOrderBuilt) (void)BuildChildOrder();
  for (WS_SGNodeBase* pChild = GetFirstChild(); pChild; pChild = pChild->GetNextSibling()) {
    pChild->SetActive(false);
    pChild->SetEditable(false);
    pChild->SetInvisible(true);
    pChild->SetPosition2D(0.0f, 0.0f);
  }
  WS_SGNodeRandomDetail::MarkDirty(*this);
  // Only the choice is dropped; the order and position stay, so the next pick continues the cycle.
  m_CurrentlyActiveChild = nullptr;
  m_eChoiceState = kChoice_Hidden;
}

// Leaves the children's own flags as they are. Lowering the built flag makes the next pick shuffle
// again instead of continuing the old cycle.
void WS_SGNodeRandom::ClearChoice() {
  m_eChoiceState = kChoice_None;
  m_CurrentlyActiveChild = nullptr;
  m_bChildOrderBuilt = false;
}

template <class T>
T* WS_SGNodeRandom::PickMarkerInDirection(const float afDirection[2], float fMinDot, float fBestMinDot) {
  using namespace WS_SGNodeRandomDetail;
  Candidates& c = g_Candidates;
  c.uCount = 0;
  WS_SGNodeBase* pRoot = m_CurrentlyActiveChild;
  if (pRoot == nullptr) {
    QEB_ASSERT(0 && "rootNode");
    return nullptr;
  }
  QEB_ASSERT(pRoot->IsActive() && "rootNode->isActive()");
  const float fLength = std::sqrt(afDirection[0] * afDirection[0] + afDirection[1] * afDirection[1]);
  QEB_ASSERT(static_cast<double>(fLength) >= 0.99 && "direction.Magnitude() >= 0.99");
  WS_VisitSubtreeOfClass<T>(
      pRoot,
      [&](T* pMarker) {
        if (c.uCount < kMaxCandidates) c.apNodes[c.uCount++] = pMarker;
      },
      [](WS_SGNodeBase*) { return true; });
  const XVector3f root = pRoot->GetFinalPosition();
  WS_SGNodeBase* pBest = nullptr;
  float fBestDot = 0.0f;
  uint32_t uKept = 0;
  for (uint32_t i = 0; i < c.uCount; ++i) {
    const XVector3f at = c.apNodes[i]->GetFinalPosition();
    float dx = at.x - root.x, dy = at.y - root.y;
    const float fSquare = dx * dx + dy * dy;
    // A marker practically on top of the root has no direction: it is not normalised, which avoids
    // a division by zero and leaves its dot product near 0.
    if (fSquare > 1e-9f) {
      const float fLen = std::sqrt(fSquare);
      dx /= fLen;
      dy /= fLen;
    }
    // The cosine of the angle to the wanted direction. For direction (1, 0) and a marker offset of
    // (3, 4), the length is 5, the unit offset (0.6, 0.8) and the result 0.6.
    const float fDot = dx * afDirection[0] + dy * afDirection[1];
    // The best marker is noted before the filter below can clear its slot, so it survives as the
    // fallback. As the best value starts at 0, a marker sideways or behind never qualifies. A
    // marker at 0.6 with fMinDot 0.7 and fBestMinDot 0.5 is filtered out but returned when nothing
    // else was kept.
    if (fDot > fBestDot && fDot > fBestMinDot) {
      pBest = c.apNodes[i];
      fBestDot = fDot;
    }
    if (fDot < fMinDot)
      c.apNodes[i] = nullptr;
    else
      ++uKept;
  }
  if (uKept == 0) return static_cast<T*>(pBest);
  uint32_t uPick = NextRandom() % uKept;
  // Counts down over the kept slots only: with uPick 1, the first kept marker is passed over and
  // the second returned.
  for (uint32_t i = 0; i < c.uCount; ++i) {
    if (c.apNodes[i] == nullptr) continue;
    if (uPick-- == 0) return static_cast<T*>(c.apNodes[i]);
  }
  return nullptr;
}

WS_SGNodeBranch* WS_SGNodeRandom::PickBranchInDirection(const float afDirection[2], float fMinDot,
                                                        float fBestMinDot) {
  return PickMarkerInDirection<WS_SGNodeBranch>(afDirection, fMinDot, fBestMinDot);
}

WS_SGNodePlacement* WS_SGNodeRandom::PickPlacementInDirection(const float afDirection[2], float fMinDot,
                                                              float fBestMinDot) {
  return PickMarkerInDirection<WS_SGNodePlacement>(afDirection, fMinDot, fBestMinDot);
}

void WS_SGNodeRandom::Update(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                             float fParentAngle) {
  // The position is zeroed before the base pass so that this pass already works from it; with no
  // choice made the node keeps its own position.
  if (m_eChoiceState == kChoice_Shown || m_eChoiceState == kChoice_Hidden) SetPosition2D(0.0f, 0.0f);
  WS_SGNodeBase::Update(pParentFlags, bParentActive, parentMatrix, fParentAngle);
}

bool WS_SGNodeRandom::Render() {
  if (!WS_NodeIcon::IsRandomInformationShown()) return true;
  // The icon stands for a node without a choice, so once a variant is shown or hidden there is
  // nothing to draw here and the call still reports success.
  if (m_eChoiceState == kChoice_Shown || m_eChoiceState == kChoice_Hidden) return true;
  return WS_NodeIcon::Render(*this, m_pIconResource, WS_NodeIcon::kDefaultIcon, true);
}

bool WS_SGNodeRandom::RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) {
  if (m_eChoiceState == kChoice_Hidden) return false;
  // A shown state without a child, which SetChoiceState can produce, falls through to the icon.
  if (m_eChoiceState == kChoice_Shown && m_CurrentlyActiveChild != nullptr)
    return m_CurrentlyActiveChild->RenderWithColour(colour, bToOverlayLayer, bRecurse);
  return WS_NodeIcon::RenderWithColour(*this, m_pIconResource, colour, bToOverlayLayer, bRecurse);
}
