// The system mouse, fed by the game window.
//
// The window hands the mouse over as host events of five values (code,
// state, motion flag, x, y):
//  - buttons: motion false, code 0 left, 1 right, 2 middle, 3 back,
//    4 forward, 5..7 further buttons; state 1 pressed, 0 released; x, y the
//    position in window coordinates;
//  - motion true, code 0: absolute pointer position x, y;
//  - motion true, code 1: relative motion by x, y counts;
//  - motion true, code 2: wheel turned by x (= y) units.
// The source queues them for one reader (the engine's mouse device). A Qt
// event filter can feed button and wheel events of a view directly; pointer
// motion is the window's own business (it decides between the absolute
// pointer and the relative mouse-look mode once per frame).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class QObject;

namespace sys {

struct HostMouseEvent {
  float fX;
  float fY;
  int32_t iCode;
  bool bState;
  bool bMotion;
};

class MouseSource {
 public:
  // Most events held between two reads; older events are kept and newer
  // ones dropped beyond this.
  static constexpr uint32_t kQueueLimit = 1024;
  static constexpr uint32_t kButtonCount = 8;
  static constexpr uint32_t kAxisCount = 3;  // x, y, wheel

  MouseSource();
  ~MouseSource();
  MouseSource(const MouseSource&) = delete;
  MouseSource& operator=(const MouseSource&) = delete;

  static MouseSource& System();

  // Feeds the button and wheel events of a Qt object (QWidget or QWindow).
  void Attach(QObject* pView);
  void Detach();
  // The mouse is present (always true: a pointer is part of every desktop).
  bool IsAttached() const { return true; }

  void Push(const HostMouseEvent& event);
  // Moves every queued event, oldest first, to the end of out.
  void Drain(std::vector<HostMouseEvent>& out);

  // Buttons held now, bit i for button i (from the pushed events).
  uint32_t GetButtonMask() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_pImpl;
};

}  // namespace sys
