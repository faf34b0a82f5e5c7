/*
 * Captures logical state into one byte buffer and puts it back, through a fixed list of pending
 * requests. Queueing only records a snapshot pointer and its flags; ProcessToDos later runs Take
 * or Restore for each entry. Take measures the stream part with a counting stream, sizes the
 * buffer once, then fills in the flags, random state, tree and stream part. Restore checks the
 * sizes, reads the stream part and applies the tree last. The request list and the subsystem hooks
 * are shared by all snapshots, so the hooks must be set before requests that need them are
 * processed.
 */
#include "game/tasktree/DataSnapshot.h"

#include <algorithm>
#include <cstring>

#include "game/tasktree/TaskMan.h"
#include "qeb/qebhelp/QebCrc32.h"
#include "qeb/stream/IXStream.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XFakeStream.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XRandom.h"

namespace {

// One pending request. Flags of 0 mean a restore and other values are the flags for a take, so no
// separate kind field is needed. The pointer is not owned; a null pointer marks a free slot.
struct ToDo {
  uint16_t m_Flags;
  DataSnapshot* m_Snapshot;
};

ToDo g_ToDos[DataSnapshot::kMaxToDos] = {};
DataSnapshot::StateHooks g_Hooks;

// Holds one reference taken by a creation function and drops it at the end.
template <class T>
struct Owned {
  explicit Owned(T* p) : m_p(p) {}
  ~Owned() {
    if (m_p != nullptr) m_p->Release();
  }
  // Copying is forbidden because two holders would each release the same single reference.
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  T* m_p;
};

HRESULT WriteU32(StreamWriter& writer, uint32_t u) { return writer.WriteScalar(&u, 4); }
HRESULT ReadU32(StreamReader& reader, uint32_t& u) { return reader.ReadScalar(&u, 4); }

}  // namespace

void DataSnapshot::SetStateHooks(const StateHooks& hooks) { g_Hooks = hooks; }

DataSnapshot::DataSnapshot() = default;

DataSnapshot::DataSnapshot(uint32_t uFrame, float fTime, uint32_t uSnapSize, uint32_t uChecksumB,
                           const uint8_t* pData)
    : m_Frame(uFrame), m_Time(fTime), m_Flags(5), m_ChecksumB(uChecksumB) {
  // Null or oversized data leaves the buffer empty. The header size stays 0 for raw data, which
  // Compare accepts as unknown but Restore refuses, since it needs at least 2.
  if (pData != nullptr && uSnapSize <= kMaxSerialisedSize) m_SnapData.assign(pData, pData + uSnapSize);
}

DataSnapshot::~DataSnapshot() {
  // A queued snapshot must not leave its pointer behind, or ProcessToDos would call a destroyed
  // object. Later requests move down one slot to keep their order: A, B, C becomes A, C when B
  // goes. One removal is enough because Queue refuses duplicates.
  for (uint32_t i = 0; i < kMaxToDos; ++i) {
    if (g_ToDos[i].m_Snapshot != this) continue;
    for (uint32_t j = i; j + 1 < kMaxToDos; ++j) g_ToDos[j] = g_ToDos[j + 1];
    g_ToDos[kMaxToDos - 1] = ToDo{0, nullptr};
    break;
  }
}

// Takes the first free slot. The search for a duplicate ends at that slot too, and each assert is
// followed by a real test, so the request is still refused if execution continues past the assert.
bool DataSnapshot::Queue(uint16_t uFlags) {
  uint32_t i = 0;
  for (; i < kMaxToDos; ++i) {
    if (g_ToDos[i].m_Snapshot == nullptr) break;
    QEB_ASSERT(g_ToDos[i].m_Snapshot != this);
    if (g_ToDos[i].m_Snapshot == this) return false;  // queued twice: refused
  }
  QEB_ASSERT(i != kMaxToDos);
  if (i == kMaxToDos) return false;  // the list is full: refused
  g_ToDos[i].m_Snapshot = this;
  g_ToDos[i].m_Flags = uFlags;
  return true;
}

bool DataSnapshot::QueueTake(uint16_t Flags) {
  QEB_ASSERT(Flags != 0);
  // Zero would be stored as a restore request, so a take without flags has to be refused here.
  if (Flags == 0) return false;
  return Queue(Flags);
}

bool DataSnapshot::QueueRestore() { return Queue(0); }

bool DataSnapshot::IsPending() const {
  for (const ToDo& todo : g_ToDos)
    if (todo.m_Snapshot == this) return true;
  return false;
}

uint32_t DataSnapshot::GetPendingCount() {
  uint32_t uCount = 0;
  for (const ToDo& todo : g_ToDos)
    if (todo.m_Snapshot != nullptr) ++uCount;
  return uCount;
}

