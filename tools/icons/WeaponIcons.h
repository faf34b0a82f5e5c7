// The weapon icons (data/Content/UI/WeaponIcons.txt): for every equipment
// its three pictures, each the equipment's own mesh drawn from the front by
// a small software rasteriser in the style (three bands lit from the upper
// left, a dark outline) on a plate of the row's colour with its letters in
// a corner; the delayed picture adds a clock, the unavailable one is greyed
// and struck through. The pictures are 64 x 64 cells of atlas pages; the UI
// resource list names each by its id.
//
// WeaponIcons = { Sources = { Table = "<family table>"; ... Models = "<folder>"; }
//   Blank = <id>;
//   Row = { Equip = "<name>"; Icon = n; Delayed = n; Unavailable = n; Plate = "<colour>";
//           [Mesh = "<mesh>";] [Letters = "<A-Z 0-9, up to 3>";] } ...
//   Named = { File = "<picture>.png"; Id = n; Letters = "..."; Plate = "<colour>"; } ... }
// Refused, with file and line: an unknown entry or field, an id outside
// 0..65535 (0 only for "no picture"), an equipment or picture named twice,
// a named picture's id that a row draws, a colour not in the palette,
// letters the lettering has no glyph for, and a mesh no source holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/ContentBuilder.h"
#include "tools/content/ContentModel.h"
#include "tools/icons/IconPaint.h"

namespace Icons {

inline constexpr const char* kTablePath = "Content/UI/WeaponIcons.txt";
inline constexpr int kCell = 64;
inline constexpr int kPageCells = 8;  // a page is 8 x 8 cells, 512 x 512 pixels
inline constexpr int kPad = 4;        // the border round a picture smaller than its cell
inline constexpr uint32_t kMaxRows = 512;

enum Variant : uint8_t { kNormal = 0, kDelayed = 1, kUnavailable = 2 };

struct Row {
  std::string strEquip;
  std::string strMesh;     // the equipment's name unless the row names one
  std::string strLetters;  // up to three, from the name's capitals unless given
  uint16_t auIds[3] = {0, 0, 0};  // by variant; 0: no picture
  Content::Colour plate;
  int32_t iLine = 0;
};

struct Named {
  std::string strFile;
  std::string strLetters;
  uint16_t uId = 0;
  Content::Colour plate;
  int32_t iLine = 0;
};

struct Table {
  std::vector<std::string> familyTables;  // below the data folder
  std::string strModels;                  // a folder of model sources, "<mesh>.txt"
  uint16_t uBlank = 0;
  std::vector<Row> rows;
  std::vector<Named> named;
};

bool ReadTable(const std::string& strFile, const std::string& strText, const Content::Style& style, Table& rTable,
               std::string& strError);

// The model drawn from the front (looking down -z), fitted into a square of
// side iSize with a margin for its outline; transparent elsewhere.
Image DrawModel(const Content::Model& model, const Content::Style& style, int32_t iSize);
// One cell: the plate, the drawing (none for the blank plate), the letters
// and the variant's marks.
Image DrawCell(const Image* pDrawing, const std::string& strLetters, const Content::Colour& plate, Variant eVariant,
               const Content::Style& style);

struct Picture {
  std::string strFile;  // the picture's name in the resource list
  uint16_t uId = 0;
  Image image;
};

// Every picture of the table, in id order: one per id the rows name (the
// first row naming an id draws it), the blank plate and the named pictures.
// False with the file, line and reason when a mesh cannot be made.
bool MakePictures(const Table& table, const Content::Reader& read, const Content::Style& style,
                  std::vector<Picture>& rPictures, std::string& strError);

struct Page {
  std::string strFile;  // below the archive's root
  uint32_t uKey = 0;
  Image image;
};

// The pictures packed into pages of kPageCells x kPageCells cells, in
// order; keys count up from uFirstKey. rAtlasLines gets the archive's atlas
// records ("atlas" per page, "image" per picture, below strFolder) and
// rListLines the resource list's lines (a "[DIR]" line, then a "[TEXTURE]"
// line per picture, then "[END]").
std::vector<Page> Pack(const std::vector<Picture>& pictures, const std::string& strFolder, uint32_t uFirstKey,
                       std::string& rAtlasLines, std::string& rListLines);

}  // namespace Icons
