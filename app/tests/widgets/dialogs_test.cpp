/*
 * Drives the form dialog, the confirmation and the quick amount chips against a started game, from
 * the click or key to the command the session records. The fixture puts an overlay layer on a
 * window and starts a session; a test then opens a dialog, reaches its pieces by object name in
 * the topmost overlay, and reads the overlay depth, the message and the command count. A form's
 * body is built by a callback that runs again on each rebuild, and widgets taken through keep()
 * survive while the rest is replaced. Layout tests change what that callback adds and measure the
 * card again.
 */
#include "widgets/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>
#include <map>

#include "app_localizations.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "support/fake_clock.h"
#include "support/queued_work.h"
#include "support/test_app.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"
#include "widgets/cards.h"
#include "widgets/money_field.h"

namespace morvane {
namespace {

using testing_support::closeGame;
using testing_support::FakeClock;
using testing_support::TestApp;
using testing_support::waitUntil;

// Amounts are in hundredths. For 123456 the tenth is 12345.6, rounded to 12346 and cut to 12300;
// the quarter is 30864, cut to 30800; the half is 61728, cut to 61700. The maximum is handed over
// uncut.
TEST(QuickAmounts, PickPercentagesInWholeUnitsAndMaxInFull) {
  struct Case {
    std::int64_t max;
    std::vector<std::int64_t> picks;
  };
  // A maximum as small as 50 cuts each share to 0 but still gives four picks, with the maximum
  // itself last; 0 and negative amounts give none.
  const Case cases[] = {
      {123456, {12300, 30800, 61700, 123456}},
      {50, {0, 0, 0, 50}},
      {1, {0, 0, 0, 1}},
      {0, {}},
      {-500, {}},
      // 199.9, 499.75 and 999.5 hundredths round to whole hundredths first (999.5 to even 1000),
      // then lose what is below a whole unit.
      {1999, {200, 500, 1000, 1999}},
      {1995, {200, 400, 900, 1995}},  // 199.5 to 200, 498.75 to 499, 997.5 to 998
      {1000000000000000, {100000000000000, 250000000000000, 500000000000000, 1000000000000000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "max " << c.max);
    std::vector<std::int64_t> picks;
    for (const Money m : quickAmountPicks(Money(c.max)))
      picks.push_back(m.value());
    EXPECT_EQ(picks, c.picks);
  }
}

TEST(QuickAmounts, ChipsHandTheirAmountOverAndNoneShowWithoutAMaximum) {
  TestApp app;
  const Theme theme = buildTheme(Brightness::light, false);
  std::vector<std::int64_t> picked;
  QuickAmounts chips(theme, app.context().texts(), Money(123456),
                     [&](Money m) { picked.push_back(m.value()); });
  chips.resize(400, 100);
  chips.show();
  const char* keys[] = {"quick:10", "quick:25", "quick:50", "quick:max"};
  for (const char* key : keys) {
    auto* chip = chips.findChild<QPushButton*>(QString::fromLatin1(key));
    ASSERT_TRUE(chip) << key;
    QTest::mouseClick(chip, Qt::LeftButton);
  }
  EXPECT_EQ(picked, (std::vector<std::int64_t>{12300, 30800, 61700, 123456}));
  EXPECT_EQ(chips.findChild<QPushButton*>(QStringLiteral("quick:max"))->text().toStdString(),
            app.context().texts().maxLabel());

  // Without chips the widget asks for no height of its own, so an empty row takes no room in a
  // form.
  QuickAmounts none(theme, app.context().texts(), Money(0), [](Money) {});
  EXPECT_TRUE(none.findChildren<QPushButton*>().isEmpty());
  EXPECT_EQ(none.sizeHint().height(), 0);
}

TEST(QuickAmounts, WrapIntoRowsAndMirrorRightToLeft) {
  TestApp app;
  const Theme theme = buildTheme(Brightness::light, false);
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    QWidget holder;
    holder.setLayoutDirection(direction);
    auto* chips = new QuickAmounts(
        theme, app.context().texts(), Money(100000), [](Money) {}, &holder);
    auto* first = chips->findChild<QPushButton*>(QStringLiteral("quick:10"));
    auto* second = chips->findChild<QPushButton*>(QStringLiteral("quick:25"));
    auto* last = chips->findChild<QPushButton*>(QStringLiteral("quick:max"));
    // Narrow enough for two chips a row.
    const int width = first->sizeHint().width() + second->sizeHint().width() + theme.px(6) + 4;
    // The width is two chips, the gap between them and 4 pixels to spare, so a third chip does not
    // fit beside them. No layout manages the holder, so the height has to be asked for and set by
    // hand.
    chips->setGeometry(0, 0, width, chips->heightForWidth(width));
    holder.show();
    ASSERT_TRUE(waitUntil([&] { return last->isVisible(); }, 500));
    EXPECT_EQ(first->y(), second->y());
    EXPECT_GT(last->y(), first->y()) << "a second row";
    EXPECT_GE(chips->height(), last->geometry().bottom());
    if (direction == Qt::LeftToRight)
      EXPECT_LT(first->x(), second->x());
    else
      EXPECT_GT(first->x(), second->x());
  }
}

// A window with its overlay layer, and a game of the first level.
class DialogTest : public ::testing::Test {
 protected:
  // Starting a game is asynchronous, so this waits and then checks that the session is there: the
  // helpers below dereference it without asking.
  void SetUp() override {
    host_ = std::make_unique<OverlayHost>(&root_, clock_);
    button_ = new QPushButton(QStringLiteral("open"), &root_);
    root_.resize(900, 700);
    root_.show();
    auto started = context().session().start("first_tarnel");
    ASSERT_TRUE(waitUntil([&] { return started.isFinished(); }, 10000));
    ASSERT_TRUE(context().session().get().has_value());
  }
  void TearDown() override { closeGame(context()); }

