#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "panels/panel.h"

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace morvane {

class AppContext;

// The frame around one finance panel: a header with the panel's icon, its title and, when the
// owner can close it, a close button (key "panel.close"); below it the panel's body, which
// reads everything it shows from the context. Building a body costs far more than a frame, so
// the owner may keep a view while another panel shows and show it again; a body's tab and
// scroll position last only while its panel stays open, and start afresh when it shows again.
class PanelView : public QWidget {
  Q_OBJECT

 public:
  PanelView(AppContext& context, Panel panel, std::function<void()> onClose = {},
            QWidget* parent = nullptr);

  Panel panel() const { return panel_; }
  // Gives the header a close button that runs onClose, or takes it away without one.
  void setOnClose(std::function<void()> onClose);
  // Back on the first tab of every strip in the body, each scroll area at its start.
  void startAfresh();
  // Builds, while out of sight, one more piece of what showing the view (or choosing one of its
  // tabs) would build, so that it then shows at once; last, styles and lays it out for `size`,
  // the room it is to have, when known, and each of its tabs not chosen. Returns false once
  // nothing is left to do.
  bool prepareStep(QSize size);
  QLabel* titleLabel() const { return title_; }
  // Null without onClose.
  QToolButton* closeButton() const { return close_; }
  QWidget* body() const { return body_; }

 Q_SIGNALS:
  // The body shows another of its tabs.
  void tabChosen();
  // The room of the body's tabs changed (a close button in the header, another window size):
  // the tabs not chosen, made ready at the old room, would be laid out again when chosen.
  void roomChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  AppContext& context_;
  Panel panel_;
  std::function<void()> onClose_;
  QLabel* title_ = nullptr;
  QHBoxLayout* header_ = nullptr;
  QToolButton* close_ = nullptr;
  QWidget* body_ = nullptr;
  // Paints the widget once into a picture thrown away.
  void paintAside(QWidget* widget);

  bool laidOut_ = false;
  // Each tab page painted out of sight, with the size it was laid out at.
  struct Painted {
    QPointer<QWidget> page;
    QSize size;
  };
  std::vector<Painted> pagesPainted_;
  // Whether a page painted out of sight no longer has its stack's size.
  bool pagesOutgrown() const;
};

// The panel's body alone, as the frame shows it: home and work behind their lessons.
QWidget* panelBody(AppContext& context, Panel panel);

}  // namespace morvane
