#pragma once

// What the host needs of the engine library that runs the game's module inside its window:
// an engine built from a project, a view for the window's client area, and a few services.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win32_api.h"

namespace morvane::engine {

// Where the engine finds the module and its assets, relative to the program, and what the
// module's entry point receives.
struct Project {
  std::wstring assetsPath;
  std::wstring icuDataPath;
  std::wstring modulePath;
  std::vector<std::string> entryArguments;
};

Project projectFrom(const std::wstring& dataFolder, std::vector<std::string> entryArguments);

// A native plug-in hooks itself to the engine through the registrar the engine gives it.
struct PluginRegistrar;

class ViewController {
 public:
  virtual ~ViewController() = default;

  virtual bool hasEngine() const = 0;
  virtual win32::HWND view() const = 0;
  // A message of the top-level window, offered to the engine first; true when it took it.
  virtual bool handleTopLevelMessage(win32::HWND window, win32::UINT message, win32::WPARAM wparam,
                                     win32::LPARAM lparam, win32::LRESULT* result) = 0;
  virtual void reloadSystemFonts() = 0;
  virtual void runAfterNextFrame(std::function<void()> callback) = 0;
  virtual void forceRedraw() = 0;
  virtual PluginRegistrar* registrarFor(const char* pluginName) = 0;
};

// Creates and starts the engine with the project's paths and arguments, and its view at the
// given size. The result may lack an engine or a view when either could not be made.
std::unique_ptr<ViewController> createViewController(int width, int height, const Project& project);

// The DPI of a monitor (96 when it cannot be told).
unsigned monitorDpi(win32::HMONITOR monitor);

// After the host reopened the standard streams on a new console, the engine's own output
// follows them there.
void resyncOutputStreams();

// The native plug-ins: their registration names and functions.
inline constexpr const char* kAudioPluginName = "MorvaneAudioPlugin";
inline constexpr const char* kPadPluginName = "MorvanePadPlugin";
void registerAudioPlugin(PluginRegistrar* registrar);
void registerPadPlugin(PluginRegistrar* registrar);

}  // namespace morvane::engine
