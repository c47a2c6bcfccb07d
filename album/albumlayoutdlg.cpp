/*
 * Lets the user choose an album's name, photo size, quality, spine colour and page layout, with a
 * preview of the layout. As a wizard page it leads on to the information page, whose OK calls
 * ApplyToAlbum and then FinishNewAlbum here; without a previous page it edits the open album. A
 * new album is built under a temporary name kept in m_newAlbumTemp and renamed at the end, and
 * DiscardNewAlbum removes it when that is not reached. The layout shown last is held in m_layout,
 * and that is what gets written to the album.
 */
#include "albumlayoutdlg.h"

#include "albumfile.h"
#include "albuminfodlg.h"
#include "albumlayout.h"
#include "albumnames.h"
#include "appmsgbox.h"
#include "apppaths.h"
#include "codec.h"
#include "colorref.h"
#include "dialogbackground.h"
#include "paintalbum.h"
#include "projectstore.h"
#include "qzcolorbutton.h"
#include "qziconlistbox.h"
#include "qzpushbutton.h"
#include "settingkeys.h"
#include "settings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <cstdio>

namespace {
const QString kLayoutCaption = QStringLiteral("アルバム作成");
const QString kTitle = QStringLiteral("ラモナ３ レイアウト選択");
constexpr int kLayoutHeaderHeight = 32;
constexpr COLORREF kSampleFrameColour = 0xDFDFDF;
constexpr int kMinWidth = 640;
constexpr int kMinHeight = 500;

// The swatch on the binder picture: the spine colour as the shelf will show it.
class SpineSwatch : public QWidget
{
public:
    // The swatch keeps no colour of its own but asks the button while painting, so it must be
    // updated whenever the button's colour changes.
    SpineSwatch(QZColorButton* button, QWidget* parent) : QWidget(parent), m_button(button)
    {
        setFixedSize(64, 44);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x60, 0x60, 0x60));
        p.fillRect(QRect(16, 12, 20, 20), ColorFromRef(m_button->GetColor()));
        p.setPen(Qt::black);
        p.drawRect(QRect(16, 12, 20, 20).adjusted(0, 0, -1, -1));
    }

private:
    QZColorButton* m_button;
};

int ClampIndex(quint32 value, int count)
{
    // The comparison is unsigned, so even a huge stored value ends at the last entry: 9 with 4
    // entries gives 3. The count must be at least 1.
    return int(std::min<quint32>(value, quint32(count - 1)));
}

QString SampleFolder()
{
    return AppPaths::ProgramDir() + QStringLiteral("Album/Sample/");
}

KitBitmap SolidBlock(const QRect& rect, COLORREF colour)
{
    // An image needs at least one pixel each way, so an empty rectangle still gives a 1 by 1
    // block.
    QImage image(std::max(1, rect.width()), std::max(1, rect.height()), QImage::Format_RGB32);
    if (image.isNull())
        return KitBitmap();
    image.fill(ColorFromRef(colour));
    return KitBitmap(image);
}

// Gives the upright rectangle for four corner points that may belong to a rotated frame.
QRect Bounds(const std::array<QPoint, 4>& corners)
{
    WinRect rc;
    CPaintOwner::CornersToRect(corners.data(), &rc);
    return rc.ToQRect();
}
} // namespace

