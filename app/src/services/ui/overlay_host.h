#pragma once

#include <QEvent>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ui/clock.h"
#include "ui/idle_queue.h"

namespace morvane {

class OverlayHost;
class BeneathWatch;

// Set to false on a widget that follows the mouse while it shows nothing of it (no highlight
// under the pointer): a layer shown over the window then takes its picture as it is.
inline constexpr const char* kHoverShownProperty = "hoverShown";

// A layer over a whole window, dimmed by a scrim. What it covers shows as it looked when the
// layer first painted: the layer keeps that picture and paints it itself, so the live pages
// beneath (the city's frames too) paint nothing until it goes (or the window's size or look
// changes), however often the layer's own content repaints.
class ScrimLayer : public QWidget {
  Q_OBJECT

 protected:
  ScrimLayer(QWidget* window, QColor scrim);

  // Shows the layer over the window as it is on screen now: its picture comes from the window's
  // buffer, so showing it repaints nothing beneath it. Where the buffer cannot give it (nothing
  // shown yet, a message or another layer kept above), the first paint takes it as usual.
  void showOverWindow();
  // Hides the layer. Where it keeps its picture, the window shows again as that picture, with
  // only what changed beneath the layer since painted anew, instead of repainting every page.
  void hideOverWindow();
  // Where the window was left to paint anew as the layer last went without a repaint, once.
  QRect takeUnsettled() { return std::exchange(unsettled_, QRect()); }

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 public:
  // Sent to a widget that asked with `tellUncovered` when a layer over it goes without repainting
  // it: something that stops while nothing of it can be seen may start again.
  static QEvent::Type uncoveredEvent();
  static void tellUncovered(QWidget* widget);
  // A widget that paints frames of its own accord (an animation): a layer coming over the window
  // takes its picture with the frame on screen and leaves the one waiting to be painted undrawn
  // until the layer goes, where it is painted with what else changed beneath.
  static void holdFramesOf(QWidget* widget);

 private:
  friend class BeneathWatch;
  // Keeps what lies beneath the layer in `beneath_`, when this paint has just drawn all of it
  // into the window's buffer.
  void takePicture(const QPaintEvent& event);
  // Whether the paint under way draws into the window's buffer, not a grab.
  bool paintsIntoWindowBuffer() const;
  // Forgets the picture: the pages beneath show through the scrim again until the next paint.
  void dropPicture();
  // Where the layer's own children paint every pixel they cover.
  QRegion opaqueWithin() const;
  // Where the layer's children fill their background with an opaque colour: Qt paints nothing
  // beneath them, whatever the layer lets through.
  QRegion filledWithin() const;
  // Keeps what lies beneath; the layer then paints every pixel it covers itself, dimmed.
  void keepPicture(QImage beneath);
  // The window's buffer where the layer will lie, once what waits to be laid out or painted has
  // reached it; null where it cannot be had. besidePages: where something other than the pages
  // (and the layers beneath) shows in it, to be drawn from the pages. held: where a frame waiting
  // to be painted was left undrawn, the buffer holding the one before it.
  QImage windowAsShown(QRegion* besidePages, QRegion* held);

  QColor scrim_;
  QImage beneath_;
  // Where the pages beneath painted since the picture was taken.
  QRegion changed_;
  // Where the frames of animations were held back as the layer came: their next frames, once it
  // goes.
  QRegion held_;
  // Where, as it went without a repaint, the window was left to paint anew.
  QRect unsettled_;
  // Shown over the window and not yet painted: its first paint repaints all it covers, which
  // tells nothing of what changed beneath.
  bool fresh_ = false;
  // The window's buffer beneath the layer holds the picture still: nothing painted there since
  // it was taken from it.
  bool inBuffer_ = false;
};

// One modal layer above the pages: a scrim over the whole window and, on it, a card in the
// middle (a dialog) or a panel along the bottom edge (a sheet). Closing it deletes it.
class Overlay : public ScrimLayer {
  Q_OBJECT

 public:
  enum class Kind { dialog, sheet };

