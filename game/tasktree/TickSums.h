// The logical state at the end of each logic tick of a round, for checking
// that two runs of a match agree tick for tick: one hash over every logical
// block with the tick's number, and a chain over the round's hashes so far
// (a difference at any tick shows in every later chain value). The blocks'
// own checksums (a cryptographic digest each) would cost milliseconds a
// tick; this hash reads the same bytes in a fraction of that. What it reads
// of an object is TaskObject::SaveSummedData: its logical data without what
// does not count while unused (a free pool entry's leftovers, a list's
// empty slots; inside a block, the entries of its tables that no rule reads,
// written so while the sums read it: IsSumming), hashed where its blocks lie
// (TaskObject::StreamSummedData, the same bytes without the copy). Each
// object's bytes are hashed on their own, and the state hash adds up one
// part per object, made of that hash and the object's place in snapshot
// order: an object read again changes the sum by its own part, so a tick
// costs what it reads, not what the tree holds.
//
// An object whose data is known to stay as it is keeps its hash, used again
// without the object being visited: a class whose writes all mark the
// object (TaskObject::MarksLogicalWrites), an object whose logical data is
// its flags byte alone (every change of the flags marks it), and one whose
// objects are untouched while not active until their flags change or a
// restore writes them (TaskObject::KeepsDataWhileResting, a pool's spare
// never put in play). A mark (TaskObject::MarkLogicalDataWritten, also made by every
// change of the flags, a resume and a restore, and where an object's logical
// data comes or goes) lands in a byte list beside the kept order, so the hash
// reads only the marked objects and those that are read every tick. The
// state hash is the same either way. The tree's snapshot order is kept while
// no link changes (TaskMan::GetTreeEdits), and made again keeping the hashes
// of the objects still in it.
//
// A kept hash is trusted only so far: every tick a sweep reads again every
// kSweepTicks-th place of the order, so each kept hash is read afresh
// within kSweepTicks ticks whatever marks were made. A write that left no
// mark is then in the sums that much later at most, never missed, and is
// reported as a stale hash. A check (SetCheck) hashes every kept object
// afresh every N ticks and reports one whose data changed behind its kept
// hash at once.
//
// With a file open (the program's "/TICKSUMS:<file>" option), the task
// manager has every tick of a running round written as one text line,
// "<round> <tick> <hash> <chain>" (decimal, decimal, eight hex digits,
// eight hex digits; tick 0 is the first tick the round runs). The round logic
// says when a round runs and when it is over.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

class TaskObject;
class TaskMan;

class TickSums {
 public:
  // A hash of the logical state: the logical blocks of the tree's objects
  // (as a snapshot holds them, without the snapshot's own preparation) in
  // snapshot order, seeded with the tick's number. Equal states give equal
  // hashes; it reads the blocks only.
  static uint32_t StateHash(uint32_t uTick, TaskObject* pRoot);
  // The same hash, using and keeping the resting objects' hashes, but for
  // the tick's share of the sweep (SetSweep), read again; with the check,
  // every kept hash. A kept hash read again is compared with the object's
  // data (the fresh one counts), and the stale ones counted (the first's
  // place in snapshot order, else kNoObject). The check also compares each
  // object's bytes hashed in place with its copy (TaskObject's
  // StreamSummedData against SaveSummedData): one that differs counts as
  // stale, and is copied from then on.
  static constexpr uint32_t kNoObject = 0xFFFFFFFFu;
  static uint32_t KeptStateHash(uint32_t uTick, TaskObject* pRoot, bool bCheck = false, uint32_t* pStale = nullptr,
                                uint32_t* pFirstStale = nullptr, const char** ppszFirstStaleClass = nullptr);
  // The hash of one object's bytes: eight independent 64-bit lanes over
  // 64-byte stripes, run side by side by the processor's widest vector unit
  // (HashBytes); every way gives the plain loop's value (HashBytesBy, a way
  // the host lacks runs the plain loop).
  enum class HashWay { kPlain, kAvx2, kAvx512 };
  static bool HasHashWay(HashWay eWay);
  static uint64_t HashBytes(const uint8_t* p, uint32_t uSize);
  static uint64_t HashBytesBy(HashWay eWay, const uint8_t* p, uint32_t uSize);
  // The same hash of bytes given in pieces, one after another: the value of
  // the pieces' concatenation, however it is split. An object's blocks are
  // added where they lie (TaskObject::StreamSummedData), with no walk for
  // their size first: small pieces are gathered in a buffer of the stream's
  // own, so that the lanes start once for many of them, and a piece of
  // kInPlaceMin bytes or more, or too big for what is left of the buffer,
  // is hashed where it lies (the part stripe in front of it completed from
  // it, the part stripe after it kept). (A block copied to the buffer and
  // read back at once by the lanes' wide loads cost more than the second
  // start of the lanes: the loads wait for the copy's narrower stores.)
  class Stream {
   public:
    Stream();
    explicit Stream(HashWay eWay);
    // (Inline while a small piece fits the buffer: a block of a size known
    // where it is added is copied there without a call.)
    void Add(const void* p, uint32_t uSize) {
      if (uSize == 0) return;
      if (uSize > kBufferSize - m_uBuffered || uSize >= kInPlaceMin) return AddPastBuffer(p, uSize);
      std::memcpy(m_Buffer + m_uBuffered, p, uSize);
      m_uBuffered += uSize;
      m_uSize += uSize;
    }
    // Empty again, for the next object's bytes.
    void Restart() {
      m_uBuffered = 0;
      m_uStripes = 0;
      m_uSize = 0;
    }
    // The bytes added so far.
    uint32_t GetSize() const { return m_uSize; }
    // HashBytes of the bytes added so far (more may be added after).
    uint64_t GetHash() const;

