#pragma once
// The text panel of the processing dialog and of the album editor: the text, face, size, style, colours,
// boxes and corner radius of the next text object, with a preview. "追加" puts a text object on the canvas,
// "変更" gives the selected text object the panel's look; a derived panel may place texts its own way. The
// values are kept in the settings store between runs.

#include "textpanelsettings.h"

#include <QFont>
#include <QWidget>

class CPaintOwner;
class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QLabel;
class QToolButton;
class QZColorButton;
class QZNumEdit;
class QZToolButton;
struct PaintObject;

class CTextPanelDlg : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxTextLength = 100;

    explicit CTextPanelDlg(CPaintOwner* canvas, QWidget* parent = nullptr);
    ~CTextPanelDlg() override;

    // Adds the text as a new object; false (after the message) when the text is empty.
    virtual bool OnAdd();
    // Gives the selected text object the panel's look and text; false (after the message) when no text
    // object is selected.
    virtual bool OnChange();
    // Shows an object's font in the panel.
    void SetLogFont(const QFont& font);
    // Takes a text object's text into the edit and its font into the panel.
    void ShowTextObject(const PaintObject& object);

    // The font of the next text: pixel size = points x 96 / 72.
    QFont PreviewFont() const { return m_font; }
    int FontPoints() const { return m_nPoints; }
    QString Text() const;
    void SetText(const QString& text);
    TextPanelSettings Values() const;
    void SetValues(const TextPanelSettings& values);

    // The most characters the edit takes; 0 leaves the limit to the caller.
    void SetMaxTextLength(int characters) { m_nMaxText = characters; }
    // A note above the edit (none when empty).
    void SetNote(const QString& note);

    QZToolButton* m_add = nullptr;
    QZToolButton* m_change = nullptr;
    QPlainTextEdit* m_edit = nullptr;
    QListWidget* m_faces = nullptr;
    QComboBox* m_size = nullptr;
    QToolButton* m_bold = nullptr;
    QToolButton* m_italic = nullptr;
    QToolButton* m_underline = nullptr;
    QZColorButton* m_textColour = nullptr;
    QCheckBox* m_backOn = nullptr;
    QZColorButton* m_backColour = nullptr;
    QCheckBox* m_borderOn = nullptr;
    QZColorButton* m_borderColour = nullptr;
    QZNumEdit* m_radius = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void RebuildFont();
    void ApplyLook(PaintObject* object) const;

    CPaintOwner* m_canvas;
    QLabel* m_note = nullptr;
    QWidget* m_preview = nullptr;
    int m_nMaxText = kMaxTextLength;
    QFont m_font;
    int m_nPoints = 10;
};
