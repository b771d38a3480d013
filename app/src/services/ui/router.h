#pragma once

#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace morvane {

// A location matched against the route table: "/level/first_tarnel" matches "/level/:id"
// with the parameter id = "first_tarnel".
struct RouteMatch {
  QString location;
  QString pattern;
  std::map<QString, QString> params;
};

// The pages of the app as a stack over one QStackedWidget. `go` replaces the whole stack with
// the page of a location; `push` puts a page on top so that `pop` returns to the one below, with
// the focus on the control that had it when the page was covered.
class Router : public QObject {
  Q_OBJECT

 public:
  using PageBuilder = std::function<QWidget*(const RouteMatch&)>;

  // The app's routes, all top level.
  static const std::vector<QString>& routes();
  // The route a location shows, or none for a location outside the table. Only a path
  // parameter's own segment may vary, and it may not be empty.
  static std::optional<RouteMatch> match(const QString& location);

  explicit Router(QObject* parent = nullptr);
  ~Router() override;

  // The screen of a route. A route without one, and a location outside the table, show the
  // fallback page.
  void setBuilder(const QString& route, PageBuilder builder);
  void setFallbackBuilder(PageBuilder builder);

  QStackedWidget* view() const { return view_; }
  void go(const QString& location);
  void push(const QString& location);
  bool canPop() const { return stack_.size() > 1; }
  void pop();

  QString location() const { return stack_.empty() ? QString() : stack_.back().location; }
  QWidget* currentPage() const { return stack_.empty() ? nullptr : stack_.back().page.data(); }
  int depth() const { return static_cast<int>(stack_.size()); }

 Q_SIGNALS:
  void locationChanged(const QString& location);

 private:
  struct Entry {
    QString location;
    QPointer<QWidget> page;
    // The control that had the focus when another page covered this one; it has it again when
    // the page comes back on top.
    QPointer<QWidget> focus;
  };
  QWidget* build(const QString& location);
  void show();

  QPointer<QStackedWidget> view_;
  std::map<QString, PageBuilder> builders_;
  PageBuilder fallback_;
  std::vector<Entry> stack_;
};

}  // namespace morvane
