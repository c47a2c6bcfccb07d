/*
 * Lets the user compose a text with its font, colours and box, previews it, and puts it on the
 * canvas as a new object or over the selected one. The widgets themselves hold the state: Values()
 * reads them into a TextPanelSettings and SetValues() writes them back. Only the font is kept
 * apart, in m_font, which RebuildFont() must refresh after a change of face, size or style. The
 * settings are loaded at the end of the widget setup and saved by the destructor. OnAdd() and
 * OnChange() share ApplyLook() for the box and redraw the canvas afterwards.
 */
#include "textpaneldlg.h"

#include "appmsgbox.h"
#include "colorref.h"
#include "cpaintowner.h"
#include "numbers.h"
#include "qzcolorbutton.h"
#include "qznumedit.h"
#include "qztoolbutton.h"
#include "settings.h"
#include "texthelpers.h"
#include "winhelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTextPanelCaption = QStringLiteral("アルバム作成");
constexpr int kAddId = 1142;
constexpr int kChangeId = 1056;
// Point sizes are converted at this fixed resolution, not at that of the actual screen, so a text
// has the same pixel size everywhere.
constexpr int kScreenDpi = 96;
// Cuts only what the preview draws; the text handed to the canvas is not shortened by it.
constexpr int kPreviewTextLength = 118;
constexpr float kBorderWidth = 1.5f;
// Sizes outside 1 to 300 are ignored by RebuildFont(), which then keeps the last accepted one.
constexpr int kMinTypedSize = 1;
constexpr int kMaxTypedSize = 300;
const char* const kSizes[] = {"6",  "8",  "9",  "10", "12", "14", "18", "20",
                              "24", "28", "36", "48", "64", "72", "86", "96"};

// The pane that shows the next text as it will look.
class TextPreview : public QWidget
{
public:
    explicit TextPreview(CTextPanelDlg* panel) : QWidget(panel), m_panel(panel)
    {
        // Without its own background the pane would show the skin colour that the panel paints
        // beneath it.
        setAutoFillBackground(true);
        QPalette white = palette();
        white.setColor(QPalette::Window, Qt::white);
        setPalette(white);
        setFixedHeight(95);
    }

protected:
    // Reads the panel's widgets afresh on every paint and keeps no copy, so a change needs no more
    // than an update() of this pane.
    void paintEvent(QPaintEvent*) override
    {
        const QString text = m_panel->Text().left(kPreviewTextLength);
        if (text.isEmpty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TextPanelSettings v = m_panel->Values();
        QFont font = m_panel->PreviewFont();
        p.setFont(font);
        // The empty rectangle sets no width limit, as no word wrap is asked for: lines break only
        // where the text has line breaks.
        const QRect measured = p.fontMetrics().boundingRect(QRect(0, 0, 0, 0), Qt::TextExpandTabs, text);
        // The box starts at (3, 3) and is 12 pixels wider and higher than the text. A text
        // measured as 100×20 gets a 112×32 box, and since it is drawn at (9, 8), it has 6 pixels
        // free on the left and 5 above.
        const QRect frame = measured.translated(3, 3).adjusted(0, 0, 12, 12);
        // With a background but no border, the outline takes the background colour and so does not
        // stand out.
        QPen pen(Qt::NoPen);
        if (v.borderOn)
            pen = QPen(ColorFromRef(v.borderColor));
        else if (v.backOn)
            pen = QPen(ColorFromRef(v.backColor));
        p.setPen(pen);
        p.setBrush(v.backOn ? QBrush(ColorFromRef(v.backColor)) : QBrush(Qt::NoBrush));
        if (v.borderOn || v.backOn) {
            // The radius value is the full width of the corner's curve, hence the halving: 10
            // gives corners of 5 pixels.
            if (v.radius <= 0)
                p.drawRect(frame);
            else
                p.drawRoundedRect(frame, v.radius / 2.0, v.radius / 2.0);
        }
        // Drawn after the box, which would otherwise cover the text, and with the pen set again
        // because the box used it for its outline.
        p.setPen(ColorFromRef(v.fontColor));
        p.drawText(QRect(9, 8, width(), height()), Qt::TextExpandTabs, text);
    }

private:
    CTextPanelDlg* m_panel;
};

// Makes a checkable button whose caption shows its own effect: style is applied to a copy of the
// button's font, which is then set back. The parent owns the button.
QToolButton* StyleButton(QWidget* parent, const QString& text, const std::function<void(QFont&)>& style)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setCheckable(true);
    QFont font = button->font();
    style(font);
    button->setFont(font);
    button->setToolTip(text);
    return button;
}

} // namespace

