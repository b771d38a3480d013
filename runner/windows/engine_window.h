#pragma once

#include <memory>

#include "engine.h"
#include "win32_window.h"

namespace morvane {

// The host's main window with the engine's view as its content. It shows itself only once the
// engine has drawn its first frame, so the player never sees an empty frame.
class EngineWindow : public Win32Window {
 public:
  explicit EngineWindow(engine::Project project);
  ~EngineWindow() override;

 protected:
  bool OnOpened() override;
  void OnClosing() override;
  win32::LRESULT HandleMessage(win32::HWND window, win32::UINT message, win32::WPARAM wparam,
                               win32::LPARAM lparam) override;

 private:
  engine::Project project_;
  std::unique_ptr<engine::ViewController> controller_;
};

void RegisterNativePlugins(engine::ViewController& controller);

}  // namespace morvane
