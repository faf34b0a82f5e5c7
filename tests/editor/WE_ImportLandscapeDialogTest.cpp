// The landscape import over a scratch data folder that holds the shipped
// resource list (its import prefab and four quadrant textures): where the
// quadrants fall in pictures of several sizes, the form and its filter, the
// quadrant files written as the crops of a picture with the prefab node
// put back at the origin, the refusals in their order (an empty path after
// the folders are made, a picture too large to decode, one of no known
// format), a failed save that leaves the old texture whole, and a cancelled
// file dialog that keeps the typed path.
#include "editor/WE_ImportLandscapeDialog.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_SGNodeBase.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WorldInfo.h"
#include "editor/WE_LandscapeCut.h"
#include "tests/editor/WE_BoxAnswerer.h"
#include "tests/editor/WE_PaneFixture.h"
#include "tests/support/SourceData.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary so that two files can be compared byte for byte; a file that cannot be opened
// gives an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A picture of pixels that do not compress.
QImage Noise(int iWidth, int iHeight) {
  QImage image(iWidth, iHeight, QImage::Format_ARGB32);
  // The fixed seed gives the same picture on every run, and the unsigned arithmetic wraps at 32
  // bits by design. The top byte is then forced to 255, so each pixel is opaque.
  uint32_t uState = 12345;
  for (int y = 0; y < iHeight; ++y)
    for (int x = 0; x < iWidth; ++x) {
      uState = uState * 1664525u + 1013904223u;
      image.setPixel(x, y, uState | 0xFF000000u);
    }
  return image;
}

// A picture whose every pixel says where it is.
QImage Numbered(int iWidth, int iHeight) {
  // Red and green take the low bytes of x and y, blue their higher bits: x = 300, y = 5 gives red
  // 44, green 5, blue 16. Positions stay distinct up to 4096 x 4096. RGB32 has no transparency, so
  // no pixel can be mistaken for a clear one.
  QImage image(iWidth, iHeight, QImage::Format_RGB32);
  for (int y = 0; y < iHeight; ++y)
    for (int x = 0; x < iWidth; ++x) image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8)));
  return image;
}

// Sets the resource tables up over the scratch root and shrinks the world, so that an import
// writes four small files under m_Root. The bounds belong to a singleton that outlives the test,
// hence the copy kept in m_OldBounds.
class WE_ImportLandscapeDialogTest : public wetest::PaneFixture {
 protected:
  WE_ImportLandscapeDialogTest() : PaneFixture("we_import_landscape_test") {
    EXPECT_TRUE(WSRM_System::GetInstance()->InitialiseTables(2, m_Root.string().c_str(), false, false));
    m_Host.pWindow->CreateDocks();
    // The list is read from the source data while the tables point at the scratch root: the
    // shipped names resolve, but the textures are written among the scratch files.
    const std::string strList = ReadText(fs::path(test_support::SourceDataFolder()) / "UIData/system/reslist.txt");
    EXPECT_TRUE(WSRM_System::GetInstance()->ReadResourceList(strList.data(), strList.size()));
    // A small world: quadrants of 64 x 32 pixels.
    float* pBounds = WS_System::GetInstance()->GetWorldInfo().m_WorldBounds;
    // Left, top, right, bottom: 128 x 64 in all, so half of each side gives the 64 x 32 quadrant.
    const float small[4] = {-64.0f, 32.0f, 64.0f, -32.0f};
    std::copy(pBounds, pBounds + 4, m_OldBounds);
    std::copy(std::begin(small), std::end(small), pBounds);
  }
  // Runs before the base fixture's destructor, so the old bounds are back before the rest is taken
  // down.
  ~WE_ImportLandscapeDialogTest() override {
    std::copy(std::begin(m_OldBounds), std::end(m_OldBounds), WS_System::GetInstance()->GetWorldInfo().m_WorldBounds);
  }
  fs::path Texture(const char* pszQuadrant) const {
    return m_Root / "UIData/themes/shared/textures" / (std::string("ImportedLandscape_") + pszQuadrant + ".png");
  }
  fs::path Picture(const QImage& image, const char* pszName) const {
    const fs::path path = m_Root / pszName;
    EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
    return path;
  }
  // Needs the resource list that the constructor has read; the ID is looked up by the prefab's
  // listed name.
  static XID PrefabID() {
    return WSRM_System::GetInstance()->FindResourceByName("themes/shared/land/ImportedLandscape.lnd", RM_TYPE_PREFAB)->GetID();
  }
  // Drives the dialog as a user would, typing the path and pressing OK, and returns the texts of
  // the boxes that came up. An empty result means that no box was shown.
  std::vector<std::string> Import(WE_ImportLandscapeDialog& dialog, const fs::path& path) {
    dialog.GetFileInput()->setText(QString::fromStdString(path.string()));
    // Must stand before the click: click() returns only after the whole import has run, boxes
    // included.
    wetest::BoxAnswerer answerer;
    dialog.GetButtonBox()->button(QDialogButtonBox::Ok)->click();
    return answerer.Texts();
  }

