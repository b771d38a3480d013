#pragma once

#include <QWidget>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/observable.h"

class QScrollArea;
class QWheelEvent;

namespace morvane {

class AppContext;
class AppLocalizations;
class Catalog;
struct GameState;
struct GlossaryEntry;
struct Theme;

// The glossary entry whose explanation is the lesson of a feature ("bank.fd" → "fd"), or none
// for a feature without a lesson.
std::optional<std::string_view> lessonGlossaryId(std::string_view featureId);

struct PendingLesson {
  std::string featureId;
  const GlossaryEntry* entry = nullptr;  // in the catalog given
};

// The lesson a gate over `features` shows: the first feature, in the gate's order, that the
// game has unlocked and the player has not acknowledged, when the catalog explains it. None
// without a game, while a tutorial step shows (no lesson covers what it points at), or when
// that first feature's entry is missing (later features are then not offered either).
std::optional<PendingLesson> pendingLesson(const std::vector<std::string>& features,
                                           const GameState* state,
                                           const std::set<std::string>& lessonsSeen,
                                           const Catalog& catalog, bool tutorialShowing);

// Wraps a panel or tab: while a lesson is pending (see pendingLesson) its card (key "lesson:"
// followed by the feature id) stands above the child, with the term, its explanation and
// "Got it" (key "lessonGotIt"), which marks the lesson seen for good; the next pending lesson
// of the gate, if any, follows at once. Follows the game, the lessons seen and the tutorial.
//
// The card always shows its whole explanation, at the height it needs for its width. Where that
// leaves the child too little, the child takes the gate's whole height below the card and the
// two scroll together: the wheel over the child first scrolls the card away, and a control
// reached by keys or pad is scrolled into sight.
class LessonGate : public QWidget {
  Q_OBJECT

 public:
  // Below this height (logical pixels) beside the card, the child gets the gate's whole height.
  static constexpr int kUsableHeight = 200;

  LessonGate(AppContext& context, std::vector<std::string> features, QWidget* child,
             QWidget* parent = nullptr);

  QWidget* child() const { return child_; }
  // The feature whose lesson is showing, if any.
  const std::optional<std::string>& shownFeature() const { return shown_; }
  // Where the card and the child scroll together; it scrolls only while the card shows.
  QScrollArea* scrollArea() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Scroll;
  void refresh(bool force);
  QWidget* buildCard(const PendingLesson& lesson);
  // Sets the card and the child into the scroll area's width and height.
  void place();
  bool scrollFirst(QObject* watched, QWheelEvent* wheel);

  AppContext& context_;
  std::vector<std::string> features_;
  QWidget* child_;
  Scroll* scroll_ = nullptr;
  QWidget* sheet_ = nullptr;
  QWidget* card_ = nullptr;
  // The viewports of the child's own scroll areas, whose wheel scrolls the card away first.
  std::vector<QWidget*> childViewports_;
  std::optional<std::string> shown_;
  std::vector<Subscription> watches_;
};

// The notice a tab shows while its feature is still locked: a lock and "Unlocks in a later
// level", centred (key "locked").
class Locked : public QWidget {
  Q_OBJECT

 public:
  Locked(const Theme& theme, const AppLocalizations& texts, QWidget* parent = nullptr);
};

}  // namespace morvane
