#include "widgets/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "app_localizations.h"
#include "context/app_context.h"
#include "input/game_action.h"
#include "state/session.h"
#include "texts/qs.h"
#include "ui/clock.h"
#include "ui/input_rest.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"
#include "widgets/label_helpers.h"
#include "widgets/layouts.h"
#include "widgets/money_field.h"
#include "widgets/page_scroll.h"
#include "widgets/shapes.h"

namespace morvane {

namespace {

bool contains(const QWidget* ancestor, const QWidget* widget) {
  return widget && ancestor && (widget == ancestor || ancestor->isAncestorOf(widget));
}

// A dialog's content: what it shows above, its actions below. Return or Enter presses the
// focused action, or the confirming one when the focus is in a field. Its pieces are made on it,
// and it on its card, so each is styled once.
class DialogContent final : public QWidget {
 public:
  DialogContent(const Theme& theme, const QString& key, QWidget* card = nullptr) : QWidget(card) {
    setObjectName(key);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    actions_ = new QHBoxLayout;
    actions_->setContentsMargins(0, 0, 0, 0);
    actions_->setSpacing(theme.px(8));
    actions_->addStretch(1);
  }

  QVBoxLayout* column() const { return column_; }

  void addTitle(const Theme& theme, const QString& text) {
    // A Japanese title breaks between the words of a product's name, never inside one.
    auto* title = new WrappedLabel(keepKanaWordsWhole(text), this);
    title->setObjectName(QStringLiteral("dialog.title"));
    title->setFont(theme.font(TextStyle::titleLarge, 700));
    title->setWordWrap(true);
    alignToSide(title, Qt::AlignLeading);
    tint(title, theme.onSurface);
    column_->addWidget(title);
    column_->addSpacing(theme.px(14));
  }

  void addMessage(const Theme& theme, const QString& text, const QColor& colour) {
    auto* message = new WrappedLabel(text, this);
    message->setObjectName(QStringLiteral("dialog.message"));
    message->setFont(theme.font(TextStyle::bodyMedium));
    message->setWordWrap(true);
    alignToSide(message, Qt::AlignLeading);
    tint(message, colour);
    column_->addWidget(message);
  }

  QPushButton* addAction(const QString& text, const QString& key, bool filled) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(key);
    button->setProperty("variant", filled ? "filled" : "text");
    button->setCursor(Qt::PointingHandCursor);
    if (filled) confirming_ = button;
    actions_->addWidget(button);
    return button;
  }

  void finish(const Theme& theme) {
    column_->addSpacing(theme.px(20));
    column_->addLayout(actions_);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
      if (focused && contains(this, focused)) {
        focused->click();
      } else if (confirming_) {
        confirming_->click();
      }
      event->accept();
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  QVBoxLayout* column_;
  QHBoxLayout* actions_;
  QPushButton* confirming_ = nullptr;
};

// Scrolls the body when the window is too short for it, and is otherwise exactly as tall as
// the body, so the dialog is. While it scrolls, a gap keeps the bar off the body's values.
class FormScroll final : public PageScroll {
 public:
  FormScroll(int minWidth, int gap, QWidget* parent) : PageScroll(parent), minWidth_(minWidth) {
    setObjectName(QStringLiteral("formDialog.scroll"));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setBarGap(gap);
  }

  QSize sizeHint() const override {
    const QSize hint = widget() ? widget()->sizeHint() : QSize();
    return QSize(std::max(hint.width(), minWidth_), hint.height());
  }
  QSize minimumSizeHint() const override {
    const QSize least = widget() ? widget()->minimumSizeHint() : QSize();
    return QSize(least.width(), std::min(sizeHint().height(), fontMetrics().height() * 4));
  }
  bool hasHeightForWidth() const override { return true; }
  // The height the body takes at this width: never less than its minimum, which the area keeps
  // even where the body's own height for the width says less.
  int heightForWidth(int width) const override {
    if (!widget()) return 0;
    const int least = widget()->minimumSizeHint().height();
    const int wanted = widget()->hasHeightForWidth() ? widget()->heightForWidth(width)
                                                     : widget()->sizeHint().height();
    return std::max(wanted, least);
  }

