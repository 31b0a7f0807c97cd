// A substitute for the key vendor's PKCS#11 module, built under the vendor's
// file names. It answers from a JSON file that the test writes:
//   $VANTREL_SYSROOT/tokens/<module file name>.json
// and appends every call it receives to <module file name>.log beside it, so
// a test can see how the library called it. Without the file the module has
// no token. The file is read again on every call, so a test can change the
// token between two calls of the library.
//
// {
//   "get_function_list": 0, "get_aux_list": 0, "initialize": 0,
//   "slot_list": 0, "query_count": n, "fetch_count": n,  // counts default to the tokens
//   "pin_info": 0, "open_session": 0, "find_init": 0,
//   "tokens": [{ "slot": 1, "label": "...", "description": "...", "serial": "...",
//                "pad": 32, "slot_flags": 7, "slot_info": 0, "token_info": 0,
//                "pin_locked": false, "certificates": ["3082..."],
//                "value_length": n }]                       // announced CKA_VALUE length
// }
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ukeyprobe/pkcs11.h"

#ifndef SUBSTITUTE_MODULE_NAME
#error "SUBSTITUTE_MODULE_NAME names the file this module is built as"
#endif

namespace {

using nlohmann::json;

std::string TokenFolder() {
  const char* root = std::getenv("VANTREL_SYSROOT");
  return std::string(root ? root : "/nonexistent") + "/tokens/";
}

json Config() {
  std::ifstream in(TokenFolder() + SUBSTITUTE_MODULE_NAME ".json");
  if (!in) return json::object();
  json config = json::parse(in, nullptr, false);
  return config.is_object() ? config : json::object();
}

void Log(const std::string& line) {
  std::ofstream out(TokenFolder() + SUBSTITUTE_MODULE_NAME ".log", std::ios::app);
  out << line << "\n";
}

CK_RV Result(const json& config, const char* name) { return config.value(name, CK_RV{0}); }

json Tokens(const json& config) { return config.value("tokens", json::array()); }

// The token in `slot`, or null when the slot holds none.
json TokenInSlot(const json& config, CK_SLOT_ID slot) {
  for (const json& token : Tokens(config)) {
    if (token.value("slot", CK_SLOT_ID{0}) == slot) return token;
  }
  return nullptr;
}

// The token in `slot` and the result the test chose for the call `name`.
CK_RV TokenCall(CK_SLOT_ID slot, const char* name, json* token) {
  *token = TokenInSlot(Config(), slot);
  if (token->is_null()) return CKR_SLOT_ID_INVALID;
  return Result(*token, name);
}

// A fixed-width text field: the text cut to the width, the rest filled with
// the pad byte (spaces, as the standard wants, unless the test says otherwise).
void PutText(CK_UTF8CHAR* field, size_t width, const std::string& text, int pad) {
  std::memset(field, pad, width);
  std::memcpy(field, text.data(), std::min(text.size(), width));
}

std::vector<unsigned char> FromHex(const std::string& hex) {
  std::vector<unsigned char> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

struct Search {
  CK_SLOT_ID slot = 0;
  size_t next = 0;
} g_search;

CK_RV Initialize(CK_VOID_PTR args) {
  Log(std::string("C_Initialize ") + (args ? "args" : "null"));
  return Result(Config(), "initialize");
}

CK_RV Finalize(CK_VOID_PTR) {
  Log("C_Finalize");
  return CKR_OK;
}

CK_RV GetSlotList(CK_BBOOL present, CK_SLOT_ID_PTR list, CK_ULONG_PTR count) {
  json config = Config();
  json tokens = Tokens(config);
  Log(std::string("C_GetSlotList ") + (present ? "present " : "all ") + (list ? "fetch" : "query"));
  if (CK_RV rv = Result(config, "slot_list")) return rv;
  CK_ULONG n = config.value(list ? "fetch_count" : "query_count", CK_ULONG(tokens.size()));
  if (!list) {
    *count = n;
    return CKR_OK;
  }
  if (*count < n) {
    *count = n;
    return CKR_BUFFER_TOO_SMALL;
  }
  for (CK_ULONG i = 0; i < n; ++i)
    list[i] = i < tokens.size() ? tokens[i].value("slot", CK_SLOT_ID{i}) : 100 + i;
  *count = n;
  return CKR_OK;
}

CK_RV GetSlotInfo(CK_SLOT_ID slot, CK_SLOT_INFO* info) {
  json token;
  if (CK_RV rv = TokenCall(slot, "slot_info", &token)) return rv;
  PutText(info->slotDescription, sizeof info->slotDescription, token.value("description", ""),
          token.value("pad", ' '));
  PutText(info->manufacturerID, sizeof info->manufacturerID, "Substitute", ' ');
  info->flags = token.value("slot_flags", CKF_TOKEN_PRESENT | CKF_REMOVABLE_DEVICE | CKF_HW_SLOT);
  return CKR_OK;
}

CK_RV GetTokenInfo(CK_SLOT_ID slot, CK_TOKEN_INFO* info) {
  json token;
  if (CK_RV rv = TokenCall(slot, "token_info", &token)) return rv;
  int pad = token.value("pad", ' ');
  PutText(info->label, sizeof info->label, token.value("label", ""), pad);
  PutText(info->serialNumber, sizeof info->serialNumber, token.value("serial", ""), pad);
  PutText(info->manufacturerID, sizeof info->manufacturerID, "Substitute", ' ');
  PutText(info->model, sizeof info->model, "Key", ' ');
  return CKR_OK;
}

CK_RV OpenSession(CK_SLOT_ID slot, CK_FLAGS flags, CK_VOID_PTR app, CK_NOTIFY notify,
                  CK_SESSION_HANDLE_PTR session) {
  Log("C_OpenSession slot=" + std::to_string(slot) + " flags=" + std::to_string(flags) +
      (app || notify ? " callbacks" : " plain"));
  if (CK_RV rv = Result(Config(), "open_session")) return rv;
  g_search = {slot, 0};
  *session = 1;
  return CKR_OK;
}

CK_RV CloseSession(CK_SESSION_HANDLE) {
  Log("C_CloseSession");
  return CKR_OK;
}

CK_RV FindObjectsInit(CK_SESSION_HANDLE, CK_ATTRIBUTE_PTR attributes, CK_ULONG count) {
  bool certificates = count == 1 && attributes[0].type == CKA_CLASS &&
                      attributes[0].ulValueLen == sizeof(CK_OBJECT_CLASS) &&
                      *static_cast<CK_OBJECT_CLASS*>(attributes[0].pValue) == CKO_CERTIFICATE;
  Log(std::string("C_FindObjectsInit ") + (certificates ? "certificates" : "other"));
  if (CK_RV rv = Result(Config(), "find_init")) return rv;
  g_search.next = 0;
  return CKR_OK;
}

CK_RV FindObjects(CK_SESSION_HANDLE, CK_OBJECT_HANDLE_PTR objects, CK_ULONG max, CK_ULONG_PTR found) {
  json token = TokenInSlot(Config(), g_search.slot);
  size_t total = token.is_null() ? 0 : token.value("certificates", json::array()).size();
  *found = 0;
  if (max > 0 && g_search.next < total) {
    objects[0] = ++g_search.next;  // handles 1..n
    *found = 1;
  }
  return CKR_OK;
}

CK_RV FindObjectsFinal(CK_SESSION_HANDLE) {
  Log("C_FindObjectsFinal");
  return CKR_OK;
}

CK_RV GetAttributeValue(CK_SESSION_HANDLE, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_PTR attributes,
                        CK_ULONG count) {
  json token = TokenInSlot(Config(), g_search.slot);
  if (token.is_null() || count != 1 || attributes[0].type != CKA_VALUE) return CKR_ARGUMENTS_BAD;
  json certificates = token.value("certificates", json::array());
  if (object == 0 || object > certificates.size()) return CKR_ARGUMENTS_BAD;
  std::vector<unsigned char> value = FromHex(certificates[object - 1].get<std::string>());
  if (!attributes[0].pValue) {
    attributes[0].ulValueLen = token.value("value_length", CK_ULONG(value.size()));
    return CKR_OK;
  }
  if (attributes[0].ulValueLen < value.size()) return CKR_BUFFER_TOO_SMALL;
  std::memcpy(attributes[0].pValue, value.data(), value.size());
  attributes[0].ulValueLen = value.size();
  return CKR_OK;
}

[[maybe_unused]] CK_RV GetPinInfo(CK_SLOT_ID slot, CK_BYTE* info) {
  json config = Config();
  Log("E_GetPinInfo slot=" + std::to_string(slot));
  if (CK_RV rv = Result(config, "pin_info")) return rv;
  json token = TokenInSlot(config, slot);
  std::memset(info, 0xEE, 8);
  info[3] = !token.is_null() && token.value("pin_locked", false) ? 0 : 6;  // retries left
  return CKR_OK;
}

CK_FUNCTION_LIST MakeFunctionList();

CK_FUNCTION_LIST g_functions = MakeFunctionList();

CK_FUNCTION_LIST MakeFunctionList() {
  CK_FUNCTION_LIST list{};
  list.version = {2, 20};
  list.C_Initialize = Initialize;
  list.C_Finalize = Finalize;
  list.C_GetSlotList = GetSlotList;
  list.C_GetSlotInfo = GetSlotInfo;
  list.C_GetTokenInfo = GetTokenInfo;
  list.C_OpenSession = OpenSession;
  list.C_CloseSession = CloseSession;
  list.C_GetAttributeValue = GetAttributeValue;
  list.C_FindObjectsInit = FindObjectsInit;
  list.C_FindObjects = FindObjects;
  list.C_FindObjectsFinal = FindObjectsFinal;
  return list;
}

#ifndef SUBSTITUTE_WITHOUT_AUX_LIST
E_AUX_FUNCTION_LIST g_auxiliary = {{1, 0}, nullptr, nullptr, GetPinInfo};
#endif

}  // namespace

extern "C" __attribute__((visibility("default"))) CK_RV C_GetFunctionList(CK_FUNCTION_LIST_PTR_PTR list) {
  *list = &g_functions;
  return Result(Config(), "get_function_list");
}

#ifndef SUBSTITUTE_WITHOUT_AUX_LIST
extern "C" __attribute__((visibility("default"))) CK_RV E_GetAuxFunctionList(E_AUX_FUNCTION_LIST_PTR* list) {
  *list = &g_auxiliary;
  return Result(Config(), "get_aux_list");
}
#endif
