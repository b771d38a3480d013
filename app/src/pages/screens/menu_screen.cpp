/*
 * Gives menu pages their common frame and their ways into a game. A page calls frame(), fills the
 * body and passes the root to setContent, which swaps it for the old content. For a new game,
 * startInSlot waits until the slot has been read, asks before anything is replaced or left
 * unsaved, and then calls playWhenStarted; playWhenResumed handles a saved game. These share
 * starting_, which turns further presses away while a start or resume is pending. Answers arrive
 * later through futures and dialogs, so their callbacks check a QPointer where the screen may be
 * gone.
 */
#include "screens/menu_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app_localizations.h"
#include "context/app_context.h"
#include "input/intents.h"
#include "persistence/save_repository.h"
#include "platform/futures.h"
#include "state/session.h"
#include "texts/qs.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "ui/screen_place.h"
#include "ui/theme.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/label_helpers.h"
#include "widgets/notices_dialog.h"
#include "widgets/page_scroll.h"

namespace morvane {

namespace {

// An icon that flips with the layout direction. It is built without a parent, so it may first be
// drawn for the application's direction and again when it joins a layout that runs the other way.
class DirectedIcon final : public QLabel {
 public:
  DirectedIcon(IconKind kind, QColor colour, int side)
      : kind_(kind), colour_(std::move(colour)), side_(side) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    refresh();
  }

 protected:
  void changeEvent(QEvent* event) override {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) refresh();
  }

 private:
  void refresh() {
    // Each refresh paints from the unmirrored icon, so repeated direction changes never flip an
    // already flipped picture.
    QPixmap pixmap = paintedIcon(kind_, colour_).pixmap(QSize(side_, side_), devicePixelRatioF());
    if (layoutDirection() == Qt::RightToLeft)
      pixmap = QPixmap::fromImage(pixmap.toImage().mirrored(true, false));
    setPixmap(pixmap);
  }

  IconKind kind_;
  QColor colour_;
  int side_;
};

// The back arrow points toward the start side of the layout it lies in.
class BackButton final : public QToolButton {
 public:
  explicit BackButton(QColor colour) : colour_(std::move(colour)) { refresh(); }

 protected:
  void changeEvent(QEvent* event) override {
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) refresh();
  }

 private:
  void refresh() {
    const QIcon icon = paintedIcon(IconKind::back, colour_);
    if (layoutDirection() != Qt::RightToLeft) {
      setIcon(icon);
      return;
    }
    // The mirrored icon is made of fixed pixmaps. QIcon shrinks a pixmap but does not enlarge one,
    // so several sizes are offered to keep the arrow sharp on dense screens.
    QIcon mirrored;
    for (const int side : {24, 48, 96})
      mirrored.addPixmap(
          QPixmap::fromImage(icon.pixmap(QSize(side, side)).toImage().mirrored(true, false)));
    setIcon(mirrored);
  }

  QColor colour_;
};

// Keeps the title's baseline where its own font puts it: a script drawn from a fallback font
// with a deeper line (Devanagari) would be centred by that line and sit above the back button.
class PageTitle final : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void changeEvent(QEvent* event) override {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) keepBaseline();
  }
  void showEvent(QShowEvent* event) override {
    keepBaseline();
    QLabel::showEvent(event);
  }

 private:
  void keepBaseline() {
    QTextLayout layout(text(), font());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    // Completes the line, which was given no width, so its ascent and descent are read only after
    // this. They include fallback fonts, unlike the metrics of the label's own font.
    layout.endLayout();
    if (!line.isValid()) return;
    const QFontMetricsF own(font());
    // A margin on one side moves the centred line by half of it.
    const int shift = qRound((own.ascent() - own.descent()) - (line.ascent() - line.descent()));
    // With an own ascent and descent of 20 and 5 and a line of 22 and 11, the shift is 15 - 11 =
    // 4. A top margin of 4 moves the centred line down by 2, back to the baseline its own font
    // would have. A negative shift goes to the bottom margin instead.
    setContentsMargins(0, std::max(shift, 0), 0, std::max(-shift, 0));
  }
};