  AppContext& context() { return app_.context(); }
  OverlayHost& host() { return *host_; }
  // Counts the commands the session has recorded; a refused one does not show up here. Valid only
  // while a game is open.
  std::size_t commandsSent() { return context().session().get()->commands.size(); }

  // A fixed deposit of the typed amount, as the bank's form would send it.
  QFuture<void> openDepositForm(int* builds = nullptr) {
    // The callbacks outlive this function, as the form stays open after it returns. They hold the
    // context, which the fixture owns, by reference and the button by pointer; a builds counter
    // passed in must live as long as the form.
    AppContext& ctx = context();
    QPushButton* origin = button_;
    return showFormDialog(
        ctx, origin, QStringLiteral("Fixed deposit"),
        [&ctx, builds](FormBody& body) {
          if (builds) ++*builds;
          // The factory runs on the first build only; later builds get the same field back, with
          // its text, cursor and focus. The connection is made in there for the same reason: made
          // on each build, one keystroke would soon ask for several rebuilds.
          auto* amount = body.keep(QStringLiteral("amount"), [&] {
            auto* field = new MoneyField(ctx, QStringLiteral("amount"), QStringLiteral("Amount"));
            QObject::connect(field, &MoneyField::changed, &body, &FormBody::rebuild);
            return field;
          });
          body.add(amount);
          // Not kept, so the chips are made anew on each build from the cash of that moment. The
          // amount they write goes through the field, whose change then rebuilds the form.
          body.add(
              new QuickAmounts(body.theme(), ctx.texts(), cashOf(ctx), [amount, &ctx](Money m) {
                amount->setAmountText(displayAmountText(m, ctx.moneyFormat().get()));
              }));
          const Money typed = amount->amount(fmtOf(ctx));
          auto* preview = new PreviewLine(body.theme(), displayAmountText(typed, fmtOf(ctx)));
          preview->setObjectName(QStringLiteral("preview"));
          body.add(preview);
        },
        [&ctx, origin](FormBody& body) {
          // The field is fetched by its key, since this callback runs outside the build that made
          // it. The result of the command decides whether the form closes: a refusal keeps it
          // open.
          const Money amount = body.kept<MoneyField>(QStringLiteral("amount"))->amount(fmtOf(ctx));
          return runCommand(ctx, origin, Command("p1", OpenFd{amount, 12}));
        });
  }

  // Looked up afresh in the topmost overlay on each call; null when nothing is open.
  QLineEdit* amountEditor() {
    Overlay* top = host().top();
    return top ? top->findChild<QLineEdit*>(QStringLiteral("amount.input")) : nullptr;
  }
  QPushButton* action(const char* key) {
    Overlay* top = host().top();
    return top ? top->findChild<QPushButton*>(QString::fromLatin1(key)) : nullptr;
  }

