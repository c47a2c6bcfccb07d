/*
 * Turns the text panel's settings into text frames on the album page and back again. OnAdd() and
 * OnChange() both take the look from BuildItem() and ItemFont(); the first hands it to the owner
 * for a frame, the second rewrites the selected object in place. ShowTextObject() goes the other
 * way and fills the panel from a frame. The edit's "tovikLoading" property suspends the byte limit
 * during that load.
 */
#include "albumtextpane.h"

#include "albumdlg.h"
#include "albumtextdlg.h"
#include "appmsgbox.h"
#include "paintalbum.h"
#include "qztoolbutton.h"

#include <QPlainTextEdit>
#include <algorithm>

namespace {
const QString kTextPaneCaption = QStringLiteral("アルバム作成");
// What a pane hands on of a longer text loaded from the album.
constexpr int kMaxHandedOn = 500;
} // namespace

CAlbumTextPane::CAlbumTextPane(CAlbumDlg* owner, QWidget* parent)
    : CTextPanelDlg(nullptr, parent), m_pOwner(owner)
{
    // The byte limit is the narrower one: 70 full-width or 140 half-width characters.
    SetMaxTextLength(0);
    LimitTextBytes(m_edit, MaxBytes);
    SetNote(QStringLiteral("文章を入力して下さい。\n全角70文字、半角140文字まで。"));
    m_add->setObjectName(QStringLiteral("textAdd"));
    m_change->setObjectName(QStringLiteral("textReplace"));
    m_edit->setObjectName(QStringLiteral("edit1138"));
}

CAlbumTextPane::~CAlbumTextPane() = default;

QFont CAlbumTextPane::ItemFont() const
{
    const TextPanelSettings v = Values();
    return AlbumPage::MakeItemFont(v.fontName, FontPoints(), v.bold, v.underline, v.italic);
}

AlbumTextItem CAlbumTextPane::BuildItem() const
{
    const TextPanelSettings v = Values();
    AlbumTextItem item;
    item.fontName = v.fontName;
    item.fontSize = quint16(FontPoints());
    item.bold = v.bold;
    item.italic = v.italic;
    item.underline = v.underline;
    // Clamped before the cast, since -1 would turn into 65535 as a quint16.
    item.round = quint16(std::max(0, v.radius));
    // A switched-off background or border is stored as a colour value; ShowTextObject() reads
    // values above 0xFFFFFF as off.
    item.backColor = v.backOn ? v.backColor : PaintObject::kNoColour;
    item.frameColor = v.borderOn ? v.borderColor : PaintObject::kNoColour;
    item.textColor = v.fontColor;
    return item;
}

bool CAlbumTextPane::OnAdd()
{
    // Typed text is bound by the byte limit, but text loaded from a frame may be longer and is cut
    // here.
    const QString text = Text().left(kMaxHandedOn);
    if (text.isEmpty()) {
        AppMsgBox(this, QStringLiteral("追加するテキストを入力して下さい。"), kTextPaneCaption,
                  MB_ICONEXCLAMATION);
        m_edit->setFocus();
        return false;
    }
    if (m_pOwner->SetFrameText(text, BuildItem(), ItemFont()) < 0)
        return false;
    m_pOwner->FocusPage();
    return true;
}

bool CAlbumTextPane::OnChange()
{
    CPaintAlbum* canvas = m_pOwner->Canvas();
    const int sel = canvas->m_nSelected;
    // The range is tested first, because a selection of -1 must not reach the size_t index.
    if (sel < 0 || sel >= int(canvas->m_objects.size()) ||
        canvas->m_objects[size_t(sel)].nKind != PaintObject::kindText) {
        AppMsgBox(this, QStringLiteral("置き換えるテキストを選択して下さい。"), kTextPaneCaption,
                  MB_ICONEXCLAMATION);
        return false;
    }
    PaintObject& obj = canvas->m_objects[size_t(sel)];
    // BuildItem() knows only the look. The key, text number, corners, angle and stacking position
    // come from the old item, so the frame keeps its identity and place.
    const AlbumTextItem old = CPaintAlbum::TextItemOf(obj);
    AlbumTextItem item = BuildItem();
    item.key = old.key;
    item.textNumber = old.textNumber;
    item.corners = old.corners;
    item.angle = old.angle;
    item.stackPos = old.stackPos;
    obj.lf = ItemFont();
    obj.crText = item.textColor;
    obj.pOwnerData = QVariant(item.ToBytes());
    m_pOwner->SetObjectText(sel, Text().left(kMaxHandedOn));
    return true;
}

void CAlbumTextPane::ShowTextObject(const QString& text, const AlbumTextItem& item, const QFont& font)
{
    // Starting from the current values keeps the panel's last background and border colours when
    // the frame has none.
    TextPanelSettings v = Values();
    v.backOn = item.backColor <= 0xFFFFFF;
    if (v.backOn)
        v.backColor = item.backColor;
    v.borderOn = item.frameColor <= 0xFFFFFF;
    if (v.borderOn)
        v.borderColor = item.frameColor;
    v.fontColor = item.textColor;
    v.radius = item.round;
    SetValues(v);
    // A frame's stored text is taken whole, even where it is longer than typing allows.
    m_edit->setProperty("tovikLoading", true);
    SetText(text);
    // Cleared at once, so that later typing is checked again.
    m_edit->setProperty("tovikLoading", false);
    // Set after SetValues(), whose values still carry the font the panel had before.
    SetLogFont(font);
    update();
}
