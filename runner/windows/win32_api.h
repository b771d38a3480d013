/*
 * Declares the slice of the Windows interface that the host calls, without the system's own
 * headers. The system reads and writes the structures directly, so field order, widths and padding
 * must match its binary layout. LONG and DWORD are fixed at 32 bits, while message parameters and
 * results are pointer-sized because they often carry addresses. The functions have C linkage so
 * that their names match the import libraries.
 */
#pragma once

// The few Windows entry points, types and constants the host uses, declared by us so that the
// host builds against the system's import libraries alone. x64 only: every call uses the one
// x64 calling convention.
#include <cstdint>

namespace win32 {

using BOOL = int;
using UINT = unsigned int;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using WORD = std::uint16_t;
using ATOM = std::uint16_t;
using HRESULT = std::int32_t;
using LSTATUS = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LONG_PTR = std::intptr_t;

using HANDLE = void*;
using HWND = struct HWND__*;
using HINSTANCE = struct HINSTANCE__*;
using HMODULE = HINSTANCE;
using HICON = struct HICON__*;
using HCURSOR = HICON;
using HBRUSH = struct HBRUSH__*;
using HMENU = struct HMENU__*;
using HMONITOR = struct HMONITOR__*;
using HKEY = struct HKEY__*;
using HLOCAL = void*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using FARPROC = std::intptr_t (*)();

struct POINT {
  LONG x;
  LONG y;
};

// right and bottom lie just outside the area, so right - left is the width without adding one.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

// GetMessageW fills this in, so it must be as large as the system expects, down to the last field.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
  DWORD lPrivate;
};

// cbSize must hold the structure's size before registration, or the call fails.
struct WNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const wchar_t* lpszMenuName;
  const wchar_t* lpszClassName;
  HICON hIconSm;
};

// lpCreateParams carries the last argument of CreateWindowExW. Note the order: cy comes before cx,
// and y before x.
struct CREATESTRUCTW {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  const wchar_t* lpszName;
  const wchar_t* lpszClass;
  DWORD dwExStyle;
};

// cbSize must be set before the call. rcWork leaves out the task bar, rcMonitor does not.
struct MONITORINFO {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
};

// The system passes this already filled with defaults, so a handler changes only the fields it
// cares about.
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

using TIMERPROC = void (*)(HWND, UINT, std::uintptr_t, DWORD);

// Messages.
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_FONTCHANGE = 0x001D;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
// Sent while CreateWindowExW is still running; a zero result cancels the creation.
inline constexpr UINT WM_NCCREATE = 0x0081;
// lParam points to a RECT that the system suggests for the new DPI.
inline constexpr UINT WM_DPICHANGED = 0x02E0;
inline constexpr UINT WM_DWMCOLORIZATIONCOLORCHANGED = 0x0320;

// Window and class styles, and the rest.
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
// Negative indexes name the system's own slots; this one is free for the program's use.
inline constexpr int GWLP_USERDATA = -21;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
inline constexpr DWORD ATTACH_PARENT_PROCESS = 0xFFFFFFFF;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
// Restricts RegGetValueW to a 32-bit number, so a value of another type is an error.
inline constexpr DWORD RRF_RT_REG_DWORD = 0x00000010;
inline constexpr DWORD DWMWA_USE_IMMERSIVE_DARK_MODE = 20;
inline constexpr int MDT_EFFECTIVE_DPI = 0;
// Const rather than constexpr, because reinterpret_cast is not allowed in a constant expression.
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-3));
inline const HKEY HKEY_CURRENT_USER =
    reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001));

// A resource or cursor named by number, as the system expects it.
inline const wchar_t* resourceId(std::uintptr_t id) {
  // The pointer is only a number in disguise and must never be dereferenced.
  return reinterpret_cast<const wchar_t*>(id);
}
inline constexpr std::uintptr_t IDC_ARROW = 32512;

extern "C" {
// user32
ATOM RegisterClassExW(const WNDCLASSEXW*);
BOOL UnregisterClassW(const wchar_t*, HINSTANCE);
HWND CreateWindowExW(DWORD, const wchar_t*, const wchar_t*, DWORD, int, int, int, int, HWND, HMENU,
                     HINSTANCE, void*);
BOOL DestroyWindow(HWND);
LRESULT DefWindowProcW(HWND, UINT, WPARAM, LPARAM);
// More than yes or no: 0 means WM_QUIT and -1 an error, so a plain truth test would treat an error
// as a message.
BOOL GetMessageW(MSG*, HWND, UINT, UINT);
BOOL TranslateMessage(const MSG*);
LRESULT DispatchMessageW(const MSG*);
void PostQuitMessage(int);
// Posting queues the message and returns at once; SendMessageW below waits for the window's
// answer.
BOOL PostMessageW(HWND, UINT, WPARAM, LPARAM);
LRESULT SendMessageW(HWND, UINT, WPARAM, LPARAM);
LONG_PTR SetWindowLongPtrW(HWND, int, LONG_PTR);
LONG_PTR GetWindowLongPtrW(HWND, int);
BOOL SetWindowPos(HWND, HWND, int, int, int, int, UINT);
BOOL MoveWindow(HWND, int, int, int, int, BOOL);
BOOL GetClientRect(HWND, RECT*);
BOOL GetWindowRect(HWND, RECT*);
HWND SetParent(HWND, HWND);
HWND GetParent(HWND);
HWND SetFocus(HWND);
BOOL ShowWindow(HWND, int);
BOOL IsWindowVisible(HWND);
BOOL InvalidateRect(HWND, const RECT*, BOOL);
HCURSOR LoadCursorW(HINSTANCE, const wchar_t*);
HICON LoadIconW(HINSTANCE, const wchar_t*);
HMONITOR MonitorFromPoint(POINT, DWORD);
HMONITOR MonitorFromWindow(HWND, DWORD);
BOOL GetMonitorInfoW(HMONITOR, MONITORINFO*);
// With a null window the id passed in is ignored, and the returned one is what KillTimer needs.
std::uintptr_t SetTimer(HWND, std::uintptr_t, UINT, TIMERPROC);
BOOL KillTimer(HWND, std::uintptr_t);
// kernel32
BOOL AttachConsole(DWORD);
BOOL AllocConsole();
BOOL IsDebuggerPresent();
HMODULE LoadLibraryW(const wchar_t*);
FARPROC GetProcAddress(HMODULE, const char*);
BOOL FreeLibrary(HMODULE);
// A null name gives the program's own module and adds no reference, so it is not freed.
HMODULE GetModuleHandleW(const wchar_t*);
wchar_t* GetCommandLineW();
// Also releases the array that CommandLineToArgvW returns.
HLOCAL LocalFree(HLOCAL);
// shell32
wchar_t** CommandLineToArgvW(const wchar_t*, int*);
// ole32
HRESULT CoInitializeEx(void*, DWORD);
// Must balance each successful CoInitializeEx on the same thread.
void CoUninitialize();
// advapi32
LSTATUS RegGetValueW(HKEY, const wchar_t*, const wchar_t*, DWORD, DWORD*, void*, DWORD*);
// dwmapi
HRESULT DwmSetWindowAttribute(HWND, DWORD, const void*, DWORD);
// shcore
HRESULT GetDpiForMonitor(HMONITOR, int, UINT*, UINT*);
}

}  // namespace win32
