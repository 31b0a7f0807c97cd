/*
 * Copies the bytes of a program certificate resource of type "CER" out of the resource module.
 */
#include "bankassist/system/cert_stores.h"
#include "platform/resources.h"

namespace Vantrel::System {

std::vector<uint8_t> LoadCertificateResource(std::wstring_view resourceName) {
  const Platform::ResourceModule* self = Platform::ResourceModule::Self();
  const std::string* bytes = self ? self->Find(L"CER", resourceName) : nullptr;
  // An empty resource is treated like a missing one, so the caller gets an empty vector in both
  // cases.
  if (!bytes || bytes->empty()) return {};
  return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

}  // namespace Vantrel::System
