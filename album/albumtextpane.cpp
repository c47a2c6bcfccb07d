#include "albumtextpane.h"

#include "albumdlg.h"
#include "albumtextdlg.h"
#include "appmsgbox.h"
#include "colorref.h"
#include "paintalbum.h"
#include "qzcolorbutton.h"
#include "qztoolbutton.h"
#include "settings.h"
#include "winhelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString kRegKey = QStringLiteral("Default\\Album");
const QString kCaption = QStringLiteral("アルバム作成");
const char* const kFaces[] = {"MS UI Gothic", "ＭＳ Ｐゴシック", "ＭＳ ゴシック", "ＭＳ Ｐ明朝", "ＭＳ 明朝"};
} // namespace

CAlbumTextPane::CAlbumTextPane(CAlbumDlg* owner, QWidget* parent) : QWidget(parent), m_pOwner(owner)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorFromRef(g_crSkin1));
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    auto* buttons = new QHBoxLayout;
    auto* add = new QZToolButton(this);
    add->Create(QStringLiteral("追加(&A)"), QRect(0, 0, 64, 24), this, 1142);
    auto* replace = new QZToolButton(this);
    replace->Create(QStringLiteral("変更(&R)"), QRect(0, 0, 64, 24), this, 1056);
    for (QZToolButton* b : {add, replace}) {
        SetupToolButton(b, g_crSkin1, g_crSkin5, 1, 0, 0xFFFFFF, 0xFFFFFF);
        b->setMinimumSize(64, 24);
        buttons->addWidget(b);
    }
    add->setObjectName(QStringLiteral("textAdd"));
    replace->setObjectName(QStringLiteral("textReplace"));
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(
        new QLabel(QStringLiteral("文章を入力して下さい。\n全角70文字、半角140文字まで。"), this));
    m_pEdit = new QPlainTextEdit(this);
    m_pEdit->setObjectName(QStringLiteral("edit1138"));
    m_pEdit->setMaximumHeight(90);
    LimitTextBytes(m_pEdit, MaxBytes);
    layout->addWidget(m_pEdit);

    auto* form = new QFormLayout;
    m_pFontName = new QComboBox(this);
    for (const char* face : kFaces)
        m_pFontName->addItem(QString::fromUtf8(face));
    m_pFontSize = new QSpinBox(this);
    m_pFontSize->setRange(6, 72);
    form->addRow(QStringLiteral("フォント"), m_pFontName);
    form->addRow(QStringLiteral("サイズ"), m_pFontSize);
    auto* styles = new QHBoxLayout;
    m_pBold = new QCheckBox(QStringLiteral("太字"), this);
    m_pItalic = new QCheckBox(QStringLiteral("斜体"), this);
    m_pUnderline = new QCheckBox(QStringLiteral("下線"), this);
    styles->addWidget(m_pBold);
    styles->addWidget(m_pItalic);
    styles->addWidget(m_pUnderline);
    form->addRow(styles);
    m_pTextColour = new QZColorButton(this);
    form->addRow(QStringLiteral("文字色"), m_pTextColour);
    m_pUseBack = new QCheckBox(QStringLiteral("背景色"), this);
    m_pBackColour = new QZColorButton(this);
    form->addRow(m_pUseBack, m_pBackColour);
    m_pUseBorder = new QCheckBox(QStringLiteral("枠線色"), this);
    m_pBorderColour = new QZColorButton(this);
    form->addRow(m_pUseBorder, m_pBorderColour);
    for (QZColorButton* button : {m_pTextColour, m_pBackColour, m_pBorderColour})
        button->setFixedSize(48, 20);
    m_pRound = new QSpinBox(this);
    m_pRound->setRange(0, 100);
    form->addRow(QStringLiteral("角の丸み"), m_pRound);
    layout->addLayout(form);
    m_pPreview = new QLabel(QStringLiteral("Aaあア亜"), this);
    m_pPreview->setMinimumHeight(40);
    m_pPreview->setAlignment(Qt::AlignCenter);
    m_pPreview->setAutoFillBackground(true);
    layout->addWidget(m_pPreview);
    layout->addStretch(1);

    LoadSettings();
    connect(add, &QAbstractButton::clicked, this, [this] { OnAdd(); });
    connect(replace, &QAbstractButton::clicked, this, [this] { OnReplace(); });
    auto changed = [this] {
        UpdatePreview();
        SaveSettings();
    };
    connect(m_pFontName, &QComboBox::currentIndexChanged, this, changed);
    connect(m_pFontSize, &QSpinBox::valueChanged, this, changed);
    connect(m_pRound, &QSpinBox::valueChanged, this, changed);
    for (QCheckBox* box : {m_pBold, m_pItalic, m_pUnderline, m_pUseBack, m_pUseBorder})
        connect(box, &QCheckBox::toggled, this, changed);
    for (QZColorButton* button : {m_pTextColour, m_pBackColour, m_pBorderColour})
        connect(button, &QAbstractButton::clicked, this, [this, button, changed] {
            button->ShowModal();
            changed();
        });
    UpdatePreview();
}