  Kind kind() const { return kind_; }
  bool dismissible() const { return dismissible_; }
  // The card or sheet that holds the content.
  QFrame* frame() const { return frame_; }
  QWidget* content() const { return content_; }

  // Closes with a result that `closed` carries; a second close does nothing.
  void close(int result = 0);
  bool isClosing() const { return closing_; }

  OverlayHost& host() const { return host_; }
  // The overlay a widget lies in, or null.
  static Overlay* of(const QWidget* widget);

 Q_SIGNALS:
  void closed(int result);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  friend class OverlayHost;
  friend class PreparedOverlay;
  // Hidden until shown by `appear` when prepared.
  Overlay(OverlayHost& host, QWidget* window, const std::function<QWidget*(QWidget*)>& make,
          Kind kind, bool dismissible, double heightFraction, bool overWindow,
          bool prepared = false);
  void appear(bool overWindow);
  void place();

  // Brings the focus back into this layer when it strayed below, for the reason it left.
  void takeFocusBack(Qt::FocusReason reason);
  // While the focus rests on the layer itself, its first control takes it once one shows: a
  // layer that builds its controls after it opens (a sheet's lower parts) starts on the first.
  void seekFirstControl();
  // Notes where the focus is as the layer opens, and gives it back there as it closes.
  void rememberFocus();
  void giveFocusBack();

  OverlayHost& host_;
  Kind kind_;
  bool dismissible_;
  double heightFraction_;
  QFrame* frame_ = nullptr;
  QWidget* content_ = nullptr;
  QPointer<QWidget> focusBefore_;
  // Its key and the widgets around it, innermost first: a view rebuilt by what the layer did
  // (a confirmed form) has a control of the same key in its place.
  QString focusBeforeKey_;
  std::vector<QPointer<QWidget>> focusBeforeAround_;
  // Where the control lay in the window, for its nearest neighbour when it has gone for good.
  QRect focusBeforeRect_;
  QPointer<QWidget> lastFocus_;
  bool closing_ = false;
  bool seeking_ = false;
};

// A widget with this property set to true (a page's bottom bar) stays uncovered by the transient
// message, which floats above it instead of above the window's bottom edge.
inline constexpr const char* kKeepsMessageAboveProperty = "keepsMessageAbove";

// The layer of a window that shows dialogs, sheets and the one transient message. Overlays
// stack; only the top one takes input and keeps the keyboard focus inside it, and closing
// it gives the focus back to where it was.
class OverlayHost : public QObject {
  Q_OBJECT

 public:
  OverlayHost(QWidget* window, Clock& clock);
  ~OverlayHost() override;

  // The layer of the window a widget is in, or null when its window has none.
  static OverlayHost* of(const QWidget* widget);

  // A dialog: the content on a card in the middle, between 320 and 440 wide unless the
  // content asks for another width. Dismissible ones close on a tap outside or Escape.
  // overWindow: the player opens it over the window as it is on screen, which opening it leaves
  // as it is (a form, a confirmation), so its scrim takes the window's picture from the screen
  // instead of painting the pages beneath once more.
  Overlay* openDialog(QWidget* content, bool dismissible = true, bool overWindow = false);
  // The same, with the content made by `make` on the card, its parent from the start: a content
  // made apart and moved onto the card would be styled again, all of it, as it moved.
  Overlay* openDialog(const std::function<QWidget*(QWidget* card)>& make, bool dismissible,
                      bool overWindow);
  // A dialog made ahead, hidden and not yet open: its content made, styled and measured on its
  // card while the player rests. showPrepared opens it as openDialog would; deleting it unseen
  // leaves nothing behind.
  Overlay* prepareDialog(const std::function<QWidget*(QWidget* card)>& make, bool dismissible);
  void showPrepared(Overlay* overlay, bool overWindow);
  // Readies, while the player rests, what a layer opened over the window as it is on screen
  // needs to take its picture, so that the first such layer opens as fast as later ones: a
  // slice at each call, true while there was more to do. False once ready, or while the window
  // is not shown.
  bool prepareOverWindow();
  // A sheet: the content along the bottom, at most heightFraction of the window high.
  // overWindow as for a dialog.
  Overlay* openSheet(QWidget* content, double heightFraction = 0.9, bool dismissible = true,
                     bool overWindow = false);

