#include "screens/game_dialogs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <tuple>

#include "app_localizations.h"
#include "art/mood.h"
#include "audio/game_audio.h"
#include "commands/commands.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "finance/valuation.h"
#include "input/intents.h"
#include "panels/report_panel.h"
#include "platform/futures.h"
#include "state/session.h"
#include "texts/qs.h"
#include "tutorial/tutorial_state.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "ui/screen_layout.h"
#include "ui/theme.h"
#include "widgets/art_images.h"
#include "widgets/cards.h"
#include "widgets/dialogs.h"
#include "widgets/label_helpers.h"
#include "widgets/layouts.h"
#include "widgets/page_scroll.h"
#include "widgets/shapes.h"
#include "widgets/wrapped_label.h"

namespace morvane {

namespace {

QFuture<void> finished() {
  return QtFuture::makeReadyFuture();
}

QFuture<void> whenClosed(Overlay* overlay) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QObject::connect(overlay, &Overlay::closed, overlay, [promise](int) { promise->finish(); });
  return promise->future();
}

// The dialogs' texts wrap, and are measured once rather than at every question of the layouts
// around them; their colour lies in their palette, so moving them into the dialog restyles
// nothing of their own.
QLabel* startText(const Theme& theme, const QString& text, TextStyle style,
                  std::optional<int> weight, const char* key, QWidget* parent = nullptr) {
  auto* label = new WrappedLabel(text, parent);
  label->setObjectName(QString::fromLatin1(key));
  label->setFont(theme.font(style, weight));
  alignToSide(label, Qt::AlignLeading);
  tint(label, theme.onSurface);
  return label;
}

QLabel* centredText(const Theme& theme, const QString& text, TextStyle style, const QColor& colour,
                    std::optional<int> weight = std::nullopt) {
  auto* label = new WrappedLabel(text);
  label->setFont(theme.font(style, weight));
  label->setAlignment(Qt::AlignCenter);
  tint(label, colour);
  return label;
}

// A dialog's content. Escape and the pad's back button either close it or, for a choice that
// must be made, do nothing at all, never reaching the page below.
class DialogBody final : public QWidget {
 public:
  DialogBody(const QString& key, bool escapable, QWidget* parent = nullptr)
      : QWidget(parent), escapable_(escapable) {
    setObjectName(key);
    IntentHandlers::of(this).on<DismissIntent>([this](const DismissIntent&) { escape(); });
  }

  void setOverlay(Overlay* overlay) { overlay_ = overlay; }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      escape();
      event->accept();
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  void escape() {
    if (escapable_ && overlay_) overlay_->close();
  }

  bool escapable_;
  QPointer<Overlay> overlay_;
};

// Scrolls what it holds when the window is too short for it, and is otherwise as tall as it.
// While it scrolls, a gap keeps the bar off the body's amounts.
class FittedScroll final : public PageScroll {
 public:
  FittedScroll(QWidget* body, int barGap, QWidget* parent = nullptr) : PageScroll(parent) {
    setBarGap(barGap);
    setFocusPolicy(Qt::NoFocus);
    // The app's style sheet already leaves a scroll area and what it holds see-through.
    setWidget(body);
  }

  QSize sizeHint() const override { return widget()->sizeHint(); }
  QSize minimumSizeHint() const override {
    return QSize(widget()->minimumSizeHint().width(), fontMetrics().height() * 4);
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    return widget()->hasHeightForWidth() ? widget()->heightForWidth(width)
                                         : widget()->sizeHint().height();
  }
};

// An outlined button whose text wraps and starts at the start side, in either direction.
class OptionButton final : public QPushButton {
 public:
  OptionButton(const Theme& theme, const QString& text, QWidget* parent)
      : QPushButton(parent), padX_(theme.px(16)), padY_(theme.px(10)) {
    setProperty("variant", "outlined");
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
    label_ = new WrappedLabel(text, this);
    label_->setFont(theme.font(TextStyle::labelLarge, 600));
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    alignToSide(label_, Qt::AlignLeading);
    tint(label_, theme.primary);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padX_, padY_, padX_, padY_);
    row->addWidget(label_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }

