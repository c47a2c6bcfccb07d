#pragma once
// Small helpers of the thumbnail list tests: real picture files and waiting for the loader.

#include "qzimagelist.h"
#include "settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <gtest/gtest.h>

namespace ThumbTest {

// A picture with some structure, so that it compresses like a photo rather than a flat colour.
inline QImage Picture(int w, int h, int seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((seed * 37) % 360, 160, 200));
    QPainter p(&img);
    p.setPen(Qt::black);
    for (int i = 0; i < 8; ++i)
        p.drawLine(0, (i * h) / 8, w, ((8 - i) * h) / 8);
    p.end();
    return img;
}

inline bool WriteJpeg(const QString& path, int w, int h, int seed = 0)
{
    return Picture(w, h, seed).save(path, "JPEG", 85);
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Runs the event loop until the loader has ended and its last thumbnails are handed over.
// The limit only keeps a broken loader from hanging the suite.
inline bool WaitIdle(QZImageList& list, int limitMs = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
        QCoreApplication::processEvents();
        if (list.GetThreadState() == 0) {
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            return true;
        }
        QThread::msleep(1);
    }
    return false;
}

} // namespace ThumbTest

// Tests that load folders: the program's settings (the picture extensions among them) are filled first.
class QZImageListLoader : public ::testing::Test
{
protected:
    void SetUp() override { InitGlobalSettings(); }
};
