// The store's call-result system: an asynchronous store call answers a
// handle, the caller awaits it with a UGCCallResult, and the store posts
// the call's record here when it has one. Records are handed out only by
// Run (the store client's RunCallbacks), each once, to the UGCCallResult
// that awaits its handle at that moment; a record whose handle nobody
// awaits any more (the awaiting object was destroyed or moved on to
// another call) is dropped, so no answer reaches a deleted object.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>

namespace Workshop {

class UGCCallResults {
 public:
  using Deliver = std::function<void(const void* pRecord)>;

  template <class T>
  static const void* TypeOf() {
    static const char c_Tag = 0;
    return &c_Tag;
  }

  // Awaits the handle; an earlier registration of the handle is replaced.
  void Register(uint64_t uHandle, const void* pType, const void* pOwner, Deliver deliver);
  // Ends the owner's wait for the handle (nothing when another awaits it).
  void Unregister(uint64_t uHandle, const void* pOwner);
  bool IsRegistered(uint64_t uHandle) const { return m_Waiting.count(uHandle) != 0; }

  // The store's side: the call's record has arrived.
  template <class T>
  void Post(uint64_t uHandle, T record) {
    m_Arrived.push_back({uHandle, TypeOf<T>(), std::make_shared<T>(std::move(record))});
  }
  // Hands out the records that had arrived when it was called, in order.
  // Records posted meanwhile wait for the next run.
  void Run();
  size_t GetArrivedCount() const { return m_Arrived.size(); }
  size_t GetWaitingCount() const { return m_Waiting.size(); }

 private:
  struct Waiting {
    const void* pType;
    const void* pOwner;
    Deliver deliver;
  };
  struct Arrived {
    uint64_t uHandle;
    const void* pType;
    std::shared_ptr<const void> pRecord;
  };
  std::unordered_map<uint64_t, Waiting> m_Waiting;
  std::deque<Arrived> m_Arrived;
};

// One awaited call of record type T (the SDK's CCallResult): Set awaits a
// handle and calls the function once with its record; a new Set, Cancel
// or the destructor ends the wait for the earlier handle.
template <class T>
class UGCCallResult {
 public:
  UGCCallResult() = default;
  ~UGCCallResult() { Cancel(); }
  UGCCallResult(const UGCCallResult&) = delete;
  UGCCallResult& operator=(const UGCCallResult&) = delete;

  void Set(UGCCallResults& results, uint64_t uHandle, std::function<void(const T&)> onRecord) {
    Cancel();
    m_pResults = &results;
    m_uHandle = uHandle;
    results.Register(uHandle, UGCCallResults::TypeOf<T>(), this,
                     [this, onRecord = std::move(onRecord)](const void* pRecord) {
                       m_pResults = nullptr;
                       onRecord(*static_cast<const T*>(pRecord));
                     });
  }
  void Cancel() {
    if (m_pResults) m_pResults->Unregister(m_uHandle, this);
    m_pResults = nullptr;
  }
  bool IsActive() const { return m_pResults != nullptr; }

 private:
  UGCCallResults* m_pResults = nullptr;
  uint64_t m_uHandle = 0;
};

}  // namespace Workshop
