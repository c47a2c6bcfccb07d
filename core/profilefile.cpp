/*
 * Holds an INI file in memory as an ordered list of sections, each an ordered list of lines, and
 * answers reads and writes from that list. Reload fills it through parse, the getters look it up
 * through findSection, and the writers edit it and end in changed, which saves the whole text
 * built by ToBytes unless a batch is open. Lines that are not keys keep their text, so comments
 * survive the writing of a key. The helpers at the end build an object for a single call and so
 * read the file each time.
 */
#include "profilefile.h"

#include "codec.h"

#include <QFile>
#include <QSaveFile>

namespace {
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString unquote(QString v)
{
    v = v.trimmed();
    // The size check keeps a lone quote as it is. Only the outer pair goes, and blanks inside it
    // stay, as the trimming came first.
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        v = v.mid(1, v.size() - 2);
    return v;
}
} // namespace

CProfileFile::CProfileFile(const QString& path) : m_path(path)
{
    Reload();
}

bool CProfileFile::Reload()
{
    m_sections.clear();
    m_dirty = false;
    m_read = true;
    QFile file(m_path);
    if (!file.exists())
        return true;
    // From here until the parse is done the file counts as unread, so each early return leaves
    // changed() refusing to overwrite it. A missing file returned above with m_read true, so the
    // first write may create it.
    m_read = false;
    if (file.size() > kMaxProfileBytes || !file.open(QIODevice::ReadOnly))
        return false;
    // Not read(kMaxProfileBytes + 1): that sets up the whole buffer for every small file.
    const QByteArray bytes = file.readAll();
    // Checked again on the bytes themselves, as the file may have grown since its size was asked.
    if (bytes.size() > kMaxProfileBytes)
        return false;
    parse(bytes);
    m_read = true;
    return true;
}

void CProfileFile::parse(const QByteArray& bytes)
{
    // Lines before the first header collect in a section without a header, which is stored only
    // when it has lines.
    Section current;
    const QList<QByteArray> rawLines = bytes.split('\n');
    for (qsizetype i = 0; i < rawLines.size(); ++i) {
        QByteArray raw = rawLines[i];
        // Splitting "a=1\n" gives "a=1" and an empty piece. Kept, that piece would add a blank
        // line to the file on each save.
        if (i == rawLines.size() - 1 && raw.isEmpty())
            break; // the text after the last line feed
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString text = Sjis::Decode(raw);
        const QString trimmed = text.trimmed();
        if (trimmed.startsWith('[')) {
            const qsizetype close = trimmed.indexOf(']');
            if (current.hasHeader || !current.lines.isEmpty())
                m_sections.append(current);
            current = Section();
            current.hasHeader = true;
            // A header without its closing bracket takes the rest of the line as its name; text
            // after a closing bracket is dropped.
            current.name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
            continue;
        }
        Line line;
        line.text = text;
        const qsizetype eq = text.indexOf('=');
        // A line that starts with '=' has no key and is kept as plain text. The value is stored
        // raw here, and unquote runs when it is read.
        if (eq > 0 && !trimmed.startsWith(';')) {
            line.key = text.left(eq).trimmed();
            line.value = text.mid(eq + 1);
        }
        current.lines.append(line);
    }
    if (current.hasHeader || !current.lines.isEmpty())
        m_sections.append(current);
}

CProfileFile::Section* CProfileFile::findSection(const QString& name)
{
    // The first section of a name wins, so a later duplicate is not reached. The pointer is good
    // only until m_sections gains or loses an entry.
    for (Section& s : m_sections) {
        if (s.hasHeader && sameName(s.name, name))
            return &s;
    }
    return nullptr;
}

const CProfileFile::Section* CProfileFile::findSection(const QString& name) const
{
    return const_cast<CProfileFile*>(this)->findSection(name);
}

QString CProfileFile::GetString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Section* s = findSection(section);
    if (!s)
        return defaultValue;
    for (const Line& l : s->lines) {
        if (!l.key.isEmpty() && sameName(l.key, key))
            return unquote(l.value);
    }
    return defaultValue;
}

int CProfileFile::GetInt(const QString& section, const QString& key, int defaultValue) const
{
    // A key that is present but empty or not a number gives 0; the default is for a missing key
    // alone.
    if (!HasKey(section, key))
        return defaultValue;
    const QString v = GetString(section, key);
    qsizetype i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) {
        negative = v[i] == '-';
        ++i;
    }
    qint64 n = 0;
    // Clamping at each step keeps n from overflowing: "99999999999" gives 2147483647, with a minus
    // sign -2147483647. Reading stops at the first other character, so "12abc" gives 12. The 0x80
    // test shuts out full-width digits, which isDigit accepts.
    for (; i < v.size() && v[i].isDigit() && v[i].unicode() < 0x80; ++i)
        n = qMin<qint64>(n * 10 + (v[i].unicode() - '0'), 0x7FFFFFFFLL);
    return int(negative ? -n : n);
}

bool CProfileFile::HasKey(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    if (!s)
        return false;
    for (const Line& l : s->lines) {
        if (!l.key.isEmpty() && sameName(l.key, key))
            return true;
    }
    return false;
}

bool CProfileFile::HasSection(const QString& section) const
{
    return findSection(section) != nullptr;
}

