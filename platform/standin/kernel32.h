// Stand-in kernel32 for Linux builds: the types, constants and functions that
// runwait and its tests call, with the Windows names and signatures. Handles
// and pointers are host-sized; only the 32-bit product relies on exact layout.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define TRUE 1
#define FALSE 0

typedef int BOOL;
typedef uint32_t DWORD;  // 32 bits, as on Windows, whatever the host's long is
typedef unsigned short WORD;
typedef unsigned int UINT;
typedef short SHORT;
// Fixed at 32 bits like DWORD, because long has 64 bits on 64-bit Linux.
typedef int32_t LONG;
typedef char CHAR;
typedef char16_t WCHAR;  // 16 bits, as on Windows
// The same unit as in std::u16string, so wide text can be copied from one as it is; wchar_t would
// be 4 bytes on Linux.
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef void* HANDLE;
typedef HANDLE HMODULE;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef unsigned char BYTE;
typedef DWORD* LPDWORD;
typedef size_t SIZE_T;

// Selectors for GetStdHandle and SetStdHandle, not handles themselves. The cast wraps, so -10
// becomes 0xFFFFFFF6.
#define STD_INPUT_HANDLE ((DWORD)-10)
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define STD_ERROR_HANDLE ((DWORD)-12)
// Goes through intptr_t so that -1 gets the pointer's width before it becomes one. It differs from
// null, which is what GetStdHandle gives for a standard handle that was not set.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

// Also the answer of GetFileType when it fails; the last error tells the two apart.
#define FILE_TYPE_UNKNOWN 0x0000
#define FILE_TYPE_DISK 0x0001
#define FILE_TYPE_CHAR 0x0002
#define FILE_TYPE_PIPE 0x0003

// The same bits as WAIT_FAILED and TLS_OUT_OF_INDEXES, but this one is passed in as a time, while
// those come back as results.
#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)
#define NORMAL_PRIORITY_CLASS 0x00000020
#define SW_SHOWNORMAL 1
// Slot 0 is a valid one, so a failure cannot be told by 0.
#define TLS_OUT_OF_INDEXES ((DWORD)0xFFFFFFFF)
#define HEAP_ZERO_MEMORY 0x00000008

// The numbers are those of Windows, which reserves 3 and 4; hence the gap.
#define CTRL_C_EVENT 0
#define CTRL_BREAK_EVENT 1
#define CTRL_CLOSE_EVENT 2
#define CTRL_LOGOFF_EVENT 5
#define CTRL_SHUTDOWN_EVENT 6

// DosErrorMessage has a text for 2, 5, 6 and 8, but none for 87, 193 and 1113.
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_PARAMETER 87
#define ERROR_BAD_EXE_FORMAT 193
#define ERROR_NO_UNICODE_TRANSLATION 1113

#define CP_ACP 0

// A cell counted from 0, X the column and Y the row.
typedef struct _COORD {
  SHORT X;
  SHORT Y;
} COORD;

// All four edges are inclusive, so the width is Right - Left + 1: a window of 80 by 25 is 0, 0,
// 79, 24.
typedef struct _SMALL_RECT {
  SHORT Left;
  SHORT Top;
  SHORT Right;
  SHORT Bottom;
} SMALL_RECT;

// dwSize counts cells while srWindow holds positions in the buffer: a width of 80 goes with a
// Right of 79 when the window spans it.
typedef struct _CONSOLE_SCREEN_BUFFER_INFO {
  COORD dwSize;
  COORD dwCursorPosition;
  WORD wAttributes;
  SMALL_RECT srWindow;
  COORD dwMaximumWindowSize;
} CONSOLE_SCREEN_BUFFER_INFO;

typedef struct _CHAR_INFO {
  // The calls ending in A use AsciiChar. With the 4-byte wchar_t of Linux the union is larger than
  // on Windows.
  union {
    wchar_t UnicodeChar;
    CHAR AsciiChar;
  } Char;
  WORD Attributes;
} CHAR_INFO;

typedef struct _SECURITY_ATTRIBUTES SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

