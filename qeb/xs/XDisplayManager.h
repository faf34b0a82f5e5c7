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
    int32_t iWidth = 0;  // the size a resize gave it (0: never resized)
    int32_t iHeight = 0;
  };

  // BeginDisplay's answers: 0 begun; kBeginBusy while another display is
  // begun and not ended (worth retrying once it ends); kBeginInvalid for an
  // index that holds no display (never worth retrying).
  static constexpr int32_t kBeginBusy = 10;
  static constexpr int32_t kBeginInvalid = -1;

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

  // Begins drawing into a display, which becomes the current one. A display
  // that is begun already begins again (0): a view may keep its display
  // current between frames.
  int32_t BeginDisplay(int32_t iIndex);
  // Ends the begun display; false when it is not the begun one.
  bool EndDisplay(int32_t iIndex);
  int32_t GetBegunDisplay() const { return m_iBegun; }
  // Records a display's new size (sizes below 1 count as 1).
  bool SetDisplaySize(int32_t iIndex, int32_t iWidth, int32_t iHeight);
  // The first display of that name, or -1.
  int32_t FindDisplay(const char* pszName) const;

  // Gives the logic clock to every logical display.
  void SetLogicalTime(float fLogicClock);

 private:
  std::vector<Display> m_Displays;
  int32_t m_iCurrent = -1;
  int32_t m_iBegun = -1;
};
