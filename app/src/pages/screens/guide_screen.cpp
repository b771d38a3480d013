/*
 * Builds the guide page, one card per glossary entry, as a readable row or a locked one. rebuild()
 * collects the discovered features once, counts the entries they open for the switch's subtitle,
 * then sends each entry to openRow or lockedRow. The rows are made anew each time, and showAll_ is
 * the state that carries the switch's position from one build to the next. The switch asks for a
 * rebuild itself; changes of progress and of the region's terms are registered in the constructor.
 */
#include "screens/guide_screen.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app_localizations.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "screens/settings_screen.h"
#include "state/progress_notifier.h"
#include "texts/qs.h"
#include "ui/theme.h"
#include "widgets/icons.h"

namespace morvane {

std::set<std::string> discoveredFeatures(const Catalog& catalog, const Progress& progress) {
  // Starts from a copy of the lessons seen, so lesson ids and unlocked features share one set and
  // an entry's feature may match either. A level without a star adds nothing.
  std::set<std::string> found = progress.lessonsSeen;
  for (const LevelDef& level : catalog.levels)
    if (progress.starsOf(level.id) >= 1) found.insert(level.unlocks.begin(), level.unlocks.end());
  return found;
}

const LevelDef* levelIntroducing(const Catalog& catalog, std::string_view feature) {
  std::vector<const ChapterDef*> chapters;
  for (const ChapterDef& chapter : catalog.chapters)
    if (chapter.id != "free") chapters.push_back(&chapter);
  // Chapters with equal order keep the catalog's sequence. With orders 2 and 1, the chapter of
  // order 1 is searched first, so a feature unlocked in both is credited to that one.
  std::stable_sort(chapters.begin(), chapters.end(),
                   [](const ChapterDef* a, const ChapterDef* b) { return a->order < b->order; });
  for (const ChapterDef* chapter : chapters)
    for (const LevelDef* level : catalog.levelsInChapter(chapter->id))
      if (std::find(level->unlocks.begin(), level->unlocks.end(), feature) != level->unlocks.end())
        return level;
  return nullptr;
}

namespace {

// A term that opens to its explanation when pressed; the chevron turns to show it is open.
class TermRow final : public QWidget {
 public:
  TermRow(const Theme& theme, const QString& key, const QString& term, const QString& text) {
    setObjectName(key);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    head_ = new Head(theme, term);
    head_->setObjectName(key + QStringLiteral(".head"));
    column->addWidget(head_);
    body_ = inkedLabel(text, theme.font(TextStyle::bodyLarge), theme.onSurface);
    body_->setObjectName(QStringLiteral("guide.text"));
    // Selecting by mouse gives the label click focus only, so it adds no Tab stop between the
    // heads.
    body_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body_->setContentsMargins(theme.px(16), 0, theme.px(16), theme.px(16));
    // The head starts unchecked, so the text must start hidden too; from then on the toggled
    // signal keeps the two in step.
    body_->hide();
    column->addWidget(body_);
    QObject::connect(head_, &QAbstractButton::toggled, body_, &QWidget::setVisible);
  }
  bool isOpen() const { return head_->isChecked(); }
  QAbstractButton* head() const { return head_; }

 private:
  // The pressable line of a term. Its size comes from the layout around the label, while
  // paintEvent adds only the focus wash and the chevron, since QAbstractButton draws nothing
  // itself.
  class Head final : public QAbstractButton {
   public:
    Head(const Theme& theme, const QString& term) : colour_(theme.onSurfaceVariant) {
      setCheckable(true);
      setCursor(Qt::PointingHandCursor);
      setFocusPolicy(Qt::StrongFocus);
      // The button has no text of its own, so a screen reader needs the term from here.
      setAccessibleName(term);
      auto* row = new QHBoxLayout(this);
      row->setContentsMargins(theme.px(16), theme.px(12), theme.px(12), theme.px(12));
      row->setSpacing(theme.px(12));
      auto* label = inkedLabel(term, theme.font(TextStyle::titleMedium, 700), theme.onSurface);
      label->setObjectName(QStringLiteral("guide.term"));
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      row->addWidget(label, 1);
      side_ = theme.px(20);
      // Keeps room for the chevron, which is painted and so unknown to the layout. With a side of
      // 20 it spans 15 to 25 pixels from the edge, inside the 12 to 32 left by the margin and this
      // gap.
      row->addSpacing(side_);
    }

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      if (hasFocus()) {
        QColor wash = colour_;
        wash.setAlphaF(0.08f);
        p.fillRect(rect(), wash);
      }
      // The layout mirrors the label by itself, but painted coordinates do not follow, so the
      // chevron's side is chosen by hand.
      const bool rtl = layoutDirection() == Qt::RightToLeft;
      const double cx = rtl ? side_ : width() - side_;
      const double cy = height() / 2.0;
      const double r = side_ / 4.0;
      p.setPen(QPen(colour_, side_ / 10.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      // y grows downward: with r = 5 a closed row has its ends at cy - 2.5 and its tip at cy +
      // 2.5, pointing down. The sign turns it up when open.
      const double dir = isChecked() ? -1 : 1;
      p.drawPolyline(QPolygonF({QPointF(cx - r, cy - dir * r / 2), QPointF(cx, cy + dir * r / 2),
                                QPointF(cx + r, cy - dir * r / 2)}));
    }

   private:
    QColor colour_;
    int side_ = 20;
  };

