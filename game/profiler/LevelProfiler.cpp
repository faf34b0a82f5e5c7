/*
 * Measures how long two code sections take during a level and places the level on a score scale
 * against a stored table of levels. Between BeginLevel and EndLevel each finished pair of sections
 * adds one sample to the histograms. EndLevel turns them into statistics, folds those into the
 * level's record, refits the scores and saves the table. The fit then converts the level's band
 * mean into a position, which GetResult hands out once enough levels are usable. BeginLevel has to
 * come first, because it loads the table and clears the histograms.
 */
#include "game/profiler/LevelProfiler.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/matchspec/MatchSpec.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XFile.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "sys/base/SysByteOrder.h"
#include "sys/base/SysClock.h"

namespace {

constexpr uint64_t kUnset = 0xFFFFFFFFull;  // low word all ones, high word 0
constexpr float X_EPS = 1e-9f;
// The target of the fitted line: the logic tick length.
constexpr float kTarget = 1.0f / 60.0f;
const float kInitialScores[LevelProfiler::kLevels] = {2.9f, 5.0f, 8.9f, 5.2f, 10.0f, 7.7f, 8.0f,
                                                      9.4f, 1.9f, 0.7f, 7.7f, 3.5f,  2.8f, 5.9f,
                                                      6.7f, 5.4f, 3.4f, 7.9f, 0.0f,  2.4f};

LevelProfiler::MissionIdSource g_pfnMissionId = &LevelProfiler::MatchMissionId;
std::string g_sDatabaseFile = LevelProfiler::kDatabaseName;

void Report(int iLine, const char* pszText) {
  QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), iLine, pszText);
}

void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The five statistics of one histogram; nMeanDivisorTotal is histogram A's total.
void HistogramStatistics(const uint32_t* pCounts, uint32_t uTotalA, float* pOut) {
  uint64_t n = 0;
  for (int i = 0; i < LevelProfiler::kBuckets; ++i) n += pCounts[i];
  const uint64_t c95 = static_cast<uint64_t>(static_cast<double>(n) * 0.95);
  const uint64_t c99 = static_cast<uint64_t>(static_cast<double>(n) * 0.99);
  uint64_t weighted = 0, band = 0, f = 0;
  uint64_t p95 = 0, p99 = 0;
  bool found95 = false, found99 = false;
  // f and g are the numbers of samples before and through bucket i. With 96 samples in bucket 10
  // and 4 in bucket 15, c95 is 95 and c99 is 99. Bucket 10 adds 10 * 1 to the band and bucket 15
  // adds 15 * 3, so the band is 55 over 4 samples, a band mean of 1.375.
  for (int i = 0; i < LevelProfiler::kBuckets; ++i) {
    const uint64_t count = pCounts[i];
    const uint64_t g = f + count;
    weighted += static_cast<uint64_t>(i) * count;
    const bool is95 = !found95 && f <= c95 && c95 < g;
    const bool is99 = !found99 && f < c99 && c99 <= g;
    if (is95 && is99) {
      // Both percentiles in one bucket: the band lies wholly inside it.
      p95 = p99 = static_cast<uint64_t>(i);
      band += static_cast<uint64_t>(i) * (c99 - c95);
      found95 = found99 = true;
    } else if (is95) {
      p95 = static_cast<uint64_t>(i);
      band += static_cast<uint64_t>(i) * (g - c95);
      found95 = true;
    } else if (is99) {
      p99 = static_cast<uint64_t>(i);
      band += static_cast<uint64_t>(i) * (c99 - f);
      found99 = true;
    } else if (found95 && !found99) {
      band += static_cast<uint64_t>(i) * count;
    }
    f = g;
  }
  const uint32_t overflow = pCounts[LevelProfiler::kBuckets - 1];
  // Every division is guarded: the database never receives NaN.
  const int64_t meanDivisor = static_cast<int64_t>(uTotalA) - static_cast<int64_t>(overflow);
  pOut[LevelProfiler::kMean] =
      meanDivisor > 0 ? 0.1f * static_cast<float>(weighted) / static_cast<float>(meanDivisor) : 0.0f;
  pOut[LevelProfiler::kPercentile95] = static_cast<float>(p95) * 0.1f;
  pOut[LevelProfiler::kPercentile99] = static_cast<float>(p99) * 0.1f;
  pOut[LevelProfiler::kBandMean] =
      c99 > c95 ? 0.1f * static_cast<float>(band) / static_cast<float>(c99 - c95) : 0.0f;
  pOut[LevelProfiler::kOverflow] = n > 0 ? static_cast<float>(overflow) / static_cast<float>(n) : 0.0f;
}

}  // namespace

