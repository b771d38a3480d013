/*
 * Builds the settings page as a column of cards and keeps it in step with the stored settings. The
 * builders read the current settings and catalog, and their controls write back through the
 * setters of context_.settings(). A change then returns by one of two paths: sync() adjusts
 * switches and sliders in place, while a new currency, region or currency display schedules
 * rebuild(), which replaces all the cards. The builders store the widgets sync() needs in members,
 * so sync() has to run after them. The last card also opens the licences, clears the tutorial mark
 * and runs the reset, a chain of asynchronous steps.
 */
#include "screens/settings_screen.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <cmath>

#include "app_localizations.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "input/focus_ring.h"
#include "input/spatial_focus.h"
#include "persistence/save_repository.h"
#include "platform/futures.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "state/settings.h"
#include "texts/qs.h"
#include "ui/licenses.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "ui/theme.h"
#include "widgets/cards.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/layouts.h"
#include "widgets/page_scroll.h"
#include "widgets/shapes.h"
#include "widgets/step_slider.h"
#include "widgets/switch_button.h"

namespace morvane {

// Pairs of a stored language code and the name shown for it, written in its own language so that
// its readers find it whatever language the page is in. The first pair has no name because
// languageCard() shows a translated text for the empty code. The list is built on the first call,
// and the returned reference stays valid after that.
const std::vector<std::pair<std::string, QString>>& settingsLanguages() {
  static const std::vector<std::pair<std::string, QString>> languages{
      {"", QString()},
      {"en", QStringLiteral("English")},
      {"ar", QStringLiteral("العربية")},
      {"de", QStringLiteral("Deutsch")},
      {"es", QStringLiteral("Español")},
      {"fr", QStringLiteral("Français")},
      {"hi", QStringLiteral("हिन्दी")},
      {"ja", QStringLiteral("日本語")},
      {"ko", QStringLiteral("한국어")},
      {"ru", QStringLiteral("Русский")},
      {"ur", QStringLiteral("اردو")},
      {"zh", QStringLiteral("中文（简体）")},
  };
  return languages;
}

// Rounds instead of truncating, since a product can land just below the whole number: 1.15 * 100
// is 114.99999999999999 in a double, which a plain cast would turn into 114. Digits and percent
// sign both come from the locale of the given language.
QString scalePercentText(double scale, const std::string& language) {
  const QLocale locale(QString::fromStdString(language));
  return locale.toString(static_cast<int>(std::lround(scale * 100))) + locale.percent();
}

// Takes a volume from 0 to 1, so 0.3 gives "30%". Unlike scalePercentText(), it uses plain digits
// and "%" in every language, which is also what the width reserved in volumeRow() is measured
// with.
QString volumeText(double volume) {
  return QString::number(std::lround(volume * 100)) + QLatin1Char('%');
}

// Puts the code in the brackets, or the symbol for a currency without a code: the name "Euro" with
// the code "EUR" gives "Euro (EUR)". Trimming drops spaces around the mark, which would otherwise
// show inside the brackets.
QString currencyItemText(const Currency& currency, const std::string& name) {
  const std::string mark = currency.code ? *currency.code : currency.symbol;
  return qs(name) + QStringLiteral(" (") + qs(mark).trimmed() + QLatin1Char(')');
}

// The key names the inner switch, and the row itself gets the key with ".row" appended, so a
// lookup by the bare key finds the control that takes the state. An empty subtitle adds no second
// label and so leaves no gap.
SwitchRow::SwitchRow(const Theme& theme, const QString& key, const QString& title,
                     const QString& subtitle, bool on, QWidget* parent)
    : QWidget(parent) {
  setObjectName(key + QStringLiteral(".row"));
  setCursor(Qt::PointingHandCursor);
  // The switch beside its texts, or under them at the end side where a long word of theirs
  // ("automatiquement" at 150 %) leaves it no room.
  auto* row = new BesideLayout(this, theme.px(12));
  row->setContentsMargins(0, theme.px(4), 0, theme.px(4));
  row->setSideCentred(true);
  auto* lines = columnBox(theme.px(2));
  auto* head = inkedLabel(title, theme.font(TextStyle::bodyLarge, 600), theme.onSurface);
  head->setObjectName(QStringLiteral("switch.title"));
  lines->layout()->addWidget(head);
  if (!subtitle.isEmpty()) {
    auto* sub = inkedLabel(subtitle, theme.font(TextStyle::bodyMedium), theme.onSurfaceVariant);
    sub->setObjectName(QStringLiteral("switch.subtitle"));
    lines->layout()->addWidget(sub);
  }
  row->addWidget(lines);
  button_ = new SwitchButton(theme);
  button_->setObjectName(key);
  // The switch is given no text of its own, so assistive technology gets the row's title as its
  // name.
  button_->setAccessibleName(title);
  // The starting state is set before the signal is connected below, so building a row never
  // reports a change.
  button_->setChecked(on);
  row->addWidget(button_);
  connect(button_, &QAbstractButton::toggled, this, &SwitchRow::toggled);
}

// For changes that come from the settings and not from the player. With the button's signals
// blocked, the row's toggled() stays silent, and the value just read from the settings is not
// written back to them.
void SwitchRow::setOn(bool on) {
  const QSignalBlocker quiet(button_);
  button_->setChecked(on);
}

// Makes the texts and the space around them work like the switch. The release must be inside the
// row, so a press dragged off it changes nothing, and a disabled switch stays as it is. toggle()
// emits the button's signal, so listeners hear of it just as they do for a press on the switch
// itself.
void SwitchRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
      button_->isEnabled())
    button_->toggle();
}

