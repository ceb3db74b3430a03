/*
 * Writes and reads the comma-separated, double-quoted text of parameter files. QuoteDelimited
 * produces one quoted item. DelimitedReader keeps a single position into the whole text, and
 * readLine and readItem both move it forward, so a caller reads the header line first and then the
 * items in order. Each readItem ends by calling skipDelimiter, which leaves the position at the
 * next item.
 */
#include "settings/DelimitedText.h"

namespace vt27 {

namespace {
bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
bool isLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }
}  // namespace

QString QuoteDelimited(QStringView text)
{
    QString out = text.toString();
    // A line break inside would end the record.
    out.replace(u'\r', u' ').replace(u'\n', u' ');
    out.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

std::optional<QString> DelimitedReader::readLine()
{
    if (m_pos >= m_text.size())
        return std::nullopt;
    const qsizetype start = m_pos;
    while (m_pos < m_text.size() && !isLineBreak(m_text[m_pos]))
        ++m_pos;
    const QString line = m_text.mid(start, m_pos - start);
    // A CRLF pair, a lone CR or a lone LF each count as one line end: for "a\r\nb" this returns
    // "a" and leaves the position at "b".
    if (m_pos < m_text.size() && m_text[m_pos] == u'\r')
        ++m_pos;
    if (m_pos < m_text.size() && m_text[m_pos] == u'\n')
        ++m_pos;
    return line;
}

bool DelimitedReader::atLineEnd(qsizetype pos) const { return pos >= m_text.size() || isLineBreak(m_text[pos]); }

// After an item: a comma, or a line end (with the empty lines after it).
void DelimitedReader::skipDelimiter()
{
    while (m_pos < m_text.size() && isBlank(m_text[m_pos]))
        ++m_pos;
    if (m_pos < m_text.size() && m_text[m_pos] == u',') {
        ++m_pos;
        return;
    }
    // With no comma, the line end and any blank or empty lines after it are consumed, so the next
    // item starts on the next non-empty line.
    while (m_pos < m_text.size() && (isLineBreak(m_text[m_pos]) || isBlank(m_text[m_pos])))
        ++m_pos;
}

std::optional<QString> DelimitedReader::readItem()
{
    // Blanks and empty lines before an item.
    while (m_pos < m_text.size() && (isBlank(m_text[m_pos]) || isLineBreak(m_text[m_pos])))
        ++m_pos;
    if (m_pos >= m_text.size())
        return std::nullopt;

    QString item;
    if (m_text[m_pos] == u'"') {
        ++m_pos;
        // An unclosed quote ends the item at the line end, and the item is kept without that
        // quote.
        while (!atLineEnd(m_pos)) {
            const QChar c = m_text[m_pos];
            if (c != u'"') {
                item += c;
                ++m_pos;
                continue;
            }
            if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'"') {
                item += u'"';
                m_pos += 2;
                continue;
            }
            // A closing quote is followed by a delimiter; any other quote is text.
            qsizetype next = m_pos + 1;
            while (next < m_text.size() && isBlank(m_text[next]))
                ++next;
            // For "x"y",1 the quote after x is followed by y, so it is kept as text; the quote
            // after y is followed by a comma and closes the item, giving x"y.
            if (atLineEnd(next) || m_text[next] == u',') {
                m_pos = next;
                break;
            }
            item += c;
            ++m_pos;
        }
    } else {
        const qsizetype start = m_pos;
        while (!atLineEnd(m_pos) && m_text[m_pos] != u',')
            ++m_pos;
        // Only an unquoted item is trimmed; blanks inside quotes are kept.
        item = m_text.mid(start, m_pos - start).trimmed();
    }
    skipDelimiter();
    return item;
}

}  // namespace vt27
