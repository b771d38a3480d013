#include "widgets/money_field.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "app_localizations.h"
#include "context/app_context.h"
#include "engine/validation.h"
#include "input/focus_ring.h"
#include "input/game_action.h"
#include "input/intents.h"
#include "input/pad.h"
#include "input/spatial_focus.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "ui/theme.h"
#include "widgets/controller_hints.h"
#include "widgets/dialogs.h"
#include "widgets/label_helpers.h"
#include "widgets/shapes.h"

namespace morvane {

namespace {

// The engine refuses any amount above this many hundredths.
constexpr double kLargestAmount = static_cast<double>(Validation::kMaxAmount);

constexpr QChar kComma = u',';
constexpr QChar kArabicGrouping = QChar(0x066C);

bool isDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number as the platform's standard conversion reads it: an optional sign, digits
// with an optional fraction after ".", an optional exponent. Nothing else: no grouping, no
// symbol, no blanks inside.
bool isDecimalNumber(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9')
    ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
      ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
      ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == s.size();
}

// The number; NaN when it is not one or too small for a double to tell from zero, infinity
// when it is too large for one.
double readNumber(std::string_view s) {
  if (!isDecimalNumber(s)) return std::nan("");
  const bool negative = s.front() == '-';
  if (s.front() == '+' || s.front() == '-') s.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error == std::errc::result_out_of_range) {
    const std::size_t exponent = s.find_first_of("eE");
    const bool shrinks =
        exponent != std::string_view::npos && s.size() > exponent + 1 && s[exponent + 1] == '-';
    const std::string_view whole = s.substr(0, std::min(s.find('.'), exponent));
    const bool grows = !shrinks && whole.find_first_not_of('0') != std::string_view::npos;
    if (!grows) return std::nan("");
    value = std::numeric_limits<double>::infinity();
  } else if (error != std::errc() || end != s.data() + s.size()) {
    return std::nan("");
  }
  return negative ? -value : value;
}

// Whether commas group the digits as the game writes amounts: in threes ("1,234,567") or the
// Indian way ("12,34,567"), the first group without a leading zero.
bool isGrouped(const QString& text) {
  const QStringList groups = text.split(kComma);
  if (groups.size() < 2) return false;
  for (const QString& group : groups)
    if (!isDigits(group.toStdString())) return false;
  const QString& first = groups.front();
  if (first.startsWith(u'0') || first.size() > 3 || groups.back().size() != 3) return false;
  const auto middleOf = [&](qsizetype size) {
    for (qsizetype i = 1; i + 1 < groups.size(); ++i)
      if (groups.at(i).size() != size) return false;
    return true;
  };
  return middleOf(3) || (first.size() <= 2 && middleOf(2));
}

// Whether the commas of a text with a point are those of the game's own way of writing an
// amount: all in front of the point, grouping the whole part ("1,234,567.89").
bool groupsBeforePoint(const QString& text) {
  const qsizetype point = text.indexOf(u'.');
  if (point < 0 || text.indexOf(kComma, point) >= 0) return false;
  const QString whole = text.left(point);
  return !whole.contains(kComma) || isGrouped(whole);
}

// The text with the language's separator as "." and its grouping sign as a comma, digits kept.
QString withPlainSeparators(const QString& text, QChar decimalSeparator) {
  QString out = text;
  for (QChar& c : out) {
    if (c == decimalSeparator && c != kComma)
      c = u'.';
    else if (c == kArabicGrouping)
      c = kComma;
  }
  return out;
}

// Drops every character an amount cannot hold as it is typed or pasted. Commas stay only in
// a language that writes its decimals after one, there only until a point shows that they
// group, and in any language once they and a point make a text the game cannot read: that
// text stays as typed, to be corrected rather than read as another amount.
bool isGrouping(QChar c) {
  return c == kComma || c == kArabicGrouping;
}

// Whether an amount typed where `separator` marks decimals can hold c at all.
bool amountCanHold(QChar c, QChar separator) {
  return c.isDigit() || c == u'.' || c == separator || isGrouping(c);
}

class AmountFilter final : public QValidator {
 public:
  AmountFilter(QChar separator, QObject* parent) : QValidator(parent), separator_(separator) {}

