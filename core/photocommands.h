#pragma once
// The rules of the main window's photo commands that need no window: moving the selected photos one
// place up or down and numbering the registration order, the submission and representative flags,
// rotating a photo's file and the desktop wallpaper file.

#include "imaging/imaging.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class CProjectStore;

class CPhotoCommands
{
public:
    // The swaps of display positions (each pair is a position and its neighbour) that move every selected
    // item one place up (walking from the first position) or down (from the last). Nothing moves when the
    // first (up) or last (down) position is selected. Selected items keep their relative order.
    static QList<QPair<int, int>> MoveSelectionSwaps(const QList<bool>& selectedByPosition, bool up);

    // Gives the rows, in display order, the registration numbers 1, 2, ... (walking from the last
    // position when the list is descending); a row of -1 is counted but has nothing to write. Rows whose
    // number changed are saved; a failed save is passed over. Returns the number of rows saved.
    static int RenumberRows(CProjectStore* store, const QList<int>& rowsInDisplayOrder, bool ascending);

    enum Flag
    {
        SubmitFlag,
        RepresentativeFlag
    };
    // Sets the flag of every existing row to the value; returns the number of rows changed and saved.
    static int SetFlag(CProjectStore* store, const QList<int>& rows, Flag flag, bool value);

    // Turns the picture file by 90 degrees and saves it over itself in its own format with the quality
    // factor; the turned bitmap in out. Returns 1 or the imaging layer's error code.
    static int RotatePhotoFile(const QString& path, bool right, int qualityFactor, KitBitmap* out = nullptr);

    // The wallpaper file "ZorpWallpaper.bmp" in the user's data folder.
    static QString WallpaperFilePath();
    // Writes the wallpaper file: a BMP is copied as it is, any other picture is saved as a 24-bit BMP.
    // Returns 1 or the imaging layer's error code; the target is written whole or not at all.
    static int WriteWallpaperFile(const QString& source, const QString& target);
    // Tells the desktop to show the file: centred (0), tiled (1) or stretched (2). Only desktops whose
    // setting is known (GNOME and its relatives, through gsettings; TOVIK_GSETTINGS names another program)
    // are told; false when the desktop is unknown or refused the setting.
    static bool ApplyWallpaper(const QString& file, int style);
};