CAlbumLayoutDlg::CAlbumLayoutDlg(QWidget* parent) : CPageDialog(parent), m_pAlbum(&g_albumFile)
{
    setWindowTitle(kTitle);
    setMinimumSize(kMinWidth, kMinHeight);
    setSizeGripEnabled(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, kLayoutHeaderHeight + 8, 10, 8);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* form = new QFormLayout;
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QStringLiteral("edit1018"));
    form->addRow(QStringLiteral("アルバム名"), m_pName);
    m_pSize = new QComboBox(this);
    // The entries follow kPhotoSizes in order, so a combo index is also an index into that array.
    // LoadAlbumSettings and ApplyToAlbum rely on this, and the quality list works the same way.
    for (int size : kPhotoSizes)
        m_pSize->addItem(QStringLiteral("%1 × %1").arg(size));
    form->addRow(QStringLiteral("写真サイズ"), m_pSize);
    m_pQuality = new QComboBox(this);
    for (int quality : kQualities)
        m_pQuality->addItem(QStringLiteral("%1%").arg(quality));
    form->addRow(QStringLiteral("画質"), m_pQuality);
    m_pColor = new QZColorButton(this);
    m_pColor->setText(QStringLiteral("色"));
    m_pColor->setFixedSize(60, 26);
    m_pSwatch = new SpineSwatch(m_pColor, this);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(m_pSwatch);
    colourRow->addWidget(m_pColor);
    colourRow->addStretch(1);
    form->addRow(QStringLiteral("背表紙の色"), colourRow);
    left->addLayout(form);
    left->addWidget(new QLabel(QStringLiteral("レイアウト"), this));
    m_pLayouts = new QZIconListBox(this);
    m_pLayouts->m_clrSel = 0xC8A078;
    m_pLayouts->m_nItemHeight = 24;
    m_pLayouts->setMinimumWidth(220);
    left->addWidget(m_pLayouts, 1);
    body->addLayout(left);

    m_pPreview = new CPaintAlbum(this);
    // The preview only shows the layout; its objects cannot be edited.
    m_pPreview->m_bEditable = 0;
    m_pPreview->m_nPicHeight = 837;
    m_pPreview->SetSurround(1, 0xC9DCED, 0xA0B3E0, 44, 0);
    m_pPreview->SetZoom(100, 0);
    m_pPreview->SetViewMode(2);
    m_pPreview->setMinimumSize(240, 300);
    body->addWidget(m_pPreview, 1);
    outer->addLayout(body, 1);

    m_pBack = MakeSkinnedButton(this, QStringLiteral("戻る(&B)"), 4);
    m_pNext = MakeSkinnedButton(this, QStringLiteral("次へ(&N)"), 4);
    m_pOK = MakeSkinnedButton(this, QStringLiteral("O K"), 0);
    m_pCancel = MakeSkinnedButton(this, QStringLiteral("キャンセル"), 2);
    AddButtonRow(outer, {m_pBack, m_pNext, m_pOK, m_pCancel});
    // OK belongs to the mode without a previous page, and OnInitDialog shows it there.
    m_pOK->hide();

    connect(m_pBack, &QAbstractButton::clicked, this, [this] {
        SaveWindowState();
        done(kBackResult);
    });
    connect(m_pNext, &QAbstractButton::clicked, this, [this] { OnAccept(1012); });
    connect(m_pOK, &QAbstractButton::clicked, this, [this] { OnAccept(1015); });
    connect(m_pCancel, &QAbstractButton::clicked, this, [this] {
        SaveWindowState();
        done(2);
    });
    connect(m_pColor, &QAbstractButton::clicked, m_pSwatch, qOverload<>(&QWidget::update));
    // Connected before the list has entries; FillLayoutList blocks the signal while it works.
    connect(m_pLayouts, &QListWidget::currentRowChanged, this, &CAlbumLayoutDlg::ShowLayoutPreview);
    // The name holds at most 48 CP932 bytes, whatever is typed or pasted.
    connect(m_pName, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString cut = Sjis::Truncate(text, kAlbumNameBytes);
        // setText does not emit textEdited, so shortening the text does not call this handler
        // again.
        if (cut != text)
            m_pName->setText(cut);
    });
    resize(820, 620);
}

CAlbumLayoutDlg::~CAlbumLayoutDlg()
{
    // A new album that was begun but not finished is closed and its temporary file deleted,
    // however the wizard ended.
    DiscardNewAlbum();
}

