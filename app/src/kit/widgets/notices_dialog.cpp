#include "widgets/notices_dialog.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <utility>

#include "app_localizations.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "texts/qs.h"
#include "ui/overlay_host.h"
#include "widgets/dialogs.h"

namespace morvane {

namespace {

// A path reads left to right whatever the language around it; without the isolate a
// right-to-left text would reorder its slashes.
std::string isolatedPath(const std::string& path) {
  return "\u2066" + path + "\u2069";
}

std::string levelTitle(AppContext& context, const std::string& slotId) {
  if (const LevelDef* level = context.catalog().levels.find(slotId))
    return context.resolve(level->title);
  return context.texts().customGameTitle();
}

}  // namespace

QString noticeText(AppContext& context, const Notice& notice) {
  const AppLocalizations& texts = context.texts();
  switch (notice.kind) {
    case NoticeKind::progressReset:
      return qs(texts.noticeProgressReset(isolatedPath(notice.subject)));
    case NoticeKind::progressFromBackup:
      return qs(texts.noticeProgressFromBackup(isolatedPath(notice.subject)));
    case NoticeKind::settingsReset:
      return qs(texts.noticeSettingsReset(isolatedPath(notice.subject)));
    case NoticeKind::notSaving:
      return qs(texts.noticeNotSaving(isolatedPath(notice.subject)));
    case NoticeKind::slotFromBackup:
      return qs(texts.noticeSlotFromBackup(levelTitle(context, notice.subject)));
    case NoticeKind::slotUnreadable:
      return qs(texts.noticeSlotUnreadable(levelTitle(context, notice.subject)));
    case NoticeKind::slotsUnreadable:
      return qs(texts.noticeSlotsUnreadable());
  }
  return {};
}

void showNotices(AppContext& context, QWidget* origin, std::function<void()> then) {
  Notices& notices = context.notices();
  if (notices.showing()) {
    if (then) notices.runAfterClose(std::move(then));
    return;
  }
  const std::vector<Notice> shown = notices.pending();
  OverlayHost* host = overlayHostFor(origin);
  if (shown.empty() || !host) {
    // With no layer to show them on they wait for a screen that has one.
    if (then) then();
    return;
  }
  QStringList paragraphs;
  for (const Notice& notice : shown)
    paragraphs << noticeText(context, notice);
  showAlert(context, origin, qs(context.texts().noticesTitle()),
            paragraphs.join(QStringLiteral("\n\n")));
  Overlay* overlay = host->top();
  if (!overlay) {
    if (then) then();
    return;
  }
  overlay->setObjectName(QStringLiteral("notices"));
  notices.setShowing(overlay);
  if (then) notices.runAfterClose(std::move(then));
  QPointer<QWidget> where(origin);
  QObject::connect(overlay, &Overlay::closed, &context, [&context, shown, where] {
    Notices& n = context.notices();
    n.setShowing(nullptr);
    n.dismiss(shown);
    auto callbacks = n.takeAfterClose();
    // After the close has run its course, so a callback may open the next page or dialog.
    QTimer::singleShot(0, &context, [&context, where, callbacks = std::move(callbacks)] {
      const auto runAll = [callbacks] {
        for (const auto& callback : callbacks)
          callback();
      };
      // Notices that came while the dialog was open are shown before going on.
      if (where && !context.notices().pending().empty())
        showNotices(context, where, runAll);
      else
        runAll();
    });
  });
}

}  // namespace morvane
