#pragma once
// INI-style files in CP932 with the profile semantics the program's files were written with:
// sections and keys match without regard to case, values are trimmed (one pair of enclosing
// quotes removed), a written key keeps its place, a written section replaces the old one whole,
// and a missing file reads as empty and is created by the first write. Every change is saved
// at once, whole or not at all, unless a batch is open.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The largest profile file read: the program's own files take a few kilobytes; a larger one is refused
// before it is read, as one long line costs many times its size to parse.
inline constexpr qint64 kMaxProfileBytes = 4 * 1024 * 1024;

class CProfileFile
{
public:
    using KeyValue = QPair<QString, QString>;

    explicit CProfileFile(const QString& path);

    const QString& Path() const { return m_path; }
    // Reads the file again; false only when it exists and cannot be read (or is larger than
    // kMaxProfileBytes). Such a file reads as empty and no write replaces it.
    bool Reload();
    // False when the last read found the file and could not read it.
    bool IsRead() const { return m_read; }

    QString GetString(const QString& section, const QString& key,
                      const QString& defaultValue = QString()) const;
    // Leading optional sign and decimal figures of the value, as the profile reader does; default when
    // missing.
    int GetInt(const QString& section, const QString& key, int defaultValue) const;
    bool HasKey(const QString& section, const QString& key) const;
    bool HasSection(const QString& section) const;
    QStringList Sections() const;
    QList<KeyValue> GetSection(const QString& section) const;

    // Each returns false when the file could not be written.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInt(const QString& section, const QString& key, int value);
    bool WriteSection(const QString& section, const QList<KeyValue>& entries);
    bool DeleteKey(const QString& section, const QString& key);
    bool DeleteSection(const QString& section);

    // Changes between BeginBatch and EndBatch are saved once, by EndBatch.
    void BeginBatch();
    bool EndBatch();

    // The bytes the file has (or would have) now.
    QByteArray ToBytes() const;

private:
    struct Line
    {
        QString text; // raw line for comments and blanks
        QString key;  // empty for non key lines
        QString value;
    };
    struct Section
    {
        QString name; // empty name: lines before the first header
        bool hasHeader = false;
        QList<Line> lines;
    };

    void parse(const QByteArray& bytes);
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;
    bool changed();
    static QString cleanValue(const QString& value);

    QString m_path;
    QList<Section> m_sections;
    int m_batchDepth = 0;
    bool m_dirty = false;
    bool m_read = true;
};

// One-shot helpers over a file path.
QString ProfileGetString(const QString& path, const QString& section, const QString& key,
                         const QString& defaultValue = QString());
int ProfileGetInt(const QString& path, const QString& section, const QString& key, int defaultValue);
bool ProfileWriteString(const QString& path, const QString& section, const QString& key,
                        const QString& value);
