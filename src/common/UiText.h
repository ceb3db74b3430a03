#pragma once
// The numbered text table of the user interface. English texts are stored at
// their id, Japanese ones at id + 10000; the language is fixed once at
// start-up as LanguageOffset. The table also carries the English design
// captions of windows and controls, which have no English table entry.

#include <QString>
#include <optional>

namespace vt27 {

constexpr int kEnglishOffset = 0;
constexpr int kJapaneseOffset = 10000;

int LanguageOffset();
void SetLanguageOffset(int offset);   // 0 or 10000
bool IsJapanese();

// The text stored at id + LanguageOffset, or nothing when the table has no
// such id (callers then keep their design caption).
std::optional<QString> FindUiText(int id);
// The same, with an empty text for a missing id.
QString UiText(int id);

// The text stored at exactly this id (no offset).
std::optional<QString> StoredText(int storedId);

// The English design caption of a window or control with this text id, or
// nothing when the table holds none.
std::optional<QString> DesignCaption(int id);

// What a window shows for a caption with this text id: in Japanese the text
// at id + 10000, otherwise (or when that is missing) the design caption.
QString LocalizedCaption(int id, const QString &designCaption);

}  // namespace vt27
