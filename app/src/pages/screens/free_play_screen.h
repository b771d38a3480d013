#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <vector>

#include "screens/menu_screen.h"

namespace morvane {

class AppContext;
struct Theme;

// A tappable card of the list: an optional leading icon, a title with a line below it, and a
// chevron toward the end side. The whole card is one button.
class ListCard : public QAbstractButton {
  Q_OBJECT

 public:
  ListCard(const Theme& theme, const QIcon& leading, const QString& title, const QString& subtitle,
           QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
  QColor border_;
  QColor hover_;
  double radius_;
  double borderWidth_;
};

// The levels to play outside the campaign, never locked, then the custom game's setup.
class FreePlayScreen : public MenuScreen {
  Q_OBJECT

 public:
  explicit FreePlayScreen(AppContext& context, QWidget* parent = nullptr);

 protected:
  void rebuild() override;
};

}  // namespace morvane
