/*
 * Guards the file prefix text twice: FilePrefixAccepts judges one typed key by whether the box is
 * still empty, and FilePrefixAfterChange cleans a whole text, trimming only after the filter so
 * the leading-dash test sees the final start.
 */
#include "data/FilePrefix.h"

namespace vt27 {

namespace {
bool IsPrefixLetterOrDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
}  // namespace

bool FilePrefixAccepts(QChar typed, bool boxEmpty)
{
    // Codes below 32, such as backspace, pass so the box stays editable.
    if (typed.unicode() < 32)
        return true;
    if (IsPrefixLetterOrDigit(typed))
        return true;
    return (typed == u'-' || typed == u'_') && !boxEmpty;
}

QString FilePrefixAfterChange(const QString &text)
{
    static const QString kNotInFileNames = QStringLiteral("\\/:*?\"<>|");
    QString kept;
    kept.reserve(text.size());
    // Pasted text bypasses the keys: a path separator or ".." would put the
    // converted files outside their folder.
    for (QChar c : text)
        if (c.unicode() >= 32 && c.unicode() != 127 && !kNotInFileNames.contains(c))
            kept += c;
    const auto trimmed = [](QChar c) { return c == u'.' || c == u' '; };
    while (!kept.isEmpty() && trimmed(kept.front()))
        kept.remove(0, 1);
    while (!kept.isEmpty() && trimmed(kept.back()))
        kept.chop(1);
    // Example: ". -a" trims to "-a" and is cleared.
    if (kept.startsWith(u'-') || kept.startsWith(u'_'))
        return {};
    return kept;
}

}  // namespace vt27
