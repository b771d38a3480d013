// The desktop host on Windows: the program `morvane`. It prepares the process, opens the main
// window with the engine's view, and runs the message loop; the game is all in the module.
#include <io.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "engine.h"
#include "engine_window.h"
#include "host_window.h"
#include "win32_api.h"

namespace {

using namespace win32;

// A process started under a debugger has no console of its own; give it one for the logs.
void OpenDebugConsole() {
  if (!AllocConsole()) return;
  if (std::freopen("CONOUT$", "w", stdout) == nullptr) _dup2(_fileno(stdout), 1);
  if (std::freopen("CONOUT$", "w", stderr) == nullptr) _dup2(_fileno(stdout), 2);
  std::ios::sync_with_stdio();
  morvane::engine::resyncOutputStreams();
}

std::vector<std::string> EntryArgumentsUtf8() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr) return {};
  std::vector<std::u16string> commandLine;
  for (int i = 0; i < count; ++i)
    commandLine.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  LocalFree(argv);
  return morvane::host::entryArgumentsUtf8(commandLine);
}

}  // namespace

extern "C" int __stdcall wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  using namespace morvane;
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) OpenDebugConsole();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  EngineWindow window(engine::projectFrom(L"data", EntryArgumentsUtf8()));
  const std::wstring title(host::kWindowTitle,
                           host::kWindowTitle + std::strlen(host::kWindowTitle));
  if (!window.Open(title, host::kWindowOrigin, host::kWindowSize)) return host::kExitNoWindow;
  window.SetExitOnClose(true);

  MSG message{};
  int status = host::kExitNormal;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) break;
    // An error here would repeat on every call; stop rather than spin, and say it failed.
    if (got == -1) {
      status = host::kExitMessageLoopFailed;
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  CoUninitialize();
  return status;
}
