/*
 * Builds the program's WorkServices once, on the first call. It draws on the global configuration
 * model, the global check-fix factory, the application object and the system queries, and each
 * std::function is a small lambda forwarding to one of them. One template reduces the security
 * products' records to MachineFacts::Product switches.
 */
#include "bankassist/commands/work_services.h"

#include "bankassist/app/app.h"
#include "bankassist/engine/config/config_retrieval.h"
#include "bankassist/system/browser_data.h"
#include "bankassist/system/cert_stores.h"
#include "bankassist/system/security_products.h"
#include "platform/processes.h"

namespace Vantrel {
namespace {

// Copies each record's enabled flag, and copies its upToDate flag only when the record type has
// one, which is checked at compile time; otherwise upToDate stays false. The output is cleared
// first, and the query's HRESULT is passed back unchanged, so any records the query wrote are kept
// whatever it returned.
template <typename Record>
HRESULT ProductSwitches(HRESULT (*query)(std::vector<Record>*), std::vector<MachineFacts::Product>* out) {
  std::vector<Record> records;
  const HRESULT hr = query(&records);
  out->clear();
  for (const auto& record : records) {
    MachineFacts::Product product;
    product.enabled = record.enabled;
    if constexpr (requires { record.upToDate; }) product.upToDate = record.upToDate;
    out->push_back(product);
  }
  return hr;
}

MachineFacts ProgramMachineFacts() {
  namespace Security = System::Security;
  MachineFacts facts;
  facts.systemFirewallOn = [](bool* enabled) { return Security::IsWindowsFirewallOn(enabled); };
  facts.firewallProducts = [](std::vector<MachineFacts::Product>* out) {
    return ProductSwitches(&Security::QueryFirewallProducts, out);
  };
  facts.antivirusProducts = [](std::vector<MachineFacts::Product>* out) {
    return ProductSwitches(&Security::QueryAntiVirusProducts, out);
  };
  facts.autoUpdateOn = [] { return Security::IsAutoUpdateOn(); };
  facts.networkConnected = [] { return Platform::IsNetworkConnected(); };
  facts.clearSslCache = [] { System::ClearSslCache(); };
  facts.clearBrowserCache = [] { System::ClearIECache(); };
  return facts;
}

WorkServices MakeProgramWorkServices() {
  WorkServices services;
  services.model = &Assistant::GlobalConfigModel();
  services.kinds = &Assistant::GlobalCheckFixFactory();
  services.loadConfiguration = [] { return Assistant::LoadConfiguration(); };
  services.endRun = [] { TheApp().EndRun(); };
  services.restartProgram = [] { TheApp().RestartProgram(); };
  services.currentDownloadItem = &TheApp().CurrentDownloadItem();
  services.carriedCertificate = [](std::wstring_view name) { return System::LoadCertificateResource(name); };
  services.facts = ProgramMachineFacts();
  return services;
}

}  // namespace

const WorkServices& ProgramWorkServices() {
  // As a function-local static it is built once on first use, with initialization the language
  // makes thread-safe, and is only read after that.
  static const WorkServices services = MakeProgramWorkServices();
  return services;
}

}  // namespace Vantrel