CAlbumTextPane::~CAlbumTextPane() = default;

void CAlbumTextPane::LoadSettings()
{
    const QString face =
        g_regUser.GetString(kRegKey, QStringLiteral("fontname"), QStringLiteral("MS UI Gothic"));
    const int index = m_pFontName->findText(face);
    if (index >= 0)
        m_pFontName->setCurrentIndex(index);
    else
        m_pFontName->addItem(face), m_pFontName->setCurrentIndex(m_pFontName->count() - 1);
    m_pFontSize->setValue(int(g_regUser.GetInt(kRegKey, QStringLiteral("fontsize"), 14)));
    m_pTextColour->SetColor(g_regUser.GetInt(kRegKey, QStringLiteral("fontcolor"), 0));
    m_pBackColour->SetColor(g_regUser.GetInt(kRegKey, QStringLiteral("TextBackColor"), 0xFFFFFF));
    m_pBorderColour->SetColor(g_regUser.GetInt(kRegKey, QStringLiteral("TextBorderColor"), 0));
    m_pUseBack->setChecked(g_regUser.GetInt(kRegKey, QStringLiteral("OnTextBackColor"), 1) != 0);
    m_pUseBorder->setChecked(g_regUser.GetInt(kRegKey, QStringLiteral("OnTextBorderColor"), 1) != 0);
    m_pRound->setValue(int(g_regUser.GetInt(kRegKey, QStringLiteral("TextRound"), 0)));
    m_pItalic->setChecked(g_regUser.GetInt(kRegKey, QStringLiteral("TextItalic"), 0) != 0);
    m_pBold->setChecked(g_regUser.GetInt(kRegKey, QStringLiteral("TextBold"), 0) != 0);
    m_pUnderline->setChecked(g_regUser.GetInt(kRegKey, QStringLiteral("TextUnderline"), 0) != 0);
}

void CAlbumTextPane::SaveSettings() const
{
    g_regUser.SetString(kRegKey, QStringLiteral("fontname"), m_pFontName->currentText());
    g_regUser.SetInt(kRegKey, QStringLiteral("fontsize"), quint32(m_pFontSize->value()));
    g_regUser.SetInt(kRegKey, QStringLiteral("fontcolor"), m_pTextColour->GetColor());
    g_regUser.SetInt(kRegKey, QStringLiteral("TextBackColor"), m_pBackColour->GetColor());
    g_regUser.SetInt(kRegKey, QStringLiteral("TextBorderColor"), m_pBorderColour->GetColor());
    g_regUser.SetInt(kRegKey, QStringLiteral("OnTextBackColor"), m_pUseBack->isChecked());
    g_regUser.SetInt(kRegKey, QStringLiteral("OnTextBorderColor"), m_pUseBorder->isChecked());
    g_regUser.SetInt(kRegKey, QStringLiteral("TextRound"), quint32(m_pRound->value()));
    g_regUser.SetInt(kRegKey, QStringLiteral("TextItalic"), m_pItalic->isChecked());
    g_regUser.SetInt(kRegKey, QStringLiteral("TextBold"), m_pBold->isChecked());
    g_regUser.SetInt(kRegKey, QStringLiteral("TextUnderline"), m_pUnderline->isChecked());
}

QFont CAlbumTextPane::PreviewFont() const
{
    return AlbumPage::MakeItemFont(m_pFontName->currentText(), m_pFontSize->value(), m_pBold->isChecked(),
                                   m_pUnderline->isChecked(), m_pItalic->isChecked());
}

