/*
 * Checks what the title offers and how it is laid out. The TitleLayout tests call the two deciding
 * functions directly; the TitleScreen tests put saves, damaged files or notices in place, show a
 * MorvaneApp window and look for its entries and its dialog of notices. Slots are read in the
 * background and the title is rebuilt a turn after the list changes, so tests wait for the list's
 * status, then for queued work, before they look. Most prepare the disk before the window; one
 * changes it afterwards, to test the relayout itself.
 */
#include "screens/title_screen.h"

#include <gtest/gtest.h>

#include <QBackingStore>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>

#include "app/morvane_app.h"
#include "art/art_index.h"
#include "context/app_context.h"
#include "persistence/save_test_support.h"
#include "state/notices.h"
#include "state/session.h"
#include "support/queued_work.h"
#include "support/test_app.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "ui/theme.h"
#include "widgets/notices_dialog.h"

namespace morvane {
namespace {

using testing_support::TestApp;
using testing_support::TestAppOptions;
using testing_support::waitUntil;

// An index that names both key arts and their sizes, made from JSON text, so that the choice of
// picture can be tested without image files.
std::shared_ptr<const ArtIndex> keyArt() {
  return std::make_shared<const ArtIndex>(ArtIndex::fromJson(
      R"({"assets": {"brand/key_art_wide": {"w": 1920, "h": 1080},
                     "brand/key_art_tall": {"w": 1080, "h": 1920}}})"));
}

TEST(TitleLayout, ArrangesByTheWindowsShapeAndTheKeyArtThatExists) {
  struct Case {
    double w, h;
    bool compact, wide;
    const char* keyArt;  // nullptr: none shown
    double alignment;
    int logo;
  };
  // The sizes sit on both sides of each limit. 1024x480 is short and wider than high, so compact;
  // 400x480 is as short but not compact. 599x600 is a pixel too narrow for the tall art that
  // 600x601 gets. Only the wide windows that are not compact move the panel to -0.8, and only the
  // compact one has the smaller logo.
  const Case cases[] = {
      {1024, 480, true, true, "brand/key_art_wide", 0, 88},
      {400, 480, false, false, nullptr, 0, 140},  // short, but not wider than high
      {500, 900, false, false, nullptr, 0, 140},  // tall and under 600 wide
      {700, 900, false, false, "brand/key_art_tall", 0, 140},
      {1280, 800, false, true, "brand/key_art_wide", -0.8, 140},
      {800, 800, false, true, "brand/key_art_wide", -0.8, 140},  // square counts as wide
      {599, 600, false, false, nullptr, 0, 140},
      {600, 601, false, false, "brand/key_art_tall", 0, 140},
  };
  const auto art = keyArt();
  const ArtIndex none;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const TitleLayout layout = titleLayoutFor(QSizeF(c.w, c.h), *art);
    EXPECT_EQ(layout.compact, c.compact);
    EXPECT_EQ(layout.wide, c.wide);
    EXPECT_EQ(layout.useKeyArt, c.keyArt != nullptr);
    // Without key art the key's value is left open, so it is compared only when a picture is
    // expected.
    if (c.keyArt) {
      EXPECT_EQ(layout.keyArtKey, QString::fromLatin1(c.keyArt));
    }
    EXPECT_EQ(layout.panelAlignment, c.alignment);
    EXPECT_EQ(layout.logoSize, c.logo);
    EXPECT_FALSE(titleLayoutFor(QSizeF(c.w, c.h), none).useKeyArt) << "no art, no key art";
  }
}

TEST(TitleLayout, ContinueOffersTheNewestSlotStillBeingPlayed) {
  const auto slot = [](const char* id, const char* status) {
    SlotMeta meta;
    meta.slotId = id;
    meta.status = status;
    return meta;
  };
  // Won and lost games are over: with nothing else in the list there is no game to continue.
  EXPECT_FALSE(continueSlot(
      SlotList{SlotList::Status::ready, {slot("a", "won"), slot("b", "lost")}, {}, {}}));
  EXPECT_FALSE(continueSlot(SlotList{SlotList::Status::loading, {}, {}, {}}));
  // A slot not read yet may hold a newer game than the one read.
  EXPECT_FALSE(
      continueSlot(SlotList{SlotList::Status::partial, {slot("a", "playing")}, {}, {"b"}}));
  EXPECT_FALSE(continueSlot(SlotList{SlotList::Status::failed, {}, QStringLiteral("disk"), {}}));
  // The slots here carry no times. Of the two still played, b wins because it comes first, so the
  // answer is the newest game only as long as the list is ordered newest first.
  const auto found =
      continueSlot(SlotList{SlotList::Status::ready,
                            {slot("a", "won"), slot("b", "playing"), slot("c", "playing")},
                            {},
                            {}});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->slotId, "b");
}