  float m_OldBounds[4] = {};
};

}  // namespace

TEST(WE_LandscapeCutTest, TheQuadrantsFallOnTheMiddleColumnAndTheBottomRow) {
  const QSize world(4096, 2048);
  const float bounds[4] = {-4096.0f, 2048.0f, 4096.0f, -2048.0f};
  EXPECT_EQ(WE_LandscapeCut::QuadrantSize(bounds), world);
  struct Case {
    QSize picture;
    QPoint tl, tr, br, bl;
  };
  // The split column is half the picture's width, rounded down, and the top is the height less two
  // quadrant heights. For 9000 x 4096 the split is 4500, so the left half starts at 4500 - 4096 =
  // 404; for 8192 x 5000 the top is 5000 - 4096 = 904, so surplus rows are lost at the top. A
  // smaller picture gives negative origins. Corners run clockwise from the top left.
  const Case cases[] = {
      {{8192, 4096}, {0, 0}, {4096, 0}, {4096, 2048}, {0, 2048}},
      {{1000, 1000}, {500 - 4096, 1000 - 4096}, {500, 1000 - 4096}, {500, 1000 - 2048}, {500 - 4096, 1000 - 2048}},
      {{1001, 1000}, {500 - 4096, 1000 - 4096}, {500, 1000 - 4096}, {500, 1000 - 2048}, {500 - 4096, 1000 - 2048}},
      {{9000, 4096}, {404, 0}, {4500, 0}, {4500, 2048}, {404, 2048}},
      {{8192, 5000}, {0, 904}, {4096, 904}, {4096, 2952}, {0, 2952}},
  };
  for (const Case& c : cases) {
    const std::array<QRect, 4> rects = WE_LandscapeCut::QuadrantRects(c.picture, world);
    const QPoint expected[4] = {c.tl, c.tr, c.br, c.bl};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(rects[i].topLeft(), expected[i]) << c.picture.width() << " x " << c.picture.height() << " " << i;
      EXPECT_EQ(rects[i].size(), world);
    }
  }
  // 9000 wide: 404 columns lost on each side.
  const std::array<QRect, 4> wide = WE_LandscapeCut::QuadrantRects({9000, 4096}, world);
  EXPECT_EQ(wide[0].left(), 404);
  // QRect::right() is the last column inside the rectangle, 4500 + 4096 - 1 = 8595, hence the
  // extra 1 taken from the width.
  EXPECT_EQ(9000 - 1 - wide[1].right(), 404);
  // Other bounds are cut by the same rule.
  const float odd[4] = {-101.0f, 51.0f, 100.0f, -50.0f};
  // The sides are 201 and 101, whose halves 100.5 and 50.5 are rounded down.
  EXPECT_EQ(WE_LandscapeCut::QuadrantSize(odd), QSize(100, 50));
}

TEST(WE_LandscapeCutTest, APictureSmallerThanTheWorldRestsOnTheBottomCentredTheRestTransparent) {
  const QImage picture = Numbered(21, 10).convertToFormat(QImage::Format_ARGB32);
  const std::array<QImage, 4> quadrants = WE_LandscapeCut::Cut(picture, QSize(16, 8));
  // c = 10: the picture's column 10 is the right half's first column; its
  // bottom row the bottom quadrants' last row.
  for (int q = 0; q < 4; ++q) {
    // Size and format are asserted first, because the pixel reads below are valid only inside a 16
    // x 8 image.
    ASSERT_EQ(quadrants[q].size(), QSize(16, 8));
    ASSERT_EQ(quadrants[q].format(), QImage::Format_ARGB32);
  }
  // Where each quadrant's first pixel lies in picture coordinates. The top ones start at row 10 -
  // 16 = -6, so their first six rows are clear and picture rows 0 and 1 land on their rows 6 and
  // 7.
  const QPoint origins[4] = {{10 - 16, 10 - 16}, {10, 10 - 16}, {10, 10 - 8}, {10 - 16, 10 - 8}};
  for (int q = 0; q < 4; ++q)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        const QPoint source = origins[q] + QPoint(x, y);
        // pixel() may only be asked for points inside the picture. Outside, the value is 0, fully
        // transparent, which no opaque picture pixel equals.
        const QRgb expected = picture.rect().contains(source) ? picture.pixel(source) : 0u;
        ASSERT_EQ(quadrants[q].pixel(x, y), expected) << q << " " << x << "," << y;
      }
  EXPECT_EQ(quadrants[1].pixel(0, 5), 0u);  // above the picture: clear
  EXPECT_EQ(quadrants[2].pixel(0, 7), picture.pixel(10, 9));
}

