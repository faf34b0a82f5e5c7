// The influence map's shared working state: the grid geometry taken from
// the landscape bounds, the 49 x 25 fine grid of level-1 squares with its
// blur, and the resume table that carries a time-sliced pass from one logic
// tick to the next.
//
// There is one instance, used on the logic-tick thread only; the manager
// copies the resume table into and out of its logical block around each
// tick, so a restored snapshot resumes where it was saved.
#pragma once

#include <cstdint>

struct CollisionRect;

struct AIInfluenceMapData {
  static constexpr int32_t kNumGridDivisionsX = 7;
  static constexpr int32_t kNumGridDivisionsY = 5;
  static constexpr int32_t kSquaresPerCell = kNumGridDivisionsX * kNumGridDivisionsY;
  static constexpr int32_t kFineColumns = kNumGridDivisionsX * kNumGridDivisionsX;  // 49
  static constexpr int32_t kFineRows = kNumGridDivisionsY * kNumGridDivisionsY;     // 25
  static constexpr int32_t kFineCount = kFineColumns * kFineRows;
  static constexpr int32_t kLevels = 3;
  // Level-1 squares one tick may visit while the time slice is on.
  static constexpr uint8_t kSquaresPerTick = 35;

  struct Metrics {
    float m_Left, m_Top, m_Right, m_Bottom;
    float m_W, m_W7, m_W49, m_H, m_H5, m_H25, m_InvW49, m_InvH25;
  };
  struct Resume {
    uint16_t m_Column[kLevels];
    uint16_t m_Row[kLevels];
    uint8_t m_Flag;
    uint8_t m_Level;
    uint8_t m_Visited;  // level-1 squares visited in the current tick
  };

  static Metrics s_Metrics;
  static uint16_t s_Fine[kFineCount];
  static uint16_t s_Blur[kFineCount];
  static Resume s_Resume;
  static bool s_TimeSlice;

  // Clears the fine grid, the blur grid and the resume table, and turns the
  // time slice on (a new round starts from nothing).
  static void ResetAll();
  static uint16_t& Fine(int32_t iColumn, int32_t iRow) { return s_Fine[iRow * kFineColumns + iColumn]; }
  // The fine column and row of a world position, unclamped (a position on
  // the right or top edge gives 49 or 25).
  static void WorldToFine(float fX, float fY, int32_t& iColumn, int32_t& iRow);
};

// W, W/7, W/49, H, H/5, H/25, 49/W, 25/H from the landscape bounds.
void ComputeInfluenceGridMetrics(const CollisionRect& bounds);
// A separable gaussian blur of radius r over the fine grid, every term
// truncated to an integer before it is summed.
void BlurInfluenceGrid(int32_t r);
