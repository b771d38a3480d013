// Renders the screens' shared controls and dialogs to a PNG, so that developers can look at
// them in each theme and direction. Not part of the game.
//
//   morvane_widget_gallery --scene form --theme dark --lang ar --size 900x800 --out form.png
//   scenes: controls (cards, rows, tags, stars, sparklines, sliders, lesson, locked notice),
//           form (an amount form over the controls), confirm (a confirmation and a refusal
//           message), info (a glossary term's dialog), icons (every painted icon at 24 and 48)
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cstdio>

#include "app/morvane_app.h"
#include "app_localizations.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "persistence/prefs_store.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "state/settings.h"
#include "support/test_app.h"
#include "texts/engine_texts.h"
#include "ui/fonts.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "ui/theme.h"
#include "widgets/cards.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/info_button.h"
#include "widgets/layouts.h"
#include "widgets/lesson_card.h"
#include "widgets/money_field.h"
#include "widgets/sparkline.h"
#include "widgets/star_count.h"
#include "widgets/step_slider.h"
#include "widgets/tag.h"

using namespace morvane;

namespace {

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

// Builds four sample rows that differ in value, colour and format flags. The colour sign passed to
// gainColor is separate from the amount, so a changed sample needs both kept in step: -98050 goes
// with -1.
QWidget* rows(const Theme& theme, const AppLocalizations& texts, const MoneyFormat& money) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(
      new KeyValueRow(theme, qs(texts.amountLabel()), qs(money.format(Money(250000)))));
  column->addWidget(new KeyValueRow(theme, qs(texts.installment()),
                                    qs(money.format(Money(1234567), false)), gainColor(theme, 1),
                                    false));
  column->addWidget(new KeyValueRow(theme, qs(texts.priceLabel()),
                                    qs(money.format(Money(-98050), true, true)),
                                    gainColor(theme, -1), true));
  // The value joins a twelve-digit amount with two more texts, which makes this row far longer
  // than the others and shows how a row copes when its content does not fit easily.
  column->addWidget(new KeyValueRow(theme, qs(texts.lockedFeature()),
                                    qs(money.format(Money(123456789012))) + QStringLiteral(" · ") +
                                        qs(texts.lessonGotIt()) + QStringLiteral(" · ") +
                                        qs(texts.lockedFeature())));
  return body;
}

// Reads the theme and money format once, while building, so the settings must be in place before
// the router asks for this page.
QWidget* controlsPage(AppContext& context) {
  const Theme& theme = *context.theme().get();
  const AppLocalizations& texts = context.texts();
  const MoneyFormat money = context.moneyFormat().get();

  auto* page = new QWidget;
  // The role is a dynamic property for style sheet selectors. It is set before the page is first
  // shown, since a property changed after styling does not restyle a widget by itself.
  page->setProperty("role", "screen");
  page->setAttribute(Qt::WA_StyledBackground);
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  // Lets the inner widget follow the viewport's width, so the controls reflow with --size instead
  // of staying at their preferred width.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(theme.px(16), theme.px(16), theme.px(16), theme.px(16));
  column->setSpacing(theme.px(12));

  // The info scene in main looks for an InfoButton named info:fd and clicks it. Without this
  // button that scene would show the page with no dialog.
  column->addWidget(new SectionCard(theme, qs(texts.amountLabel()), new InfoButton(context, "fd"),
                                    rows(theme, texts, money)));

  auto* marks = new QWidget;
  auto* markRows = new QVBoxLayout(marks);
  markRows->setContentsMargins(0, 0, 0, 0);
  markRows->setSpacing(theme.px(10));
  auto* tags = new QWidget;
  auto* tagFlow = new FlowLayout(tags, theme.px(6));
  tagFlow->addWidget(new Tag(theme, qs(texts.maxLabel())));
  tagFlow->addWidget(new Tag(theme, qs(texts.lockedFeature()), theme.status.caution));
  tagFlow->addWidget(new Tag(theme, QStringLiteral("-4.2%"), theme.status.negative));
  tagFlow->addWidget(new Tag(theme, QStringLiteral("+12.0%"), theme.status.positive));
  markRows->addWidget(tags);
  auto* stars = new QHBoxLayout;
  stars->setSpacing(theme.px(12));
  stars->addWidget(new StarCount(theme, 3, 18, QStringLiteral("3")));
  stars->addWidget(new StarCount(theme, 2, 14));
  stars->addWidget(new StarCount(theme, 0, 18));
  // The stretch takes the spare width, so the star counts keep their own size at the leading edge,
  // which is the right one in a right-to-left language.
  stars->addStretch(1);
  markRows->addLayout(stars);
  auto* lines = new QHBoxLayout;
  lines->setSpacing(theme.px(12));
  // This series ends above its start (10 to 14) and the next ends below it (10 to 9), so both
  // directions are in the picture.
  lines->addWidget(new Sparkline(theme, {10, 11, 10.5, 12, 13, 12.5, 14}, 72, 28));
  lines->addWidget(new Sparkline(theme, {10, 12, 9}, 90, 44));
  // All points are equal, so the range is 5 - 5 = 0, the case where scaling by the range would
  // divide by zero.
  lines->addWidget(new Sparkline(theme, {5, 5, 5}, 90, 44));
  lines->addWidget(
      new Sparkline(theme, {3, 4, 3.5, 5, 4.8, 6}, 120, 44, QColor::fromRgba(0xFFB7791F)));
  lines->addStretch(1);
  markRows->addLayout(lines);
  // The three sliders differ in their third argument: 18, 0 and no value at all. Zero and
  // std::nullopt are distinct inputs, so each has its own sample.
  markRows->addWidget(new StepSlider(theme, 6, 60, 18, 12));
  markRows->addWidget(new StepSlider(theme, 6, 8, 0, 7));
  markRows->addWidget(new StepSlider(theme, 0.01, 1.0, std::nullopt, 0.4));
  column->addWidget(new SectionCard(theme, QString(), nullptr, marks));

  // The minimum height is needed because the stretch below takes the column's spare height, which
  // would leave the gate only what its own size hints ask for.
  auto* gated = new LessonGate(context, {"bank.rd", "bank.fd"}, new Locked(theme, texts));
  gated->setMinimumHeight(theme.px(320));
  column->addWidget(gated);
  column->addStretch(1);
  // The layout has to be on the inner widget before this call, as QScrollArea requires. The scroll
  // area then owns the widget.
  scroll->setWidget(inner);
  outer->addWidget(scroll);
  return page;
}