  // An amount the engine accepts for a deposit.
  Money goodDeposit() {
    // Cash is in hundredths, so dividing by 200 gives half of it in whole units: 123456 / 200 =
    // 617 units. The engine is asked at once, so a rule that refuses this amount is reported here
    // and not first in the middle of a test.
    const auto state = currentState(context());
    const Money half = Money::units(cashOf(context()).value() / 200);
    EXPECT_TRUE(context().engine().validate(*state, Command("p1", OpenFd{half, 12})).empty());
    return half;
  }

  TestApp app_;
  FakeClock clock_;
  QWidget root_;
  // Declared after the window and the clock, so it is destroyed before both.
  std::unique_ptr<OverlayHost> host_;
  QPushButton* button_ = nullptr;
};

TEST_F(DialogTest, ARefusedConfirmKeepsTheFormOpenWithItsInputAndCancelSendsNothing) {
  QFuture<void> closed = openDepositForm();
  ASSERT_EQ(host().depth(), 1);
  QLineEdit* editor = amountEditor();
  ASSERT_TRUE(editor);
  ASSERT_TRUE(waitUntil([&] { return editor->hasFocus(); }, 1000)) << "the amount takes the focus";
  QTest::keyClicks(editor, QStringLiteral("1"));

  QTest::mouseClick(action("confirm"), Qt::LeftButton);
  EXPECT_EQ(host().depth(), 1) << "still open";
  EXPECT_EQ(amountEditor(), editor);
  EXPECT_EQ(editor->text(), QStringLiteral("1"));
  EXPECT_FALSE(host().message().isEmpty()) << "the refusal is told";
  EXPECT_EQ(commandsSent(), 0u);
  EXPECT_FALSE(closed.isFinished());

  QTest::mouseClick(action("cancel"), Qt::LeftButton);
  EXPECT_EQ(host().depth(), 0);
  EXPECT_EQ(commandsSent(), 0u);
  EXPECT_TRUE(waitUntil([&] { return closed.isFinished(); }, 1000));
}

TEST_F(DialogTest, AnAcceptedConfirmClosesTheForm) {
  const Money amount = goodDeposit();
  QFuture<void> closed = openDepositForm();
  QTest::keyClicks(amountEditor(), displayAmountText(amount, fmtOf(context())));
  const Money cashBefore = cashOf(context());
  QTest::mouseClick(action("confirm"), Qt::LeftButton);
  EXPECT_EQ(host().depth(), 0);
  EXPECT_EQ(commandsSent(), 1u);
  EXPECT_EQ(cashOf(context()), cashBefore - amount);
  EXPECT_TRUE(host().message().isEmpty());
  EXPECT_TRUE(waitUntil([&] { return closed.isFinished(); }, 1000));
}

TEST_F(DialogTest, EnterInTheFieldConfirmsAndEnterOnCancelCancels) {
  const Money amount = goodDeposit();
  openDepositForm();
  QLineEdit* editor = amountEditor();
  QTest::keyClicks(editor, displayAmountText(amount, fmtOf(context())));
  // The key goes to the field and not to the button, so the form has to treat Return there as its
  // confirm.
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(host().depth(), 0);
  EXPECT_EQ(commandsSent(), 1u);

  openDepositForm();
  QTest::keyClicks(amountEditor(), displayAmountText(amount, fmtOf(context())));
  // With the focus on Cancel the same key has to press that button and not confirm the form, which
  // would send the amount typed above.
  action("cancel")->setFocus();
  QTest::keyClick(action("cancel"), Qt::Key_Return);
  EXPECT_EQ(host().depth(), 0);
  EXPECT_EQ(commandsSent(), 1u) << "nothing more was sent";
}

TEST_F(DialogTest, ATapOutsideOrEscapeClosesTheFormWithoutACommand) {
  const Money amount = goodDeposit();
  for (const bool outside : {true, false}) {
    SCOPED_TRACE(outside ? "tap outside" : "escape");
    openDepositForm();
    QTest::keyClicks(amountEditor(), displayAmountText(amount, fmtOf(context())));
    // The overlay covers the window and the card stands in its middle, so 3 pixels from the corner
    // is beside the card.
    if (outside)
      QTest::mouseClick(host().top(), Qt::LeftButton, {}, QPoint(3, 3));
    else
      QTest::keyClick(amountEditor(), Qt::Key_Escape);
    EXPECT_EQ(host().depth(), 0);
    EXPECT_EQ(commandsSent(), 0u);
  }
}

TEST_F(DialogTest, RebuildsFollowTheInputAndKeepTheFieldWithItsFocus) {
  int builds = 0;
  openDepositForm(&builds);
  EXPECT_EQ(builds, 1);
  QLineEdit* editor = amountEditor();
  ASSERT_TRUE(waitUntil([&] { return editor->hasFocus(); }, 1000));
  // The first build came with opening and each of the two characters brings one more, 1 + 2 = 3.
  QTest::keyClicks(editor, QStringLiteral("25"));
  EXPECT_EQ(builds, 3) << "one build a keystroke";
  EXPECT_EQ(amountEditor(), editor) << "the same field";
  EXPECT_TRUE(editor->hasFocus());
  EXPECT_EQ(editor->cursorPosition(), 2);
  // The pieces of earlier builds are deleted later.
  waitUntil([&] {
    return host().top()->findChildren<PreviewLine*>(QStringLiteral("preview")).size() == 1;
  });
  const auto previews = host().top()->findChildren<PreviewLine*>(QStringLiteral("preview"));
  ASSERT_EQ(previews.size(), 1) << "the pieces of earlier builds are gone";
  EXPECT_EQ(previews.front()->text(), QStringLiteral("25"));

  // A chip picked from the keyboard writes the amount and the focus stays on that chip.
  auto* half = host().top()->findChild<QPushButton*>(QStringLiteral("quick:50"));
  ASSERT_TRUE(half);
  half->setFocus();
  QTest::keyClick(half, Qt::Key_Space);
  // Index 2 is the half: the picks run tenth, quarter, half, maximum.
  const Money expected = quickAmountPicks(cashOf(context()))[2];
  EXPECT_EQ(editor->text(), displayAmountText(expected, fmtOf(context())));
  auto* focused = QApplication::focusWidget();
  ASSERT_TRUE(focused);
  EXPECT_EQ(focused->objectName(), QStringLiteral("quick:50"));
  // The click rebuilt the form and replaced the chips, so the focus has to pass to the new widget
  // of the same name. The old chip may be waiting for deletion: its address is compared and
  // nothing else.
  EXPECT_NE(focused, half) << "the chip of the new build";
  waitUntil([&] {
    return host().top()->findChildren<PreviewLine*>(QStringLiteral("preview")).size() == 1;
  });
  EXPECT_EQ(host().top()->findChild<PreviewLine*>(QStringLiteral("preview"))->text(),
            editor->text());
}

// Counts, per widget, the times one already styled is styled again.
class Restyles : public QObject {
 public:
  std::map<const QObject*, int> counts;

