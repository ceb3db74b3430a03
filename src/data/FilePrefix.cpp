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
    if (typed.unicode() < 32)
        return true;
    if (IsPrefixLetterOrDigit(typed))
        return true;
    return (typed == u'-' || typed == u'_') && !boxEmpty;
}

QString FilePrefixAfterChange(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    // Pasted text bypasses the keys: a path separator or ".." would put the
    // converted files outside their folder.
    for (QChar c : text)
        if (IsPrefixLetterOrDigit(c) || c == u'-' || c == u'_')
            kept += c;
    if (kept.startsWith(u'-') || kept.startsWith(u'_'))
        return {};
    return kept;
}

}  // namespace vt27