bool CAlbumLayoutDlg::OnInitDialog()
{
    // The page is set up once only. A later call must not replace what the user has entered with
    // the stored settings.
    if (m_bInitialised)
        return true;
    m_bInitialised = true;
    // A previous page is what tells the wizard from the editing of an existing album.
    m_bNewAlbum = m_pPrevPage != nullptr;
    if (!m_bNewAlbum) {
        m_pBack->hide();
        m_pOK->show();
        m_pNext->setText(QStringLiteral("工事情報(&N)"));
    }
    const QString project = g_projectStore.m_bLoaded ? g_projectStore.m_info.ProjectName : QString();
    m_pName->setText(ProposedAlbumName(project, QDateTime::currentDateTime()));
    m_pColor->SetColor(SettingKeys::AlbumSpineColor.Get(m_pColor->GetColor()));
    FillLayoutList(SettingKeys::AlbumLayout.Get());
    m_pSize->setCurrentIndex(ClampIndex(SettingKeys::AlbumImageSize.Get(), m_pSize->count()));
    m_pQuality->setCurrentIndex(ClampIndex(SettingKeys::AlbumQuality.Get(), m_pQuality->count()));
    // The default edges span far less than the minimum size, so when nothing is stored the test
    // below fails and the constructor's size stays.
    const RectSetting::Edges edges = SettingKeys::AlbumPageWindow.Get({-1, -1, 0, 0});
    const QRect saved(QPoint(edges.left, edges.top), QPoint(edges.right, edges.bottom));
    // A position left of or above the screen origin is moved to 0 while the size is kept: a left
    // edge of -50 becomes 0 with the same width.
    if (saved.width() >= kMinWidth && saved.height() >= kMinHeight)
        setGeometry(QRect(QPoint(std::max(0, saved.left()), std::max(0, saved.top())), saved.size()));
    // This follows the stored settings so that the album's own values replace them.
    if (!m_bNewAlbum)
        LoadAlbumSettings();
    // The list was filled with its signals blocked, so the first preview has to be asked for here.
    ShowLayoutPreview(m_pLayouts->currentRow());
    m_pName->setFocus();
    return true;
}

void CAlbumLayoutDlg::LoadAlbumSettings()
{
    const AlbumHeader& header = m_pAlbum->Header();
    // A value that is in none of the lists leaves the choice made from the settings. The photo
    // size counts as found only when width and height both equal the entry.
    for (int i = 0; i < m_pQuality->count(); ++i)
        if (kQualities[i] == header.quality)
            m_pQuality->setCurrentIndex(i);
    for (int i = 0; i < m_pSize->count(); ++i)
        if (kPhotoSizes[i] == header.maxWidth && kPhotoSizes[i] == header.maxHeight)
            m_pSize->setCurrentIndex(i);
    m_pName->setText(header.name);
    for (int i = 0; i < m_pLayouts->count(); ++i)
        if (m_pLayouts->item(i)->text().compare(header.layoutName, Qt::CaseInsensitive) == 0) {
            m_pLayouts->setCurrentRow(i);
            break;
        }
    m_pColor->SetColor(header.spineColor);
    m_pSwatch->update();
}

int CAlbumLayoutDlg::FillLayoutList(const QString& select)
{
    // Clearing the list and choosing a row would otherwise start a preview while the list is only
    // partly filled.
    const QSignalBlocker block(m_pLayouts);
    m_pLayouts->clear();
    int chosen = -1;
    int expected = 1;
    for (const LayoutTemplate& t : ListLayoutTemplates()) {
        // With templates 1, 2 and 4 only the first two are listed.
        if (t.number != expected)
            break; // the numbering stops at the first missing file
        ++expected;
        // A template without a name still counts in the numbering but cannot be chosen.
        if (t.name.isEmpty())
            continue;
        const int index = m_pLayouts->AddItem(t.name, -1);
        m_pLayouts->item(index)->setData(Qt::UserRole + 1, t.number);
        // ShowLayoutPreview reads the template's path back from this role.
        m_pLayouts->item(index)->setData(Qt::UserRole + 2, t.path);
        if (t.name.compare(select, Qt::CaseInsensitive) == 0)
            chosen = index;
    }
    // An unknown layout name falls back to the first entry. An empty list leaves -1, which
    // OnAccept refuses.
    if (chosen < 0 && m_pLayouts->count() > 0)
        chosen = 0;
    m_pLayouts->setCurrentRow(chosen);
    return m_pLayouts->count();
}

