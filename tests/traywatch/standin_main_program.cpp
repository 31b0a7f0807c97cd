// Stands in for the main program in the tray tests: it carries the string
// and icon resources the tray companion loads, and records the argument it
// was started with in <sysroot>/launched.txt.
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const char* root = std::getenv("VANTREL_SYSROOT");
  if (!root) return 1;
  std::ofstream out(std::string(root) + "/launched.txt", std::ios::app);
  out << (argc > 1 ? argv[1] : "") << '\n';
  return out ? 0 : 1;
}
