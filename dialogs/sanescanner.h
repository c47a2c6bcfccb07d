#pragma once
// Scanners and cameras reached through SANE: the device list and the acquisition of pictures, each
// handed on as a 24-bit image in the order the device gives them. One object is one connection to
// SANE, opened when it is made and ended when it goes.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>

class CSaneScanner
{
public:
    struct Device
    {
        QString name; // the SANE device name ("test:0")
        QString vendor;
        QString model;
        QString type;
        QString Label() const;
    };

    CSaneScanner();
    ~CSaneScanner();
    CSaneScanner(const CSaneScanner&) = delete;
    CSaneScanner& operator=(const CSaneScanner&) = delete;

    bool IsOpen() const { return m_open; }
    QList<Device> Devices();

    // Called once per picture; returns 1 to go on, anything else stops the acquisition with that result.
    using PictureFn = std::function<int(const QImage&)>;
    // Acquires from the device: every page of a document feeder, else one picture. Options are set by
    // name before the first picture (colour mode is asked for when the device offers it). Returns the
    // number of pictures handed on (0 when the device gave none or was cancelled), a callback's stopping
    // result when it was not 1, or -1 on a device error (see LastError).
    int Acquire(const QString& deviceName, const PictureFn& onPicture,
                const QMap<QString, QString>& options = {});
    QString LastError() const { return m_lastError; }

    // One frame as the device describes and delivers it (SANE_Frame format and parameters).
    struct Frame
    {
        int format = 0;
        int bytesPerLine = 0;
        int pixelsPerLine = 0;
        int depth = 8;
        QByteArray data;
    };
    // The 24-bit picture of one scan's frames (one grey or RGB frame, or red, green and blue frames).
    // Every size is checked against the data first: frames that do not fit together give a null image
    // and the message in *error.
    static QImage ImageFromFrames(const QList<Frame>& frames, QString* error);

private:
    bool m_open = false;
    QString m_lastError;
};
