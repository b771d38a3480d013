/*
 * Shows pictures by key, decoded on the thread pool, with drawn placeholders while there is
 * nothing to show. ArtImage does the work: reload() starts a decode under a new generation number,
 * finish() takes the result on the UI thread and drops it if a later request has begun, and
 * setShowing() swaps picture and fallback. The portrait, event, logo and row widgets look up or
 * build a key and wrap an ArtImage in a layout. A null image stands for failure throughout, so a
 * picture that cannot be opened or decoded leaves the fallback visible.
 */
#include "widgets/art_images.h"

#include <QBrush>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTextBoundaryFinder>
#include <QTransform>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <utility>

#include "ui/shaped_text.h"

namespace morvane {

namespace {

// No box of the interface is this large; a bogus size must not allocate gigabytes.
constexpr double kMaxDecodeSide = 16384;

// Gives a side from 1 to 16384. The cap is applied before the cast, as converting a double too
// large for int is undefined.
int roundUp(double v) {
  // The tolerance keeps products such as 100 × 1.1 from rounding up a whole pixel.
  const double side = std::ceil(std::min(v, kMaxDecodeSide) - 1e-9);
  return std::max(1, static_cast<int>(side));
}

// Runs on a pool thread and works from its arguments alone, without touching a widget. A file that
// does not open, a failed read and a standard exception each give the null image, which finish()
// takes as a reason to show the fallback.
QImage decodeArt(const AssetBundle& bundle, const QString& path, std::optional<int> width,
                 std::optional<int> height, ArtFit fit, double dpr) {
  // As every asset is opened: a pipe in a picture's place would hold a thread of the shared
  // pool for ever.
  QFile file;
  AssetText status;
  if (!bundle.open(path, file, status)) return {};
  try {
    // The file keeps its name, so the reader still takes the format from the suffix first.
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    // The reader scales before it turns the picture upright, so a turned picture's size is
    // worked out upright and handed over turned.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    // A file stored as 4000 × 3000 with a quarter turn is 3000 × 4000 upright. For a width of 300
    // at density 1 the target is 300 × 400, handed to the reader as 400 × 300.
    const QSize own = turned ? reader.size().transposed() : reader.size();
    const QSize target = artDecodeSize(own, width, height, fit, dpr);
    if (target.isValid()) reader.setScaledSize(turned ? target.transposed() : target);
    QImage image = reader.read();
    if (image.isNull() || target.isValid()) return image;
    // The reader could not tell the size beforehand: scale what it read.
    const QSize late = artDecodeSize(image.size(), width, height, fit, dpr);
    if (late.isValid() && late != image.size())
      image = image.scaled(late, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
  } catch (const std::exception&) {
    // Out of memory for one picture: its placeholder shows instead.
    return {};
  }
}

// Centres the circle in the area, whatever the area's size, and centres the text in the circle.
// The painter keeps the pen, brush, font and hints set here.
void paintCircleWithText(QPainter& p, const QRectF& area, const QFont& widgetFont, QColor fill,
                         double diameter, const QString& text, QColor textColor, int pixelSize,
                         QFont::Weight weight) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QRectF circle(area.center().x() - diameter / 2, area.center().y() - diameter / 2, diameter,
                      diameter);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(circle);
  QFont font = widgetFont;
  // Qt accepts pixel sizes above zero only, and a tiny circle can round its text size down to 0.
  font.setPixelSize(std::max(1, pixelSize));
  font.setWeight(weight);
  p.setFont(font);
  p.setPen(textColor);
  drawShapedText(p, circle, Qt::AlignCenter, text);
}

void paintCircleWithText(QWidget* widget, QColor fill, double diameter, const QString& text,
                         QColor textColor, int pixelSize, QFont::Weight weight) {
  QPainter p(widget);
  paintCircleWithText(p, QRectF(widget->rect()), widget->font(), fill, diameter, text, textColor,
                      pixelSize, weight);
}

}  // namespace

// A 200 × 100 picture in a 100 × 100 box: contain takes the smaller scale, 0.5, and gives 100 × 50
// at (0, 25); cover takes the larger, 1, and gives 200 × 100 at (-50, 0), reaching past the box on
// both sides. The empty check also keeps the divisions below from dividing by zero.
QRectF artFitRect(QSizeF picture, const QRectF& box, ArtFit fit) {
  if (picture.isEmpty() || box.isEmpty()) return QRectF(box.center(), QSizeF(0, 0));
  const double sx = box.width() / picture.width();
  const double sy = box.height() / picture.height();
  const double scale = fit == ArtFit::contain ? std::min(sx, sy) : std::max(sx, sy);
  const QSizeF drawn(picture.width() * scale, picture.height() * scale);
  return QRectF(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2,
                drawn.width(), drawn.height());
}

// An 800 × 400 file with width 100 at density 1.5 gives 150 × 75. With a 100 × 100 box, cover and
// density 1 it gives 200 × 100, because the part outside the box is decoded too. Without a known
// file size the result is invalid even when both sides are given, and callers test it with
// isValid().
QSize artDecodeSize(QSize fileSize, std::optional<int> width, std::optional<int> height, ArtFit fit,
                    double devicePixelRatio) {
  const double dpr =
      std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1.0;
  const bool known = fileSize.width() > 0 && fileSize.height() > 0;
  if (!known) return {};
  const double fw = fileSize.width();
  const double fh = fileSize.height();
  if (width && height) {
    // Sides below 1 are raised to 1, since an empty box would make artFitRect() return an empty
    // rectangle.
    const QRectF drawn =
        artFitRect(QSizeF(fw, fh), QRectF(0, 0, std::max(*width, 1), std::max(*height, 1)), fit);
    return {roundUp(drawn.width() * dpr), roundUp(drawn.height() * dpr)};
  }
  if (width) {
    const int w = roundUp(std::max(*width, 1) * dpr);
    return {w, roundUp(w * fh / fw)};
  }
  if (height) {
    const int h = roundUp(std::max(*height, 1) * dpr);
    return {roundUp(h * fw / fh), h};
  }
  // With no side requested, the density plays no part.
  return fileSize;
}

QColor characterColor(const std::optional<QString>& characterId) {
  static const std::array<std::pair<const char*, QRgb>, 9> kColors{{
      {"maya", 0xFFE9C46A},
      {"leo", 0xFFE76F51},
      {"aisha", 0xFF2A9D8F},
      {"sam", 0xFF264653},
      {"priya", 0xFFBDE4F4},
      {"omar", 0xFFF3E6D3},
      {"ken", 0xFF8CC084},
      {"grace", 0xFFE76F51},
      {"you", 0xFF2A9D8F},
  }};
  // The match is exact and case-sensitive; an id that differs in case gets the shared colour
  // below.
  if (characterId)
    for (const auto& [id, rgb] : kColors)
      if (*characterId == QLatin1String(id)) return QColor::fromRgba(rgb);
  return QColor::fromRgba(0xFFE9C46A);
}

// Each channel is turned from its sRGB value into linear light before weighting. The weights add
// up to 1, so white gives 1. Alpha is ignored.
double relativeLuminance(const QColor& color) {
  const auto linear = [](double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
         0.0722 * linear(color.blueF());
}

QColor placeholderTextColor(const QColor& background) {
  // The threshold applies to linear light, not to the channel values: the middle grey 0x808080 has
  // a luminance of about 0.22 and so gets white text.
  return relativeLuminance(background) > 0.5 ? QColor::fromRgba(0xFF264653) : QColor(Qt::white);
}

// Cuts at a grapheme boundary rather than after one QChar, so a surrogate pair or a letter with a
// combining accent stays whole. An "e" followed by a combining acute returns both code units.
QString firstGrapheme(const QString& name) {
  if (name.isEmpty()) return QStringLiteral("?");
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
  const qsizetype end = finder.toNextBoundary();
  return end > 0 ? name.left(end) : name;
}

// ArtImage

ArtImage::ArtImage(std::shared_ptr<const ArtIndex> index, AssetBundle bundle, QString key,
                   QWidget* fallback, std::optional<int> width, std::optional<int> height,
                   ArtFit fit, QString semanticLabel, QWidget* parent)
    : QWidget(parent),
      index_(std::move(index)),
      bundle_(std::move(bundle)),
      key_(std::move(key)),
      fallback_(fallback),
      width_(width),
      height_(height),
      fit_(fit) {
  if (width_) setFixedWidth(std::max(*width_, 0));
  if (height_) setFixedHeight(std::max(*height_, 0));
  if (!semanticLabel.isEmpty()) setAccessibleName(semanticLabel);
  if (fallback_) {
    // Changing a widget's parent hides it, hence the show() below.
    fallback_->setParent(this);
    fallback_->setGeometry(rect());
    fallback_->show();
  }
  reload();
}

ArtImage::~ArtImage() = default;

// Starts a new decode even for the same key. If the index lacks the key, the current picture is
// dropped at once instead of staying until a successor is ready.
void ArtImage::setKey(QString key) {
  key_ = std::move(key);
  reload();
}

void ArtImage::setCircleClip(bool on) {
  circleClip_ = on;
  update();
}

void ArtImage::reload() {
  // Counted up before the lookup, so that a decode still running for the former key is also
  // outdated when the new key has no picture.
  const std::uint64_t generation = ++generation_;
  if (!index_ || !index_->has(key_)) {
    loading_ = false;
    picture_ = QImage();
    setShowing(false);
    updateGeometry();
    return;
  }
  loading_ = true;
  // Kept so that showEvent() can tell whether the decode was made for the density the widget ends
  // up on.
  requestedDpr_ = devicePixelRatioF();
  auto* watcher = new QFutureWatcher<QImage>(this);
  // Connected before setFuture(), so a decode that finishes at once is not missed. The watcher is
  // a child of this widget: if the widget goes first, the result is not delivered.
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
    watcher->deleteLater();
    finish(generation, watcher->result());
  });
  // run() copies its arguments for the worker, so later changes to the key or the members do not
  // affect a running decode.
  watcher->setFuture(QtConcurrent::run(decodeArt, bundle_, index_->path(key_), width_, height_,
                                       fit_, requestedDpr_));
}

