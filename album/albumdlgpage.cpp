// Page composition of the album editor's main window: album records into canvas objects and back.

#include "albumcaption.h"
#include "albumdlg.h"
#include "albumfile.h"
#include "albumlayout.h"
#include "appmsgbox.h"
#include "codec.h"
#include "datetime.h"
#include "drawhelpers.h"
#include "filehelpers.h"
#include "numbers.h"
#include "paintalbum.h"
#include "projectstore.h"
#include "qzprogressctrl.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

namespace {

// Builds album pages on the canvas, places photos, drawings, captions and figures on them, and
// writes the result back to the album. A page lives in two places that must agree: the canvas
// objects and the frame and text lists in m_pageItems, tied together by the key that each object
// carries as its tag. A key with the Placeholder bit marks an unfilled slot; placing a picture or
// text clears the bit and marks the page modified. When no stored page can be read, one is laid
// out from a template, a layout file or the album's own template record. Building a page empties
// the canvas, so a modified page has to be saved first. Saving renumbers the objects and writes
// them as one update.
const QString kPageCaption = QStringLiteral("アルバム作成");
const QString kTooManyObjects = QStringLiteral("このページにはこれ以上配置できません。");
constexpr int kMaxFileName = AlbumPhotoRecord::FileNameBytes - 1;

// Tags are kept as int but hold bit fields, so masks and comparisons with keys are done on the
// unsigned value.
quint32 TagOf(const PaintObject& obj)
{
    return quint32(obj.nTag);
}

// Takes top, right, bottom and left from corners 0, 1, 2 and 3. The right and bottom corners lie
// just outside the frame while QRect's two-point form is inclusive, hence the minus one: (10,20),
// (110,20), (110,70), (10,70) gives a width of 100 and a height of 50. It fits unrotated corners
// only.
QRect FrameRect(const std::array<QPoint, 4>& c)
{
    return QRect(QPoint(c[3].x(), c[0].y()), QPoint(c[1].x() - 1, c[2].y() - 1));
}

// An invalid time gives a FILETIME of zero in both halves.
FILETIME ToFileTime(const QDateTime& time)
{
    // 100-nanosecond steps since 1601-01-01 UTC.
    FILETIME ft{};
    if (!time.isValid())
        return ft;
    // Milliseconds are shifted from the 1970 epoch to the 1601 one and then turned into
    // 100-nanosecond steps, so 0 ms becomes 116444736000000000.
    const qint64 steps = (time.toMSecsSinceEpoch() + 11644473600000LL) * 10000LL;
    ft.dwLowDateTime = quint32(steps & 0xFFFFFFFF);
    ft.dwHighDateTime = quint32(quint64(steps) >> 32);
    return ft;
}

// Overwrites the first four bytes, where a record block keeps its key, in little-endian order. The
// block is taken by value, so the caller's bytes stay as they are; a block shorter than four bytes
// comes back unchanged.
QByteArray WithKey(QByteArray bytes, quint32 key)
{
    if (bytes.size() >= 4)
        qToLittleEndian(key, bytes.data());
    return bytes;
}

} // namespace

// ---- showing and building ----

int CAlbumDlg::ShowPage(int page, AlbumPageItems* templ, BOOL skipPlaceholders)
{
    m_nPage = page;
    // Read into locals first, so a failed read leaves m_pageInfo and m_pageItems untouched.
    AlbumPageInfo info;
    AlbumPageItems items;
    const bool stored = m_pAlbum->ReadPageInfo(page, &info, 0) &&
                        m_pAlbum->ReadPageItems(AlbumKey::PageItemsKey(page), &items, skipPlaceholders);
    if (!stored) {
        // A counted page that cannot be read is said to be damaged before a new one is shown in its place.
        if (page <= m_pAlbum->Header().pageCount)
            AppMsgBox(this, m_pAlbum->PageDamagedText(page), kPageCaption, MB_ICONWARNING);
        // The result is that of BuildPage, so 0 is returned when no layout or backing sheet can be
        // read either.
        return BuildPage(page, templ);
    }
    m_pageInfo = info;
    m_pageItems = items;
    // Drawing stays off until the objects and the sheet are both in place, and must be switched on
    // again below.
    m_pCanvas->EnableDraw(0);
    m_pCanvas->LoadPage(m_pAlbum, page, 1, skipPlaceholders);
    // A template with a backing sheet replaces the sheet of the stored page; if that image cannot
    // be read, the sheet set by loading stays.
    if (templ && templ->backingKey != 0) {
        AlbumImageRecord sheet;
        if (m_pAlbum->ReadImage(templ->backingKey, &sheet))
            m_pCanvas->SetBackImage(&sheet.image, 0, 0, 1, 1);
    }
    m_pCanvas->EnableDraw(1);
    AppMsgBox(this, m_pAlbum->TakePictureProblem());
    UpdatePageControls();
    // Cleared last: a page just loaded has nothing to save, and SavePage returns at once while
    // this is 0.
    m_bModified = 0;
    return 1;
}

// The size is raised to at least 1 x 1 because QImage is null for zero or negative sizes. An image
// that still cannot be allocated gives an empty bitmap.
KitBitmap CAlbumDlg::MakeFrameBitmap(int width, int height, COLORREF colour) const
{
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    if (image.isNull())
        return KitBitmap();
    image.fill(ColorFromRef(colour));
    return KitBitmap(image);
}

void CAlbumDlg::AddTemplateFrame(const AlbumFrameItem& item, quint32 tag, COLORREF colour)
{
    const QRect r = FrameRect(item.corners);
    const WinRect rc = WinRect::FromQRect(r);
    const int index =
        m_pCanvas->AddImage(MakeFrameBitmap(r.width(), r.height(), colour), 0, &rc, 0, 0, int(tag));
    PaintObject& obj = m_pCanvas->m_objects[size_t(index)];
    obj.rc = rc;
    std::copy(item.corners.begin(), item.corners.end(), obj.pts);
    // For a turned frame the rectangle taken from the corners above is only provisional: the
    // display image is rebuilt for the angle and rc is then recomputed from the four corners.
    if (item.angle != 0) {
        obj.nAngle = item.angle;
        m_pCanvas->RebuildDisplay(&obj, KitResize::Quality);
        CPaintOwner::CornersToRect(obj.pts, &obj.rc);
    }
}

