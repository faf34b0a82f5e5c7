// Typed signals and slots.
//
// A signal keeps a list of connections, each binding a receiver object and
// one of its member functions; emitting the signal calls every connected
// member function with the signal's arguments, in connection order.
// Receivers derive from sigslot::has_slots<>, which remembers the signals
// they are connected to, so that destroying a receiver disconnects it
// everywhere.
//
// Emission is safe against changes made by the slots it calls: a slot may
// disconnect itself or any other receiver, destroy a receiver, or connect
// new ones. Connections removed during an emission are not called again
// and are freed when the outermost emission ends; connections added during
// an emission are called from the next one on. Destroying the signal itself
// from one of its slots is not supported.
//
// All signals of the program use the single_threaded policy, whose lock and
// unlock do nothing: connect, emit and disconnect on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace sigslot {

class single_threaded {
 public:
  virtual ~single_threaded() = default;
  virtual void lock() {}
  virtual void unlock() {}
};

template <class mt_policy>
class lock_block {
 public:
  explicit lock_block(mt_policy* pMutex) : m_pMutex(pMutex) { m_pMutex->lock(); }
  ~lock_block() { m_pMutex->unlock(); }
  lock_block(const lock_block&) = delete;
  lock_block& operator=(const lock_block&) = delete;

 private:
  mt_policy* m_pMutex;
};

template <class mt_policy = single_threaded>
class has_slots;

// What a receiver knows of a signal.
template <class mt_policy = single_threaded>
class _signal_base : public mt_policy {
 public:
  ~_signal_base() override = default;
  // Drops every connection of the receiver (it is going away).
  virtual void RemoveReceiver(has_slots<mt_policy>* pReceiver) = 0;
  // Adds, for every connection to pOld, one bound to pNew.
  virtual void DuplicateReceiver(const has_slots<mt_policy>* pOld, has_slots<mt_policy>* pNew) = 0;
};

// Base of every receiver: the set of signals it is connected to, ordered by
// address.
template <class mt_policy>
class has_slots : public mt_policy {
 public:
  using sender_set = std::set<_signal_base<mt_policy>*>;

  has_slots() = default;
  // A copy is connected wherever the original is.
  has_slots(const has_slots& other) : mt_policy() {
    lock_block<mt_policy> lock(this);
    for (_signal_base<mt_policy>* pSignal : other.m_Senders) {
      pSignal->DuplicateReceiver(&other, this);
      m_Senders.insert(pSignal);
    }
  }
  // Assignment keeps each receiver's own connections.
  has_slots& operator=(const has_slots&) { return *this; }
  ~has_slots() override { DisconnectAll(); }

  void SignalConnect(_signal_base<mt_policy>* pSender) {
    lock_block<mt_policy> lock(this);
    m_Senders.insert(pSender);
  }
  void SignalDisconnect(_signal_base<mt_policy>* pSender) {
    lock_block<mt_policy> lock(this);
    m_Senders.erase(pSender);
  }
  // Disconnects this receiver from every signal.
  void DisconnectAll() {
    lock_block<mt_policy> lock(this);
    sender_set senders;
    senders.swap(m_Senders);
    for (_signal_base<mt_policy>* pSignal : senders) pSignal->RemoveReceiver(this);
  }
  const sender_set& GetSenders() const { return m_Senders; }

 private:
  sender_set m_Senders;
};

// A connection: a receiver and one of its member functions.
template <class mt_policy, class... Args>
class _connection_base_n {
 public:
  virtual ~_connection_base_n() = default;
  virtual has_slots<mt_policy>* GetReceiver() const = 0;
  virtual void Emit(Args... args) = 0;
  virtual _connection_base_n* Clone() = 0;
  virtual _connection_base_n* Duplicate(has_slots<mt_policy>* pNewReceiver) = 0;
};

template <class T, class mt_policy, class... Args>
class _connection_n : public _connection_base_n<mt_policy, Args...> {
 public:
  using member_function = void (T::*)(Args...);

  _connection_n(T* pObject, member_function pMemfun) : m_pObject(pObject), m_pMemfun(pMemfun) {}

  has_slots<mt_policy>* GetReceiver() const override { return m_pObject; }
  void Emit(Args... args) override { (m_pObject->*m_pMemfun)(args...); }
  _connection_base_n<mt_policy, Args...>* Clone() override { return new _connection_n(*this); }
  // Called while the new receiver is still being copy-constructed (from its
  // has_slots base), so the receiver is found by the base's offset rather
  // than by a cast to a type that is not complete yet.
  _connection_base_n<mt_policy, Args...>* Duplicate(has_slots<mt_policy>* pNewReceiver) override {
    const std::ptrdiff_t iOffset = reinterpret_cast<const char*>(static_cast<has_slots<mt_policy>*>(m_pObject)) -
                                   reinterpret_cast<const char*>(m_pObject);
    T* pObject = reinterpret_cast<T*>(reinterpret_cast<char*>(pNewReceiver) - iOffset);
    return new _connection_n(pObject, m_pMemfun);
  }

 private:
  T* m_pObject;
  member_function m_pMemfun;
};

template <class mt_policy = single_threaded>
using _connection_base0 = _connection_base_n<mt_policy>;
template <class A, class mt_policy = single_threaded>
using _connection_base1 = _connection_base_n<mt_policy, A>;
template <class T, class mt_policy = single_threaded>
using _connection0 = _connection_n<T, mt_policy>;
template <class T, class A, class mt_policy = single_threaded>
using _connection1 = _connection_n<T, mt_policy, A>;