void ArtImage::finish(std::uint64_t generation, QImage image) {
  // With two quick setKey() calls, the first decode carries generation 2 and the second 3; if the
  // first ends last, 2 no longer equals 3 and its image is dropped. loading_ must stay untouched
  // here, as it belongs to the newer request.
  if (generation != generation_) return;
  loading_ = false;
  picture_ = std::move(image);
  setShowing(!picture_.isNull());
  updateGeometry();
  // Needed when one picture replaces another: setShowing() then returns early without a repaint.
  update();
}

// The fallback's visibility is set ahead of the early return, so it is right even when the state
// has not changed. The signal marks a switch between fallback and picture, not the change from one
// picture to another.
void ArtImage::setShowing(bool picture) {
  if (fallback_) fallback_->setVisible(!picture);
  if (picture == showsPicture_) return;
  showsPicture_ = picture;
  update();
  Q_EMIT pictureChanged();
}

// While a first decode runs, the proportions come from the index, so the layout can reserve the
// space before the picture arrives. During a key change the old picture still gives them.
QSize ArtImage::sizeHint() const {
  // Proportions from the decoded picture, else from the index, unless the fallback stands in
  // for good.
  const bool fallbackOnly = fallback_ && !showsPicture_ && !loading_;
  QSizeF aspect = picture_.size();
  if (aspect.isEmpty() && index_ && !fallbackOnly) aspect = index_->size(key_);
  QSize fallbackHint;
  if (fallback_ && !showsPicture_) fallbackHint = fallback_->sizeHint();
  const auto side = [](int v) { return std::max(v, 0); };

  if (width_ && height_) return {side(*width_), side(*height_)};
  // With width 120 and a 300 × 200 picture, the height is 120 × 200 / 300 = 80. Without
  // proportions the fallback's own height is used, or 0 when there is none.
  if (width_) {
    if (!aspect.isEmpty())
      return {side(*width_), qRound(*width_ * aspect.height() / aspect.width())};
    return {side(*width_), side(fallbackHint.height())};
  }
  if (height_) {
    if (!aspect.isEmpty())
      return {qRound(*height_ * aspect.width() / aspect.height()), side(*height_)};
    return {side(fallbackHint.width()), side(*height_)};
  }
  if (showsPicture_) return picture_.size() / picture_.devicePixelRatio();
  if (!aspect.isEmpty()) return aspect.toSize();
  return {side(fallbackHint.width()), side(fallbackHint.height())};
}

