// One cell of the AI's influence map: 7 x 5 squares over a rectangle of the
// landscape, each with small scores (land cover, land density, heat,
// surface...) and dirty bits that tell the passes which squares to redo.
//
// The root cell covers the landscape and has 35 children, one per square,
// that divide it again (the level-1 squares, whose values also live in the
// shared fine grid). Only the root holds darkside pairs: points deep in
// the land and above the water that digging shots aim for.
//
// A pass visits the squares column by column; with the time slice on it
// stops after 35 level-1 squares and resumes there on the next tick.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_AIInfluenceMapCell = {
    0x215B87E0, 0xE3A7, 0x421A, {0x82, 0x6E, 0xCB, 0x66, 0x21, 0xB2, 0x79, 0x2F}};

class AIInfluenceMapCell : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(AIInfluenceMapCell, XEntityClass)

 public:
  enum ScoreType : int32_t {
    kScore_LandCover = 1,
    kScore_Cleared = 2,
    kScore_Heat = 3,
    kScore_HeatSpread = 4,
    kScore_Overlay = 5,
    kScore_Blur = 6,
    kScore_Surface = 7,
    kScore_NotImplemented = 8,
    kScore_LandDensity = 9,
    kScore_Spare = 10,
  };
  enum DirtyBit : uint32_t {
    kDirty_LandCover = 0x02,
    kDirty_SurfaceLink = 0x04,
    kDirty_Surface = 0x08,
    kDirty_LandDensity = 0x20,
    kDirty_Cleared = 0x40,
    kDirty_Heat = 0x80,
  };
  enum VisitResult : int32_t { kVisit_Finished = 1, kVisit_Suspended = 2 };

  static constexpr int32_t kSquares = 35;
  static constexpr int32_t kScoreArrays = 7;
  static constexpr uint16_t kMaxDarksidePairs = 512;

  struct DarksidePair {
    float m_X, m_Y;
    uint16_t m_Column, m_Row;
  };
  static_assert(sizeof(DarksidePair) == 12);

  // The logical block: snapshotted, compared and checksummed.
  struct CellData {
    // Land cover, overlay, land density, cleared, heat, spare, surface.
    uint8_t m_Scores[kScoreArrays][kSquares];
    uint8_t m_Pad0[3];
    uint32_t m_Dirty[kSquares];
    DarksidePair m_Pairs[kMaxDarksidePairs];
    uint16_t m_PairCount;
    uint16_t m_Pad1;
  };
  static_assert(offsetof(CellData, m_Dirty) == 248);
  static_assert(offsetof(CellData, m_Pairs) == 388);
  static_assert(offsetof(CellData, m_PairCount) == 6532);
  static_assert(sizeof(CellData) == 6536);
  static constexpr uint32_t kOwnDataSize = sizeof(CellData);

  // What a pass hands to the cells it visits.
  struct Request {
    uint32_t m_Word;
    int32_t m_Type;
    uint8_t m_Level;
    uint8_t m_Target;
    float m_OriginX, m_OriginY;  // relative to the landscape's left and bottom
    float m_SquareW, m_SquareH;
    uint32_t m_DirtyBits;
  };

  AIInfluenceMapCell();
  ~AIInfluenceMapCell() override;

  void Initialize() override;
  float LogicUpdate(float) override;
  void OnRemoved() override;
  // Every write to the block is in this class's own functions, which mark it.
  bool MarksLogicalWrites() const override { return true; }
  TASK_DECLARE_LOGICAL_DATA()

  // Root only: creates the 35 children as task children.
  void CreateChildren();
  AIInfluenceMapCell* GetChild(int32_t x, int32_t y) const;
  int32_t Visit(const Request& request);

  uint8_t GetScore(int32_t sx, int32_t sy, int32_t iType) const;
  void SetScore(int32_t sx, int32_t sy, int32_t iType, uint8_t uValue);
  void ClearScore(const int32_t* pSx, const int32_t* pSy, const int32_t* pType);
  void OrDirtyAll(uint32_t uBits);
  void OrDirty(int32_t iSquare, uint32_t uBits);
  void OrDirty(int32_t sx, int32_t sy, uint32_t uBits) { OrDirty(sy * 7 + sx, uBits); }
  void ClearDirty(int32_t iSquare, uint32_t uBits);
  uint32_t GetDirty(int32_t iSquare) const { return iSquare >= 0 && iSquare < kSquares ? m_Ld.m_Dirty[iSquare] : 0; }
  uint16_t GetFineIndex(int32_t iSquare) const { return m_FineIndex[iSquare]; }

  // The level-0 square and the level-1 square inside its child of a world
  // position; asserts when any lies outside the grid.
  static void GetGridCoords(float fX, float fY, int32_t* pX, int32_t* pY, int32_t* pSx, int32_t* pSy);
  // Root only: 0 for a square outside the grid.
  uint8_t GetScoreAt(float fX, float fY, int32_t iType) const;

  // Root only: peak marking on the blurred fine grid, then the pairs.
  void BuildDarksidePairs();
  // Root only: the pair a digging weapon facing that way should aim for.
  bool FindDarksidePoint(float fX, float fY, int32_t iFacing, int32_t iEquipId, float* pX, float* pY) const;
  uint16_t GetDarksidePairCount() const { return m_Ld.m_PairCount; }
  const DarksidePair& GetDarksidePair(int32_t i) const { return m_Ld.m_Pairs[i]; }

  // Whether a block from outside may be restored: the pair count and every
  // pair's fine square within range.
  static bool IsValidBlock(const CellData& data);

 private:
  // Which score array a type reads (-1: none).
  static int32_t ArrayOf(int32_t iType);
  // The square operation of a pass; adds its dirty bit to the mask.
  int32_t RunSquare(const Request& request, int32_t i, int32_t j, uint32_t& uMask);
  void LandCover(const Request& request, int32_t i, int32_t j);

  CellData m_Ld;
  uint16_t m_FineIndex[kSquares];
  AIInfluenceMapCell** m_ppChildren = nullptr;
};
