#pragma once
// The save-as (or open) dialog for pictures: the program's list of picture formats, the filter chosen
// from the proposed name's extension, and the format code of the name the user chose.

#include <QFileDialog>
#include <QStringList>

class CImgFileDialog : public QFileDialog
{
    Q_OBJECT
public:
    // filter is ignored: the dialog always offers the program's list. flags are the caller's dialog flags;
    // a save always asks before replacing a file. defaultExt non-empty: a name typed without an extension
    // gets the chosen filter's.
    CImgFileDialog(bool open, const QString& defaultExt, const QString& fileName, unsigned flags = 0,
                   const QString& filter = QString(), QWidget* parent = nullptr);

    // 1 (OK) or 2 (cancel).
    int DoModal();
    QString GetPathName() const;
    // The format code of the chosen name's extension; -1 when it has none.
    int GetFileFormat() const;
    // 1-based, as the filter list counts.
    int GetFilterIndex() const;

    // The filter labels, in order.
    static QStringList FilterLabels();
    // The 1-based filter for a proposed name's extension; 1 (JPEG) for any other or none.
    static int FilterIndexFor(const QString& fileName);

private:
    int filterIndexOf(const QString& nameFilter) const;
    void followFilter(const QString& nameFilter);

    QStringList m_nameFilters;
    bool m_appendExtension = false;
};