// A side that was not given may shrink to nothing; paintEvent() then fits the picture to whatever
// box is left.
QSize ArtImage::minimumSizeHint() const {
  return {std::max(width_.value_or(0), 0), std::max(height_.value_or(0), 0)};
}

void ArtImage::paintEvent(QPaintEvent*) {
  if (!showsPicture_ || picture_.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box(rect());
  const QRectF target = artFitRect(picture_.size(), box, fit_);
  if (!circleClip_) {
    // With cover the target can reach outside the box.
    p.setClipRect(box);
    p.drawImage(target, picture_);
    return;
  }
  // Clip paths are hard-edged; filling the circle with the picture as a brush keeps its rim
  // smooth.
  QBrush brush(picture_);
  // Maps picture pixels to the target: the scale acts on the pixels first, then the shift moves
  // them in widget units. A picture 400 pixels wide on a target 100 wide is scaled by 0.25.
  QTransform transform;
  transform.translate(target.x(), target.y());
  transform.scale(target.width() / picture_.width(), target.height() / picture_.height());
  brush.setTransform(transform);
  QPainterPath circle;
  circle.addEllipse(box);
  QPainterPath picture;
  picture.addRect(target);
  p.setPen(Qt::NoPen);
  p.setBrush(brush);
  // A texture brush repeats beyond its image, so the circle is cut down to the target; otherwise
  // contain would fill its empty margins with copies of the picture.
  p.drawPath(circle.intersected(picture));
}

void ArtImage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (fallback_) fallback_->setGeometry(rect());
}

