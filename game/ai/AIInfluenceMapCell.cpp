/*
 * Holds the scores and dirty bits of a 7 by 5 block of squares and walks them for the manager's
 * passes. The root has one child cell per square, and the children's squares together form the
 * fine grid of 49 columns in AIInfluenceMapData, which passes use as a shared scratch layer. Visit
 * carries a request down the tree, RunSquare does one square's work, and s_Resume remembers where
 * a time-sliced walk stopped. After the land density blur the root also collects the darkside
 * pairs that FindDarksidePoint later searches.
 */
#include "game/ai/AIInfluenceMapCell.h"

#include <cstring>

#include "game/ai/AIDebug.h"
#include "game/ai/AIInfluenceMap.h"
#include "game/ai/AIInfluenceMapData.h"
#include "game/equipment/EquipData.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/world/LandscapeCollisionMask.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XTranscendental.h"

static const QebClassInfo s_AIInfluenceMapCellInfo = {
    "AIInfluenceMapCell", 0, sizeof(AIInfluenceMapCell), &CLSID_AIInfluenceMapCell, &g_GameUnit, 0, 0, 0, nullptr,
    nullptr};
XEntityClass AIInfluenceMapCell::c_class(&s_AIInfluenceMapCellInfo, &BaseEntity::c_class,
                                         &QebCreateTracked<AIInfluenceMapCell>, kCategoryEntity, nullptr);

namespace AIInfluenceMapCellLocal {

using D = AIInfluenceMapData;

void Report(int32_t iLine, const char* pszExpression) {
  QebAssertFailed("AIInfluenceMapCell", iLine, pszExpression);
}

// Sets the largest of the 3 x 3 block at (c, r) to 100 and lowers the
// others by one; scanned column by column, bottom to top, a later equal
// value winning.
void MarkPeak(int32_t c, int32_t r) {
  // The caller must make sure that columns up to c + 2 and rows up to r + 2 exist. If all nine
  // values are 90, the top right one becomes 100 and the others 89.
  int32_t bestC = c;
  int32_t bestR = r;
  for (int32_t i = c; i < c + 3; ++i)
    for (int32_t j = r; j < r + 3; ++j)
      if (D::Fine(i, j) >= D::Fine(bestC, bestR)) {
        bestC = i;
        bestR = j;
      }
  for (int32_t i = c; i < c + 3; ++i)
    for (int32_t j = r; j < r + 3; ++j) {
      uint16_t& v = D::Fine(i, j);
      if (i == bestC && j == bestR)
        v = 100;
      else if (v > 0)  // an empty square stays empty rather than wrapping to 65535
        --v;
    }
}

// A wedge bound of the equipment's aim helper, in degrees; 0 when missing.
float WedgeBound(int32_t iEquipId, const char* pszPath) {
  // The path is looked up below the equipment's "Gadget" node. A missing node and a value that is
  // not a number are both reported and give 0.
  float f = 0.0f;
  const QebScript::Datum* pEquip = EquipData::GetDatum(iEquipId);
  const QebScript::Datum* pGadget = pEquip != nullptr ? pEquip->FindChild("Gadget") : nullptr;
  const QebScript::Datum* pNode = pGadget != nullptr ? pGadget->Find(pszPath) : nullptr;
  if (pNode == nullptr || FAILED(pNode->GetValue().ToNumber(f))) {
    Report(__LINE__, "XSUCCEEDED(Result)");
    return 0.0f;
  }
  return f;
}

}  // namespace AIInfluenceMapCellLocal

AIInfluenceMapCell::AIInfluenceMapCell() {
  std::memset(&m_Ld, 0, sizeof(m_Ld));
  std::memset(m_FineIndex, 0, sizeof(m_FineIndex));
}

AIInfluenceMapCell::~AIInfluenceMapCell() { delete[] m_ppChildren; }

