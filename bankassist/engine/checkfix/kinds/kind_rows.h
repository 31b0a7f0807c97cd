// The rows of the program's check-fix kinds, in the order of the kinds'
// table: registry, clsid, file, host, dns, trust, cfca, url, iehomepage,
// compatibility, install.
#pragma once
#include <span>

#include "bankassist/engine/checkfix/checkfix_factory.h"

namespace Vantrel::Assistant {

std::span<const CheckFixKindRow> ProgramCheckFixKindRows();

}  // namespace Vantrel::Assistant
