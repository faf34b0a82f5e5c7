// Exit-time destruction in one ordered list of our own.
//
// A global whose destructor does work adds its exit function to the
// program's exit list right after it has been built; a value made on first
// use adds its exit function when it is made, and never if it is never made.
// After the program's entry returns, the exit functions run in the reverse
// order of their adding, interleaved with the C++ run time's own static
// destructors at the place where each was added. Nothing here depends on the
// order in which the linker runs the static initialisers of different object
// files.
//
//   QebGlobal<XString> g_Name("LandstateTexture");   // built at start-up
//   XString& Name() {                                // built on first use
//     static constinit QebLocalStatic<XString> s_Name;
//     return s_Name.Get("UserScheme");
//   }
//
// Adding and running belong to the main thread (start-up, first uses during
// the run, exit); no lock is taken.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

class QebExitList {
 public:
  using ExitFunc = void (*)(void* pObject);

  constexpr QebExitList() = default;
  QebExitList(const QebExitList&) = delete;
  QebExitList& operator=(const QebExitList&) = delete;

  // Adds pfnExit(pObject) at the end of the list. False (and nothing added)
  // for a null function or when no memory is left.
  bool Add(ExitFunc pfnExit, void* pObject);
  // Runs the exit functions, the last added first, each once, and leaves the
  // list empty. A function added while the list runs is run before the ones
  // added earlier.
  void Run();
  // Runs and removes the last added function only; false when empty.
  bool RunLast();
  uint32_t GetCount() const { return m_uCount; }

  // The program's exit list. Each function added to it is run once at
  // process exit (after the entry returns), in its place among the static
  // destructors of the C++ run time.
  static QebExitList& GetProgramList();

 private:
  struct Node {
    Node* pNext;
    ExitFunc pfnExit;
    void* pObject;
  };
  Node* m_pLast = nullptr;
  uint32_t m_uCount = 0;
};

// A global built in place by its start-up routine; its destructor joins the
// exit list (the program's by default) once the construction has succeeded.
// The wrapper itself has no destructor, so the value is destroyed exactly
// once, by its exit function.
template <class T, QebExitList& (*GetList)() = &QebExitList::GetProgramList>
class QebGlobal {
 public:
  template <class... Args>
  explicit QebGlobal(Args&&... args) {
    ::new (static_cast<void*>(m_Storage)) T(std::forward<Args>(args)...);
    m_bAlive = true;
    GetList().Add(&QebGlobal::Destroy, this);
  }
  QebGlobal(const QebGlobal&) = delete;
  QebGlobal& operator=(const QebGlobal&) = delete;

  T& Get() { return *std::launder(reinterpret_cast<T*>(m_Storage)); }
  T* operator->() { return &Get(); }
  bool IsAlive() const { return m_bAlive; }

 private:
  static void Destroy(void* pSelf) {
    auto* p = static_cast<QebGlobal*>(pSelf);
    p->m_bAlive = false;
    p->Get().~T();
  }

  alignas(T) unsigned char m_Storage[sizeof(T)];
  bool m_bAlive = false;
};

// A value made on first use (a singleton or a table behind an accessor).
// The first Get builds it and adds its exit function; a QebLocalStatic whose
// Get is never called adds nothing and destroys nothing. Declare it
// constinit, so it is valid before any start-up routine runs.
template <class T, QebExitList& (*GetList)() = &QebExitList::GetProgramList>
class QebLocalStatic {
 public:
  constexpr QebLocalStatic() = default;
  QebLocalStatic(const QebLocalStatic&) = delete;
  QebLocalStatic& operator=(const QebLocalStatic&) = delete;

  // The value, built from args on the first call (later calls ignore args).
  template <class... Args>
  T& Get(Args&&... args) {
    if (!m_bMade) {
      ::new (static_cast<void*>(m_Storage)) T(std::forward<Args>(args)...);
      m_bMade = true;
      GetList().Add(&QebLocalStatic::Destroy, this);
    }
    return *std::launder(reinterpret_cast<T*>(m_Storage));
  }
  bool IsMade() const { return m_bMade; }

 private:
  static void Destroy(void* pSelf) {
    auto* p = static_cast<QebLocalStatic*>(pSelf);
    p->m_bMade = false;
    std::launder(reinterpret_cast<T*>(p->m_Storage))->~T();
  }

  alignas(T) unsigned char m_Storage[sizeof(T)] = {};
  bool m_bMade = false;
};