  State validate(QString& input, int& pos) const override {
    const bool decimalComma = separator_ == kComma;
    QString kept;
    kept.reserve(input.size());
    int cursor = pos;
    for (int i = 0; i < input.size(); ++i) {
      const QChar c = input.at(i);
      if (amountCanHold(c, separator_))
        kept.append(c);
      else if (i < pos)
        --cursor;
    }
    const QString plain = withPlainSeparators(kept, separator_);
    const bool keepCommas = plain.contains(u'.') ? !groupsBeforePoint(plain) : decimalComma;
    if (!keepCommas) {
      QString bare;
      bare.reserve(kept.size());
      for (int i = 0; i < kept.size(); ++i) {
        if (!isGrouping(kept.at(i)))
          bare.append(kept.at(i));
        else if (i < cursor)
          --cursor;
      }
      kept = bare;
    }
    input = kept;
    pos = std::clamp(cursor, 0, static_cast<int>(input.size()));
    return Acceptable;
  }

 private:
  QChar separator_;
};

}  // namespace

// The filled, rounded box around the symbol and the digits, outlined while it has the focus.
class FieldBox final : public QWidget {
 public:
  FieldBox(QColor fill, QColor ring, int radius, int ringWidth, QWidget* parent)
      : QWidget(parent),
        fill_(std::move(fill)),
        ring_(std::move(ring)),
        radius_(radius),
        ringWidth_(ringWidth) {}

  void setFocused(bool focused) {
    if (focused_ == focused) return;
    focused_ = focused;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double half = ringWidth_ / 2.0;
    const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    p.setPen(focused_ ? QPen(ring_, ringWidth_) : Qt::NoPen);
    p.setBrush(fill_);
    p.drawRoundedRect(box, radius_, radius_);
  }

 private:
  QColor fill_;
  QColor ring_;
  int radius_;
  int ringWidth_;
  bool focused_ = false;
};

Money parseDisplayAmount(const QString& text, const MoneyFormat& format) {
  const std::string trimmed = text.trimmed().toStdString();
  const double value = readNumber(trimmed);
  if (std::isnan(value) || value <= 0) return Money();
  const double multiplier = format.multiplier();
  if (!(multiplier > 0)) return Money();
  const double hundredths = value / multiplier * 100;
  if (std::isnan(hundredths) || !(hundredths > 0)) return Money();
  if (hundredths > kLargestAmount) return kBeyondLargestAmount;
  return format.fromDisplay(value);
}

QString displayAmountText(Money amount, const MoneyFormat& format) {
  const double x = format.toDisplay(amount);
  const bool whole = std::round(x) == x;
  return qs(fixedDecimals(x, whole ? 0 : 2));
}

double steppedDisplayAmount(double x, int direction, double largest) {
  // Rounding in the division would put 3000 between 2000 and 3000.
  constexpr double kSlack = 1e-9;
  if (!(x > 0)) x = 0;
  if (direction > 0) {
    if (x < 1) return std::min(1.0, largest);
    const double place = std::pow(10.0, std::floor(std::log10(x) + kSlack));
    const double next = (std::floor(x / place + kSlack) + 1) * place;
    return std::max(x, std::min(next, largest));
  }
  if (x <= 1) return 0;
  const double place = std::pow(10.0, std::floor(std::log10(x) + kSlack));
  const double digit = std::ceil(x / place - kSlack) - 1;
  return digit >= 1 ? digit * place : 9 * place / 10;
}

QString normalizedAmountText(const QString& typed, QChar decimalSeparator) {
  QString out;
  out.reserve(typed.size());
  for (const QChar c : typed) {
    const int digit = c.digitValue();
    if (c.isDigit() && digit >= 0 && digit <= 9)
      out.append(QChar(u'0' + digit));
    else
      out.append(c);
  }
  out = withPlainSeparators(out, decimalSeparator);
  if (!out.contains(kComma)) return out;
  // With a point, commas can only group; any other mix stays unreadable.
  if (out.contains(u'.')) return groupsBeforePoint(out) ? out.remove(kComma) : out;
  // A comma reads as the decimal point only where the language writes one and it cannot
  // group: the game itself writes "1,157" for a thousand and more.
  const bool decimal = decimalSeparator == kComma && out.count(kComma) == 1 && !isGrouped(out);
  if (decimal) return out.replace(kComma, u'.');
  if (decimalSeparator != kComma || isGrouped(out)) out.remove(kComma);
  return out;
}

bool mixesSeparators(const QString& amountText) {
  return amountText.contains(u'.') && amountText.contains(kComma);
}

