// What the assistant's work commands (configuration, checks, repairs,
// installs, uninstalls, update) use from the rest of the program, gathered so
// that a run can be given its own model, kinds and machine facts.
//
// Threads: the services are set up once and then only read.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "bankassist/engine/checkfix/checkfix_factory.h"
#include "bankassist/engine/config/config_model.h"
#include "platform/winerror.h"

namespace Vantrel {

// The machine's protection and connection, as the built-in checks ask.
struct MachineFacts {
  // HRESULT of the query; writes `enabled` on success only.
  std::function<HRESULT(bool* enabled)> systemFirewallOn;
  // Each product's switches; a failed query gives nothing.
  struct Product {
    bool enabled = false;
    bool upToDate = false;
  };
  std::function<HRESULT(std::vector<Product>* products)> firewallProducts;
  std::function<HRESULT(std::vector<Product>* products)> antivirusProducts;
  std::function<bool()> autoUpdateOn;
  std::function<bool()> networkConnected;
  // Empty the page browser's SSL state, its cache and history.
  std::function<void()> clearSslCache;
  std::function<void()> clearBrowserCache;
};

struct WorkServices {
  Assistant::ConfigModel* model = nullptr;
  Assistant::CheckFixFactory* kinds = nullptr;
  // Fetches and reads the configuration into `model`; negative on failure.
  std::function<HRESULT()> loadConfiguration;
  // Ends the run; starts a new copy of the program and ends this run.
  std::function<void()> endRun;
  std::function<void()> restartProgram;
  // The item whose download reports progress, -1 for none.
  std::atomic<int32_t>* currentDownloadItem = nullptr;
  // The DER bytes of a CA certificate the program carries (type "CER").
  std::function<std::vector<uint8_t>(std::wstring_view name)> carriedCertificate;
  MachineFacts facts;
};

// The program's own: its configuration model and kinds, the application
// object's run and download slot, the machine's real facts.
const WorkServices& ProgramWorkServices();

}  // namespace Vantrel