TEST_F(WE_ImportLandscapeDialogTest, TheFormOffersTheSixFormats) {
  WE_ImportLandscapeDialog dialog(m_Host.pWindow.get());
  EXPECT_EQ(dialog.objectName(), QStringLiteral("WE_ImportLandscapeDialog"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Import Landscape Image"));
  EXPECT_EQ(dialog.size(), QSize(571, 110));
  EXPECT_EQ(dialog.BrowseFilter(), QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.xpm)"));
  // The resource name leaves out the themes folder, under which Texture() finds the same file on
  // disk.
  EXPECT_EQ(WE_ImportLandscapeDialog::TextureName("BR"), QStringLiteral("shared/textures/ImportedLandscape_BR.png"));
}

TEST_F(WE_ImportLandscapeDialogTest, AnImportWritesTheFourCropsAndPutsTheNodeBackAtTheOrigin) {
  // A node of the prefab away from the origin, under another name.
  WS_SGNodeBase* pNode = Graph()->CreateNode(WS_TYPE_NODE_PREFAB, XID(), XID(), true, true);
  ASSERT_NE(pNode, nullptr);
  // The resource ID ties the node to the prefab. With the name changed as well, the import can
  // only recognise it by that ID.
  pNode->SetResID(PrefabID());
  pNode->SetName("Moved");
  pNode->SetPosition3D(XVector3f{30.0f, -12.0f, 0.0f});
  pNode->SetBakeable(false);
  // Counted with the moved node already in the graph, so an equal count afterwards shows that the
  // import reused it and added no second one.
  const uint32_t uNodes = Graph()->GetNodeCount();
  // Larger than the 128 x 64 world, so the crop matters: 75 - 64 = 11 columns go on each side and
  // 70 - 64 = 6 rows at the top. The bitmap format keeps every pixel exact for the comparison.
  const QImage picture = Numbered(150, 70);
  const fs::path path = Picture(picture, "land.bmp");
  WE_ImportLandscapeDialog dialog(m_Host.pWindow.get());
  wetest::LogLines log("ImportLandscape");
  EXPECT_EQ(Import(dialog, path), std::vector<std::string>{});
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The expected crops come from the same Cut function; its geometry is proved on its own by the
  // WE_LandscapeCutTest cases.
  const std::array<QImage, 4> expected =
      WE_LandscapeCut::Cut(picture.convertToFormat(QImage::Format_ARGB32), QSize(64, 32));
  for (int q = 0; q < 4; ++q) {
    const QImage written(QString::fromStdString(Texture(WE_LandscapeCut::kQuadrantNames[q]).string()));
    // A loaded PNG may come back in another pixel format, so both sides are brought to ARGB32
    // before they are compared.
    EXPECT_EQ(written.convertToFormat(QImage::Format_ARGB32), expected[q]) << q;
  }
  EXPECT_EQ(Graph()->GetNodeCount(), uNodes);
  EXPECT_STREQ(pNode->GetName(), "ImportedLandscape");
  EXPECT_EQ(pNode->GetPosition3D().x, 0.0f);
  EXPECT_EQ(pNode->GetPosition3D().y, 0.0f);
  EXPECT_TRUE(pNode->IsBakeable());
  EXPECT_EQ(Steps(), 1);  // the world was marked changed
  // Searched for rather than expected at a fixed place, as the lines on creating directories come
  // first.
  const int iLoading =
      log.m_Lines.indexOf(QStringLiteral("Loading imported image path '%1'...").arg(QString::fromStdString(path.string())));
  ASSERT_GE(iLoading, 0) << log.m_Lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(log.m_Lines[0].startsWith(QStringLiteral("Creating directory \"")));
  EXPECT_EQ(log.m_Lines.value(iLoading + 1), QStringLiteral("Converting image to ARGB32..."));
  EXPECT_TRUE(log.m_Lines.contains(QStringLiteral("Processing import quadrant \"BL\"...")));
  EXPECT_EQ(log.m_Lines.back(), QStringLiteral("... Saved."));
  // No temporary file is left beside the textures.
  int iFiles = 0;
  for (const auto& entry : fs::directory_iterator(Texture("TL").parent_path())) iFiles += entry.is_regular_file();
  EXPECT_EQ(iFiles, 4);
}

TEST_F(WE_ImportLandscapeDialogTest, RefusalsComeInOrderAndKeepTheDialogOpen) {
  // Has a picture's extension but no picture inside, so the refusal has to come from the contents.
  std::ofstream(m_Root / "notes.png") << "not a picture at all";
  // Too wide to be decoded: refused from its header alone.
  const fs::path wide = Picture(QImage(WE_LandscapeCut::kMaxSide + 1, 1, QImage::Format_RGB32), "wide.png");
  struct Case {
    fs::path path;
    std::string strMessage;
  };
  // An empty path, a missing file and a folder all get the same message; the last two cases are
  // existing files and fail later, when the picture is read.
  const Case cases[] = {
      {fs::path(), "Please provide path to a valid file."},
      {m_Root / "missing.png", "Please provide path to a valid file."},
      {m_Root, "Please provide path to a valid file."},
      {wide, "Failed to read the image data. Details: The picture is 16385 x 1 pixels; at most 16384 on a side are read."},
      {m_Root / "notes.png",
       "Failed to read the image data. Details: Unsupported image format \nSupported formats: png jpg jpeg bmp gif xpm"},
  };
  for (const Case& c : cases) {
    // A fresh dialog for each case, so that no result or text carries over from the one before.
    WE_ImportLandscapeDialog dialog(m_Host.pWindow.get());
    EXPECT_EQ(Import(dialog, c.path), std::vector<std::string>{c.strMessage}) << c.path;
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The texture folder was made before the path was looked at.
    EXPECT_TRUE(fs::is_directory(Texture("TL").parent_path()));
    EXPECT_FALSE(fs::exists(Texture("TL")));
  }
  // None of the refusals above marked the world as changed.
  EXPECT_EQ(Steps(), 0);

  // Without a node of the prefab and without a 3-D view to add one.
  WE_ImportLandscapeDialog dialog(m_Host.pWindow.get());
  // An 8 x 8 picture is smaller than the world but still valid, so this refusal comes from the
  // scene and not from the picture.
  EXPECT_EQ(Import(dialog, Picture(Numbered(8, 8), "small.png")),
            std::vector<std::string>{"Failed to add imported landscape to the world scene."});
}

TEST_F(WE_ImportLandscapeDialogTest, AFailedSaveLeavesTheOldTextureWhole) {
  fs::create_directories(Texture("TL").parent_path());
  const QImage old = Numbered(4, 4);
  ASSERT_TRUE(old.save(QString::fromStdString(Texture("TL").string())));
  const std::string strOld = ReadText(Texture("TL"));
  // Saved before the limit is lowered. Noise keeps each 64 x 32 quadrant well above 200 bytes when
  // written as PNG, whereas a plain picture might compress to less and be saved after all.
  const fs::path path = Picture(Noise(150, 70), "land.png");
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  // Writing past the file size limit raises SIGXFSZ, which by default ends the process. Ignored,
  // it lets the write fail with an error that the dialog can report.
  void (*pOldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered; the hard one stays, so the process may raise its limit again
  // afterwards.
  rlimit small = limit;
  small.rlim_cur = 200;  // smaller than a quadrant's picture file
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::vector<std::string> texts;
  {
    WE_ImportLandscapeDialog dialog(m_Host.pWindow.get());
    texts = Import(dialog, path);
  }
  // The limit holds for the whole process, so it is lifted before the checks, whose own output
  // could otherwise be cut short.
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, pOldHandler);
  // One message, naming the top left texture: the first failed save ends the import.
  EXPECT_EQ(texts, std::vector<std::string>{"Failed to write to texture file '" + Texture("TL").string() + "'."});
  EXPECT_EQ(ReadText(Texture("TL")), strOld);
  int iFiles = 0;
  for (const auto& entry : fs::directory_iterator(Texture("TL").parent_path())) iFiles += entry.is_regular_file();
  // Just the old texture remains, with no temporary file and no other quadrant beside it.
  EXPECT_EQ(iFiles, 1);
}

TEST_F(WE_ImportLandscapeDialogTest, ACancelledFileDialogKeepsTheTypedPath) {
  WE_ImportLandscapeDialog dialog(m_Host.pWindow.get());
  dialog.GetFileInput()->setText(QStringLiteral("/typed/by/hand.png"));
  QString filter;
  // Queued before the click, because click() does not return while the file dialog is open; the
  // timer fires inside that dialog's own event loop. The captured filter outlives the call, as it
  // belongs to the test body.
  QTimer::singleShot(0, [&filter]() {
    auto* pFiles = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(pFiles, nullptr);
    filter = pFiles->nameFilters().join(QStringLiteral(";;"));
    // Cancels the dialog, which ends its loop and lets click() return without a chosen file.
    pFiles->reject();
  });
  dialog.GetBrowseButton()->click();
  EXPECT_EQ(filter, QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.xpm)"));
  EXPECT_EQ(dialog.GetFileInput()->text(), QStringLiteral("/typed/by/hand.png"));
}
