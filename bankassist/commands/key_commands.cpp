/*
 * Answers the USB key commands. IsKeyConnectCommand matches plugged-in devices against the page's
 * list and may start an item's program. GetKeyInfoCommand and KeyConnectCommand each build a fresh
 * key object, and its Refresh decides their boolean result.
 */
#include "bankassist/commands/key_commands.h"

#include "bankassist/system/usb_devices.h"
#include "bankassist/ukey/usb_key.h"
#include "platform/text.h"

namespace Vantrel {

using UI::Variant;

void IsKeyConnectCommand(Variant& result, const Variant& deviceList, const Variant& itemIndex,
                         Assistant::ConfigModel* model, const ItemProcessStarter& startItemProcess) {
  // A non-text device list leaves the result untouched, so the page gets the empty value the
  // dispatcher cleared it to.
  if (!deviceList.IsText()) return;
  const bool connected =
      System::IsAnyUsbDeviceConnected(System::ParseUsbDeviceList(deviceList.bstrVal()));
  result = Variant::Bool(connected);
  // The connected answer is already set at this point. The item's program is started only for a
  // connected key, a non-negative integer index and a model that is present.
  if (!connected || !itemIndex.IsI4() || itemIndex.intVal() < 0 || !model) return;
  const Assistant::ConfigItem* item = model->GetItem(static_cast<size_t>(itemIndex.intVal()));
  if (!item) return;
  const std::string process = Assistant::GetAttribute(*item, "process");
  if (!process.empty() && startItemProcess) startItemProcess(process);  // its answer is not used
}

void GetKeyInfoCommand(Variant& result, UI::IDVDialog* host) {
  CQuilletUKey key;
  // On a failed refresh the page function is not called and the result is false.
  if (!key.Refresh()) {
    result = Variant::Bool(false);
    return;
  }
  // The page's arguments, last first. The library's texts are plain ASCII
  // (key type, serial number).
  const Variant arguments[] = {
      Variant::Text(Text::FromUtf8(key.SerialNumber())),
      Variant::Bool(key.CertificateRegistered()),
      Variant::Bool(key.CertificateValid()),
      Variant::Bool(key.NotLocked()),
      Variant::Bool(key.Connected()),
      Variant::Text(Text::FromUtf8(key.KeyType())),
  };
  if (host) {
    Variant ignored;
    host->CallScript(L"setKeyInfo", arguments, 6, &ignored);  // a failed page call changes nothing
  }
  // True is reported whether or not the page call succeeded and whether or not a host was given.
  result = Variant::Bool(true);
}

void KeyConnectCommand(Variant& result) {
  CQuilletUKey key;
  result = Variant::Bool(key.Refresh());
}

}  // namespace Vantrel