// Shows the whole app at a given size and waits for the title to settle. Save games before making
// it, and let the TestApp outlive it. It does not suit a test that holds back a slot's read, since
// it waits for the whole list.
struct ShownTitle {
  explicit ShownTitle(TestApp& app, QSize size = QSize(1280, 800)) : root(app.context()) {
    root.resize(size);
    root.show();
    // The result is dropped on purpose of use: where the list fails and never becomes ready, the
    // wait runs out and the test goes on to check what the title says.
    waitUntil([&] { return app.context().slots().get().status == SlotList::Status::ready; });
    // The rebuild after the slot list runs a turn later.
    EXPECT_TRUE(testing_support::afterQueuedWork());
  }
  template <typename T = QWidget>
  T* find(const char* key) {
    // Searches the whole window, so it finds widgets in overlays as well as on the title page.
    return root.findChild<T*>(QString::fromLatin1(key));
  }
  MorvaneApp root;
};

TEST(TitleScreen, WithoutAGameInPlayCampaignIsTheFocusedFilledEntry) {
  TestApp app;
  // Played to its end, so the slot exists but is not in play. The two checks on the list below
  // confirm this before the missing Continue is judged.
  app.saveSlot("first_tarnel", TestApp::kToTheEnd, "2026-03-01T09:00:00.000Z");
  ShownTitle title(app);
  ASSERT_EQ(app.context().slots().get().slots.size(), 1u);
  EXPECT_NE(app.context().slots().get().slots.front().status, "playing");
  EXPECT_EQ(title.find("title.continue"), nullptr);
  auto* campaign = title.find<QPushButton>("title.campaign");
  ASSERT_NE(campaign, nullptr);
  EXPECT_EQ(campaign->property("variant").toString(), QStringLiteral("filled"));
  // Focus may arrive after the rebuild, so it is waited for, up to a second.
  EXPECT_TRUE(waitUntil([&] { return campaign->hasFocus(); }, 1000));
  // One entry alone is filled, the one to press first; the others must be outlined.
  for (const char* key : {"title.free", "title.achievements", "title.guide", "title.settings"})
    EXPECT_EQ(title.find<QPushButton>(key)->property("variant").toString(),
              QStringLiteral("outlined"));
}