 private:
  int minWidth_;
};

// Sizes a dialog's card again after its content changed, keeping its width.
void refit(Overlay* overlay) {
  if (!overlay || overlay->isClosing()) return;
  QFrame* frame = overlay->frame();
  if (QLayout* layout = frame->layout()) layout->invalidate();
  const int margin = 16;
  const QRect area = overlay->rect().adjusted(margin, margin, -margin, -margin);
  const int width = frame->width();
  int height = frame->hasHeightForWidth() ? frame->heightForWidth(width) : -1;
  if (height <= 0) height = frame->sizeHint().height();
  height = std::min(height, area.height());
  frame->setGeometry(
      QStyle::alignedRect(overlay->layoutDirection(), Qt::AlignCenter, QSize(width, height), area));
}

// A future that finishes when the overlay has closed, after `then` has run with its result.
QFuture<void> whenClosed(Overlay* overlay, std::function<void(int)> then) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> future = promise->future();
  QObject::connect(overlay, &Overlay::closed, overlay, [promise, then](int result) {
    if (then) then(result);
    promise->finish();
  });
  return future;
}

QFuture<void> finishedFuture() {
  QPromise<void> promise;
  promise.start();
  promise.finish();
  return promise.future();
}

template <typename Fn>
bool guarded(const char* what, Fn fn) {
  // What a panel runs on a press must not escape into the event loop.
  try {
    return fn();
  } catch (const std::exception& e) {
    qWarning("%s failed: %s", what, e.what());
  }
  return false;
}

// --- Forms made ahead ------------------------------------------------------------------------

// A form made ahead for a control, hidden in its window until the control opens it, until the
// game or the look it was made for changes, or until its origin goes.
class PreparedForm final : public QObject {
 public:
  PreparedForm(QWidget* origin, QString title, Overlay* overlay)
      : QObject(origin), title_(std::move(title)), overlay_(overlay) {}
  ~PreparedForm() override {
    if (overlay_ && !overlay_->isVisible()) delete overlay_;
  }

  static PreparedForm* of(const QWidget* origin, const QString& title) {
    // Found by its type alone, which Qt's own look-up does not know of.
    for (QObject* child : origin->children())
      if (auto* made = dynamic_cast<PreparedForm*>(child); made && made->title_ == title)
        return made;
    return nullptr;
  }

  bool usable() const { return overlay_ && !overlay_->isVisible() && !overlay_->isClosing(); }
  Overlay* take() { return std::exchange(overlay_, nullptr).data(); }

 private:
  QString title_;
  QPointer<Overlay> overlay_;
};

// While a form is made ahead, and the form once made: a form asked for then is made hidden.
bool makingAhead = false;
PreparedForm* madeAhead = nullptr;

// What a control that opens a form runs to open it.
class FormOpener final : public QObject {
 public:
  FormOpener(AppContext& context, QAbstractButton* button, std::function<void()> open);

  QAbstractButton* button() const { return static_cast<QAbstractButton*>(parent()); }
  void open() const { open_(); }

  // The form made ahead from the last try, and the turn of the game and its look it was made
  // in: a try that made nothing is not made again in the same turn.
  QPointer<PreparedForm> made;
  std::uint64_t triedIn = 0;
  bool madeAny = false;

  static std::vector<QPointer<FormOpener>>& all() {
    static std::vector<QPointer<FormOpener>> openers;
    return openers;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AppContext& context_;
  std::function<void()> open_;
};

// Makes ahead, while the player rests, the forms of the controls in sight in one window: one at
// a time, the one the focus or the mouse is on first, so that the city's frames and the
// player's keys come in between. Everything made is dropped as the game, its language, money
// format or look change, and made again at the next rest.
class FormsAhead final : public QObject {
 public:
  static FormsAhead& of(QWidget* window, AppContext& context) {
    for (QObject* child : window->children())
      if (auto* ahead = dynamic_cast<FormsAhead*>(child)) return *ahead;
    return *new FormsAhead(window, context);
  }

  // Looks again at the next rest.
  void wake() {
    if (!timer_) timer_ = context_.clock().singleShot(kRestMs, this, [this] { step(); });
    if (!waiting_) timer_->restart(kRestMs);
    waiting_ = true;
  }

