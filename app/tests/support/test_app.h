#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "context/app_context.h"

namespace morvane {
class ArtIndex;
class Catalog;
class FileSystem;
class PrefsStore;
struct GameState;
}  // namespace morvane

namespace morvane::testing_support {

// What every test context starts from: the content (the shipped catalog when none is given),
// the shipped city layout and assets, and settings and saves kept in the folder, in US English.
AppOverrides shippedOverrides(const QString& folder,
                              std::shared_ptr<const Catalog> catalog = nullptr);

struct TestAppOptions {
  QStringList systemLocales{QStringLiteral("en-US")};
  std::shared_ptr<const ArtIndex> artIndex;      // default: the empty index
  std::function<void(PrefsStore&)> preferences;  // stored before the context reads them
  std::shared_ptr<Clock> clock;                  // default: the system clock
  std::shared_ptr<FileSystem> fileSystem;        // of the saves; default: the real disk
};

// A whole context over the shipped content, the shipped city layout and an empty
// application-support folder of its own.
class TestApp {
 public:
  explicit TestApp(TestAppOptions options = {});
  ~TestApp();

  AppContext& context() { return *context_; }
  QString folder() const { return folder_.path(); }
  // Saves a new game of the level, played for some months, as a slot and waits for the write.
  static constexpr int kToTheEnd = -1;  // months: until the level is won or lost
  void saveSlot(const std::string& levelId, int months, const char* savedAt);

 private:
  QTemporaryDir folder_;
  std::unique_ptr<AppContext> context_;
};

// Plays a new game of the level for some months (TestApp::kToTheEnd: until it ends), saves
// it as the level's slot through the context's repository and waits for the write. A month
// that waits for a decision does not end, unless `answer` takes each decision's first option.
void saveNewGame(AppContext& context, const std::string& levelId, int months, const char* savedAt,
                 bool answer = false);
// saveNewGame, then the session resumes that game; whether it did.
bool resumeNewGame(AppContext& context, const std::string& levelId, int months,
                   const char* savedAt);
// The same from a game already begun, saved in the slot of its level id.
void savePlayedGame(AppContext& context, GameState begun, int months, const char* savedAt,
                    bool answer = false);

// Closes the game in the session and waits until it and the progress are written, so that the
// test's folder outlives the writes.
void closeGame(AppContext& context);

// Runs the event loop until pred holds or the time is up; returns pred().
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 3000);

// Whether the last month end's save of every live TestApp on the system clock and the real disk
// has been written.
bool monthEndsSavedInEveryApp();

// Runs the event loop until the last month end's save has been written, so that the end-month
// control takes the next press; whether it has.
bool monthEndSaved(AppContext& context, int timeoutMs = 3000);

// Runs the event loop for the whole time, deleting what was queued for deletion on the way.
// For the picture tools, which let a screen's animations play out on the real clock; a test
// waits on what it expects instead.
void settleFor(int ms);

}  // namespace morvane::testing_support