// Each entry draws its icon itself: in the ink of its label, beside the label on the side the
// language reads from, the row's spacing apart, and centred down the entry.
TEST(TitleScreen, EachEntryDrawsItsIconBeforeItsLabelInTheReadingDirection) {
  for (const char* language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    TestAppOptions options;
    // The language comes from the system's locales here, not from a stored setting.
    options.systemLocales = {QString::fromLatin1(language)};
    TestApp app(options);
    // A game in play is needed for Continue to be among the entries checked.
    app.saveSlot("first_tarnel", 3, "2026-03-01T09:00:00.000Z");
    ShownTitle title(app);
    const bool rightToLeft = QString::fromLatin1(language) == QStringLiteral("ar");
    ASSERT_EQ(title.root.layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    const Theme& theme = *app.context().theme().get();
    for (const char* key : {"title.continue", "title.campaign", "title.free", "title.achievements",
                            "title.guide", "title.settings"}) {
      SCOPED_TRACE(key);
      auto* entry = title.find<QPushButton>(key);
      ASSERT_NE(entry, nullptr);
      // The joined string is a temporary that lives to the end of this statement, long enough for
      // find(), which makes its own QString from it.
      auto* label = title.find<QLabel>((std::string(key) + ".label").c_str());
      ASSERT_NE(label, nullptr);
      // A filled entry draws on the primary colour and so uses onPrimary; an outlined one draws in
      // primary itself. Looking for the wrong ink would find no icon.
      const QColor ink = entry->property("variant").toString() == QStringLiteral("filled")
                             ? theme.onPrimary
                             : theme.primary;
      // The label's whole line, subtitle included, is left out: what is inked beside it is the
      // icon.
      const QRect text(label->mapTo(entry, QPoint(0, 0)), label->size());
      const QImage picture = entry->grab().toImage();
      // Grows to the box around each pixel of exactly the ink's colour outside the label's
      // columns. Softened edge pixels do not match and are left out, so the box can be slightly
      // smaller than the icon.
      QRect icon;
      for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
          if (x < text.left() - 1 || x > text.right() + 1)
            if (picture.pixelColor(x, y).rgb() == ink.rgb()) icon |= QRect(x, y, 1, 1);
      // An icon in another colour than the label's ends here too, since only exact matches were
      // collected.
      ASSERT_FALSE(icon.isEmpty()) << "no icon drawn";
      // QRect's right() is the last column inside, hence the extra 1: an icon ending at column 29
      // and a label starting at 38 leave 38 - 29 - 1 = 8 clear columns. Right to left, the icon
      // lies beyond the label and the two swap places.
      const int gap = rightToLeft ? icon.left() - text.right() - 1 : text.left() - icon.right() - 1;
      // Past the row's spacing, only the clear edge of the icon's own box (the play sign's
      // point leaves a third of it).
      EXPECT_GE(gap, theme.px(8));
      EXPECT_LE(gap, theme.px(8) + theme.px(8));
      // Two pixels of play allow for rounding and for icons whose ink is not quite even about the
      // middle.
      EXPECT_LE(std::abs(icon.center().y() - entry->height() / 2), 2);
    }
  }
}

TEST(TitleScreen, ContinueNamesTheLevelAndMonthAndResumesIntoTheGame) {
  TestApp app;
  // Three months are played, so the game resumes in the fourth, which the subtitle names, and
  // holds three commands once loaded.
  app.saveSlot("first_tarnel", 3, "2026-03-01T09:00:00.000Z");
  ShownTitle title(app);
  auto* resume = title.find<QPushButton>("title.continue");
  ASSERT_NE(resume, nullptr);
  EXPECT_TRUE(waitUntil([&] { return resume->hasFocus(); }, 1000));
  const QString levelTitle = QString::fromStdString(
      app.context().resolve(app.context().catalog().level("first_tarnel").title));
  EXPECT_EQ(title.find<QLabel>("title.continueSubtitle")->text(),
            levelTitle + QStringLiteral(" · month 4"));
  EXPECT_EQ(title.find<QPushButton>("title.campaign")->property("variant").toString(),
            QStringLiteral("outlined"));

  QTest::mouseClick(resume, Qt::LeftButton);
  // The page changes only after the game has been loaded, so the location is waited for and not
  // read at once.
  ASSERT_TRUE(
      waitUntil([&] { return app.context().router().location() == QStringLiteral("/play"); }));
  const auto& session = app.context().session().get();
  ASSERT_TRUE(session.has_value());
  EXPECT_EQ(session->slotId, "first_tarnel");
  EXPECT_EQ(session->commands.size(), 3u);
}

// Reads of one slot's save wait until the gate opens.
class SlowSlotDisk final : public testing_support::ForwardingFileSystem {
 public:
  explicit SlowSlotDisk(QString slow) : slow_(std::move(slow)) {}

  void open() {
    {
      // The flag changes under the same mutex the reader checks it with. Otherwise the reader
      // could test it, miss the notice and sleep on.
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    // Sent after the lock is released, so a woken reader need not wait for it at once.
    opened_.notify_all();
  }

  QByteArray readFile(const QString& path) const override {
    // Only the one path is held back; every other read goes straight through, which lets the rest
    // of the list arrive.
    if (path.endsWith(slow_)) {
      std::unique_lock lock(mutex_);
      // The condition covers a gate opened before the read began and wake-ups without cause. The
      // reader blocks here, so it must run on another thread than the one that calls open().
      opened_.wait(lock, [this] { return open_; });
    }
    return inner_->readFile(path);
  }

 private:
  QString slow_;
  // Mutable, because readFile is const and still has to lock and wait.
  mutable std::mutex mutex_;
  mutable std::condition_variable opened_;
  // Once open, the gate stays open, so calling open() again at the end of the test does no harm.
  bool open_ = false;
};

// While a large save, the newest, is still being read, Continue would resume an older game:
// the title offers none until the list is whole, and then the newest.
TEST(TitleScreen, ContinueWaitsForTheWholeListAndOffersTheNewestGame) {
  TestAppOptions options;
  // Kept as a shared pointer of its own type, since the test needs open() after the options have
  // taken the disk as a file system.
  const auto disk =
      std::make_shared<SlowSlotDisk>(QStringLiteral("/slots/first_tarnel/state.json"));
  options.fileSystem = disk;
  TestApp app(options);
  // Before the app goes: it waits for the read.
  const auto release = qScopeGuard([&] { disk->open(); });
  // The newer game is the larger save, which the listing reads last.
  app.saveSlot("sandbox", 1, "2026-03-01T09:00:00.000Z");
  app.saveSlot("first_tarnel", 6, "2026-03-02T09:00:00.000Z");
  const QString slots = app.folder() + QStringLiteral("/saves/slots/");
  // The test rests on the sizes: the smaller save is read first and makes the list partial while
  // the larger one is held. Were they the other way round, no older game would be at hand to be
  // offered wrongly.
  ASSERT_LT(QFileInfo(slots + QStringLiteral("sandbox/state.json")).size(),
            QFileInfo(slots + QStringLiteral("first_tarnel/state.json")).size());

  // Built by hand because ShownTitle waits for the list to be ready, which cannot happen while the
  // gate is shut.
  MorvaneApp root(app.context());
  root.resize(1280, 800);
  root.show();
  const auto status = [&] { return app.context().slots().get().status; };
  ASSERT_TRUE(waitUntil([&] { return status() == SlotList::Status::partial; }));
  // Gives the title its turn to rebuild for the partial list; without it, a missing Continue could
  // just mean that nothing had been redrawn.
  EXPECT_TRUE(testing_support::afterQueuedWork());
  EXPECT_EQ(root.findChild<QWidget*>(QStringLiteral("title.continue")), nullptr)
      << "the older game offered while the newer one is read";
  // Until the list is whole, Campaign is the filled entry, as when there is no game in play.
  EXPECT_EQ(root.findChild<QPushButton*>(QStringLiteral("title.campaign"))
                ->property("variant")
                .toString(),
            QStringLiteral("filled"));

  disk->open();
  ASSERT_TRUE(waitUntil([&] { return status() == SlotList::Status::ready; }));
  EXPECT_TRUE(testing_support::afterQueuedWork());
  auto* resume = root.findChild<QPushButton*>(QStringLiteral("title.continue"));
  ASSERT_NE(resume, nullptr);
  QTest::mouseClick(resume, Qt::LeftButton);
  ASSERT_TRUE(
      waitUntil([&] { return app.context().router().location() == QStringLiteral("/play"); }));
  ASSERT_TRUE(app.context().session().get().has_value());
  // The slot started is the one held back, so the title took in the late read and did not keep the
  // older game.
  EXPECT_EQ(app.context().session().get()->slotId, "first_tarnel");
}

TEST(TitleScreen, MenuEntriesPushTheirPagesSoBackReturnsToTheTitle) {
  TestApp app;
  ShownTitle title(app);
  const std::pair<const char*, const char*> entries[] = {{"title.campaign", "/campaign"},
                                                         {"title.free", "/free"},
                                                         {"title.achievements", "/achievements"},
                                                         {"title.guide", "/guide"},
                                                         {"title.settings", "/settings"}};
  Router& router = app.context().router();
  for (const auto& [key, location] : entries) {
    SCOPED_TRACE(key);
    QTest::mouseClick(title.find<QPushButton>(key), Qt::LeftButton);
    EXPECT_EQ(router.location(), QString::fromLatin1(location));
    // The title and one page on it. A replaced title would give 1, and the pop below would have
    // nothing to go back to. That pop also brings the title back for the next entry.
    EXPECT_EQ(router.depth(), 2);
    router.pop();
  }
}

TEST(TitleScreen, ArrangesCompactlyInAShortWideWindowAndShowsKeyArtWhenItExists) {
  // The options are given in order: the locales, the art index, then three left null for their
  // defaults.
  TestApp app(TestAppOptions{{QStringLiteral("en")}, keyArt(), nullptr, nullptr, nullptr});
  ShownTitle title(app, QSize(1024, 480));
  // The cast gives null if the router shows another page, which the ASSERT turns into a clear
  // failure.
  auto* screen = qobject_cast<TitleScreen*>(app.context().router().currentPage());
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->currentLayout().compact);
  EXPECT_NE(title.find("title.panel"), nullptr) << "key art puts the menu on a panel";
  // The logo sits beside the menu, not above it.
  auto* logo = title.find("title.logo");
  auto* campaign = title.find("title.campaign");
  // Both corners are mapped to the window, since the logo and the entry may have different parents
  // and their own positions could not be compared.
  const QPoint logoAt = logo->mapTo(&title.root, QPoint(0, 0));
  const QPoint campaignAt = campaign->mapTo(&title.root, QPoint(0, 0));
  // The 1 lets the edges touch: a logo ending at x = 400 passes with an entry starting at 400 but
  // not at 399.
  EXPECT_LT(logoAt.x() + logo->width(), campaignAt.x() + 1);

  // Upright and under 600 wide, a shape for which the layout uses no key art even though the index
  // has it, so the panel must go as well.
  title.root.resize(500, 900);
  waitUntil([&] { return !screen->currentLayout().useKeyArt && !title.find("title.panel"); });
  EXPECT_FALSE(screen->currentLayout().useKeyArt);
  EXPECT_EQ(title.find("title.panel"), nullptr);
}

// The dialog of notices, if one is open.
Overlay* noticeDialog(ShownTitle& title) {
  // Null when none is open; the tests wait on this both for the dialog to come and for it to go.
  return title.root.findChild<Overlay*>(QStringLiteral("notices"));
}

// Takes the expected words from the app's own noticeText, in the language in use. The tests thus
// check which notice is shown and about what, not how it is worded.
QString noticeOf(TestApp& app, NoticeKind kind, const std::string& subject = {}) {
  return noticeText(app.context(), Notice{kind, subject});
}

// The words of every label in the overlay.
QString wordsIn(const QWidget* overlay) {
  QStringList words;
  for (const auto* label : overlay->findChildren<QLabel*>())
    words << label->text();
  // The line breaks keep labels apart, so a one-line phrase is found only if a single label holds
  // it.
  return words.join(u'\n');
}

// Overwrites the named files of a saved slot with text that is not a save. Call it after saveSlot,
// which would otherwise write over the damage, and before the title reads the slots.
void spoil(TestApp& app, const std::string& slotId, const QStringList& names) {
  const QString folder =
      app.folder() + QStringLiteral("/saves/slots/") + QString::fromStdString(slotId);
  for (const QString& name : names) {
    QFile file(folder + u'/' + name);
    // Truncate drops the old contents, so no tail of the real save stays behind the short text.
    // Each file is closed, and so written out, as it leaves the loop's scope.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    file.write("not a save");
  }
}

TEST(TitleScreen, StartUpNoticesAreReadOnceInOneDialog) {
  TestApp app;
  // Posted before there is a window, as at start-up, so the title must pick up notices that were
  // already waiting.
  app.context().notices().post(Notice{NoticeKind::settingsReset, "/data/settings.json.unreadable"});
  app.context().notices().post(Notice{NoticeKind::notSaving, "/data"});
  ShownTitle title(app);
  // One dialog must hold both: the words are read once and searched for each notice.
  ASSERT_TRUE(waitUntil([&] { return noticeDialog(title) != nullptr; }, 1000));
  const QString words = wordsIn(noticeDialog(title));
  EXPECT_TRUE(
      words.contains(noticeOf(app, NoticeKind::settingsReset, "/data/settings.json.unreadable")))
      << words.toStdString();
  EXPECT_TRUE(words.contains(noticeOf(app, NoticeKind::notSaving, "/data"))) << words.toStdString();
  // The path is looked for by itself too, so that the player can find the file set aside.
  EXPECT_TRUE(words.contains(QStringLiteral("/data/settings.json.unreadable")));

  QTest::mouseClick(noticeDialog(title)->findChild<QPushButton*>(QStringLiteral("close")),
                    Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return noticeDialog(title) == nullptr; }, 1000));
  // Reading the dialog empties the queue; a notice left pending would come up again on the next
  // visit to the title.
  EXPECT_TRUE(app.context().notices().pending().empty());
  // Back on the title later, nothing is told again.
  app.context().router().push(QStringLiteral("/campaign"));
  // The title must really be left before the return, or the second visit would not be tested.
  ASSERT_TRUE(testing_support::afterQueuedWork());
  app.context().router().pop();
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_EQ(noticeDialog(title), nullptr);
}

