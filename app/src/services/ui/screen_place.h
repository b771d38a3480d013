#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QWidget;

namespace morvane {

// Where the player is inside a part of a screen: how far each scroll area is scrolled, which
// control has the keyboard focus, and what the focused text field holds. Taken from a part just
// before it is built anew (a new theme, language or state) and handed to the part that replaces it,
// so that the rebuild leaves the player where they were.
//
// Widgets are matched by their path from the part's root: each step is the widget's key (its
// object name) or class, and its rank among the siblings that share it. A rebuild from the same
// code makes the same paths, so the match needs no cooperation from the screens.
class ScreenPlace {
 public:
  // The place inside root; empty for a null root. The focus is the application's, or the given
  // control's for a part out of sight (a page covered by another keeps no focus of its own).
  static ScreenPlace of(const QWidget* root, const QWidget* focus = nullptr);

  // Gives the part under root the place: the scroll areas their positions (once the new part
  // is laid out) and, when the old part had the focus and nothing above the page holds it now,
  // the focus back to its control with the text it held. Returns whether the focus went back.
  bool restore(QWidget* root) const;

  bool hadFocus() const { return !focus_.isEmpty(); }

 private:
  struct Scroll {
    QStringList path;
    int horizontal = 0;
    int vertical = 0;
  };
  std::vector<Scroll> scrolls_;
  QStringList focus_;
  // The focused text field's text and cursor: typing that a rebuild interrupts lands in the
  // new field as it was typed.
  std::optional<QString> typed_;
  int cursor_ = 0;
};

}  // namespace morvane