// Builds the widgets, fills the face list, loads the settings and only then connects the signals.
// The canvas is only pointed to, not owned, and may be null.
CTextPanelDlg::CTextPanelDlg(CPaintOwner* canvas, QWidget* parent) : QWidget(parent), m_canvas(canvas)
{
    m_add = new QZToolButton(this);
    m_add->Create(QStringLiteral("追加(&A)"), QRect(0, 0, 64, 24), this, kAddId);
    m_change = new QZToolButton(this);
    m_change->Create(QStringLiteral("変更(&R)"), QRect(0, 0, 64, 24), this, kChangeId);
    for (QZToolButton* button : {m_add, m_change}) {
        SetupToolButton(button, g_crSkin1, g_crSkin5, 1, 0, 0xFFFFFF, 0xFFFFFF);
        button->setMinimumSize(64, 24);
    }
    m_note = new QLabel(this);
    m_note->hide();
    m_edit = new QPlainTextEdit(this);
    m_edit->setFixedHeight(64);
    m_faces = new QListWidget(this);
    m_size = new QComboBox(this);
    m_size->setEditable(true);
    m_size->setFixedWidth(54);
    for (const char* size : kSizes)
        m_size->addItem(QString::fromLatin1(size));
    m_bold = StyleButton(this, QStringLiteral("太字"), [](QFont& f) { f.setBold(true); });
    m_italic = StyleButton(this, QStringLiteral("斜体"), [](QFont& f) { f.setItalic(true); });
    m_underline = StyleButton(this, QStringLiteral("下線"), [](QFont& f) { f.setUnderline(true); });
    auto* colourLabel = new QLabel(QStringLiteral("文字色"), this);
    m_textColour = new QZColorButton(this);
    m_backOn = new QCheckBox(QStringLiteral("背景色"), this);
    m_backColour = new QZColorButton(this);
    m_borderOn = new QCheckBox(QStringLiteral("枠線色"), this);
    m_borderColour = new QZColorButton(this);
    for (QZColorButton* swatch : {m_textColour, m_backColour, m_borderColour})
        swatch->setFixedSize(40, 22);
    auto* radiusLabel = new QLabel(QStringLiteral("枠線、角の丸み"), this);
    m_radius = new QZNumEdit(this);
    m_radius->SetDecimals(0);
    m_radius->SetMaxIntLength(2);
    m_radius->SetGrouping(false);
    m_radius->SetAllowNegative(false);
    m_radius->setFixedWidth(40);
    m_preview = new TextPreview(this);

    // Every face of the screen once; faces drawn only from bitmaps are left out.
    QStringList faces;
    // Japanese faces come first and Latin ones follow. A family that supports both is found twice,
    // hence the check for duplicates. The order matters beyond looks, as SetValues() falls back to
    // row 0.
    for (QFontDatabase::WritingSystem system : {QFontDatabase::Japanese, QFontDatabase::Latin})
        for (const QString& family : QFontDatabase::families(system))
            if (!faces.contains(family) && QFontDatabase::isSmoothlyScalable(family))
                faces.append(family);
    m_faces->addItems(faces);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_add);
    buttonRow->addWidget(m_change);
    buttonRow->addStretch();
    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(m_size);
    styleRow->addWidget(m_bold);
    styleRow->addWidget(m_italic);
    styleRow->addWidget(m_underline);
    styleRow->addStretch();
    // The text colour has a row of its own: beside the style buttons it is cut off in a narrow pane.
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(colourLabel);
    colourRow->addWidget(m_textColour);
    colourRow->addStretch();
    auto* boxRow = new QHBoxLayout;
    boxRow->addWidget(m_backOn);
    boxRow->addWidget(m_backColour);
    boxRow->addStretch();
    boxRow->addWidget(m_borderOn);
    boxRow->addWidget(m_borderColour);
    auto* radiusRow = new QHBoxLayout;
    radiusRow->addWidget(radiusLabel);
    radiusRow->addWidget(m_radius);
    radiusRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addLayout(buttonRow);
    layout->addWidget(m_note);
    layout->addWidget(m_edit);
    // The only row with a stretch factor, so the face list takes the spare height of the pane.
    layout->addWidget(m_faces, 1);
    layout->addLayout(styleRow);
    layout->addLayout(colourRow);
    layout->addLayout(boxRow);
    layout->addLayout(radiusRow);
    layout->addWidget(m_preview);

    // Needs the filled face list, to find the saved face, and the preview, which RebuildFont()
    // updates. No signal is connected yet, so SetValues() does not set off a rebuild for each
    // widget.
    SetValues(TextPanelSettings::Load(QString()));

    const auto repaint = [this] { m_preview->update(); };
    connect(m_add, &QAbstractButton::clicked, this, [this] { OnAdd(); });
    connect(m_change, &QAbstractButton::clicked, this, [this] { OnChange(); });
    // Keeps the text within m_nMaxText; 0 or less means no limit. With a limit of 10, pasting 12
    // characters keeps the first 10. The blocker stops setPlainText() from entering this handler
    // again, and the cursor goes to the end because setPlainText() puts it at the start.
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this, repaint] {
        const QString text = m_edit->toPlainText();
        if (m_nMaxText > 0 && text.size() > m_nMaxText) {
            const QSignalBlocker blocker(m_edit);
            m_edit->setPlainText(text.left(m_nMaxText));
            m_edit->moveCursor(QTextCursor::End);
        }
        repaint();
    });
    connect(m_faces, &QListWidget::currentRowChanged, this, [this] { RebuildFont(); });
    connect(m_size, &QComboBox::currentTextChanged, this, [this] { RebuildFont(); });
    for (QToolButton* b : {m_bold, m_italic, m_underline})
        connect(b, &QToolButton::toggled, this, [this] { RebuildFont(); });
    // Queued, so the repaint is requested from the event loop after the direct handlers of the
    // click have returned, when a colour they changed is already in the swatch.
    for (QZColorButton* swatch : {m_textColour, m_backColour, m_borderColour})
        connect(swatch, &QAbstractButton::clicked, this, repaint, Qt::QueuedConnection);
    // The swatch is only hidden, not reset: its colour is still read by Values() and is there
    // again when the box is ticked.
    connect(m_backOn, &QCheckBox::toggled, this, [this, repaint](bool on) {
        m_backColour->setVisible(on);
        repaint();
    });
    connect(m_borderOn, &QCheckBox::toggled, this, [this, repaint](bool on) {
        m_borderColour->setVisible(on);
        repaint();
    });
    connect(m_radius, &QLineEdit::textChanged, this, repaint);
}

