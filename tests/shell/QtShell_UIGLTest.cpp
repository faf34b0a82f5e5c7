// The image loader's OpenGL side, in a process of its own on an X server
// of its own (Xvfb with Mesa's software OpenGL).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/ui/cRM_Texture.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "qeb/xs/XImage.h"
#include "shell/QtShell_QEBSupport.h"
#include "shell/QtShell_UI.h"

extern char** environ;

namespace {

// Starts Xvfb on a free display number; the display's name, or empty.
std::string StartXvfb(pid_t& rPid) {
  rPid = 0;
  if (access("/usr/bin/Xvfb", X_OK) != 0) return {};
  for (int iDisplay = 121; iDisplay < 150; ++iDisplay) {
    if (std::filesystem::exists("/tmp/.X" + std::to_string(iDisplay) + "-lock")) continue;
    const std::string strName = ":" + std::to_string(iDisplay);
    const char* argv[] = {"/usr/bin/Xvfb", strName.c_str(), "-screen", "0",
                          "640x480x24",    "-nolisten",     "tcp",     nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {0, 1, 2})
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    const int iSpawn =
        posix_spawn(&rPid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (iSpawn != 0) return {};
    const std::string strSocket = "/tmp/.X11-unix/X" + std::to_string(iDisplay);
    for (int i = 0; i < 100 && !std::filesystem::exists(strSocket); ++i) usleep(20000);
    if (std::filesystem::exists(strSocket)) return strName;
    kill(rPid, SIGTERM);
    waitpid(rPid, nullptr, 0);
    rPid = 0;
  }
  return {};
}

// Answers 0 when every check passed, 77 when no OpenGL context can be had
// here, else the number of the first failed check.
int RunUploadChecks() {
  int iArgc = 1;
  char szName[] = "gluploadtest";
  char* aArgv[] = {szName, nullptr};
  QGuiApplication app(iArgc, aArgv);
  QOpenGLContext context;
  QSurfaceFormat format;
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  context.setFormat(format);
  QOffscreenSurface surface;
  surface.setFormat(format);
  surface.create();
  if (!context.create() || !context.makeCurrent(&surface)) return 77;
  QOpenGLFunctions* gl = context.functions();

  // An RGBA image of 4 x 2 becomes a texture with its size.
  XImageRef pImage(XImage::Create());
  if (!pImage) return 4;
  XImage& image = *pImage;
  image.m_Format = XImage::kImageFormat_A8R8G8B8;
  image.m_Width = 4;
  image.m_Height = 2;
  image.AllocateLevels(true);
  const uint32_t uName = QtShell_UI::UploadImage(image);
  if (uName == 0 || image.m_uTextureName != uName) return 1;
  if (!gl->glIsTexture(uName)) return 2;
  GLint iWrap = 0;
  gl->glBindTexture(GL_TEXTURE_2D, uName);
  gl->glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &iWrap);
  if (iWrap != GL_CLAMP_TO_EDGE) return 3;

  // A preloaded UI texture gets its own texture, nearest filtering comes
  // from the resource, and destroying it deletes the texture.
  cRM_Texture ui;
  ui.SetFileName("generated");
  ui.SetPreloaded(std::vector<uint8_t>(2 * 2 * 4, 200), 2, 4);
  if (QtShell_UI::PrepareUITexture(&ui) != &ui || ui.GetTextureName() == 0) return 4;
  const GLuint uUi = ui.GetTextureName();
  QtShell_UI::DestroyUITexture(&ui);
  if (ui.GetTextureName() != 0 || gl->glIsTexture(uUi)) return 5;
  // The WAD system's release hook deletes the texture name it is given.
  GLuint uLoose = 0;
  gl->glGenTextures(1, &uLoose);
  gl->glBindTexture(GL_TEXTURE_2D, uLoose);
  if (!gl->glIsTexture(uLoose) || !QtShell_UI::ReleaseUITexture(uLoose) || gl->glIsTexture(uLoose)) return 8;

  // A world texture made from an image is released by its hook.
  WSRM_Texture world;
  world.SetTextureHandle(uName);
  if (!QtShell_QEBSupport::ReleaseWorldTexture(&world) || world.GetTextureHandle() != 0) return 6;
  if (gl->glIsTexture(uName)) return 7;
  context.doneCurrent();
  return 0;
}

void RunAndExit() {
  pid_t pid = 0;
  const std::string strDisplay = StartXvfb(pid);
  int iResult = 77;
  if (!strDisplay.empty()) {
    setenv("DISPLAY", strDisplay.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    iResult = RunUploadChecks();
  }
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  std::fprintf(stderr,
               iResult == 0    ? "UPLOAD-OK\n"
               : iResult == 77 ? "SKIP-NO-GL\n"
                               : "UPLOAD-CHECK-%d\n",
               iResult);
  std::fflush(stderr);
  std::_Exit(0);
}

TEST(QtShellUIGLTest, ImagesBecomeTexturesAndTheHooksDeleteThem) {
  if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "no X server for the OpenGL test";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunAndExit(), ::testing::ExitedWithCode(0), "UPLOAD-OK");
}

}  // namespace
