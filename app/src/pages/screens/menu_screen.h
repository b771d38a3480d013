#pragma once

#include <QFuture>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/observable.h"
#include "persistence/slot_meta.h"
#include "widgets/icons.h"
#include "widgets/shapes.h"

class QColor;
class QFont;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace morvane {

class AppContext;
struct SlotList;

// A widget laid out as a column without margins, its items `spacing` apart.
QWidget* columnBox(int spacing);

// Lets a card grow to the height its wrapped text needs at the width it is given.
void fitsWrappedText(QWidget* card);

// An arrow drawn for left-to-right reading, turned around wherever it lies in a right-to-left
// layout.
QLabel* directedIconLabel(IconKind kind, const QColor& colour, int side);

// The frame of a page reached from the title: a top bar (a back button, the title and an
// optional trailing widget), a body that scrolls, centred and at most maxWidth wide (none: the
// whole width), and an optional foot of the same width below it.
struct PageFrame {
  QWidget* root = nullptr;
  QToolButton* back = nullptr;
  QLabel* title = nullptr;
  QScrollArea* scroll = nullptr;
  QWidget* column = nullptr;  // the centred body
  QVBoxLayout* body = nullptr;
  QVBoxLayout* foot = nullptr;  // null without a foot
};
// The game of this level still being played, once the slot list has read its slot.
std::optional<SlotMeta> resumableSlot(const SlotList& slots, const std::string& levelId);

// Whether a new game of the level could replace a game that is not known to have ended: a
// slot of the level whose saves do not read, or a slot list that could not be read at all.
bool mayHoldUnreadableGame(const SlotList& slots, const std::string& levelId);
// Whether the slot holds a game that was won.
bool holdsWonGame(const SlotList& slots, const std::string& slotId);

// What the pages reached from the title share: the look of a screen, content built again in
// place when what it shows changes, the way back (the back button, Escape and the pad's back
// button alike) and the start of a game.
class MenuScreen : public QWidget {
  Q_OBJECT

 public:
  AppContext& context() const { return context_; }
  // Where back leads: the page below, else the title.
  virtual void leave();

 protected:
  MenuScreen(AppContext& context, const QString& key, QWidget* parent);

  // Builds the page's content anew; called again on a later turn of the event loop whenever a
  // watched state changes.
  virtual void rebuild() = 0;
  template <typename T>
  void rebuildWhen(State<T>& state) {
    watches_.push_back(
        state.watch([this](const T&) { QTimer::singleShot(0, this, [this] { rebuild(); }); }));
  }

  // The page's frame with its back button wired to leave().
  PageFrame frame(const QString& title, const QString& backKey, std::optional<int> maxWidth,
                  QWidget* trailing, bool withFoot);
  // Shows content in place of what the page showed before, with the player's place in it: the
  // scroll positions, the focused control and its text. Returns whether the focus went back.
  bool setContent(QWidget* content);
  QWidget* content() const { return content_; }

  // Goes to the game once the game that start() begins has been saved. A start that fails
  // leaves the page as it was and says so; presses while one is under way do nothing.
  void playWhenStarted(const std::function<QFuture<void>()>& start);
  // The same for a saved game: a slot that cannot be read leaves the page as it was.
  void playWhenResumed(const std::function<QFuture<bool>()>& resume);
  // Plays a new game in the slot as playWhenStarted does, once the player has agreed to lose
  // what the slot may hold: a game still being played, one that does not read, or, with
  // `keepsWon`, a game won there (nothing else keeps it) — and to play unsaved when the slot
  // cannot be written. A press before the slots are listed waits for the list.
  void startInSlot(const std::string& slotId, std::function<QFuture<void>()> start,
                   bool keepsWon = false);

  AppContext& context_;

 private:
  QWidget* content_ = nullptr;
  bool starting_ = false;
  std::vector<Subscription> watches_;
  Subscription awaitingSlots_;
};

}  // namespace morvane