QStringList CProfileFile::Sections() const
{
    QStringList names;
    for (const Section& s : m_sections) {
        if (s.hasHeader)
            names.append(s.name);
    }
    return names;
}

QList<CProfileFile::KeyValue> CProfileFile::GetSection(const QString& section) const
{
    QList<KeyValue> out;
    if (const Section* s = findSection(section)) {
        for (const Line& l : s->lines) {
            if (!l.key.isEmpty())
                out.append({l.key, unquote(l.value)});
        }
    }
    return out;
}

QString CProfileFile::cleanValue(const QString& value)
{
    // A line break inside a value would end its line in the file, and the next read would take the
    // rest as a line of its own.
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

bool CProfileFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString v = cleanValue(value);
    Section* s = findSection(section);
    if (!s) {
        Section added;
        added.name = section;
        added.hasHeader = true;
        added.lines.append({key + '=' + v, key, v});
        m_sections.append(added);
        return changed();
    }
    for (Line& l : s->lines) {
        if (!l.key.isEmpty() && sameName(l.key, key)) {
            // The key keeps the spelling already in the file, while blanks around its '=' are not
            // kept.
            l.text = l.key + '=' + v;
            l.value = v;
            return changed();
        }
    }
    // New keys go after the section's last non-blank line.
    qsizetype at = s->lines.size();
    while (at > 0 && s->lines[at - 1].text.trimmed().isEmpty())
        --at;
    s->lines.insert(at, {key + '=' + v, key, v});
    return changed();
}

bool CProfileFile::WriteInt(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool CProfileFile::WriteSection(const QString& section, const QList<KeyValue>& entries)
{
    Section replacement;
    replacement.name = section;
    replacement.hasHeader = true;
    for (const KeyValue& kv : entries) {
        const QString v = cleanValue(kv.second);
        replacement.lines.append({kv.first + '=' + v, kv.first, v});
    }
    if (Section* s = findSection(section)) {
        // The section keeps its place and the spelling of its name; its old comment lines go with
        // the old entries.
        replacement.name = s->name;
        // Keep the blank lines that separated this section from the next one.
        qsizetype blanks = 0;
        for (qsizetype i = s->lines.size(); i > 0 && s->lines[i - 1].text.trimmed().isEmpty(); --i)
            ++blanks;
        for (qsizetype i = 0; i < blanks; ++i)
            replacement.lines.append(Line());
        *s = replacement;
    } else {
        m_sections.append(replacement);
    }
    return changed();
}

// A missing section or key counts as success and saves nothing.
bool CProfileFile::DeleteKey(const QString& section, const QString& key)
{
    Section* s = findSection(section);
    if (!s)
        return true;
    for (qsizetype i = 0; i < s->lines.size(); ++i) {
        if (!s->lines[i].key.isEmpty() && sameName(s->lines[i].key, key)) {
            s->lines.removeAt(i);
            return changed();
        }
    }
    return true;
}

bool CProfileFile::DeleteSection(const QString& section)
{
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        if (m_sections[i].hasHeader && sameName(m_sections[i].name, section)) {
            m_sections.removeAt(i);
            return changed();
        }
    }
    return true;
}

void CProfileFile::BeginBatch()
{
    // Batches nest: only the EndBatch that brings the depth back to 0 saves.
    ++m_batchDepth;
}

bool CProfileFile::EndBatch()
{
    if (m_batchDepth > 0)
        --m_batchDepth;
    if (m_batchDepth == 0 && m_dirty)
        return changed();
    return true;
}

QByteArray CProfileFile::ToBytes() const
{
    QByteArray out;
    for (qsizetype si = 0; si < m_sections.size(); ++si) {
        const Section& s = m_sections[si];
        if (s.hasHeader) {
            // A section that follows another starts after a blank line.
            if (!out.isEmpty() && !out.endsWith("\r\n\r\n"))
                out += "\r\n";
            out += '[' + Sjis::Encode(s.name) + "]\r\n";
        }
        for (const Line& l : s.lines)
            out += Sjis::Encode(l.text) + "\r\n";
    }
    return out;
}

bool CProfileFile::changed()
{
    m_dirty = true;
    // Inside a batch this true means only that the change is held in memory; the result of
    // EndBatch tells whether it reached the disk.
    if (m_batchDepth > 0)
        return true;
    if (!m_read)
        return false; // the file holds what was not read
    // Unbuffered, so a short write on a full disk fails here instead of committing a cut file.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray bytes = ToBytes();
    // QSaveFile writes to a temporary file and puts it in place on commit, so a return before that
    // leaves the old file as it was. m_dirty then stays set, and a later EndBatch tries again.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return false;
    m_dirty = false;
    return true;
}

QString ProfileGetString(const QString& path, const QString& section, const QString& key,
                         const QString& defaultValue)
{
    return CProfileFile(path).GetString(section, key, defaultValue);
}

int ProfileGetInt(const QString& path, const QString& section, const QString& key, int defaultValue)
{
    return CProfileFile(path).GetInt(section, key, defaultValue);
}

// Each call reads and rewrites the whole file; for several keys use one CProfileFile with a batch.
bool ProfileWriteString(const QString& path, const QString& section, const QString& key, const QString& value)
{
    CProfileFile file(path);
    return file.WriteString(section, key, value);
}
