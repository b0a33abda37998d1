// SPDX-License-Identifier: GPL-3.0-or-later
// A picture shown at its own size in the top-left corner of its place, scaled to device pixels
// by nearest neighbour, so pixel art stays as crisp as the playfield at any scale factor.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace forms::qt {

// Reads one of the game's own PNG pictures; a missing or unreadable file gives a null image.
QImage ReadPng(const QString& path);

class ImageWidget final : public QWidget {
 public:
  // A null image leaves the place blank.
  ImageWidget(QImage image, QWidget* parent);

  const QImage& Image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
  QImage scaled_;  // kept for the scale factor it was made for
  qreal scaled_ratio_ = 0;
};

}  // namespace forms::qt
