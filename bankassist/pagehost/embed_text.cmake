# Writes a C++ source defining a function that returns the text of INPUT,
# so the shim stays a real script file and is compiled into the program.
file(READ ${INPUT} content)
set(delimiter "vantrel_shim")
string(FIND "${content}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw-string delimiter")
endif()
file(WRITE ${OUTPUT}
"// Generated from ${INPUT}; edit that file instead.
#include <string_view>
namespace Vantrel::UI {
std::string_view ${FUNCTION}() {
  static constexpr std::string_view text = R\"${delimiter}(${content})${delimiter}\";
  return text;
}
}  // namespace Vantrel::UI
")
