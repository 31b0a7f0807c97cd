/*
 * Keeps the one registered browser-data cleaner in an atomic pointer and passes the two clearing
 * commands to it, doing nothing when none is set.
 */
#include "bankassist/system/browser_data.h"

#include <atomic>

namespace Vantrel::System {
namespace {
std::atomic<IBrowserDataCleaner*> g_cleaner{nullptr};
}  // namespace

void SetBrowserDataCleaner(IBrowserDataCleaner* cleaner) { g_cleaner = cleaner; }

bool ClearSslCache() {
  // The pointer is loaded once into a local, so the null check and the call use the same cleaner.
  IBrowserDataCleaner* cleaner = g_cleaner;
  return cleaner && cleaner->ClearTlsState();
}

int ClearIECache() {
  if (IBrowserDataCleaner* cleaner = g_cleaner) cleaner->ClearCacheHistoryAndCookies();
  return 0;
}

}  // namespace Vantrel::System
