/*
 * Starts the engine once the native window exists and makes its view the window's content.
 * Top-level messages go to the engine first and reach the base window only if it declines them.
 * The controller is released when the window closes, while the project is kept for a later
 * opening.
 */
#include "engine_window.h"

#include <utility>

namespace morvane {

using namespace win32;

namespace engine {

Project projectFrom(const std::wstring& dataFolder, std::vector<std::string> entryArguments) {
  return Project{dataFolder + L"\\assets", dataFolder + L"\\icudtl.dat", dataFolder + L"\\app.so",
                 std::move(entryArguments)};
}

}  // namespace engine

void RegisterNativePlugins(engine::ViewController& controller) {
  engine::registerAudioPlugin(controller.registrarFor(engine::kAudioPluginName));
  engine::registerPadPlugin(controller.registrarFor(engine::kPadPluginName));
}

EngineWindow::EngineWindow(engine::Project project) : project_(std::move(project)) {}

// The base destructor's Close no longer reaches this class's OnClosing, so the controller is
// released here.
EngineWindow::~EngineWindow() {
  controller_.reset();
}

bool EngineWindow::OnOpened() {
  if (!Win32Window::OnOpened()) return false;
  RECT frame{};
  GetClientRect(handle(), &frame);
  controller_.reset();
  controller_ =
      engine::createViewController(frame.right - frame.left, frame.bottom - frame.top, project_);
  if (!controller_ || !controller_->hasEngine() || !controller_->view()) return false;
  RegisterNativePlugins(*controller_);
  SetContent(controller_->view());
  // Queued before the redraw is requested; it captures the handle, not this object.
  controller_->runAfterNextFrame([window = handle()] { ShowWindow(window, SW_SHOWNORMAL); });
  controller_->forceRedraw();
  return true;
}

void EngineWindow::OnClosing() {
  controller_.reset();
}

LRESULT EngineWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (controller_) {
    LRESULT result = 0;
    if (controller_->handleTopLevelMessage(window, message, wparam, lparam, &result)) return result;
  }
  // Messages also arrive while controller_ is still null, during window creation.
  if (message == WM_FONTCHANGE && controller_) controller_->reloadSystemFonts();
  return Win32Window::HandleMessage(window, message, wparam, lparam);
}

}  // namespace morvane
