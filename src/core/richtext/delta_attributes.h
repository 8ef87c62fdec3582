#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The attribute names of the stored note format and the checks every converter applies to
// values that reach HTML or a document.
namespace DeltaAttributes {

inline constexpr char kBold[] = "bold";
inline constexpr char kItalic[] = "italic";
inline constexpr char kUnderline[] = "underline";
inline constexpr char kStrike[] = "strike";
inline constexpr char kCode[] = "code";
inline constexpr char kFont[] = "font";
inline constexpr char kSize[] = "size";
inline constexpr char kColor[] = "color";
inline constexpr char kBackground[] = "background";
inline constexpr char kLink[] = "link";
inline constexpr char kHeader[] = "header";
inline constexpr char kCodeBlock[] = "code-block";
inline constexpr char kBlockquote[] = "blockquote";
inline constexpr char kList[] = "list";
inline constexpr char kAlign[] = "align";
inline constexpr char kDirection[] = "direction";
inline constexpr char kIndent[] = "indent";

// Attributes that format a whole line and therefore sit on its "\n".
bool isBlockKey(const QString& key);
// The block attributes of an attribute set (everything else is inline).
QJsonObject blockPart(const QJsonObject& attributes);

// "#rrggbb" (lower case) of a colour given as #rgb, #rrggbb, #aarrggbb, rgb()/rgba() or a
// colour name; none for anything else. Alpha is dropped.
std::optional<QString> normalizedColor(const QString& text);
// The link when it is an http(s) address with a host or a mailto address; none otherwise
// (javascript:, file:, data:, relative and UNC links are never kept).
std::optional<QString> allowedLink(const QString& url);
// An image source that may be shown or exported: data:image/..., or an http(s) address.
std::optional<QString> allowedImageSource(const QString& src);
// A font family name made only of letters, digits, spaces, "-" and "_" (at most 64
// characters), so that it cannot break out of a style declaration.
std::optional<QString> safeFontFamily(const QString& family);
// A size from 1 to 400 (points or pixels alike), from a number or a "16px"/"12pt" text.
std::optional<double> sizeValue(const QJsonValue& value);
// "header" 1..6 as an integer; none for other values.
std::optional<int> headerLevel(const QJsonValue& value);
// "indent" 1..8 as an integer; 0 for none or other values.
int indentLevel(const QJsonValue& value);
// A value that switches an attribute on: true, or a non-empty text ("code-block": "plain").
bool isOn(const QJsonValue& value);

} // namespace DeltaAttributes
