/*
 * Picks at most one pending lesson for a screen and shows it as a gold card above the screen's
 * content. A lesson goes from the feature ids given to the gate, through a fixed table, to an
 * entry of the catalog's glossary, whose term and text fill the card. The gate works this out
 * again whenever the session, the seen lessons or the tutorial change, and rebuilds the card for a
 * new language or theme. Pressing the card's button marks the feature as seen, and that change
 * takes the card away or brings the next one. A separate widget fills the place of a locked
 * feature with a padlock and a message.
 */
#include "widgets/lesson_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <utility>

#include "app_localizations.h"
#include "content/catalog.h"
#include "state/app_context.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "texts/qs.h"
#include "tutorial/tutorial_state.h"
#include "ui/theme.h"
#include "widgets/common.h"
#include "widgets/icons.h"

namespace morvane {

namespace {

// Feature id on the left, glossary entry id on the right. The two often differ, as with "loans"
// and "emi", so neither can stand in for the other. The array's size has to grow with its rows.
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
  explicit LessonCard(int radius) : radius_(radius) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // fromRgba keeps the alpha byte, here opaque, and the next line replaces it with 18%, so the
    // background shows through.
    QColor fill = QColor::fromRgba(kLessonGold);
    fill.setAlphaF(0.18f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
  }

 private:
  int radius_;
};

}  // namespace

// The view returned points at a string literal of the table, so it stays valid after the call.
std::optional<std::string_view> lessonGlossaryId(std::string_view featureId) {
  for (const auto& [feature, glossary] : kLessons)
    if (feature == featureId) return glossary;
  return std::nullopt;
}

// Takes features in the caller's order and settles on the first that is unlocked and not yet seen.
// With "loans" seen and "card" and "funds" both unlocked, the list loans, card, funds gives
// "card"; "funds" gets its turn once "card" is seen.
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
  // The search does not go on to later features when the chosen one has no table row or no
  // glossary entry: the result is then no lesson at all.
  if (!glossaryId) return std::nullopt;
  // This has to stay a reference: the result carries a pointer into the catalog's own glossary,
  // which a local copy would leave dangling.
  const auto& glossary = catalog.glossary;
  const auto entry = std::find_if(glossary.begin(), glossary.end(),
                                  [&](const GlossaryEntry& e) { return e.id == *glossaryId; });
  if (entry == glossary.end()) return std::nullopt;
  return PendingLesson{*first, &*entry};
}

LessonGate::LessonGate(AppContext& context, std::vector<std::string> features, QWidget* child,
                       QWidget* parent)
    : QWidget(parent), context_(context), features_(std::move(features)), child_(child) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  if (child_) column_->addWidget(child_, 1);

  // Game changes come often, so they rebuild only when another lesson is due. A new language or
  // theme leaves the lesson the same but its card out of date, hence the forced refresh.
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

// Compares the feature now due with shown_, the one on display, where nullopt means no card.
// Without force, an equal value leaves the present card untouched.
void LessonGate::refresh(bool force) {
  const auto& session = context_.session().get();
  const std::optional<PendingLesson> lesson = pendingLesson(
      features_, session ? session->state.get() : nullptr, context_.progress().value().lessonsSeen,
      context_.catalog(), context_.tutorial().index().has_value());
  std::optional<std::string> next;
  if (lesson) next = lesson->featureId;
  if (!force && next == shown_) return;
  if (card_) {
    // This can be reached from the card's own button, through the seen lessons it changes, so the
    // card must outlive the current event. Hiding it first frees its room in the layout at once.
    card_->hide();
    card_->deleteLater();
    card_ = nullptr;
  }
  shown_ = next;
  if (!lesson) return;
  card_ = buildCard(*lesson);
  // Index 0 puts the card above the child, which has the stretch and so takes the height left
  // over.
  column_->insertWidget(0, card_);
  card_->show();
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

  auto* card = new LessonCard(theme.px(16));
  card->setObjectName(QStringLiteral("lesson:") + qs(lesson.featureId));
  auto* column = new QVBoxLayout(card);
  const int pad = theme.px(14);
  column->setContentsMargins(pad, pad, pad, theme.px(6));
  column->setSpacing(0);

  auto* heading = new QHBoxLayout;
  heading->setSpacing(theme.px(8));
  auto* bulb = new QLabel;
  const int iconSize = theme.px(22);
  // The size is in logical pixels and the ratio adds the detail: 22 at a ratio of 2 gives a
  // 44-pixel image that still takes up 22.
  bulb->setPixmap(paintedIcon(IconKind::lightbulb, QColor::fromRgba(kLightbulb))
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
  column->addLayout(heading);
  column->addSpacing(theme.px(6));

  auto* body = new QLabel(text);
  body->setObjectName(QStringLiteral("lesson.text"));
  body->setFont(theme.font(TextStyle::bodyMedium));
  body->setWordWrap(true);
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
  // The handler needs its own copy of the id, since the lesson belongs to refresh() and is gone by
  // the time of a click.
  const std::string feature = lesson.featureId;
  connect(gotIt, &QPushButton::clicked, this,
          [this, feature] { context_.progress().markLessonSeen(feature); });
  actions->addWidget(gotIt);
  column->addLayout(actions);

  outer->addWidget(card);
  return holder;
}

// Theme and texts are read here once and no watch is set up, so a later change of either does not
// reach the colours, sizes or message set here.
Locked::Locked(const Theme& theme, const AppLocalizations& texts, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("locked"));
  auto* column = new QVBoxLayout(this);
  const int inset = theme.px(32);
  column->setContentsMargins(inset, inset, inset, inset);
  column->setSpacing(0);
  // This stretch and the equal one at the end share the spare height, which keeps the padlock and
  // message centred vertically.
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
