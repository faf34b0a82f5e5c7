/*
 * Reduces a 24 or 32 bit picture to a palette of at most kMaxPaletteColours entries, then finds
 * the nearest entry for a colour. Generate copies the pixels into four-byte form, counts distinct
 * colours with Histogram, coarsening the channels until they fit, and lets MedianCut split them
 * into boxes whose averages become the palette. FindNearest reads the palette through the pointer
 * Generate stored, so it depends on an earlier successful Generate.
 */
#include "qeb/xsaux/QebPaletteGenerator.h"

#include <algorithm>
#include <new>

#include "qeb/xbase/QebAssert.h"

uint32_t QebPaletteGenerator::Hash(const uint8_t* c) {
  const uint32_t uSum = c[2] * 33023u + c[1] * 30013u + c[0] * 27011u + c[3] * 24007u;
  return (uSum & 0x7FFFFFFFu) % kHashChains;
}

// Returns false on meeting one distinct colour more than kMaxColours, and leaves records untouched
// in that case. Chains link entries by index, not pointer, so they survive the vector growing.
bool QebPaletteGenerator::Histogram(const std::vector<uint8_t>& work, std::vector<Record>& records) {
  struct Entry {
    uint8_t c[4];
    uint32_t uCount;
    int32_t iNext;
  };
  std::vector<int32_t> heads(kHashChains, -1);
  std::vector<Entry> entries;
  const size_t uPixels = work.size() / 4;
  for (size_t i = 0; i < uPixels; ++i) {
    const uint8_t* c = &work[4 * i];
    const uint32_t h = Hash(c);
    int32_t e = heads[h];
    while (e >= 0 && !(entries[e].c[0] == c[0] && entries[e].c[1] == c[1] && entries[e].c[2] == c[2] &&
                       entries[e].c[3] == c[3]))
      e = entries[e].iNext;
    if (e >= 0) {
      ++entries[e].uCount;
      continue;
    }
    if (entries.size() == kMaxColours) return false;
    entries.push_back(Entry{{c[0], c[1], c[2], c[3]}, 1, heads[h]});
    heads[h] = static_cast<int32_t>(entries.size() - 1);
  }
  records.clear();
  records.reserve(entries.size());
  for (uint32_t h = 0; h < kHashChains; ++h)
    for (int32_t e = heads[h]; e >= 0; e = entries[e].iNext)
      records.push_back(Record{{entries[e].c[0], entries[e].c[1], entries[e].c[2], entries[e].c[3]}, entries[e].uCount});
  return true;
}

// A box is a run of records, and splitting only reorders records inside that run. Colours start at
// zero, so palette entries without a box stay zero when there are fewer distinct colours than
// uColours.
void QebPaletteGenerator::MedianCut(std::vector<Record>& records, uint32_t uColours, uint32_t uMax,
                                    std::vector<Box>& boxes, std::vector<uint8_t>& colours) {
  uint32_t uPixels = 0;
  for (const Record& r : records) uPixels += r.uCount;
  boxes.assign(1, Box{0, static_cast<uint32_t>(records.size()), uPixels});
  colours.assign(4ull * uColours, 0);
  while (boxes.size() < uColours) {
    // Boxes are kept sorted by pixel count, so the first one with two or more records is the most
    // populated that can still be split.
    auto it = std::find_if(boxes.begin(), boxes.end(), [](const Box& b) { return b.uCount >= 2; });
    if (it == boxes.end()) break;
    Box& box = *it;
    int lo[4] = {255, 255, 255, 255}, hi[4] = {0, 0, 0, 0};
    for (uint32_t i = box.uFirst; i < box.uFirst + box.uCount; ++i)
      for (int k = 0; k < 4; ++k) {
        lo[k] = std::min<int>(lo[k], records[i].c[k]);
        hi[k] = std::max<int>(hi[k], records[i].c[k]);
      }
    const int range[4] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], hi[3] - lo[3]};
    // On equal ranges channel 3 wins, then 2, then 1, then 0.
    int channel;
    if (range[3] >= range[0] && range[3] >= range[1] && range[3] >= range[2])
      channel = 3;
    else if (range[2] >= range[1] && range[2] >= range[0])
      channel = 2;
    else
      channel = range[0] > range[1] ? 0 : 1;
    // Equal keys keep the records' order, so a build is the same every run.
    std::stable_sort(records.begin() + box.uFirst, records.begin() + box.uFirst + box.uCount,
                     [channel](const Record& l, const Record& r) { return l.c[channel] < r.c[channel]; });
    const uint32_t uHalf = box.uPixels / 2;
    // Both parts keep at least one record. With counts 1, 1, 1, 5 the half is 4, but taking stops
    // at three records (3 pixels) and leaves the last (5 pixels).
    uint32_t uTaken = 1, uTakenPixels = records[box.uFirst].uCount;
    while (uTakenPixels < uHalf && uTaken + 1 < box.uCount) uTakenPixels += records[box.uFirst + uTaken++].uCount;
    const Box rest{box.uFirst + uTaken, box.uCount - uTaken, box.uPixels - uTakenPixels};
    box.uCount = uTaken;
    box.uPixels = uTakenPixels;
    // This may reallocate the vector and invalidate the box reference, so box is updated first.
    boxes.push_back(rest);
    std::stable_sort(boxes.begin(), boxes.end(), [](const Box& l, const Box& r) { return l.uPixels > r.uPixels; });
  }
  for (size_t b = 0; b < boxes.size(); ++b) {
    uint64_t sum[4] = {};
    uint64_t uWeight = 0;
    for (uint32_t i = boxes[b].uFirst; i < boxes[b].uFirst + boxes[b].uCount; ++i) {
      for (int k = 0; k < 4; ++k) sum[k] += static_cast<uint64_t>(records[i].c[k]) * records[i].uCount;
      uWeight += records[i].uCount;
    }
    if (uWeight == 0) continue;
    for (int k = 0; k < 4; ++k) colours[4 * b + k] = static_cast<uint8_t>(std::min<uint64_t>(sum[k] / uWeight, uMax));
  }
}

