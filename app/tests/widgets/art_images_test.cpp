/*
 * Draws small pictures into a temporary bundle, describes them in a JSON index and checks what the
 * art widgets make of the two. A picture is shown only for a key the index has; it is decoded in
 * the background and arrives through the event loop, so tests wait before they render. Before the
 * first picture, or when a load fails, a fallback widget stands in. Portraits, logos, event art
 * and rows each hold such an image and add their own key, shape or spacing, which the later tests
 * measure in pixels.
 */
#include "widgets/art_images.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace morvane {
namespace {

// PNG is lossless, so these pure colours come back exactly and can be compared with ==. The JPEG
// test checks sizes alone for that reason.
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// A bundle in a temporary folder, with pictures drawn by the test itself.
class ArtWidgets : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test writes to a folder that was
  // never created.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  AssetBundle bundle() const { return AssetBundle(dir_.path()); }

  // Makes the parent folders first, because QFile does not create them. A failed ASSERT returns
  // from this helper alone, so the calling test goes on and fails later on the absent file. The
  // bytes are flushed when out is destroyed at the end.
  void writeFile(const QString& relative, const QByteArray& bytes) {
    const QString file = dir_.filePath(relative);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }

  // A PNG at the key's default path: the top half in one colour, the bottom half in another.
  void writePicture(const QString& key, QSize size, QColor top, QColor bottom = {}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(top);
    // A default QColor is invalid, so leaving out bottom gives a picture in one colour.
    if (bottom.isValid()) {
      QPainter p(&image);
      // Subtracting the halved height hands an odd row to the bottom: 5 rows split into 2 above
      // and 3 below, with none left unpainted.
      p.fillRect(0, size.height() / 2, size.width(), size.height() - size.height() / 2, bottom);
    }
    const QString file =
        dir_.filePath(QStringLiteral("assets/art/") + key + QStringLiteral(".png"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(image.save(file, "PNG"));
  }

  // Shared ownership lets several widgets in one test use the same parsed index.
  static std::shared_ptr<const ArtIndex> indexOf(const char* json) {
    return std::make_shared<const ArtIndex>(ArtIndex::fromJson(json));
  }

  // Runs the event loop until loading ends, and returns false after 5 seconds. True says only that
  // nothing is pending: a failed load, or a key that started none, also gives true, so callers
  // check showsPicture separately.
  static bool settle(const ArtImage& image) {
    return QTest::qWaitFor([&] { return !image.isLoading(); }, 5000);
  }

  // The widget and its children as they paint themselves, on a transparent ground.
  static QImage render(QWidget& widget) {
    // Children get their final geometry before painting, even if no layout event has been handled
    // yet.
    if (widget.layout()) widget.layout()->activate();
    QImage out(widget.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps the window's own background out, so pixels
    // nobody painted keep alpha 0. The tests for round corners, empty sides and gaps depend on
    // this.
    widget.render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
    return out;
  }

  // Removes the folder when the fixture is destroyed, which is after the test body's local widgets
  // are gone.
  QTemporaryDir dir_;
};

// One row for artFitRect: a picture size and a box go in, and drawn is the expected rectangle in
// the box's coordinates. It may reach beyond the box when covering.
struct FitCase {
  const char* name;
  QSizeF picture;
  QRectF box;
  ArtFit fit;
  QRectF drawn;
};

// Contain takes the smaller of the two scales, cover the larger, and the result is centred. For
// 200 × 100 in 40 × 40 the scales are 0.2 and 0.4: contain gives 40 × 20 at y = (40 - 20) / 2 =
// 10, cover gives 80 × 40 at x = (40 - 80) / 2 = -20. The box's origin is added, as in 10 + (100 -
// 25) / 2 = 47.5. An empty picture or box yields an empty rectangle at the box's centre instead of
// a division by zero.
TEST(ArtFitRect, ScalesAndCentresByFit) {
  const FitCase cases[] = {
      {"wide contained", {200, 100}, {0, 0, 40, 40}, ArtFit::contain, {0, 10, 40, 20}},
      {"wide covering", {200, 100}, {0, 0, 40, 40}, ArtFit::cover, {-20, 0, 80, 40}},
      {"tall contained", {50, 100}, {10, 10, 100, 50}, ArtFit::contain, {47.5, 10, 25, 50}},
      {"tall covering", {50, 100}, {10, 10, 100, 50}, ArtFit::cover, {10, -65, 100, 200}},
      {"small contained grows", {10, 10}, {0, 0, 30, 60}, ArtFit::contain, {0, 15, 30, 30}},
      {"empty picture", {0, 10}, {0, 0, 30, 60}, ArtFit::cover, {15, 30, 0, 0}},
      {"empty box", {10, 10}, {0, 0, 0, 60}, ArtFit::contain, {0, 30, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(artFitRect(c.picture, c.box, c.fit), c.drawn);
  }
}

// Width and height are in logical pixels, and either may be left open to follow from the file's
// proportions. The default QSize is invalid, which is the answer expected when the file's size is
// unknown.
struct DecodeCase {
  const char* name;
  QSize file;
  std::optional<int> width;
  std::optional<int> height;
  ArtFit fit;
  double dpr;
  QSize decoded;
};

// The given side is multiplied by the ratio and rounded up, and the other side follows from the
// rounded one: height 33 at 1.5 is 49.5, so 50, and the width is 100, not 99. With both sides
// given, cover at ratio 2 fills 80 × 80 and so decodes 160 × 80. With neither, the ratio is
// ignored.
TEST(ArtDecodeSize, DecodesAtTheDrawnSizeInDevicePixels) {
  // In doubles 100 × 1.1 comes out slightly above 110, so a bare ceil would ask for 111 pixels.
  // The last rows hold the limits: each side is at least 1, even for width 0, and a ratio that is
  // not a number is treated as 1.
  const DecodeCase cases[] = {
      {"width", {200, 100}, 50, std::nullopt, ArtFit::contain, 1, {50, 25}},
      {"width rounds up", {200, 100}, 50, std::nullopt, ArtFit::contain, 1.5, {75, 38}},
      {"height rounds up", {200, 100}, std::nullopt, 33, ArtFit::contain, 1.5, {100, 50}},
      {"no false pixel from 100 x 1.1",
       {200, 100},
       100,
       std::nullopt,
       ArtFit::contain,
       1.1,
       {110, 55}},
      {"both, contained", {200, 100}, 40, 40, ArtFit::contain, 1, {40, 20}},
      {"both, covering", {200, 100}, 40, 40, ArtFit::cover, 2, {160, 80}},
      {"neither keeps the file's size",
       {200, 100},
       std::nullopt,
       std::nullopt,
       ArtFit::cover,
       2,
       {200, 100}},
      {"never below a pixel", {300, 1}, 10, std::nullopt, ArtFit::contain, 1, {10, 1}},
      {"zero width still decodes", {200, 100}, 0, std::nullopt, ArtFit::contain, 1, {1, 1}},
      {"a broken ratio counts as 1",
       {200, 100},
       50,
       std::nullopt,
       ArtFit::contain,
       std::nan(""),
       {50, 25}},
      {"unknown file size", {-1, -1}, 50, std::nullopt, ArtFit::contain, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(artDecodeSize(c.file, c.width, c.height, c.fit, c.dpr), c.decoded);
  }
}

TEST_F(ArtWidgets, ArtImageShowsTheFallbackForAKeyTheIndexLacks) {
  writePicture(QStringLiteral("events/flood"), {8, 8}, kRed);  // a file alone is not enough
  auto* fallback = new QLabel(QStringLiteral("drawn"));
  ArtImage image(indexOf(R"({"assets": {}})"), bundle(), QStringLiteral("events/flood"), fallback,
                 30, 20, ArtFit::contain);
  QSignalSpy changed(&image, &ArtImage::pictureChanged);
  image.show();
  // Gives a load that was wrongly started the chance to show itself before the checks.
  QCoreApplication::processEvents();
  EXPECT_FALSE(image.isLoading());
  EXPECT_FALSE(image.showsPicture());
  EXPECT_TRUE(fallback->isVisible());
  EXPECT_EQ(fallback->parentWidget(), &image);
  EXPECT_EQ(fallback->geometry(), QRect(0, 0, 30, 20));
  EXPECT_EQ(image.sizeHint(), QSize(30, 20));
  // Starting out on the fallback is no change, so nothing is signalled.
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(ArtWidgets, ArtImageShowsThePictureDecodedAtItsDrawnSize) {
  writePicture(QStringLiteral("events/flood"), {64, 32}, kRed);
  auto* fallback = new QLabel(QStringLiteral("drawn"));
  ArtImage image(indexOf(R"({"assets": {"events/flood": {"w": 64, "h": 32}}})"), bundle(),
                 QStringLiteral("events/flood"), fallback, 20, std::nullopt, ArtFit::contain,
                 QStringLiteral("A flooded street"));
  QSignalSpy changed(&image, &ArtImage::pictureChanged);
  image.show();
  // The proportions are known from the index before the picture arrives.
  EXPECT_EQ(image.sizeHint(), QSize(20, 10));
  // No event loop has run since construction, so even a finished decode could not have been
  // delivered yet.
  EXPECT_FALSE(image.showsPicture());
  EXPECT_TRUE(fallback->isVisible());

  ASSERT_TRUE(QTest::qWaitFor([&] { return image.showsPicture(); }, 5000));
  EXPECT_FALSE(fallback->isVisible());
  EXPECT_EQ(changed.count(), 1);
  const double dpr = image.devicePixelRatioF();
  const int width = static_cast<int>(std::ceil(20 * dpr));
  // The height comes from the rounded width, as in artDecodeSize: at a ratio of 1.25 the width is
  // 25 and the height 12.5 rounded up to 13.
  EXPECT_EQ(image.picture().size(), QSize(width, static_cast<int>(std::ceil(width / 2.0))));
  EXPECT_EQ(image.accessibleName(), QStringLiteral("A flooded street"));

  // render() takes the widget's current size, so this fixes it at 20 × 10 and puts pixel (10, 5)
  // in the middle.
  image.resize(20, 10);
  const QImage shown = render(image);
  EXPECT_EQ(shown.pixelColor(10, 5), kRed);
}

TEST_F(ArtWidgets, ArtImageDecodesATurnedPhotoUprightAtItsDrawnSize) {
  // A 40 × 20 photo whose file asks to be shown turned a quarter, so 20 × 40 upright: the
  // orientation travels in an EXIF block right after the JPEG's start marker.
  QImage stored(QSize(40, 20), QImage::Format_RGB32);
  stored.fill(kRed);
  QByteArray jpeg;
  {
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(stored.save(&buffer, "JPEG"));
  }
  const char exif[] =
      "\xFF\xE1\x00\x22"                                  // APP1, 34 bytes long
      "Exif\x00\x00"                                      // its kind
      "MM\x00\x2A\x00\x00\x00\x08"                        // big-endian TIFF, first directory at 8
      "\x00\x01"                                          // one entry:
      "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"  // orientation 6, turned right
      "\x00\x00\x00\x00";                                 // no further directory
  // Offset 2 is just past the two-byte start marker. The array's size includes the literal's
  // closing zero, which must not go into the file, hence the - 1. The block's stated 34 bytes
  // count the length field itself: 2 + 6 + 8 + 2 + 12 + 4.
  jpeg.insert(2, QByteArray(exif, sizeof exif - 1));
  writeFile(QStringLiteral("assets/art/characters/ken_neutral.jpg"), jpeg);
  const QString file = dir_.filePath(QStringLiteral("assets/art/characters/ken_neutral.jpg"));
  // Proves that Qt reads the handmade block; otherwise a wrong size below could come from the test
  // data.
  ASSERT_EQ(QImageReader(file).transformation(), QImageIOHandler::TransformationRotate90);

  // The index gives a format but no size, so the proportions have to come from the file.
  ArtImage image(indexOf(R"({"assets": {"characters/ken_neutral": {"format": "jpg"}}})"), bundle(),
                 QStringLiteral("characters/ken_neutral"), nullptr, 10, std::nullopt,
                 ArtFit::contain);
  ASSERT_TRUE(QTest::qWaitFor([&] { return image.showsPicture(); }, 5000));
  const int width = static_cast<int>(std::ceil(10 * image.devicePixelRatioF()));
  // Upright, the photo is twice as high as wide, so width 10 needs height 20. Using the stored 40
  // × 20 would give 10 × 5.
  EXPECT_EQ(image.picture().size(), QSize(width, 2 * width));
}

TEST_F(ArtWidgets, ArtImageWithoutLabelHasNoAccessibleName) {
  // A null fallback is accepted, and the label argument is left at its default.
  ArtImage image(indexOf(R"({"assets": {}})"), bundle(), QStringLiteral("x"), nullptr, 10, 10,
                 ArtFit::contain);
  EXPECT_TRUE(image.accessibleName().isEmpty());
}

TEST_F(ArtWidgets, ArtImageShowsTheFallbackWhenTheFileFailsToLoad) {
  writeFile(QStringLiteral("assets/art/events/broken.png"), "this is not a picture");
  // A real picture outside the art folder, reachable only by climbing out of it.
  writePicture(QStringLiteral("../outside"), {8, 8}, kRed);
  // Makes sure the picture is really there, so that the fallback for "../outside" cannot be
  // explained by an absent file.
  ASSERT_TRUE(QFileInfo::exists(dir_.filePath(QStringLiteral("assets/outside.png"))));
  {
    QImage whole(QSize(40, 40), QImage::Format_ARGB32);
    whole.fill(kRed);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(whole.save(&buffer, "PNG"));
    // A third of the file still begins with the PNG signature, unlike broken.png, so this one
    // fails for its cut-off data and not for an unknown format.
    writeFile(QStringLiteral("assets/art/events/cut.png"), png.left(png.size() / 3));
  }
  // A pipe named by the index: opening it to read would wait for a writer that never comes,
  // holding a thread of the pool that also loads the content and the city's pictures.
  const QString pipe = dir_.filePath(QStringLiteral("assets/art/events/pipe.png"));
  // mkfifo creates no folders. It relies on the writeFile calls above having made
  // assets/art/events.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  // Runs on every way out, including a failed ASSERT. With O_NONBLOCK, opening for writing fails
  // at once when nobody is reading, so the guard cannot hang itself; that is why fd may be
  // negative.
  const auto freePipe = qScopeGuard([&] {
    // Lets a read stuck on it end, so that the test program can.
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  const auto index = indexOf(
      R"({"assets": {"events/broken": {}, "events/missing": {}, "../outside": {}, "events/cut": {},
                     "events/pipe": {}}})");

  for (const char* key :
       {"events/broken", "events/missing", "../outside", "events/cut", "events/pipe"}) {
    SCOPED_TRACE(key);
    auto* fallback = new QLabel(QStringLiteral("drawn"));
    ArtImage image(index, bundle(), QString::fromLatin1(key), fallback, 16, 16, ArtFit::cover);
    QSignalSpy changed(&image, &ArtImage::pictureChanged);
    image.show();
    // Waits for loading to end, since showsPicture is expected to stay false. For the pipe, this
    // is also what catches a read that never returns.
    ASSERT_TRUE(settle(image));
    EXPECT_FALSE(image.showsPicture());
    EXPECT_TRUE(image.picture().isNull());
    EXPECT_TRUE(fallback->isVisible());
    EXPECT_EQ(changed.count(), 0);
  }
}

TEST_F(ArtWidgets, ArtImageKeepsThePreviousPictureUntilTheNextIsReady) {
  writePicture(QStringLiteral("events/red"), {10, 10}, kRed);
  writePicture(QStringLiteral("events/blue"), {10, 10}, kBlue);
  writeFile(QStringLiteral("assets/art/events/broken.png"), "not a picture");
  auto* fallback = new QLabel(QStringLiteral("drawn"));
  ArtImage image(
      indexOf(R"({"assets": {"events/red": {}, "events/blue": {}, "events/broken": {}}})"),
      bundle(), QStringLiteral("events/red"), fallback, 10, 10, ArtFit::contain);
  QSignalSpy changed(&image, &ArtImage::pictureChanged);
  image.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return image.showsPicture(); }, 5000));
  EXPECT_EQ(image.picture().pixelColor(5, 5), kRed);

  // The decode's result only arrives through the event loop, so the red one must still show.
  image.setKey(QStringLiteral("events/blue"));
  EXPECT_TRUE(image.isLoading());
  EXPECT_TRUE(image.showsPicture());
  EXPECT_EQ(image.picture().pixelColor(5, 5), kRed);
  EXPECT_FALSE(fallback->isVisible());
  ASSERT_TRUE(settle(image));
  EXPECT_EQ(image.picture().pixelColor(5, 5), kBlue);
  EXPECT_EQ(changed.count(), 1);  // no flash of the fallback between the two

  image.setKey(QStringLiteral("events/broken"));
  // The blue picture stays until the failure is known, which happens inside settle.
  EXPECT_TRUE(image.showsPicture());
  ASSERT_TRUE(settle(image));
  EXPECT_FALSE(image.showsPicture());
  EXPECT_TRUE(fallback->isVisible());
  // The signal marks a switch between picture and fallback, not a new picture: the first load
  // makes 1, red to blue adds nothing, and the failure makes 2.
  EXPECT_EQ(changed.count(), 2);

  // A key the index lacks switches at once; a superseded decode never lands.
  image.setKey(QStringLiteral("events/red"));
  // Comes before the event loop runs, so the decode for red is still undelivered when its key is
  // replaced.
  image.setKey(QStringLiteral("events/none"));
  EXPECT_FALSE(image.isLoading());
  // The superseded decode has finished once its watcher is gone.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return image.findChildren<QFutureWatcherBase*>().isEmpty(); }, 5000));
  EXPECT_FALSE(image.showsPicture());
  EXPECT_TRUE(fallback->isVisible());
}

struct PaintCase {
  const char* name;
  ArtFit fit;
  QPoint pixel;
  QColor color;  // invalid: nothing painted there
};

// Contained, the 20 × 20 picture keeps its size and covers x from 10 to 29, so x = 3 is empty.
// Covering, it grows to 40 × 40 and starts at y = -10, which leaves the colour border at y = 10: y
// = 4 is red and y = 16 is blue.
TEST_F(ArtWidgets, ArtImagePaintsContainedOrCoveringPictureCentred) {
  // Red over blue, drawn into a box twice as wide as high.
  writePicture(QStringLiteral("city/tower"), {20, 20}, kRed, kBlue);
  const auto index = indexOf(R"({"assets": {"city/tower": {"w": 20, "h": 20}}})");
  const PaintCase cases[] = {
      {"contain leaves the sides empty", ArtFit::contain, {3, 10}, QColor()},
      {"contain shows the top", ArtFit::contain, {20, 4}, kRed},
      {"contain shows the bottom", ArtFit::contain, {20, 16}, kBlue},
      {"cover fills the sides", ArtFit::cover, {3, 4}, kRed},
      {"cover keeps the middle", ArtFit::cover, {37, 16}, kBlue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ArtImage image(index, bundle(), QStringLiteral("city/tower"), nullptr, 40, 20, c.fit);
    image.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return image.showsPicture(); }, 5000));
    const QImage shown = render(image);
    if (c.color.isValid())
      EXPECT_EQ(shown.pixelColor(c.pixel), c.color);
    else
      EXPECT_EQ(shown.pixelColor(c.pixel).alpha(), 0);
  }
}

struct PortraitKeyCase {
  const char* name;
  const char* index;
  std::optional<QString> characterId;
  Mood mood;
  std::optional<QString> key;
};

// The lookup tries the mood, then neutral, and then gives up; it borrows neither another mood nor
// another character. The row without a character offers "characters/_neutral", the key that an
// absent id treated as empty text would produce.
TEST_F(ArtWidgets, CharacterPortraitFallsBackFromMoodToNeutralToPlaceholder) {
  const PortraitKeyCase cases[] = {
      {"mood art", R"({"assets": {"characters/maya_neutral": {}, "characters/maya_happy": {}}})",
       QStringLiteral("maya"), Mood::happy, QStringLiteral("characters/maya_happy")},
      {"neutral for a missing mood", R"({"assets": {"characters/maya_neutral": {}}})",
       QStringLiteral("maya"), Mood::happy, QStringLiteral("characters/maya_neutral")},
      {"another mood is no stand-in", R"({"assets": {"characters/maya_happy": {}}})",
       QStringLiteral("maya"), Mood::stressed, std::nullopt},
      {"another character's art", R"({"assets": {"characters/leo_neutral": {}}})",
       QStringLiteral("maya"), Mood::neutral, std::nullopt},
      {"no character", R"({"assets": {"characters/_neutral": {}}})", std::nullopt, Mood::neutral,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CharacterPortrait portrait(indexOf(c.index), bundle(), c.characterId, QStringLiteral("Maya"),
                               c.mood, 48);
    EXPECT_EQ(portrait.artKey(), c.key);
    // Without a key there is no image widget at all, so callers must check image() for null.
    EXPECT_EQ(portrait.image() != nullptr, c.key.has_value());
    if (portrait.image()) {
      EXPECT_EQ(portrait.image()->key(), *c.key);
      // The placeholder doubles as the image's fallback, so the image hides it once the picture
      // arrives.
      EXPECT_EQ(portrait.image()->fallback(), portrait.placeholder());
    }
    EXPECT_EQ(portrait.sizeHint(), QSize(48, 48));
  }
}

struct PlaceholderCase {
  std::optional<QString> id;
  QString name;
  QString letter;
  QRgb color;
  QRgb text;
};

// An id without a colour of its own gets the same fill as no id, and an empty name gives "?". The
// letter is a whole grapheme and may take several QChars: two for the accented e, four for the
// flag, five for the joined emoji. Taking just the first QChar would break these apart.
TEST(PortraitPlaceholder, ShowsTheFirstGraphemeInAContrastingColour) {
  const QRgb dark = 0xFF264653;
  const QRgb white = 0xFFFFFFFF;
  const PlaceholderCase cases[] = {
      {QStringLiteral("maya"), QStringLiteral("Maya"), QStringLiteral("M"), 0xFFE9C46A, dark},
      {QStringLiteral("leo"), QStringLiteral("Leo"), QStringLiteral("L"), 0xFFE76F51, white},
      {QStringLiteral("aisha"), QStringLiteral("Aisha"), QStringLiteral("A"), 0xFF2A9D8F, white},
      {QStringLiteral("sam"), QStringLiteral("Sam"), QStringLiteral("S"), 0xFF264653, white},
      {QStringLiteral("priya"), QStringLiteral("Priya"), QStringLiteral("P"), 0xFFBDE4F4, dark},
      {QStringLiteral("omar"), QStringLiteral("Omar"), QStringLiteral("O"), 0xFFF3E6D3, dark},
      {QStringLiteral("ken"), QStringLiteral("Ken"), QStringLiteral("K"), 0xFF8CC084, white},
      {QStringLiteral("grace"), QStringLiteral("Grace"), QStringLiteral("G"), 0xFFE76F51, white},
      {QStringLiteral("you"), QStringLiteral("You"), QStringLiteral("Y"), 0xFF2A9D8F, white},
      {QStringLiteral("stranger"), QStringLiteral("Zed"), QStringLiteral("Z"), 0xFFE9C46A, dark},
      {std::nullopt, QString(), QStringLiteral("?"), 0xFFE9C46A, dark},
      // A letter with a combining accent, a flag and a joined emoji are one character each.
      {std::nullopt, QStringLiteral(u"e\u0301mile"), QStringLiteral(u"e\u0301"), 0xFFE9C46A, dark},
      {std::nullopt, QStringLiteral(u"\U0001F1F0\U0001F1F7 Kim"),
       QStringLiteral(u"\U0001F1F0\U0001F1F7"), 0xFFE9C46A, dark},
      {std::nullopt, QStringLiteral(u"\U0001F469\u200D\U0001F4BB Dev"),
       QStringLiteral(u"\U0001F469\u200D\U0001F4BB"), 0xFFE9C46A, dark},
      {std::nullopt, QStringLiteral(u"\u0906\u0930\u0935"), QStringLiteral(u"\u0906"), 0xFFE9C46A,
       dark},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(characterColor(c.id).rgba(), c.color);
    PortraitPlaceholder placeholder(characterColor(c.id), c.name, 40);
    EXPECT_EQ(placeholder.letter(), c.letter);
    EXPECT_EQ(placeholder.textColor().rgba(), c.text);
  }
}

// For a grey the luminance is simply the linearised channel, about 0.503 for 188 and 0.497 for
// 187, so this pair pins the threshold to a single step. Lighter fills take dark text, darker ones
// white.
TEST(PortraitPlaceholder, LuminanceSplitsAtOneHalf) {
  EXPECT_DOUBLE_EQ(relativeLuminance(Qt::white), 1.0);
  EXPECT_DOUBLE_EQ(relativeLuminance(Qt::black), 0.0);
  // sRGB 188 is just above half the light, 187 just below.
  EXPECT_EQ(placeholderTextColor(QColor(188, 188, 188)).rgba(), 0xFF264653u);
  EXPECT_EQ(placeholderTextColor(QColor(187, 187, 187)).rgba(), 0xFFFFFFFFu);
}

TEST_F(ArtWidgets, PortraitPlaceholderPaintsACircleWithTheLetter) {
  CharacterPortrait portrait(indexOf(R"({"assets": {}})"), bundle(), QStringLiteral("sam"),
                             QStringLiteral("Sam"), Mood::neutral, 64);
  // placeholder() may also hold a widget given by the caller, so the cast confirms that the
  // built-in one was made.
  auto* placeholder = qobject_cast<PortraitPlaceholder*>(portrait.placeholder());
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->accessibleName(), QStringLiteral("Sam"));
  portrait.show();
  const QImage shown = render(portrait);
  const QColor fill = QColor::fromRgba(0xFF264653);
  EXPECT_EQ(shown.pixelColor(0, 0).alpha(), 0);  // outside the circle
  // In a 64-pixel circle this point is 26 from the centre, within the radius of 32 but left of the
  // letter. The corner is about 45 away.
  EXPECT_EQ(shown.pixelColor(6, 32), fill);
  EXPECT_EQ(shown.pixelColor(32, 4), fill);
  // The fill is dark and the ground transparent, so pure white can come only from the letter.
  // Blended edge pixels are not counted, and the low limit leaves room for different fonts.
  int white = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if (shown.pixelColor(x, y) == QColor(Qt::white)) ++white;
  EXPECT_GT(white, 20);  // the letter's strokes
}

TEST_F(ArtWidgets, CharacterPortraitUsesAGivenFallback) {
  auto* own = new QLabel(QStringLiteral("M"));
  CharacterPortrait portrait(indexOf(R"({"assets": {}})"), bundle(), QStringLiteral("maya"),
                             QStringLiteral("Maya"), Mood::neutral, 32, own);
  // A given fallback replaces the built-in placeholder and is taken in as a child, so no
  // PortraitPlaceholder is created beside it.
  EXPECT_EQ(portrait.placeholder(), own);
  EXPECT_EQ(own->parentWidget(), &portrait);
  EXPECT_EQ(portrait.findChild<PortraitPlaceholder*>(), nullptr);
}

TEST_F(ArtWidgets, CharacterPortraitShowsThePictureCutRound) {
  writePicture(QStringLiteral("characters/maya_neutral"), {30, 30}, kRed);
  // There is no celebrating art, so this also shows the neutral picture standing in through to the
  // painted result.
  CharacterPortrait portrait(indexOf(R"({"assets": {"characters/maya_neutral": {}}})"), bundle(),
                             QStringLiteral("maya"), QStringLiteral("Maya"), Mood::celebrating, 60);
  portrait.show();
  ASSERT_NE(portrait.image(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return portrait.showsPicture(); }, 5000));
  EXPECT_EQ(portrait.image()->accessibleName(), QStringLiteral("Maya"));
  EXPECT_FALSE(portrait.placeholder()->isVisible());
  const QImage shown = render(portrait);
  EXPECT_EQ(shown.pixelColor(30, 30), kRed);
  // With a radius of 30, this point is 28 from the centre and still inside, while (1, 1) and (58,
  // 58) are about 40 away and must be cut off.
  EXPECT_EQ(shown.pixelColor(2, 30), kRed);
  EXPECT_EQ(shown.pixelColor(1, 1).alpha(), 0);  // the square picture's corner is cut off
  EXPECT_EQ(shown.pixelColor(58, 58).alpha(), 0);
}

TEST_F(ArtWidgets, CompanyLogoDrawsItsPlaceholderWithoutArt) {
  const QColor teal = QColor::fromRgba(0xFF2A9D8F);
  CompanyLogo logo(indexOf(R"({"assets": {}})"), bundle(), QStringLiteral("trnl"),
                   QStringLiteral("TRN"), teal);
  logo.show();
  // No size was passed, so this is the logo's default.
  EXPECT_EQ(logo.size(), QSize(40, 40));
  EXPECT_FALSE(logo.showsPicture());
  auto* placeholder = logo.findChild<LogoPlaceholder*>();
  ASSERT_NE(placeholder, nullptr);
  EXPECT_TRUE(placeholder->isVisible());
  EXPECT_EQ(placeholder->text(), QStringLiteral("TRN"));
  const QImage shown = render(logo);
  EXPECT_EQ(shown.pixelColor(0, 0).alpha(), 0);
  // The fill comes within 3 pixels of the top and left edges although the corner is empty, so the
  // shape spans the widget and only its corners are cut.
  EXPECT_EQ(shown.pixelColor(20, 3), teal);
  EXPECT_EQ(shown.pixelColor(3, 20), teal);
}

TEST_F(ArtWidgets, ALogoPlaceholderIsDrawnOnceAndCopiedUntilItsFontChanges) {
  const QColor teal = QColor::fromRgba(0xFF2A9D8F);
  LogoPlaceholder logo(teal, QStringLiteral("TRN"));
  const QImage first = render(logo);
  // Painting is what makes the cached picture, so the key can be read only after a first render.
  // An equal cacheKey later means the same picture was reused, not an identical one drawn again.
  const qint64 drawn = logo.picture().cacheKey();
  ASSERT_FALSE(logo.picture().isNull());
  const QImage again = render(logo);
  EXPECT_EQ(logo.picture().cacheKey(), drawn) << "the second paint copies the first's picture";
  EXPECT_EQ(again, first);
  EXPECT_EQ(again.pixelColor(20, 3), teal);
  QFont other = logo.font();
  other.setFamily(other.family() + QStringLiteral(" other"));
  // Family and slant both change, so the new font cannot compare equal to the old one.
  other.setItalic(!other.italic());
  logo.setFont(other);
  // The image is not needed; the call is there to trigger the paint that redraws the cached
  // picture.
  render(logo);
  EXPECT_NE(logo.picture().cacheKey(), drawn) << "another font draws it anew";
}

TEST_F(ArtWidgets, CompanyLogoShowsItsArt) {
  writePicture(QStringLiteral("logos/trnl"), {80, 80}, kBlue);
  // The placeholder would be red and the art is blue, so the colour tells which of them was
  // painted.
  CompanyLogo logo(indexOf(R"({"assets": {"logos/trnl": {"w": 80, "h": 80}}})"), bundle(),
                   QStringLiteral("trnl"), QStringLiteral("TRN"), kRed);
  logo.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return logo.showsPicture(); }, 5000));
  EXPECT_EQ(logo.image()->key(), QStringLiteral("logos/trnl"));
  // Art reaches into the corner, which the placeholder leaves transparent.
  EXPECT_EQ(render(logo).pixelColor(0, 0), kBlue);
}

