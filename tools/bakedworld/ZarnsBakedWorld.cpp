// Builds a baked world from a source text of land rectangles, one a line:
//   land <x0> <y0> <x1> <y1> <indestructible 0|1> <building 0..6>
// in world units (x -4096..4095, y -2048..2047, [x0, x1) x [y0, y1)); '#'
// starts a comment. The land goes into the land-state grid and the middle
// layer's picture; a building's rectangle also into the background layer.
// Usage: zarns_bakedworld <source.txt> <out.bkw>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_BakedStream.h"
#include "common/worldsystem/WS_Environment.h"
#include "common/worldsystem/WS_WorldInfo.h"
#include "game/app/BakedFile.h"
#include "qeb/stream/XMemoryStream.h"

namespace {

constexpr int32_t kBakedWorldWidth = 8192;
constexpr int32_t kBakedWorldHeight = 4096;

void BakedWorldPaint(std::vector<uint8_t>& picture, int32_t iColumn, int32_t iRow, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t* p = &picture[(static_cast<size_t>(iRow) * kBakedWorldWidth + static_cast<size_t>(iColumn)) * 4];
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = 255;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zarns_bakedworld <source.txt> <out.bkw>\n");
    return 2;
  }
  std::ifstream source(argv[1]);
  if (!source) {
    std::fprintf(stderr, "zarns_bakedworld: cannot read %s\n", argv[1]);
    return 1;
  }
  std::unique_ptr<WS_Baker> pBaker(new WS_Baker);
  WS_BakingStates& states = pBaker->GetStates();
  const size_t uPictureBytes = static_cast<size_t>(kBakedWorldWidth) * kBakedWorldHeight * 4;
  std::vector<uint8_t> background(uPictureBytes, 0);
  std::vector<uint8_t> middle(uPictureBytes, 0);
  std::string strLine;
  int32_t iLine = 0;
  while (std::getline(source, strLine)) {
    ++iLine;
    const size_t uHash = strLine.find('#');
    if (uHash != std::string::npos) strLine.resize(uHash);
    std::istringstream words(strLine);
    std::string strKind;
    if (!(words >> strKind)) continue;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, iIndestructible = 0, iBuilding = 0;
    if (strKind != "land" || !(words >> x0 >> y0 >> x1 >> y1 >> iIndestructible >> iBuilding) || x0 < -4096 ||
        x1 > 4096 || y0 < -2048 || y1 > 2048 || x0 >= x1 || y0 >= y1 || iBuilding < 0 || iBuilding > 6) {
      std::fprintf(stderr, "%s:%d: expected 'land x0 y0 x1 y1 indestructible building' within the world\n", argv[1],
                   iLine);
      return 1;
    }
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) {
        const int32_t iColumn = x + 4096;
        const int32_t iRow = y + 2048;
        states.SetCell(static_cast<uint32_t>(iColumn), static_cast<uint32_t>(iRow), true, iIndestructible != 0,
                       static_cast<uint32_t>(iBuilding));
        if (iIndestructible != 0)
          BakedWorldPaint(middle, iColumn, iRow, 90, 90, 100);
        else
          BakedWorldPaint(middle, iColumn, iRow, 120, 80, 40);
        if (iBuilding != 0) BakedWorldPaint(background, iColumn, iRow, 140, 140, 150);
      }
    if (iBuilding != 0) {
      bool bListed = false;
      for (uint8_t uID : pBaker->GetBuildingIds()) bListed |= uID == iBuilding;
      if (!bListed) pBaker->GetBuildingIds().push_back(static_cast<uint8_t>(iBuilding));
    }
  }
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(false);
  BakedFile file;
  bool bOk = file.OpenForWriting(pStream);
  const uint8_t* const apPictures[3] = {background.data(), middle.data(), nullptr};
  bOk = bOk && pBaker->SerialiseOutBakedWorld(file.BeginSection(1), apPictures);
  // The compiled match set-up comes from the match file: section 2 is empty.
  bOk = bOk && file.BeginSection(2) != nullptr;
  WS_WorldInfo info;
  bOk = bOk && info.SerialiseOutBinary(file.BeginSection(3));
  WS_Environment environment;
  bOk = bOk && environment.SerialiseOutBinary(file.BeginSection(5));
  // The runtime scene graph of a world without nodes: an empty blob.
  bOk = bOk && WS_BakedStream::WriteU32(file.BeginSection(4), 0);
  bOk = bOk && ES_System::GetInstance()->SerialiseOutBinary(file.BeginSection(6));
  bOk = bOk && file.Close();
  XStreamBuffer buffer;
  XStreamStats stats;
  bOk = bOk && SUCCEEDED(pStream->GetBuffer(&buffer)) && SUCCEEDED(pStream->Stat(&stats));
  if (bOk) {
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(buffer.pData), static_cast<std::streamsize>(stats.uSize));
    bOk = static_cast<bool>(out);
  }
  pStream->Release();
  ES_System::DestroyInstance();
  if (!bOk) {
    std::fprintf(stderr, "zarns_bakedworld: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
