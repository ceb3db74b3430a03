#pragma once
// A private-profile (INI) file kept as a whole: sections, keys, comments and
// unknown entries are read once and written back around the values that are
// changed. Section and key names match in any letter case; the file is written
// as "key=value" lines with CRLF line ends, through a temporary file in the
// same folder that is renamed into place. A file saved as UTF-16 with a
// byte-order mark is read as text and written back the same way; bytes that
// are no text (a NUL) make the file unreadable, never half read.

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace vt27 {

class ProfileFile {
public:
    enum class LoadResult { Loaded, Missing, Unreadable };

    ProfileFile();
    ~ProfileFile();
    ProfileFile(const ProfileFile &) = delete;
    ProfileFile &operator=(const ProfileFile &) = delete;

    LoadResult load(const QString &path);
    // The same from bytes (what a file would hold); false when they are no
    // text (the profile is then empty).
    bool loadBytes(const QByteArray &bytes);

    // The stored value, blanks around it and one pair of enclosing quotes
    // removed; nullopt when the key is absent. Of repeated keys the first wins.
    std::optional<QString> value(const QString &section, const QString &key) const;

    // An existing key is updated where it stands; a new key goes to the end
    // of its section, a new section to the end of the file. Line breaks in
    // the value become blanks (they would start new entries).
    void setValue(const QString &section, const QString &key, const QString &value);
    // As setValue, but a new key is placed right after `afterKey` when that
    // key exists.
    void setValueAfter(const QString &section, const QString &key, const QString &value, const QString &afterKey);
    void remove(const QString &section, const QString &key);

    QByteArray toBytes() const;
    // False when the file could not be written; an earlier file then stays.
    bool save(const QString &path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace vt27