CTextPanelDlg::~CTextPanelDlg()
{
    // The child widgets still exist here, as QWidget's destructor deletes them later, so Values()
    // can read them.
    Values().Save();
}

// An empty note hides the label, so it takes no room in the layout.
void CTextPanelDlg::SetNote(const QString& note)
{
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}

QString CTextPanelDlg::Text() const
{
    return m_edit->toPlainText();
}

// Goes through the textChanged handler like typed text, so the length limit applies and the
// preview follows.
void CTextPanelDlg::SetText(const QString& text)
{
    m_edit->setPlainText(text);
}

// The size is the text as it stands in the box, even where RebuildFont() did not accept it. The
// face is empty when the list has no current item.
TextPanelSettings CTextPanelDlg::Values() const
{
    TextPanelSettings v;
    v.fontName = m_faces->currentItem() ? m_faces->currentItem()->text() : QString();
    v.fontSize = m_size->currentText();
    v.fontColor = m_textColour->GetColor();
    v.backColor = m_backColour->GetColor();
    v.borderColor = m_borderColour->GetColor();
    v.backOn = m_backOn->isChecked();
    v.borderOn = m_borderOn->isChecked();
    v.radius = int(m_radius->GetValue());
    v.bold = m_bold->isChecked();
    v.italic = m_italic->isChecked();
    v.underline = m_underline->isChecked();
    return v;
}

void CTextPanelDlg::SetValues(const TextPanelSettings& v)
{
    // A face that is not installed, or an empty name, selects the first face of the list.
    const QList<QListWidgetItem*> found = m_faces->findItems(v.fontName, Qt::MatchExactly);
    m_faces->setCurrentRow(found.isEmpty() ? 0 : m_faces->row(found.first()));
    m_size->setCurrentText(v.fontSize);
    m_textColour->SetColor(v.fontColor);
    m_backColour->SetColor(v.backColor);
    m_borderColour->SetColor(v.borderColor);
    m_backOn->setChecked(v.backOn);
    m_borderOn->setChecked(v.borderOn);
    // Set directly because toggled is not emitted when the tick stays as it was, and is not yet
    // connected during construction.
    m_backColour->setVisible(v.backOn);
    m_borderColour->setVisible(v.borderOn);
    m_radius->SetValue(v.radius);
    m_bold->setChecked(v.bold);
    m_italic->setChecked(v.italic);
    m_underline->setChecked(v.underline);
    // For the same reason the font is rebuilt here and not left to the widgets' signals.
    RebuildFont();
}

