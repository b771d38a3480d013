#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/observable.h"

class QScrollArea;

namespace morvane {

class AppContext;
struct GameState;
struct Theme;

// Writes a game into widgets already built.
using StateUpdate = std::function<void(const GameState&)>;

// A piece of a view that follows the running game: a panel's page, a card, a list.
//
// build() makes the widgets from the game. While shapeOf() of the game stays the same, a new
// game is written into them by the updates build() registered, and nothing is constructed.
// Another shape, or another language, money format, region's terms or theme, builds this piece
// anew, alone: a view made of several pieces rebuilds only the one whose shape changed.
//
// Out of sight, a piece only notes that it is behind, and catches up when it is shown. The
// focused control (found again by its key, else the piece's fallback) and the scroll position
// survive a rebuild; the old content is deleted later, so the control whose press caused the
// rebuild outlives its handler.
class GameView : public QWidget {
  Q_OBJECT

 public:
  enum class Scrolling { none, vertical };

  ~GameView() override;

  AppContext& context() const { return context_; }
  // Builds the content now, or brings it up to the game of the moment, in place when its
  // shape still fits.
  void rebuild();
  void refresh();
  // Does now what showing would: builds the content, or brings it up to the game, when behind.
  void catchUp();
  bool behind() const { return stale_ || gameStale_; }
  // The scroll area the content lies in, or null for a piece that does not scroll.
  QScrollArea* scrollArea() const { return scroll_; }
  // How many times the content has been built, and updated in place.
  int builds() const { return builds_; }
  int updates() const { return updates_; }

 protected:
  GameView(AppContext& context, Scrolling scrolling, QWidget* parent = nullptr);

  // Builds at once rather than when first shown; for a piece that is to be measured or read
  // before it shows. Call it at the end of the subclass's constructor.
  void start();

  // The content for the game (null without one), or null when the piece takes no space: it
  // is then hidden until a build has something to show.
  virtual QWidget* build(const GameState* state, const Theme& theme) = 0;
  // What of the game decides which widgets the content holds. None: the piece is built anew
  // on every change of the game.
  virtual std::optional<QString> shapeOf(const GameState& state) const;
  // While building: writes a game into the widgets just built, now and on every later change
  // that keeps the shape.
  void keepUpdated(StateUpdate update);
  void keepUpdated(std::vector<StateUpdate>& updates);
  // While building: where the focus goes when the control that had it is not in the new
  // content, so that it does not leave the piece.
  void fallBackFocusTo(QWidget* control);

  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool onScreen();
  void place(QWidget* content);

  AppContext& context_;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  QPointer<QWidget> watchedParent_;
  std::vector<Subscription> watches_;
  std::vector<StateUpdate> updaters_;
  QPointer<QWidget> focusFallback_;
  // The theme the content was built with, alive as long as the updates that draw with it.
  std::shared_ptr<const Theme> theme_;
  std::optional<QString> shape_;
  bool stale_ = true;
  bool gameStale_ = false;
  bool empty_ = false;
  int builds_ = 0;
  int updates_ = 0;
};

}  // namespace morvane