// Every painted icon, numbered by kind, at 24 and at 48 in the text colour and the primary one.
QWidget* iconsPage(AppContext& context) {
  const Theme& theme = *context.theme().get();
  auto* page = new QWidget;
  page->setProperty("role", "screen");
  page->setAttribute(Qt::WA_StyledBackground);
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(theme.px(16), theme.px(16), theme.px(16), theme.px(16));
  grid->setSpacing(theme.px(10));
  constexpr int kColumns = 6;
  // Kinds are taken as consecutive values from 0. Kind 14 lands in row 14 / 6 = 2, column 14 % 6 =
  // 2.
  for (int k = 0; k < kIconKindCount; ++k) {
    auto* cell = new QWidget;
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(theme.px(6));
    auto* number = new QLabel(QString::number(k));
    // One-digit and two-digit numbers get the same least width, so the icons line up down each
    // column.
    number->setMinimumWidth(theme.px(18));
    line->addWidget(number);
    // The first element names std::pair because the list's element type is deduced from it; the
    // second, a bare brace list, only converts to that type.
    for (const auto& [side, colour] : {std::pair{24, theme.onSurface}, {48, theme.primary}}) {
      auto* icon = new QLabel;
      const int px = theme.px(side);
      icon->setPixmap(paintedIcon(static_cast<IconKind>(k), colour).pixmap(QSize(px, px)));
      line->addWidget(icon);
    }
    line->addStretch(1);
    grid->addWidget(cell, k / kColumns, k % kColumns);
  }
  // Gives the spare height to a row past the last icon, keeping the icons packed at the top. With
  // 14 kinds the last icon is in row 2 and the stretch in row 3; with 12 they are rows 1 and 3,
  // and row 2 stays empty.
  grid->setRowStretch(kIconKindCount / kColumns + 1, 1);
  return page;
}