void CAlbumLayoutDlg::ShowLayoutPreview(int entry)
{
    if (entry < 0 || entry >= m_pLayouts->count())
        return;
    AlbumPageItems templ;
    const QString path = m_pLayouts->item(entry)->data(Qt::UserRole + 2).toString();
    // When the file cannot be read, the earlier preview and m_layout both stay, so the picture and
    // the layout to be written still agree.
    if (!QFileInfo::exists(path) || !ReadLayoutFile(path, &templ))
        return;
    CAlbumFile::ClearPageItems(&m_layout);
    // Kept for ApplyToAlbum, which writes this layout into the album.
    m_layout = templ;

    // Drawing is off while the objects are replaced and comes back on at the end, so no half-built
    // page is shown.
    m_pPreview->EnableDraw(0);
    m_pPreview->RemoveAllObjects();
    // The first frameCount frames hold photos and the rest are drawing frames, handled in the last
    // loop. The second condition guards against a count larger than the list.
    for (int i = 0; i < templ.frameCount && i < templ.frames.size(); ++i) {
        const AlbumFrameItem& frame = templ.frames.at(i);
        const QRect bounds = Bounds(frame.corners);
        const WinRect rc = WinRect::FromQRect(bounds);
        // The grey frame lies under its sample picture.
        const int block = m_pPreview->AddImage(SolidBlock(bounds, kSampleFrameColour), 0, &rc, 0, 1, 9 + i);
        // The block was made for the upright bounds; the frame's true corners replace them so that
        // a rotated frame keeps its shape.
        std::copy(frame.corners.begin(), frame.corners.end(), m_pPreview->m_objects[size_t(block)].pts);
        const QString sample = SampleFolder() + QStringLiteral("sample%1.jpg").arg(i + 1);
        KitBitmap picture;
        // Sample pictures are optional: without one the grey frame stands alone. Frame 0 uses
        // sample1.jpg.
        if (QFileInfo::exists(sample) && KitLoadFile(sample, &picture) == KitError::Success) {
            const int index = m_pPreview->AddImage(picture, 0, nullptr, 1, 1, 9 + i);
            PaintObject& obj = m_pPreview->m_objects[size_t(index)];
            // The picture is first fitted into the frame's rectangle at the frame's angle. Only
            // then is its display image rebuilt, and its bounding rectangle is taken from the
            // corners this gave.
            CPaintOwner::PlaceImageInFrame(obj.pts, &rc, &obj.pOriginal, frame.angle, KitResize::Quality);
            obj.nAngle = frame.angle;
            m_pPreview->RebuildDisplay(&obj, KitResize::Quality);
            CPaintOwner::CornersToRect(obj.pts, &obj.rc);
        }
    }
    for (int j = 0; j < templ.texts.size(); ++j) {
        const AlbumTextItem& item = templ.texts.at(j);
        QFont font =
            AlbumPage::MakeItemFont(item.fontName, item.fontSize, item.bold, item.underline, item.italic);
        // The text's number, counted from 1, sits above the low 12 bits: the first text gets
        // 0x1003 and the second 0x2003.
        const int index =
            m_pPreview->AddText(QString(), item.textColor, &font, int(quint32(j + 1) << 12 | 3));
        PaintObject& obj = m_pPreview->m_objects[size_t(index)];
        std::copy(item.corners.begin(), item.corners.end(), obj.pts);
        CPaintOwner::CornersToRect(obj.pts, &obj.rc);
        obj.nAngle = CPaintOwner::GetRotationOrigin(item.angle, obj.pts, nullptr);
        // The whole text record goes with the object, although the preview is given an empty
        // string to show.
        obj.pOwnerData = QVariant(item.ToBytes());
    }
    // Drawing frames are numbered on from the photos: after 2 photo frames the first drawing gets
    // 3. A frame without height is skipped before counting, so it leaves no gap.
    int sequence = templ.frameCount;
    for (int i = templ.frameCount; i < templ.frames.size(); ++i) {
        const AlbumFrameItem& frame = templ.frames.at(i);
        const QRect bounds = Bounds(frame.corners);
        if (bounds.height() <= 0)
            continue;
        ++sequence;
        const KitBitmap block = SolidBlock(bounds, AlbumPage::DrawingFrameColour);
        // If no image could be made for one block, the remaining drawing frames are given up and
        // the preview shows what it has.
        if (block.IsNull())
            break;
        const WinRect rc = WinRect::FromQRect(bounds);
        const int index = m_pPreview->AddImage(
            block, 0, &rc, 1, 0,
            int(quint32(sequence) << 12 | AlbumKey::Placeholder | AlbumKey::KindDrawing));
        PaintObject& obj = m_pPreview->m_objects[size_t(index)];
        std::copy(frame.corners.begin(), frame.corners.end(), obj.pts);
        // An upright frame already fits the block it was made with; only a rotated one needs its
        // display image and bounds worked out again.
        if (frame.angle != 0) {
            obj.nAngle = frame.angle;
            m_pPreview->RebuildDisplay(&obj, KitResize::Quality);
            CPaintOwner::CornersToRect(obj.pts, &obj.rc);
        }
    }
    m_pPreview->EnableDraw(1);
}

