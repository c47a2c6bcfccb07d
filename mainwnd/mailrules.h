#pragma once
// The mail dialog's rules that need no window: the quality and size choices, the count line, and the
// conversion of one photo into the folder of one send.

#include <QSize>
#include <QString>
#include <QStringList>

namespace MailRules {

// The entries of the quality combo (percent) and of the size combo (longest side), in list order.
inline constexpr int kQualityPercents[] = {10, 20, 30, 60, 80, 90, 100};
inline constexpr int kSizeLimits[] = {320, 480, 540, 640, 780, 1024};
inline constexpr int kDefaultQualityEntry = 3; // 60%
inline constexpr int kDefaultSizeEntry = 2;    // 540 x 540

// The imaging quality factor of a percent: 100 % gives 2, 60 % gives 81, 10 % gives 180.
int QualityFactor(int percent);
// The picture fitted into a square of the limit, keeping its aspect and never enlarged.
QSize FitInto(const QSize& picture, int limit);

// "%d枚  %sKB" for the listed files that exist: their number and total size in kilobytes (half up) with
// ',' between groups of three figures.
QString CountText(const QStringList& paths);

struct Options
{
    bool toJpeg = false;
    bool resize = false;
    int qualityPercent = 60;
    int sizeLimit = 540;
    int ownQualityFactor = 0; // for a picture saved in its own format
};

// A new empty folder of its own inside the work folder, for the files of one send; empty on failure.
QString NewSendFolder(const QString& workFolder);
// Converts one picture into sendFolder as the options say; the path to attach, or empty when the picture
// cannot be read or the result cannot be written. Neither option, or a picture that needs no change,
// gives the source itself. A name already taken in the folder gets a number: "name(1).jpg".
QString ConvertForMail(const QString& source, const QString& sendFolder, const Options& options);

} // namespace MailRules
