// The main program: the application object does the whole run.
#include <string>
#include <vector>

#include "bankassist/app/app.h"
#include "bankassist/app/security_components.h"
#include "platform/mainloop.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  Vantrel::Platform::InitMainThread();
  // Loaded before the run and kept until the process ends.
  std::vector<Vantrel::LoadedComponent> components = Vantrel::LoadSecurityComponents();

  Vantrel::CDovraneApp app;
  std::vector<std::wstring> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(Vantrel::Text::FromUtf8(argv[i]));
  app.InitInstance(arguments);
  return 0;
}
