// The part of the PKCS#11 2.20 interface that the token library and its test
// modules use, in the standard headers' layout. The token vendor builds its
// modules with one-byte packing, so every structure here is packed to one
// byte: the function list is a two-byte version followed directly by the
// function pointers in standard order.
#pragma once

extern "C" {

#pragma pack(push, 1)

typedef unsigned char CK_BYTE;
typedef CK_BYTE CK_CHAR;
typedef CK_BYTE CK_UTF8CHAR;
typedef CK_BYTE CK_BBOOL;
// CK_ULONG takes the compiler's unsigned long. Its width, and so the layout of every structure
// below, follows the target's data model.
typedef unsigned long CK_ULONG;
typedef CK_ULONG CK_FLAGS;
typedef CK_ULONG CK_RV;
typedef CK_ULONG CK_SLOT_ID;
typedef CK_ULONG CK_SESSION_HANDLE;
typedef CK_ULONG CK_OBJECT_HANDLE;
typedef CK_ULONG CK_OBJECT_CLASS;
typedef CK_ULONG CK_ATTRIBUTE_TYPE;
typedef CK_ULONG CK_NOTIFICATION;
typedef CK_ULONG CK_USER_TYPE;
typedef CK_ULONG CK_MECHANISM_TYPE;
typedef CK_ULONG CK_STATE;
typedef void* CK_VOID_PTR;
typedef CK_SLOT_ID* CK_SLOT_ID_PTR;
typedef CK_SESSION_HANDLE* CK_SESSION_HANDLE_PTR;
typedef CK_OBJECT_HANDLE* CK_OBJECT_HANDLE_PTR;
typedef CK_ULONG* CK_ULONG_PTR;

// These are the values for CK_BBOOL arguments such as the tokenPresent argument of C_GetSlotList.
#define CK_TRUE 1
#define CK_FALSE 0

#define CKR_OK 0x00000000UL
#define CKR_HOST_MEMORY 0x00000002UL
#define CKR_GENERAL_ERROR 0x00000005UL
#define CKR_FUNCTION_FAILED 0x00000006UL
#define CKR_ARGUMENTS_BAD 0x00000007UL
#define CKR_SLOT_ID_INVALID 0x00000003UL
#define CKR_DEVICE_REMOVED 0x00000032UL
#define CKR_FUNCTION_NOT_SUPPORTED 0x00000054UL
#define CKR_TOKEN_NOT_PRESENT 0x000000E0UL
#define CKR_BUFFER_TOO_SMALL 0x00000150UL
#define CKR_CRYPTOKI_NOT_INITIALIZED 0x00000190UL
#define CKR_CRYPTOKI_ALREADY_INITIALIZED 0x00000191UL

// The first three flags belong to CK_SLOT_INFO. CKF_RW_SESSION and CKF_SERIAL_SESSION are flags
// for C_OpenSession, so the same value appearing in both groups is expected.
#define CKF_TOKEN_PRESENT 0x00000001UL
#define CKF_REMOVABLE_DEVICE 0x00000002UL
#define CKF_HW_SLOT 0x00000004UL
#define CKF_RW_SESSION 0x00000002UL
#define CKF_SERIAL_SESSION 0x00000004UL

// In PKCS#11, a search template with CKA_CLASS set to CKO_CERTIFICATE matches certificate objects,
// and a certificate's CKA_VALUE holds its encoded bytes.
#define CKA_CLASS 0x00000000UL
#define CKA_VALUE 0x00000011UL
#define CKO_CERTIFICATE 0x00000001UL

typedef struct CK_VERSION {
  CK_BYTE major;
  CK_BYTE minor;
} CK_VERSION;

// The text fields in these structures are space-padded and not zero-terminated, so they must be
// copied by their fixed length.
typedef struct CK_INFO {
  CK_VERSION cryptokiVersion;
  CK_UTF8CHAR manufacturerID[32];
  CK_FLAGS flags;
  CK_UTF8CHAR libraryDescription[32];
  CK_VERSION libraryVersion;
} CK_INFO;

// With one-byte packing, flags starts at byte 96, right after the two text arrays, with no
// alignment padding.
typedef struct CK_SLOT_INFO {
  CK_UTF8CHAR slotDescription[64];
  CK_UTF8CHAR manufacturerID[32];
  CK_FLAGS flags;
  CK_VERSION hardwareVersion;
  CK_VERSION firmwareVersion;
} CK_SLOT_INFO;

typedef struct CK_TOKEN_INFO {
  CK_UTF8CHAR label[32];
  CK_UTF8CHAR manufacturerID[32];
  CK_UTF8CHAR model[16];
  // The 16-byte serial number fills the 17-byte serial buffer, leaving one byte for a terminating
  // zero.
  CK_CHAR serialNumber[16];
  CK_FLAGS flags;
  CK_ULONG ulMaxSessionCount;
  CK_ULONG ulSessionCount;
  CK_ULONG ulMaxRwSessionCount;
  CK_ULONG ulRwSessionCount;
  CK_ULONG ulMaxPinLen;
  CK_ULONG ulMinPinLen;
  CK_ULONG ulTotalPublicMemory;
  CK_ULONG ulFreePublicMemory;
  CK_ULONG ulTotalPrivateMemory;
  CK_ULONG ulFreePrivateMemory;
  CK_VERSION hardwareVersion;
  CK_VERSION firmwareVersion;
  CK_CHAR utcTime[16];
} CK_TOKEN_INFO;

// In PKCS#11, a null pValue makes C_GetAttributeValue report only the needed size in ulValueLen. A
// second call then fills a buffer of that size, and a buffer that is too short gives
// CKR_BUFFER_TOO_SMALL.
typedef struct CK_ATTRIBUTE {
  CK_ATTRIBUTE_TYPE type;
  CK_VOID_PTR pValue;
  CK_ULONG ulValueLen;
} CK_ATTRIBUTE;
typedef CK_ATTRIBUTE* CK_ATTRIBUTE_PTR;

// This is the callback slot of C_OpenSession. PKCS#11 allows a null pointer here when no
// notifications are wanted.
typedef CK_RV (*CK_NOTIFY)(CK_SESSION_HANDLE, CK_NOTIFICATION, CK_VOID_PTR);

// The forward declaration lets C_GetFunctionList, a member of the list itself, name the
// pointer-to-pointer type.
struct CK_FUNCTION_LIST;
typedef struct CK_FUNCTION_LIST* CK_FUNCTION_LIST_PTR;
typedef CK_FUNCTION_LIST_PTR* CK_FUNCTION_LIST_PTR_PTR;

// Functions the library never calls are kept as untyped slots: only their
// place in the list matters.
typedef CK_RV (*CK_UNUSED_FN)(void);

// Every slot is one pointer wide, so the offset of each used member depends on the count and order
// of all the slots before it. Removing or reordering an unused slot would shift C_OpenSession and
// every later entry onto the wrong function.
typedef struct CK_FUNCTION_LIST {
  CK_VERSION version;
  CK_RV (*C_Initialize)(CK_VOID_PTR pInitArgs);
  CK_RV (*C_Finalize)(CK_VOID_PTR pReserved);
  CK_RV (*C_GetInfo)(CK_INFO* pInfo);
  CK_RV (*C_GetFunctionList)(CK_FUNCTION_LIST_PTR_PTR ppFunctionList);
  // In PKCS#11, a null pSlotList returns only the slot count in pulCount. A second call then fills
  // a list of that size.
  CK_RV (*C_GetSlotList)(CK_BBOOL tokenPresent, CK_SLOT_ID_PTR pSlotList, CK_ULONG_PTR pulCount);
  CK_RV (*C_GetSlotInfo)(CK_SLOT_ID slotID, CK_SLOT_INFO* pInfo);
  CK_RV (*C_GetTokenInfo)(CK_SLOT_ID slotID, CK_TOKEN_INFO* pInfo);
  CK_UNUSED_FN C_GetMechanismList;
  CK_UNUSED_FN C_GetMechanismInfo;
  CK_UNUSED_FN C_InitToken;
  CK_UNUSED_FN C_InitPIN;
  CK_UNUSED_FN C_SetPIN;
  // PKCS#11 requires CKF_SERIAL_SESSION in flags. A read-only session needs only that flag.
  CK_RV (*C_OpenSession)(CK_SLOT_ID slotID, CK_FLAGS flags, CK_VOID_PTR pApplication,
                         CK_NOTIFY Notify, CK_SESSION_HANDLE_PTR phSession);
  CK_RV (*C_CloseSession)(CK_SESSION_HANDLE hSession);
  CK_UNUSED_FN C_CloseAllSessions;
  CK_UNUSED_FN C_GetSessionInfo;
  CK_UNUSED_FN C_GetOperationState;
  CK_UNUSED_FN C_SetOperationState;
  CK_UNUSED_FN C_Login;
  CK_UNUSED_FN C_Logout;
  CK_UNUSED_FN C_CreateObject;
  CK_UNUSED_FN C_CopyObject;
  CK_UNUSED_FN C_DestroyObject;
  CK_UNUSED_FN C_GetObjectSize;
  CK_RV (*C_GetAttributeValue)(CK_SESSION_HANDLE hSession, CK_OBJECT_HANDLE hObject,
                               CK_ATTRIBUTE_PTR pTemplate, CK_ULONG ulCount);
  CK_UNUSED_FN C_SetAttributeValue;
  // C_FindObjectsInit, C_FindObjects and C_FindObjectsFinal make up one search per session. A
  // search must be finalised before another can start on the same session.
  CK_RV (*C_FindObjectsInit)(CK_SESSION_HANDLE hSession, CK_ATTRIBUTE_PTR pTemplate,
                             CK_ULONG ulCount);
  CK_RV (*C_FindObjects)(CK_SESSION_HANDLE hSession, CK_OBJECT_HANDLE_PTR phObject,
                         CK_ULONG ulMaxObjectCount, CK_ULONG_PTR pulObjectCount);
  CK_RV (*C_FindObjectsFinal)(CK_SESSION_HANDLE hSession);
  CK_UNUSED_FN C_EncryptInit;
  CK_UNUSED_FN C_Encrypt;
  CK_UNUSED_FN C_EncryptUpdate;
  CK_UNUSED_FN C_EncryptFinal;
  CK_UNUSED_FN C_DecryptInit;
  CK_UNUSED_FN C_Decrypt;
  CK_UNUSED_FN C_DecryptUpdate;
  CK_UNUSED_FN C_DecryptFinal;
  CK_UNUSED_FN C_DigestInit;
  CK_UNUSED_FN C_Digest;
  CK_UNUSED_FN C_DigestUpdate;
  CK_UNUSED_FN C_DigestKey;
  CK_UNUSED_FN C_DigestFinal;
  CK_UNUSED_FN C_SignInit;
  CK_UNUSED_FN C_Sign;
  CK_UNUSED_FN C_SignUpdate;
  CK_UNUSED_FN C_SignFinal;
  CK_UNUSED_FN C_SignRecoverInit;
  CK_UNUSED_FN C_SignRecover;
  CK_UNUSED_FN C_VerifyInit;
  CK_UNUSED_FN C_Verify;
  CK_UNUSED_FN C_VerifyUpdate;
  CK_UNUSED_FN C_VerifyFinal;
  CK_UNUSED_FN C_VerifyRecoverInit;
  CK_UNUSED_FN C_VerifyRecover;
  CK_UNUSED_FN C_DigestEncryptUpdate;
  CK_UNUSED_FN C_DecryptDigestUpdate;
  CK_UNUSED_FN C_SignEncryptUpdate;
  CK_UNUSED_FN C_DecryptVerifyUpdate;
  CK_UNUSED_FN C_GenerateKey;
  CK_UNUSED_FN C_GenerateKeyPair;
  CK_UNUSED_FN C_WrapKey;
  CK_UNUSED_FN C_UnwrapKey;
  CK_UNUSED_FN C_DeriveKey;
  CK_UNUSED_FN C_SeedRandom;
  CK_UNUSED_FN C_GenerateRandom;
  CK_UNUSED_FN C_GetFunctionStatus;
  CK_UNUSED_FN C_CancelFunction;
  CK_UNUSED_FN C_WaitForSlotEvent;
} CK_FUNCTION_LIST;

// The vendor's auxiliary list: a version, then the vendor's functions. The
// library uses only the third, the PIN information of a slot.
typedef CK_RV (*E_PIN_INFO_FN)(CK_SLOT_ID slotID, CK_BYTE* pInfo);

// The same one-byte packing applies here: E_GetPinInfo sits right after the two-byte version and
// two pointer slots.
typedef struct E_AUX_FUNCTION_LIST {
  CK_VERSION version;
  CK_UNUSED_FN E_Function1;
  CK_UNUSED_FN E_Function2;
  E_PIN_INFO_FN E_GetPinInfo;
} E_AUX_FUNCTION_LIST;
typedef E_AUX_FUNCTION_LIST* E_AUX_FUNCTION_LIST_PTR;

// These are the entry-point types for the two getter functions looked up by name in a loaded
// module. Each returns a pointer to its function list through the out parameter.
typedef CK_RV (*CK_C_GetFunctionList)(CK_FUNCTION_LIST_PTR_PTR ppFunctionList);
typedef CK_RV (*E_GetAuxFunctionList_FN)(E_AUX_FUNCTION_LIST_PTR* ppAuxList);

#pragma pack(pop)

}  // extern "C"