 protected:
  // Installed on the application, so it sees the events of all its widgets. One without the
  // polished mark is still before its first styling and is not counted. Returning false lets each
  // event go on to its receiver.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::StyleChange)
      if (auto* widget = qobject_cast<QWidget*>(watched);
          widget && widget->testAttribute(Qt::WA_WState_Polished))
        ++counts[watched];
    return false;
  }
};

// Under the game's style sheet a widget moved to another parent is styled anew with all it
// holds: each piece of a form is styled once, where it stays, also as the input changes.
TEST_F(DialogTest, AFormStylesEachPieceOnceWhereItStays) {
  // applyTheme changes the whole application, so its style sheet, font and palette are kept here
  // and put back at the end for the tests that follow.
  const QString sheet = qApp->styleSheet();
  const QFont font = QApplication::font();
  const QPalette palette = QApplication::palette();
  applyTheme(*context().theme().get());
  Restyles restyles;
  qApp->installEventFilter(&restyles);
  openDepositForm();
  QTest::keyClicks(amountEditor(), QStringLiteral("12"));
  // Taken off before the form closes and the old style sheet returns, since setting a sheet
  // restyles widgets and would spoil the count.
  qApp->removeEventFilter(&restyles);
  Overlay* dialog = host().top();
  ASSERT_TRUE(dialog);
  const auto pieces = dialog->findChildren<QWidget*>();
  EXPECT_GT(pieces.size(), 20) << "the card, its actions and the form's pieces";
  // A widget that was not restyled has no entry in the map, and operator[] then makes one with 0.
  for (const QWidget* piece : pieces)
    EXPECT_EQ(restyles.counts[piece], 0)
        << piece->metaObject()->className() << " " << piece->objectName().toStdString();
  QTest::keyClick(amountEditor(), Qt::Key_Escape);
  qApp->setStyleSheet(sheet);
  QApplication::setFont(font);
  QApplication::setPalette(palette);
}

TEST_F(DialogTest, TheDialogGrowsAndShrinksWithItsBody) {
  // Shared with the build callback, so changing the count and calling rebuild() is enough to
  // change the body.
  auto rows = std::make_shared<int>(1);
  showFormDialog(
      context(), button_, QStringLiteral("Rows"),
      [rows](FormBody& body) {
        for (int i = 0; i < *rows; ++i)
          body.add(new KeyValueRow(body.theme(), QStringLiteral("Row"), QString::number(i)));
      },
      [](FormBody&) { return false; });
  Overlay* dialog = host().top();
  auto* body = dialog->findChild<FormBody*>();
  ASSERT_TRUE(body);
  const int small = dialog->frame()->height();
  const int width = dialog->frame()->width();
  EXPECT_GE(width, 320);
  EXPECT_LE(width, 440);

  *rows = 8;
  body->rebuild();
  const int tall = dialog->frame()->height();
  EXPECT_GT(tall, small);
  EXPECT_EQ(dialog->frame()->width(), width) << "the width stays";
  EXPECT_NEAR(dialog->frame()->geometry().center().y(), dialog->rect().center().y(), 1);

  *rows = 400;  // more than the window holds: the body scrolls
  body->rebuild();
  EXPECT_LE(dialog->frame()->geometry().bottom(), dialog->rect().bottom());
  EXPECT_GE(dialog->frame()->geometry().top(), 0);
  auto* scroll = dialog->findChild<QScrollArea*>();
  waitUntil([&] { return scroll->verticalScrollBar()->maximum() > 0; });
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);

