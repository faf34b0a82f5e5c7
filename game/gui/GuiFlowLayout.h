// Gui::FlowLayout: lays the atoms of a FlowBook out in a rectangle of width
// W and height H and fills a FlowView with the pages.
//
// Line and page breaks are chosen by a least-cost search over partial
// layouts: a line that ends short of the right edge costs the square of the
// gap, every line and page break adds 10000, and a page that ends above the
// bottom costs the square of its unused height. Equal partial layouts (same
// next atom, line width, line bottom, font, paragraph and page) are merged,
// keeping the cheaper. x grows to the right from the left edge, y upwards
// from the bottom edge.
//
// Words and items must have been measured. The search's states live in one
// arena freed after each layout.
//
// Main thread only.
#pragma once

#include <cstdint>

namespace Gui {

class FlowBook;
class FlowView;

class FlowLayout {
 public:
  // Buckets of the table that merges equal states, at the start of a
  // search (the table grows with the states).
  static constexpr uint32_t kBucketCount = 2039;
  // A search that needs more states than this (about 230 MB; a text of
  // 2,000 words in 13 pages takes 640,000) gives up and fails.
  static constexpr uint32_t kMaxStates = 2u * 1024u * 1024u;

  FlowLayout(const FlowBook& book, float fWidth, float fHeight);

  // The usable width for a line occupying [fVmin, fVmax]: W less the
  // corner items that overlap the band.
  float AvailableWidth(float fVmin, float fVmax) const;
  // Searches and builds the pages; false (the view untouched) when some
  // word or item cannot be placed.
  bool Run(FlowView& view);
  // The size of a corner item; false when the corner is empty.
  bool GetCornerSize(int32_t iSlot, float& rfWidth, float& rfHeight) const;
  float GetWidth() const { return m_fWidth; }
  float GetHeight() const { return m_fHeight; }
  // States the last search made (merged ones are not counted).
  uint32_t GetStateCount() const { return m_uStates; }

 private:
  const FlowBook& m_Book;
  float m_fWidth;
  float m_fHeight;
  float m_afCornerWidth[4] = {};
  float m_afCornerHeight[4] = {};
  uint32_t m_uStates = 0;
};

}  // namespace Gui
