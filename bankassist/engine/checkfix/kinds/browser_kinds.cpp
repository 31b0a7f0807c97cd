/*
 * Implements three kinds whose work barely depends on entries. The chain kind and the home-page
 * kind act only in BeginCheck and BeginFix and answer CannotHandle for every entry. The
 * compatibility-view kind reads one registry flag in BeginCheck and keeps it in allSites_ for the
 * Check and Fix calls that follow, which then skip the per-domain list.
 */
#include "bankassist/engine/checkfix/kinds/browser_kinds.h"

#include <cstring>
#include <vector>

#include "bankassist/engine/checkfix/kinds/carried_certificates.h"
#include "bankassist/engine/checkfix/kinds/entry_reading.h"
#include "bankassist/system/cert_stores.h"
#include "bankassist/system/compat_list.h"
#include "platform/text.h"

namespace Vantrel::Assistant {

using namespace CheckFixCode;

namespace {

// One certificate of the chain: the organization name it is looked up by and the system store it
// must be in.
struct RequiredCertificate {
  const wchar_t* organization;
  const wchar_t* store;
};

// In the order of the carried certificates.
constexpr RequiredCertificate kChain[] = {
    {L"CFCA Root CA", L"ROOT"},       {L"CFCA Policy CA", L"CA"},     {L"CFCA Operation CA", L"CA"},
    {L"CFCA Operation CA1", L"CA"},   {L"CFCA Operation CA2", L"CA"},
};

constexpr wchar_t kHomepagePolicy[] = L"SOFTWARE\\Policies\\Microsoft\\Internet Explorer\\Control Panel";
constexpr wchar_t kEmulationKey[] = L"Software\\Microsoft\\Internet Explorer\\BrowserEmulation";

// Only S_OK counts as present; a lookup error reads as missing.
bool Present(const RequiredCertificate& c) {
  return System::FindCertificate(c.organization, System::kMatchOrganization, Cert::OpenSystemStore(c.store)) == S_OK;
}

// The per-user value, else the machine's, read as four bytes.
bool AllSitesCompatibilityMode() {
  // A key or value the per-user root cannot give, including one longer than four bytes, falls
  // through to the machine root, but a readable per-user 0 decides alone.
  for (Reg::HKEY root : {Reg::CurrentUser(), Reg::LocalMachine()}) {
    Reg::Key key;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (Reg::OpenKey(root, kEmulationKey, Reg::KEY_READ, key.put()) != ERROR_SUCCESS ||
        ReadValueLimited(key.get(), L"AllSitesCompatibilityMode", 4, &type, &data) != ERROR_SUCCESS) {
      continue;
    }
    // A value shorter than four bytes fills only the low-order bytes; the rest stay 0.
    uint32_t value = 0;
    std::memcpy(&value, data.data(), data.size());
    return value != 0;
  }
  return false;
}

}  // namespace

int32_t CheckFixCFCA::BeginCheck() {
  for (const RequiredCertificate& c : kChain) {
    if (!Present(c)) return Failed;
  }
  return Satisfied;
}

// carried[i] is the copy of kChain[i], so both must keep one order. The first refusal or failure
// stops the loop, leaving later missing certificates unadded.
int32_t CheckFixCFCA::BeginFix() {
  auto carried = CarriedCfcaCertificates();
  for (size_t i = 0; i < std::size(kChain); ++i) {
    if (Present(kChain[i])) continue;
    std::vector<uint8_t> der(carried[i].begin(), carried[i].end());
    HRESULT hr = System::AddEncodedCertificate(der, Cert::OpenSystemStore(kChain[i].store));
    if (hr == System::E_ABORT) return UserRefused;
    if (hr != S_OK) return Failed;
  }
  return Satisfied;
}

int32_t CheckFixCFCA::Check(const ConfigEntry&) { return CannotHandle; }
int32_t CheckFixCFCA::Fix(const ConfigEntry&) { return CannotHandle; }

int32_t CheckFixIEHomepage::BeginCheck() {
  return PolicyValueSet(Reg::CurrentUser(), kHomepagePolicy, L"Homepage") ? Failed : Satisfied;
}

int32_t CheckFixIEHomepage::BeginFix() {
  return ClearPolicyValue(Reg::CurrentUser(), kHomepagePolicy, L"Homepage") ? Satisfied : Failed;
}

int32_t CheckFixIEHomepage::Check(const ConfigEntry&) { return CannotHandle; }
int32_t CheckFixIEHomepage::Fix(const ConfigEntry&) { return CannotHandle; }

int32_t CheckFixCompatibilityView::BeginCheck() {
  allSites_ = AllSitesCompatibilityMode();
  return Satisfied;
}

// allSites_ is set only by BeginCheck; without one, every domain is looked up in the list.
int32_t CheckFixCompatibilityView::Check(const ConfigEntry& entry) {
  if (allSites_) return Satisfied;
  return System::IsInCompatibilityList(Text::FromUtf8(entry.text)) ? Satisfied : Failed;
}

int32_t CheckFixCompatibilityView::Fix(const ConfigEntry& entry) {
  if (allSites_) return Satisfied;
  return System::AddToCompatibilityList(Text::FromUtf8(entry.text)) ? Satisfied : Failed;
}

}  // namespace Vantrel::Assistant
