// vantrel-reg: see reg_tool.h.
#include <iostream>

#include "tools/vantrel-reg/reg_tool.h"

// Drops argv[0] and hands the remaining arguments to Run; its result becomes the exit status.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return Vantrel::RegTool::Run(args, std::cout, std::cerr, std::cin);
}