// Lays out an empty page on the canvas without writing it to the album. The layout comes from
// templ if given, else from the layout file named in the album header, else from the album's
// template record. Returns 0 after a message if none of these, or the backing sheet, can be read.
BOOL CAlbumDlg::BuildPage(int page, AlbumPageItems* templ)
{
    m_nPage = page;
    AlbumPageItems items;
    if (templ) {
        items = *templ;
    } else {
        const QString file = FindLayoutFile(m_pAlbum->Header().layoutName);
        if (file.isEmpty() || !ReadLayoutFile(file, &items)) {
            // Reset because the failed file read may have filled the items in part.
            items = AlbumPageItems();
            if (!m_pAlbum->ReadPageItems(AlbumKey::Template, &items, 0)) {
                AppMsgBox(this,
                          QStringLiteral("ページレイアウトが読み込めません。\n") + m_pAlbum->LastReadReason(),
                          kPageCaption, MB_ICONWARNING);
                return 0;
            }
        }
    }
    m_pageInfo = AlbumPageInfo();
    m_pageInfo.page = quint16(page);
    m_pageInfo.key = AlbumKey::PageHeaderKey(page);
    m_pageInfo.backingKey = items.backingKey;
    // SavePage carries this mark and the backing key over into the page header it writes.
    m_pageInfo.fromTemplate = 1;
    // These counts describe the empty layout; SavePage counts again and then takes only the filled
    // slots.
    m_pageInfo.photoCount = items.frameCount;
    m_pageInfo.textCount = quint16(items.texts.size());

    m_pCanvas->EnableDraw(0);
    m_pCanvas->RemoveAllObjects();
    // Removes the previous page's sheet, so a layout without a backing key does not show it.
    m_pCanvas->SetBackImage(nullptr, 0, 0, 1, 0);
    if (items.backingKey != 0) {
        AlbumImageRecord sheet;
        const bool sheetRead = m_pAlbum->ReadImage(items.backingKey, &sheet);
        AppMsgBox(this, m_pAlbum->TakePictureProblem());
        if (!sheetRead) {
            // Drawing has to be switched on before this early return, or the canvas would stay
            // frozen behind the message.
            m_pCanvas->EnableDraw(1);
            AppMsgBox(this, QStringLiteral("台紙が読み込めません。\n") + m_pAlbum->LastReadReason(),
                      kPageCaption, MB_ICONWARNING);
            return 0;
        }
        m_pCanvas->SetBackImage(&sheet.image, 0, 0, 1, 0);
    }
    int sequence = 0;
    QList<AlbumFrameItem> frames;
    for (qsizetype i = 0; i < items.frames.size(); ++i) {
        AlbumFrameItem item = items.frames.at(i);
        // In a layout the first frameCount frames are for photos and the rest for drawings: with
        // frameCount 3 and five frames, indexes 0 to 2 are photo frames, 3 and 4 drawing frames.
        const bool photoFrame = i < items.frameCount;
        // Drawing frames without height are left out before the number is raised, so the sequence
        // has no gaps.
        if (!photoFrame && FrameRect(item.corners).height() <= 0)
            continue;
        if (frames.size() >= AlbumKey::MaxItems)
            break;
        // One sequence, starting at 1, runs through photo and drawing frames together; the kind is
        // a separate part of the key.
        ++sequence;
        item.key =
            AlbumKey::ItemKey(page, sequence, photoFrame ? AlbumKey::KindPhoto : AlbumKey::KindDrawing, true);
        AddTemplateFrame(item, item.key,
                         photoFrame ? AlbumPage::PhotoFrameColour : AlbumPage::DrawingFrameColour);
        frames.append(item);
    }
    // The list now holds just the frames that were put on the canvas, with their new keys, as
    // FindFreeFrame needs.
    items.frames = frames;
    // Texts have their own sequence from 1. Text 1 and frame 1 still differ in key because the
    // kind differs.
    for (qsizetype j = 0; j < items.texts.size() && j < AlbumKey::MaxItems; ++j) {
        AlbumTextItem& item = items.texts[j];
        QFont font =
            AlbumPage::MakeItemFont(item.fontName, item.fontSize, item.bold, item.underline, item.italic);
        item.key = AlbumKey::ItemKey(page, int(j) + 1, AlbumKey::KindText, true);
        const int index = m_pCanvas->AddText(QString(), item.textColor, &font, int(item.key));
        PaintObject& obj = m_pCanvas->m_objects[size_t(index)];
        std::copy(item.corners.begin(), item.corners.end(), obj.pts);
        CPaintOwner::CornersToRect(obj.pts, &obj.rc);
        obj.nAngle = CPaintOwner::GetRotationOrigin(item.angle, obj.pts, nullptr);
        // Taken after the key is set, so the stored bytes carry it.
        obj.pOwnerData = QVariant(item.ToBytes());
    }
    // Texts beyond the limit got no object above, so they are dropped from the list too.
    if (items.texts.size() > AlbumKey::MaxItems)
        items.texts.resize(AlbumKey::MaxItems);
    // The meaning changes here: in the layout frameCount was the number of photo frames, from now
    // on it is the number of all frames.
    items.frameCount = quint16(items.frames.size());
    items.textCount = quint16(items.texts.size());
    items.page = quint16(page);
    items.key = AlbumKey::PageItemsKey(page);
    m_pageItems = items;
    m_pCanvas->m_nPage = page;
    m_pCanvas->EnableDraw(1);
    UpdatePageControls();
    m_bModified = 0;
    return 1;
}