// Lays out the top bar, the scrolled column and, if asked for, the foot. The root has no parent,
// so the caller must adopt it, as setContent does.
PageFrame buildPageFrame(const Theme& theme, const QString& title, const QString& backKey,
                         std::optional<int> maxWidth, QWidget* trailing, bool withFoot) {
  PageFrame frame;
  frame.root = new QWidget;
  auto* outer = new QVBoxLayout(frame.root);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("page.topBar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(theme.px(8), theme.px(6), theme.px(16), theme.px(6));
  row->setSpacing(theme.px(8));
  frame.back = new BackButton(theme.onSurface);
  frame.back->setObjectName(backKey);
  frame.back->setIconSize(QSize(theme.px(24), theme.px(24)));
  frame.back->setCursor(Qt::PointingHandCursor);
  frame.back->setFocusPolicy(Qt::StrongFocus);
  row->addWidget(frame.back, 0, Qt::AlignVCenter);
  frame.title = new PageTitle(title);
  frame.title->setObjectName(QStringLiteral("page.title"));
  frame.title->setProperty("role", "appBarTitle");
  frame.title->setFont(theme.font(TextStyle::titleLarge, 800));
  frame.title->setTextFormat(Qt::PlainText);
  alignToSide(frame.title, Qt::AlignLeading);
  frame.title->setMinimumWidth(0);
  // The title's own width is ignored, so a long title cannot force the page wider than the window.
  frame.title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(frame.title, 1);
  if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
  bar->setMinimumHeight(theme.px(56));
  outer->addWidget(bar);

  // The centred column: the free width goes to both sides evenly.
  const auto centred = [&](QWidget* inner) {
    auto* holder = new QWidget;
    auto* across = new QHBoxLayout(holder);
    across->setContentsMargins(0, 0, 0, 0);
    across->setSpacing(0);
    if (maxWidth) inner->setMaximumWidth(theme.px(*maxWidth));
    across->addStretch(1);
    // The stretch of 1000 against 1 on each side gives the column nearly all the width until its
    // maximum stops it. Capped at 720 in a width of 1500, it leaves 390 on either side; in a width
    // of 400 the sides get almost nothing.
    across->addWidget(inner, 1000);
    across->addStretch(1);
    return holder;
  };

  frame.scroll = new PageScroll;
  frame.scroll->setObjectName(QStringLiteral("page.scroll"));
  frame.column = new QWidget;
  frame.column->setObjectName(QStringLiteral("page.body"));
  frame.body = new QVBoxLayout(frame.column);
  frame.body->setContentsMargins(theme.px(16), theme.px(8), theme.px(16), theme.px(24));
  frame.body->setSpacing(0);
  auto* page = new QWidget;
  auto* down = new QVBoxLayout(page);
  down->setContentsMargins(0, 0, 0, 0);
  down->addWidget(centred(frame.column));
  // Takes up the spare height, so a short page stays at the top instead of spreading out.
  down->addStretch(1);
  frame.scroll->setWidget(page);
  outer->addWidget(frame.scroll, 1);

  if (withFoot) {
    auto* foot = new QWidget;
    foot->setObjectName(QStringLiteral("page.foot"));
    frame.foot = new QVBoxLayout(foot);
    frame.foot->setContentsMargins(theme.px(16), theme.px(12), theme.px(16), theme.px(16));
    frame.foot->setSpacing(0);
    // The foot is added outside the scroll area, so it stays in sight while the body scrolls, and
    // it is centred under the same maximum width.
    outer->addWidget(centred(foot));
  }
  return frame;
}

}  // namespace

// The spacing is used as given, so callers scale it with theme.px first. The box has no parent
// until it is put in a layout.
QWidget* columnBox(int spacing) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return box;
}