namespace {

// A label and its choice pushed to the two ends of a row, or one above the other when the
// row is too narrow for both.
class EndsRow final : public QWidget {
 public:
  EndsRow(const Theme& theme, QWidget* label, QWidget* choice)
      : label_(label), choice_(choice), gap_(theme.px(12)), stacked_(theme.px(8)) {
    box_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(gap_);
    box_->addWidget(label_, 1);
    box_->addWidget(choice_, 0);
  }

  // As narrow as the two one above the other: side by side is only what it would like, and a
  // row held wider than the window would squeeze the whole page.
  QSize minimumSizeHint() const override {
    // The width is that of the wider part, not the sum. With least widths of 120 and 200 and a gap
    // of 12, the row reports 200, not 332, which lets it shrink far enough for resizeEvent() to
    // stack the parts.
    const QSize label = label_->minimumSizeHint();
    const QSize choice = choice_->minimumSizeHint();
    return {std::max(label.width(), choice.width()), std::max(label.height(), choice.height())};
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    // Compares preferred widths, so the parts are stacked before either is squeezed: 150 + 12 +
    // 200 needs 362, and a row 360 wide stacks them. LeftToRight follows the layout direction in
    // Qt, so a right-to-left page mirrors it without a case here.
    const bool fits =
        label_->sizeHint().width() + gap_ + choice_->sizeHint().width() <= event->size().width();
    const auto direction = fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // The layout is touched only when the direction flips, so ordinary resizing does not
    // invalidate it again and again. Direction, spacing and alignment have to change together.
    if (box_->direction() != direction) {
      box_->setDirection(direction);
      box_->setSpacing(fits ? gap_ : stacked_);
      // Stacked, the choice keeps its own width at the leading edge instead of being stretched
      // across the row; side by side, the alignment is cleared so that it fills its cell again.
      box_->setAlignment(choice_, fits ? Qt::Alignment() : Qt::AlignLeading);
    }
    QWidget::resizeEvent(event);
  }

