// Emptying the page browser's SSL state and its cache, history and cookies.
// The browser that shows the page owns that data, so the page host registers
// a cleaner at start-up; without one there is nothing to empty.
//
// Threads: SetBrowserDataCleaner on the main thread during start-up;
// ClearSslCache and ClearIECache from the thread that runs the command.
#pragma once

namespace Vantrel::System {

class IBrowserDataCleaner {
 public:
  virtual ~IBrowserDataCleaner() = default;
  // Forgets the TLS sessions and ends the browser session (session cookies,
  // cached authentication). True when the state was emptied.
  virtual bool ClearTlsState() = 0;
  // Deletes the history, every cached resource and the cookies.
  virtual void ClearCacheHistoryAndCookies() = 0;
};

// The cleaner stays owned by the caller and must outlive its use; null removes it.
void SetBrowserDataCleaner(IBrowserDataCleaner* cleaner);

// True when the SSL state was emptied; false when no browser is there to do it.
bool ClearSslCache();
// Empties what it can and ignores failures; always 0.
int ClearIECache();

}  // namespace Vantrel::System