// Makes m_font from the face, size and style widgets and refreshes the preview.
void CTextPanelDlg::RebuildFont()
{
    const int typed = ParseInt(m_size->currentText());
    if (typed >= kMinTypedSize && typed <= kMaxTypedSize)
        m_nPoints = typed;
    QFont font(m_faces->currentItem() ? m_faces->currentItem()->text() : this->font().family());
    // Points to pixels: 12 points give 12 × 96 / 72 = 16 pixels. At least 1, because Qt does not
    // accept a pixel size of 0.
    font.setPixelSize(std::max(1, MulDiv(m_nPoints, kScreenDpi, 72)));
    font.setBold(m_bold->isChecked());
    font.setItalic(m_italic->isChecked());
    font.setUnderline(m_underline->isChecked());
    font.setStyleStrategy(QFont::PreferAntialias);
    m_font = font;
    m_preview->update();
}

// Sets the box of an object: its two colours, corner and border width. An unticked colour becomes
// kNoColour, whatever its swatch holds. Text, font and text colour are left to the callers, and so
// is the redraw.
void CTextPanelDlg::ApplyLook(PaintObject* object) const
{
    const TextPanelSettings v = Values();
    object->crBack = v.backOn ? v.backColor : PaintObject::kNoColour;
    object->crBorder = v.borderOn ? v.borderColor : PaintObject::kNoColour;
    object->wCornerSize = quint16(v.radius);
    object->fBorderWidth = kBorderWidth;
}

// Returns true only when the canvas took the text. An empty text is reported and the focus goes
// back to the edit; without a canvas, or when AddText() returns a negative index, it returns false
// with no message of its own.
bool CTextPanelDlg::OnAdd()
{
    const QString text = Text();
    if (text.isEmpty()) {
        AppMsgBox(this, QStringLiteral("追加するテキストを入力して下さい。"), kTextPanelCaption,
                  MB_OK | MB_ICONEXCLAMATION);
        m_edit->setFocus();
        return false;
    }
    if (!m_canvas)
        return false;
    // A copy, as AddText() gets a pointer and must not reach m_font through it.
    QFont font = m_font;
    const int index = m_canvas->AddText(text, m_textColour->GetColor(), &font, 0);
    if (index < 0)
        return false;
    // AddText() has no parameters for the box, so the look is set on the new object afterwards,
    // before the redraw.
    ApplyLook(&m_canvas->m_objects[size_t(index)]);
    m_canvas->Redraw(nullptr);
    return true;
}

bool CTextPanelDlg::OnChange()
{
    // Without a canvas the selection counts as -1, so the first test below already decides and the
    // null pointer is never followed. The range is checked before the object's kind, because the
    // kind is read by index.
    const int selected = m_canvas ? m_canvas->m_nSelected : -1;
    if (selected < 0 || selected >= int(m_canvas->m_objects.size()) ||
        m_canvas->m_objects[size_t(selected)].nKind != PaintObject::kindText) {
        AppMsgBox(this, QStringLiteral("置き換えるテキストを選択して下さい。"), kTextPanelCaption,
                  MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    PaintObject& object = m_canvas->m_objects[size_t(selected)];
    ApplyLook(&object);
    object.lf = m_font;
    // Assigned directly to the object, so the length limit has to be applied here.
    object.szText = Text().left(PaintObject::kMaxTextLength);
    object.crText = m_textColour->GetColor();
    m_canvas->Redraw(nullptr);
    return true;
}

// Sets the widgets from an existing font. A face missing from the list leaves the current
// selection alone, and any weight from Bold upwards counts as bold.
void CTextPanelDlg::SetLogFont(const QFont& font)
{
    const QList<QListWidgetItem*> found = m_faces->findItems(font.family(), Qt::MatchExactly);
    if (!found.isEmpty())
        m_faces->setCurrentItem(found.first());
    m_bold->setChecked(font.weight() >= QFont::Bold);
    m_italic->setChecked(font.italic());
    m_underline->setChecked(font.underline());
    // pixelSize() is -1 for a font that was given in points, which are then converted first. The
    // box shows points again: 16 pixels become 16 × 72 / 96 = 12.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : int(font.pointSizeF() * kScreenDpi / 72);
    m_size->setCurrentText(QString::number(MulDiv(pixels, 72, kScreenDpi)));
    // Needed even though the widgets signal changes, since a widget that already had the value
    // emits nothing.
    RebuildFont();
}

// Takes over the text and the font only; the colours and the box stay as they are set in the
// panel.
void CTextPanelDlg::ShowTextObject(const PaintObject& object)
{
    SetText(object.szText);
    SetLogFont(object.lf);
}

void CTextPanelDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorFromRef(g_crSkin1));
}
