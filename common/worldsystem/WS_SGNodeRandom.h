// Holds alternative prefabs as its children and shows one at a time. A
// random prefab holds one of these per world context; when the piece is
// randomised its node for the current context hides every child and shows
// the next one of a shuffled order (built once from the world's random
// table, then cycled), and the random generator asks it for a branch or
// placement marker inside the shown child that lies in a wanted direction.
#pragma once

#include <cstdint>
#include <vector>

#include "common/worldsystem/WS_SGNodeBase.h"

class WSRM_Texture;
class WS_SGNodeBranch;
class WS_SGNodePlacement;
class WS_SGNodePrefab;

class WS_SGNodeRandom : public WS_SGNodeBase {
 public:
  enum ChoiceState : int32_t { kChoice_None = 0, kChoice_Shown = 2, kChoice_Hidden = 3 };
  // A random node works with 1 to kMaxChildren - 1 children.
  static constexpr uint32_t kMaxChildren = 50;
  // The direction picks consider the first this many markers of the walk.
  static constexpr uint32_t kMaxCandidates = 20;

  WS_SGNodeRandom();
  ~WS_SGNodeRandom() override = default;
  XIDBase* Clone() const override;
  bool SerialiserIn(const Json::Value& value) override;
  bool SerialiserOut(Json::Value& value) const override;
  void ResetToDefaults() override;
  void Update(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
              float fParentAngle) override;
  bool Render() override;
  bool RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) override;
  void Assign(const WS_SGNodeRandom& other);

  // Counts the children and shuffles their order; false (reported) for 0
  // children or kMaxChildren and more.
  bool BuildChildOrder();
  // 10 x n swaps of two entries drawn from the world's random table.
  void ShuffleChildOrder();
  // Shows the next child of the order (the first after a build) and hides
  // the others; false when no child could be shown.
  bool PickNextChild();
  void HideAllChildren();
  void ClearChoice();
  // A marker in the shown child lying towards the direction (a unit
  // vector): the candidates at least minDot along it, one of them drawn at
  // random; when none is, the best one beyond bestMinDot (or none).
  WS_SGNodeBranch* PickBranchInDirection(const float afDirection[2], float fMinDot, float fBestMinDot);
  WS_SGNodePlacement* PickPlacementInDirection(const float afDirection[2], float fMinDot, float fBestMinDot);

  int32_t GetChoiceState() const { return m_eChoiceState; }
  void SetChoiceState(int32_t iState) { m_eChoiceState = iState; }
  uint32_t GetWorldContextId() const { return m_uWorldContextId; }
  void SetWorldContextId(uint32_t uId) { m_uWorldContextId = uId; }
  WS_SGNodePrefab* GetCurrentlyActiveChild() const { return m_CurrentlyActiveChild; }
  const std::vector<int32_t>& GetChildOrder() const { return m_ChildOrder; }
  uint32_t GetChoicePosition() const { return m_uChoicePosition; }
  bool IsChildOrderBuilt() const { return m_bChildOrderBuilt; }

 private:
  template <class T>
  T* PickMarkerInDirection(const float afDirection[2], float fMinDot, float fBestMinDot);
  WS_SGNodeBase* ChildAt(uint32_t uIndex) const;

  WSRM_Texture* m_pIconResource = nullptr;
  int32_t m_eChoiceState = kChoice_None;
  uint32_t m_uWorldContextId = 0;
  WS_SGNodePrefab* m_CurrentlyActiveChild = nullptr;
  uint32_t m_uChoicePosition = 0;
  std::vector<int32_t> m_ChildOrder;
  uint32_t m_uNumberOfChildren = 0;
  bool m_bChildOrderBuilt = false;
};
