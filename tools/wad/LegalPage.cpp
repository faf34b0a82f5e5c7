// zarns_legal_page <out.png> [<loading.png> [<ailevels.png>]]: draws the
// legal screen's atlas page, 256 x 128 pixels of our own lettering: the name
// plate "ZARNS" (0, 0, 256, 96) and the strip "QEB ENGINE" below it (0, 96,
// 256, 32); and, when a second file is named, the loading screen's page,
// 256 x 64: the plate "LOADING" in the same colours; and, when a third is
// named, the computer players' level pictures, 256 x 64: six plates of 40 x
// 40 side by side (each 42 pixels on from the last, from x 2, y 4), the
// first without a level (no lit bar), then levels 1 to 5 (that many of five
// bars lit, rising left to right). The pictures cut from them are named in
// data/UIArchives/uidata_0/atlases.txt.
#include <lodepng.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned kWidth = 256;
constexpr unsigned kHeight = 128;
constexpr unsigned kLoadingHeight = 64;
constexpr unsigned kLevelsHeight = 64;

// 5 x 7 block letters, one row a byte (bit 4 is the leftmost column).
struct Glyph {
  char c;
  uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}}, {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}}, {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
};

struct Page {
  explicit Page(unsigned uHeight) : height(uHeight), rgba(kWidth * uHeight * 4, 0) {}
  unsigned height;
  std::vector<uint8_t> rgba;
  void Put(int x, int y, const uint8_t (&c)[4]) {
    if (x < 0 || y < 0 || x >= static_cast<int>(kWidth) || y >= static_cast<int>(height)) return;
    std::memcpy(&rgba[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4], c, 4);
  }
  void Fill(int x0, int y0, int w, int h, const uint8_t (&c)[4]) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) Put(x, y, c);
  }
  // A line of capitals centred in the box, each cell of the 5 x 7 grid
  // iScale pixels wide, with a one-pixel shadow.
  void Text(const char* pszText, int x0, int y0, int w, int h, int iScale, const uint8_t (&c)[4],
            const uint8_t (&shadow)[4]) {
    const int iAdvance = 6 * iScale;
    const int iLength = static_cast<int>(std::strlen(pszText));
    const int iTextWidth = iLength * iAdvance - iScale;
    const int x = x0 + (w - iTextWidth) / 2;
    const int y = y0 + (h - 7 * iScale) / 2;
    for (int pass = 0; pass < 2; ++pass) {
      const int d = pass == 0 ? iScale / 2 + 1 : 0;
      for (int i = 0; i < iLength; ++i) {
        for (const Glyph& g : kGlyphs) {
          if (g.c != pszText[i]) continue;
          for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
              if (g.rows[row] & (0x10 >> col))
                Fill(x + i * iAdvance + col * iScale + d, y + row * iScale + d, iScale, iScale,
                     pass == 0 ? shadow : c);
        }
      }
    }
  }
};

bool Write(const char* pszPath, const Page& page) {
  const unsigned uError = lodepng::encode(pszPath, page.rgba, kWidth, page.height);
  if (uError != 0) std::fprintf(stderr, "zarns_legal_page: %s: %s\n", pszPath, lodepng_error_text(uError));
  return uError == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: zarns_legal_page <out.png> [<loading.png> [<ailevels.png>]]\n");
    return 2;
  }
  const uint8_t kPlate[4] = {24, 40, 88, 255};
  const uint8_t kRim[4] = {232, 184, 48, 255};
  const uint8_t kLetters[4] = {250, 244, 226, 255};
  const uint8_t kShadow[4] = {8, 12, 30, 255};
  const uint8_t kStrip[4] = {120, 24, 32, 255};
  Page page(kHeight);
  // The name plate: a rim, the plate, the lettering.
  page.Fill(0, 0, 256, 96, kRim);
  page.Fill(4, 4, 248, 88, kPlate);
  page.Text("ZARNS", 4, 4, 248, 88, 8, kLetters, kShadow);
  // The strip.
  page.Fill(0, 96, 256, 32, kStrip);
  page.Text("QEB ENGINE", 0, 96, 256, 32, 3, kRim, kShadow);
  if (!Write(argv[1], page)) return 1;
  if (argc >= 3) {
    // The loading plate: the name plate's rim, plate and lettering.
    Page loading(kLoadingHeight);
    loading.Fill(0, 0, 256, 64, kRim);
    loading.Fill(4, 4, 248, 56, kPlate);
    loading.Text("LOADING", 4, 4, 248, 56, 5, kLetters, kShadow);
    if (!Write(argv[2], loading)) return 1;
  }
  if (argc == 4) {
    // The level pictures: the plate and rim, five bars rising left to
    // right, as many lit as the level.
    const uint8_t kUnlit[4] = {48, 60, 96, 255};
    Page levels(kLevelsHeight);
    for (int iLevel = 0; iLevel <= 5; ++iLevel) {
      const int x0 = 2 + iLevel * 42, y0 = 4;
      levels.Fill(x0, y0, 40, 40, kRim);
      levels.Fill(x0 + 2, y0 + 2, 36, 36, kPlate);
      for (int iBar = 0; iBar < 5; ++iBar) {
        const int iHeight = 6 + iBar * 6;
        levels.Fill(x0 + 5 + iBar * 6, y0 + 35 - iHeight, 5, iHeight, iBar < iLevel ? kLetters : kUnlit);
      }
    }
    if (!Write(argv[3], levels)) return 1;
  }
  return 0;
}