bool CAlbumLayoutDlg::Refuse(const QString& message, QWidget* focus)
{
    AppMsgBox(this, message, kLayoutCaption, MB_ICONEXCLAMATION);
    if (focus)
        focus->setFocus();
    // The focus goes to the field at fault, and false is returned for callers that want to pass
    // the refusal on.
    return false;
}

void CAlbumLayoutDlg::OnAccept(int button)
{
    // Spaces around the name don't count, and AlbumName trims in the same way when the file is
    // named.
    const QString name = m_pName->text().trimmed();
    const QString problem = AlbumNameProblem(name);
    if (!problem.isEmpty()) {
        Refuse(problem, m_pName);
        return;
    }
    if (m_pLayouts->currentRow() < 0) {
        Refuse(QStringLiteral("アルバムレイアウトを選択して下さい。"), m_pLayouts);
        return;
    }
    // The choices are stored before the next step, so they are remembered even if the user then
    // cancels on the information page.
    SettingKeys::AlbumQuality.Set(quint32(m_pQuality->currentIndex()));
    SettingKeys::AlbumImageSize.Set(quint32(m_pSize->currentIndex()));
    SettingKeys::AlbumLayout.Set(m_pLayouts->currentItem()->text());

    // 1015 is the OK button: the settings go straight into the open album. When ApplyToAlbum fails
    // it has already told the user, and the page stays open.
    if (button == 1015) {
        if (ApplyToAlbum(0)) {
            SaveWindowState();
            done(1);
        }
        return;
    }
    // The information page takes this page's place; its OK or cancel ends the wizard.
    CAlbumInfoDlg info(parentWidget());
    // Through this pointer the information page hides this one and, for a new album, calls
    // ApplyToAlbum and FinishNewAlbum.
    info.m_pPrevPage = this;
    info.m_nMode = m_bNewAlbum ? 1 : 0;
    // The next page opens exactly over this one, so the wizard seems to stay in one window.
    info.setGeometry(geometry());
    const int result = info.DoModal();
    // Only OK and cancel end this page too. Any other result means going back, and this page is
    // shown again with its entries kept.
    if (result == 1 || result == 2) {
        SaveWindowState();
        done(result);
        return;
    }
    show();
}

QString CAlbumLayoutDlg::NewAlbumPath() const
{
    // Both the overwrite question and the final rename use this path, so they speak of the same
    // file.
    return AppPaths::WithSlash(g_appIni.AlbumDir) + AlbumName() + QStringLiteral(".vlb");
}

QString CAlbumLayoutDlg::AlbumName() const
{
    // The file bears the name the header keeps: the CP932 forms of what was typed.
    return Sjis::ToCp932Forms(m_pName->text().trimmed());
}

