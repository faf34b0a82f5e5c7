// The level profiler: measures the per-frame work while a mission level is
// played, keeps frame-time statistics for up to 20 comparison levels
// (MissionID 1 to 20) in the profile database file, and fits a straight line
// between each level's score and its frame time to estimate where this
// machine stands.
//
// One instance (Create / Destroy / GetInstance), main thread only.
#pragma once

#include <cstdint>
#include <string>

class LevelProfiler {
 public:
  static constexpr int kLevels = 20;
  static constexpr int kBuckets = 200;
  static constexpr int kStatistics = 10;
  static constexpr uint32_t kMinFrames = 4000;
  static constexpr uint32_t kRecordBytes = 48;
  static constexpr uint32_t kDatabaseBytes = kLevels * kRecordBytes;  // 960
  // Statistics, five per histogram (A at 0, B at 5).
  enum Statistic { kMean = 0, kPercentile95 = 1, kPercentile99 = 2, kBandMean = 3, kOverflow = 4 };

  // One comparison level as stored in the database (48 bytes, little-endian).
  struct LevelRecord {
    int32_t iFrames;
    uint32_t uRounds;
    float afStats[kStatistics];
  };

  // Where the current level's MissionID comes from (by default the MatchSpec's,
  // see MatchMissionId).
  using MissionIdSource = int32_t (*)();
  // The profile database, opened through the engine's root storage.
  static constexpr const char* kDatabaseName = "common:/ProfileDB_0";

  static LevelProfiler* Create();
  static void Destroy();
  static LevelProfiler* GetInstance();

  // The MissionID of the match that is set up (locked or in its final
  // stage); 0 while no match is.
  static int32_t MatchMissionId();
  // Replaces the MissionID source (null restores MatchMissionId).
  static void SetMissionIdSource(MissionIdSource pfnSource);
  // The name the database is read from and written to through the root
  // storage (kDatabaseName by default; empty: nothing is loaded or saved).
  static void SetDatabaseFile(const std::string& sName);
  static const std::string& GetDatabaseFile();

  void BeginLevel();
  void EndLevel();
  void SetPaused(bool bPaused);
  void StartSection1();
  void EndSection1();
  void StartSection2();
  // Ends the second section and records the frame's sample.
  void EndSection2();
  // Counts one frame whose two sections took these microseconds.
  void RecordSample(uint64_t uSection1Us, uint64_t uSection2Us);
  bool GetResult(float& fPosition, float& fTarget, int32_t& iLevelsNeeded) const;
  void ResetTimers();

  // Inspection.
  bool IsActive() const { return m_bActive; }
  uint32_t GetFrames() const { return m_uFrames; }
  uint32_t GetUsableLevels() const { return m_uUsableLevels; }
  bool IsFitValid() const { return m_bFitValid; }
  bool AreComparisonLevelsLoaded() const { return m_ComparisonLevelsLoaded; }
  float GetStatistic(int i) const { return m_afStatistics[i]; }
  float GetPosition() const { return m_fPosition; }
  float GetGradient() const { return m_Grad; }
  float GetIntercept() const { return m_fIntercept; }
  float GetScore(int i) const { return m_afScores[i]; }
  uint32_t GetBucket(int i) const { return m_auHistogramA[i]; }
  const LevelRecord& GetLevel(int i) const { return m_ComparisonLevels[i]; }

  // The database form of the table (960 bytes) and back; FromBytes refuses
  // (false, table unchanged) a block with a non-finite or negative value.
  static void ToBytes(const LevelRecord* pLevels, uint8_t* pOut);
  static bool FromBytes(const uint8_t* pIn, uint32_t uSize, LevelRecord* pLevels);

 private:
  LevelProfiler();
  void ComputeStatistics();
  void Fit();
  void Load();
  void Save() const;

  static LevelProfiler* c_pTheInstance;

  bool m_bActive = false;
  uint64_t m_uSection1Start, m_uSection1Time, m_uSection2Start, m_uSection2Time;
  uint32_t m_auHistogramA[kBuckets];
  uint32_t m_auHistogramB[kBuckets];
  int32_t m_iLastLevel = -1;
  uint32_t m_uUsableLevels = 0;
  uint32_t m_uFrames = 0;
  uint32_t m_uStatisticsValid = 0;
  float m_afStatistics[kStatistics];
  LevelRecord m_ComparisonLevels[kLevels];
  bool m_ComparisonLevelsLoaded = false;
  bool m_bFitValid = false;
  float m_Grad = 0.0f;
  float m_fIntercept = 0.0f;
  float m_fPosition = -1.0f;
  float m_fTargetScore = -1.0f;
  float m_afScores[kLevels];
};