   private:
    friend class TickSums;
    void AddPastBuffer(const void* p, uint32_t uSize);
    static constexpr uint32_t kBufferSize = 512;  // whole stripes
    static constexpr uint32_t kInPlaceMin = 128;  // two stripes
    alignas(64) uint64_t m_Lanes[8];
    alignas(64) uint8_t m_Buffer[kBufferSize];
    uint32_t m_uBuffered = 0;  // the bytes waiting in m_Buffer
    uint32_t m_uStripes = 0;   // the whole stripes in the lanes
    uint32_t m_uSize = 0;
    HashWay m_eWay;
  };

  // Whether this thread is reading objects for the sums (inside StateHash
  // and KeptStateHash): a block whose fixed-size tables hold entries that
  // are unused by definition (past a count, free records no rule reads)
  // writes its summed form then, in SaveData and StreamData alike, and its
  // whole block otherwise (snapshots, comparisons).
  static bool IsSumming() { return t_bSumming; }
  // The most a summed form holds beyond the whole block: the count word it
  // writes before each table whose entries in use the block does not count
  // itself (a vehicle has two: its gathered explosions and its hit
  // history's records). A summed form is read into a buffer of
  // GetDataSize() and this.
  static constexpr uint32_t kSummedGrowthMost = 8;
  // Sums objects for as long as it lives (a test's way to see the form).
  class Summing {
   public:
    Summing() : m_bWas(t_bSumming) { t_bSumming = true; }
    ~Summing() { t_bSumming = m_bWas; }
    Summing(const Summing&) = delete;
    Summing& operator=(const Summing&) = delete;

   private:
    bool m_bWas;
  };

  // An object's place in the kept order (TaskObject's mark): a mark there
  // makes the next hash read the object again. A place outside the order
  // (an object not in it, kNoSlot) is ignored; the order gives every object
  // its place again when it is made.
  static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
  static void MarkWritten(uint32_t uSlot) {
    if (uSlot < s_Marks.size()) s_Marks[uSlot] = 1;
  }
  // Whether a mark waits at the place for the next hash (an object whose
  // hash is not kept stays marked).
  static bool IsMarked(uint32_t uSlot) { return uSlot < s_Marks.size() && s_Marks[uSlot] != 0; }
  // The chain after one more tick's hash (FNV-1a over the previous chain's
  // and the hash's bytes); a round's chain starts at kChainStart.
  static constexpr uint32_t kChainStart = 2166136261u;
  static uint32_t Chain(uint32_t uChain, uint32_t uHash);
  // A tick's line, "<round> <tick> <hash> <chain>\n" with the round and tick
  // in decimal and the hash and chain as eight hex digits (printf's
  // "%u %u %08x %08x\n"), put in pOut; answers its length. (Made by hand:
  // the formatted print of every tick's line cost a tenth of the hash.)
  static constexpr uint32_t kLineMax = 40;
  static uint32_t FormatLine(char (&szOut)[kLineMax + 1], uint32_t uRound, uint32_t uTick, uint32_t uHash,
                             uint32_t uChain);

  // Starts writing to a host path (a file there is replaced); false, with
  // nothing written, when it cannot be made.
  static bool Open(const std::string& strPath);
  static void Close();
  static bool IsOpen() { return s_pFile != nullptr; }

  // The round logic: the round runs from the end of this tick on (its
  // logical frame now is the one before tick 0); the round is over after
  // this tick.
  static void OnRoundRunning(uint32_t uLogicalFrame);
  static void OnRoundOver();

  // The task manager, at the end of each logic tick.
  static void AfterTick(TaskMan& rTaskMan);

