// A notification-area icon: an image with a tooltip in the desktop's tray,
// a pop-up menu of numbered commands, and a left click. The icon stays in the
// tray across restarts of the tray host: when a new host appears the icon is
// added to it again with the data it was created with (the rule Windows
// programs follow on "TaskbarCreated").
//
// Threads: every function, and the destruction of a TrayIcon, on the main
// thread only; the handlers are called on the main thread from its loop
// (platform/mainloop.h).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vantrel::Platform {

struct TrayMenuEntry {
  uint32_t command = 0;  // 0 draws a separator
  std::wstring text;
};

struct TrayIconSpec {
  std::string name;               // the icon's name for the desktop (its window class)
  std::wstring tooltip;
  std::vector<uint8_t> image;     // an image file's bytes: ICO, PNG or another common format
  std::vector<TrayMenuEntry> menu;
};

struct TrayIconHandler {
  std::function<void()> leftClick;                 // left button pressed on the icon
  std::function<void(uint32_t command)> command;   // a menu entry was chosen
};

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;  // removes the icon from the tray
  // Whether a tray host shows the icon right now.
  virtual bool IsDocked() const = 0;
};

// Connects to the desktop once per process; false when there is no display.
bool OpenTrayDesktop();

// Creates the icon and adds it to the tray (or to the next tray host that
// appears). Null when there is no desktop or the image cannot be read.
std::unique_ptr<TrayIcon> AddTrayIcon(const TrayIconSpec& desc, TrayIconHandler handler);

}  // namespace Vantrel::Platform