// ---- finding frames ----

int CAlbumDlg::FindFreeFrame(int object, int* frame, BOOL drawing, BOOL freeOnly) const
{
    // Tries three things in turn: the frame that belongs to the given object, the first suitable
    // object in canvas order, and, for a drawing, a photo frame. Returns the canvas index and puts
    // the index within m_pageItems.frames into frame; the two need not be equal. Returns -1 if
    // nothing suits, leaving frame unset.
    const quint32 kind = drawing ? AlbumKey::KindDrawing : AlbumKey::KindPhoto;
    const auto& objects = m_pCanvas->m_objects;
    // An object counts as a frame only if its exact key, Placeholder bit included, is in the list.
    auto frameIndexOf = [&](quint32 key) {
        for (qsizetype i = 0; i < m_pageItems.frames.size(); ++i)
            if (m_pageItems.frames.at(i).key == key)
                return int(i);
        return -1;
    };
    if (object >= 0 && object < int(objects.size()) &&
        (AlbumObject::IsPlaceholder(objects[size_t(object)]) || !freeOnly)) {
        // Keeps page and sequence but swaps in the wanted kind, so asking for a drawing from photo
        // object 3 looks for the drawing slot numbered 3.
        const quint32 bits =
            TagOf(objects[size_t(object)]) & (AlbumKey::PageBitsMask | AlbumKey::SequenceMask);
        const quint32 key = AlbumKey::Placeholder | kind | bits;
        int f = frameIndexOf(key);
        int found = f >= 0 ? m_pCanvas->FindObjectByTag(int(key)) : -1;
        // When filled frames are allowed too, the same slot is tried again without the Placeholder
        // bit.
        if (!freeOnly && found < 0) {
            f = frameIndexOf(key & ~AlbumKey::Placeholder);
            found = f >= 0 ? m_pCanvas->FindObjectByTag(int(key & ~AlbumKey::Placeholder)) : -1;
        }
        if (found >= 0) {
            if (frame)
                *frame = f;
            return found;
        }
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        const PaintObject& obj = objects[i];
        if (obj.nKind != PaintObject::kindImage || AlbumObject::Kind(obj) != kind)
            continue;
        if (freeOnly && !AlbumObject::IsPlaceholder(obj))
            continue;
        const int f = frameIndexOf(TagOf(obj));
        if (f >= 0) {
            if (frame)
                *frame = f;
            return int(i);
        }
    }
    // A drawing without a frame of its own may use a photo frame. The second call passes 0 for
    // drawing, so it goes no deeper than once.
    if (drawing)
        return FindFreeFrame(-1, frame, 0, freeOnly);
    return -1;
}

int CAlbumDlg::FindTextFrame(int object, int number, int* item, BOOL freeOnly) const
{
    const auto& objects = m_pCanvas->m_objects;
    // A number of 0 or less accepts any text; otherwise the item's textNumber must match.
    auto qualifies = [&](const AlbumTextItem& t) { return number <= 0 || t.textNumber == number; };
    auto itemIndexOf = [&](quint32 key) {
        // The Placeholder bit is ignored on both sides, because PlaceInFrame clears it in a
        // caption object's tag but not in the item's key.
        for (qsizetype i = 0; i < m_pageItems.texts.size(); ++i)
            if ((m_pageItems.texts.at(i).key & ~AlbumKey::Placeholder) == (key & ~AlbumKey::Placeholder) &&
                qualifies(m_pageItems.texts.at(i)))
                return int(i);
        return -1;
    };
    // The given object is taken as it is if it is a text and, with freeOnly, still unfilled.
    // Otherwise the search below takes the first match in canvas order.
    if (object >= 0 && object < int(objects.size()) &&
        objects[size_t(object)].nKind == PaintObject::kindText &&
        (AlbumObject::IsPlaceholder(objects[size_t(object)]) || !freeOnly)) {
        const int t = itemIndexOf(TagOf(objects[size_t(object)]));
        if (t >= 0) {
            if (item)
                *item = t;
            return object;
        }
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        const PaintObject& obj = objects[i];
        if (obj.nKind != PaintObject::kindText || (freeOnly && !AlbumObject::IsPlaceholder(obj)))
            continue;
        const int t = itemIndexOf(TagOf(obj));
        if (t >= 0) {
            if (item)
                *item = t;
            return int(i);
        }
    }
    return -1;
}

// Takes the number of items already there. A true result means the message has been shown and the
// caller must stop before adding anything.
bool CAlbumDlg::RefuseItem(int count)
{
    if (count < AlbumKey::MaxItems)
        return false;
    AppMsgBox(this, kTooManyObjects, kPageCaption, MB_ICONEXCLAMATION);
    return true;
}

// ---- placing ----

bool CAlbumDlg::LeadsOutOfProject(const QString& path) const
{
    const QString projectFolder = g_projectStore.m_bLoaded ? g_projectStore.GetFolder(1) : QString();
    // True only for a path that begins with the project folder as text and yet is not inside it by
    // IsSameOrInside. Paths elsewhere, or no loaded project, give false.
    return !projectFolder.isEmpty() && path.startsWith(projectFolder) && !IsSameOrInside(path, projectFolder);
}

// Shows one message for the whole list and nothing for an empty one, so callers need no check of
// their own.
void CAlbumDlg::RefuseOutsidePictures(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    QStringList names;
    for (const QString& path : paths)
        names << QDir::toNativeSeparators(path);
    AppMsgBox(this,
              QStringLiteral("リンクが工事フォルダの外を指しているため、次の写真を配置しませんでした。\n%1")
                  .arg(names.join(QLatin1Char('\n'))),
              kPageCaption, MB_ICONEXCLAMATION);
}

