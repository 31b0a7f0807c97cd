// POSIX backend of platform/errors.h: the errno table, nothing else.
#include "platform/errors.h"

#include <cerrno>

namespace Vantrel::Platform {

// Maps errno to the nearest Windows error code; values not listed become ERROR_GEN_FAILURE.
// Several errno values share one code (EACCES and EPERM both give access denied), so the original
// errno cannot be recovered.
LSTATUS ErrorFromErrno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ENOSPC: return ERROR_DISK_FULL;
    // A full quota is reported apart from a full disk.
    case EDQUOT: return ERROR_HANDLE_DISK_FULL;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case EIO: return ERROR_IO_DEVICE;
    case ENODEV:
    case ENXIO: return ERROR_DEV_NOT_EXIST;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    // An interrupted call reads as aborted, while EAGAIN maps to ERROR_RETRY so callers can try
    // again.
    case EINTR: return ERROR_OPERATION_ABORTED;
    case EAGAIN: return ERROR_RETRY;
    case ENOSYS:
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ECONNREFUSED: return ERROR_CONNECTION_REFUSED;
    case ECONNRESET:
    case ECONNABORTED: return ERROR_CONNECTION_ABORTED;
    case ENETUNREACH:
    case EHOSTUNREACH: return ERROR_NETWORK_UNREACHABLE;
    default: return ERROR_GEN_FAILURE;
  }
}

}  // namespace Vantrel::Platform
