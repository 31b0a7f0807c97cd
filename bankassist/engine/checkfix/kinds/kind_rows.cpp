/*
 * Builds the program's table of check-fix kinds, where each row pairs a configuration type name
 * with a factory that returns a new kind object of that class. ProgramCheckFixKindRows hands out
 * the whole constant table as a span.
 */
#include "bankassist/engine/checkfix/kinds/kind_rows.h"

#include "bankassist/engine/checkfix/kinds/browser_kinds.h"
#include "bankassist/engine/checkfix/kinds/file_kind.h"
#include "bankassist/engine/checkfix/kinds/host_kind.h"
#include "bankassist/engine/checkfix/kinds/install_kind.h"
#include "bankassist/engine/checkfix/kinds/network_kinds.h"
#include "bankassist/engine/checkfix/kinds/registry_kinds.h"

namespace Vantrel::Assistant {
namespace {

// Each call builds a separate, default-constructed object, so no kind instance is shared between
// rows or calls.
template <typename Kind>
std::unique_ptr<ICheckFix> Make() {
  return std::make_unique<Kind>();
}

constexpr CheckFixKindRow kRows[] = {
    {"registry", Make<CheckFixRegistry>},
    {"clsid", Make<CheckFixCOM>},
    {"file", Make<CheckFixFile>},
    {"host", Make<CheckFixHost>},
    {"dns", Make<CheckFixDns>},
    {"trust", Make<CheckFixTrust>},
    {"cfca", Make<CheckFixCFCA>},
    {"url", Make<CheckFixUrl>},
    {"iehomepage", Make<CheckFixIEHomepage>},
    {"compatibility", Make<CheckFixCompatibilityView>},
    {"install", Make<ItemInstall>},
};

}  // namespace

// The span views a namespace-scope constant array, so it stays valid for the whole run.
std::span<const CheckFixKindRow> ProgramCheckFixKindRows() { return kRows; }

}  // namespace Vantrel::Assistant