bool CAlbumDlg::LoadPicture(const QString& path, AlbumPhotoRecord* record) const
{
    // A picture larger than the album keeps is decoded straight at the size it is stored at.
    KitBitmap picture;
    KitFileInfo info;
    const AlbumHeader& header = m_pAlbum->Header();
    int w = header.maxWidth, h = header.maxHeight;
    // Scaled decoding needs both limits above zero and a picture over at least one of them;
    // smaller pictures keep their size.
    if (KitGetFileInfo(path, &info) >= 1 && w > 0 && h > 0 && (info.width > w || info.height > h)) {
        FitSize(info.width, info.height, w, h, false);
        // A failed scaled decode leaves the picture empty, which makes the ordinary load below run
        // as a second try. The size is kept at 1 or more because fitting a very narrow picture can
        // bring a side down to 0.
        if (KitLoadFileScaled(path, &picture, std::max(1, w), std::max(1, h)) < 1)
            picture = KitBitmap();
    }
    if (picture.IsNull() && (KitLoadFile(path, &picture, 24) < 1 || picture.IsNull()))
        return false;
    // Brings the picture to 32 bits per pixel without an alpha channel. The record is filled only
    // after this, so on failure its image is not touched.
    if (picture.Image().hasAlphaChannel() || picture.Image().depth() != 32)
        picture.Image() = picture.Image().convertToFormat(QImage::Format_RGB32);
    record->image = picture;
    return true;
}

// Puts the picture into the given frame, or into a free one, or onto the page as a new object when
// no frame is free. Returns the index in m_pageItems.frames, or -1 when nothing was placed. The
// record receives the key of its slot and is kept as bytes in the object for SavePage.
int CAlbumDlg::PlaceInFrame(AlbumPhotoRecord* record, BOOL intoGiven, const QString& caption, BOOL isPhoto,
                            int object)
{
    KitBitmap& picture = record->image;
    const AlbumHeader& header = m_pAlbum->Header();
    // Still needed after LoadPicture, whose fallback loads the picture at full size.
    if (header.maxWidth > 0 && header.maxHeight > 0 &&
        (picture.Width() > header.maxWidth || picture.Height() > header.maxHeight)) {
        int w = header.maxWidth, h = header.maxHeight;
        FitSize(picture.Width(), picture.Height(), w, h, false);
        KitResizeBitmap(&picture, std::max(1, w), std::max(1, h), KitResize::Quality);
    }
    // An object of -1 means the current selection.
    const int target = object >= 0 ? object : m_pCanvas->m_nSelected;
    int frame = -1;
    int index = -1;
    // The given frame may already be filled, in which case its picture is replaced. It must be of
    // photo or drawing kind and listed in m_pageItems.
    if (intoGiven) {
        if (target < 0 || target >= int(m_pCanvas->m_objects.size()))
            return -1;
        const quint32 tag = TagOf(m_pCanvas->m_objects[size_t(target)]);
        const quint32 kind = AlbumKey::Kind(tag);
        if (kind != AlbumKey::KindPhoto && kind != AlbumKey::KindDrawing)
            return -1;
        for (qsizetype i = 0; i < m_pageItems.frames.size(); ++i)
            if (m_pageItems.frames.at(i).key == tag)
                frame = int(i);
        if (frame < 0)
            return -1;
        index = target;
    } else {
        index = FindFreeFrame(target, &frame, !isPhoto, 1);
        if (index < 0) {
            // Checked before the canvas is touched, so a refusal leaves the page as it was.
            if (RefuseItem(int(m_pageItems.frames.size())))
                return -1;
            // The new slot is numbered after the existing ones: with four frames on the page it
            // gets number 5.
            const quint32 tag = AlbumKey::ItemKey(m_nPage, int(m_pageItems.frames.size()) + 1,
                                                  isPhoto ? AlbumKey::KindPhoto : AlbumKey::KindDrawing);
            const int added = m_pCanvas->AddImage(picture, 0, nullptr, 0, 0, int(tag));
            PaintObject& obj = m_pCanvas->m_objects[size_t(added)];
            record->key = tag;
            // The key is set just before, since these bytes must begin with it: SavePage compares
            // them with the key it assigns.
            obj.pOwnerData = QVariant(record->ToBytes());
            AlbumFrameItem item;
            item.key = tag;
            std::copy(obj.pts, obj.pts + 4, item.corners.begin());
            item.stackPos = quint16(added);
            m_pageItems.frames.append(item);
            m_pageItems.frameCount = quint16(m_pageItems.frames.size());
            ++m_pageInfo.photoCount;
            SetModified();
            return int(m_pageItems.frames.size()) - 1;
        }
    }
    PaintObject& obj = m_pCanvas->m_objects[size_t(index)];
    // The bit is cleared in the tag and in the frame's key together. Frames are matched by exact
    // key, so changing one alone would lose the frame.
    const quint32 tag = TagOf(obj) & ~AlbumKey::Placeholder;
    obj.nTag = int(tag);
    m_pageItems.frames[frame].key = tag;
    const QRect rect = obj.rc.ToQRect();
    const bool pictureWide = picture.Width() > picture.Height();
    const bool pictureTall = picture.Width() < picture.Height();
    // Turns a wide picture for a tall frame, and a tall one for a wide frame; square ones stay as
    // they are. Width and height are read again afterwards because turning swaps them.
    if ((pictureWide && rect.height() > rect.width()) || (pictureTall && rect.width() > rect.height()))
        KitRotateBitmap(&picture, -9000, 0, 0xFFFFFF);
    obj.pOriginal = picture;
    obj.pDisplay = picture;
    const int w = picture.Width(), h = picture.Height();
    const int W = rect.width(), H = rect.height();
    // Compares the aspect ratios in thousandths. A 1600 x 1200 picture gives 1333 and a 400 x 320
    // frame 1250; the difference of 83 is below 200, so the picture fills the frame exactly. In a
    // 400 x 400 frame the difference is 333 and it is fitted inside instead. The height tests
    // prevent division by zero.
    if (h > 0 && H > 0 && std::abs(w * 1000 / h - W * 1000 / H) < 200) {
        obj.nAngle = 0;
        CPaintOwner::RectToCorners(&obj.rc, obj.pts);
    } else {
        QRect box = rect;
        FitSizeInRect(w, h, box, false);
        const WinRect fitted = WinRect::FromQRect(box);
        // The placed version becomes pDisplay, while pOriginal keeps the picture that SavePage
        // prefers for storing.
        KitBitmap display = picture;
        obj.nAngle =
            CPaintOwner::PlaceImageInFrame(obj.pts, &fitted, &display, obj.nAngle, KitResize::Quality);
        obj.pDisplay = display;
        CPaintOwner::CornersToRect(obj.pts, &obj.rc);
    }
    if (!intoGiven && isPhoto && !caption.isEmpty()) {
        // Captions pair with frames by number: frame index 2 looks for the text numbered 3. Filled
        // texts are accepted as well, so an earlier caption is replaced.
        const int textObject = FindTextFrame(-1, frame + 1, nullptr, 0);
        if (textObject >= 0) {
            PaintObject& text = m_pCanvas->m_objects[size_t(textObject)];
            text.szText = Sjis::Truncate(caption, AlbumTextRecord::TextBytes - 1);
            text.nTag = int(TagOf(text) & ~AlbumKey::Placeholder);
        }
    }
    record->key = tag;
    obj.pOwnerData = QVariant(record->ToBytes());
    SetModified();
    return frame;
}