LevelProfiler* LevelProfiler::c_pTheInstance = nullptr;

LevelProfiler::LevelProfiler() {
  m_uSection1Start = m_uSection1Time = m_uSection2Start = m_uSection2Time = kUnset;
  std::memset(m_auHistogramA, 0, sizeof(m_auHistogramA));
  std::memset(m_auHistogramB, 0, sizeof(m_auHistogramB));
  std::memset(m_afStatistics, 0, sizeof(m_afStatistics));
  std::memset(m_ComparisonLevels, 0, sizeof(m_ComparisonLevels));
  std::memcpy(m_afScores, kInitialScores, sizeof(m_afScores));
}

LevelProfiler* LevelProfiler::Create() {
  QEB_ASSERT(c_pTheInstance == 0);
  if (!c_pTheInstance) c_pTheInstance = new LevelProfiler();
  return c_pTheInstance;
}

void LevelProfiler::Destroy() {
  delete c_pTheInstance;
  c_pTheInstance = nullptr;
}

LevelProfiler* LevelProfiler::GetInstance() { return c_pTheInstance; }

int32_t LevelProfiler::MatchMissionId() {
  // Only a match that is set up (locked, or in its final stage) has a
  // MissionID to read.
  switch (MatchSpec::GetState()) {
    case MatchSpec::kState_Match_Lock:
    case MatchSpec::kState_Final_Open:
    case MatchSpec::kState_Final_Sync: {
      const uint32_t uMission = MatchSpec::GetMissionID();
      // An ID beyond the int32_t range counts as no mission, since the cast could not keep its
      // value.
      return uMission > static_cast<uint32_t>(INT32_MAX) ? 0 : static_cast<int32_t>(uMission);
    }
    default:
      return 0;
  }
}

void LevelProfiler::SetMissionIdSource(MissionIdSource pfnSource) {
  g_pfnMissionId = pfnSource ? pfnSource : &LevelProfiler::MatchMissionId;
}

void LevelProfiler::SetDatabaseFile(const std::string& sName) { g_sDatabaseFile = sName; }

const std::string& LevelProfiler::GetDatabaseFile() { return g_sDatabaseFile; }

void LevelProfiler::ResetTimers() {
  m_uSection1Start = m_uSection1Time = m_uSection2Start = m_uSection2Time = kUnset;
}

// Unfinished timings are dropped on a pause, else the first sample after it could include the
// paused time.
void LevelProfiler::SetPaused(bool bPaused) {
  m_bActive = !bPaused;
  if (bPaused) ResetTimers();
}

void LevelProfiler::StartSection1() {
  if (m_bActive) m_uSection1Start = static_cast<uint64_t>(sys::ClockTicks());
}

void LevelProfiler::EndSection1() {
  if (m_bActive && m_uSection1Start != kUnset)
    m_uSection1Time = static_cast<uint64_t>(sys::ClockTicks()) - m_uSection1Start;
}

void LevelProfiler::StartSection2() {
  if (m_bActive) m_uSection2Start = static_cast<uint64_t>(sys::ClockTicks());
}

// Section 1 must be finished before section 2 ends, or no sample is recorded. Both times are
// cleared after a sample, so one section 1 time cannot be counted twice.
void LevelProfiler::EndSection2() {
  if (!m_bActive || m_uSection2Start == kUnset) return;
  m_uSection2Time = static_cast<uint64_t>(sys::ClockTicks()) - m_uSection2Start;
  if (m_uSection1Time != kUnset) {
    RecordSample(m_uSection1Time, m_uSection2Time);
    m_uSection1Time = m_uSection2Time = kUnset;
  }
}