  // What was made can no longer be shown at once; it is deleted at the next rest, one form a
  // step: deleting two dozen forms at a month end held its frame up by 10 to 20 ms.
  void dropAll() {
    ++turn_;
    for (const QPointer<PreparedForm>& made : std::exchange(made_, {}))
      if (made) retire(made);
    wake();
  }

  void made(FormOpener& opener, PreparedForm* form) {
    opener.triedIn = turn_;
    opener.made = form;
    opener.madeAny = form != nullptr;
    if (form) made_.emplace_back(form);
  }

 private:
  // Made after this long without input, one this far apart.
  static constexpr int kRestMs = 300;
  static constexpr int kStepMs = 16;
  // More than a page's controls ever open: a page of many stops there.
  static constexpr std::size_t kMost = 24;

  FormsAhead(QWidget* window, AppContext& context)
      : QObject(window),
        window_(window),
        context_(context),
        rest_(InputRest::of(window, context.clock())) {
    const auto drop = [this] { dropAll(); };
    // A game that moved on, not the session's other news (a save written).
    watches_.push_back(
        context.session().state().listen([drop](const auto& before, const auto& now) {
          if ((before ? before->state : nullptr) != (now ? now->state : nullptr)) drop();
        }));
    watches_.push_back(context.theme().watch([drop](const auto&) { drop(); }));
    watches_.push_back(context.l10n().watch([drop](const auto&) { drop(); }));
    watches_.push_back(context.moneyFormat().watch([drop](const auto&) { drop(); }));
    watches_.push_back(context.terms().watch([drop](const auto&) { drop(); }));
    watches_.push_back(context.uiScale().watch([drop](const auto&) { drop(); }));
    if (OverlayHost* host = OverlayHost::of(window))
      connect(host, &OverlayHost::depthChanged, this, [this] { wake(); });
  }

  void step() {
    waiting_ = false;
    const OverlayHost* host = OverlayHost::of(window_);
    // Not while the player is in a dialog: closing it wakes this again.
    if (!window_->isVisible() || !host || host->dialogCount() > 0) return;
    if (const int wait = rest_.waitMs(); wait > 0) {
      stepIn(wait);
      return;
    }
    std::erase_if(stale_, [](const QPointer<Overlay>& overlay) { return !overlay; });
    if (!stale_.empty()) {
      Overlay* overlay = stale_.back();
      stale_.pop_back();
      if (!overlay->isVisible()) delete overlay;
      stepIn(kStepMs);
      return;
    }
    std::erase_if(made_, [](const QPointer<PreparedForm>& made) { return !made; });
    FormOpener* opener = next();
    if (!opener) return;
    // Full: a form of a page out of sight makes room for the page in sight.
    if (made_.size() >= kMost) {
      if (dropOneOutOfSight()) stepIn(kStepMs);
      return;
    }
    madeAhead = nullptr;
    makingAhead = true;
    guarded("Making a form ahead", [opener] {
      opener->open();
      return true;
    });
    makingAhead = false;
    made(*opener, std::exchange(madeAhead, nullptr));
    stepIn(kStepMs);
  }

  void stepIn(int ms) {
    waiting_ = true;
    timer_->restart(ms);
  }

  // Its form is hidden and no longer offered; the form itself goes at a later step.
  void retire(PreparedForm* made) {
    Overlay* overlay = made->take();
    delete made;
    if (overlay && !overlay->isVisible()) stale_.emplace_back(overlay);
  }

  bool dropOneOutOfSight() {
    for (const QPointer<FormOpener>& opener : FormOpener::all()) {
      if (!opener || !opener->made || opener->button()->window() != window_ ||
          opener->button()->isVisible())
        continue;
      retire(opener->made);
      return true;
    }
    return false;
  }

