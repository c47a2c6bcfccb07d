/*
 * Offers a fixed list of picture formats in a Qt file dialog and turns the user's choice back into
 * a path, a filter number and a format code. One table supplies the labels, the patterns and the
 * suffixes, and its order ties them together: a filter's place in m_nameFilters is its place in
 * the table, and callers see that place plus one. The constructor picks the first filter from the
 * proposed name, and followFilter then keeps the default suffix in step with the filter chosen.
 */
#include "imgfiledialog.h"

#include "imagehelpers.h"
#include "modaldialog.h"

#include <QFileInfo>

namespace {

struct ImageFilter
{
    const char* label;
    QStringList extensions;
};

// The order is part of the interface, since a filter's number is its row plus one. The first
// extension of a row is the one appended to a name typed without any, so TIFF gives tif.
const ImageFilter kFilters[] = {
    {"JPEG (*.jpg)", {"jpg"}}, // jpeg, jpe and every other extension choose it too
    {"GIF (*.gif)", {"gif"}},
    {"PNG (*.png)", {"png"}},
    {"BMP (*.bmp)", {"bmp"}},
    {"EPS (*.eps)", {"eps"}},
    {"Kodak (*.fpx)", {"fpx"}},
    {"Macintosh Pict(*.pct; *.pic)", {"pct", "pic"}},
    {"PCX (*.pcx)", {"pcx"}},
    {"Photoshop (*.psd)", {"psd"}},
    {"TARGA (*.tga)", {"tga"}},
    {"TIFF (*.tif; *.tiff)", {"tif", "tiff"}},
    {"ﾒﾀﾌｧｲﾙ (*.wmf;*.emf)", {"wmf", "emf"}},
    {"WordPerfect (*.wpg)", {"wpg"}},
    {"Icon (*.ico)", {"ico"}},
    {"Cursor (*.cur)", {"cur"}},
};

// "label (patterns)": Qt matches the trailing group (in both cases: names are matched without regard to case)
// and, with the details hidden, shows the label as it stands.
QString qtNameFilter(int index)
{
    // Each extension goes in twice, in lower and upper case: the TIFF row yields "TIFF (*.tif;
    // *.tiff) (*.tif *.TIF *.tiff *.TIFF)".
    QStringList patterns;
    for (const QString& extension : kFilters[index].extensions) {
        patterns << "*." + extension << "*." + extension.toUpper();
    }
    return QString::fromUtf8(kFilters[index].label) + " (" + patterns.join(' ') + ')';
}

} // namespace

CImgFileDialog::CImgFileDialog(bool open, const QString& defaultExt, const QString& fileName, unsigned flags,
                               const QString& filter, QWidget* parent)
    : QFileDialog(parent)
{
    Q_UNUSED(flags);
    Q_UNUSED(filter);
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::HideNameFilterDetails);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setWindowTitle(open ? QStringLiteral("開く") : QStringLiteral("名前を付けて保存"));
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    for (int i = 0; i < int(std::size(kFilters)); ++i) {
        m_nameFilters << qtNameFilter(i);
    }
    setNameFilters(m_nameFilters);
    // Must be set before followFilter is called below, which leaves the suffix alone while this is
    // false.
    m_appendExtension = !defaultExt.isEmpty();

    const int index = FilterIndexFor(fileName);
    selectNameFilter(m_nameFilters[index - 1]);
    followFilter(m_nameFilters[index - 1]);
    // The direct call above sets the suffix for the first filter; this connection handles the
    // later choices.
    connect(this, &QFileDialog::filterSelected, this, &CImgFileDialog::followFilter);

    if (!fileName.isEmpty()) {
        const QFileInfo proposed(fileName);
        // A bare "a.jpg" and "./a.jpg" both have the path ".", so the prefix tells them apart; a
        // bare name leaves the dialog's directory as it is.
        if (proposed.path() != QLatin1String(".") || fileName.startsWith(QLatin1String("./"))) {
            setDirectory(proposed.path());
        }
        // Only the last extension is dropped, so "shot.v2.jpg" is proposed as "shot.v2".
        selectFile(proposed.completeBaseName());
    }
}

// Qt names a filter by its whole text or, with the details hidden, by its label.
int CImgFileDialog::filterIndexOf(const QString& nameFilter) const
{
    const qsizetype index = m_nameFilters.indexOf(nameFilter);
    return int(index >= 0 ? index : FilterLabels().indexOf(nameFilter));
}

void CImgFileDialog::followFilter(const QString& nameFilter)
{
    const int index = filterIndexOf(nameFilter);
    // An unknown filter text gives -1 and keeps the previous suffix.
    if (m_appendExtension && index >= 0) {
        setDefaultSuffix(kFilters[index].extensions.first());
    }
}

int CImgFileDialog::DoModal()
{
    return ModalResultOf(exec());
}

QString CImgFileDialog::GetPathName() const
{
    // value(0) gives an empty string when nothing is selected.
    return selectedFiles().value(0);
}

int CImgFileDialog::GetFileFormat() const
{
    // The folder part is cut off first, so that a dot in a folder name is not taken for the start
    // of an extension.
    const QString name = QFileInfo(GetPathName()).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? -1 : GetKitFileFormat(name.mid(dot + 1));
}

int CImgFileDialog::GetFilterIndex() const
{
    return filterIndexOf(selectedNameFilter()) + 1;
}

QStringList CImgFileDialog::FilterLabels()
{
    QStringList labels;
    for (const ImageFilter& filter : kFilters) {
        labels << QString::fromUtf8(filter.label);
    }
    return labels;
}

int CImgFileDialog::FilterIndexFor(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    if (dot < 0) {
        return 1;
    }
    // The table holds lower case only: "x.TIFF" becomes "tiff", found in row 10, and gives 11.
    const QString extension = name.mid(dot + 1).toLower();
    for (int i = 0; i < int(std::size(kFilters)); ++i) {
        if (kFilters[i].extensions.contains(extension)) {
            return i + 1;
        }
    }
    return 1;
}