MoneyField::MoneyField(AppContext& context, const QString& key, const QString& label,
                       bool autofocus, QWidget* parent)
    : QWidget(parent), context_(context), autofocus_(autofocus) {
  setObjectName(key);
  const Theme& theme = *context.theme().get();
  separator_ = QLocale(QString::fromStdString(context.language().get())).decimalPoint().at(0);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(theme.px(6));

  caption_ = new QLabel(label, this);
  caption_->setObjectName(key + QStringLiteral(".label"));
  caption_->setFont(theme.font(TextStyle::labelLarge));
  alignToSide(caption_, Qt::AlignLeading);
  tint(caption_, theme.onSurfaceVariant);
  column->addWidget(caption_);

  box_ = new FieldBox(theme.inputFill, theme.primary, theme.px(12), theme.px(2), this);
  box_->setObjectName(key + QStringLiteral(".box"));
  auto* row = new QHBoxLayout(box_);
  const int inset = theme.px(12);
  row->setContentsMargins(inset, theme.px(8), inset, theme.px(8));
  row->setSpacing(0);

  const QString symbol = qs(context.moneyFormat().get().symbol()).trimmed();
  prefix_ = new QLabel(symbol + u' ', box_);
  prefix_->setObjectName(key + QStringLiteral(".prefix"));
  prefix_->setFont(theme.font(TextStyle::bodyLarge));
  tint(prefix_, theme.onSurfaceVariant);
  row->addWidget(prefix_);

  editor_ = new QLineEdit(box_);
  editor_->setObjectName(key + QStringLiteral(".input"));
  editor_->setAccessibleName(label);
  editor_->setFont(theme.font(TextStyle::bodyLarge));
  editor_->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText);
  editor_->setValidator(new AmountFilter(separator_, editor_));
  editor_->setFrame(false);
  editor_->setStyleSheet(QStringLiteral(
      "QLineEdit { background: transparent; border: none; padding: 0px; margin: 0px; }"));
  editor_->installEventFilter(this);
  // The box outlines itself while the digits have the focus: no second ring around them.
  editor_->setProperty(kOwnFocusProperty, true);
  alignDigits();
  setFocusProxy(editor_);
  // A click on the box beside the digits (the symbol, the padding) still edits. The policy
  // comes first: set on a widget with a proxy, it passes to the proxy, and the digits would
  // take the focus only by a click, never by Tab.
  box_->setFocusPolicy(Qt::ClickFocus);
  box_->setFocusProxy(editor_);
  box_->setCursor(Qt::IBeamCursor);
  row->addWidget(editor_, 1);
  column->addWidget(box_);

  unreadableMessage_ = qs(context.texts().amountUnreadable());
  error_ = tintedLabel(theme, unreadableMessage_, TextStyle::bodySmall, std::nullopt,
                       theme.status.negative);
  error_->setObjectName(key + QStringLiteral(".error"));
  error_->hide();
  column->addWidget(error_);

  // Only the field the player is on tells how a pad enters its amount.
  hints_ = new QWidget(this);
  hints_->setObjectName(key + QStringLiteral(".hints"));
  const AppLocalizations& texts = context.texts();
  // Made inside its holder: shown at once in pad play, it would open as a window of its own.
  auto* hints = new ControllerHints({{{PadButton::dpadLeft}, qs(texts.hintAmountStep())},
                                     {{PadButton::a}, qs(texts.hintNumberPad())}},
                                    context.inputMode().state(), context.isTv(),
                                    context.padFamily().state(), context.theme(), hints_);
  auto* hintLine = new QHBoxLayout(hints_);
  hintLine->setContentsMargins(0, 0, 0, 0);
  hintLine->addWidget(hints, 0, Qt::AlignLeading);
  hintLine->addStretch(1);
  hints_->hide();
  column->addWidget(hints_);
  padHints_ = hints;
  // Heard after the hints themselves, which show in pad play alone.
  modeWatch_ = context.inputMode().state().watch([this](InputMode) { showHints(); });

  IntentHandlers::of(editor_).on<StepIntent>(
      [this](const StepIntent& intent) { stepAmount(intent.step); });
  IntentHandlers::of(editor_).on<ActivateIntent>(
      [this](const ActivateIntent&) { openNumberPad(); });

  connect(editor_, &QLineEdit::textChanged, this, [this] {
    showReading();
    Q_EMIT changed(amountText());
  });
}

void MoneyField::stepAmount(int direction) {
  const MoneyFormat& format = context_.moneyFormat().get();
  const double largest = std::floor(format.toDisplay(Money(Validation::kMaxAmount)) * (1 - 1e-12));
  const double now = format.toDisplay(std::min(amount(format), Money(Validation::kMaxAmount)));
  const double next = steppedDisplayAmount(now, direction, largest);
  if (next == now && !editor_->text().isEmpty()) return;
  setAmountText(QString::number(static_cast<qint64>(std::llround(next))));
}

