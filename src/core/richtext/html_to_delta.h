#pragma once

#include "core/richtext/delta.h"
#include "core/utils/text_caps.h"

#include <QString>
#include <optional>

// Reads HTML into a document with libxml2's tolerant parser (never touching the network). It
// understands what deltaToHtml writes and the common markup of other editors: bold, italic,
// underline, strike and code tags, inline colour, background, font family and size, headings,
// lists (nested, and task lists), quotes, pre/code, links and line breaks; tables become one
// paragraph per cell. Scripts, styles, frames, objects, embeds, forms, event attributes, links
// other than http/https/mailto and images other than data:/http(s) are dropped.
//
// Input beyond kMaxHtmlBytes or nested deeper than kMaxDepth elements is refused (none, with the
// reason in `error`), so a hostile document costs bounded time and memory. The bound is what a
// pull or a backup takes in for a note: any note another device sent opens here.
namespace HtmlToDelta {
inline constexpr qsizetype kMaxHtmlBytes = TextCaps::kDocument.taken;
inline constexpr int kMaxDepth = 200;
} // namespace HtmlToDelta

std::optional<Delta> htmlToDelta(const QString& html, QString* error = nullptr);
