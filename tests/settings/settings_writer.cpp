// Test helper: writes <count> settings named <prefix><i> = i through the main
// program's profile, one write at a time, and after each committed write
// appends i to <progress file> when one is given.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bankassist/app/settings.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: settings_writer PREFIX COUNT [PROGRESS-FILE]\n");
    return 64;
  }
  std::wstring prefix = Vantrel::Text::FromUtf8(argv[1]);
  long count = std::strtol(argv[2], nullptr, 10);
  std::ofstream progress;
  if (argc > 3) progress.open(argv[3], std::ios::app);
  const auto& settings = Vantrel::MainProgramSettings();
  for (long i = 0; i < count; ++i) {
    if (!settings.WriteProfileInt(Vantrel::kSettingsSection, prefix + std::to_wstring(i),
                                  static_cast<int32_t>(i))) {
      std::fprintf(stderr, "settings_writer: write %ld failed\n", i);
      return 1;
    }
    if (progress.is_open()) progress << i << '\n' << std::flush;
  }
  return 0;
}
