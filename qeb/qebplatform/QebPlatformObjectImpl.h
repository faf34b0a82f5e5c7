// The base of every object of the online-platform layer, its class ids and
// the counted pointer the layer uses internally.
//
// An ObjectImpl is reference counted by atomic increment and decrement: a new
// object has count 0, whoever creates it takes the first reference, and the
// release that brings the count back to 0 destroys it (through Destroy).
// References are taken and dropped on the game thread and on the platform's
// pump thread; exactly one release destroys the object.
//
// ClassIdEnum holds both the value types of data fields (0..13) and the
// kinds of platform objects (14 and up). kClassId_Limit marks a null object
// on a platform stream and is what the name parser gives for an unknown name.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace QebPlatform {

class StreamImpl;

enum ClassIdEnum : int32_t {
  kClassId_Bool = 0,
  kClassId_Uint8 = 1,
  kClassId_Uint16 = 2,
  kClassId_Uint32 = 3,
  kClassId_Uint64 = 4,
  kClassId_Sint8 = 5,
  kClassId_Sint16 = 6,
  kClassId_Sint32 = 7,
  kClassId_Sint64 = 8,
  kClassId_Float32 = 9,
  kClassId_Float64 = 10,
  kClassId_String = 11,
  kClassId_Buffer = 12,
  kClassId_Vector = 13,
  kClassId_Object = 14,
  kClassId_Stream = 15,
  kClassId_DataDesc = 16,
  kClassId_DataForm = 17,
  kClassId_DataDict = 18,
  kClassId_DataPage = 19,
  kClassId_DataSize = 20,
  kClassId_DataBuff = 21,
  kClassId_Gopher = 22,
  kClassId_Common = 24,
  kClassId_Online = 25,
  kClassId_System = 27,
  kClassId_Switch = 28,
  kClassId_Target = 29,
  kClassId_Persist = 30,
  kClassId_Method = 31,
  kClassId_Matron = 32,
  kClassId_Bridge = 33,
  kClassId_Login = 34,
  kClassId_Portal = 35,
  kClassId_Gamer = 36,
  kClassId_Buddy = 37,
  kClassId_Block = 38,
  kClassId_Finder = 40,
  kClassId_Match = 41,
  kClassId_Confab = 42,
  kClassId_Rival = 43,
  kClassId_Storage = 45,
  kClassId_FileData = 46,
  kClassId_Window = 47,
  kClassId_Socket = 48,
  kClassId_Looper = 49,
  kClassId_Remote = 50,
  kClassId_Osk = 51,
  kClassId_Awarder = 52,
  kClassId_Limit = 57,
};

// Voice microphone modes of a rival.
enum MicModeEnum : int32_t {
  kMicMode_AlwaysOn = 0,
  kMicMode_Toggled = 1,
  kMicMode_HoldToMute = 2,
  kMicMode_HoldToTalk = 3,
  kMicMode_PushToTalk = 4,
  kMicMode_AlwaysOff = 5,
  kMicMode_Limit = 6,
};

// The enumerator name of a class id ("kClassId_Uint32"); "[Invalid
// ClassIdEnum]" for a value no class or value type reports (57, the unused
// values, anything out of range).
const char* GetClassIdName(int32_t iValue);
// The class id of a name, compared without regard to ASCII letter case;
// kClassId_Limit when no name matches. A null name is reported and gives
// kClassId_Limit.
ClassIdEnum ParseClassId(const char* pszName);
// "kMicMode_AlwaysOn" .. "kMicMode_AlwaysOff"; "[Invalid MicModeEnum]" else.
const char* GetMicModeName(int32_t iValue);
// As ParseClassId; kMicMode_Limit when no name matches.
MicModeEnum ParseMicMode(const char* pszName);

class ObjectImpl {
 public:
  ObjectImpl() = default;
  ObjectImpl(const ObjectImpl&) = delete;
  ObjectImpl& operator=(const ObjectImpl&) = delete;
  // Reports "m_RefCount == 0" when the object still has references.
  virtual ~ObjectImpl();

  // True for the object's own class id and those of its bases.
  virtual bool IsKindOf(ClassIdEnum eClassId) const;
  virtual ClassIdEnum GetClassId() const;
  // The object's bytes on a platform stream; nothing for most classes.
  virtual bool Write(StreamImpl& stream);
  virtual bool Read(StreamImpl& stream);
  // Deletes the object; called by the release that ends it.
  virtual void Destroy();

  void AddRef();
  void Release();
  uint32_t GetRefs() const { return m_RefCount.load(std::memory_order_acquire); }
  // Objects carry no readable names.
  const char* GetDebugName() const { return "[Debug Only]"; }

 private:
  std::atomic<uint32_t> m_RefCount{0};
};

// A counted pointer to a platform object, for the layer's own members and
// containers (the game holds handles, see QebPlatformObject.h). Wrapping a
// new object takes its first reference.
template <class T>
class ImplPtr {
 public:
  ImplPtr() = default;
  ImplPtr(T* p) : m_p(p) {  // NOLINT: implicit by design
    if (m_p) m_p->AddRef();
  }
  ImplPtr(const ImplPtr& other) : ImplPtr(other.m_p) {}
  ImplPtr(ImplPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  ~ImplPtr() { Reset(); }
  ImplPtr& operator=(const ImplPtr& other) {
    T* p = other.m_p;
    if (p) p->AddRef();  // first, so that self-assignment is safe
    if (m_p) m_p->Release();
    m_p = p;
    return *this;
  }
  ImplPtr& operator=(ImplPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      m_p = std::exchange(other.m_p, nullptr);
    }
    return *this;
  }
  void Reset() {
    if (T* p = std::exchange(m_p, nullptr)) p->Release();
  }
  // Hands this pointer's reference to the caller, leaving the pointer empty.
  T* Detach() { return std::exchange(m_p, nullptr); }
  // Takes over a reference that the caller already holds.
  static ImplPtr Adopt(T* p) {
    ImplPtr ptr;
    ptr.m_p = p;
    return ptr;
  }
  T* Get() const { return m_p; }
  T* operator->() const { return m_p; }
  T& operator*() const { return *m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  friend bool operator==(const ImplPtr& a, const T* p) { return a.m_p == p; }
  friend bool operator!=(const ImplPtr& a, const T* p) { return a.m_p != p; }

 private:
  T* m_p = nullptr;
};

}  // namespace QebPlatform