 private:
  QWidget* label_;
  QWidget* choice_;
  QBoxLayout* box_;
  // The spacing side by side and, in stacked_, the one between the parts when they are stacked,
  // both already scaled by the theme.
  int gap_;
  int stacked_;
};

// Parts side by side of which one is chosen, each keyed key + ":" + its id.
QWidget* segments(const Theme& theme, const QString& key,
                  const std::vector<std::pair<QString, QString>>& parts, const QString& chosen,
                  QObject* owner, std::function<void(const QString&)> choose) {
  auto* box = new QWidget;
  box->setObjectName(key);
  // Parts that do not fit side by side go on to a second line rather than being cut.
  auto* row = new FlowLayout(box, theme.px(4));
  auto* group = new QButtonGroup(box);
  group->setExclusive(true);
  for (const auto& [id, label] : parts) {
    auto* part = new QPushButton(label);
    part->setObjectName(key + QLatin1Char(':') + id);
    part->setProperty("role", "chip");
    part->setCheckable(true);
    part->setChecked(id == chosen);
    part->setCursor(Qt::PointingHandCursor);
    group->addButton(part);
    // clicked comes from a press and not from setChecked(), so marking the chosen part above does
    // not call `choose`. Pressing the part that is already chosen does call it again, with the
    // same id. With `owner` as the receiver, the connection ends when the owner is destroyed.
    QObject::connect(part, &QPushButton::clicked, owner, [choose, id = id] { choose(id); });
    row->addWidget(part);
  }
  keepOneTabStop(group);
  return box;
}

QLabel* hint(const Theme& theme, const QString& text) {
  auto* label = inkedLabel(text, theme.font(TextStyle::bodySmall), theme.onSurfaceVariant);
  label->setObjectName(QStringLiteral("settings.hint"));
  return label;
}

QPushButton* outlinedButton(const Theme& theme, IconKind icon, const QString& text,
                            const QString& key) {
  // A label longer than the card takes a second line rather than being cut.
  QPushButton* button = iconButton(theme, text, ButtonLook::outlined, key, icon);
  button->setIconSize(QSize(theme.px(20), theme.px(20)));
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// A region preset with its sample amount; the whole row chooses it.
class RadioRow final : public QAbstractButton {
 public:
  RadioRow(const Theme& theme, const QString& title, const QString& subtitle)
      : ring_(theme.onSurfaceVariant), dot_(theme.primary), side_(theme.px(20)) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A button would be held at least as wide as its one-line labels and as high as one line:
    // in a narrow window the labels wrap, and the row grows to their height.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(theme.px(4), theme.px(6), theme.px(4), theme.px(6));
    // The circle is painted in room kept at the row's start; a layout puts no spacing beside
    // that room, so the gap to the labels is part of it.
    row->addSpacing(side_ + theme.px(12));
    auto* lines = columnBox(theme.px(1));
    auto* head = inkedLabel(title, theme.font(TextStyle::bodyLarge, 600), theme.onSurface);
    head->setObjectName(QStringLiteral("region.title"));
    auto* sub = inkedLabel(subtitle, theme.font(TextStyle::bodyMedium), theme.onSurfaceVariant);
    sub->setObjectName(QStringLiteral("region.sample"));
    for (QLabel* label : {head, sub}) {
      // The labels let the mouse through, so a press on the text counts as a press on the row.
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      lines->layout()->addWidget(label);
    }
    row->addWidget(lines, 1);
    focusWash_ = theme.primary;
    focusWash_.setAlphaF(0.08f);
  }
  QSize sizeHint() const override { return layout()->sizeHint(); }
  QSize minimumSizeHint() const override { return layout()->minimumSize(); }

 protected:
  // A press chooses the row and never clears it; the page shows the new region anew.
  void nextCheckState() override { setChecked(true); }
  // Paints the wash for focus or hover, then the circle, and the dot if the row is checked. The
  // labels are child widgets and draw themselves on top.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hasFocus() || underMouse()) {
      p.setPen(Qt::NoPen);
      p.setBrush(focusWash_);
      p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    const int margin = layout()->contentsMargins().left();
    // Qt mirrors the layout's reserved room by itself, but not painted coordinates, so the side is
    // chosen here. In a row 300 wide with a margin of 4 and a side of 20, x is 4, or 276 from
    // right to left. The left margin serves both cases because the constructor sets equal ones.
    const double x = layoutDirection() == Qt::RightToLeft ? width() - margin - side_ : margin;
    // Insets of 2 keep the 2-wide pen stroke inside the room. A side of 20 gives a circle 16
    // across and, inset by 4 more below, a dot 8 across.
    const QRectF circle(x + 2, (height() - side_) / 2.0 + 2, side_ - 4, side_ - 4);
    const QColor colour = isChecked() ? dot_ : ring_;
    p.setPen(QPen(colour, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);
    if (isChecked()) {
      p.setPen(Qt::NoPen);
      p.setBrush(colour);
      p.drawEllipse(circle.adjusted(4, 4, -4, -4));
    }
  }

 private:
  QColor ring_;
  QColor dot_;
  // The primary colour, nearly transparent, laid behind the row while it has the focus or the
  // pointer is over it.
  QColor focusWash_;
  int side_;
};

}  // namespace

// --- Screen ---------------------------------------------------------------------------------

