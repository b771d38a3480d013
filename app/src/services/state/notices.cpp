#include "state/notices.h"

#include <QStringList>
#include <algorithm>
#include <utility>

#include "app_localizations.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "texts/qs.h"

namespace morvane {

namespace {

bool contains(const std::vector<Notice>& list, const Notice& notice) {
  return std::find(list.begin(), list.end(), notice) != list.end();
}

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

Notices::Notices(std::vector<Notice> initial) : pending_(std::move(initial)) {
  posted_ = pending_.get();
}

void Notices::post(Notice notice) {
  if (!contains(posted_, notice)) posted_.push_back(notice);
  if (contains(pending(), notice)) return;
  std::vector<Notice> next = pending();
  next.push_back(std::move(notice));
  pending_.set(std::move(next));
}

void Notices::postOnce(Notice notice) {
  if (!contains(posted_, notice)) post(std::move(notice));
}

void Notices::dismiss(const std::vector<Notice>& seen) {
  std::vector<Notice> next = pending();
  std::erase_if(next, [&seen](const Notice& n) { return contains(seen, n); });
  if (next.size() != pending().size()) pending_.set(std::move(next));
}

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

}  // namespace morvane