  *rows = 1;
  body->rebuild();
  // Back at one row the card has exactly its first height, so nothing of the tall body lingers in
  // the layout.
  EXPECT_EQ(dialog->frame()->height(), small);
}

// A piece whose height for a width says less than the minimum it holds to, as a row of wrapped
// labels can when its texts round differently.
class Stubborn final : public QWidget {
 public:
  QSize sizeHint() const override { return {100, 60}; }
  QSize minimumSizeHint() const override { return {100, 60}; }
  bool hasHeightForWidth() const override { return true; }
  // A third of the minimum height. A dialog that added up these answers would allow 3 * 20 = 60
  // for three pieces that take 180, and hide the rest.
  int heightForWidth(int) const override { return 20; }
};

TEST_F(DialogTest, TheDialogIsAsTallAsItsBodyReallyIsUpToTheWindow) {
  auto pieces = std::make_shared<int>(3);
  showFormDialog(
      context(), button_, QStringLiteral("Stubborn"),
      [pieces](FormBody& body) {
        for (int i = 0; i < *pieces; ++i) {
          auto* piece = new Stubborn;
          piece->setObjectName(QStringLiteral("piece"));
          body.add(piece);
        }
      },
      [](FormBody&) { return false; });
  Overlay* dialog = host().top();
  auto* scroll = dialog->findChild<QScrollArea*>(QStringLiteral("formDialog.scroll"));
  ASSERT_TRUE(scroll);
  waitUntil([&] { return scroll->viewport()->height() >= 3 * 60; });
  EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "nothing hidden";
  EXPECT_GE(scroll->viewport()->height(), 3 * 60);
  EXPECT_EQ(scroll->viewport()->width(), scroll->width()) << "no room kept for a bar not shown";

  // Taller than the window: the card stays inside it and the body scrolls.
  *pieces = 30;
  dialog->findChild<FormBody*>()->rebuild();
  waitUntil([&] { return scroll->verticalScrollBar()->maximum() > 0; });
  EXPECT_GE(dialog->frame()->geometry().top(), 0);
  EXPECT_LE(dialog->frame()->geometry().bottom(), dialog->rect().bottom());
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}

