#pragma once

#include <QWidget>
#include <functional>

#include "panels/panel.h"

class QLabel;
class QToolButton;

namespace morvane {

class AppContext;

// The frame around one finance panel: a header with the panel's icon, its title and, when the
// owner can close it, a close button (key "panel.close"); below it the panel's body, which
// reads everything it shows from the context. Made anew when another panel replaces it, so a
// body's tab and scroll position last only while its panel stays open.
class PanelView : public QWidget {
  Q_OBJECT

 public:
  PanelView(AppContext& context, Panel panel, std::function<void()> onClose = {},
            QWidget* parent = nullptr);

  Panel panel() const { return panel_; }
  QLabel* titleLabel() const { return title_; }
  // Null without onClose.
  QToolButton* closeButton() const { return close_; }
  QWidget* body() const { return body_; }

 private:
  Panel panel_;
  QLabel* title_ = nullptr;
  QToolButton* close_ = nullptr;
  QWidget* body_ = nullptr;
};

// The panel's body alone, as the frame shows it: home and work behind their lessons.
QWidget* panelBody(AppContext& context, Panel panel);

}  // namespace morvane