void AIInfluenceMapCell::Initialize() {
  // Functions that write m_Ld mark it first, so that a checksum hash kept for a quiet block is not
  // used again after the change.
  MarkLogicalDataWritten();
  std::memset(&m_Ld, 0, sizeof(m_Ld));
  std::memset(m_FineIndex, 0, sizeof(m_FineIndex));
  delete[] m_ppChildren;
  m_ppChildren = nullptr;
}

// A cell does no work of its own in a tick; its passes are driven from the manager through the
// root.
float AIInfluenceMapCell::LogicUpdate(float) { return 1.0f; }

void AIInfluenceMapCell::OnRemoved() {
  // The children belong to the task tree; only the pointer array is ours.
  delete[] m_ppChildren;
  m_ppChildren = nullptr;
}

// Builds one level of cells. The children get no children themselves, so the walk ends at level 1.
// A square whose cell could not be created keeps a null pointer, which GetChild and Visit allow
// for.
void AIInfluenceMapCell::CreateChildren() {
  if (m_ppChildren != nullptr) {
    AIInfluenceMapCellLocal::Report(__LINE__, "m_ppChildren==NULL && \"this cell has already had children\"");
    delete[] m_ppChildren;
  }
  m_ppChildren = new AIInfluenceMapCell*[kSquares];
  for (int32_t k = 0; k < kSquares; ++k) m_ppChildren[k] = nullptr;
  for (int32_t x = 0; x < 7; ++x)
    for (int32_t y = 0; y < 5; ++y) {
      QebPtr<TaskObject> pObject = FlowCreateTaskObject(CLSID_AIInfluenceMapCell, "AIInfluenceMapCell:");
      if (!pObject || !pObject->GetClass()->IsKindOf(&AIInfluenceMapCell::c_class)) continue;
      AIInfluenceMapCell* pChild = static_cast<AIInfluenceMapCell*>(pObject.Get());
      AddChild(pChild);
      m_ppChildren[x + y * 7] = pChild;
      // Gives each square of the child its place in the fine grid, row by row. Child (2, 1),
      // square (3, 4) gets (1 * 5 + 4) * 49 + 2 * 7 + 3 = 458, which is row 9, column 17. The
      // root's own table stays zero, so passes must not write the fine grid from level 0.
      for (int32_t k = 0; k < 7; ++k)
        for (int32_t l = 0; l < 5; ++l)
          pChild->m_FineIndex[l * 7 + k] = static_cast<uint16_t>((y * 5 + l) * 49 + x * 7 + k);
    }
}

AIInfluenceMapCell* AIInfluenceMapCell::GetChild(int32_t x, int32_t y) const {
  if (m_ppChildren == nullptr || x < 0 || x >= 7 || y < 0 || y >= 5) return nullptr;
  return m_ppChildren[x + y * 7];
}

// Maps a score type to its array in m_Scores, or -1 for a type without one. Heat and spread heat
// share array 4, so reading either gives the same value.
int32_t AIInfluenceMapCell::ArrayOf(int32_t iType) {
  switch (iType) {
    case kScore_LandCover: return 0;
    case kScore_Overlay: return 1;
    case kScore_LandDensity: return 2;
    case kScore_Cleared: return 3;
    case kScore_Heat:
    case kScore_HeatSpread: return 4;
    case kScore_Spare: return 5;
    case kScore_Surface: return 6;
    default: return -1;
  }
}

uint8_t AIInfluenceMapCell::GetScore(int32_t sx, int32_t sy, int32_t iType) const {
  if (iType == kScore_NotImplemented) {
    AIInfluenceMapCellLocal::Report(__LINE__, "false && \"Not implemented yet\"");
    return 0;
  }
  const int32_t a = ArrayOf(iType);
  if (a < 0) {
    AIInfluenceMapCellLocal::Report(__LINE__, "false && \"Unhandled score type\"");
    return 0;
  }
  // Squares outside the cell read as 0, without a report.
  if (sx < 0 || sx >= 7 || sy < 0 || sy >= 5) return 0;
  return m_Ld.m_Scores[a][sy * 7 + sx];
}