// Reloading makes the earlier request outdated, so a decode still running for the wrong density is
// discarded when it ends. A failed or absent picture is not tried again here.
void ArtImage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Built before it had a window, it may have decoded for another screen's density.
  if ((loading_ || showsPicture_) && requestedDpr_ != devicePixelRatioF()) reload();
}

// Placeholders

PortraitPlaceholder::PortraitPlaceholder(QColor color, const QString& name, int size,
                                         QWidget* parent)
    : QWidget(parent), color_(color), letter_(firstGrapheme(name)), size_(std::max(size, 0)) {
  setFixedSize(size_, size_);
  if (!name.isEmpty()) setAccessibleName(name);
}

void PortraitPlaceholder::paintEvent(QPaintEvent*) {
  // The letter's height follows the circle: a size of 100 gives 43 pixels.
  paintCircleWithText(this, color_, size_, letter_, textColor(), qRound(0.43 * size_),
                      QFont::Black);
}

LogoPlaceholder::LogoPlaceholder(QColor color, QString text, QWidget* parent)
    : QWidget(parent), color_(color), text_(std::move(text)) {
  setFixedSize(40, 40);
  if (!text_.isEmpty()) setAccessibleName(text_);
}

void LogoPlaceholder::paintEvent(QPaintEvent*) {
  // A market's lists show dozens of these, and shaping their text is most of a list's paint:
  // each is drawn once for its density and font and copied after.
  const qreal ratio = devicePixelRatioF();
  // Colour and text need no comparison, as they are set once in the constructor.
  if (picture_.isNull() || picture_.devicePixelRatio() != ratio || pictureFont_ != font()) {
    picture_ = QPixmap(QSize(qCeil(width() * ratio), qCeil(height() * ratio)));
    // Set before the painter opens, so that it draws in logical units: the 40-wide circle covers
    // 60 device pixels at density 1.5.
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(Qt::transparent);
    QPainter p(&picture_);
    paintCircleWithText(p, QRectF(rect()), font(), color_, 40, text_, Qt::white, 11,
                        QFont::ExtraBold);
    pictureFont_ = font();
  }
  QPainter(this).drawPixmap(0, 0, picture_);
}

// CharacterPortrait