// While the body scrolls, its bar stands at the end side, left in Arabic, with a gap between it
// and the body, and the body lies whole inside the card: nothing pushed past the other side.
TEST_F(DialogTest, AScrollingBodyKeepsItsBarApartOnTheEndSideInEitherDirection) {
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
    // Set on the window before the dialog opens, which then takes the direction over.
    root_.setLayoutDirection(direction);
    showFormDialog(
        context(), button_, QStringLiteral("Tall"),
        [](FormBody& body) {
          for (int i = 0; i < 30; ++i) {
            auto* piece = new Stubborn;
            piece->setObjectName(QStringLiteral("piece"));
            body.add(piece);
          }
          // One piece asks for more than the card has: it is squeezed, not the whole body.
          auto* wide = new QWidget;
          wide->setMinimumWidth(2000);
          body.add(wide);
        },
        [](FormBody&) { return false; });
    Overlay* dialog = host().top();
    ASSERT_TRUE(dialog);
    auto* scroll = dialog->findChild<QScrollArea*>(QStringLiteral("formDialog.scroll"));
    ASSERT_TRUE(scroll);
    ASSERT_TRUE(waitUntil([&] { return scroll->verticalScrollBar()->isVisible(); }));
    ASSERT_TRUE(testing_support::afterQueuedWork());
    const QRect bar(scroll->verticalScrollBar()->mapTo(scroll, QPoint(0, 0)),
                    scroll->verticalScrollBar()->size());
    const QRect view(scroll->viewport()->mapTo(scroll, QPoint(0, 0)), scroll->viewport()->size());
    if (direction == Qt::RightToLeft) {
      // QRect::right() is the last pixel inside, so touching neighbours differ by 1. A bar over 0
      // to 9 beside a view starting at 10 gives 9 < 9 and fails; a view starting at 11 leaves one
      // pixel free and passes.
      EXPECT_LT(bar.right(), view.left() - 1) << "no gap beside the bar, or the bar on the right";
      EXPECT_EQ(view.right(), scroll->rect().right()) << "the body is pushed off its start side";
    } else {
      EXPECT_LT(view.right(), bar.left() - 1) << "no gap beside the bar, or the bar on the left";
      EXPECT_EQ(view.left(), 0) << "the body is pushed off its start side";
    }
    // The body is as wide as the room it has, so the piece that asks for 2000 pixels widens
    // neither it nor the horizontal range.
    EXPECT_EQ(scroll->widget()->width(), scroll->viewport()->width());
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    dialog->close();
    ASSERT_TRUE(waitUntil([&] { return host().depth() == 0; }));
  }
  root_.setLayoutDirection(Qt::LeftToRight);
}

// A form's title in Japanese breaks between the words of a fund's name, at the middle dot,
// never inside a katakana word ("ファン" / "ド").
TEST_F(DialogTest, AJapaneseTitleBreaksBetweenWordsNeverInsideOne) {
  // Katakana from U+30A1 to U+30FF, with the long vowel mark U+30FC, which belongs to its word,
  // and without the middle dot U+30FB, where a break is allowed.
  const auto kana = [](QChar c) {
    return c.unicode() >= 0x30A1 && c.unicode() <= 0x30FF && c.unicode() != 0x30FB;
  };
  const QString title = QStringLiteral("投資する · ターネル・マネー・マーケット・ファンド");
  for (const int width : {360, 420, 520}) {
    SCOPED_TRACE(width);
    root_.resize(width, 700);
    showFormDialog(
        context(), button_, title,
        [](FormBody& body) { body.add(new QLabel(QStringLiteral("x"))); },
        [](FormBody&) { return false; });
    Overlay* dialog = host().top();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(testing_support::afterQueuedWork());
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("dialog.title"));
    ASSERT_TRUE(label);
    // The lines as the label breaks them at its width.
    const QString text = label->text();
    // QLabel does not tell where it breaks its text, so the same text and font are laid out again
    // here, wrapping at words, at the label's width.
    QTextLayout layout(text, label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // A line has no length until its width is set, so this has to come before textLength() is
      // read.
      line.setLineWidth(label->contentsRect().width());
      ++lines;
      const int end = line.textStart() + line.textLength();
      if (end <= 0 || end >= text.size()) continue;
      QString before = text.left(end);
      QString after = text.mid(end);
      // U+2060 is the invisible word joiner. It is removed on both sides, so the check sees the
      // letters next to the break and not a joiner, which would hide a split word.
      before.remove(QChar(0x2060));
      after.remove(QChar(0x2060));
      // Both neighbours have to be katakana for a split: ン before ド fails, while the middle dot
      // before マ passes.
      EXPECT_FALSE(!before.isEmpty() && !after.isEmpty() && kana(before.back()) &&
                   kana(after.front()))
          << "breaks inside a word: " << before.toStdString() << " / " << after.toStdString();
    }
    layout.endLayout();
    EXPECT_GT(lines, 1) << "the title fits one line: nothing to break";
    dialog->close();
    ASSERT_TRUE(waitUntil([&] { return host().depth() == 0; }));
  }
}