SettingsScreen::SettingsScreen(AppContext& context, QWidget* parent)
    : MenuScreen(context, QStringLiteral("screen.settings"), parent) {
  // The currency field is keyed by the currency, and the samples follow the display.
  rebuildWhen(context_.currency());
  rebuildWhen(context_.region());
  // Selects the one field of the settings whose change needs new sample texts; watching all of
  // them this way would replace the controls under the player's hand. The choice is made by a
  // button on this very page, so the rebuild waits a turn and does not replace that button during
  // its own click.
  links_.push_back(context_.settings().state().select(
      [](const Settings& s) { return s.currencyDisplay; },
      [this](CurrencyDisplay) { QTimer::singleShot(0, this, [this] { rebuild(); }); }));
  // Runs on changes to the settings without a rebuild, so a slider being dragged survives the
  // changes it causes itself.
  links_.push_back(context_.settings().state().watch([this](const Settings& s) { sync(s); }));
  rebuild();
}

SettingsScreen::~SettingsScreen() = default;

// Makes a whole new frame and new cards, and hands them to setContent() to take the place of the
// old ones. The member pointers already refer to the new controls by then, since the builders set
// them.
void SettingsScreen::rebuild() {
  const Theme& theme = *context_.theme().get();
  PageFrame frame = this->frame(qs(context_.texts().settingsTitle()),
                                QStringLiteral("settingsBack"), 640, nullptr, false);
  bool first = true;
  // A braced list is evaluated from left to right, so the cards are built in the order in which
  // they are shown.
  for (QWidget* card :
       {languageCard(), currencyCard(), regionCard(), displayCard(), soundCard(), aboutCard()}) {
    if (!first) frame.body->addSpacing(theme.px(12));
    first = false;
    fitsWrappedText(card);
    frame.body->addWidget(card);
  }
  setContent(frame.root);
  // Needed even though the controls start from the same settings: whether a volume slider is
  // enabled and what its accessible name is are set in sync() and not in volumeRow().
  sync(context_.settings().get());
}

void SettingsScreen::showEvent(QShowEvent* event) {
  MenuScreen::showEvent(event);
  // The page opens on its first setting, not on the way back out: one Enter must not leave.
  // The stack of pages hands the focus on after the page shows, so this waits a turn.
  QTimer::singleShot(0, this, [this] {
    QWidget* focus = QApplication::focusWidget();
    // A focus already on a control of this page is kept; the back button does not count as one.
    // The page may also have been hidden again in the turn between, and then it must not pull the
    // focus to itself.
    const bool placed = focus && content() && content()->isAncestorOf(focus) &&
                        focus->objectName() != QLatin1String("settingsBack");
    if (placed || !isVisible()) return;
    // Finds the list by the object name languageCard() gives it, so the two strings must stay the
    // same.
    if (auto* first = findChild<QWidget*>(QStringLiteral("language"))) offerFocus(first);
  });
}

// Copies the settings into the controls that are updated in place. It tests each pointer first and
// skips a control that is not there. Rows go through setOn(), which is silent, so this never
// writes a setting.
void SettingsScreen::sync(const Settings& settings) {
  const auto show = [](SwitchRow* row, bool on) {
    if (row) row->setOn(on);
  };
  show(reduceMotion_, settings.reduceMotion);
  show(autoReport_, settings.autoReport);
  show(haptics_, settings.haptics);
  for (const auto& [parts, on, volume] :
       {std::tuple{&effects_, settings.effectsOn, settings.effectsVolume},
        std::tuple{&music_, settings.musicOn, settings.musicVolume}}) {
    show(parts->toggle, on);
    if (parts->slider) {
      // Greyed out while off, still at the volume it comes back to.
      parts->slider->setEnabled(on);
      // Converts the stored volume into the slider's whole-number position: with a maximum of 10,
      // a volume of 0.7 gives 7. Rounding keeps a product slightly under a whole number from
      // falling one step short.
      const int position = static_cast<int>(std::lround(volume * parts->slider->maximum()));
      // Dragging stores a volume, which leads back here; a handle still held down is left alone so
      // that it does not jump under the pointer. The percentage below is updated during the drag
      // as well.
      if (!parts->slider->isSliderDown() && parts->slider->value() != position)
        parts->slider->setValue(position);
    }
    if (parts->value) parts->value->setText(volumeText(volume));
    if (parts->slider)
      parts->slider->setAccessibleName(
          qs(context_.texts().settingsVolume(volumeText(volume).toStdString())));
  }
}

