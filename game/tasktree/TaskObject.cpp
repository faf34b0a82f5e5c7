/*
 * Gives every task-tree node its default life: allocation, suspension, snapshot of the flags byte,
 * and release. Suspension state is split over two bytes: m_Flags holds the result (active or
 * suspended) and is saved, while m_SuspensionFlags holds only the pending bit and is not. With
 * deferral enabled, Suspend sets that bit and GraphicalUpdate polls IsReadyToSuspend until
 * SuspendNow clears it; otherwise Suspend calls SuspendNow at once. Code that changes m_Flags must
 * also call MarkLogicalDataWritten, or a kept checksum hash goes stale.
 */
#include "game/tasktree/TaskObject.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "game/tasktree/GameUnit.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_TaskObject = {
    0x648A524F, 0x4DB3, 0x4444, {0x9A, 0x37, 0x45, 0xED, 0xD6, 0x5D, 0x3A, 0x67}};

static const QebClassInfo s_TaskObjectInfo = {
    "TaskObject", 0, sizeof(TaskObject), &CLSID_TaskObject, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
QebClass TaskObject::c_class(&s_TaskObjectInfo, &TaskObject::c_class, &QebCreateTracked<TaskObject>,
                             kCategoryObject, nullptr);

namespace {
bool g_CreationEnabled = true;
}  // namespace

void* TaskObject::operator new(std::size_t uSize) {
  void* p = ::operator new(uSize);
  std::memset(p, 0xCD, uSize);
  return p;
}

void TaskObject::operator delete(void* p) noexcept { ::operator delete(p); }

TaskObject::TaskObject() {
  QEB_ASSERT(g_CreationEnabled);
  m_Flags = kActive | kRestoreFlags;
  m_SuspensionFlags = 0;
  m_ChildCount = 0;
  // No place in the checksum order yet; TickSums::MakeOrder assigns one when it next walks the
  // tree.
  m_uTickSumSlot = TickSums::kNoSlot;
  m_bTickSumInPlay = false;
  m_uTickSumWay = kTickSumUnknown;
  m_uWalkDepth = 0;
}

TaskObject::~TaskObject() {
  // Unlink the rest of the sibling chain one object at a time, so that a long
  // list is not released by a deep recursion.
  QebPtr<TaskObject> pNext = static_cast<QebPtr<TaskObject>&&>(m_pNextSibling);
  // A count of 1 means this chain holds the last reference. The loop stops at a sibling that
  // someone else holds, which keeps the rest of the chain alive through its own link.
  while (pNext && pNext->GetRefCount() == 1) {
    QebPtr<TaskObject> pAfter = static_cast<QebPtr<TaskObject>&&>(pNext->m_pNextSibling);
    // Frees the old sibling, whose next link was moved out above, so its destructor finds no chain
    // to follow.
    pNext = static_cast<QebPtr<TaskObject>&&>(pAfter);
  }
  pNext = nullptr;
  m_pFirstChild = nullptr;
}

HRESULT TaskObject::SerialiseOut(IXObjectOutputStream*) { return E_NOTIMPL; }
HRESULT TaskObject::SerialiseIn(IXObjectInputStream*) { return E_NOTIMPL; }

uint32_t TaskObject::GetUpdateFlags() {
  // While a suspension is pending the result is 2 (graphical only), otherwise 3. The graphical
  // update must keep running because it completes the suspension.
  return kUpdateGraphical | ((m_SuspensionFlags & kSuspendPending) ? 0u : kUpdateLogical);
}

float TaskObject::LogicUpdate(float) { return 1.0f; }

float TaskObject::GraphicalUpdate(float) {
  // An override that does not call this one has to finish a pending suspension itself.
  if ((m_SuspensionFlags & kSuspendPending) && IsReadyToSuspend()) {
    SuspendNow();
    return 1.0f;
  }
  return 0.0f;
}

void TaskObject::Suspend() {
  if (IsDeferredSuspendEnabled()) {
    // The flags already read as suspended while the wait goes on: 0x31 (active, deferred, restore)
    // becomes 0x3A.
    m_Flags = static_cast<uint8_t>((m_Flags & ~kActive) | kSuspended | kLogicSuspended);
    m_SuspensionFlags |= kSuspendPending;
    MarkLogicalDataWritten();
  } else {
    SuspendNow();
  }
  // Each child follows its own deferral flag, so children may be fully suspended while this object
  // is still pending.
  if (m_Flags & kSuspendChildren) ForEachTaskChild(this, [](TaskObject* p) { p->Suspend(); });
}

void TaskObject::Resume() {
  // Active and back within one tick leaves the flags as they were: the
  // mark makes the checksums read what the stay in play wrote.
  m_bTickSumInPlay = true;
  MarkLogicalDataWritten();
  m_SuspensionFlags &= static_cast<uint8_t>(~kSuspendPending);
  // kFinished is left alone: a finished object that is resumed stays finished.
  m_Flags = static_cast<uint8_t>((m_Flags & ~(kSuspended | kLogicSuspended)) | kActive);
  if (m_Flags & kSuspendChildren) ForEachTaskChild(this, [](TaskObject* p) { p->Resume(); });
}

void TaskObject::Finish() {
  m_Flags |= kFinished;
  MarkLogicalDataWritten();
}

void TaskObject::SuspendNow() {
  m_SuspensionFlags &= static_cast<uint8_t>(~kSuspendPending);
  m_Flags = static_cast<uint8_t>((m_Flags & ~kActive) | kSuspended | kLogicSuspended);
  MarkLogicalDataWritten();
}

bool TaskObject::IsReadyToSuspend() {
  QEB_ASSERT(!"kEnabledDeferredSuspend is set, so you must override this accordingly");
  return true;
}

bool TaskObject::IsDeferredSuspendEnabled() { return (m_Flags & kEnabledDeferredSuspend) != 0; }

uint32_t TaskObject::GetDataSize() { return kBaseSnapshotDataSize; }

uint32_t TaskObject::SaveData(uint8_t* pOut) {
  pOut[0] = m_Flags;
  return 1;
}

uint32_t TaskObject::RestoreData(const uint8_t* pIn) {
  // Every class's restore ends here: the data may have changed, and what
  // the restored state did with the object before is not known.
  MarkLogicalDataWritten();
  m_bTickSumInPlay = true;
  // The object's current bit decides, not the saved one. Restoring a byte without kRestoreFlags
  // therefore makes later restores skip the flags until the bit is set again.
  if (m_Flags & kRestoreFlags) m_Flags = pIn[0];
  return 1;
}

void TaskObject::PostRestoreSnapshot() {
  // The pending bit is not in the snapshot. An object restored as suspended but not ready goes
  // through Resume and Suspend to set it again.
  if (IsDeferredSuspendEnabled() && (m_Flags & kSuspended) && !IsReadyToSuspend()) {
    Resume();
    Suspend();
  }
}

uint32_t TaskObject::CompareData(const uint8_t*, const uint8_t*, uint32_t*, uint32_t) { return 1; }

std::string TaskObject::GetDataMemberName(uint32_t uOffset) {
  const uint32_t offset = uOffset;
  QEB_ASSERT(offset == 0);
  return std::string();
}

bool TaskObject::IsInSimulation() { return Property::IsSimulationUpdate() || GetSimulationID() != -1; }

void TaskObject::AddChild(TaskObject* pChild) {
  if (pChild == nullptr) {
    QEB_ASSERT(!"Invalid Child");
    return;
  }
  // Initialize runs before the child is linked, so it cannot rely on being in the tree.
  pChild->Initialize();
  TaskMan::LinkChild(this, pChild);
  if ((m_Flags & kSuspendChildren) && !(m_Flags & kActive)) pChild->Suspend();
  TaskMan::SetTreeChanged();
}

void TaskObject::SetSuspendPropagates() {
  // Affects later Suspend and Resume calls only; children of an already suspended object are not
  // suspended here.
  m_Flags |= kSuspendChildren;
  MarkLogicalDataWritten();
  ForEachTaskChild(this, [](TaskObject* p) { p->SetSuspendPropagates(); });
}

void TaskObject::SetRestoreFlags(bool bRestore) {
  m_Flags = bRestore ? static_cast<uint8_t>(m_Flags | kRestoreFlags)
                     : static_cast<uint8_t>(m_Flags & ~kRestoreFlags);
  MarkLogicalDataWritten();
}

void TaskObject::SetCreationEnabled(bool bEnabled) { g_CreationEnabled = bEnabled; }
bool TaskObject::IsCreationEnabled() { return g_CreationEnabled; }
