// A stand-in for the engine library that opens nothing: its view is a plain child window and
// its "first frame" comes on the next turn of the message loop. It lets the host be built and
// run where the real engine cannot be, and with "--smoke-test" it reports the geometry the host
// chose and closes the window, so a script can check both.
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "engine.h"

namespace morvane::engine {

using namespace win32;

struct PluginRegistrar {
  const char* name;
  bool registered = false;
};

namespace {

std::vector<std::function<void()>> pendingFrames;

void frameTimer(HWND, UINT, std::uintptr_t id, DWORD) {
  KillTimer(nullptr, id);
  auto callbacks = std::move(pendingFrames);
  pendingFrames.clear();
  for (auto& callback : callbacks)
    callback();
}

void report(HWND view, const Project& project) {
  const HWND top = GetParent(view);
  RECT outer{};
  GetWindowRect(top, &outer);
  MINMAXINFO limits{};
  SendMessageW(top, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  std::printf(
      "origin=%ld,%ld size=%ldx%ld minimum=%ldx%ld visible=%d arguments=%zu\n",
      static_cast<long>(outer.left), static_cast<long>(outer.top),
      static_cast<long>(outer.right - outer.left), static_cast<long>(outer.bottom - outer.top),
      static_cast<long>(limits.ptMinTrackSize.x), static_cast<long>(limits.ptMinTrackSize.y),
      IsWindowVisible(top) ? 1 : 0, project.entryArguments.size());
  for (const std::string& argument : project.entryArguments)
    std::printf("argument=[%s]\n", argument.c_str());
  std::fflush(stdout);
  PostMessageW(top, WM_CLOSE, 0, 0);
}

class StandInController final : public ViewController {
 public:
  StandInController(int width, int height, const Project& project) : project_(project) {
    // A child needs a parent until the host takes it in; the message-only window holds it.
    view_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                            HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    for (const std::string& argument : project.entryArguments)
      if (argument == "--smoke-test") smokeTest_ = true;
  }
  ~StandInController() override {
    if (view_) DestroyWindow(view_);
  }

  bool hasEngine() const override { return true; }
  HWND view() const override { return view_; }
  bool handleTopLevelMessage(HWND, UINT, WPARAM, LPARAM, LRESULT*) override { return false; }
  void reloadSystemFonts() override {}
  void runAfterNextFrame(std::function<void()> callback) override {
    pendingFrames.push_back(std::move(callback));
    if (smokeTest_)
      pendingFrames.push_back([view = view_, project = project_] { report(view, project); });
  }
  void forceRedraw() override {
    InvalidateRect(view_, nullptr, 1);
    SetTimer(nullptr, 0, 0, frameTimer);
  }
  PluginRegistrar* registrarFor(const char* pluginName) override {
    registrars_.push_back(PluginRegistrar{pluginName});
    return &registrars_.back();
  }

 private:
  Project project_;
  HWND view_ = nullptr;
  bool smokeTest_ = false;
  std::deque<PluginRegistrar> registrars_;  // handed out by address
};

}  // namespace

std::unique_ptr<ViewController> createViewController(int width, int height,
                                                     const Project& project) {
  return std::make_unique<StandInController>(width, height, project);
}

unsigned monitorDpi(HMONITOR monitor) {
  UINT x = 96;
  UINT y = 96;
  if (monitor == nullptr || GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y) != 0) return 96;
  return x;
}

void resyncOutputStreams() {}

void registerAudioPlugin(PluginRegistrar* registrar) {
  if (registrar) registrar->registered = true;
}

void registerPadPlugin(PluginRegistrar* registrar) {
  if (registrar) registrar->registered = true;
}

}  // namespace morvane::engine