AlbumTextItem CAlbumTextPane::BuildItem() const
{
    AlbumTextItem item;
    item.fontName = m_pFontName->currentText();
    item.fontSize = quint16(m_pFontSize->value());
    item.bold = m_pBold->isChecked();
    item.italic = m_pItalic->isChecked();
    item.underline = m_pUnderline->isChecked();
    item.round = quint16(m_pRound->value());
    item.backColor = m_pUseBack->isChecked() ? m_pBackColour->GetColor() : PaintObject::kNoColour;
    item.frameColor = m_pUseBorder->isChecked() ? m_pBorderColour->GetColor() : PaintObject::kNoColour;
    item.textColor = m_pTextColour->GetColor();
    return item;
}

void CAlbumTextPane::UpdatePreview()
{
    QFont font = PreviewFont();
    m_pPreview->setFont(font);
    QPalette pal = m_pPreview->palette();
    pal.setColor(QPalette::Window,
                 m_pUseBack->isChecked() ? ColorFromRef(m_pBackColour->GetColor()) : Qt::white);
    pal.setColor(QPalette::WindowText, ColorFromRef(m_pTextColour->GetColor()));
    m_pPreview->setPalette(pal);
    m_pBackColour->setVisible(true);
    m_pBackColour->setEnabled(m_pUseBack->isChecked());
    m_pBorderColour->setEnabled(m_pUseBorder->isChecked());
}

void CAlbumTextPane::OnAdd()
{
    const QString text = m_pEdit->toPlainText().left(500);
    if (text.isEmpty()) {
        AppMsgBox(this, QStringLiteral("追加するテキストを入力して下さい。"), kCaption, MB_ICONEXCLAMATION);
        m_pEdit->setFocus();
        return;
    }
    m_pOwner->SetFrameText(text, BuildItem(), PreviewFont());
}

void CAlbumTextPane::OnReplace()
{
    CPaintAlbum* canvas = m_pOwner->Canvas();
    const int sel = canvas->m_nSelected;
    if (sel < 0 || sel >= int(canvas->m_objects.size()) ||
        canvas->m_objects[size_t(sel)].nKind != PaintObject::kindText) {
        AppMsgBox(this, QStringLiteral("置き換えるテキストを選択して下さい。"), kCaption, MB_ICONEXCLAMATION);
        return;
    }
    PaintObject& obj = canvas->m_objects[size_t(sel)];
    const AlbumTextItem old = CPaintAlbum::TextItemOf(obj);
    AlbumTextItem item = BuildItem();
    item.key = old.key;
    item.textNumber = old.textNumber;
    item.corners = old.corners;
    item.angle = old.angle;
    item.stackPos = old.stackPos;
    obj.lf = PreviewFont();
    obj.crText = item.textColor;
    obj.pOwnerData = QVariant(item.ToBytes());
    m_pOwner->SetObjectText(sel, m_pEdit->toPlainText().left(500));
}

void CAlbumTextPane::ShowTextObject(const QString& text, const AlbumTextItem& item, const QFont& font)
{
    m_pUseBack->setChecked(item.backColor <= 0xFFFFFF);
    if (item.backColor <= 0xFFFFFF)
        m_pBackColour->SetColor(item.backColor);
    m_pUseBorder->setChecked(item.frameColor <= 0xFFFFFF);
    if (item.frameColor <= 0xFFFFFF)
        m_pBorderColour->SetColor(item.frameColor);
    m_pTextColour->SetColor(item.textColor);
    m_pRound->setValue(item.round);
    m_pEdit->setProperty("tovikLoading", true);
    m_pEdit->setPlainText(text);
    m_pEdit->setProperty("tovikLoading", false);
    if (!item.fontName.isEmpty()) {
        const int index = m_pFontName->findText(item.fontName);
        if (index >= 0)
            m_pFontName->setCurrentIndex(index);
    }
    m_pFontSize->setValue(AlbumPage::FontPoints(font));
    m_pBold->setChecked(font.weight() > QFont::Medium);
    m_pItalic->setChecked(font.italic());
    m_pUnderline->setChecked(font.underline());
    UpdatePreview();
}