// Opens a dialog whose builder lambda runs again on every rebuild. Plain rows are made anew each
// time, while widgets passed through keep are held under a key. The context is captured by
// reference and must outlive the dialog.
void openForm(AppContext& context, QWidget* origin) {
  showFormDialog(
      context, origin, qs(context.texts().amountLabel()),
      [&context](FormBody& body) {
        const Theme& theme = body.theme();
        const AppLocalizations& texts = context.texts();
        // The field asks for a rebuild on each change, so it must survive that rebuild: a new
        // field each time would lose the typed text and the focus. The key must stay unique within
        // the form.
        auto* amount = body.keep(QStringLiteral("amount"), [&] {
          auto* field = new MoneyField(context, QStringLiteral("amount"), qs(texts.amountLabel()));
          QObject::connect(field, &MoneyField::changed, &body, &FormBody::rebuild);
          return field;
        });
        body.add(amount);
        body.addSpacing(8);
        // The pointer is captured by value because this callback runs after the builder has
        // returned, when a reference to the local variable would dangle.
        body.add(new QuickAmounts(theme, texts, cashOf(context), [amount, &context](Money m) {
          amount->setAmountText(displayAmountText(m, fmtOf(context)));
        }));
        body.addSpacing(8);
        // Kept so that a rebuild caused by the amount leaves the slider where the user put it. Its
        // own movement is not connected to a rebuild here.
        auto* term =
            body.keep(QStringLiteral("term"), [&] { return new StepSlider(theme, 6, 60, 18, 12); });
        body.add(term);
        const MoneyFormat money = fmtOf(context);
        // Repeats the amount read from the field, so a change in the typed text becomes visible
        // after the rebuild. The slider's value plays no part in it.
        body.add(new KeyValueRow(theme, qs(texts.installment()),
                                 qs(money.format(amount->amount(money))), std::nullopt, true));
        body.add(new PreviewLine(theme, qs(money.format(Money(1250), true, true)),
                                 theme.status.positive));
        // A fixed sample refusal with a minimum of 50000, shown whatever amount is typed.
        body.add(new PreviewLine(
            theme,
            qs(violationText(texts, context.terms().get(),
                             Violation("belowMinimum", Json{{"minimum", 50000}}), money)),
            theme.status.negative));
      },
      [](FormBody&) { return false; });
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform plugin on construction. A value
  // already in the environment wins, so the tool can also run on a real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOptions({{"scene", "controls, form, confirm, info or icons.", "name", "controls"},
                     {"size", "Window size WxH.", "size", "900x800"},
                     {"theme", "light or dark.", "theme", "light"},
                     {"lang", "Language code.", "code", "en"},
                     {"scale", "Interface scale setting.", "factor", "1"},
                     {"typed", "Text typed into the amount field.", "text", "1,250.5"},
                     {"out", "PNG file to write.", "file", "gallery.png"}});
  parser.addHelpOption();
  parser.process(app);

  registerFonts(AssetBundle(QStringLiteral(MORVANE_SOURCE_DIR)));
  // Declared before the window, so it is destroyed after it and the widgets never outlive the
  // context they refer to.
  testing_support::TestApp testApp;
  AppContext& context = testApp.context();
  auto& settings = context.settings();
  settings.setLanguage(parser.value("lang").toStdString());
  settings.setThemeMode(parser.value("theme") == QStringLiteral("dark") ? ThemeMode::dark
                                                                        : ThemeMode::light);
  settings.setUiScale(parser.value("scale").toDouble());
  auto started = context.session().start("first_tarnel");
  // Waits a fixed time, not for the result: a start that takes longer than this ends the tool with
  // code 1 and no picture.
  testing_support::settleFor(300);
  if (!started.isFinished()) {
    std::fprintf(stderr, "the game did not start\n");
    return 1;
  }

  // "900x800" gives 900 and 800. QStringList::value returns an empty string for a missing part, so
  // "900" alone gives a height of 0 instead of an out-of-range access.
  const QStringList size = parser.value("size").split(u'x');
  MorvaneApp root(context);
  root.resize(size.value(0).toInt(), size.value(1).toInt());
  // A location outside the route table shows the fallback page: here, the gallery.
  const bool icons = parser.value("scene") == QStringLiteral("icons");
  // Set before the navigation below, which needs it. The scene flag is captured by value; form,
  // confirm and info all open over the controls page.
  context.router().setFallbackBuilder([&context, icons](const RouteMatch&) {
    return icons ? iconsPage(context) : controlsPage(context);
  });
  context.router().go(QStringLiteral("/gallery"));
  root.show();
  testing_support::settleFor(300);

  const QString scene = parser.value("scene");
  if (scene == QStringLiteral("form")) {
    openForm(context, &root);
    testing_support::settleFor(100);
    // Typing happens after the dialog is built, so the text goes through the field's change signal
    // and the form's rebuild. The field is found by its object name.
    if (auto* field = root.findChild<MoneyField*>(QStringLiteral("amount")))
      field->setAmountText(parser.value("typed"));
  } else if (scene == QStringLiteral("confirm")) {
    showConfirm(
        context, &root,
        qs(context.texts().breakConfirm(context.moneyFormat().get().format(Money(1234500), false))),
        [] {});
    // Shown while the confirmation is still open, so one picture holds both.
    showViolations(context, &root, {Violation("insufficientCash"), Violation("noGame")});
  } else if (scene == QStringLiteral("info")) {
    if (auto* info = root.findChild<InfoButton*>(QStringLiteral("info:fd"))) info->click();
  }
  testing_support::settleFor(400);

  const QString out = parser.value("out");
  // QPixmap::save picks the format from the file's suffix and returns false for an unknown one or
  // an unwritable path.
  if (!root.grab().save(out)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
    return 1;
  }
  std::printf("%s\n", qPrintable(out));
  // Both flushes are asynchronous: the settling time below lets them proceed, and the wait for
  // preference writes comes last so that it also covers writes they have queued by then.
  auto flushed = context.session().closeAndFlush();
  auto progress = context.progress().flushed();
  testing_support::settleFor(200);
  context.prefs().waitForWrites();
  return 0;
}
