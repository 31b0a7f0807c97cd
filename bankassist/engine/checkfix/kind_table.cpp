// The program's check-fix kinds, in this order (type name, class):
//   registry CheckFixRegistry, clsid CheckFixCOM, file CheckFixFile,
//   host CheckFixHost, dns CheckFixDns, trust CheckFixTrust, cfca CheckFixCFCA,
//   url CheckFixUrl, iehomepage CheckFixIEHomepage,
//   compatibility CheckFixCompatibilityView, install ItemInstall.
// Each kind adds its row here when it is built; until then a type without a
// row names no kind, and the engine answers as for any unknown type.
#include "bankassist/engine/checkfix/checkfix_factory.h"
#include "bankassist/engine/checkfix/kinds/kind_rows.h"

namespace Vantrel::Assistant {

std::span<const CheckFixKindRow> BuiltInCheckFixKinds() { return ProgramCheckFixKindRows(); }

}  // namespace Vantrel::Assistant