TEST(TitleScreen, AFolderOfSavedGamesThatCannotBeReadIsToldNotHidden) {
  TestApp app;
  QDir().mkpath(app.folder() + QStringLiteral("/saves"));
  // A plain file where the folder of slots belongs, so that listing it fails rather than finding
  // it empty.
  QFile blocker(app.folder() + QStringLiteral("/saves/slots"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  ShownTitle title(app);
  // ShownTitle has already waited in vain for a ready list; this waits for the failure in its
  // place.
  waitUntil([&] { return app.context().slots().get().status == SlotList::Status::failed; });
  ASSERT_TRUE(waitUntil([&] { return noticeDialog(title) != nullptr; }, 1000));
  // An empty subject, since the notice is about the folder as a whole and not one slot.
  EXPECT_TRUE(wordsIn(noticeDialog(title)).contains(noticeOf(app, NoticeKind::slotsUnreadable)));
  EXPECT_EQ(title.find("title.continue"), nullptr);
}

// A game in which nothing reads any more does not vanish from the title without a word, nor
// is it offered as a Continue that cannot load: the title tells of it by its level's name.
TEST(TitleScreen, AGameInWhichNothingReadsIsToldNotOfferedNorHidden) {
  TestApp app;
  app.saveSlot("first_tarnel", 3, "2026-03-01T09:00:00.000Z");
  // The slot was saved only once, so there is no earlier save to fall back on. The test at the end
  // of the file saves twice and gets the older one.
  spoil(app, "first_tarnel", {QStringLiteral("state.json")});
  ShownTitle title(app);
  ASSERT_TRUE(waitUntil([&] { return noticeDialog(title) != nullptr; }, 2000));
  EXPECT_EQ(title.find("title.continue"), nullptr) << "the summary still reads, the save not";
  EXPECT_TRUE(wordsIn(noticeDialog(title))
                  .contains(noticeOf(app, NoticeKind::slotUnreadable, "first_tarnel")));
  // The player knows the level by its title, not by the slot's id, so the resolved title must
  // stand in the dialog.
  EXPECT_TRUE(wordsIn(noticeDialog(title))
                  .contains(QString::fromStdString(
                      app.context().resolve(app.context().catalog().level("first_tarnel").title))));
  QTest::keyClick(noticeDialog(title), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return noticeDialog(title) == nullptr; }, 1000));
  ASSERT_TRUE(testing_support::afterQueuedWork());
  // Closing the notice only closes it: the title stays and no game is started.
  EXPECT_EQ(app.context().router().location(), QStringLiteral("/"));
  EXPECT_FALSE(app.context().session().get());
}