  // Every tick also reads again the kept hashes at every Nth place of the
  // order from the tick's own (the sweep; 0: none), so that a write that
  // left no mark is in the sums within N ticks: the sums can be late by that
  // much, never blind. A stale hash it finds counts as the check's do.
  // The objects it reads are resting ones, cold in the caches: at every
  // 256th place (about ten a tick in a match) they cost a fifth of the
  // hash's time; at every 1024th (17 s of game) a quarter of that.
  static constexpr uint32_t kSweepTicks = 1024;
  // The cache lines of each of the next tick's swept objects asked for at
  // the end of a hash (from the object's start).
  static constexpr uint32_t kSweptLinesAskedFor = 8;
  static void SetSweep(uint32_t uEveryTicks) { s_uSweepTicks = uEveryTicks; }
  // Checks the kept hashes every N ticks of a round written to the file
  // (0: never), telling the hook of each tick that found stale ones (by the
  // check or the sweep).
  using ReportHook = void (*)(uint32_t uRound, uint32_t uTick, uint32_t uStale, uint32_t uFirstStale,
                              const char* pszFirstStaleClass);
  static void SetCheck(uint32_t uEveryTicks, ReportHook pfnReport);
  static uint32_t GetCheckedTicks() { return s_uCheckedTicks; }
  static uint32_t GetStaleTicks() { return s_uStaleTicks; }

  // Times the hash of every kTimedEvery-th tick written to the file in the
  // logic thread's CPU time (off unless asked: a benchmark's measure of what
  // the sums cost, not to be mixed up with the machine's load; the thread's
  // clock is a system call, and reading it twice every tick cost a fifth as
  // much as the hash itself); starting clears the totals.
  static constexpr uint32_t kTimedEvery = 8;
  static void SetTimed(bool bTimed) {
    s_bTimed = bTimed;
    s_dHashSeconds = 0.0;
    s_uTimedTicks = 0;
  }
  static double GetHashSeconds() { return s_dHashSeconds; }
  static uint32_t GetTimedTicks() { return s_uTimedTicks; }

 private:
  // A fresh walk's sum of the objects' parts and their count.
  struct Walk {
    void Start();
    void Add(uint64_t uObjectHash);
    uint64_t uSum = 0;
    uint32_t uIndex = 0;
    std::vector<uint8_t> buffer;
  };
  struct OrderEntry {
    TaskObject* pObject;
    uint64_t uHash;   // the object's hash when it was last read
    uint64_t uPart;   // its part of the sum (PlacePart of the hash at its place), while logical
    uint32_t uPlace;  // its place among the logical objects (the next one's, without data)
    bool bLogical;    // its data, and its subtree's, is in the snapshot
    bool bKept;       // its hash (or its having no data) holds until a mark
  };
  // The tree's snapshot order with each object's kept hash and the sum of
  // their parts, and a byte a place for the marks (s_Marks). An object
  // whose hash is not kept stays marked, so the walk reads the marked ones
  // alone.
  struct KeptOrder {
    TaskObject* pRoot = nullptr;
    uint32_t uTreeEdits = 0;
    bool bValid = false;
    uint64_t uSum = 0;
    uint32_t uLogicalCount = 0;
    std::vector<OrderEntry> entries;
  };
  // Whether the object's logical data is its flags byte alone goes to
  // pFlagsAlone when asked; with bCompare, a streamed object's stream is
  // compared with its copy again (pStreamDiffered: they differed).
  static uint64_t ObjectHash(TaskObject* pObject, std::vector<uint8_t>& buffer, bool* pFlagsAlone = nullptr,
                             bool bCompare = false, bool* pStreamDiffered = nullptr);
  static void HashTree(TaskObject* pObject, Walk& walk);
  static void OrderTree(TaskObject* pObject, std::vector<OrderEntry>& order);
  static void MakeOrder(TaskObject* pRoot);
  static uint32_t Finish(uint64_t uSum, uint32_t uObjects, uint32_t uTick);
  // Stream::GetHash.
  static inline uint64_t StreamHash(const Stream& rStream);

  static KeptOrder s_Order;
  static inline std::vector<uint8_t> s_Marks;
  static inline thread_local bool t_bSumming = false;
  // The places a hash reads, in order (made again each tick).
  static inline std::vector<uint32_t> s_Visit;
  // The marks of each block of 64 places as bits (made again each tick).
  static inline std::vector<uint64_t> s_MarkWords;

  static inline uint32_t s_uCheckEvery = 0;
  static inline uint32_t s_uSweepTicks = kSweepTicks;
  static inline ReportHook s_pfnReport = nullptr;
  static inline uint32_t s_uCheckedTicks = 0;
  static inline uint32_t s_uStaleTicks = 0;
  static inline bool s_bTimed = false;
  static inline double s_dHashSeconds = 0.0;
  static inline uint32_t s_uTimedTicks = 0;
  static inline std::FILE* s_pFile = nullptr;
  static inline bool s_bRunning = false;
  static inline bool s_bOverAfterTick = false;
  static inline uint32_t s_uRound = 0;
  static inline uint32_t s_uStartFrame = 0;
  static inline uint32_t s_uLastFrame = 0;
  static inline uint32_t s_uChain = kChainStart;
};