void DataSnapshot::ProcessToDos() {
  for (uint32_t i = 0; i < kMaxToDos; ++i) {
    DataSnapshot* pSnapshot = g_ToDos[i].m_Snapshot;
    if (pSnapshot == nullptr) continue;
    const uint16_t uFlags = g_ToDos[i].m_Flags;
    // The slot is cleared only after the work, so the snapshot still counts as pending while it
    // runs and cannot queue itself again from inside a hook.
    const HRESULT Result = uFlags != 0 ? pSnapshot->Take(uFlags) : pSnapshot->Restore();
    QEB_ASSERT(SUCCEEDED(Result) && "XSUCCEEDED(Result)");
    // Only a restore sets this mark. A failed take shows in m_bValid instead, which Take clears at
    // its start.
    if (uFlags == 0) pSnapshot->m_bRestoreFailed = FAILED(Result);
    g_ToDos[i] = ToDo{0, nullptr};
  }
}

uint32_t DataSnapshot::Compare(const DataSnapshot& other, bool bHeaderOnly) const {
  // The result 0 also stands for "nothing to compare", so a caller cannot read it as proof that
  // two trees are equal.
  if (!(m_Flags & kFlag_Tree) || !(other.m_Flags & kFlag_Tree)) return 0;
  TaskMan* pTaskMan = TaskMan::GetInstance();
  if (pTaskMan == nullptr || m_SnapData.size() < kTreeOffset + TaskMan::kSnapshotHeaderSize ||
      other.m_SnapData.size() < kTreeOffset + TaskMan::kSnapshotHeaderSize)
    return 1;
  // Compare the tree parts; a part that does not fit this tree compares as
  // different. (Snapshots made from raw replay data have no header size.)
  const uint32_t uTreeSize = pTaskMan->GetSavedSnapshotSize();
  auto Fits = [uTreeSize](const DataSnapshot& s) {
    return s.m_SnapData.size() >= kTreeOffset + static_cast<size_t>(uTreeSize) &&
           (s.m_HeaderSize == 0 || s.m_HeaderSize == kTreeOffset + uTreeSize);
  };
  uint32_t uSize = uTreeSize;
  if (!Fits(*this) || !Fits(other)) uSize = TaskMan::kSnapshotHeaderSize;  // headers can still be compared
  const uint32_t uResult = pTaskMan->CompareSnapshots(m_SnapData.data() + kTreeOffset,
                                                      other.m_SnapData.data() + kTreeOffset, uSize, bHeaderOnly);
  // Only the headers were compared because a body did not fit the running tree. Equal headers say
  // nothing about the bodies, so the answer becomes "different" unless the caller asked for
  // headers only.
  if (!bHeaderOnly && uSize != uTreeSize && uResult == 0) return 1;
  return uResult;
}

void DataSnapshot::ComputeChecksum() {
  m_ChecksumA = 0;
  // Covers the whole buffer, including the flags at its start, so the same state taken with
  // different flags normally gives a different checksum.
  m_ChecksumB = ~CrcUpdateUnchecked(0xFFFFFFFFu, m_SnapData.data(), static_cast<uint32_t>(m_SnapData.size()));
}