  // The next control in sight whose form is not made yet: the focused one, then the one under
  // the mouse, then the others.
  FormOpener* next() const {
    FormOpener* best = nullptr;
    int bestRank = 3;
    auto& openers = FormOpener::all();
    std::erase_if(openers, [](const QPointer<FormOpener>& o) { return !o; });
    for (const QPointer<FormOpener>& opener : openers) {
      QAbstractButton* button = opener->button();
      // One whose form was shown is made again; one that made nothing waits for the next turn.
      if (opener->made || (opener->triedIn == turn_ && !opener->madeAny) ||
          button->window() != window_ || !button->isVisible() || !button->isEnabled())
        continue;
      const int rank = button->hasFocus() ? 0 : button->underMouse() ? 1 : 2;
      if (rank < bestRank) {
        best = opener;
        bestRank = rank;
      }
    }
    return best;
  }

  QWidget* window_;
  AppContext& context_;
  std::vector<Subscription> watches_;
  std::vector<QPointer<PreparedForm>> made_;
  std::vector<QPointer<Overlay>> stale_;
  InputRest& rest_;
  std::unique_ptr<Clock::Timer> timer_;
  bool waiting_ = false;
  std::uint64_t turn_ = 1;
};

FormOpener::FormOpener(AppContext& context, QAbstractButton* button, std::function<void()> open)
    : QObject(button), context_(context), open_(std::move(open)) {
  button->installEventFilter(this);
  all().emplace_back(this);
}

bool FormOpener::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched == parent())
    FormsAhead::of(button()->window(), context_).wake();
  return false;
}

}  // namespace

// --- FormBody -------------------------------------------------------------------------------

