#include "widgets/lesson_card.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <climits>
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
#include "widgets/icons.h"
#include "widgets/info_button.h"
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

// The lesson's explanation, cut to a number of lines with an ellipsis where the pane is too
// short for all of it; the whole text is a tap on the card's info button away.
class LessonText final : public QLabel {
 public:
  explicit LessonText(QString text) : QLabel(text), whole_(std::move(text)) { setWordWrap(true); }

  // 0: every line.
  void setMaxLines(int lines) {
    if (lines == maxLines_) return;
    maxLines_ = lines;
    shown_ = -1;
    relayout(width());
    updateGeometry();
  }
  int lineCount(int width) const { return measured(width).lines; }

  int heightForWidth(int width) const override {
    const Measure& at = measured(width);
    // Measured as the label paints: lines in another script's font (Arabic, Urdu) stand taller
    // than the label's own font's line spacing.
    int textHeight = at.height;
    if (maxLines_ > 0 && at.lines > maxLines_) {
      if (at.cutTo != maxLines_) {
        at.cutHeight = paintedHeight(cutText(width), width);
        at.cutTo = maxLines_;
      }
      textHeight = at.cutHeight;
    }
    return textHeight + contentsMargins().top() + contentsMargins().bottom();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    relayout(width());
  }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
      measured_.clear();
    QLabel::changeEvent(event);
  }

 private:
  int countLines(int width) const {
    QTextLayout layout(whole_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(std::max(1, width));
      ++lines;
    }
    layout.endLayout();
    return lines;
  }

  int paintedHeight(const QString& text, int width) const {
    return fontMetrics()
        .boundingRect(QRect(0, 0, std::max(1, width), kTallest), Qt::TextWordWrap, text)
        .height();
  }

  struct Measure {
    int width;
    int lines;
    int height;
    // The height of the text cut to cutTo lines, once asked for.
    mutable int cutTo = 0;
    mutable int cutHeight = 0;
  };
  // The layouts ask again and again at the same few widths while the card is placed, and
  // shaping the whole text is the dearest part of opening a pane that holds it.
  const Measure& measured(int width) const {
    for (const Measure& known : measured_)
      if (known.width == width) return known;
    if (measured_.size() >= kMeasuredWidths) measured_.erase(measured_.begin());
    measured_.push_back({width, countLines(width), paintedHeight(whole_, width), 0, 0});
    return measured_.back();
  }

  // The text shown at a width: every line, or maxLines_ of them with the last cut by an
  // ellipsis.
  QString cutText(int width) const {
    if (maxLines_ <= 0 || lineCount(width) <= maxLines_) return whole_;
    QTextLayout layout(whole_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      if (static_cast<int>(lines.size()) == maxLines_ - 1) {
        lines << fontMetrics().elidedText(whole_.mid(line.textStart()).simplified(), Qt::ElideRight,
                                          width);
        break;
      }
      lines << whole_.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(u'\n');
  }

  void relayout(int width) {
    if (width <= 0 || (shown_ == width)) return;
    shown_ = width;
    setText(cutText(width));
  }

  static constexpr std::size_t kMeasuredWidths = 8;
  static constexpr int kTallest = 1 << 20;

  QString whole_;
  int maxLines_ = 0;
  int shown_ = -1;
  mutable std::vector<Measure> measured_;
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

// Cuts the card's explanation to the lines that leave a usable height below it; returns
// whether it did.
bool cutCard(QWidget& card, int width, int height, int usable, const Theme& theme) {
  auto* body = card.findChild<LessonText*>(QStringLiteral("lesson.text"));
  auto* whole = card.findChild<QWidget*>(QStringLiteral("lesson.whole"));
  if (!body || !whole) return false;
  // In a short pane the card keeps to the room above the child's usable height, with at least
  // two lines of its explanation: it must not take the pane it teaches about. Where even that
  // leaves the child too little, the whole card scrolls away above it instead.
  // The layouts keep the heights they measured until told: the card is measured again below.
  const auto changed = [&card] {
    for (QLayout* layout : card.findChildren<QLayout*>())
      layout->invalidate();
  };
  body->setMaxLines(0);
  whole->hide();
  changed();
  const int full = heightAt(&card, width);
  if (height - full >= usable) return false;
  // The explanation's width: the card's margins and padding are 60 across.
  const int textWidth = std::max(1, width - theme.px(60));
  const int bodyHeight = heightAt(body, textWidth);
  const int rest = full - bodyHeight;
  // A line as the text paints it: Urdu's and Arabic's stand taller than the font's spacing.
  const int count = std::max(1, body->lineCount(textWidth));
  const int spacing =
      std::max({1, body->fontMetrics().lineSpacing(), (bodyHeight + count - 1) / count});
  const int lines = std::max(2, (height - usable - rest) / spacing);
  if (lines >= count ||
      height - (rest + lines * spacing) < theme.px(LessonGate::kLeastPageHeight))
    return false;
  body->setMaxLines(lines);
  whole->show();
  changed();
  return true;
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
  // A card cut short keeps to its least and the child has the rest, scrolling alone.
  const bool cut = card_ && clampCard(std::max(0, scroll_->width() - barWidth), height, usable);
  const int cardHeight = card_ ? heightAt(card_, std::max(0, scroll_->width() - barWidth)) : 0;
  const bool roomy = height - cardHeight >= usable;
  const bool scrolls = card_ && !roomy && !cut;
  scroll_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);

  const int width = std::max(0, scroll_->width() - (scrolls ? barWidth : 0));
  const int placedCard = card_ ? heightAt(card_, width) : 0;
  int childHeight = scrolls || !card_ ? height : height - placedCard;
  if (child_) childHeight = std::max(childHeight, child_->minimumSizeHint().height());
  sheet_->resize(width, placedCard + childHeight);
  if (card_) card_->setGeometry(0, 0, width, placedCard);
  if (child_) child_->setGeometry(0, placedCard, width, childHeight);
}

bool LessonGate::clampCard(int width, int height, int usable) {
  if (lastCut_ && lastCut_->width == width && lastCut_->height == height &&
      lastCut_->usable == usable)
    return lastCut_->cut;
  const bool cut = cutCard(*card_, width, height, usable, theme());
  lastCut_ = Cut{width, height, usable, cut};
  return cut;
}

const Theme& LessonGate::theme() const {
  return *context_.theme().get();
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
  lastCut_.reset();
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
  const QString term = qs(context_.resolve(lesson.entry->term));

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
  auto* title = new QLabel(qs(texts.lessonNew(term.toStdString())));
  title->setObjectName(QStringLiteral("lesson.title"));
  title->setFont(theme.font(TextStyle::titleMedium, 800));
  title->setWordWrap(true);
  alignToSide(title, Qt::AlignLeading);
  title->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                           .arg(theme.onSurface.name(QColor::HexArgb)));
  heading->addWidget(title, 1, Qt::AlignVCenter);
  // Shown while the explanation is cut short.
  auto* whole = new InfoButton(context_, lesson.entry->id);
  whole->setObjectName(QStringLiteral("lesson.whole"));
  whole->hide();
  heading->addWidget(whole, 0, Qt::AlignVCenter);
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
