/*
 * Checks that the icon and help picture compiled into the program can be found, decoded and used.
 * The tests go from the bundle's paths, through the raw bytes and the image reader, to the icon a
 * game window carries. Each test runs under its own offscreen application.
 */
#include "shell/QtShell_Resources.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <memory>

#include "ShellTestSupport.h"
#include "shell/QtSystem_GameWindow.h"

namespace {

struct ShellResourcesTest : ::testing::Test {
  void SetUp() override { m_pQt = std::make_unique<shelltest::OffscreenApp>(); }
  void TearDown() override { m_pQt.reset(); }
  // Widgets and pixmaps need a live application. A window local to a test body is destroyed before
  // TearDown resets this.
  std::unique_ptr<shelltest::OffscreenApp> m_pQt;
};

TEST_F(ShellResourcesTest, BundleIsRegisteredBeforeAnyoneAsks) {
  // Checked before anything of this program has called into the unit: the
  // bundle registered itself at start-up.
  EXPECT_TRUE(QFile::exists(QString::fromLatin1(QtShell_Resources::kWindowIconPath)));
  EXPECT_TRUE(QFile::exists(QString::fromLatin1(QtShell_Resources::kHelpImagePath)));
  EXPECT_TRUE(QtShell_Resources::EnsureRegistered());
}

TEST_F(ShellResourcesTest, BothFilesOpenAsTheirImageKinds) {
  struct Resource {
    const char* pszPath;
    const char* pszFormat;
    const char* pszMagic;
    int iImages;
  };
  const Resource resources[] = {
      {QtShell_Resources::kHelpImagePath, "png", "\x89PNG", 1},
      {QtShell_Resources::kWindowIconPath, "ico", "\0\0\1\0", 3},
  };
  for (const Resource& r : resources) {
    SCOPED_TRACE(r.pszPath);
    QFile file(QString::fromLatin1(r.pszPath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The length is given because the icon's magic starts with a zero byte: taken as a C string it
    // would be empty.
    EXPECT_EQ(file.read(4), QByteArray(r.pszMagic, 4));
    file.close();
    QImageReader reader(QString::fromLatin1(r.pszPath));
    EXPECT_EQ(reader.format(), QByteArray(r.pszFormat));
    // The icon's three images match the three sides, 16, 32 and 48, looked for in the window's
    // icon below.
    EXPECT_EQ(reader.imageCount(), r.iImages);
    // Decodes one image only, so the other icon sizes are counted here but not decoded.
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_GE(image.width(), 16);
  }
}

TEST_F(ShellResourcesTest, GameWindowCarriesTheIconInItsSizes) {
  QtSystem_GameWindow window;
  const QIcon icon = window.windowIcon();
  ASSERT_FALSE(icon.isNull());
  const QList<QSize> sizes = icon.availableSizes();
  for (int iSide : {16, 32, 48}) EXPECT_TRUE(sizes.contains(QSize(iSide, iSide))) << iSide;
  // The icon is see-through outside its disc and opaque at its centre.
  const QImage image = icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(image.pixel(16, 16)), 255);
}

}  // namespace