void AIInfluenceMapCell::SetScore(int32_t sx, int32_t sy, int32_t iType, uint8_t uValue) {
  MarkLogicalDataWritten();
  if (iType == kScore_NotImplemented) {
    AIInfluenceMapCellLocal::Report(__LINE__, "false && \"Not implemented yet\"");
    return;
  }
  // The spread heat is a read-only view of the heat array.
  const int32_t a = iType == kScore_HeatSpread ? -1 : ArrayOf(iType);
  if (a < 0) {
    AIInfluenceMapCellLocal::Report(__LINE__, "false && \"Unhandled score type\"");
    return;
  }
  if (sx < 0 || sx >= 7 || sy < 0 || sy >= 5) return;
  m_Ld.m_Scores[a][sy * 7 + sx] = uValue;
}

void AIInfluenceMapCell::ClearScore(const int32_t* pSx, const int32_t* pSy, const int32_t* pType) {
  const int32_t iFine = *pSy * 49 + *pSx;
  if (iFine < 0 || iFine >= AIInfluenceMapData::kFineCount) {
    AIInfluenceMapCellLocal::Report(__LINE__, "(x >= 0) && (x < kNumGridDivisionsX) && \"x out of bounds\"");
    return;
  }
  SetScore(*pSx, *pSy, *pType, 0);
}

// Bits set on the root's squares reach the children when a pass next descends through them.
void AIInfluenceMapCell::OrDirtyAll(uint32_t uBits) {
  MarkLogicalDataWritten();
  for (uint32_t& w : m_Ld.m_Dirty) w |= uBits;
}

void AIInfluenceMapCell::OrDirty(int32_t iSquare, uint32_t uBits) {
  MarkLogicalDataWritten();
  if (iSquare >= 0 && iSquare < kSquares) m_Ld.m_Dirty[iSquare] |= uBits;
}

void AIInfluenceMapCell::ClearDirty(int32_t iSquare, uint32_t uBits) {
  MarkLogicalDataWritten();
  if (iSquare >= 0 && iSquare < kSquares) m_Ld.m_Dirty[iSquare] &= ~uBits;
}

// Estimates how much of a square is solid from a 3 by 3 pattern of points at -0.4, 0 and 0.4 of
// its size around the centre. Five solid points give 55, nine give 100. The square's dirty bit is
// left set here; Visit clears it through the mask.
void AIInfluenceMapCell::LandCover(const Request& rq, int32_t i, int32_t j) {
  MarkLogicalDataWritten();
  const AIInfluenceMapData::Metrics& m = AIInfluenceMapData::s_Metrics;
  const float w = rq.m_SquareW;
  const float h = rq.m_SquareH;
  const float cx = static_cast<float>(i) * w + rq.m_OriginX + w / 2.0f;
  const float cy = static_cast<float>(j) * h + rq.m_OriginY + h / 2.0f;
  int32_t n = 0;
  for (float mx = -0.4f; mx <= 0.4f; mx += 0.4f)
    for (float my = -0.4f; my <= 0.4f; my += 0.4f)
      if (LandscapeCollisionMask::IsSolidAtWorld(m.m_Left + cx + mx * w, m.m_Bottom + cy + my * h)) ++n;
  const uint8_t uCover = static_cast<uint8_t>(static_cast<float>(n) * 0.11111111f * 100.0f);
  const int32_t idx = j * 7 + i;
  m_Ld.m_Scores[0][idx] = uCover;
  // Written to the fine grid as well, because the blur and the darkside search read their input
  // there.
  AIInfluenceMapData::s_Fine[m_FineIndex[idx]] = uCover;
}

