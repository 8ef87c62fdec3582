#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <QUrl>
#include <optional>

// HTML that someone else wrote (release notes, notes, pages, public content), rebuilt so that a
// QTextDocument can show it without harm. The input is parsed by libxml2's tolerant parser
// (never reaching the network) and written again from an allow-list of elements, attributes
// and style properties, with every text escaped. What Qt's rich-text engine cannot survive is
// capped: the size of the input and of its text, the depth of nesting (deep tables make its layout time grow
// exponentially, and a few thousand levels exhaust the stack), spans, widths and image sizes.
//
// Images: only raster data: images (PNG, JPEG, GIF, WebP) are kept, decoded here with their
// format forced (an SVG, whose renderer follows its own external references, is never
// decoded). No original address reaches the rebuilt HTML: each kept image gets an internal
// name in the "qrc:" scheme, so that even Qt's search for "@2x" variants on high-DPI screens
// looks only in the application's built-in resources, never on disk.
struct SafeHtml {
    QString html;
    // The images the HTML refers to, by internal name.
    QHash<QUrl, QImage> images;
    // Only with Limits::keepRemoteImages: the web addresses (http or https) of the pictures the
    // HTML refers to, by internal name. Nothing here is ever fetched by the sanitizer or by the
    // text engine; a view may hand them to a loader that decides which it fetches, and put what
    // it got under the same name. Until then they show nothing.
    QHash<QUrl, QUrl> remoteImages;
};

namespace HtmlSanitizer {

struct Limits {
    // Bytes of UTF-8 input parsed (inline images included); the rest is dropped.
    qsizetype maxInputBytes = 2 * 1024 * 1024;
    // Characters of text kept; the text engine's layout time grows with it.
    qsizetype maxTextChars = 300 * 1000;
    // Elements written; each is a block or format range that the layout has to handle.
    int maxElements = 20000;
    // Elements nested deeper than this keep their text but lose their own structure.
    int maxDepth = 24;
    // Tables nested inside tables beyond this become plain text blocks.
    int maxTableDepth = 3;
    // Per image: bytes of the decoded data: payload and pixels of the picture.
    qsizetype maxImageBytes = 1536 * 1024;
    qint64 maxImagePixels = 16 * 1024 * 1024;
    int maxImages = 64;
    // Keeps pictures at web addresses as references in SafeHtml::remoteImages instead of
    // dropping them (for a view that loads them through its own safe loader).
    bool keepRemoteImages = false;
};

SafeHtml sanitize(const QString& html, const Limits& limits = Limits());

// The picture of a raster data: address (PNG, JPEG, GIF, WebP) decoded with its declared format
// forced, within the limits; none for anything else (an SVG above all).
std::optional<QImage> decodeRasterDataImage(const QString& src, const Limits& limits = Limits());

// Internal image names: "qrc:/tolvane-html-image/<n>" for a decoded image of `images`,
// "qrc:/tolvane-html-asset/<asset path>" for one of the application's own assets ("asset:" in
// the input).
inline const QString kImageScheme = QStringLiteral("qrc");
inline const QString kImagePathPrefix = QStringLiteral("/tolvane-html-image/");
inline const QString kAssetPathPrefix = QStringLiteral("/tolvane-html-asset/");
// "qrc:/tolvane-html-remote/<n>": a picture of SafeHtml::remoteImages.
inline const QString kRemotePathPrefix = QStringLiteral("/tolvane-html-remote/");

} // namespace HtmlSanitizer