void MoneyField::buildNumberPad() {
  const Theme& theme = *context_.theme().get();
  const QString key = objectName() + QStringLiteral(".pad");
  pad_ = new QWidget(this);
  pad_->setObjectName(key);
  // A number pad reads the same way in every language.
  pad_->setLayoutDirection(Qt::LeftToRight);
  auto* grid = new QGridLayout(pad_);
  grid->setContentsMargins(0, theme.px(2), 0, theme.px(2));
  grid->setSpacing(theme.px(6));
  const auto add = [&](const QString& label, const QString& name, int row, int col, int span,
                       auto onClick) {
    QPushButton* button = lookButton(label, ButtonLook::tonal, key + u':' + name);
    button->setFont(theme.font(TextStyle::titleMedium, 700));
    connect(button, &QPushButton::clicked, this, onClick);
    grid->addWidget(button, row, col, 1, span);
  };
  constexpr const char* kDigits = "789456123";
  for (int i = 0; i < 9; ++i) {
    const QString digit{QChar(kDigits[i])};
    add(digit, digit, i / 3, i % 3, 1, [this, digit] { typeAtEnd(digit); });
  }
  const QString point(separator_);
  add(point, QStringLiteral("point"), 3, 0, 1, [this, point] {
    if (!amountText().contains(u'.'))
      typeAtEnd(editor_->text().isEmpty() ? QStringLiteral("0") + point : point);
  });
  add(QStringLiteral("0"), QStringLiteral("0"), 3, 1, 1,
      [this] { typeAtEnd(QStringLiteral("0")); });
  add(QStringLiteral("\u232B"), QStringLiteral("erase"), 3, 2, 1, [this] {
    editor_->end(false);
    editor_->backspace();
  });
  add(qs(context_.texts().done()), QStringLiteral("done"), 4, 0, 3, [this] { closeNumberPad(); });
  // B on a key closes the pad, not the dialog around it.
  IntentHandlers::of(pad_).on<DismissIntent>([this](const DismissIntent&) { closeNumberPad(); });
  auto* column = static_cast<QVBoxLayout*>(layout());
  column->insertWidget(column->indexOf(box_) + 1, pad_);
}

void MoneyField::openNumberPad() {
  if (!editor_->isEnabled() || editor_->isReadOnly()) return;
  if (!pad_) buildNumberPad();
  pad_->show();
  if (auto* middle = pad_->findChild<QPushButton*>(objectName() + QStringLiteral(".pad:5"))) {
    middle->setFocus(Qt::OtherFocusReason);
    revealInScrollAreas(pad_);
  }
}

void MoneyField::closeNumberPad() {
  if (!pad_) return;
  editor_->setFocus(Qt::OtherFocusReason);
  pad_->hide();
}

void MoneyField::typeAtEnd(const QString& text) {
  editor_->deselect();
  editor_->end(false);
  editor_->insert(text);
}

void MoneyField::showHints() {
  // Empty, the line would still take its gap below the field: the form would grow as the field
  // takes the focus.
  hints_->setVisible(editor_->hasFocus() && padHints_->isVisibleTo(hints_));
}

bool MoneyField::unreadable() const {
  return mixesSeparators(amountText());
}

void MoneyField::showReading() {
  error_->setVisible(unreadable());
}

QString MoneyField::amountText() const {
  return normalizedAmountText(editor_->text(), separator_);
}

void MoneyField::setAmountText(const QString& text) {
  editor_->setText(text);
}

QString MoneyField::prefix() const {
  return prefix_->text();
}

void MoneyField::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (autofocus_ && !focusedOnce_) {
    focusedOnce_ = true;
    QPointer<QLineEdit> target = editor_;
    QTimer::singleShot(0, this, [target] {
      if (target && target->isVisible()) target->setFocus(Qt::OtherFocusReason);
    });
  }
}

bool MoneyField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      restyle(event->type() == QEvent::FocusIn);
      showHints();
    }
    // A key that types nothing an amount can hold would still replace the selection with
    // nothing: the player's amount would vanish for a stray key.
    if (event->type() == QEvent::KeyPress && editor_->hasSelectedText()) {
      const auto* key = static_cast<const QKeyEvent*>(event);
      const QString typed = key->text();
      const bool command = key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
      if (!command && !typed.isEmpty() && typed.at(0).isPrint() &&
          std::none_of(typed.begin(), typed.end(),
                       [this](QChar c) { return amountCanHold(c, separator_); }))
        return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MoneyField::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange) alignDigits();
  QWidget::changeEvent(event);
}

void MoneyField::alignDigits() {
  // Digits read left to right even in Arabic, which would leave them on the far side of the
  // field; they belong next to the symbol, on the start side.
  const Qt::Alignment side = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
  editor_->setAlignment(side | Qt::AlignAbsolute | Qt::AlignVCenter);
}

void MoneyField::restyle(bool focused) {
  box_->setFocused(focused);
}

}  // namespace morvane