// Does one pass's work on one square. Returns 4 when the walk should go down into the child and 0
// when the square is done. The bits the pass uses up are added to uMask, and Visit clears them
// once the square and anything below it are finished.
int32_t AIInfluenceMapCell::RunSquare(const Request& rq, int32_t i, int32_t j, uint32_t& uMask) {
  MarkLogicalDataWritten();
  const int32_t idx = j * 7 + i;
  uint32_t& dirty = m_Ld.m_Dirty[idx];
  const bool bBelowTarget = rq.m_Level < rq.m_Target;
  uint16_t& fine = AIInfluenceMapData::s_Fine[m_FineIndex[idx]];
  uint8_t* const scores = &m_Ld.m_Scores[0][0];
  auto score = [&](int32_t iArray) -> uint8_t& { return scores[iArray * kSquares + idx]; };
  switch (rq.m_Type) {
    case 1:
      uMask |= kDirty_LandCover;
      if (bBelowTarget) return 4;
      if (dirty & kDirty_LandCover) LandCover(rq, i, j);
      return 0;
    // Has no level test: it clears the squares of the cell it starts in and does not descend.
    case 2:
      uMask |= kDirty_Cleared;
      if (dirty & kDirty_Cleared) {
        score(3) = 0;
        dirty &= ~static_cast<uint32_t>(kDirty_Cleared);
      }
      return 0;
    // Cools the square by 3 and copies it to the fine grid for blurring: 30 becomes 27, and 3 or
    // less becomes 0. The heat bit is neither cleared nor put in the mask, because pass 4 needs it
    // to know which squares to store.
    case 3:
      if (bBelowTarget) return 4;
      if (dirty & kDirty_Heat) {
        const uint8_t h = score(4);
        score(4) = h < 4 ? 0 : static_cast<uint8_t>(h - 3);
        fine = score(4);
      }
      return 0;
    // Stores the blurred heat back from the fine grid and only now clears the heat bit.
    case 4:
      uMask |= kDirty_Heat;
      if (bBelowTarget) return 4;
      if (dirty & kDirty_Heat) {
        score(4) = static_cast<uint8_t>(fine & 0xFF);
        dirty &= ~static_cast<uint32_t>(kDirty_Heat);
      }
      return 0;
    case 7:
      uMask |= kDirty_Surface;
      if (bBelowTarget) return 4;
      if ((dirty & kDirty_Surface) && score(1) != 100) {
        const uint8_t uCover = score(0);
        // A surface square has some cover of its own, is not nearly full, and still has a value in
        // the blurred grid. Cover 55 with overlay 0 and a fine value of 40 gives 100; cover 100
        // gives 0, because 100 is not below 98.
        score(6) = (uCover + score(1) < 98 && fine > 0 && uCover > 0) ? 100 : 0;
        dirty &= ~static_cast<uint32_t>(kDirty_Surface);
      }
      return 0;
    case 9:
      uMask |= kDirty_LandDensity;
      if (bBelowTarget) return 4;
      if (dirty & kDirty_LandDensity) {
        // Runs after the blur and the pair search, so the stored density is the blurred cover with
        // the marked peaks.
        score(2) = static_cast<uint8_t>(fine & 0xFF);
        dirty &= ~static_cast<uint32_t>(kDirty_LandDensity);
      }
      return 0;
    case 13:
      return bBelowTarget ? 4 : 0;
    // A type without a case changes no score and does not descend, so its pass ends in the tick it
    // starts.
    default:
      return 0;
  }
}