  int depth() const { return static_cast<int>(stack_.size()); }
  // Open dialogs alone, without sheets.
  int dialogCount() const;
  Overlay* top() const;
  QWidget* window() const { return window_; }

  // An area across the top, in window coordinates, that dialogs and sheets keep below while it
  // shows (an announcement's banner, the tutorial's bubble), so that none has its heading or
  // first lines covered. Each who holds its own area; an empty one frees the room again.
  void keepClearOf(const QString& who, const QRect& area);
  // How far down from the window's top dialogs and sheets start.
  int clearTop() const;

  // A layer drawn above every dialog and sheet (the tutorial's bubble): its controls may hold
  // the focus whatever is open.
  void keepAbove(QWidget* layer);
  // Whether the widget may take the keyboard focus now: with a dialog or sheet open, only what
  // lies in the top one, or in a layer kept above them all, may.
  bool admitsFocus(const QWidget* widget) const;

  // Shows a floating message above the bottom edge (or above a bar that keeps it above) for a few
  // seconds, replacing at once the one that is showing.
  void showMessage(const QString& text);
  // The message showing, or the empty text.
  QString message() const;
  static constexpr int kMessageMs = 4000;

 Q_SIGNALS:
  void depthChanged(int depth);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class Overlay;
  Overlay* open(const std::function<QWidget*(QWidget*)>& make, Overlay::Kind kind, bool dismissible,
                double heightFraction, bool overWindow = false);
  // Takes a layer that has just shown onto the stack, its first control focused.
  void adopt(Overlay* overlay);
  void removed(Overlay* overlay);
  void placeMessage();
  void hideMessage();

  QWidget* window_;
  Clock& clock_;
  std::vector<QPointer<Overlay>> stack_;
  std::vector<QPointer<QWidget>> above_;
  QPointer<QLabel> message_;
  std::map<QString, int> clearTops_;
  std::unique_ptr<Clock::Timer> messageTimer_;
};

// A layer made ahead, hidden in its window, for one owner (the control that opens it, the widget
// a decision's dialog comes over) and for what it was made for (the game and look of the moment,
// a decision's whole look): only its owner shows it, and only while it serves. It goes with its
// owner.
class PreparedOverlay final : public QObject {
 public:
  PreparedOverlay(QObject* owner, Overlay* overlay, std::any madeFor, QWidget* first = nullptr);
  ~PreparedOverlay() override;

  // The one its owner holds, if any.
  static PreparedOverlay* of(const QObject* owner);

  // What it was made for, as a Key, or null when it was made for another kind of thing.
  template <typename Key>
  const Key* madeFor() const {
    return std::any_cast<Key>(&madeFor_);
  }
  template <typename Key>
  bool serves(const Key& key) const {
    const Key* mine = madeFor<Key>();
    return usable() && mine && *mine == key;
  }
  // Brought up to what it now serves, in place.
  void remadeFor(std::any madeFor) { madeFor_ = std::move(madeFor); }

  // Not shown, nor closing: it can still be shown.
  bool usable() const;
  Overlay* overlay() const { return overlay_; }
  // The control to focus as it shows, if not its first.
  QWidget* first() const { return first_; }
  // Hands the layer over to be shown.
  Overlay* take();
  // Lets the layer go, unseen, at a later step of the window's idle queue rather than now.
  void discardLater();

 private:
  QPointer<Overlay> overlay_;
  QPointer<QWidget> first_;
  QPointer<IdleQueue> queue_;
  std::any madeFor_;
};

// Gives the widget the keyboard focus unless a dialog or sheet above it holds the focus (the
// one rule for everything that places the focus by itself: pages, the tutorial, the router).
// Returns whether the widget has the focus now.
bool offerFocus(QWidget* widget, Qt::FocusReason reason = Qt::OtherFocusReason);

// The overlay layer of the window a widget lies in: held by the widget or its nearest
// ancestor. Null when the widget is in no window that has one.
OverlayHost* overlayHostFor(const QWidget* widget);

}  // namespace morvane
