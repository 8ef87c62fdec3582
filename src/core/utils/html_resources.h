#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

// What an HTML view may load for the content it shows. HTML written by users or sent by the
// server must never make the application read local files or reach the network, so only two
// kinds of address are ever loaded: inline data: addresses and the application's own assets
// ("asset:icons/ui/icon-zap.svg").
namespace HtmlResources {

// The payload of a data: address ("data:[type][;base64],payload"); none when the address is
// not one or its payload cannot be decoded.
std::optional<QByteArray> decodeDataUrl(const QUrl& url);

// The asset path of an "asset:" address, relative to the assets folder; none for any other
// address and for paths that could leave the folder (absolute, "..", back-slashes).
std::optional<QString> assetPath(const QUrl& url);

} // namespace HtmlResources