void fitsWrappedText(QWidget* card) {
  // A card capped at its size hint is cut short when its text wraps onto more lines at the
  // width it is given than at its preferred width; its height for that width must win.
  card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QLabel* directedIconLabel(IconKind kind, const QColor& colour, int side) {
  return new DirectedIcon(kind, colour, side);
}

bool mayHoldUnreadableGame(const SlotList& slots, const std::string& levelId) {
  // When the list could not be read, nothing is known about the slot, so it is treated as holding
  // a game.
  if (slots.status == SlotList::Status::failed) return true;
  if (!slots.knows(levelId)) return false;
  return std::any_of(slots.slots.begin(), slots.slots.end(), [&levelId](const SlotMeta& slot) {
    // Every status but won and lost counts, "playing" included. startInSlot asks about a resumable
    // game first, so there this answers only for the others.
    return slot.slotId == levelId && slot.status != "won" && slot.status != "lost";
  });
}

bool holdsWonGame(const SlotList& slots, const std::string& slotId) {
  if (!slots.knows(slotId)) return false;
  return std::any_of(slots.slots.begin(), slots.slots.end(), [&slotId](const SlotMeta& slot) {
    return slot.slotId == slotId && slot.status == "won";
  });
}

// Returns a copy of the slot's data, so the result stays valid when the list changes. A slot not
// yet read looks the same as one with nothing to resume.
std::optional<SlotMeta> resumableSlot(const SlotList& slots, const std::string& levelId) {
  if (!slots.knows(levelId)) return std::nullopt;
  for (const SlotMeta& slot : slots.slots)
    if (slot.slotId == levelId && slot.status == "playing") return slot;
  return std::nullopt;
}

MenuScreen::MenuScreen(AppContext& context, const QString& key, QWidget* parent)
    : QWidget(parent), context_(context) {
  setObjectName(key);
  setProperty("role", "screen");
  // A QWidget subclass paints its style sheet background only with this attribute set.
  setAttribute(Qt::WA_StyledBackground);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  rebuildWhen(context_.l10n());
  rebuildWhen(context_.theme());
  // The dismiss intent takes the same way out as the back button that frame() connects.
  IntentHandlers::of(this).on<DismissIntent>([this](const DismissIntent&) { leave(); });
}

void MenuScreen::leave() {
  Router& router = context_.router();
  // With no page beneath, there is nothing to pop, and the title route is opened instead.
  if (router.canPop())
    router.pop();
  else
    router.go(QStringLiteral("/"));
}

// Adds what the bare frame lacks: the back button's text in the current language and its action.
// The text is set at build time, so a new language needs a rebuilt frame.
PageFrame MenuScreen::frame(const QString& title, const QString& backKey,
                            std::optional<int> maxWidth, QWidget* trailing, bool withFoot) {
  PageFrame frame =
      buildPageFrame(*context_.theme().get(), title, backKey, maxWidth, trailing, withFoot);
  const QString back = qs(context_.texts().back());
  frame.back->setToolTip(back);
  frame.back->setAccessibleName(back);
  connect(frame.back, &QToolButton::clicked, this, [this] { leave(); });
  return frame;
}

bool MenuScreen::setContent(QWidget* content) {
  // Taken before the old content is hidden, because hiding moves the focus away from it.
  const ScreenPlace place = ScreenPlace::of(content_);
  if (content_) {
    content_->hide();
    // Deleted later, as this may run inside a signal from one of its own widgets; hiding it first
    // keeps it from showing beside the new content.
    content_->deleteLater();
  }
  content_ = content;
  if (!content_) return false;
  layout()->addWidget(content_);
  content_->show();
  return place.restore(content_);
}

void MenuScreen::playWhenStarted(const std::function<QFuture<void>()>& start) {
  if (starting_) return;
  starting_ = true;
  QPointer<MenuScreen> self(this);
  const auto& before = context_.session().get();
  // Holding the old state keeps it alive, so a new one cannot take its address and pass for it in
  // the comparison below. Without a session this is null, and a state set up later differs from
  // it.
  const std::shared_ptr<const GameState> previous = before ? before->state : nullptr;
  whenReady(
      start(), this,
      [this] {
        starting_ = false;
        context_.router().go(QStringLiteral("/play"));
      },
      [self, previous](const QString&) {
        if (!self) return;
        self->starting_ = false;
        // A game that was set up but not saved (a folder the game cannot write in) is played
        // all the same; the session tells the player that it is not saved.
        const auto& now = self->context_.session().get();
        // Compares which object it is, not its contents: a different state means the game was set
        // up although the start reported a failure.
        if (now && now->state != previous) {
          self->context_.router().go(QStringLiteral("/play"));
          return;
        }
        // The game could not be set up: say so.
        if (OverlayHost* host = OverlayHost::of(self))
          host->showMessage(qs(self->context_.texts().violationGeneric()));
      });
}

void MenuScreen::playWhenResumed(const std::function<QFuture<bool>()>& resume) {
  if (starting_) return;
  starting_ = true;
  QPointer<MenuScreen> self(this);
  whenReady(
      resume(), this,
      [this, self](bool resumed) {
        // What the resume found out (an older save, or none that reads) is told first.
        showNotices(context_, this, [self, resumed] {
          if (!self) return;
          // Cleared only once the notices are done, so a second press while they are open starts
          // nothing.
          self->starting_ = false;
          // If nothing could be resumed, the player stays on this page after reading the notices.
          if (resumed) self->context_.router().go(QStringLiteral("/play"));
        });
      },
      [self](const QString&) {
        if (self) self->starting_ = false;
      });
}

void MenuScreen::startInSlot(const std::string& slotId, std::function<QFuture<void>()> start,
                             bool keepsWon) {
  if (starting_) return;
  State<SlotList>& slots = context_.slots();
  // Only the slot itself must be read: another one being huge holds nothing up.
  if (!slots.get().knows(slotId)) {
    awaitingSlots_ = slots.watch([this, slotId, start, keepsWon](const SlotList& list) {
      // Other slots may be read first; the watch goes on until this one is known.
      if (!list.knows(slotId)) return;
      // Leaves the watch's callback before cancelling it, since cancelling there could destroy the
      // very function that is running. The timer carries its own copies of what the second call
      // needs.
      QTimer::singleShot(0, this, [this, slotId, start, keepsWon] {
        awaitingSlots_.cancel();
        startInSlot(slotId, start, keepsWon);
      });
    });
    return;
  }
  // Ends a wait left from an earlier press, so it cannot start another game later on.
  awaitingSlots_.cancel();
  QPointer<MenuScreen> self(this);
  // Asked of the disk off this thread; the answer decides the first question.
  const auto ask = [self, slotId, start, keepsWon](bool writable) {
    if (!self) return;
    const AppLocalizations& texts = self->context_.texts();
    // Read when the disk has answered rather than at the press, so the questions go by the current
    // slots.
    const SlotList& list = self->context_.slots().get();
    // At most one question is asked, the first that applies. A won game is asked about only with
    // keepsWon; without it, a slot whose status is "won" in a list that was read is replaced
    // without a question.
    std::optional<std::string> question;
    // A game that would not be saved is the first thing to know: it replaces nothing.
    if (!writable)
      question = texts.briefingUnsavedConfirm();
    else if (resumableSlot(list, slotId))
      question = texts.briefingRestartConfirm();
    else if (keepsWon && holdsWonGame(list, slotId))
      question = texts.briefingReplaceFinishedConfirm();
    else if (mayHoldUnreadableGame(list, slotId))
      question = texts.briefingOverwriteConfirm();
    if (!question) {
      self->playWhenStarted(start);
      return;
    }
    showConfirm(self->context_, self, qs(*question), [self, start] {
      // The screen may have gone while the dialog was open, so it is checked again before the
      // start.
      if (self) self->playWhenStarted(start);
    });
  };
  whenReady(context_.saveRepository().canWrite(slotId), this, ask,
            // Not knowing is no reason to warn.
            [ask](const QString&) { ask(true); });
}

}  // namespace morvane