// What the window's buffer holds: what the screen shows of it.
QImage shownOn(QWidget& window) {
  QBackingStore* store = window.backingStore();
  // Only a raster window keeps its buffer as an image, and the cast below relies on that.
  // Otherwise a null image is returned, which the caller must check.
  if (!store || store->paintDevice()->devType() != QInternal::Image) return {};
  // Copied out, so later painting cannot change it, and turned to a format without alpha, so that
  // only visible colour is compared.
  return static_cast<const QImage*>(store->paintDevice())
      ->copy(QRect(QPoint(0, 0), window.size()))
      .convertToFormat(QImage::Format_RGB32);
}

// Behind the notice of a damaged game and once it has gone, the screen shows the title as it is
// now: what it paints afresh, not a picture of it as it was laid out before the slots were read.
TEST(TitleScreen, AfterTheNoticeOfADamagedGameTheScreenShowsTheTitleAsItIsNow) {
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  // Four ways for a save not to read: JSON broken off in the middle, no bytes at all, bytes that
  // are not text, and brackets that balance but lie 20000 deep.
  const Case cases[] = {
      {"cut", QByteArray(R"({"format":"morvane-save","schemaVersion":5,"state":{"month":)")},
      {"empty", QByteArray()},
      {"binary", QByteArray("\x00\xff\xfe\x89PNG\r\n\x1a\n\x00\x01", 14)},
      {"nested", QByteArray(20000, '[') + QByteArray(20000, ']')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestApp app;
    ShownTitle title(app);
    // Lets the title settle with no games at all. This is the earlier layout, without Continue,
    // whose traces must not remain.
    ASSERT_TRUE(testing_support::afterQueuedWork());
    ASSERT_FALSE(title.find("title.continue"));
    // Read once the title is on screen: a game that reads, offered as Continue, and the damaged
    // one, told of as the title takes its new layout.
    app.saveSlot("rainy_day", 2, "2026-03-01T08:00:00.000Z");
    // Saved later than rainy_day, so the damaged game would be the newest. Continue must still
    // appear, for the one that reads.
    app.saveSlot("first_tarnel", 3, "2026-03-01T09:00:00.000Z");
    QFile state(app.folder() + QStringLiteral("/saves/slots/first_tarnel/state.json"));
    ASSERT_TRUE(state.open(QIODevice::WriteOnly | QIODevice::Truncate));
    state.write(c.bytes);
    // Closed before the slots are read again, so that the damaged bytes are on disk and not still
    // in a buffer.
    state.close();
    app.context().invalidateSlots();
    ASSERT_TRUE(waitUntil([&] { return noticeDialog(title) != nullptr; }, 2000));
    ASSERT_TRUE(testing_support::afterQueuedWork());
    ASSERT_TRUE(title.find("title.continue"));
    QTest::keyClick(noticeDialog(title), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return noticeDialog(title) == nullptr; }, 1000));
    ASSERT_TRUE(testing_support::afterQueuedWork());
    // Lets paint events still waiting reach the window's buffer; a capture before them would show
    // differences that are merely late.
    QCoreApplication::processEvents();
    const QImage shown = shownOn(title.root);
    ASSERT_FALSE(shown.isNull());
    // A grab paints the widgets anew, whatever the buffer holds, and so gives the picture the
    // screen ought to show.
    const QImage fresh = title.root.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), fresh.size());
    int differ = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        differ += shown.pixel(x, y) != fresh.pixel(x, y);
    // No tolerance is needed: the same widgets paint both pictures in the same state, so a single
    // differing pixel is a stale one.
    EXPECT_EQ(differ, 0) << "pixels on screen that the title no longer paints";
  }
}

