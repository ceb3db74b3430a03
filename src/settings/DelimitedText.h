#pragma once
// The delimited text style of parameter files: items separated by commas,
// texts in double quotes, one record a line.

#include <QString>
#include <QStringView>
#include <optional>

namespace vt27 {

// A text item in double quotes. A double quote inside is doubled, so that a
// name such as  BATT "A",2  reads back whole.
QString QuoteDelimited(QStringView text);

// Reads items one after another, across line ends, as the delimited readers
// do: an item ends at a comma or a line end; a quoted item loses its quotes
// ("" inside stands for one quote; a lone quote that is not followed by a
// delimiter is kept as text, as older files wrote them unescaped); blanks
// around an unquoted item are dropped; empty lines are skipped.
class DelimitedReader {
public:
    explicit DelimitedReader(QString text) : m_text(std::move(text)) {}

    // The rest of the current line as it stands (the header line).
    std::optional<QString> readLine();
    // The next item; nullopt at the end of the text.
    std::optional<QString> readItem();

private:
    bool atLineEnd(qsizetype pos) const;
    void skipDelimiter();

    QString m_text;
    qsizetype m_pos = 0;
};

}  // namespace vt27
