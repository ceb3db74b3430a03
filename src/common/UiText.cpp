/*
 * Loads the tab-separated text table from a Qt resource once, on first use, into two hash maps,
 * and answers lookups by id plus the current language offset. Each line holds an id, a kind, an
 * English text and a Japanese text. Japanese texts are keyed at id + 10000 whatever the kind.
 * English texts go to the stored map for kind T and to the captions map otherwise.
 */
#include "common/UiText.h"

#include <QFile>
#include <QHash>
#include <QStringList>

static void initUiTextResource() { Q_INIT_RESOURCE(uitext); }

namespace vt27 {
namespace {

struct TextTable {
    QHash<int, QString> stored;    // numbered texts, both languages
    QHash<int, QString> captions;  // English design captions
};

QString unescape(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'\\' && i + 1 < s.size()) {
            const QChar n = s[++i];
            if (n == u'r')
                out += u'\r';
            else if (n == u'n')
                out += u'\n';
            else if (n == u't')
                out += u'\t';
            else
                out += n;
        } else {
            out += s[i];
        }
    }
    return out;
}

TextTable loadTable()
{
    initUiTextResource();
    TextTable table;
    QFile f(QStringLiteral(":/vt27/uitext.tsv"));
    // A missing resource leaves both maps empty, so every lookup then yields nothing.
    if (!f.open(QIODevice::ReadOnly))
        return table;
    const QString all = QString::fromUtf8(f.readAll());
    for (const QString &rawLine : all.split(u'\n')) {
        QString line = rawLine;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList cols = line.split(u'\t');
        // Lines with fewer than four columns, or with an id that is not a number, are skipped
        // silently.
        if (cols.size() < 4)
            continue;
        bool ok = false;
        const int id = cols[0].toInt(&ok);
        if (!ok)
            continue;
        const QString english = unescape(cols[2]);
        const QString japanese = unescape(cols[3]);
        if (cols[1] == QLatin1String("T")) {
            table.stored.insert(id, english);
        } else if (!english.isEmpty()) {
            table.captions.insert(id, english);
        }
        if (!japanese.isEmpty())
            table.stored.insert(id + kJapaneseOffset, japanese);
    }
    return table;
}

const TextTable &table()
{
    // Built on the first call; C++ guarantees that the static is initialised exactly once, even
    // across threads.
    static const TextTable t = loadTable();
    return t;
}

int &languageOffsetRef()
{
    static int offset = kEnglishOffset;
    return offset;
}

}  // namespace

int LanguageOffset() { return languageOffsetRef(); }
// Any value other than 10000 selects English.
void SetLanguageOffset(int offset) { languageOffsetRef() = offset == kJapaneseOffset ? kJapaneseOffset : kEnglishOffset; }
bool IsJapanese() { return LanguageOffset() == kJapaneseOffset; }

std::optional<QString> StoredText(int storedId)
{
    const auto it = table().stored.constFind(storedId);
    if (it == table().stored.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> FindUiText(int id) { return StoredText(id + LanguageOffset()); }

QString UiText(int id) { return FindUiText(id).value_or(QString()); }

std::optional<QString> DesignCaption(int id)
{
    const auto it = table().captions.constFind(id);
    if (it == table().captions.constEnd())
        return std::nullopt;
    return *it;
}

QString LocalizedCaption(int id, const QString &designCaption)
{
    if (!IsJapanese())
        return designCaption;
    return FindUiText(id).value_or(designCaption);
}

}  // namespace vt27
