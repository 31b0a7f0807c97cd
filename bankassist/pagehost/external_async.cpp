#include "bankassist/pagehost/external_async.h"

#include "bankassist/pagehost/cdvdialog.h"

namespace Vantrel::UI {

ExternalAsyncThread::ExternalAsyncThread(std::shared_ptr<CDVDialog> host, const Variant& callback,
                                         const std::array<Variant, 5>& commandAndArgs)
    : host_(std::move(host)),
      callback_(callback.type() == VT_DISPATCH ? callback : Variant()),
      commandAndArgs_(commandAndArgs) {}

void ExternalAsyncThread::Run() {
  Variant result;
  if (host_->HasCommandHandler()) result = host_->RunCommand(commandAndArgs_);
  // The callback has run in the page when this returns; its answer and any
  // error are of no interest.
  if (callback_.type() == VT_DISPATCH) host_->CallCallback(callback_, result);
  result.Clear();
}

void ExternalAsyncThread::Release() { delete this; }

}  // namespace Vantrel::UI