// The connection list of a signal and everything but the typed connect.
template <class mt_policy, class... Args>
class _signal_base_n : public _signal_base<mt_policy> {
 public:
  using connection = _connection_base_n<mt_policy, Args...>;

  _signal_base_n() = default;
  // A copy has a copy of every connection, known to its receiver.
  _signal_base_n(const _signal_base_n& other) : _signal_base<mt_policy>() {
    lock_block<mt_policy> lock(this);
    for (connection* pConn : other.m_Connected) {
      if (!pConn) continue;
      m_Connected.push_back(pConn->Clone());
      pConn->GetReceiver()->SignalConnect(this);
    }
  }
  _signal_base_n& operator=(const _signal_base_n&) = delete;
  ~_signal_base_n() override {
    DisconnectAll();
    FreeRemoved();
  }

  // Disconnects every receiver.
  void DisconnectAll() {
    lock_block<mt_policy> lock(this);
    for (size_t i = 0; i < m_Connected.size(); ++i) {
      connection* pConn = m_Connected[i];
      if (!pConn) continue;
      pConn->GetReceiver()->SignalDisconnect(this);
      Drop(i);
    }
    Compact();
  }
  // Disconnects one receiver (every connection of it).
  void Disconnect(has_slots<mt_policy>* pReceiver) {
    lock_block<mt_policy> lock(this);
    bool bFound = false;
    for (size_t i = 0; i < m_Connected.size(); ++i) {
      if (m_Connected[i] && m_Connected[i]->GetReceiver() == pReceiver) {
        Drop(i);
        bFound = true;
      }
    }
    Compact();
    if (bFound) pReceiver->SignalDisconnect(this);
  }
  void RemoveReceiver(has_slots<mt_policy>* pReceiver) override {
    lock_block<mt_policy> lock(this);
    for (size_t i = 0; i < m_Connected.size(); ++i)
      if (m_Connected[i] && m_Connected[i]->GetReceiver() == pReceiver) Drop(i);
    Compact();
  }
  void DuplicateReceiver(const has_slots<mt_policy>* pOld, has_slots<mt_policy>* pNew) override {
    lock_block<mt_policy> lock(this);
    const size_t n = m_Connected.size();
    for (size_t i = 0; i < n; ++i)
      if (m_Connected[i] && m_Connected[i]->GetReceiver() == pOld) m_Connected.push_back(m_Connected[i]->Duplicate(pNew));
  }

  // Live connections.
  uint32_t GetConnectionCount() const {
    uint32_t n = 0;
    for (connection* pConn : m_Connected)
      if (pConn) ++n;
    return n;
  }
  bool IsConnected(const has_slots<mt_policy>* pReceiver) const {
    for (connection* pConn : m_Connected)
      if (pConn && pConn->GetReceiver() == pReceiver) return true;
    return false;
  }

 protected:
  void AddConnection(connection* pConn, has_slots<mt_policy>* pReceiver) {
    lock_block<mt_policy> lock(this);
    m_Connected.push_back(pConn);
    pReceiver->SignalConnect(this);
  }
  void EmitAll(Args... args) {
    lock_block<mt_policy> lock(this);
    ++m_uEmitDepth;
    const size_t n = m_Connected.size();  // connections added now wait for the next emission
    for (size_t i = 0; i < n; ++i) {
      connection* pConn = m_Connected[i];  // re-read: an earlier slot may have removed it
      if (pConn) pConn->Emit(args...);
    }
    --m_uEmitDepth;
    Compact();
  }

 private:
  // Takes entry i out of use. While an emission runs the entry is cleared
  // and the connection freed afterwards; otherwise it goes at once.
  void Drop(size_t i) {
    m_Removed.push_back(m_Connected[i]);
    m_Connected[i] = nullptr;
  }
  void Compact() {
    if (m_uEmitDepth != 0) return;
    size_t j = 0;
    for (size_t i = 0; i < m_Connected.size(); ++i)
      if (m_Connected[i]) m_Connected[j++] = m_Connected[i];
    m_Connected.resize(j);
    FreeRemoved();
  }
  void FreeRemoved() {
    std::vector<connection*> removed;
    removed.swap(m_Removed);
    for (connection* pConn : removed) delete pConn;
  }

  std::vector<connection*> m_Connected;  // in connection order; null = removed during an emission
  std::vector<connection*> m_Removed;    // waiting to be freed
  uint32_t m_uEmitDepth = 0;
};

template <class mt_policy = single_threaded>
class signal0 : public _signal_base_n<mt_policy> {
 public:
  template <class T>
  void Connect(T* pObject, void (T::*pMemfun)()) {
    this->AddConnection(new _connection_n<T, mt_policy>(pObject, pMemfun), pObject);
  }
  template <class T>
  void connect(T* pObject, void (T::*pMemfun)()) {
    Connect(pObject, pMemfun);
  }
  void Emit() { this->EmitAll(); }
  void operator()() { this->EmitAll(); }
};

template <class A, class mt_policy = single_threaded>
class signal1 : public _signal_base_n<mt_policy, A> {
 public:
  template <class T>
  void Connect(T* pObject, void (T::*pMemfun)(A)) {
    this->AddConnection(new _connection_n<T, mt_policy, A>(pObject, pMemfun), pObject);
  }
  template <class T>
  void connect(T* pObject, void (T::*pMemfun)(A)) {
    Connect(pObject, pMemfun);
  }
  void Emit(A a) { this->EmitAll(a); }
  void operator()(A a) { this->EmitAll(a); }
};

}  // namespace sigslot
