#include "widgets/lesson_card.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "app_localizations.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "input/spatial_focus.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "texts/qs.h"
#include "tutorial/tutorial_state.h"
#include "ui/theme.h"
#include "widgets/breaking_label.h"
#include "widgets/icons.h"
#include "widgets/label_helpers.h"

namespace morvane {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kLessons{{
    {"bank.fd", "fd"},
    {"bank.rd", "rd"},
    {"loans", "emi"},
    {"card", "credit_card"},
    {"insurance", "insurance"},
    {"education", "education"},
    {"funds", "mutual_fund"},
    {"funds.sip", "sip"},
    {"stocks", "stock"},
    {"etfs", "etf"},
    {"bonds", "bond"},
    {"realEstate", "mortgage"},
    {"business", "business"},
}};

constexpr QRgb kLessonGold = 0xFFE9C46A;
constexpr QRgb kLightbulb = 0xFFB7791F;

// The card's gold wash, drawn rather than styled so no rule of the app's sheet reaches it.
class LessonCard final : public QWidget {
 public:
  LessonCard(int radius, bool dark) : radius_(radius), dark_(dark) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = QColor::fromRgba(kLessonGold);
    fill.setAlphaF(0.18f);
    p.setBrush(fill);
    // On the dark surface the wash alone reads as a muddy patch; a gold edge keeps it a card.
    if (dark_) {
      QColor edge = QColor::fromRgba(kLessonGold);
      edge.setAlphaF(0.5f);
      p.setPen(QPen(edge, 1.5));
    } else {
      p.setPen(Qt::NoPen);
    }
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), radius_, radius_);
  }

 private:
  int radius_;
  bool dark_;
};

// The lesson's explanation, measured as it paints: lines in another script's font (Arabic,
// Urdu) stand taller than the label's own font's line spacing.
class LessonText final : public QLabel {
 public:
  explicit LessonText(const QString& text) : QLabel(text) { setWordWrap(true); }

  int heightForWidth(int width) const override {
    return measured(width) + contentsMargins().top() + contentsMargins().bottom();
  }

 protected:
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
      measured_.clear();
    QLabel::changeEvent(event);
  }

 private:
  // The layouts ask again and again at the same few widths while the card is placed, and
  // shaping the whole text is the dearest part of opening a pane that holds it.
  int measured(int width) const {
    for (const auto& [known, height] : measured_)
      if (known == width) return height;
    if (measured_.size() >= kMeasuredWidths) measured_.erase(measured_.begin());
    const int height =
        fontMetrics()
            .boundingRect(QRect(0, 0, std::max(1, width), kTallest), Qt::TextWordWrap, text())
            .height();
    measured_.emplace_back(width, height);
    return height;
  }

  static constexpr std::size_t kMeasuredWidths = 8;
  static constexpr int kTallest = 1 << 20;

  mutable std::vector<std::pair<int, int>> measured_;
};

}  // namespace

std::optional<std::string_view> lessonGlossaryId(std::string_view featureId) {
  for (const auto& [feature, glossary] : kLessons)
    if (feature == featureId) return glossary;
  return std::nullopt;
}

std::optional<PendingLesson> pendingLesson(const std::vector<std::string>& features,
                                           const GameState* state,
                                           const std::set<std::string>& lessonsSeen,
                                           const Catalog& catalog, bool tutorialShowing) {
  if (!state || tutorialShowing) return std::nullopt;
  const auto first = std::find_if(features.begin(), features.end(), [&](const std::string& f) {
    return state->isUnlocked(f) && !lessonsSeen.contains(f);
  });
  if (first == features.end()) return std::nullopt;
  const std::optional<std::string_view> glossaryId = lessonGlossaryId(*first);
  if (!glossaryId) return std::nullopt;
  const auto& glossary = catalog.glossary;
  const auto entry = std::find_if(glossary.begin(), glossary.end(),
                                  [&](const GlossaryEntry& e) { return e.id == *glossaryId; });
  if (entry == glossary.end()) return std::nullopt;
  return PendingLesson{*first, &*entry};
}

