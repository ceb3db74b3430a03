/*
 * Converts between Qt and UNO strings and builds the property lists that UNO calls take. U and Q
 * reinterpret one string type's UTF-16 buffer as the other's, so both keep the same code units.
 * FileUrl turns a local path into an encoded file URL, and Prop and Props turn ASCII names and
 * values into a PropertyValue sequence.
 */
#pragma once
// Conversions between Qt and UNO values shared by the plugin's files.

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Sequence.hxx>
#include <rtl/ustring.hxx>

#include <QFileInfo>
#include <QString>
#include <QUrl>
#include <initializer_list>

namespace vt27::uno {

namespace css = com::sun::star;

inline rtl::OUString U(const QString &s)
{
    return rtl::OUString(reinterpret_cast<const sal_Unicode *>(s.utf16()), static_cast<sal_Int32>(s.size()));
}

inline QString Q(const rtl::OUString &s)
{
    return QString(reinterpret_cast<const QChar *>(s.getStr()), s.getLength());
}

inline rtl::OUString FileUrl(const QString &path)
{
    // A relative path is first resolved against the current directory, so the result depends on it
    // at the time of the call.
    return U(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded));
}

inline css::beans::PropertyValue Prop(const char *name, const css::uno::Any &value)
{
    css::beans::PropertyValue p;
    p.Name = rtl::OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

inline css::uno::Sequence<css::beans::PropertyValue> Props(std::initializer_list<css::beans::PropertyValue> list)
{
    return css::uno::Sequence<css::beans::PropertyValue>(list.begin(), static_cast<sal_Int32>(list.size()));
}

}  // namespace vt27::uno
