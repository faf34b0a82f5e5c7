// Keeps the creatures' name plates readable where creatures stand close
// together: a plate that would cover another is pushed up above it (below
// it when that would leave the screen), and every plate is kept inside the
// screen. Fixed boxes (the turn arrow) stand where they are; the current
// creature's plate is placed next and moved for none of the plates; the
// others keep their places lowest first. Drawing only: the
// layout reads the plates' screen boxes and gives back their shifts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ZarnHUDPlateLayout {
 public:
  // A plate's box in screen pixels from the screen's centre, y up.
  struct Plate {
    float fX = 0.0f;       // centre
    float fBottom = 0.0f;  // lowest edge
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    bool bFirst = false;   // placed before every other (the current creature)
    bool bFixed = false;   // never moves, and the others keep clear of it (the turn arrow)
    int32_t iKey = 0;      // equal heights keep this order (the creature index)
    // The answer: how far the plate is moved.
    float fDx = 0.0f;
    float fDy = 0.0f;
  };
  // Space kept between two plates and between a plate and the screen's edge.
  static constexpr float kGap = 2.0f;
  static constexpr float kMargin = 4.0f;

  // Sets every plate's shift; nothing moves on a screen without a size.
  // The order of the plates given does not matter. The layout keeps its
  // working lists, so a frame's layout allocates nothing once they grew.
  void Arrange(std::vector<Plate>& rPlates, float fScreenWidth, float fScreenHeight);

 private:
  struct Box {
    float fX, fY;  // centre, lowest edge
  };
  std::vector<Box> m_Boxes;
  std::vector<size_t> m_Order;
};
