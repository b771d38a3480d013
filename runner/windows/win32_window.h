#pragma once

#include <string>

#include "host_window.h"
#include "win32_api.h"

namespace morvane {

// A plain top-level window that scales its placement by the monitor's DPI, keeps a minimum
// size, follows the user's light or dark title bar and holds one child as its content.
class Win32Window {
 public:
  Win32Window();
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the window, hidden, with its placement scaled for the monitor nearest the origin.
  // True when it exists and OnOpened succeeded.
  bool Open(const std::wstring& title, host::Point origin, host::Size size);
  void Close();
  void SetContent(win32::HWND content);
  void SetExitOnClose(bool exitOnClose) { exitOnClose_ = exitOnClose; }
  win32::HWND handle() const { return window_; }

  static win32::LRESULT WindowProc(win32::HWND window, win32::UINT message, win32::WPARAM wparam,
                                   win32::LPARAM lparam);

 protected:
  virtual win32::LRESULT HandleMessage(win32::HWND window, win32::UINT message,
                                       win32::WPARAM wparam, win32::LPARAM lparam);
  virtual bool OnOpened() { return true; }
  virtual void OnClosing() {}

 private:
  bool exitOnClose_ = false;
  win32::HWND window_ = nullptr;
  win32::HWND content_ = nullptr;
};

// Dark or light title bar, as the user's "apps use light theme" setting says.
void ApplyTitleBarTheme(win32::HWND window);

}  // namespace morvane