  QSize sizeHint() const override {
    const QSize inner = label_->sizeHint();
    return {inner.width() + 2 * padX_, inner.height() + 2 * padY_};
  }
  QSize minimumSizeHint() const override { return {padX_ * 4, sizeHint().height()}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    return label_->heightForWidth(std::max(1, width - 2 * padX_)) + 2 * padY_;
  }

 private:
  QLabel* label_;
  int padX_;
  int padY_;
};

// Three stars in a row, as many filled as were won and the rest outlined.
class ResultStars final : public QWidget {
 public:
  ResultStars(int filled, int side, QColor gold, const QString& label)
      : filled_(filled), side_(side), gold_(gold) {
    setObjectName(QStringLiteral("result.stars"));
    setFixedSize(3 * side_ + 2 * gap(), side_);
    setAccessibleName(label);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double outer = side_ * 0.48, inner = side_ * 0.2;
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < 3; ++i) {
      // The stars won come first in the reading direction.
      const int slot = mirrored ? 2 - i : i;
      const QPointF centre(slot * (side_ + gap()) + side_ / 2.0, side_ * 0.53);
      QPainterPath star;
      for (int k = 0; k < 10; ++k) {
        const double r = k % 2 == 0 ? outer : inner;
        const double a = -std::numbers::pi / 2 + k * std::numbers::pi / 5;
        const QPointF point = centre + QPointF(r * std::cos(a), r * std::sin(a));
        k == 0 ? star.moveTo(point) : star.lineTo(point);
      }
      star.closeSubpath();
      const bool full = i < filled_;
      p.setPen(
          QPen(gold_, std::max(2.0, side_ / 14.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(full ? QBrush(gold_) : Qt::NoBrush);
      p.drawPath(star);
    }
  }

 private:
  int gap() const { return side_ / 6; }

  int filled_;
  int side_;
  QColor gold_;
};

// The decision is still there to answer: the game runs and still waits for it.
bool stillPending(AppContext& context, const std::string& decisionId) {
  const auto& session = context.session().get();
  if (!session || !session->state || session->state->status != GameStatus::playing) return false;
  const auto& decisions = session->state->decisions;
  return std::any_of(decisions.begin(), decisions.end(),
                     [&](const PendingDecision& d) { return d.id == decisionId; });
}

// Sends the player's answer. A refusal shows why and leaves the dialog open while the
// decision can still be answered; an accepted answer closes it and shows the lesson.
void answer(AppContext& context, const QPointer<OverlayHost>& host, Overlay* overlay,
            const std::string& decisionId, const DecisionOption& option) {
  if (overlay->isClosing()) return;
  const std::string lesson = option.lesson ? context.resolve(*option.lesson) : std::string();
  std::vector<Violation> violations;
  try {
    violations =
        context.session().dispatch(Command(kPlayerId, ResolveDecision{decisionId, option.id}));
  } catch (const std::exception& e) {
    // A decision whose event the content no longer has cannot be played out.
    qWarning("Answering decision %s failed: %s", decisionId.c_str(), e.what());
    violations = {Violation("decisionFailed")};
  }
  if (!violations.empty()) {
    if (host)
      host->showMessage(violationsMessage(context.texts(), context.terms().get(),
                                          context.moneyFormat().get(), violations));
    if (!stillPending(context, decisionId)) overlay->close();
    return;
  }
  overlay->close();
  if (!lesson.empty() && host) host->showMessage(QStringLiteral("\U0001F4A1 ") + qs(lesson));
}

}  // namespace

// --- Next levels ----------------------------------------------------------------------------

int chapterOrder(const Catalog& catalog, const LevelDef& level) {
  for (const ChapterDef& chapter : catalog.chapters)
    if (chapter.id == level.chapter) return static_cast<int>(chapter.order);
  return 999;
}

std::vector<const LevelDef*> nextLevels(const Catalog& catalog, const LevelDef& played) {
  std::vector<const LevelDef*> next;
  for (const LevelDef& level : catalog.levels)
    if (!level.hidden && level.requires_ == played.id) next.push_back(&level);
  const auto key = [&](const LevelDef* level) {
    return std::make_tuple(level->chapter != played.chapter, chapterOrder(catalog, *level),
                           level->order);
  };
  std::stable_sort(next.begin(), next.end(),
                   [&](const LevelDef* a, const LevelDef* b) { return key(a) < key(b); });
  return next;
}

// --- Decision -------------------------------------------------------------------------------

namespace {

// What a decision's dialog is made with: a dialog made ahead is shown only when all of it is
// still as it was made.
struct DecisionLook {
  PendingDecision decision;
  std::shared_ptr<const Theme> theme;
  std::shared_ptr<const AppLocalizations> texts;
  std::string language;
  QString amount;  // in the money format

