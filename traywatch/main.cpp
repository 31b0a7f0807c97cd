// traywatch: keeps the bank assistant's icon in the notification area and
// starts the assistant when a check is due or the user asks for it.
#include <string>
#include <vector>

#include "platform/mainloop.h"
#include "traywatch/tray_companion.h"

int main(int argc, char** argv) {
  Vantrel::Platform::InitMainThread();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return static_cast<int>(Vantrel::TrayWatch::RunTrayCompanion(args));
}
