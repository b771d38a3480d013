#pragma once

#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "art/hub_layout.h"
#include "context/app_context.h"
#include "persistence/file_system.h"
#include "persistence/prefs_store.h"
#include "persistence/save_repository.h"
#include "platform/asset_bundle.h"
#include "state/session_fixture.h"
#include "stores/achievement_platform.h"
#include "support/fake_clock.h"
#include "support/shipped_catalog.h"
#include "support/test_app.h"

namespace morvane::testing_support {

// A whole context on a fake clock with recorded sounds, over the shipped content or an edited
// copy, a progress and an achievement back end of the test's choosing.
class MoreScreensContext {
 public:
  struct Options {
    std::shared_ptr<const Catalog> catalog;  // default: the shipped content
    std::optional<Progress> progress;
    std::shared_ptr<AchievementPlatform> platform;  // default: local only
  };

  explicit MoreScreensContext(Options options = {}) {
    AppOverrides o = shippedOverrides(folder_.path(), options.catalog);
    o.systemLocales = [] { return QStringList{QStringLiteral("en")}; };
    o.clock = clock;
    o.audio = audio;
    o.initialProgress = options.progress;
    o.achievementPlatform = options.platform;
    context_ = std::make_unique<AppContext>(std::move(o));
  }
  ~MoreScreensContext() { context_->prefs().waitForWrites(); }

  AppContext& context() { return *context_; }

  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<RecordingAudio> audio = std::make_shared<RecordingAudio>();

 private:
  QTemporaryDir folder_;
  std::unique_ptr<AppContext> context_;
};

}  // namespace morvane::testing_support
