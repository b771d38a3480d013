#pragma once

#include <QString>
#include <functional>

#include "state/notices.h"

class QWidget;

namespace morvane {

class AppContext;

// A notice in the language in use.
QString noticeText(AppContext& context, const Notice& notice);

// Shows every waiting notice in one dialog in `origin`'s window; closing it dismisses them.
// `then` runs once none is waiting: at once when none was, else after the dialog has closed.
// While a dialog of notices is open, another call only adds `then` to it.
void showNotices(AppContext& context, QWidget* origin, std::function<void()> then = {});

}  // namespace morvane