  bool operator==(const DecisionLook&) const = default;
};

DecisionLook lookOf(AppContext& context, const PendingDecision& decision) {
  return {decision, context.theme().get(), context.l10n().get(), context.language().get(),
          qs(context.moneyFormat().get().format(decision.amount, false))};
}

// The dialog for a decision, on its card, its answers wired: hidden and not yet open when made
// ahead, else open over the window. Its first option is the one to focus.
Overlay* makeDecisionDialog(AppContext& context, OverlayHost& host, const PendingDecision& decision,
                            bool ahead, QPointer<QWidget>* first) {
  const Theme& theme = *context.theme().get();
  const AppLocalizations& texts = context.texts();
  const MoneyFormat format = context.moneyFormat().get();
  // A save made under other content may name an event this catalog lacks: the choice is still
  // shown, without the event's words and picture.
  const EventDef* event = context.catalog().events.find(decision.eventId);

  // Each part is made where it stays, the body on the card: a part moved after it is made is
  // restyled, all it holds with it.
  std::vector<std::pair<OptionButton*, DecisionOption>> options;
  const auto make = [&](QWidget* card) {
    auto* content = new DialogBody(QStringLiteral("decisionDialog"), false, card);
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (event) {
      outer->addWidget(startText(theme, qs(context.resolve(event->title)), TextStyle::titleLarge,
                                 700, "decision.title", content));
      outer->addSpacing(theme.px(14));
    }

    auto* body = new QWidget;
    body->setMaximumWidth(theme.px(480));
    outer->addWidget(new FittedScroll(body, theme.px(8), content), 1);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    if (event) {
      auto* art = new EventArt(context.artIndexPtr(), context.bundle(),
                               QString::fromStdString(event->id), body);
      if (art->hasArt())
        rows->addWidget(art, 0, Qt::AlignHCenter);
      else
        delete art;
      rows->addWidget(startText(theme, qs(context.resolve(event->text)), TextStyle::bodyLarge,
                                std::nullopt, "decision.text", body));
    }
    if (decision.amount.isPositive()) {
      rows->addSpacing(theme.px(8));
      rows->addWidget(startText(theme,
                                qs(texts.decisionCost(format.format(decision.amount, false))),
                                TextStyle::titleMedium, 800, "decision.amount", body));
    }
    rows->addSpacing(theme.px(16));
    for (std::size_t i = 0; i < decision.options.size(); ++i) {
      const DecisionOption& option = decision.options[i];
      if (i > 0) rows->addSpacing(theme.px(8));
      auto* button = new OptionButton(theme, qs(context.resolve(option.label)), body);
      button->setObjectName(QStringLiteral("option:") + qs(option.id));
      rows->addWidget(button);
      options.emplace_back(button, option);
    }
    return content;
  };

  // The month's changes are painted first, undimmed, and the dialog comes over the window as it
  // then shows: the pages beneath are not painted again under its dim.
  Overlay* overlay = ahead ? host.prepareDialog(make, false) : host.openDialog(make, false, true);
  QPointer<OverlayHost> hostLater = &host;
  const std::string decisionId = decision.id;
  for (const auto& [button, option] : options) {
    QObject::connect(button, &QPushButton::clicked, overlay,
                     [&context, hostLater, overlay, decisionId, option = option] {
                       answer(context, hostLater, overlay, decisionId, option);
                     });
  }
  *first = options.empty() ? nullptr : options.front().first;
  return overlay;
}

}  // namespace

QFuture<void> showDecisionDialog(AppContext& context, QWidget* origin,
                                 const PendingDecision& decision) {
  QPointer<OverlayHost> host = overlayHostFor(origin);
  if (!host) {
    qWarning("No overlay layer for the decision \"%s\"", decision.id.c_str());
    return finished();
  }
  context.audio().play(Sfx::decision);
  QPointer<QWidget> first;
  Overlay* overlay = nullptr;
  PreparedOverlay* prepared = PreparedOverlay::of(origin);
  if (prepared && prepared->serves(lookOf(context, decision))) {
    first = prepared->first();
    overlay = prepared->take();
    delete prepared;
    host->showPrepared(overlay, true);
  } else {
    delete prepared;
    overlay = makeDecisionDialog(context, *host, decision, false, &first);
  }
  if (first) first->setFocus(Qt::OtherFocusReason);
  // The dim and the card reach the screen in the repaint after the month's changes, not after
  // all else that waits in the queue meanwhile (the city's next frame among it).
  QCoreApplication::sendPostedEvents(overlay->window(), QEvent::UpdateRequest);
  return whenClosed(overlay);
}

bool prepareDecisionDialog(AppContext& context, QWidget* origin, const PendingDecision& decision) {
  OverlayHost* host = overlayHostFor(origin);
  if (!host) return false;
  DecisionLook look = lookOf(context, decision);
  PreparedOverlay* prepared = PreparedOverlay::of(origin);
  if (prepared && prepared->serves(look)) return false;
  delete prepared;
  QPointer<QWidget> first;
  Overlay* overlay = makeDecisionDialog(context, *host, decision, true, &first);
  new PreparedOverlay(origin, overlay, std::move(look), first);
  return true;
}

void dropPreparedDecision(QWidget* origin) {
  delete PreparedOverlay::of(origin);
}

// --- Month report ---------------------------------------------------------------------------

namespace {

// Asks for all the height it can have, so the sheet stands at its fraction of the window.
class ReportSheetBody final : public QWidget {
 public:
  QSize sizeHint() const override { return {QWidget::sizeHint().width(), 1 << 20}; }
};

// Pulling the sheet down by its top edge, above its content, closes it once it has gone a
// quarter of its height; a shorter pull lets it spring back.
class SheetDrag final : public QObject {
 public:
  explicit SheetDrag(Overlay* overlay) : QObject(overlay), overlay_(overlay) {
    overlay->frame()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    QFrame* frame = overlay_->frame();
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton ||
            press->position().y() >= overlay_->content()->geometry().top())
          return false;
        start_ = press->scenePosition().y();
        rest_ = frame->geometry();
        return true;
      }
      case QEvent::MouseMove: {
        if (!start_) return false;
        const double pulled =
            std::max(0.0, static_cast<QMouseEvent*>(event)->scenePosition().y() - *start_);
        frame->move(rest_.x(), rest_.y() + static_cast<int>(pulled));
        return true;
      }
      case QEvent::MouseButtonRelease: {
        if (!start_) return false;
        start_.reset();
        if (frame->y() - rest_.y() > rest_.height() / 4)
          overlay_->close();
        else
          frame->setGeometry(rest_);
        return true;
      }
      default:
        return false;
    }
  }