int CAlbumLayoutDlg::ApplyToAlbum(BOOL create)
{
    const QString name = AlbumName();
    const QString folder = AppPaths::WithSlash(g_appIni.AlbumDir);
    if (create) {
        // The folder is checked first, because an album cannot be built in a folder that does not
        // exist.
        if (g_appIni.AlbumDir.isEmpty() || !QFileInfo(folder).isDir()) {
            AppMsgBox(this,
                      QStringLiteral("アルバムの作成に失敗しました。\n指定のフォルダは存在しません。\n") +
                          QDir::toNativeSeparators(folder),
                      kLayoutCaption, MB_ICONEXCLAMATION);
            return 0;
        }
        // No is the default button, so pressing Enter by habit does not replace an album. Anything
        // but yes returns to the name field with nothing changed.
        if (QFileInfo::exists(NewAlbumPath()) &&
            AppMsgBox(this, QStringLiteral("既に同じ名前のアルバムが存在します、上書きしますか？"),
                      kLayoutCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
            m_pName->setFocus();
            return 0;
        }
        // A build left from an earlier attempt is removed first. Its name would also stop the loop
        // below, which runs only while m_newAlbumTemp is empty.
        DiscardNewAlbum();
        // The old album stays until the new one is complete: the new one is built beside it.
        for (int n = 0; n < 1000 && m_newAlbumTemp.isEmpty(); ++n) {
            // An album named A is built as .A.0.vlb.new, or .A.1.vlb.new if that exists. Lying in
            // the target folder, it can be renamed at the end without copying.
            const QString candidate = folder + QStringLiteral(".%1.%2.vlb.new").arg(name).arg(n);
            if (!QFileInfo::exists(candidate))
                m_newAlbumTemp = candidate;
        }
        if (m_newAlbumTemp.isEmpty() || !m_pAlbum->Open(m_newAlbumTemp, 1, 0)) {
            m_newAlbumTemp.clear();
            AppMsgBox(this,
                      QStringLiteral("アルバムの作成に失敗しました。") + m_pAlbum->TakeOpenProblemLines(),
                      kLayoutCaption, MB_ICONEXCLAMATION);
            return 0;
        }
    } else {
        // The comparison ignores case, so changing Site to SITE leaves the file where it is and
        // only the header gets the new spelling.
        const QFileInfo current(m_pAlbum->GetPath());
        // Only a new name moves the file (into the album folder); an album opened elsewhere stays there.
        if (current.completeBaseName().compare(name, Qt::CaseInsensitive) != 0) {
            const QString oldPath = current.filePath();
            const QString newPath = folder + name + QStringLiteral(".vlb");
            // Two spellings of a path can lead to the same file, for instance through a link.
            // Comparing the canonical paths keeps the open album from being taken for a clash with
            // itself.
            const bool sameFile = QFileInfo(newPath).canonicalFilePath() == current.canonicalFilePath();
            if (QFileInfo::exists(newPath) && !sameFile) {
                AppMsgBox(this, QStringLiteral("既に同じ名前のアルバムが存在します。"), kLayoutCaption,
                          MB_ICONEXCLAMATION);
                m_pName->setFocus();
                return 0;
            }
            // The file is closed before it is renamed. The old path was copied above because the
            // album is needed again under it if the rename fails.
            m_pAlbum->Close();
            if (!QFile::rename(oldPath, newPath)) {
                AppMsgBox(this, QStringLiteral("アルバム名の変更に失敗しました。"), kLayoutCaption,
                          MB_ICONEXCLAMATION);
                // The old name and the old file are restored, so the dialog goes on with an open
                // album as before the attempt.
                m_pName->setText(current.completeBaseName());
                m_pName->setFocus();
                m_pAlbum->Open(oldPath, 0, 0);
                AppMsgBox(this, m_pAlbum->TakeOpenProblems());
                return 0;
            }
            if (!m_pAlbum->Open(newPath, 0, 0)) {
                AppMsgBox(this,
                          QStringLiteral("アルバムファイルが開けません。") + m_pAlbum->TakeOpenProblemLines(),
                          kLayoutCaption, MB_ICONEXCLAMATION);
                return 0;
            }
            AppMsgBox(this, m_pAlbum->TakeOpenProblems());
        }
    }
    // From here both ways are alike: the header is the one of the new, renamed or unchanged album
    // that is now open.
    AlbumHeader& header = m_pAlbum->EditHeader();
    header.name = name;
    header.spineColor = m_pColor->GetColor();
    // A combo box without a selection reports -1, which is raised to 0 to keep the array index
    // valid.
    header.quality = quint16(kQualities[std::max(0, m_pQuality->currentIndex())]);
    header.maxWidth = header.maxHeight = kPhotoSizes[std::max(0, m_pSize->currentIndex())];
    header.layoutName =
        Sjis::Truncate(m_pLayouts->currentItem() ? m_pLayouts->currentItem()->text() : QString(),
                       AlbumHeader::LayoutNameBytes - 1);
    m_pAlbum->WriteRecord(AlbumKey::Header, header.ToBytes());
    // The factor follows the quality just stored, so that the open album and its header agree.
    m_pAlbum->SetQualityFactor(CAlbumFile::QualityFactorFor(header.quality));
    // WritePageItems gets a pointer to writable items, so it works on a copy and m_layout stays as
    // read for another attempt.
    AlbumPageItems layout = m_layout;
    if (!m_pAlbum->WritePageItems(AlbumKey::Template, &layout)) {
        AppMsgBox(this, QStringLiteral("アルバムファイルの作成に失敗しました。(レイアウト)"), kLayoutCaption,
                  MB_ICONEXCLAMATION);
        return 0;
    }
    return 1;
}

int CAlbumLayoutDlg::FinishNewAlbum()
{
    // No temporary album means there is nothing to rename, which counts as success.
    if (m_newAlbumTemp.isEmpty())
        return 1;
    // The album is closed first so that the file is complete and no longer in use when it is
    // renamed.
    m_pAlbum->Close();
    const QString target = NewAlbumPath();
    const QString temp = m_newAlbumTemp;
    // rename() replaces an old album of the name in one step; until here it was untouched.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        // The temporary file is deleted, while an older album of the same name is still in place.
        // The information page stays open, and its OK can build the album again.
        DiscardNewAlbum();
        AppMsgBox(this, QStringLiteral("アルバムの作成に失敗しました。"), kLayoutCaption, MB_ICONEXCLAMATION);
        return 0;
    }
    // The temporary name is gone after the rename. Forgetting it here keeps DiscardNewAlbum, which
    // the destructor calls, from looking for it.
    m_newAlbumTemp.clear();
    if (!m_pAlbum->Open(target, 0, 0)) {
        AppMsgBox(this, QStringLiteral("アルバムファイルが開けません。") + m_pAlbum->TakeOpenProblemLines(),
                  kLayoutCaption, MB_ICONEXCLAMATION);
        return 0;
    }
    return 1;
}