TEST_F(ArtWidgets, EventArtIsNothingWithoutArt) {
  QWidget page;
  auto* column = new QVBoxLayout(&page);
  // The index has art for another event, so a lookup that took whatever it found would fail here.
  auto* art = new EventArt(indexOf(R"({"assets": {"events/other": {}}})"), bundle(),
                           QStringLiteral("flood"));
  column->addWidget(art);
  page.show();
  EXPECT_FALSE(art->hasArt());
  // The page is shown, so the widget is invisible by its own doing. With a zero size hint as well,
  // it asks the column for no room.
  EXPECT_FALSE(art->isVisible());
  EXPECT_EQ(art->sizeHint(), QSize(0, 0));
}

TEST_F(ArtWidgets, EventArtShowsThePicture140HighWithAGapBelow) {
  writePicture(QStringLiteral("events/flood"), {280, 140}, kRed);
  QWidget page;
  auto* column = new QVBoxLayout(&page);
  // Zero margins and spacing leave the widget's own gap as the only space below the picture.
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* art = new EventArt(indexOf(R"({"assets": {"events/flood": {"w": 280, "h": 140}}})"),
                           bundle(), QStringLiteral("flood"));
  column->addWidget(art);
  // Takes the spare height, so the art keeps its preferred 152 pixels instead of being stretched
  // to 400.
  column->addStretch(1);
  page.resize(400, 400);
  page.show();
  column->activate();
  ASSERT_TRUE(art->hasArt());
  EXPECT_EQ(art->image()->key(), QStringLiteral("events/flood"));
  // 140 for the picture plus a gap of 12.
  EXPECT_EQ(art->sizeHint().height(), 152);
  EXPECT_EQ(art->geometry().height(), 152);
  EXPECT_EQ(art->image()->geometry(), QRect(0, 0, 400, 140));
  ASSERT_TRUE(QTest::qWaitFor([&] { return art->image()->showsPicture(); }, 5000));
  const QImage shown = render(*art);
  EXPECT_EQ(shown.pixelColor(200, 70), kRed);
  // The image widget is 400 wide but the contained picture only 280, so it covers x from 60 to
  // 339.
  EXPECT_EQ(shown.pixelColor(10, 70).alpha(), 0);    // contained, so the sides stay empty
  EXPECT_EQ(shown.pixelColor(200, 145).alpha(), 0);  // the gap
}

