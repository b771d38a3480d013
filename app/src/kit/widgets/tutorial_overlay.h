#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "base/observable.h"
#include "ui/clock.h"

class QLabel;
class QPushButton;
class QFrame;

namespace morvane {

class AppContext;
class RoundedSurface;
struct TutorialStep;

// The running tutorial step drawn over the whole window: a scrim with a rounded hole around
// the step's control, an outline around the hole, and a bubble with the step's message and
// buttons. It lies above every page and overlay; while a dialog is open it shows nothing.
//
// A blocking scrim takes the pointer everywhere but in the hole; a step the player completes
// by acting dims nothing and takes the pointer only on its bubble. Input is shaped with the
// widget's mask, so the controls under the hole get their clicks as they always do.
class TutorialOverlay : public QWidget {
  Q_OBJECT

 public:
  // A widget with this property set to true is a column of the window that the player reads
  // beside its control (the side pane's panel): a step's bubble stands beside the column, where
  // there is room, rather than over it.
  static constexpr const char* kReadBesideProperty = "tutorialReadBeside";
  static constexpr int kHoleGrowth = 8;
  static constexpr double kHoleRadius = 16;
  static constexpr int kBubbleGap = 12;
  static constexpr int kBubbleMaxWidth = 420;
  static constexpr int kFrameMs = 16;
  static constexpr int kSurfaceMs = 200;  // the bubble's moves and colour changes

  // Covers `window` and follows its size.
  TutorialOverlay(AppContext& context, QWidget* window);
  ~TutorialOverlay() override;

  // The hole in this widget's coordinates, or none.
  std::optional<QRect> hole() const { return hole_; }
  bool blocking() const { return blocking_; }
  // None until the first step shows.
  QFrame* bubble() const;
  // Where the bubble comes to rest and the colour it settles on, once its surface has moved.
  QRect bubbleRest() const { return surfaceTo_.place; }
  QColor bubbleColour() const;
  // The bubble where it lies now, in global coordinates, while it is on screen; else null.
  QRect bubbleOnScreen() const;

  // One check of the running step, as after a drawn frame; tests call it directly.
  void tick();
  // A part of the window, in its coordinates, that lies above the overlay for a while (an
  // achievement's banner): the bubble moves out from under it where it can. Empty: none.
  void keepClearOf(const QRect& area);

 Q_SIGNALS:
  // The bubble came, went, moved or changed its size.
  void bubbleMoved();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Surface {
    QRect place;
    QColor colour;
  };

  void rebuild();
  // Built when a step first shows: most starts never show one.
  void buildBubble();
  // Places the hole and the bubble; animate: the bubble moves there over kSurfaceMs.
  void layoutSpotlight(bool animate);
  void moveSurface(const Surface& to, bool animate);
  // Has sheets start below this area of the overlay (none when empty).
  void keepSheetsBelow(const QRect& room);
  // The open sheet's card that the hole lies on, in this widget's coordinates, or a null rect.
  QRect sheetAround(const QRect& hole) const;
  void surfaceStep();
  // repaint: the scrim and the outline changed too, not only the bubble's place.
  void updateMask(bool repaint = true);
  // uncovered: in this widget's coordinates.
  void exposeBeneath(const QRegion& uncovered);
  void passPointerOn();
  void placeFocus(int index);
  // Scrolls the step's control into sight once, when it first lies out of its pane's view.
  void revealTarget(int index, const TutorialStep& step);
  void restoreFocus();
  std::optional<QRect> targetRect(const TutorialStep& step) const;
  // The column around the step's control that the bubble keeps clear of, in this widget's
  // coordinates; null when there is none.
  QRect columnAround(const TutorialStep& step) const;
  void scheduleTicks(bool running);

  AppContext& context_;
  QWidget* window_;
  Clock& clock_;
  std::vector<Subscription> watches_;
  std::unique_ptr<Clock::Timer> ticks_;
  std::unique_ptr<Clock::Timer> restore_;
  std::unique_ptr<Clock::Timer> surfaceFrames_;
  Surface surfaceFrom_;
  Surface surfaceTo_;
  std::int64_t surfaceStartMs_ = 0;

  std::optional<QRect> target_;  // in screen coordinates, as last found
  QRect keepClear_;              // in the window's coordinates
  std::optional<QRect> hole_;    // in this widget's coordinates
  bool blocking_ = false;
  bool showing_ = false;
  std::optional<int> builtFor_;
  std::optional<int> seenGone_;
  std::optional<int> focusPlacedFor_;
  std::optional<int> revealedFor_;
  QPointer<QWidget> focusBefore_;

  RoundedSurface* bubble_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* skip_ = nullptr;
  QWidget* skipHint_ = nullptr;  // the pad's back button beside Skip, on steps of acting
  QPushButton* next_ = nullptr;
};

}  // namespace morvane