 private:
  Overlay* overlay_;
  std::optional<double> start_;
  QRect rest_;
};

}  // namespace

QFuture<void> showMonthReportSheet(AppContext& context, QWidget* origin) {
  OverlayHost* host = overlayHostFor(origin);
  if (!host) {
    qWarning("No overlay layer for the month report");
    return finished();
  }
  const Theme& theme = *context.theme().get();
  auto* content = new DialogBody(QStringLiteral("reportSheet"), true);
  auto* outer = new QVBoxLayout(content);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* sized = new ReportSheetBody;
  auto* column = new QVBoxLayout(sized);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new ReportPanel(context, true), 1);
  auto* done =
      lookButton(qs(context.texts().done()), ButtonLook::filled, QStringLiteral("reportDone"));
  done->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  new TutorialTarget(context.tutorialTargetsPtr(), "report.done", done);
  // A short window gives the report all its height and Done no more room than it needs:
  // otherwise the lines scroll by two at a time.
  const QSizeF window = QSizeF(host->window()->size()) / (theme.scale > 0 ? theme.scale : 1.0);
  const bool roomy = !ScreenLayout(window).isShort();
  const int pad = theme.px(16);
  auto* actions = new QVBoxLayout;
  actions->setContentsMargins(pad, roomy ? pad : theme.px(8), pad, roomy ? pad : 0);
  actions->addWidget(done);
  column->addLayout(actions);
  outer->addWidget(sized);

  Overlay* overlay = host->openSheet(content, roomy ? 0.85 : 1.0, true);
  content->setOverlay(overlay);
  new SheetDrag(overlay);
  QObject::connect(done, &QPushButton::clicked, overlay, [overlay] { overlay->close(); });
  done->setFocus(Qt::OtherFocusReason);
  return whenClosed(overlay);
}

