// Result codes of the system: Windows error numbers and HRESULTs, kept as
// numbers so that portable code keeps the rules written in their terms.
#pragma once
#include <cstdint>

namespace Vantrel {

using LSTATUS = int32_t;   // a Windows error number (0 = success)
using HRESULT = int32_t;   // 0 success, negative failure

// Each value is the Windows error number of the same name; the list is not sorted by value, and
// nothing relies on its order.
inline constexpr LSTATUS ERROR_SUCCESS = 0;
inline constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
inline constexpr LSTATUS ERROR_PATH_NOT_FOUND = 3;
inline constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
inline constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
inline constexpr LSTATUS ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr LSTATUS ERROR_BAD_FORMAT = 11;
inline constexpr LSTATUS ERROR_INVALID_DATA = 13;
inline constexpr LSTATUS ERROR_WRITE_FAULT = 29;
inline constexpr LSTATUS ERROR_READ_FAULT = 30;
inline constexpr LSTATUS ERROR_SHARING_VIOLATION = 32;
inline constexpr LSTATUS ERROR_HANDLE_DISK_FULL = 39;
inline constexpr LSTATUS ERROR_NOT_SUPPORTED = 50;
// HresultFromWin32 turns this into 0x80070050, the value of Zones::E_ALREADY_MAPPED.
inline constexpr LSTATUS ERROR_FILE_EXISTS = 80;
inline constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
inline constexpr LSTATUS ERROR_DISK_FULL = 112;
inline constexpr LSTATUS ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr LSTATUS ERROR_INVALID_NAME = 123;
inline constexpr LSTATUS ERROR_MOD_NOT_FOUND = 126;
inline constexpr LSTATUS ERROR_PROC_NOT_FOUND = 127;
inline constexpr LSTATUS ERROR_DIR_NOT_EMPTY = 145;
inline constexpr LSTATUS ERROR_BAD_PATHNAME = 161;
inline constexpr LSTATUS ERROR_ALREADY_EXISTS = 183;
inline constexpr LSTATUS ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr LSTATUS ERROR_MORE_DATA = 234;
inline constexpr LSTATUS ERROR_NO_MORE_ITEMS = 259;
inline constexpr LSTATUS ERROR_TIMEOUT = 1460;
inline constexpr LSTATUS ERROR_BADDB = 1009;
inline constexpr LSTATUS ERROR_BADKEY = 1010;
inline constexpr LSTATUS ERROR_CANTOPEN = 1011;
inline constexpr LSTATUS ERROR_CANTREAD = 1012;
inline constexpr LSTATUS ERROR_CANTWRITE = 1013;
inline constexpr LSTATUS ERROR_KEY_DELETED = 1018;
inline constexpr LSTATUS ERROR_CHILD_MUST_BE_VOLATILE = 1021;
inline constexpr LSTATUS ERROR_NOT_FOUND = 1168;
// Counterparts of native errors (platform/errors.h).
inline constexpr LSTATUS ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr LSTATUS ERROR_WRITE_PROTECT = 19;
inline constexpr LSTATUS ERROR_GEN_FAILURE = 31;
inline constexpr LSTATUS ERROR_DEV_NOT_EXIST = 55;
inline constexpr LSTATUS ERROR_BROKEN_PIPE = 109;
inline constexpr LSTATUS ERROR_BAD_EXE_FORMAT = 193;
inline constexpr LSTATUS ERROR_FILE_TOO_LARGE = 223;
inline constexpr LSTATUS ERROR_OPERATION_ABORTED = 995;
inline constexpr LSTATUS ERROR_IO_DEVICE = 1117;
inline constexpr LSTATUS ERROR_CONNECTION_REFUSED = 1225;
inline constexpr LSTATUS ERROR_NETWORK_UNREACHABLE = 1231;
inline constexpr LSTATUS ERROR_CONNECTION_ABORTED = 1236;
inline constexpr LSTATUS ERROR_RETRY = 1237;
inline constexpr LSTATUS ERROR_CANT_RESOLVE_FILENAME = 1921;

// S_FALSE is a success too, so telling "none" apart, as QueryFirewallProducts reports it, needs a
// comparison with S_OK rather than Succeeded.
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
// The unsigned literals cast to the negative int32_t with the same bits, so Failed is true for
// each E_ and DISP_E_ value.
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
// Equals HresultFromWin32(ERROR_INVALID_PARAMETER), since 87 is 0x57, so either form compares
// equal.
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
// Equals HresultFromWin32(ERROR_ACCESS_DENIED).
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
// These DISP_E_ codes have the form 0x8002xxxx, so HresultFromWin32 never produces them from the
// Windows errors above.
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
inline constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);

// A Windows error e becomes e itself when e is 0 or negative, else
// (e AND 0xFFFF) OR 0x80070000.
constexpr HRESULT HresultFromWin32(LSTATUS e) {
  // Example: ERROR_FILE_NOT_FOUND (2) gives 0x80070002, a failure; 0 stays S_OK; negative input
  // passes through unchanged. Only the low 16 bits survive, so 0x10002 also gives 0x80070002.
  return e <= 0 ? e : static_cast<HRESULT>((static_cast<uint32_t>(e) & 0xFFFFu) | 0x80070000u);
}
// The sign bit alone decides, so any non-negative value, S_FALSE included, is success.
constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

}  // namespace Vantrel
