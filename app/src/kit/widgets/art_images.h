#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "art/art_index.h"
#include "art/mood.h"
#include "platform/asset_bundle.h"

namespace morvane {

// How a picture fills its box: contain fits it inside, cover fills the box and is clipped.
enum class ArtFit { contain, cover };

// Where a picture of the given size is drawn in a box: scaled by the fit, centred. An empty
// picture or box gives the empty rectangle at the box's centre.
QRectF artFitRect(QSizeF picture, const QRectF& box, ArtFit fit);

// The size in device pixels to decode a file of fileSize at, so that it is never decoded larger
// than it is drawn: from the width when only it is given, from the height when only it is
// given, from the drawn size when both are, the file's own size when neither is. Each side is
// rounded up and at least 1. An invalid fileSize (a reader that cannot tell) gives the
// invalid size when the other side cannot be derived.
QSize artDecodeSize(QSize fileSize, std::optional<int> width, std::optional<int> height, ArtFit fit,
                    double devicePixelRatio);

// The colour of a character's portrait and placeholder; unknown ids and none share one colour.
QColor characterColor(const std::optional<QString>& characterId);
// The relative luminance of a colour, 0 (black) to 1 (white), as contrast rules define it.
double relativeLuminance(const QColor& color);
// Dark text on light colours, white on dark ones.
QColor placeholderTextColor(const QColor& background);
// The first user-perceived character of a name, or "?" for an empty name.
QString firstGrapheme(const QString& name);

// The picture of one art key, decoded off the UI thread at the size it is drawn at. Until it is
// ready, when the index lacks the key and when the file fails to decode, the fallback shows
// instead. A picture that is replaced stays on screen until its successor is ready.
class ArtImage : public QWidget {
  Q_OBJECT

 public:
  // fallback is owned and may be null (an empty box then). A given width or height fixes that
  // side; a missing side follows the picture's proportions.
  ArtImage(std::shared_ptr<const ArtIndex> index, AssetBundle bundle, QString key,
           QWidget* fallback, std::optional<int> width, std::optional<int> height, ArtFit fit,
           QString semanticLabel = {}, QWidget* parent = nullptr);
  ~ArtImage() override;

  // True once the picture is decoded and shown, false while the fallback shows.
  bool showsPicture() const { return showsPicture_; }
  // True while a decode is running.
  bool isLoading() const { return loading_; }
  const QString& key() const { return key_; }
  // Shows another key; the current picture stays until the new one is ready.
  void setKey(QString key);
  // The decoded picture on screen (device pixels), or the null image while the fallback shows.
  const QImage& picture() const { return picture_; }
  QWidget* fallback() const { return fallback_; }
  // Clips the picture to the ellipse of the widget's rectangle, with smooth edges.
  void setCircleClip(bool on);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 Q_SIGNALS:
  // The widget switched between its fallback and a picture.
  void pictureChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void reload();
  void finish(std::uint64_t generation, QImage image);
  void setShowing(bool picture);

  std::shared_ptr<const ArtIndex> index_;
  AssetBundle bundle_;
  QString key_;
  QPointer<QWidget> fallback_;
  std::optional<int> width_;
  std::optional<int> height_;
  ArtFit fit_;
  bool circleClip_ = false;

  QImage picture_;
  bool showsPicture_ = false;
  bool loading_ = false;
  double requestedDpr_ = 0;
  // Results of superseded requests are dropped by this count.
  std::uint64_t generation_ = 0;
};

// The placeholder of a portrait: a circle in the character's colour with the name's first
// character.
class PortraitPlaceholder : public QWidget {
  Q_OBJECT

 public:
  PortraitPlaceholder(QColor color, const QString& name, int size, QWidget* parent = nullptr);

  const QString& letter() const { return letter_; }
  const QColor& color() const { return color_; }
  QColor textColor() const { return placeholderTextColor(color_); }
  QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
  QString letter_;
  int size_;
};

// The placeholder of a company logo: a 40 × 40 circle in the company's colour with its short
// text.
class LogoPlaceholder : public QWidget {
  Q_OBJECT

 public:
  LogoPlaceholder(QColor color, QString text, QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  const QColor& color() const { return color_; }
  QSize sizeHint() const override { return {40, 40}; }
  // What the last paint copied: drawn at the first paint and again only for another density
  // or font.
  const QPixmap& picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
  QString text_;
  QPixmap picture_;
  QFont pictureFont_;
};

// A round portrait of a character in a mood, falling back to the neutral picture and then to
// the placeholder.
class CharacterPortrait : public QWidget {
  Q_OBJECT

 public:
  // fallback (owned, may be null) replaces the drawn placeholder.
  CharacterPortrait(std::shared_ptr<const ArtIndex> index, AssetBundle bundle,
                    std::optional<QString> characterId, QString name, Mood mood, int size,
                    QWidget* fallback = nullptr, QWidget* parent = nullptr);

  // The art key shown, or none when the placeholder shows for want of art.
  const std::optional<QString>& artKey() const { return artKey_; }
  // The picture element, or null when there is no art key.
  ArtImage* image() const { return image_; }
  // The placeholder element: the given fallback or the drawn circle.
  QWidget* placeholder() const { return placeholder_; }
  bool showsPicture() const { return image_ && image_->showsPicture(); }
  const QColor& color() const { return color_; }

  QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
  int size_;
  std::optional<QString> artKey_;
  QWidget* placeholder_ = nullptr;
  ArtImage* image_ = nullptr;
};

// An event's picture, 140 high with a gap of 12 below; hidden and of no size when the index
// has no picture for the event.
class EventArt : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 140;
  static constexpr int kGap = 12;

  EventArt(std::shared_ptr<const ArtIndex> index, AssetBundle bundle, const QString& eventId,
           QWidget* parent = nullptr);

  bool hasArt() const { return image_ != nullptr; }
  ArtImage* image() const { return image_; }
  QSize sizeHint() const override;

 private:
  ArtImage* image_ = nullptr;
};

// A company's logo at 40 × 40, or its placeholder.
class CompanyLogo : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSize = 40;

  CompanyLogo(std::shared_ptr<const ArtIndex> index, AssetBundle bundle, const QString& companyId,
              QString shortText, QColor color, QWidget* parent = nullptr);

  ArtImage* image() const { return image_; }
  bool showsPicture() const { return image_->showsPicture(); }
  QSize sizeHint() const override { return {kSize, kSize}; }

 private:
  ArtImage* image_ = nullptr;
};

// A picture before a child, in a row aligned at the top with a gap of 12; the child alone when
// the index has no such picture.
class WithArt : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kGap = 12;

  // child is owned.
  WithArt(std::shared_ptr<const ArtIndex> index, AssetBundle bundle, const QString& key, int width,
          QWidget* child, QWidget* parent = nullptr);

  bool hasArt() const { return image_ != nullptr; }
  ArtImage* image() const { return image_; }
  QWidget* child() const { return child_; }

 private:
  ArtImage* image_ = nullptr;
  QWidget* child_ = nullptr;
};

}  // namespace morvane
