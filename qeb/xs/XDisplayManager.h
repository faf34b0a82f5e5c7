// The display manager: the table of displays (the views drawn each frame).
//
// A logical display follows the logic: after every logic tick the task
// manager hands it the tick's time. Drawing displays is the render layer's
// business; this table only keeps them and their clocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class XDisplayManager {
 public:
  static constexpr uint32_t kDefaultMaxDisplays = 100;

  struct Display {
    std::string strName;
    bool bLogical = false;
    float fLogicalTime = 0.0f;  // the last logic tick given to it
    bool bInUse = false;
  };

  // Clears the table and the current display.
  explicit XDisplayManager(uint32_t uMaxDisplays = kDefaultMaxDisplays);
  // Removes every display and frees the table.
  ~XDisplayManager();
  XDisplayManager(const XDisplayManager&) = delete;
  XDisplayManager& operator=(const XDisplayManager&) = delete;

  // The singleton, made on first use for 100 displays.
  static XDisplayManager* GetInstance();
  // Deletes the singleton (at shutdown).
  static void ReleaseInstance();

  // The new display's index, or -1 when the table is full.
  int32_t AddDisplay(const char* pszName, bool bLogical);
  // False for an index that holds no display.
  bool RemoveDisplay(int32_t iIndex);
  void RemoveAllDisplays();
  const Display* GetDisplay(int32_t iIndex) const;
  uint32_t GetDisplayCount() const;
  uint32_t GetMaxDisplays() const { return static_cast<uint32_t>(m_Displays.size()); }
  int32_t GetCurrentDisplay() const { return m_iCurrent; }
  bool SetCurrentDisplay(int32_t iIndex);

  // Gives the logic clock to every logical display.
  void SetLogicalTime(float fLogicClock);

 private:
  std::vector<Display> m_Displays;
  int32_t m_iCurrent = -1;
};
