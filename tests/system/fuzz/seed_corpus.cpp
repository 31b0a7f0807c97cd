// Writes the fuzzers' starting inputs: a well-formed image with a version
// resource and a well-formed list of two entries.
#include <fstream>
#include <string>

#include "bankassist/system/compat_list.h"
#include "tests/system/pe_image.h"

namespace {
void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  Write(std::string(argv[1]) + "/pe32", Vantrel::Testing::MakePeImage());
  Write(std::string(argv[1]) + "/pe32plus", Vantrel::Testing::MakePeImage({.pe32Plus = true}));
  std::vector<uint8_t> list = Vantrel::System::CompatListWithDomain({}, L"one.example");
  Write(std::string(argv[2]) + "/two", Vantrel::System::CompatListWithDomain(list, L"two.example"));
  return 0;
}
