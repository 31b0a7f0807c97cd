// The WinHTTP error numbers the client answers with, and the translation of
// libcurl's results into them, so callers see the same codes on every
// platform.
#pragma once
#include "platform/winerror.h"

namespace Vantrel::Network {

inline constexpr LSTATUS ERROR_WINHTTP_TIMEOUT = 12002;
inline constexpr LSTATUS ERROR_WINHTTP_INTERNAL_ERROR = 12004;
inline constexpr LSTATUS ERROR_WINHTTP_INVALID_URL = 12005;
inline constexpr LSTATUS ERROR_WINHTTP_UNRECOGNIZED_SCHEME = 12006;
inline constexpr LSTATUS ERROR_WINHTTP_NAME_NOT_RESOLVED = 12007;
inline constexpr LSTATUS ERROR_WINHTTP_CANNOT_CONNECT = 12029;
inline constexpr LSTATUS ERROR_WINHTTP_CONNECTION_ERROR = 12030;
inline constexpr LSTATUS ERROR_WINHTTP_INVALID_SERVER_RESPONSE = 12152;
inline constexpr LSTATUS ERROR_WINHTTP_REDIRECT_FAILED = 12156;
inline constexpr LSTATUS ERROR_WINHTTP_SECURE_FAILURE = 12175;

// A libcurl result (CURLcode) as a WinHTTP error number; 0 stays 0.
LSTATUS WinHttpErrorFromCurl(int curlCode);

}  // namespace Vantrel::Network
