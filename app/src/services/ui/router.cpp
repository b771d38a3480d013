/*
 * Turns a location string into a page and keeps the pages shown so far as a stack over one stacked
 * widget. A location is matched against a fixed route table, the builder registered for the
 * matched pattern makes the page, and show() brings the top entry forward and announces its
 * location. Builders are looked up at navigation time, so they must be set before the first go or
 * push that needs them.
 */
#include "ui/router.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/overlay_host.h"

namespace morvane {

const std::vector<QString>& Router::routes() {
  static const std::vector<QString> table{QStringLiteral("/"),
                                          QStringLiteral("/campaign"),
                                          QStringLiteral("/free"),
                                          QStringLiteral("/free/custom"),
                                          QStringLiteral("/level/:id"),
                                          QStringLiteral("/play"),
                                          QStringLiteral("/guide"),
                                          QStringLiteral("/settings"),
                                          QStringLiteral("/achievements")};
  return table;
}

// The query is ignored for matching but stays in the returned location: "/level/7?x=1" splits into
// "", "level", "7" and gives id = "7". Segment counts must agree, so "/free/" has three parts and
// matches nothing.
std::optional<RouteMatch> Router::match(const QString& location) {
  QString path = location;
  if (const auto query = path.indexOf(u'?'); query >= 0) path.truncate(query);
  const QStringList parts = path.split(u'/');
  for (const QString& route : routes()) {
    const QStringList pattern = route.split(u'/');
    if (pattern.size() != parts.size()) continue;
    RouteMatch m{location, route, {}};
    bool ok = true;
    for (qsizetype i = 0; i < pattern.size() && ok; ++i) {
      if (pattern[i].startsWith(u':')) {
        ok = !parts[i].isEmpty();
        if (ok) m.params[pattern[i].mid(1)] = parts[i];
      } else {
        ok = pattern[i] == parts[i];
      }
    }
    if (ok) return m;
  }
  return std::nullopt;
}

Router::Router(QObject* parent) : QObject(parent), view_(new QStackedWidget) {
  view_->setObjectName(QStringLiteral("router"));
}

Router::~Router() {
  // A view placed in a parent widget belongs to that parent; the QPointer is null if it has
  // already gone.
  if (view_ && !view_->parent()) delete view_;
}

void Router::setBuilder(const QString& route, PageBuilder builder) {
  builders_[route] = std::move(builder);
}

void Router::setFallbackBuilder(PageBuilder builder) {
  fallback_ = std::move(builder);
}

QWidget* Router::build(const QString& location) {
  const auto m = match(location);
  QWidget* page = nullptr;
  if (m) {
    if (const auto it = builders_.find(m->pattern); it != builders_.end()) page = it->second(*m);
  }
  // Also reached when a builder returns null. A location outside the table arrives with an empty
  // pattern.
  if (!page && fallback_) page = fallback_(m.value_or(RouteMatch{location, {}, {}}));
  if (!page) page = new QWidget;  // no fallback given: an empty box
  return page;
}

void Router::go(const QString& location) {
  std::vector<Entry> old;
  // The stack is empty while the new page is built, so location() is empty and canPop() false for
  // its builder.
  old.swap(stack_);
  stack_.push_back({location, build(location), nullptr});
  view_->addWidget(stack_.back().page);
  show();
  // The page that asked to leave may still be on the call stack.
  for (auto& entry : old) {
    if (!entry.page) continue;
    view_->removeWidget(entry.page);
    entry.page->hide();
    entry.page->deleteLater();
  }
}

void Router::push(const QString& location) {
  if (!stack_.empty()) {
    QWidget* focus = QApplication::focusWidget();
    Entry& below = stack_.back();
    // Noted before the new page is built and shown, which can move the focus.
    below.focus = focus && below.page && below.page->isAncestorOf(focus) ? focus : nullptr;
  }
  stack_.push_back({location, build(location), nullptr});
  view_->addWidget(stack_.back().page);
  show();
}

void Router::pop() {
  if (!canPop()) return;
  Entry top = stack_.back();
  stack_.pop_back();
  // Shown before the focus is given back, since a control on a covered page is not visible and
  // would be passed over.
  show();
  // Back where the player left this page; never under a dialog or sheet that is open.
  if (QWidget* focus = stack_.back().focus; focus && focus->isVisible() && focus->isEnabled())
    offerFocus(focus);
  if (top.page) {
    view_->removeWidget(top.page);
    top.page->hide();
    top.page->deleteLater();
  }
}

void Router::show() {
  QWidget* page = currentPage();
  view_->setCurrentWidget(page);
  Q_EMIT locationChanged(location());
}

}  // namespace morvane
