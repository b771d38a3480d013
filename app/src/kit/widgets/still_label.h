#pragma once

#include <QImage>
#include <QLabel>
#include <QMargins>
#include <QSize>
#include <QString>
#include <optional>

namespace morvane {

// A label that lies over something that moves, drawn from a picture of itself. Qt paints a
// label that is not opaque again with every frame of what lies beneath it, and a styled one
// draws its box and lays its text out each time; this one does that once per change of what
// it shows, and copies the picture otherwise. For text; it looks as a QLabel made alike.
class StillLabel : public QLabel {
  Q_OBJECT

 public:
  explicit StillLabel(QWidget* parent = nullptr);

  // How often the label was drawn whole: once for the screen and once into its picture after
  // each change.
  int drawings() const { return drawings_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // What the picture depends on besides the font, the palette and the style.
  struct Basis {
    QSize size;
    double ratio = 1;
    QString text;
    Qt::Alignment alignment;
    bool wrap = false;
    int margin = 0;
    int indent = -1;
    QMargins margins;
    bool enabled = true;
    bool hovered = false;  // a style may draw it otherwise under the pointer or with focus
    bool focused = false;

    bool operator==(const Basis&) const = default;
  };

  Basis basis() const;
  // The label as Qt draws it: its styled box, then the label.
  void drawWhole(QPaintEvent* event);
  void takePicture();

  QImage picture_;
  std::optional<Basis> pictured_;  // what the picture shows; none when it is out of date
  bool drawing_ = false;           // rendering into the picture
  bool planned_ = false;           // a picture is to be taken once the paint is over
  int drawings_ = 0;
};

}  // namespace morvane
