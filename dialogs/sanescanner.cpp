/*
 * Scans pictures through the SANE library and turns them into 24-bit RGB images. The constructor
 * loads and starts SANE; until that has succeeded, Devices gives an empty list and Acquire gives
 * -1. Acquire opens a device, sets its options and then repeats one cycle: start, read the frames,
 * build the image with ImageFromFrames and hand it to the callback. A document feeder keeps the
 * cycle going until it is empty, any other source ends after one picture. Acquire clears
 * m_lastError at its start and leaves the reason of a failure there.
 */
#include "sanescanner.h"

#include <QByteArray>
#include <QtEndian>
#include <dlfcn.h>
#include <sane/sane.h>
#include <sane/saneopts.h>
#include <type_traits>

namespace {

// SANE is loaded when a scanner is first asked for, so that programs that never scan (the delivery
// viewer among them) do not need it or the device libraries it pulls in.
struct SaneApi
{
    // The types come from the SANE header, so a call with wrong arguments fails to compile. The
    // pointers may be called only when loaded is true.
    decltype(&::sane_init) init = nullptr;
    decltype(&::sane_exit) exit = nullptr;
    decltype(&::sane_get_devices) get_devices = nullptr;
    decltype(&::sane_open) open = nullptr;
    decltype(&::sane_close) close = nullptr;
    decltype(&::sane_get_option_descriptor) get_option_descriptor = nullptr;
    decltype(&::sane_control_option) control_option = nullptr;
    decltype(&::sane_get_parameters) get_parameters = nullptr;
    decltype(&::sane_start) start = nullptr;
    decltype(&::sane_read) read = nullptr;
    decltype(&::sane_cancel) cancel = nullptr;
    decltype(&::sane_strstatus) strstatus = nullptr;
    bool loaded = false;
};

const SaneApi& Sane()
{
    // A static local is set up once, even with several threads. A failed load is therefore
    // remembered, and SANE installed later is found only after a restart of the program.
    static const SaneApi api = [] {
        SaneApi found;
        // RTLD_NOW makes unresolved symbols fail here and not in the middle of a scan. The library
        // is never unloaded, so the pointers stay valid until the program ends.
        void* library = dlopen("libsane.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return found;
        const auto bind = [library](auto& function, const char* name) {
            // The parameter is a reference, which has to be stripped before its type can be the
            // target of the cast.
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            return function != nullptr;
        };
        // The chain stops at the first missing function, so loaded means that all twelve were
        // found.
        found.loaded = bind(found.init, "sane_init") && bind(found.exit, "sane_exit") &&
                       bind(found.get_devices, "sane_get_devices") && bind(found.open, "sane_open") &&
                       bind(found.close, "sane_close") &&
                       bind(found.get_option_descriptor, "sane_get_option_descriptor") &&
                       bind(found.control_option, "sane_control_option") &&
                       bind(found.get_parameters, "sane_get_parameters") && bind(found.start, "sane_start") &&
                       bind(found.read, "sane_read") && bind(found.cancel, "sane_cancel") &&
                       bind(found.strstatus, "sane_strstatus");
        return found;
    }();
    return api;
}

constexpr int kReadChunk = 64 * 1024;

QString StatusText(SANE_Status status)
{
    // The text belongs to the library; the conversion makes a copy.
    return QString::fromLocal8Bit(Sane().strstatus(status));
}

// Sets one option by name from its text form; false when the device has no such option or refuses it.
bool SetOption(SANE_Handle handle, const QString& name, const QString& value)
{
    // Option 0 holds the number of options, so the search starts at 1. A null descriptor marks the
    // end of the list.
    for (SANE_Int i = 1;; ++i) {
        // The descriptor is fetched anew on each call, because setting one option can change the
        // others.
        const SANE_Option_Descriptor* option = Sane().get_option_descriptor(handle, i);
        if (!option)
            return false;
        // Group headings may come without a name.
        if (!option->name || QString::fromLatin1(option->name) != name)
            continue;
        // An option can be inactive because of another option's value, so the order of SetOption
        // calls can decide whether a value is taken.
        if (!SANE_OPTION_IS_SETTABLE(option->cap) || !SANE_OPTION_IS_ACTIVE(option->cap))
            return false;
        SANE_Status status = SANE_STATUS_INVAL;
        switch (option->type) {
        case SANE_TYPE_STRING: {
            QByteArray text = value.toLatin1();
            // The backend may use the full option size, so the buffer is padded with zeros to at
            // least that. "Color" with size 32 gives 32 bytes; a text of 40 characters gives 41,
            // its end mark included.
            text.resize(qMax<qsizetype>(option->size, text.size() + 1), '\0');
            status = Sane().control_option(handle, i, SANE_ACTION_SET_VALUE, text.data(), nullptr);
            break;
        }
        case SANE_TYPE_BOOL: {
            // Any text but "1" and "yes" switches the option off.
            SANE_Bool on =
                value == QLatin1String("1") || value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
            status = Sane().control_option(handle, i, SANE_ACTION_SET_VALUE, &on, nullptr);
            break;
        }
        case SANE_TYPE_INT: {
            SANE_Int number = value.toInt();
            status = Sane().control_option(handle, i, SANE_ACTION_SET_VALUE, &number, nullptr);
            break;
        }
        case SANE_TYPE_FIXED: {
            // SANE's fixed numbers have 16 fraction bits: 2.5 becomes 163840.
            SANE_Fixed number = SANE_FIX(value.toDouble());
            status = Sane().control_option(handle, i, SANE_ACTION_SET_VALUE, &number, nullptr);
            break;
        }
        // Buttons and groups take no value.
        default:
            return false;
        }
        return status == SANE_STATUS_GOOD;
    }
}

QString OptionText(SANE_Handle handle, const char* name)
{
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* option = Sane().get_option_descriptor(handle, i);
        if (!option)
            return QString();
        if (!option->name || qstrcmp(option->name, name) != 0 || option->type != SANE_TYPE_STRING)
            continue;
        // One byte beyond the option's size keeps the text terminated even if the device fills all
        // of it.
        QByteArray text(option->size + 1, '\0');
        if (Sane().control_option(handle, i, SANE_ACTION_GET_VALUE, text.data(), nullptr) != SANE_STATUS_GOOD)
            return QString();
        return QString::fromLatin1(text.constData());
    }
}

bool IsFeeder(const QString& source)
{
    // "Automatic Document Feeder" and "ADF Duplex" count as feeders, "Flatbed" does not. A device
    // without a source option gives an empty text and so counts as a single-page one.
    const QString s = source.toLower();
    return s.contains(QLatin1String("feeder")) || s.contains(QLatin1String("adf"));
}

// 268,435,456 pixels, which at three bytes each is about 805 MB of image.
constexpr qint64 kMaxPixels = qint64(1) << 28; // a page at 1200 dpi fits many times over

// One sample of a line as 0..255; the line holds the sample (checked by the caller).
int Sample(const uchar* line, int index, int depth)
{
    if (depth == 8)
        return line[index];
    // Only the high byte is kept: 0xABCD becomes 0xAB. The data may start at any address, hence
    // the unaligned read.
    if (depth == 16)
        return qFromUnaligned<quint16>(line + 2 * index) >> 8; // host byte order
    // Line art: a set bit is black.
    return (line[index / 8] & (0x80 >> (index % 8))) ? 0 : 255;
}

int SamplesPerPixel(int format)
{
    // A frame of a three-pass scan carries one colour and so has one sample per pixel, like grey.
    return format == SANE_FRAME_RGB ? 3 : 1;
}

// Reads the data of one frame; false on a device error (status in *status).
bool ReadFrame(SANE_Handle handle, QByteArray* data, SANE_Status* status)
{
    QByteArray chunk(kReadChunk, '\0');
    for (;;) {
        SANE_Int length = 0;
        *status = Sane().read(handle, reinterpret_cast<SANE_Byte*>(chunk.data()), kReadChunk, &length);
        // End of frame is the normal way out. It stays in *status, where Acquire accepts it as
        // success.
        if (*status == SANE_STATUS_EOF)
            return true;
        if (*status != SANE_STATUS_GOOD)
            return false;
        // A read may deliver less than was asked for; only the first length bytes are valid.
        data->append(chunk.constData(), length);
    }
}

} // namespace