// The picture takes 60 pixels and a gap 12, so the child starts at 72 and keeps 400 - 72 = 328.
// Without art the gap goes too, and the child has the full width.
TEST_F(ArtWidgets, WithArtPutsThePictureBeforeTheChildAtTheTop) {
  struct Case {
    const char* name;
    const char* index;
    bool hasArt;
    QRect child;
  };
  const Case cases[] = {
      {"with art", R"({"assets": {"levels/one": {"w": 100, "h": 50}}})", true,
       QRect(72, 0, 328, 30)},
      {"without art", R"({"assets": {}})", false, QRect(0, 0, 400, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* child = new QWidget;
    // Much lower than the row's 120, so y = 0 in the expected geometry shows that the child is
    // held at the top, not centred.
    child->setFixedHeight(30);
    child->setMinimumWidth(10);
    WithArt row(indexOf(c.index), bundle(), QStringLiteral("levels/one"), 60, child);
    row.resize(400, 120);
    row.show();
    row.layout()->activate();
    EXPECT_EQ(row.hasArt(), c.hasArt);
    EXPECT_EQ(row.child(), child);
    EXPECT_EQ(child->geometry(), c.child);
    // The case without art may have no image to measure.
    if (row.image()) {
      EXPECT_EQ(row.image()->geometry().topLeft(), QPoint(0, 0));
      EXPECT_EQ(row.image()->geometry().width(), 60);
      // The height follows from the index's 100 × 50 at width 60, before any file is read; none is
      // written in this test.
      EXPECT_EQ(row.image()->sizeHint(), QSize(60, 30));
    }
  }
}

}  // namespace
}  // namespace morvane