CharacterPortrait::CharacterPortrait(std::shared_ptr<const ArtIndex> index, AssetBundle bundle,
                                     std::optional<QString> characterId, QString name, Mood mood,
                                     int size, QWidget* fallback, QWidget* parent)
    : QWidget(parent), color_(characterColor(characterId)), size_(std::max(size, 0)) {
  setFixedSize(size_, size_);
  placeholder_ = fallback ? fallback : new PortraitPlaceholder(color_, name, size_);

  if (characterId && index) {
    // For the id "maya" both candidates start with "characters/maya_" and end in a mood's name,
    // the requested mood ahead of neutral. The index is used here before it is moved into the
    // ArtImage below.
    const QString base = QStringLiteral("characters/") + *characterId + u'_';
    artKey_ = index->firstOf({base + QString::fromLatin1(nameOf(mood)),
                              base + QString::fromLatin1(nameOf(Mood::neutral))});
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Without a key no ArtImage is made: the placeholder sits in the layout directly and image_
  // stays null, which paintEvent() and showsPicture() check.
  if (!artKey_) {
    placeholder_->setParent(this);
    layout->addWidget(placeholder_);
    return;
  }
  // Inside the circle a caller's own fallback is cut round like the picture.
  if (fallback) fallback->setMask(QRegion(0, 0, size_, size_, QRegion::Ellipse));
  // The ArtImage becomes the placeholder's parent and hides it once the picture is ready.
  image_ = new ArtImage(std::move(index), std::move(bundle), *artKey_, placeholder_, size_, size_,
                        ArtFit::cover, name, this);
  image_->setCircleClip(true);
  layout->addWidget(image_);
}

// Paints a faint disc in the character's colour behind the picture. Children are drawn over their
// parent, so it shows through where the picture is transparent.
void CharacterPortrait::paintEvent(QPaintEvent*) {
  if (!image_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setOpacity(0.35);
  p.setBrush(color_);
  p.drawEllipse(QRectF(rect()));
}

// EventArt

EventArt::EventArt(std::shared_ptr<const ArtIndex> index, AssetBundle bundle,
                   const QString& eventId, QWidget* parent)
    : QWidget(parent) {
  const QString key = QStringLiteral("events/") + eventId;
  if (!index || !index->has(key)) {
    // No layout is made on this path. The explicit hide also keeps the widget hidden when its
    // parent is shown.
    setFixedSize(0, 0);
    setVisible(false);
    return;
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Fixed height with no width: the width follows the picture's proportions. There is no fallback,
  // so the space stays blank while the picture loads.
  image_ = new ArtImage(std::move(index), std::move(bundle), key, nullptr, std::nullopt, kHeight,
                        ArtFit::contain, {}, this);
  layout->addWidget(image_);
  layout->addSpacing(kGap);
}

QSize EventArt::sizeHint() const {
  if (!image_) return {0, 0};
  // The layout adds the gap to the picture's height: 140 + 12 = 152.
  return QWidget::sizeHint();
}

// CompanyLogo

CompanyLogo::CompanyLogo(std::shared_ptr<const ArtIndex> index, AssetBundle bundle,
                         const QString& companyId, QString shortText, QColor color, QWidget* parent)
    : QWidget(parent) {
  setFixedSize(kSize, kSize);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The placeholder is built without a parent because ArtImage adopts it. A key missing from the
  // index still gives an ArtImage, one that shows the placeholder, so image_ is set on each path.
  // With contain, an 80 × 40 logo is drawn whole at 40 × 20.
  image_ = new ArtImage(std::move(index), std::move(bundle), QStringLiteral("logos/") + companyId,
                        new LogoPlaceholder(color, std::move(shortText)), kSize, kSize,
                        ArtFit::contain, {}, this);
  layout->addWidget(image_);
}

// WithArt

WithArt::WithArt(std::shared_ptr<const ArtIndex> index, AssetBundle bundle, const QString& key,
                 int width, QWidget* child, QWidget* parent)
    : QWidget(parent), child_(child) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The lookup must come before the index is moved into the ArtImage.
  if (index && index->has(key)) {
    image_ = new ArtImage(std::move(index), std::move(bundle), key, nullptr, width, std::nullopt,
                          ArtFit::contain, {}, this);
    layout->addWidget(image_, 0, Qt::AlignTop);
    layout->addSpacing(kGap);
  }
  // The stretch of 1 against the picture's 0 gives the child the remaining width of the row.
  if (child_) layout->addWidget(child_, 1, Qt::AlignTop);
}

}  // namespace morvane
