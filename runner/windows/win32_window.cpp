/*
 * Creates native windows and routes their messages to C++ objects. Open scales and fits the
 * placement, then passes the object through CreateWindowExW; WindowProc stores it in the window,
 * and later messages go to its virtual HandleMessage. Closing can start from Close or from the
 * system's WM_DESTROY, and both meet in Close. All windows share one window class, counted by live
 * objects, in plain globals without locking.
 */
#include "win32_window.h"

#include "engine.h"

namespace morvane {

using namespace win32;

namespace {

constexpr const wchar_t* kClassName = L"RUNNER_WIN32_WINDOW";
constexpr std::uintptr_t kIconResource = 101;

// Counts Win32Window objects, not native windows, so an object that is closed still keeps the
// class registered.
int liveWindows = 0;
bool classRegistered = false;

void registerClass() {
  if (classRegistered) return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = Win32Window::WindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hIcon = LoadIconW(windowClass.hInstance, resourceId(kIconResource));
  windowClass.hCursor = LoadCursorW(nullptr, resourceId(IDC_ARROW));
  windowClass.lpszClassName = kClassName;
  // Stays false on failure, so the next Open tries again.
  classRegistered = RegisterClassExW(&windowClass) != 0;
}

void unregisterClass() {
  UnregisterClassW(kClassName, nullptr);
  classRegistered = false;
}

// Frame and title bar scale with the DPI where the system can do it; older systems lack the
// call, so it is looked up rather than bound.
void enableNonClientDpiScaling(HWND window) {
  HMODULE user32 = LoadLibraryW(L"User32.dll");
  if (!user32) return;
  using Enable = BOOL (*)(HWND);
  // Where the function is missing, the window simply goes without this scaling.
  if (FARPROC found = GetProcAddress(user32, "EnableNonClientDpiScaling"))
    reinterpret_cast<Enable>(reinterpret_cast<void*>(found))(window);
  FreeLibrary(user32);
}

// The free area of a monitor (without its task bars), in physical pixels; none when the
// system cannot tell.
bool workAreaOf(HMONITOR monitor, host::Rect& area) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return false;
  const RECT& work = info.rcWork;
  area = {{work.left, work.top}, {work.right - work.left, work.bottom - work.top}};
  return true;
}

}  // namespace

void ApplyTitleBarTheme(HWND window) {
  DWORD light = 0;
  DWORD size = sizeof(light);
  const LSTATUS read = RegGetValueW(
      HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
  // Without a readable setting the title bar is left as it is.
  if (read != 0) return;
  const BOOL dark = light == 0 ? 1 : 0;
  DwmSetWindowAttribute(window, DWMWA_USE_IMMERSIVE_DARK_MODE, &dark, sizeof(dark));
}

Win32Window::Win32Window() {
  ++liveWindows;
}

Win32Window::~Win32Window() {
  // Lowered before Close, so that the last object finds zero there and unregisters the class.
  --liveWindows;
  Close();
}

bool Win32Window::Open(const std::wstring& title, host::Point origin, host::Size size) {
  // Opening again replaces the earlier window.
  Close();
  registerClass();

  const HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
  const unsigned dpi = engine::monitorDpi(monitor);
  // Origin and size are scaled by the same DPI, that of the monitor nearest the unscaled origin.
  host::Point at = host::scaledPoint(origin, dpi);
  host::Size outer = host::scaledSize(size, dpi);
  // A screen too small for the window gets a window that fits it, at the same origin.
  if (host::Rect area; workAreaOf(monitor, area)) {
    const host::Placement placed =
        host::fitWindow(area, at, outer, host::scaledSize(host::kMinimumWindowSize, dpi));
    at = placed.origin;
    outer = placed.size;
  }
  // Passing this lets WindowProc find the object during creation, before the handle is returned.
  const HWND window =
      CreateWindowExW(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW, at.x, at.y, outer.width,
                      outer.height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!window) return false;
  ApplyTitleBarTheme(window);
  // If OnOpened fails, the native window still exists until Close or the destructor removes it.
  return OnOpened();
}

void Win32Window::Close() {
  // Runs before the native window goes, and again when DestroyWindow brings WM_DESTROY back here,
  // so an override must bear repeated calls.
  OnClosing();
  if (window_) {
    DestroyWindow(window_);
    window_ = nullptr;
  }
  if (liveWindows == 0 && classRegistered) unregisterClass();
}

void Win32Window::SetContent(HWND content) {
  content_ = content;
  // The content becomes a child first, so the position below is relative to this window's client
  // area.
  SetParent(content, window_);
  RECT frame{};
  GetClientRect(window_, &frame);
  MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, 1);
  SetFocus(content);
}

LRESULT Win32Window::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The first chance to attach the object. Messages that come earlier, such as the first
  // WM_GETMINMAXINFO, find no pointer and get the default handling.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    auto* self = static_cast<Win32Window*>(create->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    // The system honours this call only while WM_NCCREATE is being handled.
    enableNonClientDpiScaling(window);
    self->window_ = window;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
    return self->HandleMessage(window, message, wparam, lparam);
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
      // Cleared first, so that Close does not destroy a window already being destroyed.
      window_ = nullptr;
      Close();
      if (exitOnClose_) PostQuitMessage(host::kExitNormal);
      return 0;
    case WM_DPICHANGED: {
      // Taking the system's rectangle keeps the window's apparent size on the new monitor; the
      // WM_SIZE that follows resizes the content.
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      // Sizes also arrive during creation, before there is any content.
      if (content_) {
        RECT frame{};
        GetClientRect(window, &frame);
        MoveWindow(content_, frame.left, frame.top, frame.right - frame.left,
                   frame.bottom - frame.top, 1);
      }
      return 0;
    case WM_ACTIVATE:
      // Keyboard input belongs to the content, so focus is handed on whenever the activation
      // changes.
      if (content_) SetFocus(content_);
      return 0;
    case WM_GETMINMAXINFO: {
      const HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
      const unsigned dpi = engine::monitorDpi(monitor);
      // Worked out on each request, since the window may have moved to a monitor with another DPI.
      host::Size minimum = host::scaledSize(host::kMinimumWindowSize, dpi);
      // Never more than the screen holds, so the whole window can always be seen.
      if (host::Rect area; workAreaOf(monitor, area))
        minimum = host::fitWindow(area, area.origin, minimum, minimum).minimum;
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize = POINT{minimum.width, minimum.height};
      return 0;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
      // This message also serves as the cue to read the light or dark setting again.
      ApplyTitleBarTheme(window);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace morvane
