#include "widgets/notices_dialog.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <utility>

#include "app_localizations.h"
#include "context/app_context.h"
#include "texts/qs.h"
#include "ui/overlay_host.h"
#include "widgets/dialogs.h"

namespace morvane {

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