// Returns the index of the photo's frame or -1. Title, shot time and caption come from the
// project's photo list if the file lies under the project folder; a reference drawing may then be
// placed along with it.
int CAlbumDlg::AddPhoto(const QString& path, BOOL intoGiven)
{
    QFileInfo file(path);
    if (!file.isFile())
        return -1;
    if (LeadsOutOfProject(path)) {
        RefuseOutsidePictures({path});
        return -1;
    }
    AlbumPhotoRecord record;
    record.fileName = file.fileName().left(kMaxFileName);
    record.lastWrite = ToFileTime(file.lastModified());
    QString caption;
    const _PHOTODATA* photo = nullptr;
    const QString projectFolder = g_projectStore.m_bLoaded ? g_projectStore.GetFolder(1) : QString();
    if (!projectFolder.isEmpty() && path.startsWith(projectFolder)) {
        // The row is looked up by file name alone, so the subfolder plays no part.
        const int row = g_projectStore.FindPhoto(file.fileName());
        if (row >= 0) {
            photo = &g_projectStore.Photos().at(row);
            caption = BuildAlbumCaption(*photo, g_appIni.AlbumText);
            record.title = photo->Title;
            if (IsValidSystemTime(photo->ShotDate)) {
                // Read as UTC so that the date and time digits go into the FILETIME without a time
                // zone shift.
                QDateTime shot(QDate(photo->ShotDate.wYear, photo->ShotDate.wMonth, photo->ShotDate.wDay),
                               QTime(photo->ShotDate.wHour, photo->ShotDate.wMinute, photo->ShotDate.wSecond),
                               Qt::UTC);
                record.shotTime = ToFileTime(shot);
            }
        }
    }
    if (!LoadPicture(path, &record))
        return -1;
    const int frame = PlaceInFrame(&record, intoGiven, caption, 1, -1);
    // A missing reference drawing is no failure: the photo is placed and its frame is returned.
    if (frame < 0 || !photo || photo->Refs.isEmpty() || !g_appIni.Sankouzu)
        return frame < 0 ? -1 : frame;
    // The photo's first reference drawing goes into the matching drawing frame, else into a free photo
    // frame of the page, and only when the page has neither onto a new page.
    int position = frame;
    int seen = 0;
    // Counts drawing frames only, since seen is raised just for those. With frame 1 and drawing
    // frames at indexes 3, 4 and 5, position becomes 4; without a counterpart it stays at the
    // photo's own index.
    for (qsizetype i = 0; i < m_pageItems.frames.size(); ++i)
        if (AlbumKey::Kind(m_pageItems.frames.at(i).key) == AlbumKey::KindDrawing && seen++ == frame) {
            position = int(i);
            break;
        }
    // The slash is needed because AddReferenceDrawing simply joins folder and file name.
    const QString folder = file.absolutePath() + QLatin1Char('/');
    // A copy, so the entry stays usable whatever the page changes below do to the project's list.
    const _PHOTODATA copy = *photo;
    const int preferred =
        FindFreeFrame(position < int(m_pCanvas->m_objects.size()) ? position : -1, nullptr, 1, 1);
    if (preferred < 0) {
        // Counts on from whichever is higher, the stored page count or the current page: with 7
        // stored pages and page 8 open, the next is 9.
        const int next = std::max(m_pAlbum->Header().pageCount, m_nPage) + 1;
        // The current page, its empty frames included, is saved before the new one is begun. If
        // any of these steps fails, the photo stays placed and only the drawing is left out.
        if (next > AlbumKey::MaxPage || !SavePage(m_nPage, 1) || !StoreNewPage(next))
            return frame;
        AddReferenceDrawing(folder, &copy, 0, 0, -1);
        // The index is that of the photo's frame on the page just saved, not of the drawing.
        return frame;
    }
    AddReferenceDrawing(folder, &copy, 0, 0, preferred);
    return frame;
}

// Works like AddPhoto but without project data or a caption.
int CAlbumDlg::AddDrawingFile(const QString& path, BOOL intoGiven, int object)
{
    QFileInfo file(path);
    if (!file.isFile())
        return -1;
    if (LeadsOutOfProject(path)) {
        RefuseOutsidePictures({path});
        return -1;
    }
    AlbumPhotoRecord record;
    record.fileName = file.fileName().left(kMaxFileName);
    // Not every file system records a creation time, so the last change stands in for it.
    record.shotTime = ToFileTime(file.birthTime().isValid() ? file.birthTime() : file.lastModified());
    record.lastWrite = ToFileTime(file.lastModified());
    if (!LoadPicture(path, &record))
        return -1;
    return PlaceInFrame(&record, intoGiven, QString(), 0, object);
}