namespace {

// The height a widget needs at a width: its height-for-width where it wraps text.
int heightAt(const QWidget* widget, int width) {
  const int needed =
      widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
  return std::max(needed, widget->minimumSizeHint().height());
}

}  // namespace

// QScrollArea reveals a control reached by Tab before the scroll areas inside it have scrolled
// to it; this one reveals it after them.
class LessonGate::Scroll final : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;

 protected:
  bool focusNextPrevChild(bool next) override {
    if (!QWidget::focusNextPrevChild(next)) return false;
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
      revealInScrollAreas(focused);
    return true;
  }
};

LessonGate::LessonGate(AppContext& context, std::vector<std::string> features, QWidget* child,
                       QWidget* parent)
    : QWidget(parent), context_(context), features_(std::move(features)), child_(child) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  scroll_ = new Scroll;
  scroll_->setObjectName(QStringLiteral("lesson.scroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(false);
  sheet_ = new QWidget;
  sheet_->setObjectName(QStringLiteral("lesson.sheet"));
  scroll_->setWidget(sheet_);
  column->addWidget(scroll_);
  scroll_->installEventFilter(this);
  // The card's and the child's size hints change through layout requests to the sheet.
  sheet_->installEventFilter(this);
  if (child_) {
    child_->setParent(sheet_);
    // The child's outermost scroll areas, which persist while their content is built anew.
    const auto outermost = [this](QAbstractScrollArea* area) {
      for (QWidget* w = area->parentWidget(); w && w != child_; w = w->parentWidget())
        if (qobject_cast<QAbstractScrollArea*>(w)) return false;
      return true;
    };
    if (auto* own = qobject_cast<QAbstractScrollArea*>(child_)) {
      childViewports_.push_back(own->viewport());
    } else {
      for (QAbstractScrollArea* area : child_->findChildren<QAbstractScrollArea*>())
        if (outermost(area)) childViewports_.push_back(area->viewport());
    }
    for (QWidget* viewport : childViewports_)
      viewport->installEventFilter(this);
  }

  const auto changed = [this](const auto&) { refresh(false); };
  const auto restyled = [this](const auto&) { refresh(true); };
  watches_.push_back(context_.session().state().watch(changed));
  watches_.push_back(
      context_.progress().state().select([](const Progress& p) { return p.lessonsSeen; }, changed));
  watches_.push_back(context_.tutorial().state().watch(changed));
  watches_.push_back(context_.l10n().watch(restyled));
  watches_.push_back(context_.terms().watch(restyled));
  watches_.push_back(context_.theme().watch(restyled));
  refresh(true);
}

QScrollArea* LessonGate::scrollArea() const {
  return scroll_;
}

QSize LessonGate::sizeHint() const {
  const QSize child = child_ ? child_->sizeHint().expandedTo(QSize(0, 0)) : QSize(0, 0);
  if (!card_) return child;
  const int width = std::max(child.width(), card_->sizeHint().width());
  return QSize(width, child.height() + heightAt(card_, width));
}

QSize LessonGate::minimumSizeHint() const {
  // The card scrolls, so it asks for no height of its own.
  return child_ ? child_->minimumSizeHint() : QSize(0, 0);
}

void LessonGate::place() {
  // Whether the card leaves the child room is judged as if the scroll bar showed, so showing
  // it cannot change the answer.
  QScrollBar* bar = scroll_->verticalScrollBar();
  const int barWidth = bar->sizeHint().width();
  const int height = scroll_->height();
  const int usable = context_.theme().get()->px(kUsableHeight);
  const int cardHeight = card_ ? heightAt(card_, std::max(0, scroll_->width() - barWidth)) : 0;
  const bool scrolls = card_ && height - cardHeight < usable;
  scroll_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  // While the card and the page scroll together, one bar shows for both: the page's own would
  // stand beside the gate's. The wheel and the keys still move the page once the card is past.
  static constexpr char kHiddenByGate[] = "barHiddenByGate";
  for (QWidget* viewport : childViewports_) {
    auto* area = qobject_cast<QAbstractScrollArea*>(viewport->parentWidget());
    if (!area) continue;
    if (scrolls && area->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
      area->setProperty(kHiddenByGate, true);
      area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else if (!scrolls && area->property(kHiddenByGate).toBool()) {
      area->setProperty(kHiddenByGate, false);
      area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
  }

  // The bar as it shows, which may be wider than it asks to be.
  const int width = scroll_->isVisible() ? scroll_->viewport()->width()
                                         : std::max(0, scroll_->width() - (scrolls ? barWidth : 0));
  const int placedCard = card_ ? heightAt(card_, width) : 0;
  int childHeight = scrolls || !card_ ? height : height - placedCard;
  if (child_) childHeight = std::max(childHeight, child_->minimumSizeHint().height());
  sheet_->resize(width, placedCard + childHeight);
  if (card_) card_->setGeometry(0, 0, width, placedCard);
  if (child_) child_->setGeometry(0, placedCard, width, childHeight);
}

bool LessonGate::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_ && event->type() == QEvent::Resize) {
    place();
  } else if (watched == sheet_ && event->type() == QEvent::LayoutRequest) {
    place();
    updateGeometry();
  } else if (event->type() == QEvent::Wheel) {
    return scrollFirst(watched, static_cast<QWheelEvent*>(event));
  }
  return QWidget::eventFilter(watched, event);
}

bool LessonGate::scrollFirst(QObject* watched, QWheelEvent* wheel) {
  // Down, the card goes before the child's page moves; up, the child's page comes back to its
  // top before the card does.
  QScrollBar* gate = scroll_->verticalScrollBar();
  const int delta = wheel->angleDelta().y();
  if (delta == 0 || gate->maximum() == gate->minimum()) return false;
  const auto viewport = std::find(childViewports_.begin(), childViewports_.end(), watched);
  if (viewport == childViewports_.end()) return false;
  auto* area = qobject_cast<QAbstractScrollArea*>((*viewport)->parentWidget());
  const QScrollBar* inner = area ? area->verticalScrollBar() : nullptr;
  const bool gateFirst =
      delta < 0 ? gate->value() < gate->maximum()
                : gate->value() > gate->minimum() && (!inner || inner->value() == inner->minimum());
  if (!gateFirst) return false;
  QCoreApplication::sendEvent(gate, wheel);
  return true;
}

void LessonGate::refresh(bool force) {
  const auto& session = context_.session().get();
  const std::optional<PendingLesson> lesson = pendingLesson(
      features_, session ? session->state.get() : nullptr, context_.progress().value().lessonsSeen,
      context_.catalog(), context_.tutorial().index().has_value());
  std::optional<std::string> next;
  if (lesson) next = lesson->featureId;
  if (!force && next == shown_) return;
  // A player on keys or a pad who answered the card goes on from the next card or the page.
  const QWidget* focused = QApplication::focusWidget();
  const bool hadFocus = card_ && focused && card_->isAncestorOf(focused);
  if (card_) {
    card_->hide();
    card_->setParent(nullptr);
    card_->deleteLater();
    card_ = nullptr;
  }
  shown_ = next;
  if (lesson) {
    card_ = buildCard(*lesson);
    card_->setParent(sheet_);
    card_->show();
  }
  place();
  updateGeometry();
  if (!hadFocus) return;
  if (card_) {
    if (auto* gotIt = card_->findChild<QWidget*>(QStringLiteral("lessonGotIt")))
      gotIt->setFocus(Qt::OtherFocusReason);
    scroll_->verticalScrollBar()->setValue(0);
  } else if (child_) {
    for (QWidget* w : child_->findChildren<QWidget*>()) {
      if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(child_)) {
        w->setFocus(Qt::OtherFocusReason);
        revealInScrollAreas(w);
        break;
      }
    }
  }
}

