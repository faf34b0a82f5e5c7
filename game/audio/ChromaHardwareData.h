// Lighting targets: which keys of a lighting keyboard, or which LEDs of a
// lighting mouse or mouse pad, an effect paints. Ends are exclusive.
//
// Keyboard key codes are row * 256 + column (row 0..5, column 0..21);
// 0xFFFF means no key.
#pragma once

#include <cstdint>
#include <memory>

class ChromaHardwareData {
 public:
  enum Kind : int32_t { kKeyboardKeys = 1, kKeyboardArray = 2, kMouseStrip = 3, kMouseLEDs = 4, kMouseMatStrip = 5 };

  virtual ~ChromaHardwareData() = default;
  virtual std::unique_ptr<ChromaHardwareData> Clone() const = 0;
  int32_t GetKind() const { return m_Kind; }

 protected:
  explicit ChromaHardwareData(int32_t iKind) : m_Kind(iKind) {}
  ChromaHardwareData(const ChromaHardwareData&) = default;
  ChromaHardwareData& operator=(const ChromaHardwareData&) = default;

 private:
  int32_t m_Kind;
};

// A list of up to 132 keys.
class ChromaKeyboardKeyData final : public ChromaHardwareData {
 public:
  static constexpr uint32_t kMaxKeys = 132;
  static constexpr uint16_t kNoKey = 0xFFFF;

  ChromaKeyboardKeyData();
  std::unique_ptr<ChromaHardwareData> Clone() const override;

  // Appends a code not yet listed while there is room.
  void AddKey(uint16_t uCode);
  // Removes the first entry equal to the code, closing the gap.
  void RemoveKey(uint16_t uCode);
  void ClearKeys();
  uint16_t GetKey(uint32_t uIndex) const { return uIndex < m_Count ? m_aKeys[uIndex] : kNoKey; }
  uint32_t GetCount() const { return m_Count; }

 private:
  uint16_t m_aKeys[kMaxKeys];
  uint32_t m_Count = 0;
};

// A rectangle of the 6 x 22 key grid.
class ChromaKeyboardArrayData final : public ChromaHardwareData {
 public:
  static constexpr uint32_t kRows = 6;
  static constexpr uint32_t kColumns = 22;

  ChromaKeyboardArrayData() : ChromaHardwareData(kKeyboardArray) {}
  // Ends below their starts are raised to them, ends are limited to the
  // grid, and a start past its limited end is lowered to it.
  ChromaKeyboardArrayData(uint32_t uFirstRow, uint32_t uEndRow, uint32_t uFirstColumn, uint32_t uEndColumn);
  std::unique_ptr<ChromaHardwareData> Clone() const override;

  uint32_t m_FirstRow = 0;
  uint32_t m_EndRow = 0;
  uint32_t m_FirstColumn = 0;
  uint32_t m_EndColumn = 0;
};

// The mouse's left and right LED strips, each on or off.
class ChromaMouseStripData final : public ChromaHardwareData {
 public:
  ChromaMouseStripData() : ChromaHardwareData(kMouseStrip) {}
  ChromaMouseStripData(int32_t iLeft, int32_t iRight)
      : ChromaHardwareData(kMouseStrip), m_Left(iLeft), m_Right(iRight) {}
  std::unique_ptr<ChromaHardwareData> Clone() const override;

  int32_t m_Left = 0;
  int32_t m_Right = 0;
};

// A range of the mouse's 30 LEDs.
class ChromaMouseLEDData final : public ChromaHardwareData {
 public:
  static constexpr uint32_t kLEDs = 30;

  ChromaMouseLEDData() : ChromaHardwareData(kMouseLEDs) {}
  ChromaMouseLEDData(uint32_t uFirst, uint32_t uEnd);
  std::unique_ptr<ChromaHardwareData> Clone() const override;

  uint32_t m_First = 0;
  uint32_t m_End = 0;
};

// A range of the mouse pad's 15 LEDs, stored as given.
class ChromaMouseMatStripData final : public ChromaHardwareData {
 public:
  static constexpr int32_t kLEDs = 15;

  ChromaMouseMatStripData() : ChromaHardwareData(kMouseMatStrip) {}
  ChromaMouseMatStripData(int32_t iFirst, int32_t iEnd)
      : ChromaHardwareData(kMouseMatStrip), m_First(iFirst), m_End(iEnd) {}
  std::unique_ptr<ChromaHardwareData> Clone() const override;

  int32_t m_First = 0;
  int32_t m_End = 0;
};