// Returns -1 for a null photo or a drawing number outside its reference list. The folder must end
// with a slash.
int CAlbumDlg::AddReferenceDrawing(const QString& folder, const _PHOTODATA* photo, int drawing,
                                   BOOL intoGiven, int object)
{
    if (!photo || drawing < 0 || drawing >= photo->Refs.size())
        return -1;
    return AddDrawingFile(folder + photo->Refs.at(drawing).FileNameAdd, intoGiven, object);
}

// Fills the selected text slot if it is free, else the first free one, else adds a new text. Texts
// already filled are not reused. Returns the index in m_pageItems.texts, or -1 at the limit.
int CAlbumDlg::SetFrameText(const QString& textIn, const AlbumTextItem& styleIn, const QFont& font)
{
    const QString text = Sjis::Truncate(textIn, AlbumTextRecord::TextBytes - 1);
    AlbumTextItem style = styleIn;
    int item = -1;
    int index = FindTextFrame(m_pCanvas->m_nSelected, 0, &item, 1);
    if (index >= 0) {
        PaintObject& obj = m_pCanvas->m_objects[size_t(index)];
        // Empty text sets the Placeholder bit again, so the slot counts as free for the next
        // search.
        const quint32 tag =
            text.isEmpty() ? (TagOf(obj) | AlbumKey::Placeholder) : (TagOf(obj) & ~AlbumKey::Placeholder);
        obj.nTag = int(tag);
        obj.lf = font;
        obj.crText = style.textColor;
        obj.szText = text;
        const AlbumTextItem old = m_pageItems.texts.at(item);
        style.key = tag;
        // The number is kept because PlaceInFrame finds a frame's caption by it.
        style.textNumber = old.textNumber;
        style.corners = old.corners;
        std::copy(obj.pts, obj.pts + 4, style.corners.begin());
        style.angle = obj.nAngle;
        m_pageItems.texts[item] = style;
        obj.pOwnerData = QVariant(style.ToBytes());
    } else {
        if (RefuseItem(int(m_pageItems.texts.size())))
            return -1;
        const quint32 tag = AlbumKey::ItemKey(m_nPage, int(m_pageItems.texts.size()) + 1, AlbumKey::KindText);
        QFont f = font;
        index = m_pCanvas->AddText(text, style.textColor, &f, int(tag));
        PaintObject& obj = m_pCanvas->m_objects[size_t(index)];
        obj.rc.right += 12;
        obj.rc.bottom += 12;
        // The corners are derived again from the enlarged rectangle; they are what goes into the
        // item below.
        CPaintOwner::RectToCorners(&obj.rc, obj.pts);
        style.key = tag;
        // Taken before the append: with three texts the new one gets number 4, and its index
        // afterwards is 3.
        style.textNumber = quint16(m_pageItems.texts.size() + 1);
        std::copy(obj.pts, obj.pts + 4, style.corners.begin());
        style.angle = 0;
        m_pageItems.texts.append(style);
        m_pageItems.textCount = quint16(m_pageItems.texts.size());
        m_pageInfo.textCount = m_pageItems.textCount;
        item = int(m_pageItems.texts.size()) - 1;
        obj.pOwnerData = QVariant(style.ToBytes());
    }
    m_pCanvas->Redraw(nullptr);
    SetModified();
    return item;
}

// A figure is not entered in m_pageItems here; SavePage builds the figure list from the canvas
// objects.
BOOL CAlbumDlg::AddFigure(const QString& path)
{
    KitFileInfo info;
    if (KitGetFileInfo(path, &info) < 1)
        return 0;
    const int index = m_pCanvas->AddImageFile(path, 0, nullptr, 0, 0);
    if (index < 0)
        return 0;
    PaintObject& obj = m_pCanvas->m_objects[size_t(index)];
    // SavePage looks up the stored image by this name, so figures with the same source share one
    // image record. Cutting from the left keeps the file name at the end.
    obj.strSource = path.right(500);
    const bool png = (info.flags & KitInfoFlag::Transparency) != 0;
    // Holds the flag but no key yet, which is how SavePage knows that the image still has to be
    // written.
    obj.nOwnerValue = png ? AlbumObject::PngFlag : 0;
    const AlbumHeader& header = m_pAlbum->Header();
    if (header.maxWidth > 0 && header.maxHeight > 0 &&
        (obj.pOriginal.Width() > header.maxWidth || obj.pOriginal.Height() > header.maxHeight)) {
        int w = header.maxWidth, h = header.maxHeight;
        FitSize(obj.pOriginal.Width(), obj.pOriginal.Height(), w, h, false);
        KitResizeBitmap(&obj.pOriginal, std::max(1, w), std::max(1, h), KitResize::Quality);
        obj.pDisplay = obj.pOriginal;
        // The image was shrunk, so its box on the page is fitted to the new proportions and the
        // corners follow.
        QRect box = obj.rc.ToQRect();
        FitSizeInRect(w, h, box, false);
        obj.rc = WinRect::FromQRect(box);
        CPaintOwner::RectToCorners(&obj.rc, obj.pts);
    }
    SetModified();
    m_pCanvas->Redraw(nullptr);
    return 1;
}