TEST(TitleScreen, ContinueFromAnOlderSaveSaysSoBeforeTheGame) {
  TestApp app;
  app.saveSlot("first_tarnel", 2, "2026-03-01T09:00:00.000Z");
  // The second save moves the first to a backup. With the newest state spoiled below, the game
  // that loads is the one of two months, not three.
  app.saveSlot("first_tarnel", 3, "2026-03-01T10:00:00.000Z");
  spoil(app, "first_tarnel", {QStringLiteral("state.json")});
  ShownTitle title(app);
  QTest::mouseClick(title.find<QPushButton>("title.continue"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return noticeDialog(title) != nullptr; }, 2000));
  EXPECT_TRUE(wordsIn(noticeDialog(title))
                  .contains(noticeOf(app, NoticeKind::slotFromBackup, "first_tarnel")));
  // The notice comes before the page changes: until it is closed the title stays, so the player
  // learns of the lost month before playing on.
  EXPECT_EQ(app.context().router().location(), QStringLiteral("/")) << "the game waits";
  QTest::mouseClick(noticeDialog(title)->findChild<QPushButton*>(QStringLiteral("close")),
                    Qt::LeftButton);
  ASSERT_TRUE(
      waitUntil([&] { return app.context().router().location() == QStringLiteral("/play"); }));
  ASSERT_TRUE(app.context().session().get());
  // Two commands and not three show that the backup was loaded, not just announced.
  EXPECT_EQ(app.context().session().get()->commands.size(), 2u) << "the older save";
}

}  // namespace
}  // namespace morvane