// Walks the squares column by column, from the saved position if a pass was suspended. If the
// budget ran out in child (2, 1) at square (3, 4), level 0 holds column 2, row 1 and level 1 holds
// column 3, row 4; the next call goes straight back to that square.
int32_t AIInfluenceMapCell::Visit(const Request& rq) {
  MarkLogicalDataWritten();
  using D = AIInfluenceMapData;
  if (rq.m_Type == kScore_Blur) return kVisit_Finished;
  const int32_t level = rq.m_Level;
  if (level < 0 || level >= D::kLevels) return kVisit_Finished;
  int32_t startI = 0;
  int32_t startJ = 0;
  if (D::s_Resume.m_Flag != 0) {
    startI = D::s_Resume.m_Column[level] < 7 ? D::s_Resume.m_Column[level] : 0;
    startJ = D::s_Resume.m_Row[level] < 5 ? D::s_Resume.m_Row[level] : 0;
    // The flag is dropped at the level where the walk stopped. Children visited later in the same
    // walk must start at square 0, not at the saved one.
    if (level == D::s_Resume.m_Level) D::s_Resume.m_Flag = 0;
  }
  uint32_t uMask = 0;
  for (int32_t i = startI; i < 7; ++i) {
    // The saved row applies to the first column alone; later columns start at row 0.
    for (int32_t j = i == startI ? startJ : 0; j < 5; ++j) {
      const int32_t idx = j * 7 + i;
      bool bDescend = true;
      // While resuming below this level, the square's own work was done before the suspension, so
      // it is skipped and the walk goes straight into the child.
      if (level == D::s_Resume.m_Level) {
        // Tested before the square is run, so the saved square is still to be done and is neither
        // skipped nor done twice.
        if (D::s_TimeSlice && D::s_Resume.m_Visited >= D::kSquaresPerTick) {
          D::s_Resume.m_Column[level] = static_cast<uint16_t>(i);
          D::s_Resume.m_Row[level] = static_cast<uint16_t>(j);
          D::s_Resume.m_Flag = 1;
          D::s_Resume.m_Level = static_cast<uint8_t>(level);
          return kVisit_Suspended;
        }
        // Takes over the parent square's dirty bits; this is how a mark on the root reaches the
        // fine squares.
        m_Ld.m_Dirty[idx] |= rq.m_DirtyBits;
        const int32_t r = RunSquare(rq, i, j, uMask);
        // Only the children's squares count against the budget; root squares are free.
        if (level == 1) ++D::s_Resume.m_Visited;
        if (r == 0 || r == 1) bDescend = false;
      }
      AIInfluenceMapCell* pChild = bDescend && m_ppChildren != nullptr ? m_ppChildren[idx] : nullptr;
      if (pChild != nullptr && level + 1 < D::kLevels) {
        Request child = rq;
        child.m_Level = static_cast<uint8_t>(level + 1);
        child.m_OriginX = static_cast<float>(i) * rq.m_SquareW + rq.m_OriginX;
        child.m_OriginY = static_cast<float>(j) * rq.m_SquareH + rq.m_OriginY;
        child.m_SquareW = D::s_Metrics.m_W49;
        child.m_SquareH = D::s_Metrics.m_H25;
        child.m_DirtyBits = m_Ld.m_Dirty[idx];
        // The position and the deeper level are stored before descending. The child compares its
        // level with m_Level to decide whether to run its squares, and if it suspends, this cell's
        // position is already in place.
        D::s_Resume.m_Column[level] = static_cast<uint16_t>(i);
        D::s_Resume.m_Row[level] = static_cast<uint16_t>(j);
        D::s_Resume.m_Level = static_cast<uint8_t>(level + 1);
        if (pChild->Visit(child) == kVisit_Suspended) return kVisit_Suspended;
        // Back at this level; without this the remaining squares here would be taken for ones
        // already done.
        D::s_Resume.m_Level = static_cast<uint8_t>(level);
      }
      m_Ld.m_Dirty[idx] &= ~uMask;
    }
  }
  return kVisit_Finished;
}