// --- Level result ---------------------------------------------------------------------------

QFuture<void> showLevelResultDialog(AppContext& context, QWidget* origin) {
  OverlayHost* host = overlayHostFor(origin);
  const auto& session = context.session().get();
  if (!host || !session || !session->state) {
    qWarning("No level result to show");
    return finished();
  }
  const std::shared_ptr<const GameState> state = session->state;
  const Catalog& catalog = context.catalog();
  const LevelDef* level = nullptr;
  try {
    level = &LevelOfState::levelOf(catalog, *state);
  } catch (const std::exception& e) {
    // Content that no longer has the level: the result still shows, without a next level.
    qWarning("The ended level is unknown: %s", e.what());
  }
  const bool won = state->status == GameStatus::won;
  const bool bankrupt = state->endReason == "bankrupt";
  const PlayerState& player = state->player();
  const std::vector<const LevelDef*> next =
      won && level ? nextLevels(catalog, *level) : std::vector<const LevelDef*>();
  const Theme& theme = *context.theme().get();
  const AppLocalizations& texts = context.texts();
  const MoneyFormat format = context.moneyFormat().get();

  auto* content = new DialogBody(QStringLiteral("resultDialog"), true);
  content->setMaximumWidth(theme.px(420));
  auto* outer = new QVBoxLayout(content);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // Everything but the actions scrolls in a window too short for it.
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const std::string heading = won        ? texts.resultWon()
                              : bankrupt ? texts.resultBankrupt()
                                         : texts.resultLost();
  auto* title = centredText(theme, qs(heading), TextStyle::titleLarge, theme.onSurface, 800);
  title->setObjectName(QStringLiteral("result.title"));
  column->addWidget(title);
  column->addSpacing(theme.px(12));

  if (level && level->start.character) {
    auto* portrait =
        new CharacterPortrait(context.artIndexPtr(), context.bundle(), qs(*level->start.character),
                              qs(context.resolve(player.name)), moodFor(*state), theme.px(112));
    if (portrait->artKey()) {
      portrait->setObjectName(QStringLiteral("result.portrait"));
      column->addWidget(portrait, 0, Qt::AlignHCenter);
      column->addSpacing(theme.px(8));
    } else {
      delete portrait;
    }
  }
  if (won) {
    const int stars = static_cast<int>(std::clamp<std::int64_t>(state->stars, 0, 3));
    column->addWidget(
        new ResultStars(stars, theme.px(44), theme.gold, qs(texts.campaignStarsLabel(stars, 3))), 0,
        Qt::AlignHCenter);
  }
  column->addSpacing(theme.px(8));
  const std::string text = won        ? texts.resultBodyWon(static_cast<int>(state->month))
                           : bankrupt ? texts.resultBodyBankrupt()
                                      : texts.resultBodyLost();
  auto* body = centredText(theme, qs(text), TextStyle::bodyLarge, theme.onSurfaceVariant);
  body->setObjectName(QStringLiteral("result.body"));
  column->addWidget(body);
  column->addSpacing(theme.px(16));

  const auto row = [&](const char* key, const std::string& label, Money amount,
                       std::optional<QColor> colour, bool bold = false) {
    auto* line = new KeyValueRow(theme, qs(label), qs(format.format(amount)), colour, bold);
    line->setObjectName(QString::fromLatin1(key));
    column->addWidget(line);
  };
  row("result.netWorth", texts.metricNetWorth(), Valuation::netWorth(*state, player), std::nullopt,
      true);
  row("result.interestEarned", texts.statInterestEarned(), player.stats.interestEarned,
      theme.status.positive);
  row("result.interestPaid", texts.statInterestPaid(), player.stats.interestPaid,
      theme.status.negative);
  row("result.fees", texts.statFees(), player.stats.feesPaid, std::nullopt);
  row("result.surprises", texts.statSurprises(), player.stats.eventCosts, std::nullopt);

  outer->addWidget(new FittedScroll(inner, theme.px(8)), 1);
  outer->addSpacing(theme.px(20));
  // Centred in a row while they fit side by side; else on rows of their own, and a label wider
  // than the dialog takes a second line rather than being cut.
  auto* actions = new FlowLayout(nullptr, theme.px(8));
  actions->setCentred(true);
  QPushButton* toMap =
      wrapButton(qs(texts.resultMap()), ButtonLook::text, QStringLiteral("resultMap"));
  QPushButton* retry =
      wrapButton(qs(texts.resultRetry()), ButtonLook::outlined, QStringLiteral("resultRetry"));
  actions->addWidget(toMap);
  actions->addWidget(retry);
  QPushButton* onward = nullptr;
  if (!next.empty()) {
    onward = wrapButton(qs(texts.resultNext()), ButtonLook::filled, QStringLiteral("resultNext"));
    actions->addWidget(onward);
  }
  outer->addLayout(actions);

  Overlay* overlay = host->openDialog(content, false);
  content->setOverlay(overlay);
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> future = promise->future();
  // Try again hands the promise on to the new game's start; every other close ends it here.
  auto restarting = std::make_shared<bool>(false);
  QObject::connect(overlay, &Overlay::closed, overlay, [promise, restarting](int) {
    if (!*restarting) promise->finish();
  });

  // A custom game belongs to free play whatever its level map says.
  const bool freePlay = state->customLevel || (level && level->freePlay);
  QObject::connect(toMap, &QPushButton::clicked, overlay, [&context, overlay, freePlay] {
    if (overlay->isClosing()) return;
    overlay->close();
    // The ended game was saved when it ended.
    context.session().close();
    context.router().go(freePlay ? QStringLiteral("/free") : QStringLiteral("/campaign"));
  });
  const std::string levelId = level ? level->id : state->levelId;
  const std::shared_ptr<const CustomLevel> custom = state->customLevel;
  QPointer<OverlayHost> hostLater = host;
  QObject::connect(
      retry, &QPushButton::clicked, overlay,
      [&context, overlay, promise, restarting, levelId, custom, hostLater, ended = state] {
        if (overlay->isClosing()) return;
        *restarting = true;
        overlay->close();
        QFuture<void> started = custom ? context.session().startCustom(custom->map())
                                       : context.session().start(levelId);
        // The session tells the player about saves that fail; a level that cannot start at
        // all leaves the ended game in place, and that is told here.
        whenReady(
            started, hostLater.data(), [promise] { promise->finish(); },
            [&context, promise, hostLater, ended](const QString& error) {
              qWarning("Starting the level again failed: %s", qPrintable(error));
              const auto& now = context.session().get();
              if (hostLater && now && now->state == ended)
                hostLater->showMessage(qs(context.texts().violationGeneric()));
              promise->finish();
            });
      });
  if (onward) {
    const QString location = QStringLiteral("/level/") + qs(next.front()->id);
    QObject::connect(onward, &QPushButton::clicked, overlay, [&context, overlay, location] {
      if (overlay->isClosing()) return;
      overlay->close();
      context.session().close();
      context.router().go(location);
    });
  }
  (onward ? onward : retry)->setFocus(Qt::OtherFocusReason);
  return future;
}

}  // namespace morvane