void CAlbumDlg::PlacePendingPhotos()
{
    if (m_pending.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_pProgress->SetRange32(0, int(m_pending.size()));
    m_pProgress->show();
    const QString projectFolder = g_projectStore.m_bLoaded ? g_projectStore.GetFolder(1) : QString();
    // The loop runs over a copy, so it does not depend on m_pending staying unchanged while
    // pictures are placed.
    const QStringList pending = m_pending;
    QStringList outside;
    for (qsizetype i = 0; i < pending.size(); ++i) {
        m_pProgress->SetPos(int(i) + 1);
        const QString& path = pending.at(i);
        QFileInfo file(path);
        if (!file.isFile())
            continue;
        if (LeadsOutOfProject(path)) {
            outside << path;
            continue;
        }
        // Inside the project folder a name beginning with D or d marks a drawing: d12.jpg is one,
        // P12.jpg is a photo.
        const bool drawing = !projectFolder.isEmpty() && path.startsWith(projectFolder) &&
                             file.fileName().startsWith(QLatin1Char('D'), Qt::CaseInsensitive);
        // No free frame means the page is full: it is saved with its remaining placeholders and
        // the next page is begun. A drawing also counts a free photo frame as room, through the
        // fallback in FindFreeFrame.
        if (FindFreeFrame(-1, nullptr, drawing, 1) < 0) {
            if (!SavePage(m_nPage, 1)) {
                ReportSaveFailed();
                break;
            }
            const int next = std::max(m_pAlbum->Header().pageCount, m_nPage) + 1;
            if (next > AlbumKey::MaxPage)
                break;
            if (!StoreNewPage(next)) {
                ReportSaveFailed();
                break;
            }
        }
        // The results are not checked, so a picture that cannot be loaded is passed over and the
        // rest go on.
        if (drawing)
            AddDrawingFile(path, 0, -1);
        else
            AddPhoto(path, 0);
        m_pCanvas->Redraw(nullptr);
    }
    m_pProgress->hide();
    QApplication::restoreOverrideCursor();
    m_pending.clear();
    // Reported once for all refused files, after the progress bar is hidden and the cursor
    // restored.
    RefuseOutsidePictures(outside);
}

// ---- saving ----

BOOL CAlbumDlg::SavePage(int page, BOOL withPlaceholders)
{
    // An unmodified page counts as saved, and the album file is not touched.
    if (!m_bModified)
        return 1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on each way out, early returns included.
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // The save is one update of the album: a failed or interrupted one leaves the file as it was.
    if (!m_pAlbum->BeginUpdate())
        return 0;
    struct ObjectKeys
    {
        int tag;
        QVariant ownerData;
        int ownerValue;
    };
    // Keys are reassigned on the objects while records are being written, so the three fields that
    // change are kept for a failed save.
    std::vector<ObjectKeys> before;
    for (const PaintObject& obj : m_pCanvas->m_objects)
        before.push_back({obj.nTag, obj.pOwnerData, obj.nOwnerValue});
    // Undoes the album update and the renumbering on the canvas. m_pageInfo and m_pageItems need
    // no undoing because they are replaced only on success, and the page stays marked as modified.
    const auto fail = [&] {
        m_pAlbum->RollbackUpdate();
        for (size_t i = 0; i < before.size() && i < m_pCanvas->m_objects.size(); ++i) {
            m_pCanvas->m_objects[i].nTag = before[i].tag;
            m_pCanvas->m_objects[i].pOwnerData = before[i].ownerData;
            m_pCanvas->m_objects[i].nOwnerValue = before[i].ownerValue;
        }
        return BOOL(0);
    };

    // The records the page had, removed only after the new ones are written.
    QSet<quint32> oldKeys;
    // Kept apart from the other keys because an image can be used by several pages and needs a
    // check before it is deleted.
    QSet<quint32> oldFigures;
    {
        AlbumPageItems old;
        // A page not stored before leaves both sets empty, so nothing is deleted later.
        if (m_pAlbum->ReadPageItems(AlbumKey::PageItemsKey(page), &old, 0)) {
            for (const AlbumFrameItem& f : std::as_const(old.frames))
                oldKeys.insert(f.key);
            for (const AlbumTextItem& t : std::as_const(old.texts))
                oldKeys.insert(t.key);
            for (const AlbumFrameItem& f : std::as_const(old.figures))
                oldFigures.insert(f.key);
        }
    }

    AlbumPageInfo info;
    info.key = AlbumKey::PageHeaderKey(page);
    info.page = quint16(page);
    info.backingKey = m_pageInfo.backingKey;
    info.fromTemplate = m_pageInfo.fromTemplate;
    AlbumPageItems items;
    items.key = AlbumKey::PageItemsKey(page);
    items.backingKey = m_pageInfo.backingKey;
    items.page = quint16(page);

    QSet<quint32> newKeys;
    int frames = 0, texts = 0;
    bool ok = true;
    auto& objects = m_pCanvas->m_objects;
    for (size_t i = 0; i < objects.size() && ok; ++i) {
        PaintObject& obj = objects[i];
        const quint32 tag = TagOf(obj);
        const quint32 kind = AlbumKey::Kind(tag);
        const bool placeholder = AlbumKey::IsPlaceholder(tag);
        if ((kind == AlbumKey::KindPhoto || kind == AlbumKey::KindDrawing) &&
            obj.nKind == PaintObject::kindImage) {
            // A skipped placeholder uses up no number: with slots 1, 2 and 3 and slot 2 empty, the
            // third object is saved as number 2.
            if (placeholder && !withPlaceholders)
                continue;
            ++frames;
            // Photos and drawings are numbered together in canvas order; the Placeholder bit is
            // carried over from the old tag.
            const quint32 key = (tag & AlbumKey::Placeholder) | AlbumKey::ItemKey(page, frames, kind);
            AlbumFrameItem item;
            item.key = key;
            std::copy(obj.pts, obj.pts + 4, item.corners.begin());
            item.angle = obj.nAngle;
            item.stackPos = quint16(i);
            items.frames.append(item);
            const QByteArray block = obj.pOwnerData.toByteArray();
            // A block longer than the fixed record also contains the encoded picture. Each object
            // has its own block in memory, so writing over a key that another object is about to
            // give up loses nothing.
            if (block.size() > AlbumPhotoRecord::Size) {
                // The picture as stored: written again only under another key, never encoded anew.
                if (key != qFromLittleEndian<quint32>(block.constData()) || m_pAlbum->FindKey(key) < 0)
                    ok = m_pAlbum->WriteRecord(key, WithKey(block, key));
            } else {
                AlbumPhotoRecord record;
                // A block of exactly the fixed size supplies the file name, times and title; with
                // any other short length the record starts empty.
                if (block.size() == AlbumPhotoRecord::Size)
                    record.FromBytes(block);
                record.image = obj.pOriginal.IsNull() ? obj.pDisplay : obj.pOriginal;
                ok = m_pAlbum->WritePhoto(key, &record, 1);
                if (ok) {
                    // The stored form is read back into the object, so the next save can reuse the
                    // encoded picture instead of encoding it again.
                    QZListRecord stored;
                    if (m_pAlbum->ReadRecord(key, &stored))
                        obj.pOwnerData = QVariant(stored.data);
                }
            }
            if (ok) {
                QByteArray block2 = obj.pOwnerData.toByteArray();
                // Updated also when nothing was written, since the next save compares these first
                // four bytes with the key.
                obj.pOwnerData = QVariant(WithKey(block2, key));
            }
            obj.nTag = int(key);
            // Placeholders are included, otherwise their records would be deleted below.
            newKeys.insert(key);
            // The page header counts filled slots only, whereas the frame list includes the
            // placeholders being kept.
            if (!placeholder)
                ++info.photoCount;
        } else if (kind == AlbumKey::KindText && obj.nKind == PaintObject::kindText) {
            if (placeholder && !withPlaceholders)
                continue;
            ++texts;
            const quint32 key =
                (tag & AlbumKey::Placeholder) | AlbumKey::ItemKey(page, texts, AlbumKey::KindText);
            AlbumTextItem item = CPaintAlbum::TextItemOf(obj);
            item.key = key;
            // Texts are renumbered in canvas order, and these numbers are what later pairs
            // captions with frames.
            item.textNumber = quint16(texts);
            std::copy(obj.pts, obj.pts + 4, item.corners.begin());
            item.angle = obj.nAngle;
            item.textColor = obj.crText;
            item.fontSize = quint16(AlbumPage::FontPoints(obj.lf));
            // Weights above Medium, such as DemiBold, are stored as bold.
            item.bold = obj.lf.weight() > QFont::Medium;
            item.italic = obj.lf.italic();
            item.underline = obj.lf.underline();
            item.stackPos = quint16(i);
            items.texts.append(item);
            obj.pOwnerData = QVariant(item.ToBytes());
            AlbumTextRecord record;
            record.key = key;
            record.text = obj.szText;
            ok = m_pAlbum->WriteText(record);
            obj.nTag = int(key);
            newKeys.insert(key);
            if (!placeholder)
                ++info.textCount;
        } else if (kind == AlbumKey::KindFigure && obj.nKind == PaintObject::kindImage) {
            quint32 key = 0;
            // A source name already known to the album keeps its key; otherwise a new key is drawn
            // and tied to the name. A key of 0 means none was available and fails the save.
            if (m_pAlbum->FindImageName(obj.strSource, &key) < 0) {
                key = m_pAlbum->NewImageKey();
                if (key == 0 || !m_pAlbum->SetImageName(obj.strSource, key)) {
                    ok = false;
                    break;
                }
            }
            AlbumFrameItem item;
            item.key = key;
            std::copy(obj.pts, obj.pts + 4, item.corners.begin());
            item.angle = obj.nAngle;
            item.stackPos = quint16(i);
            items.figures.append(item);
            // A figure read from the album under this key is already stored as it is.
            const bool stored = (quint32(obj.nOwnerValue) & ~quint32(AlbumObject::PngFlag)) == key &&
                                m_pAlbum->FindKey(key) >= 0;
            if (!stored) {
                AlbumImageRecord record;
                record.key = key;
                record.image = obj.pOriginal.IsNull() ? obj.pDisplay : obj.pOriginal;
                ok = m_pAlbum->WriteImage(key, &record, 1, obj.nOwnerValue & AlbumObject::PngFlag);
                // Remembers the key beside the PNG flag, so the next save finds the figure stored
                // and skips the encoding.
                if (ok)
                    obj.nOwnerValue = int(key) | (obj.nOwnerValue & AlbumObject::PngFlag);
            }
            ++info.figureCount;
        }
    }
    // Checked after the loop, when both totals are known; the records written so far are rolled
    // back.
    if (!ok || frames > AlbumKey::MaxItems || texts > AlbumKey::MaxItems)
        return fail();
    items.frameCount = quint16(items.frames.size());
    items.textCount = quint16(items.texts.size());
    items.figureCount = quint16(items.figures.size());
    if (!m_pAlbum->WritePageItems(items.key, &items) || !m_pAlbum->WritePageInfo(&info, 0, 0))
        return fail();
    // Removes records the page no longer uses: with old numbers 1 to 4 and new ones 1 to 3, record
    // 4 goes. A slot filled since the last save loses its placeholder record, whose key differs by
    // the bit.
    for (const quint32 key : std::as_const(oldKeys))
        if (!newKeys.contains(key))
            m_pAlbum->DeleteRecord(key);
    for (const quint32 key : std::as_const(oldFigures)) {
        // Asked only after the new page items are written, so figures still on this page count as
        // used. Images that other pages show are kept.
        if (m_pAlbum->IsImageUsed(key, 0) == 0)
            m_pAlbum->DeleteImage(key);
    }
    // Flushed before the error check, so that a failure while writing out is still caught before
    // the commit.
    m_pAlbum->Flush();
    // Any write that failed on the way, also one whose result the steps above do not check.
    if (!m_pAlbum->LastWriteError().isEmpty())
        return fail();
    m_pAlbum->CommitUpdate();
    // Taken over only after the commit. The lists now hold the new keys that the saved objects
    // carry as tags, so later searches match again.
    m_pageInfo = info;
    m_pageItems = items;
    m_bModified = 0;
    return 1;
}