  Head* head_;
  QLabel* body_;
};

}  // namespace

GuideScreen::GuideScreen(AppContext& context, QWidget* parent)
    : MenuScreen(context, QStringLiteral("screen.guide"), parent) {
  rebuildWhen(context_.progress().state());
  rebuildWhen(context_.terms());
  // The first build happens here because a virtual call from the base constructor would not reach
  // this class's override.
  rebuild();
}

GuideScreen::~GuideScreen() = default;

void GuideScreen::rebuild() {
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  const Catalog& catalog = context_.catalog();
  PageFrame frame =
      this->frame(qs(texts.guideTitle()), QStringLiteral("guideBack"), 720, nullptr, false);

  const std::set<std::string> discovered = discoveredFeatures(catalog, context_.progress().value());
  // An entry without a feature counts as open from the start, so lockedRow is never used for one.
  const auto isOpen = [&discovered](const GlossaryEntry& entry) {
    return !entry.feature || discovered.contains(*entry.feature);
  };
  // Counts what was discovered, whatever the switch says: with 12 of 40 entries open the subtitle
  // gets 12 and 40 even while all are shown.
  const auto open = std::count_if(catalog.glossary.begin(), catalog.glossary.end(), isOpen);
  auto* toggle = new SwitchRow(
      theme, QStringLiteral("guideShowAll"), qs(texts.guideShowAll()),
      qs(texts.guideProgress(std::to_string(open), std::to_string(catalog.glossary.size()))),
      showAll_);
  connect(toggle, &SwitchRow::toggled, this, [this](bool on) {
    showAll_ = on;
    // Waits for the event loop, so the switch has finished sending its signal before setContent
    // hides it and schedules its deletion. With the screen as context, the call is dropped if the
    // screen goes first.
    QTimer::singleShot(0, this, [this] { rebuild(); });
  });
  frame.body->addWidget(toggle);
  frame.body->addSpacing(theme.px(8));

  for (const GlossaryEntry& entry : catalog.glossary) {
    frame.body->addWidget(showAll_ || isOpen(entry) ? openRow(entry) : lockedRow(entry));
    frame.body->addSpacing(theme.px(8));
  }
  // Comes last, so the old page stays in place until the new one is complete.
  setContent(frame.root);
}

std::string GuideScreen::termOf(const GlossaryEntry& entry) const {
  // A product is named as the region's bank names it.
  const auto product = context_.terms().get().productName(entry.id);
  // An entry without a product name falls back to its own term. Both kinds of row ask here, so a
  // term keeps its name when it is unlocked.
  return product ? *product : context_.resolve(entry.term);
}

QWidget* GuideScreen::openRow(const GlossaryEntry& entry) {
  const Theme& theme = *context_.theme().get();
  auto* row = new TermRow(theme, QStringLiteral("guideEntry:") + qs(entry.id), qs(termOf(entry)),
                          qs(context_.resolve(entry.text)));
  auto* card = new QFrame;
  card->setProperty("role", "card");
  auto* inside = new QVBoxLayout(card);
  // No side margins: the head's focus wash then reaches across the card, and the row brings its
  // own insets.
  inside->setContentsMargins(0, theme.px(2), 0, theme.px(2));
  inside->addWidget(row);
  fitsWrappedText(card);
  return card;
}

QWidget* GuideScreen::lockedRow(const GlossaryEntry& entry) {
  const Theme& theme = *context_.theme().get();
  // The colour the theme gives disabled text.
  QColor muted = theme.onSurface;
  muted.setAlphaF(0.38f);
  auto* card = new QFrame;
  card->setProperty("role", "card");
  card->setObjectName(QStringLiteral("guideLocked:") + qs(entry.id));
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(theme.px(16), theme.px(12), theme.px(16), theme.px(12));
  row->setSpacing(theme.px(16));
  auto* lock = new QLabel;
  lock->setPixmap(paintedIcon(IconKind::lock, muted).pixmap(QSize(theme.px(22), theme.px(22))));
  row->addWidget(lock, 0, Qt::AlignVCenter);
  auto* lines = columnBox(theme.px(2));
  auto* term = inkedLabel(qs(termOf(entry)), theme.font(TextStyle::titleMedium, 700), muted);
  term->setObjectName(QStringLiteral("guide.term"));
  lines->layout()->addWidget(term);
  // The line is left out when no campaign level unlocks the feature, as with one known only from a
  // lesson or from free play.
  if (entry.feature)
    if (const LevelDef* level = levelIntroducing(context_.catalog(), *entry.feature)) {
      auto* where = inkedLabel(qs(context_.texts().guideDiscoverIn(context_.resolve(level->title))),
                               theme.font(TextStyle::bodyMedium), theme.onSurfaceVariant);
      where->setObjectName(QStringLiteral("guide.discoverIn"));
      lines->layout()->addWidget(where);
    }
  row->addWidget(lines, 1);
  fitsWrappedText(card);
  return card;
}

}  // namespace morvane
