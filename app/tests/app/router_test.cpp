/*
 * Checks first the static matcher that turns a location into a pattern and its parameters, then a
 * live router whose builders return labels that can be told apart by object name. The second test
 * is one long run of go, push and pop on a single router, so each expectation rests on the stack
 * left by the steps before it.
 */
#include "ui/router.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace morvane {
namespace {

// A parameter takes exactly one non-empty segment: "/level/first_tarnel" gives id "first_tarnel",
// while "/level/" and "/level/a/b" match nothing.
TEST(Router, MatchesEachRouteAndItsParameter) {
  struct Case {
    const char* location;
    const char* route;  // nullptr: outside the table
    const char* id;
  };
  const Case cases[] = {
      {"/", "/", nullptr},
      {"/campaign", "/campaign", nullptr},
      {"/free", "/free", nullptr},
      {"/free/custom", "/free/custom", nullptr},
      {"/level/first_tarnel", "/level/:id", "first_tarnel"},
      {"/play", "/play", nullptr},
      {"/guide", "/guide", nullptr},
      {"/settings", "/settings", nullptr},
      {"/achievements", "/achievements", nullptr},
      {"/level/", nullptr, nullptr},
      {"/level/a/b", nullptr, nullptr},
      {"/free/other", nullptr, nullptr},
      {"/nowhere", nullptr, nullptr},
      {"", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    const auto m = Router::match(QString::fromLatin1(c.location));
    if (!c.route) {
      EXPECT_FALSE(m.has_value());
      continue;
    }
    // The lines below read through m, so a missing match has to end the test here.
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->pattern, QString::fromLatin1(c.route));
    if (c.id) {
      EXPECT_EQ(m->params.at(QStringLiteral("id")), QString::fromLatin1(c.id));
    }
  }
}

QWidget* labelled(const QString& text) {
  auto* label = new QLabel(text);
  label->setObjectName(text);
  return label;
}

TEST(Router, PushStacksPagesGoReplacesThemAndUnknownLocationsShowTheFallback) {
  Router router;
  router.setBuilder(QStringLiteral("/"), [](const RouteMatch&) { return labelled("title"); });
  router.setBuilder(QStringLiteral("/level/:id"), [](const RouteMatch& m) {
    return labelled(QStringLiteral("briefing ") + m.params.at(QStringLiteral("id")));
  });
  router.setFallbackBuilder([](const RouteMatch& m) { return labelled("empty " + m.location); });
  QStringList changes;
  QObject::connect(&router, &Router::locationChanged,
                   [&](const QString& location) { changes << location; });

  router.go(QStringLiteral("/"));
  // QPointer turns null when the widget is destroyed, which later tells a deleted page from one
  // that is merely out of sight.
  QPointer<QWidget> title = router.currentPage();
  router.push(QStringLiteral("/level/first_tarnel"));
  EXPECT_EQ(router.currentPage()->objectName(), QStringLiteral("briefing first_tarnel"));
  EXPECT_EQ(router.view()->currentWidget(), router.currentPage());
  router.push(QStringLiteral("/settings"));  // no screen yet
  EXPECT_EQ(router.currentPage()->objectName(), QStringLiteral("empty /settings"));
  EXPECT_EQ(router.depth(), 3);

  router.pop();
  router.pop();
  EXPECT_EQ(router.currentPage(), title.data());
  EXPECT_FALSE(router.canPop());
  router.pop();  // nothing below the first page
  EXPECT_EQ(router.depth(), 1);

  router.push(QStringLiteral("/campaign"));
  router.go(QStringLiteral("/level/x"));
  EXPECT_EQ(router.depth(), 1);
  EXPECT_EQ(router.location(), QStringLiteral("/level/x"));
  // Pages given to deleteLater wait for an event loop and none runs here, so their deletion is
  // carried out by hand before title is looked at.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(title.isNull()) << "pages replaced by go are deleted";
  EXPECT_EQ(router.view()->count(), 1);
  // Each of the first two pops reports the page it uncovers; the third, on the last page, reports
  // nothing.
  EXPECT_EQ(changes, (QStringList{"/", "/level/first_tarnel", "/settings", "/level/first_tarnel",
                                  "/", "/campaign", "/level/x"}));
}

}  // namespace
}  // namespace morvane
