// The program's compiled Qt resources: one bundle (shell/resources) that
// holds the editor help dialog's picture and the main window's icon. The
// bundle registers itself before the program's entry function runs and
// unregisters itself at exit; this unit only makes sure that the bundle is
// linked into every program that uses the shell.
#pragma once

class QIcon;

namespace QtShell_Resources {

inline constexpr const char* kHelpImagePath = ":/WE_HelpDialog/HelpImage.png";
inline constexpr const char* kWindowIconPath = ":/QtSystem_MainWindow/Zarns.ico";

// True when the bundle is registered. Registers it if it is not (which only
// happens when a program has already unregistered it).
bool EnsureRegistered();

// The main window's icon (its normal, off state) from the bundle.
QIcon WindowIcon();

}  // namespace QtShell_Resources
