#include "widgets/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QResizeEvent>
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
#include "ui/idle_queue.h"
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
    actions_ = new QBoxLayout(QBoxLayout::LeftToRight);
    actions_->setContentsMargins(0, 0, 0, 0);
    actions_->setSpacing(theme.px(8));
    actions_->addStretch(1);
  }

  QVBoxLayout* column() const { return column_; }

  QLabel* addTitle(const Theme& theme, const QString& text) {
    // A Japanese title breaks between the words of a product's name, never inside one.
    auto* title = new WrappedLabel(keepKanaWordsWhole(text), this);
    title->setObjectName(QStringLiteral("dialog.title"));
    title->setFont(theme.font(TextStyle::titleLarge, 700));
    title->setWordWrap(true);
    alignToSide(title, Qt::AlignLeading);
    tint(title, theme.onSurface);
    column_->addWidget(title);
    column_->addSpacing(theme.px(14));
    return title;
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

  // A label too long for its share of the row takes a second line rather than being cut.
  QPushButton* addAction(const QString& text, const QString& key, bool filled) {
    auto* button = new WrapButton(text, this);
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
  // The actions side by side at the end while they fit at their one-line widths; else one
  // under another across the dialog, each label whole.
  void resizeEvent(QResizeEvent* event) override {
    int across = 0;
    int shown = 0;
    for (int i = 0; i < actions_->count(); ++i)
      if (QWidget* action = actions_->itemAt(i)->widget()) {
        across += action->sizeHint().width() + (shown++ > 0 ? actions_->spacing() : 0);
      }
    const auto direction =
        across <= event->size().width() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (actions_->direction() != direction) actions_->setDirection(direction);
    QWidget::resizeEvent(event);
  }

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
  QBoxLayout* actions_;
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

namespace {

// The form's body, built once it lies in the scrolling area.
FormBody* placeBody(AppContext& context, FormScroll* scroll, FormBody::Builder builder) {
  auto* body = new FormBody(context, std::move(builder));
  scroll->setWidget(body);
  body->rebuild();
  return body;
}

// A form's card once made: its title, its body in the scrolling area, and what Confirm runs. A
// form made ahead is brought up to the game in place: a new title and a new body, built afresh
// by the builder of the moment, on the card and among the actions made before, which nothing of
// the game changes.
class FormCard final : public QObject {
 public:
  FormCard(AppContext& context, Overlay* overlay, QLabel* title, FormScroll* scroll,
           QPushButton* confirmButton, FormBody* body,
           std::function<bool(FormBody& body)> onConfirm)
      : QObject(overlay),
        context_(context),
        overlay_(overlay),
        title_(title),
        scroll_(scroll),
        host_(&overlay->host()),
        onConfirm_(std::move(onConfirm)) {
    QObject::connect(confirmButton, &QPushButton::clicked, this, [this] { confirm(); });
    follow(body);
  }

  static FormCard* of(const Overlay* overlay) {
    for (QObject* child : overlay->children())
      if (auto* card = dynamic_cast<FormCard*>(child)) return card;
    return nullptr;
  }

  // The title, body and confirmation of the form in place of its own.
  void fill(FormSpec form) {
    if (const QString title = keepKanaWordsWhole(form.title); title_->text() != title)
      title_->setText(title);
    onConfirm_ = std::move(form.onConfirm);
    // The area deletes the old body as the new one takes its place. Taken out of the window
    // first, it would be walked past every control of the window's focus chain, milliseconds on
    // a late game's page; nothing of a form not shown yet is on the stack here.
    follow(placeBody(context_, scroll_, std::move(form.builder)));
    fit();
  }

 private:
  void follow(FormBody* body) {
    body_ = body;
    QObject::connect(body, &FormBody::rebuilt, this, [this] { fit(); });
    QObject::connect(body, &FormBody::reshaped, this, [this] { fit(); });
  }

  // The body lies in no layout of the card's, so the card hears of its new size only here.
  void fit() {
    for (QWidget* w = scroll_; w && w != overlay_->frame(); w = w->parentWidget())
      w->updateGeometry();
    refit(overlay_);
  }

  void confirm() {
    if (overlay_->isClosing() || !body_) return;
    // An amount the field cannot read is sent as no amount at all; the player learns why.
    for (const MoneyField* field : body_->findChildren<MoneyField*>())
      if (field->isVisibleTo(body_) && field->unreadable()) {
        if (host_) host_->showMessage(field->unreadableMessage());
        return;
      }
    if (guarded("Confirming a form", [&] { return onConfirm_ && onConfirm_(*body_); }))
      overlay_->close(1);
  }

  AppContext& context_;
  Overlay* overlay_;
  QLabel* title_;
  FormScroll* scroll_;
  QPointer<OverlayHost> host_;
  QPointer<FormBody> body_;
  std::function<bool(FormBody& body)> onConfirm_;
};

// The form's dialog, made hidden ahead or opened over the window.
Overlay* makeForm(AppContext& context, OverlayHost& host, FormSpec form, bool ahead) {
  const auto theme = context.theme().get();
  const AppLocalizations& texts = context.texts();
  QLabel* title = nullptr;
  FormScroll* scroll = nullptr;
  FormBody* body = nullptr;
  QPushButton* cancel = nullptr;
  QPushButton* confirm = nullptr;
  // Every piece is made where it stays, the body's too: the first build runs once the body
  // lies in the card, so nothing is styled a second time on its way there.
  const auto make = [&](QWidget* card) {
    auto* content = new DialogContent(*theme, QStringLiteral("formDialog"), card);
    title = content->addTitle(*theme, form.title);
    scroll = new FormScroll(theme->px(400), theme->px(8), content);
    body = placeBody(context, scroll, std::move(form.builder));
    content->column()->addWidget(scroll, 1);
    cancel = content->addAction(qs(texts.cancel()), QStringLiteral("cancel"), false);
    confirm = content->addAction(qs(texts.confirm()), QStringLiteral("confirm"), true);
    content->finish(*theme);
    return content;
  };
  Overlay* overlay = ahead ? host.prepareDialog(make, true) : host.openDialog(make, true, true);
  QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->close(0); });
  new FormCard(context, overlay, title, scroll, confirm, body, std::move(form.onConfirm));
  return overlay;
}

// What the game and its look were when a form was made ahead: one of the look's changes (theme,
// language, scale) and it is made again; one of the game's (the state, money format, terms) and
// it is brought up to it in place.
struct FormTurn {
  std::uint64_t look = 0;
  std::uint64_t game = 0;

  bool operator==(const FormTurn&) const = default;
};

class FormsAhead;

// What a control that opens a form runs on a press, and what it made ahead.
class FormOpener final : public QObject {
 public:
  FormOpener(AppContext& context, QAbstractButton* button, FormOf formOf);
  // A panel rebuilt under a month's frame takes its buttons with it: their forms go later.
  ~FormOpener() override {
    if (made) made->discardLater();
  }

  QAbstractButton* button() const { return static_cast<QAbstractButton*>(parent()); }
  std::optional<FormSpec> describe() const {
    std::optional<FormSpec> form;
    guarded("Describing a form", [&] {
      form = formOf_();
      return true;
    });
    return form;
  }
  void press();

  // The form made ahead for this control, and the turn of the game and its look of the last
  // try: a try that made nothing is not made again in the same turn.
  QPointer<PreparedOverlay> made;
  FormTurn triedIn;
  bool madeAny = false;

  static std::vector<QPointer<FormOpener>>& all() {
    static std::vector<QPointer<FormOpener>> openers;
    return openers;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AppContext& context_;
  FormOf formOf_;
};

// The forms of one window's controls, made ahead and brought up to the game by its idle queue:
// made or brought up to a game that moved on at rest, one a step, the control the focus or the
// mouse is on first (a form brought up takes only its body anew). The form of the control the
// player is on or points at is made or brought up a frame after the input, the mouse or the
// focus that reached it, not after the whole rest.
class FormsAhead final : public QObject {
 public:
  static FormsAhead& of(QWidget* window, AppContext& context) {
    for (QObject* child : window->children())
      if (auto* ahead = dynamic_cast<FormsAhead*>(child)) return *ahead;
    return *new FormsAhead(window, context);
  }

  FormTurn turn() const { return turn_; }
  void wake() {
    queue_.wake(IdleQueue::Kind::forms);
    queue_.wake(IdleQueue::Kind::keepUp);
  }
  void keepUpSoon() { queue_.wake(IdleQueue::Kind::keepUp); }

  // The made form brought up to the game in place; false when that cannot be done.
  bool bringUp(PreparedOverlay& made, FormOpener& opener) {
    const FormTurn* was = made.madeFor<FormTurn>();
    if (!made.usable() || !was || was->look != turn_.look) return false;
    if (was->game != turn_.game) {
      std::optional<FormSpec> form = opener.describe();
      FormCard* card = FormCard::of(made.overlay());
      if (!form || !card) return false;
      card->fill(std::move(*form));
      made.remadeFor(turn_);
    }
    return true;
  }

 private:
  // More than a page's controls ever open: a page of many stops there.
  static constexpr std::size_t kMost = 24;

  FormsAhead(QWidget* window, AppContext& context)
      : QObject(window),
        window_(window),
        context_(context),
        queue_(IdleQueue::of(window, context.clock())) {
    queue_.define(
        IdleQueue::Kind::forms, this, [this] { return makeOne(); }, [this] { dropAll(); });
    queue_.define(IdleQueue::Kind::keepUp, this, [this] { return keepUp(); });
    const auto game = [this] {
      ++turn_.game;
      wake();
    };
    const auto look = [this] {
      ++turn_.look;
      dropAll();
    };
    // A game that moved on, not the session's other news (a save written).
    watches_.push_back(
        context.session().state().listen([game](const auto& before, const auto& now) {
          if ((before ? before->state : nullptr) != (now ? now->state : nullptr)) game();
        }));
    watches_.push_back(context.moneyFormat().watch([game](const auto&) { game(); }));
    watches_.push_back(context.terms().watch([game](const auto&) { game(); }));
    watches_.push_back(context.theme().watch([look](const auto&) { look(); }));
    watches_.push_back(context.l10n().watch([look](const auto&) { look(); }));
    watches_.push_back(context.language().watch([look](const auto&) { look(); }));
    watches_.push_back(context.uiScale().watch([look](const auto&) { look(); }));
  }

  // Not one of them is deleted under the frame that shows the change.
  void dropAll() {
    for (const QPointer<PreparedOverlay>& made : std::exchange(made_, {}))
      if (made) forget(made);
    wake();
  }

  static void forget(PreparedOverlay* made) {
    made->discardLater();
    delete made;
  }

  // At rest: a form not made yet, or else one behind the game whose button lies scrolled away.
  bool makeOne() {
    std::erase_if(made_, [](const QPointer<PreparedOverlay>& made) { return !made; });
    FormOpener* opener = next([this](const FormOpener& o) { return missing(o); });
    if (!opener) return bringOneUp();
    // Full: a form of a page out of sight makes room for the page in sight.
    if (made_.size() >= kMost) return dropOneOutOfSight();
    make(*opener);
    return true;
  }

  // A frame after the player's last input, or after the mouse or the focus reached a button:
  // the form of the button the player points at or is on, made or brought up to the game. That
  // is the press likeliest to come next, such as the same form again after a buy. The others
  // wait for the rest: a form's body takes milliseconds to build, and a click just after a month
  // end or a buy would wait behind them.
  bool keepUp() {
    std::erase_if(made_, [](const QPointer<PreparedOverlay>& made) { return !made; });
    FormOpener* opener = next([this](const FormOpener& o) {
      if (!o.button()->hasFocus() && !o.button()->underMouse()) return false;
      if (!o.made) return missing(o) && made_.size() < kMost;
      return behind(o) && !o.button()->visibleRegion().isEmpty();
    });
    if (!opener) return false;
    if (!opener->made)
      make(*opener);
    else if (!bringUp(*opener->made, *opener))
      forget(opener->made);
    return true;
  }

  // Out of sight too.
  bool bringOneUp() {
    FormOpener* opener = next([this](const FormOpener& o) { return behind(o); });
    if (!opener) return false;
    if (!bringUp(*opener->made, *opener)) forget(opener->made);
    return true;
  }

  bool missing(const FormOpener& opener) const {
    return !opener.made && !(opener.triedIn == turn_ && !opener.madeAny);
  }
  bool behind(const FormOpener& opener) const {
    const FormTurn* was = opener.made ? opener.made->madeFor<FormTurn>() : nullptr;
    return was && *was != turn_;
  }

  void make(FormOpener& opener) {
    opener.triedIn = turn_;
    opener.madeAny = false;
    OverlayHost* host = overlayHostFor(opener.button());
    std::optional<FormSpec> form = opener.describe();
    if (!host || !form) return;
    Overlay* overlay = makeForm(context_, *host, std::move(*form), true);
    opener.made = new PreparedOverlay(&opener, overlay, turn_);
    opener.madeAny = true;
    made_.emplace_back(opener.made);
  }

  bool dropOneOutOfSight() {
    for (const QPointer<FormOpener>& opener : FormOpener::all()) {
      if (!opener || !opener->made || opener->button()->window() != window_ ||
          opener->button()->isVisible())
        continue;
      forget(opener->made);
      return true;
    }
    return false;
  }

  // The control in sight that `wanted` picks: the focused one, then the one under the mouse,
  // then the others.
  template <typename Wanted>
  FormOpener* next(Wanted wanted) const {
    FormOpener* best = nullptr;
    int bestRank = 3;
    auto& openers = FormOpener::all();
    std::erase_if(openers, [](const QPointer<FormOpener>& o) { return !o; });
    for (const QPointer<FormOpener>& opener : openers) {
      QAbstractButton* button = opener->button();
      if (button->window() != window_ || !button->isVisible() || !button->isEnabled() ||
          !wanted(*opener))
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
  IdleQueue& queue_;
  std::vector<Subscription> watches_;
  std::vector<QPointer<PreparedOverlay>> made_;
  FormTurn turn_{1, 1};
};

FormOpener::FormOpener(AppContext& context, QAbstractButton* button, FormOf formOf)
    : QObject(button), context_(context), formOf_(std::move(formOf)) {
  button->setProperty(kOpensFormProperty, true);
  button->installEventFilter(this);
  all().emplace_back(this);
}

bool FormOpener::eventFilter(QObject* watched, QEvent* event) {
  if (watched != parent()) return false;
  if (event->type() == QEvent::Show)
    FormsAhead::of(button()->window(), context_).wake();
  else if (event->type() == QEvent::Enter || event->type() == QEvent::FocusIn)
    FormsAhead::of(button()->window(), context_).keepUpSoon();
  return false;
}

void FormOpener::press() {
  FormsAhead& ahead = FormsAhead::of(button()->window(), context_);
  // Made again, for the game as it is then, at the next rest.
  ahead.wake();
  PreparedOverlay* prepared = made.data();
  if (prepared && ahead.bringUp(*prepared, *this)) {
    Overlay* overlay = prepared->take();
    delete prepared;
    overlay->host().showPrepared(overlay, true);
    return;
  }
  if (prepared) {
    prepared->discardLater();
    delete prepared;
  }
  if (std::optional<FormSpec> form = describe()) showForm(context_, std::move(*form));
}

}  // namespace

QFuture<void> showForm(AppContext& context, FormSpec form) {
  OverlayHost* host = overlayHostFor(form.origin);
  if (!host) {
    qWarning("No overlay layer for the form \"%s\"", qPrintable(form.title));
    return finishedFuture();
  }
  return whenClosed(makeForm(context, *host, std::move(form), false), {});
}

QFuture<void> showFormDialog(AppContext& context, QWidget* origin, const QString& title,
                             FormBody::Builder builder,
                             std::function<bool(FormBody& body)> onConfirm) {
  return showForm(context, FormSpec{origin, title, std::move(builder), std::move(onConfirm)});
}

void opensForm(AppContext& context, QAbstractButton* button, FormOf formOf) {
  auto* opener = new FormOpener(context, button, std::move(formOf));
  QObject::connect(button, &QAbstractButton::clicked, opener, [opener] { opener->press(); });
}
QFuture<void> showConfirm(AppContext& context, QWidget* origin, const QString& message,
                          std::function<void()> onConfirm) {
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
    // The kit's chip, as tall as its font's line: "Max" in Arabic or Urdu script falls back to a
    // font with taller lines than the percentages' digits.
    QPushButton* chip =
        chipButton(theme, chips[i].label, QString::fromLatin1(chips[i].key), false, false);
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
