// The caption written beside a photo: the record's fields chosen by the caption flags.

#include "albumcaption.h"
#include "qstringprinter.h"

#include <gtest/gtest.h>

namespace {

// Gives each text field a value of its own, so a caption line shows which field it came from. The
// fields are set in the order of the caption flags: FileName answers to the first flag, Title to
// the fourth, PhotoInfoSpare to the nineteenth.
_PHOTODATA filledPhoto()
{
    _PHOTODATA p;
    p.FileName = QStringLiteral("P0000012.JPG");
    p.JapaneseName = QStringLiteral("IMG_0001.JPG");
    p.FileInfoSpare = QStringLiteral("予備A");
    p.Title = QStringLiteral("床掘り状況");
    p.MajorClass = QStringLiteral("工事");
    p.Category = QStringLiteral("施工状況写真");
    p.WorkType = QStringLiteral("道路改良");
    p.WorkKind = QStringLiteral("擁壁工");
    p.WorkDetail = QStringLiteral("床掘り");
    p.WorkSpare1 = QStringLiteral("予備1");
    p.WorkSpare2 = QStringLiteral("予備2");
    p.Place = QStringLiteral("No.12+5.0");
    p.ShotDate = SYSTEMTIME{2009, 3, 0, 7, 9, 5, 1, 0};
    p.ShotSpare = QStringLiteral("晴れ");
    p.ControlValue = QStringLiteral("H=1.20m");
    p.ControlSpare = QStringLiteral("管理予備");
    p.Situation = QStringLiteral("状況");
    p.ContractorNote = QStringLiteral("説明");
    p.PhotoInfoSpare = QStringLiteral("情報予備");
    return p;
}

TEST(AlbumCaption, FlagsChooseTheLinesInItemOrder)
{
    // Position in the flag text picks the field. In the first row the fourth flag is Title, the
    // sixth to ninth are Category to WorkDetail and the twelfth is Place; the second row adds the
    // thirteenth, ShotDate.
    const struct
    {
        const char* flags;
        bool validDate;
        const char* caption;
    } cases[] = {
        {"0001011110010000000", true,
         "床掘り状況\r\n施工状況写真\r\n道路改良\r\n擁壁工\r\n床掘り\r\nNo.12+5.0\r\n"},
        {"0001011110011000000", true,
         "床掘り状況\r\n施工状況写真\r\n道路改良\r\n擁壁工\r\n床掘り\r\nNo.12+5.0\r\n2009/03/07\r\n"},
        {"0001011110011000000", false,
         "床掘り状況\r\n施工状況写真\r\n道路改良\r\n擁壁工\r\n床掘り\r\nNo.12+5.0\r\n"},
        // A flag other than '1' leaves its item out; a short flag text covers only its own items.
        {"2001", true, "床掘り状況\r\n"},
        {"1", true, "P0000012.JPG\r\n"},
        {"", true, ""},
        {"0000000000000000001", true, "情報予備\r\n"},
    };
    for (const auto& c : cases) {
        _PHOTODATA photo = filledPhoto();
        // Month 13 and day 40 make no date, so the line is dropped although its flag is '1'.
        if (!c.validDate)
            photo.ShotDate = SYSTEMTIME{2009, 13, 0, 40, 0, 0, 0, 0};
        EXPECT_EQ(BuildAlbumCaption(photo, QString::fromLatin1(c.flags)), QString::fromUtf8(c.caption))
            << c.flags;
    }
}

TEST(AlbumCaption, EmptyFieldsGiveNoLineAndTheCaptionKeepsItsLimit)
{
    _PHOTODATA photo = filledPhoto();
    photo.Category.clear();
    EXPECT_EQ(BuildAlbumCaption(photo, QStringLiteral("0001010000000000000")),
              QStringLiteral("床掘り状況\r\n"));
    // Fields long enough to pass 1023 characters: whole lines that would not fit are left out.
    photo = filledPhoto();
    // With its line end each long field takes 602 characters, and two make 1204, past the limit.
    // The second is dropped whole, but the short line after it still fits: 602 + 4 = 606.
    photo.Situation = QString(600, QChar(u'あ'));
    photo.ContractorNote = QString(600, QChar(u'い'));
    photo.PhotoInfoSpare = QStringLiteral("末尾");
    const QString caption = BuildAlbumCaption(photo, QStringLiteral("0000000000000000111"));
    EXPECT_LE(caption.size(), 1023);
    EXPECT_EQ(caption, photo.Situation + QStringLiteral("\r\n末尾\r\n"));
}

} // namespace