typedef struct _STARTUPINFOA {
  // The caller stores the size of the structure here before the call, as Windows requires.
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  // Says which other fields count: on Windows wShowWindow and the three handles are ignored unless
  // their flag is set.
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  BYTE* lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;

// Both handles belong to the caller of CreateProcessA, who must close each of them; the two ids
// need no closing.
typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

// TRUE ends the handling of the event, and FALSE passes it to the next routine. Windows calls it
// on a thread of its own, so it can run beside the main code.
typedef BOOL(WINAPI* PHANDLER_ROUTINE)(DWORD event);

typedef struct _OVERLAPPED OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

extern "C" {
// Process and environment.
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
LPSTR WINAPI GetCommandLineA(void);
// The block is the caller's until it goes back through the matching Free call. GetCommandLineA, in
// contrast, points to storage of the process that is not to be freed.
LPSTR WINAPI GetEnvironmentStringsA(void);
BOOL WINAPI FreeEnvironmentStringsA(LPSTR block);
LPWSTR WINAPI GetCommandLineW(void);
LPWSTR WINAPI GetEnvironmentStringsW(void);
BOOL WINAPI FreeEnvironmentStringsW(LPWSTR block);
int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR bytes, int byteCount,
                               LPWSTR units, int unitCount);
BOOL WINAPI CreateProcessA(LPCSTR application, LPSTR commandLine,
                           LPSECURITY_ATTRIBUTES processAttributes,
                           LPSECURITY_ATTRIBUTES threadAttributes,
                           BOOL inheritHandles, DWORD creationFlags,
                           LPVOID environment, LPCSTR currentDirectory,
                           LPSTARTUPINFOA startupInfo,
                           LPPROCESS_INFORMATION processInformation);
// To be read straight after the call that failed, since a later call may replace the code.
DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD code);
DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL WINAPI CloseHandle(HANDLE handle);
void WINAPI Sleep(DWORD milliseconds);
// The attribute lets callers end without a return: ExitSequence relies on it, and so does the
// close case of PassControlEvent.
[[noreturn]] void WINAPI ExitProcess(UINT exitCode);

// Memory and per-thread storage.
HANDLE WINAPI GetProcessHeap(void);
LPVOID WINAPI HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
BOOL WINAPI HeapFree(HANDLE heap, DWORD flags, LPVOID memory);
DWORD WINAPI TlsAlloc(void);
LPVOID WINAPI TlsGetValue(DWORD index);
BOOL WINAPI TlsSetValue(DWORD index, LPVOID value);

// Standard handles and files.
HANDLE WINAPI GetStdHandle(DWORD which);
DWORD WINAPI GetFileType(HANDLE handle);
BOOL WINAPI WriteFile(HANDLE handle, LPCVOID buffer, DWORD count,
                      LPDWORD written, LPOVERLAPPED overlapped);
BOOL WINAPI ReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD read,
                     LPOVERLAPPED overlapped);

// Console.
BOOL WINAPI GetConsoleScreenBufferInfo(HANDLE output,
                                       CONSOLE_SCREEN_BUFFER_INFO* info);
UINT WINAPI GetConsoleOutputCP(void);
BOOL WINAPI SetConsoleOutputCP(UINT codePage);
UINT WINAPI GetACP(void);
BOOL WINAPI WriteConsoleOutputCharacterA(HANDLE output, LPCSTR chars,
                                         DWORD length, COORD at,
                                         LPDWORD written);
BOOL WINAPI WriteConsoleOutputAttribute(HANDLE output, const WORD* attributes,
                                        DWORD length, COORD at,
                                        LPDWORD written);
BOOL WINAPI ScrollConsoleScreenBufferA(HANDLE output, const SMALL_RECT* scroll,
                                       const SMALL_RECT* clip, COORD origin,
                                       const CHAR_INFO* fill);
BOOL WINAPI SetConsoleCursorPosition(HANDLE output, COORD at);
BOOL WINAPI SetConsoleCtrlHandler(PHANDLER_ROUTINE routine, BOOL add);

// Files and standard handles, used by the tests only.
#define GENERIC_READ 0x80000000
#define GENERIC_WRITE 0x40000000
#define CREATE_ALWAYS 2
#define FILE_ATTRIBUTE_NORMAL 0x80
HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                          DWORD disposition, DWORD flags, HANDLE templateFile);
DWORD WINAPI GetFileSize(HANDLE file, LPDWORD high);
#define FILE_BEGIN 0
DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, LONG* high, DWORD method);
BOOL WINAPI DeleteFileA(LPCSTR name);
BOOL WINAPI SetStdHandle(DWORD which, HANDLE handle);

// Console set-up and read-back, used by the tests only.
BOOL WINAPI SetConsoleScreenBufferSize(HANDLE output, COORD size);
BOOL WINAPI SetConsoleWindowInfo(HANDLE output, BOOL absolute,
                                 const SMALL_RECT* window);
BOOL WINAPI SetConsoleTextAttribute(HANDLE output, WORD attribute);
BOOL WINAPI FillConsoleOutputCharacterA(HANDLE output, CHAR c, DWORD length,
                                        COORD at, LPDWORD written);
BOOL WINAPI FillConsoleOutputAttribute(HANDLE output, WORD attribute,
                                       DWORD length, COORD at,
                                       LPDWORD written);
BOOL WINAPI ReadConsoleOutputCharacterA(HANDLE output, LPSTR chars,
                                        DWORD length, COORD at, LPDWORD read);
BOOL WINAPI ReadConsoleOutputAttribute(HANDLE output, WORD* attributes,
                                       DWORD length, COORD at, LPDWORD read);
}