void LevelProfiler::RecordSample(uint64_t uSection1Us, uint64_t uSection2Us) {
  // Each bucket spans 100 microseconds and the 0.5 rounds to the nearest: 300 and 520 give 8.7, so
  // bucket 8, which the statistics read as 0.8. The limit is tested on the double, because
  // converting one too large for an int is undefined.
  const double fBucket =
      static_cast<double>(uSection1Us) * 0.01 + static_cast<double>(uSection2Us) * 0.01 + 0.5;
  const int bucket = fBucket >= kBuckets - 1 ? kBuckets - 1 : static_cast<int>(fBucket);
  ++m_auHistogramA[bucket];
  ++m_auHistogramB[bucket];
}

void LevelProfiler::BeginLevel() {
  // Loading has to precede the lookup below, because it fills the records and fits the scores.
  if (!m_ComparisonLevelsLoaded) Load();
  const int32_t level = g_pfnMissionId();
  // Level numbers start at 1. A level of the table without rounds gets -1, meaning no position. A
  // level outside the table keeps the last position only when it is the same level again.
  if (level >= 1 && level <= kLevels)
    m_fPosition = m_ComparisonLevels[level - 1].uRounds > 0 ? m_afScores[level - 1] : -1.0f;
  else if (level != m_iLastLevel)
    m_fPosition = -1.0f;
  m_iLastLevel = level;
  std::memset(m_auHistogramA, 0, sizeof(m_auHistogramA));
  std::memset(m_auHistogramB, 0, sizeof(m_auHistogramB));
  m_bActive = true;
  ResetTimers();
}

void LevelProfiler::ComputeStatistics() {
  uint32_t totalA = 0;
  for (uint32_t c : m_auHistogramA) totalA += c;
  HistogramStatistics(m_auHistogramA, totalA, m_afStatistics);
  HistogramStatistics(m_auHistogramB, totalA, m_afStatistics + 5);
  m_uFrames = totalA;
  m_uStatisticsValid = 1;
}

void LevelProfiler::EndLevel() {
  m_bActive = false;
  ResetTimers();
  ComputeStatistics();
  // Too short a run leaves the record, the file and the position as they were; its statistics are
  // computed all the same.
  if (m_uFrames < kMinFrames) return;
  const int32_t level = g_pfnMissionId();
  if (level >= 1 && level <= kLevels) {
    LevelRecord& r = m_ComparisonLevels[level - 1];
    const uint32_t rounds = r.uRounds;
    const float fRounds = static_cast<float>(rounds);
    // A database of extreme values would overflow the running means: such a
    // record keeps its values, so that the file written back still loads.
    LevelRecord updated = r;
    bool bFinite = true;
    for (int i = 0; i < kStatistics; ++i) {
      // A running mean over the rounds: three rounds at 16.0 and a new value of 20.0 give (3 * 16
      // + 20) / 4 = 17.0.
      updated.afStats[i] = (fRounds * r.afStats[i] + m_afStatistics[i]) / (fRounds + 1.0f);
      bFinite = bFinite && std::isfinite(updated.afStats[i]);
    }
    updated.iFrames = static_cast<int32_t>((static_cast<int64_t>(rounds) * r.iFrames + m_uFrames) /
                                           (static_cast<int64_t>(rounds) + 1));
    updated.uRounds = rounds + 1;
    // At the largest round count the addition wraps to 0, which would mark the level as never
    // played, so the record is left as it is.
    if (bFinite && rounds != 0xFFFFFFFFu) r = updated;
    Fit();
    Save();
  }
  // Inverts the fitted line with the band mean of this run, not the averaged one. A level outside
  // the table gets a position too, if a fit exists. A result below 0 is raised to 0, but there is
  // no upper limit, so a run with a larger band mean than the highest level's can exceed 10.
  if (m_bFitValid && std::fabs(m_Grad) > X_EPS) {
    const float p = (m_afStatistics[5 + kBandMean] - m_fIntercept) / m_Grad;
    if (std::isfinite(p)) m_fPosition = p > 0.0f ? p : 0.0f;
  }
}

