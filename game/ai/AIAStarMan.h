// The A* path planner. This game gives it no graph: planning and stepping
// report that no search exists and produce no path, so its path stack stays
// empty and the jet-pack move ends as soon as it reads it. Building a path
// from parent chains and the open list work, for the day a graph exists.
#pragma once

#include <cstdint>

#include "game/ai/AICommandStack.h"
#include "game/ai/AIHeap.h"
#include "game/ai/AIPathPlanner.h"

class AIAStarMan : public AIPathPlanner {
 public:
  static constexpr int32_t kClosed = 2;
  static constexpr int32_t kMinPathNodes = 6;
  static constexpr int32_t kMaxPathNodes = 40;

  struct Node {
    int32_t m_State;
    int32_t m_Parent;  // -1: none
    int32_t m_Word2;
    int32_t m_Word3;
  };

  AIAStarMan();
  ~AIAStarMan() override;
  static AIAStarMan* GetInstance() { return c_pTheInstance; }

  bool Plan(int32_t, int32_t, int32_t, int32_t) override;
  // Answers finished; found tells whether the goal was reached.
  bool Step(bool& bFound) override;
  bool BuildPath() override;
  void ClearPath() { m_Path.Clear(); }
  const AICommandStack& GetPath() const { return m_Path; }

  // The graph to search: nCount nodes (taken over; freed with the C
  // allocator), the goal index. Used by tests and by a future graph builder.
  void SetGraph(Node* pNodes, int32_t nCount, int32_t iGoal);
  AIHeap& GetOpenList() { return m_OpenList; }

 private:
  Node* m_pNodes = nullptr;
  int32_t m_NodeCount = 0;
  AIHeap m_OpenList;
  int32_t m_Goal = -1;
  AICommandStack m_Path;
  int32_t m_Field0 = 0;
  int32_t m_Field1 = 0;
  static inline AIAStarMan* c_pTheInstance = nullptr;
};