TEST_F(DialogTest, AConfirmationRunsItsActionOnlyWhenConfirmed) {
  enum class Way { confirm, cancel, outside, escape };
  struct Case {
    Way way;
    bool runs;
  };
  const Case cases[] = {
      {Way::confirm, true}, {Way::cancel, false}, {Way::outside, false}, {Way::escape, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.way));
    int runs = 0;
    bool closedFirst = false;
    QFuture<void> done = showConfirm(context(), button_, QStringLiteral("Break it?"), [&] {
      ++runs;
      // Looks at the depth from inside the action, the one moment that tells whether the dialog
      // closed before it ran or after.
      closedFirst = host().depth() == 0;
    });
    Overlay* dialog = host().top();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialog.message"))->text(),
              QStringLiteral("Break it?"));
    EXPECT_FALSE(dialog->findChild<QLabel*>(QStringLiteral("dialog.title")));
    switch (c.way) {
      case Way::confirm:
        QTest::mouseClick(action("confirm"), Qt::LeftButton);
        break;
      case Way::cancel:
        QTest::mouseClick(action("cancel"), Qt::LeftButton);
        break;
      case Way::outside:
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        break;
      case Way::escape:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
    }
    EXPECT_EQ(host().depth(), 0);
    EXPECT_EQ(runs, c.runs ? 1 : 0);
    if (c.runs) {
      EXPECT_TRUE(closedFirst) << "the dialog has closed before the action runs";
    }
    // The future has to finish however the dialog was closed, so a caller waiting on it is not
    // left hanging after a cancel.
    EXPECT_TRUE(waitUntil([&] { return done.isFinished(); }, 1000));
  }
}

TEST_F(DialogTest, ReadersSeeTheRunningGameOrNothing) {
  const auto& session = context().session().get();
  // Compares pointers, so the reader has to return the session's own state and not a copy of it.
  EXPECT_EQ(currentState(context()), session->state);
  EXPECT_EQ(cashOf(context()), session->state->player().cash);
  EXPECT_GT(cashOf(context()).value(), 0);
  EXPECT_EQ(fmtOf(context()).symbol(), context().moneyFormat().get().symbol());
  context().session().close();
  // Without a game the readers give null and a default amount, so callers may ask at such a time
  // but must check the state before using it.
  EXPECT_EQ(currentState(context()), nullptr);
  EXPECT_EQ(cashOf(context()), Money());
}

TEST_F(DialogTest, WithoutAnOverlayLayerNothingOpensAndNothingWaits) {
  QWidget alone;
  int runs = 0;
  // This widget has no overlay layer above it; the fixture's layer belongs to another window. Both
  // calls must return finished futures, or a caller would wait for a dialog that never opened.
  QFuture<void> form = showFormDialog(
      context(), &alone, QStringLiteral("x"), [](FormBody&) {}, [&](FormBody&) { return ++runs; });
  QFuture<void> confirm = showConfirm(context(), &alone, QStringLiteral("x"), [&] { ++runs; });
  EXPECT_TRUE(form.isFinished());
  EXPECT_TRUE(confirm.isFinished());
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(host().depth(), 0);
}

}  // namespace
}  // namespace morvane
