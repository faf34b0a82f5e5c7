// Trackable handles.
//
// Every trackable object takes a slot in one global array and gets a 32-bit
// handle: the low 16 bits are the slot, the high 16 bits a generation that
// grows each time the slot search wraps round the array. Other objects keep
// handles instead of pointers and ask the object questions through
// FourCC-addressed queries (Peek and Poke).
#pragma once

#include <cstdint>

class Trackable;

// A query tag from its four characters ("Pos2"), the first in the low byte.
constexpr uint32_t TrackableTag(const char (&s)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) |
         (static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24);
}

// The request record of a peek or poke.
struct TrackableQuery {
  enum Type : int32_t { kt_Unset = 0, kt_Vector2 = 2, kt_Vector3 = 3, kt_NoComment = 8 };
  static constexpr uint8_t kComplete = 0x01;
  static constexpr uint8_t kNoComment = 0x02;

  uint32_t m_FourCC = 0;
  float m_Value[7] = {};  // room for a 3-D vector and a rotation
  int32_t m_Type = kt_Unset;
  uint8_t m_Flags = 0;

  // Ask (or tell) the object behind the handle. False when it has no comment.
  bool Peek(uint32_t uHandle, uint32_t uArgument, uint32_t uFourCC);
  bool Poke(uint32_t uHandle, uint32_t uArgument, uint32_t uFourCC);
  // The same peek of an object already found (a caller that keeps a
  // logical reference instead of a handle).
  bool PeekObject(Trackable* pObject, uint32_t uArgument, uint32_t uFourCC);

  // Answers, for the object's Peek.
  void SetVector2(float x, float y);
  void SetVector3(float x, float y, float z);
  void SetNoComment();
  // Reads the answer; reports unset, ignored no-comment and wrong types.
  void GetVector2(float& x, float& y);
  void GetVector3(float& x, float& y, float& z);
};

class Trackable {
 public:
  static constexpr uint32_t kInvalidIndex = 0xFFFFFFFFu;
  static constexpr uint32_t kMaxTrackables = 9500;

  // Takes the next free slot, round-robin. When every slot is taken the
  // object is refused a slot and keeps the handle kInvalidIndex.
  Trackable();
  virtual ~Trackable();
  Trackable(const Trackable&) = delete;
  Trackable& operator=(const Trackable&) = delete;

  virtual int32_t GetTrackableType() { return 0; }
  virtual void Peek(uint32_t /*uFourCC*/, TrackableQuery& /*query*/, uint32_t /*uArgument*/) {}
  virtual void Poke(uint32_t /*uFourCC*/, TrackableQuery& /*query*/, uint32_t /*uArgument*/) {}

  uint32_t GetHandle() const { return m_Handle; }

  // The object in the slot the handle names (the generation is not compared).
  static Trackable* GetByIndex(uint32_t uHandle);
  // Empties every slot and restarts the search and the generation at 0.
  static void ClearAll();
  // The slot at which the next search starts, and the current generation.
  static uint32_t GetSearchIndex();
  static uint32_t GetGeneration();

 private:
  uint32_t m_Handle;
  [[maybe_unused]] uint32_t m_Reserved;  // the word behind the handle, 0: a part of the entity's layout
};