void QebPaletteGenerator::Generate(const uint8_t* pPixels, uint8_t uBitsPerPixel, uint32_t uPixelCount,
                                   uint32_t uColours, uint8_t* pPalette, bool bKeepChannelOrder, bool bAlphaCut) {
  if (uBitsPerPixel != 24 && uBitsPerPixel != 32) return;
  QEB_ASSERT(uColours >= 1 && uColours <= kMaxPaletteColours);
  if (uColours < 1 || uColours > kMaxPaletteColours || pPalette == nullptr || (pPixels == nullptr && uPixelCount != 0))
    return;
  std::vector<uint8_t> work;
  std::vector<Record> records;
  std::vector<Box> boxes;
  std::vector<uint8_t> colours;
  try {
    work.resize(4ull * uPixelCount);
  } catch (const std::bad_alloc&) {
    return;  // the palette and the count keep their values
  }
  const uint32_t uStep = uBitsPerPixel / 8;
  for (uint32_t i = 0; i < uPixelCount; ++i) {
    const uint8_t* p = pPixels + static_cast<size_t>(i) * uStep;
    uint8_t* w = &work[4ull * i];
    w[0] = bKeepChannelOrder ? p[0] : p[2];
    w[1] = p[1];
    w[2] = bKeepChannelOrder ? p[2] : p[0];
    w[3] = uStep == 4 ? p[3] : 255;
    if (uStep == 4 && bAlphaCut && p[3] < kAlphaCut) {
      // Pixels below the cut all become one colour, so they take a single histogram entry.
      w[0] = w[1] = w[2] = 128;
      w[3] = 0;
    }
  }
  uint32_t uMax = 255;
  while (!Histogram(work, records)) {
    // Too many colours: every channel loses a bit of precision.
    const uint32_t h = uMax / 2;
    for (size_t i = 0; i < work.size(); ++i) {
      // Maps 0..uMax onto 0..h. In the first round uMax is 255 and h is 127: 255 becomes 127 and
      // 128 becomes 64.
      work[i] = static_cast<uint8_t>((h + h * work[i]) / uMax);
      if (bAlphaCut && (i & 3) == 3 && work[i] < kAlphaCut) work[i] = 0;
    }
    uMax = h;
  }
  MedianCut(records, uColours, uMax, boxes, colours);
  int32_t iTop = static_cast<int32_t>(uColours) - 1, iBottom = 0;
  for (uint32_t b = 0; b < uColours; ++b) {
    const uint8_t* c = &colours[4ull * b];
    // Fully opaque entries fill the palette from the top down, the others from the bottom up, and
    // they meet without overlap. Four colours of which only the second is not opaque get slots 3,
    // 0, 2, 1.
    const int32_t iSlot = c[3] == uMax ? iTop-- : iBottom++;
    m_aSlotMap[b] = iSlot;
    uint8_t* e = pPalette + 4 * iSlot;
    // Stretches reduced channels back to 0..255 with rounding: at uMax 127, 64 becomes 129 and 127
    // becomes 255.
    for (int k = 0; k < 4; ++k) e[k] = uMax < 255 ? static_cast<uint8_t>((c[k] * 255u + uMax / 2) / uMax) : c[k];
    if (bAlphaCut && e[3] < kAlphaCut) e[3] = 0;
  }
  // Only the pointer is kept, so the caller's buffer must outlive later FindNearest calls.
  m_pPalette = pPalette;
  m_iColourCount = static_cast<int32_t>(uColours);
}

// c0 is compared with palette byte 2 and c2 with byte 0, which matches the source byte order when
// Generate ran with bKeepChannelOrder false. On a tie the lowest index wins.
uint8_t QebPaletteGenerator::FindNearest(int c0, int c1, int c2, int c3) const {
  if (m_pPalette == nullptr) return 0;
  // Above the largest distance between byte colours, 4 * 255 * 255 = 260100, so the first entry
  // always beats it for such input.
  int64_t best = 9999999;
  uint8_t uBest = 255;
  for (int32_t i = 0; i < m_iColourCount; ++i) {
    const uint8_t* e = m_pPalette + 4 * i;
    // A partial sum already as far as the best cannot win: the entry is
    // passed over without the rest of its channels.
    const int64_t d0 = c0 - e[2], d1 = c1 - e[1];
    int64_t d = d0 * d0 + d1 * d1;
    if (d >= best) continue;
    const int64_t d2 = c2 - e[0], d3 = c3 - e[3];
    d += d2 * d2 + d3 * d3;
    if (d < best) {
      best = d;
      uBest = static_cast<uint8_t>(i);
    }
  }
  return uBest;
}
