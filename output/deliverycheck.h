#pragma once
// The check before a delivery output: every required value of the medium's files that is empty or not
// in the standard's form, for the photos that will be written and for the project. Each finding names
// the photo (none for the project) and the field.

#include <QList>
#include <QString>

class CProjectStore;

class CDeliveryCheck
{
public:
    struct Finding
    {
        QString path;  // full path of the photo; empty for a project item
        int index;     // the photo's record index; -1 for a project item
        QString field; // the field's label as the user knows it
        QString note;  // the line shown for it
    };

    // The characters of the text a strict Shift_JIS reader cannot read, each once in order: those CP932
    // cannot encode, the NEC and IBM extensions (JIS X 0208 holds none of them) and the half-width
    // katakana the standards exclude from every element.
    static QString NonStandardCharacters(const QString& text);
    // Whether one character (a surrogate pair counts as one) has a Shift_JIS form a strict reader reads:
    // ASCII, JIS X 0201 or JIS X 0208, after the usual mapping of the other software's forms.
    static bool IsStrictShiftJis(const QString& character);
    // Whether the character is a full-width Latin letter or figure: the standards write those half-width.
    static bool IsFullWidthLetterOrFigure(QChar c);
    // The full-width letters and figures of the text, each once in order.
    static QString FullWidthLettersAndFigures(const QString& text);

    // The photo record, its file in folder, its drawings.
    void CheckPhoto(const CProjectStore& store, int index, const QString& folder);
    // The project's values that the medium index requires.
    void CheckProject(const CProjectStore& store);

    const QList<Finding>& Findings() const { return m_findings; }
    // The photos with at least one finding, each once, in order.
    int PhotoCount() const;
    void Clear() { m_findings.clear(); }

private:
    void Add(const QString& path, int index, const QString& field, const QString& note);
    void CheckText(const QString& path, int index, const QString& field, const QString& value, bool required);

    QList<Finding> m_findings;
};