QString CSaneScanner::Device::Label() const
{
    // Vendor "A", model "B" and name "x:1" give "A B (x:1)". If both are empty, trimming leaves
    // nothing and the bare name is shown.
    const QString text = QStringLiteral("%1 %2").arg(vendor, model).trimmed();
    return text.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(text, name);
}

CSaneScanner::CSaneScanner()
{
    SANE_Int version = 0;
    if (!Sane().loaded) {
        m_lastError = QStringLiteral("スキャナーを使うには SANE (libsane) をインストールしてください。");
        return;
    }
    // No authorisation callback is given, so a device that asks for a password gets no answer.
    m_open = Sane().init(&version, nullptr) == SANE_STATUS_GOOD;
}

CSaneScanner::~CSaneScanner()
{
    // SANE is shut down only if this object started it successfully.
    if (m_open)
        Sane().exit();
}

QList<CSaneScanner::Device> CSaneScanner::Devices()
{
    QList<Device> devices;
    if (!m_open)
        return devices;
    const SANE_Device** list = nullptr;
    // SANE_FALSE includes network scanners, not just local ones.
    if (Sane().get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return devices;
    // The array ends with a null entry and belongs to SANE, so its texts are copied into the
    // result.
    for (int i = 0; list[i]; ++i) {
        devices.append({QString::fromLocal8Bit(list[i]->name), QString::fromLocal8Bit(list[i]->vendor),
                        QString::fromLocal8Bit(list[i]->model), QString::fromLocal8Bit(list[i]->type)});
    }
    return devices;
}

// Returns the number of pictures, -1 when it fails before the first one, or the callback's own
// value when that is not 1. An error after three pictures gives 3, with the reason in m_lastError.
// A cancelled scan gives the count so far, possibly 0, and no error text.
int CSaneScanner::Acquire(const QString& deviceName, const PictureFn& onPicture,
                          const QMap<QString, QString>& options)
{
    m_lastError.clear();
    if (!m_open)
        return -1;
    SANE_Handle handle = nullptr;
    SANE_Status status = Sane().open(deviceName.toLocal8Bit().constData(), &handle);
    if (status != SANE_STATUS_GOOD) {
        m_lastError = StatusText(status);
        return -1;
    }
    // Every return below runs this destructor. The cancel comes first because SANE wants it after
    // the last frame as well, not only for an interrupted scan.
    struct Closer
    {
        SANE_Handle handle;
        ~Closer()
        {
            Sane().cancel(handle);
            Sane().close(handle);
        }
    } closer{handle};

    // Colour is only the default: the caller's options follow and can replace it. They are set in
    // the order of their names, so "resolution" comes before "source". A refused option is passed
    // over and the device keeps its own setting.
    SetOption(handle, QStringLiteral(SANE_NAME_SCAN_MODE), QStringLiteral(SANE_VALUE_SCAN_MODE_COLOR));
    for (auto it = options.cbegin(); it != options.cend(); ++it)
        SetOption(handle, it.key(), it.value());
    // Asked after the options are set, because they may have chosen the source.
    const bool feeder = IsFeeder(OptionText(handle, SANE_NAME_SCAN_SOURCE));

    int pictures = 0;
    for (;;) {
        status = Sane().start(handle);
        // An empty feeder after at least one picture is the normal end; before the first one it is
        // reported as an error.
        if (status == SANE_STATUS_NO_DOCS && pictures > 0)
            break;
        if (status == SANE_STATUS_CANCELLED)
            return pictures;
        if (status != SANE_STATUS_GOOD) {
            m_lastError = StatusText(status);
            return pictures > 0 ? pictures : -1;
        }
        QList<Frame> frames;
        for (;;) {
            // The values are exact only once the scan has started, and they can differ between
            // frames, so they are read for each one.
            SANE_Parameters parameters{};
            status = Sane().get_parameters(handle, &parameters);
            if (status != SANE_STATUS_GOOD)
                break;
            Frame frame;
            if (!ReadFrame(handle, &frame.data, &status))
                break;
            frame.format = parameters.format;
            frame.bytesPerLine = parameters.bytes_per_line;
            frame.pixelsPerLine = parameters.pixels_per_line;
            frame.depth = parameters.depth;
            frames.append(frame);
            if (parameters.last_frame)
                break;
            status = Sane().start(handle); // the next frame of a three-pass scan
            if (status != SANE_STATUS_GOOD)
                break;
        }
        // A frame read to its end leaves the EOF status, which is success here.
        if (status != SANE_STATUS_EOF && status != SANE_STATUS_GOOD) {
            if (status == SANE_STATUS_CANCELLED)
                return pictures;
            m_lastError = StatusText(status);
            return pictures > 0 ? pictures : -1;
        }
        const QImage image = ImageFromFrames(frames, &m_lastError);
        if (image.isNull())
            return pictures > 0 ? pictures : -1;
        ++pictures;
        // Without a callback the scan goes on as if it had answered 1. Any other answer ends the
        // scan and is returned in place of the count.
        const int go = onPicture ? onPicture(image) : 1;
        if (go != 1)
            return go;
        // A flatbed would only scan the same page again.
        if (!feeder)
            break;
    }
    return pictures;
}

QImage CSaneScanner::ImageFromFrames(const QList<Frame>& frames, QString* error)
{
    const auto refuse = [error] {
        *error = QStringLiteral("スキャナから受け取った画像のデータが正しくありません。");
        return QImage();
    };
    // The frames of the picture: one grey or RGB frame, or one frame per colour (red, green, blue).
    const Frame* planes[3] = {};
    for (const Frame& frame : frames) {
        switch (frame.format) {
        case SANE_FRAME_GRAY:
        case SANE_FRAME_RGB:
            // A grey or RGB frame is a whole picture and must be the only one.
            if (frames.size() != 1)
                return refuse();
            planes[0] = &frame;
            break;
        case SANE_FRAME_RED:
        case SANE_FRAME_GREEN:
        case SANE_FRAME_BLUE: {
            // The three colour formats are consecutive numbers, so red, green and blue land in
            // slots 0, 1 and 2 in whatever order they arrive. A second frame of the same colour is
            // refused.
            const Frame*& slot = planes[frame.format - SANE_FRAME_RED];
            if (slot)
                return refuse();
            slot = &frame;
            break;
        }
        default:
            return refuse();
        }
    }
    const bool separate = frames.size() == 3;
    // An empty list and a pair of frames are refused here as well.
    if (!planes[0] || (separate && (!planes[1] || !planes[2])) || (!separate && frames.size() != 1))
        return refuse();

    const Frame& first = *planes[0];
    // A single red frame also fills slot 0, but it is not a complete picture.
    if (!separate && first.format != SANE_FRAME_GRAY && first.format != SANE_FRAME_RGB)
        return refuse();
    const int width = first.pixelsPerLine;
    const int depth = first.depth;
    const int bytesPerLine = first.bytesPerLine;
    if (width <= 0 || bytesPerLine <= 0 || (depth != 1 && depth != 8 && depth != 16))
        return refuse();
    // 100 RGB pixels at depth 8 need 2400 bits, or 300 bytes; 10 pixels of line art need 2. A
    // longer line is accepted as padded, a shorter one would make Sample read past it. The product
    // is 64-bit so that a huge width cannot overflow.
    const qint64 lineBits = qint64(width) * SamplesPerPixel(first.format) * depth;
    if (bytesPerLine < (lineBits + 7) / 8)
        return refuse();
    // The height comes from the data received, since a device may not know the number of lines in
    // advance. 1000 bytes at 300 per line give 3 lines, and the incomplete rest is dropped.
    qint64 height = first.data.size() / bytesPerLine;
    for (const Frame* plane : planes) {
        if (!plane)
            continue;
        // All planes are read with one offset and one depth, so their layout must be the same. The
        // shortest plane sets the height.
        if (plane->pixelsPerLine != width || plane->depth != depth || plane->bytesPerLine != bytesPerLine)
            return refuse();
        height = qMin(height, qint64(plane->data.size() / bytesPerLine));
    }
    if (height <= 0 || qint64(width) * height > kMaxPixels)
        return refuse();

    // The image is null when its memory cannot be allocated.
    QImage image(width, int(height), QImage::Format_RGB888);
    if (image.isNull())
        return refuse();
    const bool colour = first.format == SANE_FRAME_RGB;
    for (int y = 0; y < height; ++y) {
        // QImage pads its lines to four bytes (10 pixels take 32, not 30), so each line's start is
        // asked for.
        uchar* out = image.scanLine(y);
        const qsizetype offset = qsizetype(y) * bytesPerLine;
        const auto line = [offset](const Frame* plane) {
            return reinterpret_cast<const uchar*>(plane->data.constData()) + offset;
        };
        for (int x = 0; x < width; ++x) {
            int r, g, b;
            if (separate) {
                r = Sample(line(planes[0]), x, depth);
                g = Sample(line(planes[1]), x, depth);
                b = Sample(line(planes[2]), x, depth);
            } else if (colour) {
                // The samples are interleaved: the green of pixel 2 is sample 7.
                r = Sample(line(planes[0]), x * 3, depth);
                g = Sample(line(planes[0]), x * 3 + 1, depth);
                b = Sample(line(planes[0]), x * 3 + 2, depth);
            } else {
                r = g = b = Sample(line(planes[0]), x, depth);
            }
            out[x * 3] = uchar(r);
            out[x * 3 + 1] = uchar(g);
            out[x * 3 + 2] = uchar(b);
        }
    }
    return image;
}