FormBody::FormBody(AppContext& context, Builder builder, QWidget* parent)
    : QWidget(parent),
      context_(context),
      theme_(context.theme().get()),
      builder_(std::move(builder)) {
  setObjectName(QStringLiteral("formDialog.body"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
}

void FormBody::add(QWidget* piece) {
  if (!piece) return;
  column_->addWidget(piece);
  piece->show();
  placed_.push_back(piece);
}

void FormBody::addSpacing(double logical) {
  column_->addSpacing(theme_->px(logical));
}

QWidget* FormBody::keptWidget(const QString& id) const {
  const auto it = kept_.find(id);
  return it == kept_.end() ? nullptr : it->second.data();
}

void FormBody::adopt(const QString& id, QWidget* control) {
  if (!control) return;
  if (control->parentWidget() != this) control->setParent(this);
  control->hide();
  kept_[id] = control;
}

bool FormBody::isKept(const QWidget* widget) const {
  return std::any_of(kept_.begin(), kept_.end(),
                     [widget](const auto& entry) { return entry.second.data() == widget; });
}

bool FormBody::event(QEvent* event) {
  // By now the layout has taken in what changed.
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::LayoutRequest && !building_ && sizeHint() != shape_) {
    shape_ = sizeHint();
    Q_EMIT reshaped();
  }
  return handled;
}

void FormBody::rebuild() {
  if (building_) {
    again_ = true;
    return;
  }
  building_ = true;
  QString focusKey;
  do {
    again_ = false;
    const std::vector<QWidget*> previous = std::move(placed_);
    placed_.clear();
    while (QLayoutItem* item = column_->takeAt(0))
      delete item;
    guarded("Building a form", [this] {
      builder_(*this);
      return true;
    });
    for (QWidget* widget : previous) {
      if (std::find(placed_.begin(), placed_.end(), widget) != placed_.end()) continue;
      if (isKept(widget)) {
        widget->hide();
        continue;
      }
      if (contains(widget, QApplication::focusWidget()))
        focusKey = QApplication::focusWidget()->objectName();
      // A piece may be the very button whose press asked for this build.
      widget->hide();
      widget->deleteLater();
    }
  } while (again_);
  building_ = false;
  // The focus stays on the piece that replaces the one it was on, such as the same chip, even
  // one that has reached its limit and is disabled now.
  if (!focusKey.isEmpty()) {
    for (QWidget* candidate : findChildren<QWidget*>(focusKey)) {
      if (candidate->isVisibleTo(this) && candidate->focusPolicy() != Qt::NoFocus) {
        focusInPlace(candidate);
        break;
      }
    }
  }
  Q_EMIT rebuilt();
}

MoneyField* keptAmountField(FormBody& body, const QString& key, const QString& label,
                            const QString& start, bool autofocus) {
  return body.keep(key, [&] {
    auto* field = new MoneyField(body.context(), key, label, autofocus, &body);
    if (!start.isEmpty()) field->setAmountText(start);
    QObject::connect(field, &MoneyField::changed, &body, &FormBody::rebuild);
    return field;
  });
}

// --- Dialogs --------------------------------------------------------------------------------

QFuture<void> showFormDialog(AppContext& context, QWidget* origin, const QString& title,
                             FormBody::Builder builder,
                             std::function<bool(FormBody& body)> onConfirm) {
  OverlayHost* host = overlayHostFor(origin);
  if (!host) {
    qWarning("No overlay layer for the form \"%s\"", qPrintable(title));
    return finishedFuture();
  }
  const bool ahead = std::exchange(makingAhead, false);
  if (PreparedForm* prepared = ahead ? nullptr : PreparedForm::of(origin, title)) {
    Overlay* made = prepared->usable() ? prepared->take() : nullptr;
    delete prepared;
    if (made) {
      host->showPrepared(made, true);
      return whenClosed(made, {});
    }
  }
  const auto theme = context.theme().get();
  const AppLocalizations& texts = context.texts();
  FormBody* body = nullptr;
  FormScroll* scroll = nullptr;
  QPushButton* cancel = nullptr;
  QPushButton* confirm = nullptr;
  // Every piece is made where it stays, the body's too: the first build runs once the body
  // lies in the card, so nothing is styled a second time on its way there.
  const auto make = [&](QWidget* card) {
    auto* content = new DialogContent(*theme, QStringLiteral("formDialog"), card);
    content->addTitle(*theme, title);
    scroll = new FormScroll(theme->px(400), theme->px(8), content);
    body = new FormBody(context, std::move(builder));
    scroll->setWidget(body);
    body->rebuild();
    content->column()->addWidget(scroll, 1);
    cancel = content->addAction(qs(texts.cancel()), QStringLiteral("cancel"), false);
    confirm = content->addAction(qs(texts.confirm()), QStringLiteral("confirm"), true);
    content->finish(*theme);
    return content;
  };
  Overlay* overlay = ahead ? host->prepareDialog(make, true) : host->openDialog(make, true, true);
  QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->close(0); });
  QObject::connect(confirm, &QPushButton::clicked, overlay, [overlay, body, host, onConfirm] {
    if (overlay->isClosing()) return;
    // An amount the field cannot read is sent as no amount at all; the player learns why.
    for (const MoneyField* field : body->findChildren<MoneyField*>())
      if (field->isVisibleTo(body) && field->unreadable()) {
        host->showMessage(field->unreadableMessage());
        return;
      }
    if (guarded("Confirming a form", [&] { return onConfirm && onConfirm(*body); }))
      overlay->close(1);
  });
  // The body lies in no layout of the card's, so the card hears of its new size only here.
  const auto fit = [overlay, scroll] {
    for (QWidget* w = scroll; w && w != overlay->frame(); w = w->parentWidget())
      w->updateGeometry();
    refit(overlay);
  };
  QObject::connect(body, &FormBody::rebuilt, overlay, fit);
  QObject::connect(body, &FormBody::reshaped, overlay, fit);
  if (ahead) {
    madeAhead = new PreparedForm(origin, title, overlay);
    return finishedFuture();
  }
  return whenClosed(overlay, {});
}

void opensForm(AppContext& context, QAbstractButton* button, std::function<void()> open) {
  auto* opener = new FormOpener(context, button, std::move(open));
  QObject::connect(button, &QAbstractButton::clicked, opener, [opener] { opener->open(); });
}