// Splits a position into a child and a square within it. Fine column -1 gives child -1, square 6,
// so the child index alone shows that the position is outside. Such positions are reported but
// still returned, and the caller has to check them.
void AIInfluenceMapCell::GetGridCoords(float fX, float fY, int32_t* pX, int32_t* pY, int32_t* pSx, int32_t* pSy) {
  int32_t iColumn = 0;
  int32_t iRow = 0;
  AIInfluenceMapData::WorldToFine(fX, fY, iColumn, iRow);
  // Floor division, so that a position left of or below the grid maps
  // outside it rather than onto square 0.
  auto floorDiv = [](int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  *pX = floorDiv(iColumn, 7);
  *pSx = iColumn - *pX * 7;
  *pY = floorDiv(iRow, 5);
  *pSy = iRow - *pY * 5;
  using AIInfluenceMapCellLocal::Report;
  if (*pX < 0 || *pX >= 7) Report(__LINE__, "(*x >= 0) && (*x < kNumGridDivisionsX) && \"x out of bounds\"");
  if (*pY < 0 || *pY >= 5) Report(__LINE__, "(*y >= 0) && (*y < kNumGridDivisionsY) && \"y out of bounds\"");
}

uint8_t AIInfluenceMapCell::GetScoreAt(float fX, float fY, int32_t iType) const {
  int32_t x = 0, y = 0, sx = 0, sy = 0;
  GetGridCoords(fX, fY, &x, &y, &sx, &sy);
  // Null for a position outside the grid, which then scores 0.
  const AIInfluenceMapCell* pChild = GetChild(x, y);
  if (pChild == nullptr || sx < 0 || sx >= 7 || sy < 0 || sy >= 5) return 0;
  return pChild->GetScore(sx, sy, iType);
}

// Works in two scans of the blurred fine grid: the first sharpens dense spots into single peaks,
// the second turns dense squares into points. It changes the grid that pass 9 stores afterwards.
void AIInfluenceMapCell::BuildDarksidePairs() {
  MarkLogicalDataWritten();
  using D = AIInfluenceMapData;
  for (int32_t c = 0; c < D::kFineColumns; ++c) {
    bool bHit = false;
    for (int32_t r = 0; r < D::kFineRows; ++r) {
      if ((D::Fine(c, r) & 0xFF) <= 85) continue;
      // Blocks that would reach past the right or top of the grid are not sharpened, but their
      // squares are still skipped.
      if (c + 3 < D::kFineColumns && r < 22) AIInfluenceMapCellLocal::MarkPeak(c, r);
      // Together with the loop's own step this moves on four rows: after a hit at row 10, row 14
      // is next. Columns are skipped the same way, so the 3 by 3 blocks do not overlap.
      r += 3;
      bHit = true;
    }
    if (bHit) c += 3;
  }
  m_Ld.m_PairCount = 0;
  const D::Metrics& m = D::s_Metrics;
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  AIInfluenceMap* pMap = AIInfluenceMap::GetInstance();
  AIDebug* pDebug = AIDebug::GetInstance();
  for (int32_t c = 0; c < D::kFineColumns; ++c)
    for (int32_t r = 0; r < D::kFineRows; ++r) {
      // Peaks set to 100 pass, and so does any other square above 57, so one dense area can yield
      // several points.
      if ((D::Fine(c, r) & 0xFF) <= 57) continue;
      const float y = m.m_Bottom + static_cast<float>(r) * m.m_H25 + m.m_H25 / 2.0f;
      // Points whose centre lies below the water are dropped before the random draw.
      if (pStats != nullptr && y < pStats->GetWaterLevel(false)) continue;
      // Drawn for every candidate so that the stream moves alike on every
      // machine; the value does not decide anything.
      if (pMap != nullptr) (void)pMap->GetRandomFloat();
      const float x = m.m_Left + static_cast<float>(c) * m.m_W49 + m.m_W49 / 2.0f;
      if (pDebug != nullptr) pDebug->AddMarker(x, y, 0, 0, 255, 255, 2.0f);
      // The draw for this square has already been made when the list turns out to be full. Moving
      // this test or the water test across the draw would shift the later numbers of the AI's
      // stream. As the scan goes column by column, a full list holds the leftmost points.
      if (m_Ld.m_PairCount >= kMaxDarksidePairs) {
        AIDebug::Print("[AIInfluenceMapData] No more darkside pairs left; consider extending.\n");
        return;
      }
      m_Ld.m_Pairs[m_Ld.m_PairCount++] = {x, y, static_cast<uint16_t>(c), static_cast<uint16_t>(r)};
      if (pDebug != nullptr) pDebug->AddMarker(x, y, 255, 255, 0, 255, 4.0f);
    }
}

// Picks a point on the side faced, 0 for left and 1 for right. Inside the wedge the nearest point
// wins; past its upper bound the one with the smallest angle does. If no point qualifies, the
// first pair is returned, so true means only that the list is not empty.
bool AIInfluenceMapCell::FindDarksidePoint(float fX, float fY, int32_t iFacing, int32_t iEquipId, float* pX,
                                           float* pY) const {
  if (m_Ld.m_PairCount == 0) return false;
  float fMin = AIInfluenceMapCellLocal::WedgeBound(iEquipId, "AimAngleHelper.Wedges.Wedge0.Min");
  float fMax = AIInfluenceMapCellLocal::WedgeBound(iEquipId, "AimAngleHelper.Wedges.Wedge0.Max");
  // Bounds and angles are compared squared, which makes left and right alike: with bounds 30 and
  // 60 the range is 900 to 3600, and an angle of -45 gives 2025 and fits.
  fMin *= fMin;
  fMax *= fMax;
  const float s = iFacing == 0 ? -1.0f : (iFacing == 1 ? 1.0f : 0.0f);
  int32_t iBest = 0;
  float fBestDistance = 0.0f;
  float fBestAngleSq = 0.0f;
  constexpr float kDegrees = 57.29578f;
  for (int32_t k = 0; k < m_Ld.m_PairCount; ++k) {
    const DarksidePair& p = m_Ld.m_Pairs[k];
    const float dx = p.m_X - fX;
    const float dy = p.m_Y - fY;
    if (!(dx * s > 0.0f)) continue;
    // With dx first the angle is measured from straight up: 0 above the shooter, 45 at equal dx
    // and dy, 90 level.
    const float a = XMath::Atan2(dx, dy) * kDegrees;
    const float aSq = a * a;
    if (aSq >= fMin && aSq <= fMax) {
      const float d = XMath::Sqrt(dx * dx + dy * dy);
      // A best distance of 0 means nothing has been chosen yet.
      if (fBestDistance == 0.0f || d < fBestDistance) {
        iBest = k;
        fBestDistance = d;
        fBestAngleSq = aSq;
      }
    } else if (aSq > fMax) {
      // A point inside the wedge is not replaced here, since its squared angle is at most fMax and
      // this one is larger.
      if (fBestDistance == 0.0f || aSq < fBestAngleSq) {
        iBest = k;
        fBestDistance = XMath::Sqrt(dx * dx + dy * dy);
        fBestAngleSq = aSq;
      }
    }
  }
  *pX = m_Ld.m_Pairs[iBest].m_X;
  *pY = m_Ld.m_Pairs[iBest].m_Y;
  if (AIDebug* pDebug = AIDebug::GetInstance(); pDebug != nullptr) pDebug->AddMarker(*pX, *pY, 255, 0, 0, 255, 8.0f);
  return true;
}

// The count is tested first because it bounds the loop over m_Pairs. Entries beyond it are unused
// and not checked.
bool AIInfluenceMapCell::IsValidBlock(const CellData& data) {
  if (data.m_PairCount > kMaxDarksidePairs) return false;
  for (uint16_t k = 0; k < data.m_PairCount; ++k)
    if (data.m_Pairs[k].m_Column >= AIInfluenceMapData::kFineColumns ||
        data.m_Pairs[k].m_Row >= AIInfluenceMapData::kFineRows)
      return false;
  return true;
}

FLOW_DATA_DEFINE_CHAIN(AIInfluenceMapCell, BaseEntity, m_Ld)

uint32_t AIInfluenceMapCell::RestoreData(const uint8_t* pIn) {
  // Checked in a local copy, so a refused block leaves the current scores and pairs as they were.
  CellData incoming;
  std::memcpy(&incoming, pIn, kOwnDataSize);
  if (IsValidBlock(incoming))
    FlowData::Restore(this, "AIInfluenceMapCell", &m_Ld, pIn, kOwnDataSize);
  else
    AIInfluenceMapCellLocal::Report(__LINE__, "a restored influence-map cell is out of range; refused");
  // Both outcomes skip the same number of bytes, which keeps the base class reading at its own
  // part.
  return kOwnDataSize + BaseEntity::RestoreData(pIn + kOwnDataSize);
}

std::string AIInfluenceMapCell::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "AIInfluenceMapCell";
  // Base members follow the own block, so the offset is rebased before it is passed on.
  return BaseEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

void AIInfluenceMapCell::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseEntity::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
