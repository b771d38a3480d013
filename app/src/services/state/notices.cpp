/*
 * Keeps two lists: the observable one of waiting notices, which dismissal shrinks, and a record
 * that only grows, so postOnce stays quiet about a notice already dismissed.
 */
#include "state/notices.h"

#include <algorithm>
#include <utility>

namespace morvane {

namespace {

bool contains(const std::vector<Notice>& list, const Notice& notice) {
  return std::find(list.begin(), list.end(), notice) != list.end();
}

}  // namespace

Notices::Notices(std::vector<Notice> initial) : pending_(std::move(initial)) {
  // Initial notices count as posted too; read back from pending_ because initial has been moved
  // from.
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
  // Erasing only shortens the list, so equal sizes mean nothing was dismissed.
  if (next.size() != pending().size()) pending_.set(std::move(next));
}

}  // namespace morvane