namespace {

// A list as wide as the card, never held wider by its longest entry: the page would be squeezed
// below its least width in a narrow window.
void fitsNarrowCard(QComboBox* combo) {
  // The least width is then derived from a fixed number of characters instead of the entries, and
  // the expanding policy below lets the list fill whatever the card offers.
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setMinimumContentsLength(8);
  combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

}  // namespace

QWidget* SettingsScreen::languageCard() {
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  auto* combo = new QComboBox;
  fitsNarrowCard(combo);
  combo->setObjectName(QStringLiteral("language"));
  combo->setAccessibleName(qs(texts.settingsLanguage()));
  // This is the stored choice, which may be the empty code of the first entry. A code that is not
  // in the list matches nothing, and the list stays on that first entry.
  const std::string current = context_.settings().get().language;
  for (const auto& [code, name] : settingsLanguages()) {
    combo->addItem(code.empty() ? qs(texts.settingsLanguageSystem()) : name, qs(code));
    if (code == current) combo->setCurrentIndex(combo->count() - 1);
  }
  // activated reports a choice by the player and not setCurrentIndex(), so filling the list does
  // not store a language. The code travels as item data, which keeps the shown name free to change
  // with the translation.
  connect(combo, &QComboBox::activated, this, [this, combo](int index) {
    context_.settings().setLanguage(combo->itemData(index).toString().toStdString());
  });
  return new SectionCard(theme, qs(texts.settingsLanguage()), nullptr, combo);
}

QWidget* SettingsScreen::currencyCard() {
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  const Catalog& catalog = context_.catalog();
  const Settings& settings = context_.settings().get();
  const Currency& current = context_.currency().get();

  auto* box = columnBox(theme.px(12));
  box->layout()->addWidget(hint(theme, qs(texts.settingsCurrencyHint())));
  auto* combo = new QComboBox;
  fitsNarrowCard(combo);
  // The current currency is part of the name, so the list is called something else after a change,
  // which is why the constructor rebuilds the page for it.
  combo->setObjectName(QStringLiteral("currency:") + qs(current.id));
  combo->setAccessibleName(qs(texts.settingsCurrency()));
  for (const Currency& currency : catalog.currencies) {
    combo->addItem(currencyItemText(currency, context_.resolve(currency.name)), qs(currency.id));
    if (currency.id == current.id) combo->setCurrentIndex(combo->count() - 1);
  }
  connect(combo, &QComboBox::activated, this, [this, combo](int index) {
    context_.settings().setCurrency(combo->itemData(index).toString().toStdString());
  });
  box->layout()->addWidget(combo);

  const bool isolate = context_.language().get() == "ar" || context_.language().get() == "ur";
  // Labels each choice with the same amount in the current currency, so the player compares the
  // results themselves and not two words for them.
  const auto sample = [&](CurrencyDisplay display) {
    return qs(MoneyFormat::fromCurrency(current, display, isolate).format(Money(250000), false));
  };
  // The ids have to match what nameOf() returns, which marks the chosen part, and what
  // currencyDisplayFromName() reads. A choice also alters the samples on the region card, hence
  // the full rebuild that the constructor ties to this setting.
  auto* choice =
      segments(theme, QStringLiteral("currencyDisplay"),
               {{QStringLiteral("code"), sample(CurrencyDisplay::code)},
                {QStringLiteral("symbol"), sample(CurrencyDisplay::symbol)}},
               qs(std::string(nameOf(settings.currencyDisplay))), this, [this](const QString& id) {
                 context_.settings().setCurrencyDisplay(currencyDisplayFromName(id.toStdString()));
               });
  auto* label = inkedLabel(qs(texts.settingsCurrencyDisplay()), theme.font(TextStyle::bodyLarge),
                           theme.onSurface);
  box->layout()->addWidget(new EndsRow(theme, label, choice));
  return new SectionCard(theme, qs(texts.settingsCurrency()), nullptr, box);
}

QWidget* SettingsScreen::regionCard() {
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  const Catalog& catalog = context_.catalog();
  const Settings& settings = context_.settings().get();
  const bool isolate = context_.language().get() == "ar" || context_.language().get() == "ur";

  auto* box = columnBox(theme.px(4));
  box->layout()->addWidget(hint(theme, qs(texts.settingsRegionHint())));
  // Not an exclusive group: Qt would make the list one Tab stop whose arrows choose, and the
  // D-pad moving down the page would change the region on its way. Each row is a stop.
  const std::string chosen = context_.region().get().id;
  for (const RegionPreset& region : catalog.regions) {
    // A preset naming a currency the content lacks shows no sample rather than a wrong one.
    const Currency* currency = catalog.currencies.find(region.currency);
    const QString sample =
        currency ? qs(MoneyFormat::fromCurrency(*currency, settings.currencyDisplay, isolate)
                          .format(Money(250000), true))
                 : QString();
    auto* row = new RadioRow(theme, qs(context_.resolve(region.name)), sample);
    row->setObjectName(QStringLiteral("region:") + qs(region.id));
    // Marked from the region in effect. As the rows do not clear one another, the earlier one
    // keeps its mark after a press until the region changes and the page is rebuilt.
    row->setChecked(region.id == chosen);
    const std::string id = region.id;
    connect(row, &QAbstractButton::clicked, this, [this, id] {
      // Compares with the stored id and not with the region in effect. Pressing the marked row
      // again therefore stores nothing if the setting already names it, but does store the id if
      // the setting holds something else.
      if (context_.settings().get().regionId != id) context_.settings().setRegion(id);
    });
    box->layout()->addWidget(row);
  }
  return new SectionCard(theme, qs(texts.settingsRegion()), nullptr, box);
}

QWidget* SettingsScreen::displayCard() {
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  const Settings& settings = context_.settings().get();
  auto* box = columnBox(theme.px(12));

  auto* themeChoice =
      segments(theme, QStringLiteral("theme"),
               {{QStringLiteral("system"), qs(texts.settingsThemeSystem())},
                {QStringLiteral("light"), qs(texts.settingsThemeLight())},
                {QStringLiteral("dark"), qs(texts.settingsThemeDark())}},
               qs(std::string(nameOf(settings.themeMode))), this, [this](const QString& id) {
                 // The name is turned back into a mode, and one that is not recognised leaves the
                 // setting untouched. The ids above must equal the names nameOf() gives, or no
                 // part would be marked.
                 if (auto mode = themeModeFromName(id.toStdString()))
                   context_.settings().setThemeMode(*mode);
               });
  box->layout()->addWidget(new EndsRow(
      theme,
      inkedLabel(qs(texts.settingsTheme()), theme.font(TextStyle::bodyLarge), theme.onSurface),
      themeChoice));

  auto* scale = new QComboBox;
  scale->setObjectName(QStringLiteral("uiScale"));
  scale->setAccessibleName(qs(texts.settingsUiScale()));
  // Stays at the first entry if the stored scale equals none of the offered ones.
  int chosen = 0;
  for (std::size_t i = 0; i < kUiScales.size(); ++i) {
    // A scale of 0 stands for the automatic choice and is shown as a word; the others appear as
    // percentages, so 1.25 reads as 125 percent in the language's digits.
    const double value = kUiScales[i];
    scale->addItem(value == 0 ? qs(texts.settingsUiScaleAuto())
                              : scalePercentText(value, context_.language().get()),
                   value);
    // Stored scales are doubles, so they are matched within a small tolerance instead of exactly.
    if (std::abs(settings.uiScale - value) < 1e-9) chosen = static_cast<int>(i);
  }
  scale->setCurrentIndex(chosen);
  connect(scale, &QComboBox::activated, this, [this, scale](int index) {
    context_.settings().setUiScale(scale->itemData(index).toDouble());
  });
  box->layout()->addWidget(new EndsRow(
      theme,
      inkedLabel(qs(texts.settingsUiScale()), theme.font(TextStyle::bodyLarge), theme.onSurface),
      scale));
  box->layout()->addWidget(hint(theme, qs(texts.settingsUiScaleHint())));

  // Kept in a member, like the switch after it, so that sync() can follow a change made elsewhere.
  reduceMotion_ = new SwitchRow(theme, QStringLiteral("reduceMotion"),
                                qs(texts.settingsReduceMotion()), QString(), settings.reduceMotion);
  connect(reduceMotion_, &SwitchRow::toggled, this,
          [this](bool on) { context_.settings().setReduceMotion(on); });
  autoReport_ = new SwitchRow(theme, QStringLiteral("autoReport"), qs(texts.settingsAutoReport()),
                              QString(), settings.autoReport);
  connect(autoReport_, &SwitchRow::toggled, this,
          [this](bool on) { context_.settings().setAutoReport(on); });
  box->layout()->addWidget(reduceMotion_);
  box->layout()->addWidget(autoReport_);
  return new SectionCard(theme, QString(), nullptr, box);
}

// Builds the switch, slider and percentage of one channel, music or effects. `parts` refers to the
// member that sync() reads, so a call replaces the pointers of that channel and leaves the other
// alone.
QWidget* SettingsScreen::volumeRow(bool music) {
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  const Settings& settings = context_.settings().get();
  Volume& parts = music ? music_ : effects_;
  const QString name = music ? QStringLiteral("music") : QStringLiteral("effects");
  const bool on = music ? settings.musicOn : settings.effectsOn;
  const double volume = music ? settings.musicVolume : settings.effectsVolume;

  auto* box = columnBox(theme.px(2));
  parts.toggle =
      new SwitchRow(theme, QStringLiteral("setting:") + name,
                    qs(music ? texts.settingsMusic() : texts.settingsEffects()), QString(), on);
  // Passes the switch state and no volume, while the slider below passes a volume and no state.
  // Neither control has to know or repeat the other's value.
  connect(parts.toggle, &SwitchRow::toggled, this, [this, music](bool now) {
    if (music)
      context_.settings().setMusic(now, std::nullopt);
    else
      context_.settings().setEffects(now, std::nullopt);
  });
  box->layout()->addWidget(parts.toggle);

  auto* line = new QWidget;
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(theme.px(12));
  // The slider is given the range 0 to 1, the unit in which volumes are stored, so moved can hand
  // its value straight to the settings.
  parts.slider = new StepSlider(theme, 0, 1, 10, volume);
  parts.slider->setObjectName(QStringLiteral("volume:") + name);
  connect(parts.slider, &StepSlider::moved, this, [this, music](double value) {
    if (music)
      context_.settings().setMusic(std::nullopt, value);
    else
      context_.settings().setEffects(std::nullopt, value);
  });
  row->addWidget(parts.slider, 1);
  parts.value = inkedLabel(volumeText(volume), theme.font(TextStyle::labelLarge, 700),
                           theme.onSurfaceVariant, false);
  parts.value->setObjectName(QStringLiteral("volumeValue:") + name);
  // Reserves room for the longest text, "100%", so the slider beside it does not change its length
  // as the number gains or loses digits. It is measured in the label's own font.
  parts.value->setMinimumWidth(
      QFontMetrics(parts.value->font()).horizontalAdvance(QStringLiteral("100%")) + theme.px(4));
  row->addWidget(parts.value);
  box->layout()->addWidget(line);
  return box;
}

QWidget* SettingsScreen::soundCard() {
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  auto* box = columnBox(theme.px(8));
  box->layout()->addWidget(volumeRow(false));
  box->layout()->addWidget(volumeRow(true));
  haptics_ = new SwitchRow(theme, QStringLiteral("haptics"), qs(texts.settingsHaptics()), QString(),
                           context_.settings().get().haptics);
  connect(haptics_, &SwitchRow::toggled, this,
          [this](bool on) { context_.settings().setHaptics(on); });
  box->layout()->addWidget(haptics_);
  return new SectionCard(theme, qs(texts.settingsSound()), nullptr, box);
}

namespace {

// The fixed second line of the credits, shown in every language.
constexpr char kLegalLine[] = "© 2026 Rovorode. All rights reserved.";

}  // namespace

QWidget* SettingsScreen::aboutCard() {
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  auto* box = columnBox(0);
  // Adds a widget with a gap above it, in unscaled units that theme.px() converts. The box itself
  // has no spacing, so the gaps can differ. The cast relies on columnBox() using a QVBoxLayout, as
  // addSpacing() is not part of QLayout.
  const auto add = [&](QWidget* w, int gapAbove) {
    if (gapAbove > 0) static_cast<QVBoxLayout*>(box->layout())->addSpacing(theme.px(gapAbove));
    box->layout()->addWidget(w);
  };
  auto* disclaimer =
      inkedLabel(qs(texts.disclaimer()), theme.font(TextStyle::bodyMedium), theme.onSurface);
  disclaimer->setObjectName(QStringLiteral("settings.disclaimer"));
  add(disclaimer, 0);
  auto* credits = inkedLabel(qs(texts.settingsMadeBy()) + QLatin1Char('\n') + qs(kLegalLine),
                             theme.font(TextStyle::bodySmall), theme.onSurfaceVariant);
  credits->setObjectName(QStringLiteral("settings.credits"));
  add(credits, 8);

  auto* licenses = outlinedButton(theme, IconKind::document, qs(texts.settingsLicenses()),
                                  QStringLiteral("licenses"));
  connect(licenses, &QPushButton::clicked, this, [this] { showLicenses(); });
  add(licenses, 12);
  auto* replay = outlinedButton(theme, IconKind::graduationCap, qs(texts.settingsReplayTutorial()),
                                QStringLiteral("replayTutorial"));
  connect(replay, &QPushButton::clicked, this, [this] { replayTutorial(); });
  add(replay, 8);
  auto* reset = outlinedButton(theme, IconKind::refresh, qs(texts.settingsResetProgress()),
                               QStringLiteral("resetProgress"));
  connect(reset, &QPushButton::clicked, this, [this] { confirmReset(); });
  add(reset, 8);
  return new SectionCard(theme, qs(texts.settingsAbout()), nullptr, box);
}

// Does nothing without an overlay host. The title and the close button lie outside the scroll
// area, so both stay in view however long the list of licences is.
void SettingsScreen::showLicenses() {
  OverlayHost* host = OverlayHost::of(this);
  if (!host) return;
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  auto* page = columnBox(theme.px(12));
  page->setObjectName(QStringLiteral("licensesPage"));
  auto* title = inkedLabel(qs(texts.settingsLicenses()), theme.font(TextStyle::titleLarge, 800),
                           theme.onSurface);
  page->layout()->addWidget(title);
  page->layout()->addWidget(
      inkedLabel(qs(texts.settingsMadeBy()) + QLatin1Char('\n') + qs(kLegalLine),
                 theme.font(TextStyle::bodyMedium), theme.onSurfaceVariant));
  auto* list = columnBox(theme.px(16));
  const std::vector<LicenseEntry> entries = context_.licenses().entries();
  for (const LicenseEntry& entry : entries) {
    auto* name = inkedLabel(entry.package, theme.font(TextStyle::titleSmall, 700), theme.onSurface);
    name->setObjectName(QStringLiteral("license.package"));
    auto* text = inkedLabel(entry.text, theme.font(TextStyle::bodySmall), theme.onSurfaceVariant);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    list->layout()->addWidget(name);
    list->layout()->addWidget(text);
  }
  auto* scroll = new PageScroll;
  scroll->setWidget(list);
  page->layout()->addWidget(scroll);
  auto* close = new QPushButton(qs(texts.close()));
  close->setObjectName(QStringLiteral("close"));
  close->setProperty("variant", "text");
  page->layout()->addWidget(close);
  // The sheet exists from here on, so the close button can be connected only now; with the sheet
  // as receiver, the connection ends along with it.
  Overlay* sheet = host->openSheet(page, 0.9);
  connect(close, &QPushButton::clicked, sheet, [sheet] { sheet->close(); });
}

// Clears the mark that the tutorial was done and does not start it. The message waits until that
// has gone through, and the host is looked up at that point.
void SettingsScreen::replayTutorial() {
  whenReady(context_.progress().setTutorialDone(false), this, [this] {
    if (OverlayHost* host = OverlayHost::of(this))
      host->showMessage(qs(context_.texts().settingsReplayTutorialDone()));
  });
}

void SettingsScreen::confirmReset() {
  // The callback holds a guarded pointer, since the page may be gone by the time the player
  // answers.
  showConfirm(context_, this, qs(context_.texts().settingsResetConfirm()),
              [self = QPointer<SettingsScreen>(this)] {
                if (self) self->resetAll();
              });
}

void SettingsScreen::resetAll() {
  // The steps run across several turns of the event loop, so a second request can arrive in the
  // middle. It is dropped until one of the two endings below clears the flag.
  if (resetting_) return;
  resetting_ = true;
  // Each step waits for the one before, so the running game's last save is finished before
  // the saves are deleted and no slot survives.
  AppContext& context = context_;
  // The shared pointer is captured by the next step, which keeps the repository alive until the
  // deletion has been started.
  std::shared_ptr<SaveRepository> saves = context.saveRepositoryPtr();
  QPointer<SettingsScreen> self(this);
  // Runs after the last step. The slot list is invalidated before the router moves on, so the next
  // page does not start from slots that have just been deleted.
  const auto done = [self] {
    if (!self) return;
    self->resetting_ = false;
    self->context_.invalidateSlots();
    self->context_.router().go(QStringLiteral("/"));
  };
  // Shared by all three steps: a failure ends the chain there, the player stays on this page, and
  // the cleared flag allows another try.
  const auto failed = [self](const QString&) {
    if (self) self->resetting_ = false;
  };
  whenReady(
      context.session().closeAndFlush(), this,
      [this, saves, done, failed] {
        whenReady(
            saves->deleteAllSlots(), this,
            [this, done, failed] { whenReady(context_.progress().reset(), this, done, failed); },
            failed);
      },
      failed);
}

}  // namespace morvane