void CAlbumLayoutDlg::DiscardNewAlbum()
{
    if (m_newAlbumTemp.isEmpty())
        return;
    // The album object is shared, so it is closed only if the file open in it is the temporary
    // one; another open album is left alone.
    if (m_pAlbum->IsOpen() && m_pAlbum->GetPath() == m_newAlbumTemp) {
        m_pAlbum->Close();
    }
    QFile::remove(m_newAlbumTemp);
    m_newAlbumTemp.clear();
}

void CAlbumLayoutDlg::SaveWindowState()
{
    const QRect r = geometry();
    SettingKeys::AlbumPageWindow.Set(r);
    SettingKeys::AlbumSpineColor.Set(m_pColor->GetColor());
    // The previous page takes over this position and size, so going back shows it in the same
    // place.
    if (m_bNewAlbum && m_pPrevPage)
        m_pPrevPage->setGeometry(r);
}

void CAlbumLayoutDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Taking the previous page's place happens at the first showing only. When this page returns
    // from the information page, it keeps its own position.
    if (m_bShown || !m_bNewAlbum || !m_pPrevPage)
        return;
    m_bShown = true;
    setGeometry(m_pPrevPage->geometry());
    // The previous page is hidden only after this one has taken over its geometry.
    m_pPrevPage->hide();
}

void CAlbumLayoutDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DialogBackground background;
    background.top = g_crSkin2;
    background.bottom = g_crSkin3;
    background.topPercent = 50;
    background.bandHeight = kLayoutHeaderHeight;
    background.title = kTitle;
    background.titlePos = QPoint(14, 6);
    background.etchedFromBottom = 38;
    background.Paint(this, &painter);
}

void CAlbumLayoutDlg::keyPressEvent(QKeyEvent* event)
{
    // The dialog ends through its buttons only.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CAlbumLayoutDlg::closeEvent(QCloseEvent* event)
{
    // The close box keeps the window position and the spine colour just as the back and cancel
    // buttons do.
    SaveWindowState();
    CPageDialog::closeEvent(event);
}