// Finds the lowest and highest band mean, spreads the scores between them from 0 to 10, then fits
// a line of band mean over score. With a lowest of 12 and a highest of 20, a level at 14 scores 10
// * 2 / 8 = 2.5. The usable points lie on one line apart from rounding, here with gradient 0.8 and
// intercept 12.
void LevelProfiler::Fit() {
  const int kBand = 5 + kBandMean;
  bool any = false;
  float lo = 0.0f, hi = 0.0f;
  for (const LevelRecord& r : m_ComparisonLevels) {
    if (r.uRounds == 0 || !(r.afStats[kBand] > X_EPS)) continue;
    if (!any || r.afStats[kBand] < lo) lo = r.afStats[kBand];
    if (!any || r.afStats[kBand] > hi) hi = r.afStats[kBand];
    any = true;
  }
  for (int i = 0; i < kLevels; ++i) {
    const LevelRecord& r = m_ComparisonLevels[i];
    // The score -1 marks a level without a usable record, and the fit below leaves it out. When
    // all band means are equal they score 10, which avoids dividing by zero.
    if (r.uRounds == 0 || !(r.afStats[kBand] > X_EPS))
      m_afScores[i] = -1.0f;
    else
      m_afScores[i] = hi > lo ? 10.0f * (r.afStats[kBand] - lo) / (hi - lo) : 10.0f;
  }
  uint32_t n = 0;
  float sx = 0.0f, sy = 0.0f, sxx = 0.0f, sxy = 0.0f;
  for (int i = 0; i < kLevels; ++i) {
    const LevelRecord& r = m_ComparisonLevels[i];
    if (r.iFrames <= static_cast<int32_t>(kMinFrames) - 1 || m_afScores[i] < 0.0f) continue;
    const float x = m_afScores[i], y = r.afStats[kBand];
    ++n;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  m_uUsableLevels = n;
  m_bFitValid = false;
  const float fn = static_cast<float>(n);
  // Zero when all usable levels share one score, as a single level scoring 10 does (1 * 100 - 10 *
  // 10); no line can be drawn then.
  const float denominator = fn * sxx - sx * sx;
  if (n > 0 && std::fabs(denominator) > X_EPS) {
    m_bFitValid = true;
    m_Grad = (fn * sxy - sy * sx) / denominator;
    m_fIntercept = (sy - m_Grad * sx) / fn;
    QEB_ASSERT(fabs(m_Grad) > X_EPS);
    if (std::fabs(m_Grad) > X_EPS) m_fTargetScore = (kTarget - m_fIntercept) / m_Grad;
    // Sums of extreme (finite) database values overflow: no fit is better
    // than one of infinities.
    if (!std::isfinite(denominator) || !std::isfinite(m_Grad) || !std::isfinite(m_fIntercept) ||
        !std::isfinite(m_fTargetScore))
      m_bFitValid = false;
  }
}

bool LevelProfiler::GetResult(float& fPosition, float& fTarget, int32_t& iLevelsNeeded) const {
  fPosition = -1.0f;
  fTarget = -1.0f;
  // Six usable levels are required; with four, the caller is told that two more are needed and
  // both positions stay at -1.
  iLevelsNeeded = m_uUsableLevels < 6 ? 6 - static_cast<int32_t>(m_uUsableLevels) : 0;
  if (!m_bFitValid || iLevelsNeeded != 0) return false;
  fPosition = m_fPosition;
  fTarget = m_fTargetScore;
  return true;
}

void LevelProfiler::ToBytes(const LevelRecord* pLevels, uint8_t* pOut) {
  for (int i = 0; i < kLevels; ++i) {
    uint8_t* p = pOut + i * kRecordBytes;
    PutU32(p, static_cast<uint32_t>(pLevels[i].iFrames));
    PutU32(p + 4, pLevels[i].uRounds);
    for (int s = 0; s < kStatistics; ++s) {
      uint32_t bits;
      std::memcpy(&bits, &pLevels[i].afStats[s], 4);
      PutU32(p + 8 + 4 * s, bits);
    }
  }
}

bool LevelProfiler::FromBytes(const uint8_t* pIn, uint32_t uSize, LevelRecord* pLevels) {
  if (!pIn || uSize < kDatabaseBytes) return false;
  // Decoding goes into a local copy first, so a rejected table leaves the caller's records
  // untouched. One negative frame count or one value that is not finite rejects the whole table,
  // since either would carry on into the running means.
  LevelRecord levels[kLevels];
  for (int i = 0; i < kLevels; ++i) {
    const uint8_t* p = pIn + i * kRecordBytes;
    levels[i].iFrames = static_cast<int32_t>(GetU32(p));
    levels[i].uRounds = GetU32(p + 4);
    if (levels[i].iFrames < 0) return false;
    for (int s = 0; s < kStatistics; ++s) {
      uint32_t bits = GetU32(p + 8 + 4 * s);
      std::memcpy(&levels[i].afStats[s], &bits, 4);
      if (!std::isfinite(levels[i].afStats[s])) return false;
    }
  }
  std::memcpy(pLevels, levels, sizeof(levels));
  return true;
}

void LevelProfiler::Load() {
  if (m_ComparisonLevelsLoaded) {
    Report(__LINE__, "!m_ComparisonLevelsLoaded");
    return;
  }
  if (g_sDatabaseFile.empty()) return;
  XFile inFile;
  QebQuietFileFailures(true);
  const HRESULT hr = inFile.Open(g_sDatabaseFile.c_str(), kOpen_Read | kOpen_NoFileEvent);
  QebQuietFileFailures(false);
  // A missing database leaves the table empty and not loaded: the next
  // level tries again.
  if (SysFailed(hr) || !inFile.IsOpen()) return;
  // One byte more than the table tells a longer file from an exact one.
  std::vector<uint8_t> bytes(kDatabaseBytes + 1);
  uint32_t got = 0;
  // A read may return fewer bytes than asked for, so it is repeated until the buffer is full or
  // nothing more comes.
  while (got < bytes.size()) {
    uint32_t n = 0;
    if (SysFailed(inFile.Read(bytes.data() + got, static_cast<uint32_t>(bytes.size()) - got, &n)) || n == 0)
      break;
    got += n;
  }
  inFile.Close();
  if (got < kDatabaseBytes)
    Report(__LINE__, "!inFile.fail() && !inFile.eof() && inFile.gcount() == sizeof(m_ComparisonLevels)");
  else if (got > kDatabaseBytes)
    Report(__LINE__, "inFile.eof()");
  // A short or damaged database is not used: the table starts empty and the
  // next save replaces the file.
  if (!FromBytes(bytes.data(), got < kDatabaseBytes ? got : kDatabaseBytes, m_ComparisonLevels))
    std::memset(m_ComparisonLevels, 0, sizeof(m_ComparisonLevels));
  // Set after a damaged database too, so the next BeginLevel does not load again over records
  // gathered since.
  m_ComparisonLevelsLoaded = true;
  Fit();
}

void LevelProfiler::Save() const {
  if (g_sDatabaseFile.empty()) return;
  uint8_t bytes[kDatabaseBytes];
  ToBytes(m_ComparisonLevels, bytes);
  XFile outFile;
  QebQuietFileFailures(true);
  const HRESULT hr = outFile.Open(g_sDatabaseFile.c_str(), kOpen_Write | kOpen_NoFileEvent);
  QebQuietFileFailures(false);
  uint32_t written = 0;
  const bool bOk = SysSucceeded(hr) && outFile.IsOpen() &&
                   SysSucceeded(outFile.Write(bytes, sizeof(bytes), &written)) && written == sizeof(bytes) &&
                   outFile.Flush() >= 0;
  // Closed outside the chain above, so that a failed write still releases the file.
  if (outFile.IsOpen()) outFile.Close();
  if (!bOk) Report(__LINE__, "!outFile.fail()");
}
