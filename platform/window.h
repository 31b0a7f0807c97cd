// The program's own window showing a web page: a top-level window (borderless
// unless a frame is asked for) filled by the platform's browser engine. The
// window applies the rules of an application window: no navigation away
// from its page, new windows handed to the program, browser keys swallowed,
// the context menu only over selected text, dropped files not opened.
//
// Threads: every function runs on the main (UI) thread; the callbacks are
// called there too.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vantrel::Platform {

class Window;

struct WindowOptions {
  std::string title;            // UTF-8; the taskbar's text
  bool framed = false;          // a captioned frame instead of a borderless popup
  int width = 0, height = 0;    // content size; 0: a small placeholder until sized
  std::string icon;             // image bytes (ICO, PNG, ...); empty: none
  Window* owner = nullptr;      // owner window, may be null
  // Sites whose responses the page may read although their servers send no
  // cross-origin consent, each named by any address on it (scheme and host
  // count): the bank's own server, whose notice file the page reads.
  std::vector<std::string> crossOriginReadable;
};

struct WindowCallbacks {
  // The user closed the window (window manager close, Alt+F4).
  std::function<void()> closed;
  // Whether the page may navigate to `url`; called for each navigation of
  // the main frame before it starts.
  std::function<bool(const std::string& url)> allowNavigation;
  // The page asked for a new window showing `url` (empty when not known).
  std::function<void(const std::string& url)> newWindow;
  // The page's web process ended (crash or kill).
  std::function<void()> pageGone;
  // A pop-up menu entry was chosen.
  std::function<void(uint32_t commandId)> menuCommand;
};

struct PopupMenuEntry {
  uint32_t commandId = 0;
  std::string text;  // UTF-8; empty: a separator
};

enum class ShowState { Normal, Minimized, Maximized, Restored, Hidden };

// What the browser engine of a window keeps between pages and can forget.
enum class BrowsingData {
  TlsState,                // what the engine keeps of secure sessions
  CacheHistoryAndCookies,  // cached resources, history, cookies and site storage
};

class Window {
 public:
  virtual ~Window() = default;

  // Null when no display can be opened or the engine cannot start.
  static std::unique_ptr<Window> Create(const WindowOptions& options, WindowCallbacks callbacks);

  virtual void LoadUrl(const std::string& url) = 0;
  // Sets the size of the page area without moving the window; false when
  // the size is not possible.
  virtual bool Resize(int width, int height) = 0;
  virtual void CenterOnScreen() = 0;
  virtual void Show(ShowState state) = 0;
  // Starts moving the window with the pointer, as a drag of a title bar does.
  virtual void BeginMoveDrag() = 0;
  virtual void ShowPopupMenu(const std::vector<PopupMenuEntry>& entries) = 0;
  // Position and size of the window on the screen (frame included).
  virtual void GetFrame(int* x, int* y, int* width, int* height) const = 0;
  // Raises the window above all others for a moment, then shows it at the
  // front as an ordinary window again.
  virtual void BringToFront() = 0;
  // Empties the engine's data of that kind and returns once it is gone; the
  // loop keeps serving meanwhile. False when the engine failed.
  virtual bool ClearBrowsingData(BrowsingData kind) = 0;
  // Runs `script` in the page's global scope and hands its value as text to
  // `done`, on the main thread once the page ran it; nullopt when it threw,
  // gave no text or the page is gone.
  virtual void RunScript(const std::string& script,
                         std::function<void(std::optional<std::string> value)> done) = 0;
  // The native window object (a GtkWindow* here) for the dialog backend.
  virtual void* NativeHandle() const = 0;
};

// True when a display is available for windows.
bool HasDisplay();

}  // namespace Vantrel::Platform
