#pragma once
// The rules the photo-editing dialogs share, without a window: sizes typed with the aspect lock, the
// batch resize box, where a new file is written before the frame registers it, and which save-as
// targets are refused.

#include "imaging/imaging.h"

#include <QSize>
#include <QString>

namespace PhotoEditRules {

constexpr int kMinTypedSize = 10;
constexpr int kMaxTypedSize = 8000;

// Width divided by height as a floating-point value; 0 for an empty picture.
double AspectRatio(int width, int height);
// The other side under the aspect lock, rounded; 0 when the ratio is 0.
int LockedHeight(int width, double aspect);
int LockedWidth(int height, double aspect);

enum SizeCheck
{
    SizeOk = 0,
    SizeTooSmall, // below kMinTypedSize (this also refuses 0 and negative sides)
    SizeTooLarge  // above kMaxTypedSize
};
SizeCheck CheckTypedSize(int width, int height);
// The message of a refused size ("" for SizeOk).
QString SizeCheckMessage(SizeCheck check);

// The size a picture of photo takes in the batch: the box turned to the photo's orientation, the photo
// fitted into it with its aspect kept, enlarged when smaller. A side below 1 pixel comes back as 0.
QSize BatchSize(QSize box, QSize photo);

// A new file for an edited photo: a fresh private folder inside the work folder holding the first free
// name "<base>(n)<ext>" beside the photo. Empty when it cannot be made.
QString NewEditedFilePath(const QString& photo);
// After registration: removes the private folder NewEditedFilePath made when it is empty.
void RemoveEditedFileFolder(const QString& editedFile);

// True when target is another file than photo (canonical paths, case counts).
bool IsSavedElsewhere(const QString& target, const QString& photo);
// A save-as target inside the project folder (another photo of the project or a new name there) is
// refused; the photo itself is allowed. True when refused.
bool IsRefusedSaveTarget(const QString& target, const QString& photo, const QString& projectFolder);
QString RefusedSaveTargetMessage();

// Writes an edited picture: reduced to a palette first when the file had fewer than 24 bits, then saved
// whole through SaveImageFile. The layer's result.
int SaveEdited(const QString& target, const KitBitmap& bitmap, int format, int bitsPerPixel,
               int qualityFactor);

} // namespace PhotoEditRules