QFuture<void> showConfirm(AppContext& context, QWidget* origin, const QString& message,
                          std::function<void()> onConfirm) {
  if (std::exchange(makingAhead, false)) return finishedFuture();
  OverlayHost* host = overlayHostFor(origin);
  if (!host) {
    qWarning("No overlay layer to confirm \"%s\"", qPrintable(message));
    return finishedFuture();
  }
  const auto theme = context.theme().get();
  const AppLocalizations& texts = context.texts();
  QPushButton* cancel = nullptr;
  QPushButton* confirm = nullptr;
  Overlay* overlay = host->openDialog(
      [&](QWidget* card) {
        auto* content = new DialogContent(*theme, QStringLiteral("confirmDialog"), card);
        content->addMessage(*theme, message, theme->onSurface);
        cancel = content->addAction(qs(texts.cancel()), QStringLiteral("cancel"), false);
        confirm = content->addAction(qs(texts.confirm()), QStringLiteral("confirm"), true);
        content->finish(*theme);
        return content;
      },
      true, true);
  QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->close(0); });
  QObject::connect(confirm, &QPushButton::clicked, overlay, [overlay] { overlay->close(1); });
  return whenClosed(overlay, [onConfirm](int result) {
    if (result == 1 && onConfirm)
      guarded("A confirmed action", [&] {
        onConfirm();
        return true;
      });
  });
}

void showAlert(AppContext& context, QWidget* origin, const QString& title, const QString& text) {
  // An opener that shows a note in place of its form shows it when pressed, not ahead.
  if (std::exchange(makingAhead, false)) return;
  OverlayHost* host = overlayHostFor(origin);
  if (!host) {
    qWarning("No overlay layer to show \"%s\"", qPrintable(title));
    return;
  }
  const auto theme = context.theme().get();
  QPushButton* close = nullptr;
  Overlay* overlay = host->openDialog(
      [&](QWidget* card) {
        auto* content = new DialogContent(*theme, QStringLiteral("alertDialog"), card);
        content->addTitle(*theme, title);
        content->addMessage(*theme, text, theme->onSurfaceVariant);
        close = content->addAction(qs(context.texts().close()), QStringLiteral("close"), false);
        content->finish(*theme);
        return content;
      },
      true, true);
  QObject::connect(close, &QPushButton::clicked, overlay, [overlay] { overlay->close(0); });
}

// --- Quick amounts and previews -------------------------------------------------------------

std::vector<Money> quickAmountPicks(Money max) {
  if (max < Money(1)) return {};
  std::vector<Money> picks;
  for (const int percent : {10, 25, 50})
    picks.push_back(Money::units(max.scale(percent, 100).value() / 100));
  picks.push_back(max);
  return picks;
}

QuickAmounts::QuickAmounts(const Theme& theme, const AppLocalizations& texts, Money max,
                           std::function<void(Money)> onPick, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("quickAmounts"));
  auto* flow = new FlowLayout(this, theme.px(6));
  const std::vector<Money> picks = quickAmountPicks(max);
  if (picks.empty()) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return;
  }
  const struct {
    const char* key;
    QString label;
  } chips[] = {{"quick:10", QStringLiteral("10%")},
               {"quick:25", QStringLiteral("25%")},
               {"quick:50", QStringLiteral("50%")},
               {"quick:max", qs(texts.maxLabel())}};
  for (std::size_t i = 0; i < picks.size(); ++i) {
    auto* chip = new QPushButton(chips[i].label);
    chip->setObjectName(QString::fromLatin1(chips[i].key));
    chip->setProperty("role", "chip");
    chip->setFont(theme.font(TextStyle::labelLarge));
    chip->setCursor(Qt::PointingHandCursor);
    const Money amount = picks[i];
    QObject::connect(chip, &QPushButton::clicked, this, [onPick, amount] {
      if (onPick) onPick(amount);
    });
    flow->addWidget(chip);
  }
}

PreviewLine::PreviewLine(const Theme& theme, const QString& text, std::optional<QColor> colour,
                         QWidget* parent)
    : WrappedLabel(text, parent), colour_(colour.value_or(theme.primary)) {
  setWordWrap(true);
  setFont(theme.font(TextStyle::bodyMedium, 700));
  setContentsMargins(0, theme.px(6), 0, 0);
  alignToSide(this, Qt::AlignLeading);
  tint(this, colour_);
}

// --- Readers --------------------------------------------------------------------------------

std::shared_ptr<const GameState> currentState(AppContext& context) {
  const auto& session = context.session().get();
  return session ? session->state : nullptr;
}

MoneyFormat fmtOf(AppContext& context) {
  return context.moneyFormat().get();
}

Money cashOf(AppContext& context) {
  const auto state = currentState(context);
  return state ? state->player().cash : Money();
}

}  // namespace morvane