QWidget* LessonGate::buildCard(const PendingLesson& lesson) {
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  const QString text = qs(context_.resolve(lesson.entry->text));
  // A product is named as the region's bank names it, like the cards below the lesson.
  const auto product = context_.terms().get().productName(lesson.entry->id);
  const QString term = qs(product ? *product : context_.resolve(lesson.entry->term));

  // The margin around the card: 16 at the sides, 12 above.
  auto* holder = new QWidget;
  auto* outer = new QVBoxLayout(holder);
  outer->setContentsMargins(theme.px(16), theme.px(12), theme.px(16), 0);

  const bool dark = theme.brightness == Brightness::dark;
  auto* card = new LessonCard(theme.px(16), dark);
  card->setObjectName(QStringLiteral("lesson:") + qs(lesson.featureId));
  auto* column = new QVBoxLayout(card);
  const int pad = theme.px(14);
  column->setContentsMargins(pad, pad, pad, theme.px(6));
  column->setSpacing(0);

  auto* heading = new QHBoxLayout;
  heading->setSpacing(theme.px(8));
  auto* bulb = new QLabel;
  const int iconSize = theme.px(22);
  bulb->setPixmap(
      paintedIcon(IconKind::lightbulb, QColor::fromRgba(dark ? kLessonGold : kLightbulb))
          .pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
  heading->addWidget(bulb, 0, Qt::AlignTop);
  auto* title = new BreakingLabel(qs(texts.lessonNew(term.toStdString())));
  title->setObjectName(QStringLiteral("lesson.title"));
  title->setFont(theme.font(TextStyle::titleMedium, 800));
  title->setWordWrap(true);
  alignToSide(title, Qt::AlignLeading);
  title->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                           .arg(theme.onSurface.name(QColor::HexArgb)));
  heading->addWidget(title, 1, Qt::AlignVCenter);
  column->addLayout(heading);
  column->addSpacing(theme.px(6));

  auto* body = new LessonText(text);
  body->setObjectName(QStringLiteral("lesson.text"));
  body->setFont(theme.font(TextStyle::bodyMedium));
  alignToSide(body, Qt::AlignLeading);
  body->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                          .arg(theme.onSurface.name(QColor::HexArgb)));
  column->addWidget(body);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* gotIt = new QPushButton(qs(texts.lessonGotIt()));
  gotIt->setObjectName(QStringLiteral("lessonGotIt"));
  gotIt->setProperty("variant", "text");
  gotIt->setCursor(Qt::PointingHandCursor);
  const std::string feature = lesson.featureId;
  connect(gotIt, &QPushButton::clicked, this,
          [this, feature] { context_.progress().markLessonSeen(feature); });
  actions->addWidget(gotIt);
  column->addLayout(actions);

  outer->addWidget(card);
  return holder;
}

Locked::Locked(const Theme& theme, const AppLocalizations& texts, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("locked"));
  auto* column = new QVBoxLayout(this);
  const int inset = theme.px(32);
  column->setContentsMargins(inset, inset, inset, inset);
  column->setSpacing(0);
  column->addStretch(1);
  auto* lock = new QLabel;
  const int size = theme.px(40);
  lock->setPixmap(paintedIcon(IconKind::lock, QColor::fromRgba(kLessonGold))
                      .pixmap(QSize(size, size), devicePixelRatioF()));
  lock->setAlignment(Qt::AlignCenter);
  column->addWidget(lock, 0, Qt::AlignHCenter);
  column->addSpacing(theme.px(8));
  auto* message = new QLabel(qs(texts.lockedFeature()));
  message->setObjectName(QStringLiteral("locked.message"));
  message->setFont(theme.font(TextStyle::bodyMedium));
  message->setAlignment(Qt::AlignCenter);
  message->setWordWrap(true);
  message->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                             .arg(theme.onSurface.name(QColor::HexArgb)));
  column->addWidget(message);
  column->addStretch(1);
}

}  // namespace morvane