// Take calls this twice, first into a counting stream and then into the real buffer. The hooks
// must write the same number of bytes both times, because the buffer is sized from the first pass.
// Restore reads the parts in this same order, so a change here needs the matching change there.
HRESULT DataSnapshot::WriteStreamPart(StreamWriter& writer, uint16_t uFlags, bool bNetwork, bool& bDeclined) const {
  bDeclined = false;
  if (!bNetwork && (uFlags & kFlag_World)) {
    if (g_Hooks.pfnWriteWorld == nullptr) {
      bDeclined = true;  // no world system to give its state
      return S_OK;
    }
    const HRESULT hr = g_Hooks.pfnWriteWorld(writer);
    if (FAILED(hr)) return hr;
    if (hr == S_FALSE) {
      bDeclined = true;
      return S_OK;
    }
  }
  if (g_Hooks.pfnWriteGuiInput != nullptr) {
    const HRESULT hr = g_Hooks.pfnWriteGuiInput(writer);
    if (FAILED(hr)) return hr;
  }
  if (!bNetwork) {
    for (uint32_t uUser = 0; uUser < kMaxGuiUsers; ++uUser) {
      if (!(uFlags & (kFlag_GuiUser0 << uUser))) continue;
      // The flags promise this user's state, so a missing hook is a failure, unlike the missing
      // world hook, which only declines.
      if (g_Hooks.pfnWriteGuiUser == nullptr) return E_FAIL;
      const HRESULT hr = g_Hooks.pfnWriteGuiUser(uUser, writer);
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

HRESULT DataSnapshot::Take(uint16_t uFlags) {
  const bool bNetwork = TaskMan::IsNetworkGame();
  TaskMan* pTaskMan = TaskMan::GetInstance();
  TaskManager* pEngine = TaskManager::GetInstance();
  // A snapshot that cannot be completed is marked invalid, whatever it held.
  m_bValid = false;
  if ((uFlags & kFlag_Tree) && (pTaskMan == nullptr || pEngine == nullptr)) return E_FAIL;

  Owned<XFakeStream> counter(XFakeStream::Create());
  if (counter.m_p == nullptr) return E_OUTOFMEMORY;
  counter.m_p->AddRef();
  uint32_t uHeaderSize = 2;
  // The pending bit is dropped before the flags are stored, so it reaches neither the buffer nor
  // m_Flags.
  uFlags = static_cast<uint16_t>(uFlags & ~kFlag_Pending);
  const uint32_t uTreeSize = (uFlags & kFlag_Tree) ? pTaskMan->GetSavedSnapshotSize() : 0;
  // With a tree of 1000 bytes the header is 2 + 24 + 1000 = 1026 bytes; without a tree it is just
  // the 2 flag bytes.
  if (uFlags & kFlag_Tree) uHeaderSize += kRandomStateSize + uTreeSize;

  bool bDeclined = false;
  {
    StreamWriter writer;
    HRESULT hr = writer.Attach(counter.m_p, false);
    if (SUCCEEDED(hr)) hr = WriteStreamPart(writer, uFlags, bNetwork, bDeclined);
    writer.Detach();
    if (FAILED(hr)) return hr;
    // S_OK here does not mean a snapshot was taken: m_bValid is still false, and that is what
    // callers have to check. The old buffer has not been touched yet.
    if (bDeclined) return S_OK;  // the world declined: no whole snapshot now
  }
  // Added in 64 bits so that the sum cannot wrap round and slip under the size limit.
  const uint64_t uSnapSize = static_cast<uint64_t>(uHeaderSize) + counter.m_p->GetSize();
  if (uSnapSize > kMaxSerialisedSize) return E_OUTOFMEMORY;
  if (g_Hooks.pfnGuiInputDescription != nullptr) m_Description = g_Hooks.pfnGuiInputDescription();
  else m_Description.clear();

  m_SnapData.assign(static_cast<size_t>(uSnapSize), 0);
  m_SnapData[0] = static_cast<uint8_t>(uFlags);
  m_SnapData[1] = static_cast<uint8_t>(uFlags >> 8);
  m_HeaderSize = uHeaderSize;
  if (uFlags & kFlag_Tree) {
    XRandom random;
    pEngine->GetLogicalRandomState(&random);
    static_assert(sizeof(XRandom) == kRandomStateSize);
    std::memcpy(m_SnapData.data() + 2, &random, kRandomStateSize);
    // The buffer was sized from the tree just measured: the save need not
    // measure it again.
    if (pTaskMan->SaveSnapshot(m_SnapData, kTreeOffset) + TaskMan::kSnapshotHeaderSize != uTreeSize ||
        m_SnapData.size() != uSnapSize)
      return E_FAIL;
  }
  {
    // The stream covers exactly the bytes counted in the first pass, starting right after the
    // header.
    Owned<IXMemoryMappedStream> part(QebCreateStaticStream(m_SnapData.data() + uHeaderSize,
                                                           static_cast<uint32_t>(uSnapSize - uHeaderSize)));
    if (part.m_p == nullptr) return E_OUTOFMEMORY;
    StreamWriter writer;
    HRESULT hr = writer.Attach(part.m_p, false);
    if (SUCCEEDED(hr)) hr = WriteStreamPart(writer, uFlags, bNetwork, bDeclined);
    writer.Detach();
    if (FAILED(hr)) return hr;
    if (bDeclined) return S_OK;
  }
  m_ChecksumA = 0;
  m_ChecksumB = 0;
  // Has to wait until the stream part is written, since the checksum is taken over the finished
  // buffer.
  if (uFlags & kFlag_Checksum) ComputeChecksum();
  m_Flags = uFlags;
  m_Time = pTaskMan != nullptr ? pTaskMan->GetLogicalTime() : 0.0f;
  m_Frame = pTaskMan != nullptr ? pTaskMan->GetLogicalFrame() : 0;
  // Set last, so every earlier return leaves the snapshot marked invalid.
  m_bValid = true;
  m_bRestoreFailed = false;
  return S_OK;
}

HRESULT DataSnapshot::Restore() {
  // Check everything that can be checked before anything changes.
  if (!m_bValid || m_SnapData.size() < 2 || m_HeaderSize < 2 || m_HeaderSize > m_SnapData.size())
    return E_INVALIDARG;
  // Uses the flags stored in the buffer, not m_Flags, because they describe what the buffer really
  // holds. The low byte comes first: bytes 0x31, 0x00 give 0x0031, which is tree, world and GUI
  // user 0.
  const uint16_t uFlags = static_cast<uint16_t>(m_SnapData[0] | (m_SnapData[1] << 8));
  const bool bNetwork = TaskMan::IsNetworkGame();
  TaskMan* pTaskMan = TaskMan::GetInstance();
  TaskManager* pEngine = TaskManager::GetInstance();
  if (uFlags & kFlag_Tree) {
    if (pTaskMan == nullptr || pEngine == nullptr) return E_FAIL;
    // The saved tree must have exactly the size of the running one. If the running tree measures
    // 1000 bytes, only a header size of 1026 is accepted.
    if (m_HeaderSize != kTreeOffset + pTaskMan->GetSavedSnapshotSize()) return E_INVALIDARG;
  } else if (m_HeaderSize != 2) {
    return E_INVALIDARG;
  }
  if (!bNetwork && (uFlags & kFlag_World) && g_Hooks.pfnReadWorld == nullptr) return S_OK;  // declined
  if (!bNetwork) {
    // Checked before any state is read, because the loop further down calls this hook without
    // testing it.
    for (uint32_t uUser = 0; uUser < kMaxGuiUsers; ++uUser)
      if ((uFlags & (kFlag_GuiUser0 << uUser)) && g_Hooks.pfnReadGuiUser == nullptr) return E_FAIL;
  }

  {
    Owned<IXMemoryMappedStream> part(QebCreateStaticStream(m_SnapData.data() + m_HeaderSize,
                                                           static_cast<uint32_t>(m_SnapData.size() - m_HeaderSize)));
    if (part.m_p == nullptr) return E_OUTOFMEMORY;
    StreamReader reader;
    HRESULT hr = reader.Attach(part.m_p);
    if (FAILED(hr)) return hr;
    if (!bNetwork && (uFlags & kFlag_World)) {
      hr = g_Hooks.pfnReadWorld(reader);
      if (FAILED(hr)) return hr;
      // The world declined, so the GUI state and the tree are left alone too. Reading the world
      // first is what makes this early exit possible.
      if (hr == S_FALSE) return S_OK;
    }
    if (g_Hooks.pfnReadGuiInput != nullptr) {
      hr = g_Hooks.pfnReadGuiInput(reader);
      if (FAILED(hr)) return hr;
    }
    if (!bNetwork) {
      for (uint32_t uUser = 0; uUser < kMaxGuiUsers; ++uUser) {
        if (!(uFlags & (kFlag_GuiUser0 << uUser))) continue;
        hr = g_Hooks.pfnReadGuiUser(uUser, reader);
        if (FAILED(hr)) return hr;
      }
    }
    reader.Detach();
  }
  if (uFlags & kFlag_Tree) {
    XRandom random;
    std::memcpy(&random, m_SnapData.data() + 2, kRandomStateSize);
    if (!pTaskMan->RestoreSnapshot(m_SnapData.data() + kTreeOffset, m_HeaderSize - kTreeOffset)) return E_INVALIDARG;
    // The random state follows only once the tree has been accepted, so a refused tree does not
    // leave the generator changed.
    pEngine->SetLogicalRandomState(&random);
  }
  return S_OK;
}

bool DataSnapshot::WriteSnapData(uint32_t Offset, const void* pData, uint32_t Size) {
  const uint64_t m_SnapSize = m_SnapData.size();
  QEB_ASSERT(static_cast<uint64_t>(Offset) + Size <= m_SnapSize);
  // The 64-bit sum matters: in 32 bits, offset 0xFFFFFFFF plus size 1 would wrap to 0 and pass.
  // The buffer never grows here, so SetSnapSize must come first.
  if (static_cast<uint64_t>(Offset) + Size > m_SnapSize) return false;
  if (Size != 0) std::memcpy(m_SnapData.data() + Offset, pData, Size);
  return true;
}

bool DataSnapshot::WriteLandData(uint32_t Offset, const void* pData, uint32_t Size) {
  const uint64_t m_LandSize = m_LandData.size();
  QEB_ASSERT(static_cast<uint64_t>(Offset) + Size <= m_LandSize);
  if (static_cast<uint64_t>(Offset) + Size > m_LandSize) return false;
  if (Size != 0) std::memcpy(m_LandData.data() + Offset, pData, Size);
  return true;
}

// The field order and widths are the serialised format, and Read must match them. Each block is
// preceded by its size, so an empty block is written as a zero size alone. After the first failure
// the remaining writes are skipped.
HRESULT DataSnapshot::Write(StreamWriter& writer) const {
  HRESULT hr = WriteU32(writer, m_Frame);
  if (SUCCEEDED(hr)) hr = writer.WriteScalar(&m_Time, 4);
  if (SUCCEEDED(hr)) hr = writer.WriteScalar(&m_Flags, 2);
  if (SUCCEEDED(hr)) hr = WriteU32(writer, m_HeaderSize);
  if (SUCCEEDED(hr)) hr = WriteU32(writer, m_ChecksumA);
  if (SUCCEEDED(hr)) hr = WriteU32(writer, m_ChecksumB);
  if (SUCCEEDED(hr)) hr = WriteU32(writer, static_cast<uint32_t>(m_LandData.size()));
  if (SUCCEEDED(hr) && !m_LandData.empty())
    hr = writer.WriteBytes(m_LandData.data(), static_cast<uint32_t>(m_LandData.size()));
  if (SUCCEEDED(hr)) hr = WriteU32(writer, static_cast<uint32_t>(m_SnapData.size()));
  if (SUCCEEDED(hr) && !m_SnapData.empty())
    hr = writer.WriteBytes(m_SnapData.data(), static_cast<uint32_t>(m_SnapData.size()));
  return hr;
}

HRESULT DataSnapshot::Read(StreamReader& reader) {
  // Everything is read into locals first and copied to the members only after the last check, so a
  // failure halfway leaves the snapshot as it was.
  uint32_t uFrame = 0, uHeaderSize = 0, uChecksumA = 0, uChecksumB = 0, uLandSize = 0, uSnapSize = 0;
  float fTime = 0.0f;
  uint16_t uFlags = 0;
  HRESULT hr = ReadU32(reader, uFrame);
  if (SUCCEEDED(hr)) hr = reader.ReadScalar(&fTime, 4);
  if (SUCCEEDED(hr)) hr = reader.ReadScalar(&uFlags, 2);
  if (SUCCEEDED(hr)) hr = ReadU32(reader, uHeaderSize);
  if (SUCCEEDED(hr)) hr = ReadU32(reader, uChecksumA);
  if (SUCCEEDED(hr)) hr = ReadU32(reader, uChecksumB);
  if (SUCCEEDED(hr)) hr = ReadU32(reader, uLandSize);
  if (FAILED(hr)) return hr;
  if (uLandSize > kMaxSerialisedSize) return E_INVALIDARG;
  std::vector<uint8_t> land;
  // Grow with the data actually read, so a false size cannot make a large
  // allocation before the bytes are there.
  auto ReadBlock = [&reader](std::vector<uint8_t>& out, uint32_t uSize) -> HRESULT {
    constexpr uint32_t kChunk = 64u * 1024u;
    out.clear();
    while (out.size() < uSize) {
      // A block of 150000 bytes is read in steps of 65536, 65536 and 18928.
      const uint32_t uStep = std::min<uint32_t>(kChunk, uSize - static_cast<uint32_t>(out.size()));
      const size_t uAt = out.size();
      out.resize(uAt + uStep);
      const HRESULT hrRead = reader.ReadBytes(out.data() + uAt, uStep);
      if (FAILED(hrRead)) return hrRead;
    }
    return S_OK;
  };
  hr = ReadBlock(land, uLandSize);
  if (SUCCEEDED(hr)) hr = ReadU32(reader, uSnapSize);
  if (FAILED(hr)) return hr;
  if (uSnapSize > kMaxSerialisedSize) return E_INVALIDARG;
  std::vector<uint8_t> snap;
  hr = ReadBlock(snap, uSnapSize);
  if (FAILED(hr)) return hr;
  // The header must lie inside the data, as Restore uses it as an offset. With no snapshot data
  // any header size passes, because Restore refuses an empty buffer anyway.
  if (uSnapSize != 0 && (uHeaderSize < 2 || uHeaderSize > uSnapSize)) return E_INVALIDARG;
  m_Frame = uFrame;
  m_Time = fTime;
  m_Flags = uFlags;
  m_HeaderSize = uHeaderSize;
  m_ChecksumA = uChecksumA;
  m_ChecksumB = uChecksumB;
  m_LandData.swap(land);
  m_SnapData.swap(snap);
  m_bValid = true;
  return S_OK;
}
