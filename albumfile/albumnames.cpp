/*
 * Checks album names and proposes one for a new album; a proposal is not passed through the check
 * here.
 */
#include "albumnames.h"

#include "codec.h"
#include "texthelpers.h"

QString AlbumNameProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("アルバム名を入力して下さい。");
    if (!IsValidFileName(name) || name.contains(QLatin1Char('\'')))
        return QStringLiteral("アルバム名には以下の文字は使用できません。\n\\/:.,;?\"<>|'");
    const QString unencodable = Sjis::Unencodable(name);
    if (!unencodable.isEmpty())
        return QStringLiteral("アルバム名に使用できない文字が含まれています。\n%1").arg(unencodable);
    return {};
}

QString ProposedAlbumName(const QString& projectName, const QDateTime& now)
{
    if (!projectName.isEmpty())
        return Sjis::Truncate(projectName, kAlbumNameBytes);
    // For 09:05 on 2 March 2025 this gives "新規2503020905".
    return QStringLiteral("新規") + now.toString(QStringLiteral("yyMMddHHmm"));
}
